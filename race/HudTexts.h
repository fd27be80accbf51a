#pragma once

// Text ids the race's heads-up display, its message strip and the style-point page draw. A label
// is followed by COLON and a blank before its value; a count by OF and its total.
namespace hudtext {

constexpr int COLON = 107;
constexpr int OF = 111;
constexpr int LAP = 114;       // the laps panel's label; the header of a knock-out message
constexpr int POSITION = 115;  // the position panel's label; the drift panel's progress
constexpr int TARGET = 116;    // the drift panel's target score
constexpr int TOTAL_PRIZE = 118;
constexpr int MESSAGE = 119;       // the header of a message
constexpr int STYLE_POINTS = 120;  // the header of a style-point message and of the tally page
constexpr int SCORE = 121;         // the drift panel's score; the tally page's title
constexpr int DRIFT = 123;         // the header of the running drift's points

}  // namespace hudtext

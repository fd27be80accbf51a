// The settings members, the "gamesett" record and the saver requests a refused record raises.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "tests/engine/StoreFixture.h"

namespace {

using Bytes = StoreFixture::Bytes;

// What the settings hold, in record order.
struct Settings {
    // The getters in settings(), kDefaults and the table rows all fill this aggregate by position.
    // Swapping two of the four adjacent bools would still compile, so a change of order has to be
    // made in every one of those places.
    float sound, music;
    bool vibration, markers, miles, notice;
    int callToAction;
    // Compares the floats exactly, with no tolerance. A NaN equals nothing, so an expected value
    // can never hold one.
    bool operator==(const Settings&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The four flags run together as
// digits, so the defaults read {0.7, 0.7, 0010, 0}.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "{" << s.sound << ", " << s.music << ", " << s.vibration << s.markers << s.miles << s.notice
               << ", " << s.callToAction << "}";
}

const Settings kDefaults{0.7f, 0.7f, false, false, true, false, 0};

// The record bytes of a format number and the settings' fields.
Bytes record(int format, float sound, float music, Bytes tail) {
    Bytes bytes;
    // Each 32-bit value goes out high byte first: format 58 becomes 00 00 00 3A and 0.7f becomes
    // 3F 33 33 33. The bit casts carry NaN and infinity into the record unchanged.
    for (uint32_t v :
         {static_cast<uint32_t>(format), std::bit_cast<uint32_t>(sound), std::bit_cast<uint32_t>(music)})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    // The tail is not checked for length. Five bytes (four flags and the count) complete a 17-byte
    // record; rows pass four or six to get 16 or 18.
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

class SettingsStore : public StoreFixture {
protected:
    Settings settings() {
        AppEngine& e = engine();
        return {e.getSoundVolume(), e.getMusicVolume(), e.isVibrationEnabled(),  e.areCarMarkersEnabled(),
                e.areUnitsMiles(),  e.isNoticeShown(),  e.getCallToActionCount()};
    }
    // True only when both requests are up. A mended field raises the settings request alone, so
    // this stays false for it.
    bool bothSavesRequested() { return saver().m_saveSettings && saver().m_saveGameData; }
};

TEST_F(SettingsStore, TheFirstRunRecordHoldsTheDefaults) {
    loadStores();
    EXPECT_EQ(settings(), kDefaults);
    ASSERT_TRUE(engine().saveRMSAppSettings());
    EXPECT_EQ(stored("gamesett"), (Bytes{0x00, 0x00, 0x00, 0x3A, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x33, 0x33,
                                         0x33, 0x00, 0x00, 0x01, 0x00, 0x00}));
}

// Sets every field away from its default, so that a field left out of the record or written in the
// wrong place shows up.
TEST_F(SettingsStore, SettersSaveAndLoadBack) {
    loadStores();
    engine().setSoundVolume(1.0f);
    engine().setMusicVolume(0.0f);
    engine().setVibrationEnabled(true);
    engine().setCarMarkersEnabled(true);
    engine().setUnitsMiles(false);
    engine().setNoticeShown(true);
    engine().setCallToActionCount(200);
    ASSERT_TRUE(engine().saveRMSAppSettings());
    EXPECT_EQ(stored("gamesett"), record(58, 1.0f, 0.0f, {1, 1, 0, 1, 200}));

    // Disturbs two values after the save, so the load has to restore them from the record. The
    // count 200 is stored as 0xC8 and comes back as 200 - 256 = -56.
    engine().setSoundVolume(0.1f);
    engine().setCallToActionCount(3);
    engine().loadRMSAppSettings();
    EXPECT_EQ(settings(), (Settings{1.0f, 0.0f, true, true, false, true, -56}))
        << "the count travels as one signed byte";
    EXPECT_FALSE(bothSavesRequested());
}

// A refused record does not imply default settings: expected lists whatever the load had already
// applied before it gave up.
struct RecordCase {
    const char* name;
    Bytes bytes;        // record 1 of "gamesett"
    Settings expected;  // the settings after the load
    bool accepted;
    bool mended = false;  // a field was mended (one line, saved again)
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Formats 57 to 59 load and 56 is refused with nothing applied. Fields take effect one by one as
// they are read: the 10-byte record has a whole sound volume (3E 80 00 00 is 0.25) but only two
// bytes of the music volume, which therefore stays at 0.7. The 18-byte record applies every field
// and is still refused for its length.
const RecordCase kRecordCases[] = {
    {"format 58", record(58, 0.25f, 1.0f, {1, 1, 0, 1, 5}), {0.25f, 1.0f, true, true, false, true, 5}, true},
    {"format 57",
     record(57, 0.25f, 1.0f, {0, 0, 1, 0, 0}),
     {0.25f, 1.0f, false, false, true, false, 0},
     true},
    {"format 59", record(59, 0.5f, 0.5f, {0, 0, 1, 0, 0}), {0.5f, 0.5f, false, false, true, false, 0}, true},
    {"flags true when not 0",
     record(58, 0.7f, 0.7f, {2, 0x80, 0, 0xFF, 0xFF}),
     {0.7f, 0.7f, true, true, false, true, -1},
     true},
    {"format 56", record(56, 0.25f, 1.0f, {1, 1, 0, 1, 5}), kDefaults, false},
    {"16 bytes: all but the count applied",
     record(58, 0.25f, 1.0f, {1, 1, 0, 1}),
     {0.25f, 1.0f, true, true, false, true, 0},
     false},
    {"18 bytes",
     record(58, 0.25f, 1.0f, {1, 1, 0, 1, 5, 0}),
     {0.25f, 1.0f, true, true, false, true, 5},
     false},
    {"ends inside the music volume",
     Bytes{0, 0, 0, 58, 0x3E, 0x80, 0, 0, 0x3F, 0x80},
     {0.25f, 0.7f, false, false, true, false, 0},
     false},
    // A volume that is no number keeps the one in force; the player's other settings stay.
    {"sound volume not a number",
     record(58, kNaN, 1.0f, {1, 1, 0, 1, 5}),
     {0.7f, 1.0f, true, true, false, true, 5},
     true,
     true},
    {"music volume infinite",
     record(58, 0.25f, kInf, {1, 1, 0, 1, 5}),
     {0.25f, 0.7f, true, true, false, true, 5},
     true,
     true},
    // A volume outside 0 to 1 is clamped into it (the volume screen draws its fill from it).
    {"volumes far outside",
     record(58, 50.0f, -3.0f, {1, 1, 0, 1, 5}),
     {1.0f, 0.0f, true, true, false, true, 5},
     true,
     true},
    {"sound volume just above 1",
     record(58, 1.5f, 0.25f, {1, 1, 0, 1, 5}),
     {1.0f, 0.25f, true, true, false, true, 5},
     true,
     true},
    {"empty record", Bytes{}, kDefaults, false},
};

TEST_F(SettingsStore, RecordRules) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the defaults with no request pending.
        engine().setSoundVolume(0.7f);
        engine().setMusicVolume(0.7f);
        engine().setVibrationEnabled(false);
        engine().setCarMarkersEnabled(false);
        engine().setUnitsMiles(true);
        engine().setNoticeShown(false);
        engine().setCallToActionCount(0);
        // A refused row leaves both requests raised, and the next accepted row would fail if they
        // were not cleared here.
        saver().m_saveSettings = false;
        saver().m_saveGameData = false;
        store("gamesett", c.bytes);

        testing::internal::CaptureStdout();
        engine().loadRMSAppSettings();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(settings(), c.expected);
        EXPECT_EQ(bothSavesRequested(), !c.accepted);
        // The settings are saved again after a refusal and also after a mend; only a refusal asks
        // for the game data as well, which the line above checks.
        EXPECT_EQ(saver().m_saveSettings.load(), !c.accepted || c.mended);
        if (c.accepted && !c.mended) {
            EXPECT_EQ(printed, "");
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test: a
            // result of 0 means the line begins with the store's name.
            EXPECT_EQ(printed.rfind("gamesett: ", 0), 0u) << printed;
        }
    }
}

// A missing store asks for the same two saves as a refused record, but prints no line.
TEST_F(SettingsStore, AMissingStoreRequestsBothSaves) {
    testing::internal::CaptureStdout();
    engine().loadRMSAppSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing store is not damaged";
    EXPECT_EQ(settings(), kDefaults);
    EXPECT_TRUE(bothSavesRequested());
}

}  // namespace

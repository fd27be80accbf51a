// The headless input script: one entry per line, "<frame> <command> [arguments]", '#' comments.
//
//   <frame> down|move|up <touch id> <x> <y>   a touch event
//   <frame> display                           a display event
//   <frame> navigator <msg> [<dat>]           the navigator's message ("exit", "windowState thumbnail")
//   <frame> input <msg>                       the input service's message ("show", "hide")
//   <frame> tilt <degrees>                    the accelerometer held at that roll
//   <frame> capture                           that frame's picture is written as well (into the
//                                             capture folder, beside the frames it chooses)
//   <frame> deadline                          the run ends (as on the navigator's exit, with a line
//                                             on standard error) when the state of the next "after"
//                                             line has not come by that frame
//   <frame> tap-place <n>                     touch 0 goes down on place n (modulo their count) of
//                                             those the game draws then, and up the next frame
//   after <state>                             the entries below count from the state's report
//
// Frame n is the (n+1)-th time the game drains the screen's events; entries of one frame keep
// their order. After an "after" line (for example "after menu 15"), frame n is the (n+1)-th drain
// after the game reported that state (reportState), so a script waits on states, not on frame
// numbers across a load. A line that does not parse, or is longer than any entry, is reported with
// its number and skipped.

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/screen/ScreenState.h"
#include "platform/storage/LineReader.h"
#include "platform/storage/RegularFile.h"

namespace platform::screen {

namespace {

// Longer than any entry or "after" line: a longer one is skipped as not an input entry.
constexpr size_t kMaxScriptLine = 1024;

bool parseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return false;
    *value = static_cast<int>(n);
    return true;
}

bool parseWord(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return c == ':'; });
}

// One line into an entry; false when it does not parse.
bool parseLine(const std::vector<std::string>& words, ScriptEntry* entry) {
    if (words.size() < 2 || !parseInt(words[0], &entry->frame) || entry->frame < 0) return false;
    const std::string& command = words[1];
    if (command == "down" || command == "move" || command == "up") {
        if (words.size() != 5) return false;
        entry->event.type = command == "down"   ? SCREEN_EVENT_MTOUCH_TOUCH
                            : command == "move" ? SCREEN_EVENT_MTOUCH_MOVE
                                                : SCREEN_EVENT_MTOUCH_RELEASE;
        return parseInt(words[2], &entry->event.touchId) && parseInt(words[3], &entry->event.x) &&
               parseInt(words[4], &entry->event.y);
    }
    if (command == "display") {
        entry->event.type = SCREEN_EVENT_DISPLAY;
        return words.size() == 2;
    }
    if (command == "navigator") {
        if (words.size() < 3 || words.size() > 4 || !parseWord(words[2])) return false;
        entry->ppsObject = "/pps/services/navigator/control";
        entry->ppsAttributes = "msg::" + words[2] + "\n";
        if (words.size() == 4) entry->ppsAttributes += "dat::" + words[3] + "\n";
        return true;
    }
    if (command == "input") {
        if (words.size() != 3 || !parseWord(words[2])) return false;
        entry->ppsObject = "/pps/services/input/control";
        entry->ppsAttributes = "msg::" + words[2] + "\n";
        return true;
    }
    if (command == "tap-place") {
        return words.size() == 3 && parseInt(words[2], &entry->place) && entry->place >= 0;
    }
    if (command == "capture") {
        entry->capture = true;
        return words.size() == 2;
    }
    if (command == "deadline") {
        entry->deadline = true;
        return words.size() == 2;
    }
    if (command == "tilt") {
        if (words.size() != 3) return false;
        char* end = nullptr;
        float degrees = std::strtof(words[2].c_str(), &end);
        if (*end != '\0' || !std::isfinite(degrees)) return false;
        entry->tilt = true;
        entry->tiltDegrees = degrees;
        return true;
    }
    return false;
}

}  // namespace

std::vector<ScriptEntry> loadInputScript(const std::string& path, std::vector<std::string>* anchors) {
    std::vector<ScriptEntry> entries;
    anchors->clear();
    // Only a regular file, never waited on; a line longer than any entry is skipped as it is read.
    const storage::OpenedFile file = storage::openRegularFile(path.c_str());
    if (file.fd < 0) {
        std::fprintf(stderr, "screen: cannot read the input script %s: %s\n", path.c_str(),
                     file.refusal.c_str());
        return entries;
    }
    storage::LineReader lines(file.fd, kMaxScriptLine);
    std::string line;
    bool tooLong = false;
    for (int number = 1; lines.next(line, tooLong); ++number) {
        if (tooLong) {
            std::fprintf(stderr, "screen: %s:%d: not an input entry (longer than %zu bytes)\n", path.c_str(),
                         number, kMaxScriptLine);
            continue;
        }
        size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) continue;
        if (words[0] == "after" && words.size() >= 2) {
            std::string anchor = words[1];
            for (size_t i = 2; i < words.size(); ++i) anchor += " " + words[i];
            anchors->push_back(anchor);
            continue;
        }
        ScriptEntry entry;
        entry.section = static_cast<int>(anchors->size());
        if (!parseLine(words, &entry)) {
            std::fprintf(stderr, "screen: %s:%d: not an input entry\n", path.c_str(), number);
            continue;
        }
        entries.push_back(entry);
    }
    ::close(file.fd);
    std::stable_sort(entries.begin(), entries.end(), [](const ScriptEntry& a, const ScriptEntry& b) {
        return a.section != b.section ? a.section < b.section : a.frame < b.frame;
    });
    return entries;
}

}  // namespace platform::screen

// The input script's runner: releases the entries due at each drain of the events, taps the places
// the game draws, and follows the states the game reports through the script's sections.
#include "platform/screen/Screen.h"

#include <cstdio>
#include <string>

#include "platform/accel/Accel.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenState.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

namespace {

// A tap of touch 0 on one of the places the game draws now (`places`, as its source gave them):
// down in this frame, up in the next.
void tapPlace(State& s, int place, const std::vector<std::pair<int, int>>& places) {
    if (places.empty()) return;
    const auto [x, y] = places[static_cast<size_t>(place) % places.size()];
    EventData event;
    event.type = SCREEN_EVENT_MTOUCH_TOUCH;
    event.x = x;
    event.y = y;
    s.queue.push_back(event);
    event.type = SCREEN_EVENT_MTOUCH_RELEASE;
    s.nextFrame.push_back(event);
    s.nextFrameFrom = s.frames + 1;
}

// Moves the script entries due at the current frame into the queue (or to their services). It
// stops at a "tap-place" entry, which needs the game's places: its number is left in
// s.pendingPlace for the caller to resolve outside the lock.
void releaseScript(State& s) {
    // Events are collected at every call of a drain: those of the next frame wait until it began.
    if (!s.nextFrame.empty() && s.frames >= s.nextFrameFrom) {
        for (const EventData& event : s.nextFrame) s.queue.push_back(event);
        s.nextFrame.clear();
    }
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].section <= s.section &&
           (s.script[s.scriptNext].section < s.section ||
            s.script[s.scriptNext].frame + s.sectionStart <= s.frames)) {
        const ScriptEntry& entry = s.script[s.scriptNext++];
        if (entry.deadline) {
            // Met when its section was left in time; otherwise the run ends where it stands.
            if (entry.section < s.section) continue;
            const std::string from = s.section > 0 ? "\"" + s.anchors[s.section - 1] + "\"" : "the start";
            const std::string next = s.section < static_cast<int>(s.anchors.size())
                                         ? "\"" + s.anchors[s.section] + "\""
                                         : "the end";
            std::fprintf(stderr, "screen: input script: no %s within %d frames of %s; the run ends\n",
                         next.c_str(), entry.frame, from.c_str());
            requestExit();
            if (!postNavigator("msg::exit\n"))
                std::fprintf(stderr,
                             "screen: the deadline cannot post the navigator's exit to %s; the game is told "
                             "directly\n",
                             pps::hostPath(kNavigatorObject).c_str());
        } else if (entry.event.type != SCREEN_EVENT_NONE) {
            EventData event = entry.event;
            if (event.type == SCREEN_EVENT_DISPLAY && !s.displays.empty()) event.display = s.displays.front();
            s.queue.push_back(event);
        } else if (!entry.ppsObject.empty()) {
            pps::publish(entry.ppsObject, entry.ppsAttributes);
        } else if (entry.tilt) {
            accel::setTilt(entry.tiltDegrees);
        } else if (entry.place >= 0) {
            s.pendingPlace = entry.place;
            return;
        } else if (entry.capture) {
            // Drained entries belong to the frame this drain ends, whose swap counts it.
            s.scriptedCaptures.push_back(s.frames);
        }
    }
}

}  // namespace

void loadScript(State& s) {
    s.script.clear();
    s.anchors.clear();
    s.scriptedCaptures.clear();
    s.scriptNext = 0;
    s.pendingPlace = -1;
    s.section = 0;
    s.sectionStart = 0;
    const std::string& path = currentSettings(s).inputScript;
    if (!path.empty()) s.script = loadInputScript(path, &s.anchors);
    s.scriptLoaded = true;
}

// The game's place source is called without the layer's lock: it takes the game's own locks,
// which the game holds while it calls this layer.
void collectEvents(State& s, std::unique_lock<std::recursive_mutex>& lock) {
    if (currentSettings(s).backend == Backend::X11) x11::pump(s);
    releaseScript(s);
    while (s.pendingPlace >= 0) {
        const int place = s.pendingPlace;
        s.pendingPlace = -1;
        const PlaceSource source = s.placeSource;
        std::vector<std::pair<int, int>> places;
        if (source != nullptr) {
            lock.unlock();
            source(places);
            lock.lock();
        }
        tapPlace(s, place, places);
        releaseScript(s);
    }
}

void setPlaceSource(PlaceSource source) {
    State& s = state();
    Lock lock(s.mutex);
    s.placeSource = source;
}

}  // namespace platform::screen

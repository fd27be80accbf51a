/*
 * Plays the game's sounds from a table of player slots, indexed by group and sound id, and works
 * out each player's level from its own volume, its group's, the master volume and the music or
 * effects volume. One mutex guards the slots, the volumes and the list of running fades.
 * loadMedia, playMedia, stopMedia and freeMedia do their slow player work outside it, on counted
 * players. A volume change has two steps: the store methods compute levels under the lock, then
 * applyLevels hands them to the players' controls. Fade threads come back in through
 * fadeStartValue, fadeApply and fadeEnded, so they have to end before the manager does.
 */
#include "media/MediaManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "media/AudioRoute.h"
#include "media/ChannelProbe.h"
#include "media/Control.h"
#include "media/Manager.h"
#include "media/MediaClock.h"
#include "media/Player.h"
#include "media/SoundFiles.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"

using midp::Player;

namespace {

// Limits a volume factor to 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
float clampUnit(float v) {
    return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v);
}

}  // namespace

// A negative group count is taken as 0. The later initializers read m_groupCount, so it must stay
// declared before the members they fill.
MediaManager::MediaManager(int groupCount)
    : m_groupCount(std::max(groupCount, 0)),
      m_groupVolumes(m_groupCount),
      m_mediaVolumes(m_groupCount),
      m_levels(m_groupCount),
      m_groups(m_groupCount > 0 ? m_groupCount : 1, 10),
      m_groupEnabled(m_groupCount),
      m_volumeControlName(new midp::String("VolumeControl")),
      m_positionControlName(new midp::String("PositionControl")),
      m_pitchControlName(new midp::String("PitchControl")),
      m_mutex(midp::Thread::createMutex()) {
    // The manager's own references to the control names, dropped in the destructor; control passes
    // these strings at each lookup.
    INCREF(m_volumeControlName);
    INCREF(m_positionControlName);
    INCREF(m_pitchControlName);
    for (int g = 0; g < m_groupCount; ++g) {
        m_groupVolumes[g] = 1.0f;
        m_groupEnabled[g] = true;
        m_mediaVolumes[g] = midp::array<int>(SOUNDS_PER_GROUP);
        m_levels[g] = midp::array<int>(SOUNDS_PER_GROUP);
        auto* slots = new midp::VectorSE<Player>(SOUNDS_PER_GROUP, 10);
        // Every slot exists from the start, holding null, so slot and setElementAt can index by
        // sound id without checking the vector's size.
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) slots->addElement(nullptr);
        m_groups.addElement(slots);
    }
}

// The order matters: the fades go first because their threads use the slots and the mutex, then
// the players are freed, which still takes the lock, and the mutex is deleted last.
MediaManager::~MediaManager() {
    endFades();
    MediaManager::freeAllMedia();
    releaseRef(m_volumeControlName);
    releaseRef(m_positionControlName);
    releaseRef(m_pitchControlName);
    delete m_mutex;
}

// Cancels every fade and wakes the sleepers. The flags are set before the wake, since a sleeper
// looks at its flag when woken and would otherwise sleep out its step. False means that a fade
// thread outlasted the wait and may still call into this manager.
bool MediaManager::endFades() {
    {
        Lock lock(m_mutex);
        for (MediaFadeThread* fade : m_fades) fade->cancel();
    }
    MediaClock::current()->wake();
    // The fade threads call into the manager until they end: wait for them, within a bound.
    if (waitForFades(nullptr, true)) return true;
    std::printf("MediaManager: %d fades still running at its end\n", getRunningFadeCount());
    return false;
}

// Turns a sound id into an inclusive range of slots, where -1 stands for the whole group: a valid
// id 7 gives 7 to 7, and -1 gives 0 to SOUNDS_PER_GROUP - 1. On false, first and last are left
// unset and must not be read.
bool MediaManager::slotRange(int group, int soundId, int& first, int& last) const {
    if (!validGroup(group)) return false;
    if (soundId == -1) {
        first = 0;
        last = SOUNDS_PER_GROUP - 1;
        return true;
    }
    if (!validSound(soundId)) return false;
    first = last = soundId;
    return true;
}

// Null for an empty slot as well as for an invalid group or id, so a non-null result also proves
// both indexes valid. The caller holds the lock, and adds a reference if it uses the player after
// dropping it.
Player* MediaManager::slot(int group, int soundId) const {
    if (!validGroup(group) || !validSound(soundId)) return nullptr;
    return m_groups.elementAt(group)->elementAt(soundId);
}

midp::Control* MediaManager::control(Player* player, midp::String* name) const {
    return player->getControl(name);
}

// ---- groups

void MediaManager::setAllGroupEnabled(bool enabled) {
    for (int g = 0; g < m_groupCount; ++g) setGroupEnabled(g, enabled);
}

// The flag is read when playMedia or prefetch is called; disabling a group does not stop what
// already plays in it.
void MediaManager::setGroupEnabled(int group, bool enabled) {
    Lock lock(m_mutex);
    if (validGroup(group)) m_groupEnabled[group] = enabled;
}

bool MediaManager::isGroupEnabled(int group) {
    Lock lock(m_mutex);
    return validGroup(group) && m_groupEnabled[group];
}

// ---- life of a sound

bool MediaManager::loadMedia(int group, int soundId, int) {
    if (!validGroup(group) || !validSound(soundId)) return false;
    {
        Lock lock(m_mutex);
        if (slot(group, soundId)) return true;
    }
    const char* name = media::soundFileName(soundId);
    // An id without a file name cannot be loaded and leaves its slot empty.
    if (!name || !*name) return false;
    // Creating a player may take a while (a renderer context, a file): outside the lock.
    Player* player = midp::Manager::createPlayer(new midp::String(name));
    if (!player) return false;
    if (midp::nameEndsWith(name, ".m4v") || midp::nameEndsWith(name, ".caf")) player->realize();
    {
        Lock lock(m_mutex);
        if (!slot(group, soundId)) {
            m_groups.elementAt(group)->setElementAt(player, soundId);
            // The slot has its own reference now, so the one createPlayer gave the caller is
            // dropped.
            DECREF(player);
            return true;
        }
    }
    // Another thread filled the slot meanwhile: its player stays, this one is given up.
    player->close();
    DECREF(player);
    return true;
}

// Empties the slots under the lock first, then stops and closes the players it took out. From that
// moment other calls find the slots empty, and loadMedia may fill them again while the old players
// are still closing.
void MediaManager::freeMedia(int group, int soundId) {
    int first, last;
    std::vector<Player*> freed;  // counted
    {
        Lock lock(m_mutex);
        if (!slotRange(group, soundId, first, last)) return;
        // In the same locked section as the emptying, so that a fade of the old sound cannot go on
        // to change the volume of a player loaded into the slot later.
        cancelSlotFades(group, soundId);
        for (int s = first; s <= last; ++s) {
            Player* player = slot(group, s);
            if (!player) continue;
            // Taken before the slot is cleared, because clearing it drops the slot's reference,
            // which may be the last one the manager has.
            INCREF(player);
            m_groups.elementAt(group)->setElementAt(nullptr, s);
            freed.push_back(player);
        }
    }
    // Stopping and closing may take a while (a renderer context ends): outside the lock. The slots
    // are empty already, so the volume of 0 changes nothing.
    for (Player* player : freed) {
        if (player->getState() == Player::STARTED) {
            player->stop();
            player->setMediaTime(0);
        }
        player->close();
        DECREF(player);
    }
    // The fades cancelled above may be asleep between two steps; this lets them see their flag and
    // end early.
    MediaClock::current()->wake();
}

// Starts a loaded sound once, at the given volume. It does nothing when the slot is empty, the
// sound plays already or the group is disabled. startTrack passes volume 0 and then fades the
// sound in.
void MediaManager::playMedia(int group, int soundId, int volume) {
    Player* player;
    {
        Lock lock(m_mutex);
        player = slot(group, soundId);
        // The null check comes first: it also covers an invalid group, which must not index
        // m_groupEnabled.
        if (!player || player->getState() == Player::STARTED || !m_groupEnabled[group]) return;
        // Keeps the player alive through the prefetch even if freeMedia empties the slot
        // meanwhile.
        INCREF(player);
    }
    // The prefetch may take a while (an effect reads its file, music prerolls): outside the lock,
    // so that other threads' volume and state calls do not wait for it.
    player->m_channelRefused = false;
    // The refusal flag was cleared just before, so what is read after this call belongs to this
    // prefetch and not to an earlier one.
    player->prefetch();
    // The probe and the popup belong to the main thread: checkRefusedChannel does them.
    if (player->m_channelRefused) m_channelRefused.store(true, std::memory_order_release);
    bool kept;
    {
        Lock lock(m_mutex);
        // A slot freed meanwhile has closed the player already, or will not see what the prefetch
        // acquired: it is given back here and nothing plays.
        kept = slot(group, soundId) == player;
        if (kept) player->setLoopCount(0);
    }
    if (kept) {
        // Set before the start, so that the sound does not begin at the level left from its last
        // use.
        setMediaVolume(group, soundId, volume);
        player->start();
    } else {
        player->close();
    }
    DECREF(player);
}

// The exchange takes the request and clears it in one step, so several refusals since the last
// call lead to one probe. With 6 channels free by the manager's count and 4 offered by the probe,
// 4 is stored and the popup shows; with 6 offered it does not.
void MediaManager::checkRefusedChannel() {
    if (!m_channelRefused.exchange(false, std::memory_order_acq_rel)) return;
    int free = std::max(Player::MAX_CHANNELS - getNumberChannelInUsed(), 0);
    int offered = media::GetDeviceAvailableChannelCount(free);
    media::setDeviceChannelCount(offered);
    if (free > offered) media::showChannelPopup();
}

// Unlike stopMedia it leaves the media time where it is. The volume of each loaded slot in the
// range goes to 0, whether it was playing or not.
void MediaManager::pauseMedia(int group, int soundId) {
    int first, last;
    Lock lock(m_mutex);
    if (!slotRange(group, soundId, first, last)) return;
    for (int s = first; s <= last; ++s) {
        Player* player = slot(group, s);
        if (!player) continue;
        if (player->getState() == Player::STARTED) player->stop();
        setMediaVolume(group, s, 0);
    }
}

// Collects the playing sounds under the lock, then stops each one without it and rewinds it.
// Sounds that are not STARTED keep their volume and position.
void MediaManager::stopMedia(int group, int soundId) {
    int first, last;
    std::vector<std::pair<int, Player*>> started;  // slot and counted player
    {
        Lock lock(m_mutex);
        if (!slotRange(group, soundId, first, last)) return;
        for (int s = first; s <= last; ++s) {
            Player* player = slot(group, s);
            if (!player || player->getState() != Player::STARTED) continue;
            INCREF(player);
            started.emplace_back(s, player);
        }
    }
    // Stopping may take a while (music closes its renderer context): outside the lock.
    for (auto [s, player] : started) {
        player->stop();
        Levels levels;
        {
            Lock lock(m_mutex);
            // The slot may have been freed and loaded again during the stop; the volume of 0 is
            // meant for the old player and must not silence the new one.
            if (slot(group, s) == player) storeMediaVolume(group, s, 0, levels);
        }
        applyLevels(levels);
        player->setMediaTime(0);
        DECREF(player);
    }
}

void MediaManager::freeAllMedia() {
    for (int g = 0; g < m_groupCount; ++g) freeMedia(g, -1);
}

void MediaManager::pauseAllMedia() {
    for (int g = 0; g < m_groupCount; ++g) pauseMedia(g, -1);
}

void MediaManager::stopAllMedia() {
    for (int g = 0; g < m_groupCount; ++g) stopMedia(g, -1);
}

// ---- engine support

void MediaManager::suspend() {
    Lock lock(m_mutex);
    for (int g = 0; g < m_groupCount; ++g) {
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
            Player* player = slot(g, s);
            if (!player || player->isMusicPlayer()) continue;
            if (player->getState() == Player::STARTED && player->getLoopCount() == -1) {
                player->m_resumeAfterSuspend = 1;
            }
            player->stop();
        }
    }
}

// Restarts the loops that suspend marked. The mark is cleared first, so a second resume does
// nothing. Each loop comes back at volume 0 and stays silent until a later call or fade raises it.
void MediaManager::resume() {
    Lock lock(m_mutex);
    for (int g = 0; g < m_groupCount; ++g) {
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
            Player* player = slot(g, s);
            if (!player || player->isMusicPlayer() || !player->m_resumeAfterSuspend) continue;
            player->m_resumeAfterSuspend = 0;
            player->prefetch();
            player->setLoopCount(-1);
            setMediaVolume(g, s, 0);
            player->start();
        }
    }
}

void MediaManager::OnAudioRouteChange() {
    Lock lock(m_mutex);
    for (int g = 0; g < m_groupCount; ++g) {
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
            if (Player* player = slot(g, s)) player->OnAudioRouteChange();
        }
    }
}

// The count is one shared by all players, not the sum of this manager's slots. It is returned as
// soon as one slot is found filled; with every slot empty the answer is 0.
int MediaManager::getNumberChannelInUsed() {
    Lock lock(m_mutex);
    for (int g = 0; g < m_groupCount; ++g) {
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
            if (slot(g, s)) return Player::m_numChannelInUsed.load();
        }
    }
    return 0;
}

// No reference is added: the pointer holds good as long as the slot keeps its player or the caller
// has a reference of its own.
midp::Player* MediaManager::getPlayer(int group, int soundId) const {
    Lock lock(m_mutex);
    return slot(group, soundId);
}

// The mark makes suspend and resume pass the player by. It belongs to the player, not to the slot,
// so it must be set again after each load, as startTrack does.
bool MediaManager::markMusicPlayer(int group, int soundId) {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    if (player) player->setIsMusicPlayer(true);
    return player != nullptr;
}

void MediaManager::prefetch(int group, int soundId) {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    if (player && m_groupEnabled[group] && player->getState() != Player::STARTED) player->prefetch();
}

void MediaManager::SetIOAudioRouteName(const char* path) {
    midp::setAudioRouteName(path);
}

void MediaManager::SetMMRAudioRouteName(const char* url) {
    midp::setMMRAudioRouteName(url);
}

// ---- state queries

bool MediaManager::isMediaPlaying(int group, int soundId) const {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    return player && player->getState() == Player::STARTED;
}

bool MediaManager::isMediaQueued(int group, int soundId) const {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    return player && player->getState() == Player::PREFETCHED;
}

bool MediaManager::isMediaPlayingOrQueued(int group, int soundId) const {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    return player && (player->getState() == Player::STARTED || player->getState() == Player::PREFETCHED);
}

// ---- volumes

float MediaManager::getCategoryVolume(int group) const {
    Lock lock(m_mutex);
    return group == m_musicGroup ? m_musicVolume : m_sfxVolume;
}

// Levels already handed out do not change here; the new choice of music or effects volume counts
// from the next time a level is computed.
void MediaManager::setMusicGroup(int group) {
    Lock lock(m_mutex);
    m_musicGroup = group;
}

// Notes the level for one slot and adds it to the list for applyLevels. The lock must be held. The
// reference taken here is dropped in applyLevels, so a list that has been filled must always be
// passed on to it. Players without a volume control are passed over.
void MediaManager::queueLevel(int group, int soundId, float level, Levels& levels) {
    Player* player = slot(group, soundId);
    if (!player) return;
    auto* volume = dynamic_cast<midp::VolumeControl*>(control(player, m_volumeControlName));
    if (!volume) return;
    const int truncated = static_cast<int>(level);
    m_levels[group][soundId] = truncated;
    INCREF(player);
    levels.add({player, volume, group, soundId, truncated});
}

// Hands each level to its control, then compares it with the newest one noted for the slot. Say
// one thread noted 40 and another then 70, but the 40 reaches the control last: the first thread
// finds 70 noted, sets 70 and is done. A slot that holds another player by now ends the loop too.
void MediaManager::applyLevels(const Levels& levels) {
    levels.forEach([this](const Level& change) {
        int level = change.level;
        for (;;) {
            change.control->setVolume(level);
            // Setters on two threads may hand their levels out in the other order: the level
            // computed last is the one that stays.
            Lock lock(m_mutex);
            if (slot(change.group, change.soundId) != change.player ||
                m_levels[change.group][change.soundId] == level) {
                break;
            }
            level = m_levels[change.group][change.soundId];
        }
        DECREF(change.player);
    });
}

// Every group's levels depend on the master volume, so all loaded slots are queued again. The lock
// must be held.
void MediaManager::storeVolume(float volume, Levels& levels) {
    m_masterVolume = clampUnit(volume);
    for (int g = 0; g < m_groupCount; ++g) {
        float factor = m_masterVolume * m_groupVolumes[g] * getCategoryVolume(g);
        for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
            queueLevel(g, s, static_cast<float>(m_mediaVolumes[g][s]) * factor, levels);
        }
    }
}

void MediaManager::storeGroupVolume(int group, float volume, Levels& levels) {
    if (!validGroup(group)) return;
    m_groupVolumes[group] = clampUnit(volume);
    float factor = m_groupVolumes[group] * m_masterVolume * getCategoryVolume(group);
    for (int s = 0; s < SOUNDS_PER_GROUP; ++s) {
        queueLevel(group, s, static_cast<float>(m_mediaVolumes[group][s]) * factor, levels);
    }
}

// Stores a volume from 0 to 100 and queues the level it leads to: 75 in a group at 0.5, with the
// other factors at 1, gives 37.5 and is handed out as 37. The lock must be held.
void MediaManager::storeMediaVolume(int group, int soundId, int volume, Levels& levels) {
    int first, last;
    if (!slotRange(group, soundId, first, last)) return;
    int clamped = std::clamp(volume, 0, 100);
    for (int s = first; s <= last; ++s) {
        // An empty slot is skipped before anything is stored, so a volume set ahead of the load is
        // not remembered.
        if (!slot(group, s)) continue;
        m_mediaVolumes[group][s] = clamped;
        // Multiplied in this order, in single precision, then truncated.
        float level = static_cast<float>(clamped) * m_groupVolumes[group];
        level *= m_masterVolume;
        level *= getCategoryVolume(group);
        queueLevel(group, s, level, levels);
    }
}

void MediaManager::setVolume(float volume) {
    Levels levels;
    {
        Lock lock(m_mutex);
        storeVolume(volume, levels);
    }
    applyLevels(levels);
}

float MediaManager::getVolume() const {
    Lock lock(m_mutex);
    return m_masterVolume;
}

void MediaManager::setGroupVolume(int group, float volume) {
    Levels levels;
    {
        Lock lock(m_mutex);
        storeGroupVolume(group, volume, levels);
    }
    applyLevels(levels);
}

float MediaManager::getGroupVolume(int group) const {
    Lock lock(m_mutex);
    return validGroup(group) ? m_groupVolumes[group] : 0.0f;
}

void MediaManager::setMediaVolume(int group, int soundId, int volume) {
    Levels levels;
    {
        Lock lock(m_mutex);
        storeMediaVolume(group, soundId, volume, levels);
    }
    applyLevels(levels);
}

int MediaManager::getMediaVolume(int group, int soundId) const {
    Lock lock(m_mutex);
    return validGroup(group) && validSound(soundId) ? m_mediaVolumes[group][soundId] : 0;
}

// Setting the master volume to its present value computes all levels again with the new music
// factor. The lock is dropped before that, so the controls are not called under it.
void MediaManager::setMusicVolume(float volume) {
    {
        Lock lock(m_mutex);
        m_musicVolume = clampUnit(volume);
    }
    setVolume(getVolume());
}

void MediaManager::setSFXVolume(float volume) {
    {
        Lock lock(m_mutex);
        m_sfxVolume = clampUnit(volume);
    }
    setVolume(getVolume());
}

// ---- per-player settings

void MediaManager::setLoopCount(int group, int soundId, int count) {
    int first, last;
    Lock lock(m_mutex);
    if (!slotRange(group, soundId, first, last)) return;
    for (int s = first; s <= last; ++s) {
        if (Player* player = slot(group, s)) player->setLoopCount(count);
    }
}

long long MediaManager::getMediaTime(int group, int soundId) const {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    return player ? player->getMediaTime() : 0;
}

// Times are in microseconds, as in startTrack, which calls this before playMedia to pick a track
// up at its offset.
void MediaManager::setMediaTime(int group, int soundId, long long time) const {
    Lock lock(m_mutex);
    if (Player* player = slot(group, soundId)) player->setMediaTime(time);
}

long long MediaManager::getDuration(int group, int soundId) const {
    Lock lock(m_mutex);
    Player* player = slot(group, soundId);
    return player ? player->getDuration() : 0;
}

// Calls apply on the named control of each loaded player in the range, passing over players that
// lack it. The lock is held during the call, so apply should be short and must not wait for
// another thread that needs the manager.
template <class C, class Apply>
void MediaManager::forEachControl(int group, int soundId, midp::String* name, Apply apply) {
    int first, last;
    Lock lock(m_mutex);
    if (!slotRange(group, soundId, first, last)) return;
    for (int s = first; s <= last; ++s) {
        Player* player = slot(group, s);
        if (!player) continue;
        if (auto* found = dynamic_cast<C*>(control(player, name))) apply(found);
    }
}

void MediaManager::setMediaPosition(int group, int soundId, float x, float y, float z) {
    forEachControl<midp::PositionControl>(
        group, soundId, m_positionControlName,
        [&](midp::PositionControl* position) { position->setPosition(x, y, z); });
}

void MediaManager::setMediaVelocity(int group, int soundId, float x, float y, float z) {
    forEachControl<midp::PositionControl>(
        group, soundId, m_positionControlName,
        [&](midp::PositionControl* position) { position->setVelocity(x, y, z); });
}

// Two passes, each with its own lock: the positions are all set before the first velocity.
void MediaManager::setMediaPositionAndVelocity(int group, int soundId, float x, float y, float z, float vx,
                                               float vy, float vz) {
    setMediaPosition(group, soundId, x, y, z);
    setMediaVelocity(group, soundId, vx, vy, vz);
}

void MediaManager::setMediaPitchFactor(int group, int soundId, float factor) {
    forEachControl<midp::PitchControl>(group, soundId, m_pitchControlName,
                                       [&](midp::PitchControl* pitch) { pitch->setPitchFactor(factor); });
}

// ---- fades

void MediaManager::fadeVolumeTo(float target, int durationMs, MediaManagerFadeListener* listener) {
    startFade(MediaFadeThread::KIND_MASTER, 0, 0, target, durationMs, listener);
}

void MediaManager::fadeGroupVolumeTo(int group, float target, int durationMs,
                                     MediaManagerFadeListener* listener) {
    startFade(MediaFadeThread::KIND_GROUP, group, 0, target, durationMs, listener);
}

void MediaManager::fadeMediaVolumeTo(int group, int soundId, float target, int durationMs,
                                     MediaManagerFadeListener* listener) {
    startFade(MediaFadeThread::KIND_MEDIA, group, soundId, target, durationMs, listener);
}

// Counts the fade as work on its clock and puts it in the list before its thread starts, so that a
// cancel or a wait sees it from the beginning and fadeEnded finds it even if it ends at once.
void MediaManager::startFade(int kind, int group, int soundId, float target, int durationMs,
                             MediaManagerFadeListener* listener) {
    auto* fade = new MediaFadeThread(this, kind, group, soundId, target, durationMs, listener);
    fade->clock().workStarted();  // ended in fadeEnded
    INCREF(fade);                 // the list's reference, dropped when the fade ends
    {
        Lock lock(m_mutex);
        m_fades.push_back(fade);
    }
    INCREF(fade);  // held across the start, which may end the fade at once
    fade->start();
    if (!fade->isAlive() && !fade->hasRun()) fadeEnded(fade);  // no thread could be made
    DECREF(fade);
}

// Cancels the listener's fades and waits until they have left the list; the volumes stay where the
// last step put them. It must not be called from within soundFadedTo: that fade leaves the list
// after the call returns, so the wait would run to its bound and fail.
bool MediaManager::removeFadeListener(MediaManagerFadeListener* listener) {
    // Null must not reach the loop, where it would match, and cancel, every fade started without a
    // listener.
    if (!listener) return true;
    {
        Lock lock(m_mutex);
        for (MediaFadeThread* fade : m_fades) {
            if (fade->getListener() == listener) fade->cancel();
        }
    }
    MediaClock::current()->wake();
    // A fade ends its listener call before it leaves the list.
    if (waitForFades(listener, false)) return true;
    std::printf("MediaManager: a fade listener is still in use\n");
    return false;
}

// Polls the list until no matching fade is left. Call it without the lock, which fadeEnded needs
// to take a fade out. The bound is real time and not the media clock, which a test may hold still.
bool MediaManager::waitForFades(MediaManagerFadeListener* listener, bool all) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FADE_END_WAIT_MS);
    for (;;) {
        {
            Lock lock(m_mutex);
            bool running = std::any_of(m_fades.begin(), m_fades.end(), [&](const MediaFadeThread* fade) {
                return all || fade->getListener() == listener;
            });
            if (!running) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        midp::Thread::yield();
    }
}

int MediaManager::getRunningFadeCount() const {
    Lock lock(m_mutex);
    return static_cast<int>(m_fades.size());
}

// Marks the sound's own fades; master and group fades go on, as they serve other sounds too. The
// caller holds the lock and wakes the clock afterwards. The fades stay in the list until their
// threads end them.
void MediaManager::cancelSlotFades(int group, int soundId) {
    for (MediaFadeThread* fade : m_fades) {
        if (fade->getKind() == MediaFadeThread::KIND_MEDIA && fade->getGroup() == group &&
            (soundId == -1 || fade->getSoundId() == soundId)) {
            fade->cancel();
        }
    }
}

// Gives a fade its first value and says whether it has steps to make. When it has none and was not
// cancelled, run goes straight to the listener.
float MediaManager::fadeStartValue(const MediaFadeThread* fade, bool& goesOn) {
    Lock lock(m_mutex);
    goesOn = !fade->isCancelled();
    switch (fade->getKind()) {
        case MediaFadeThread::KIND_MASTER:
            return getVolume();
        case MediaFadeThread::KIND_GROUP:
            return getGroupVolume(fade->getGroup());
        case MediaFadeThread::KIND_MEDIA:
            // Fading a sound to 0 when it does not play has nothing to do, so the listener is told
            // at once instead of after the full duration.
            goesOn =
                goesOn && (isMediaPlaying(fade->getGroup(), fade->getSoundId()) || fade->getTarget() != 0.0f);
            return static_cast<float>(getMediaVolume(fade->getGroup(), fade->getSoundId()));
        default:
            return 0.0f;
    }
}

// Writes one step of a fade; false tells the fade's loop to end.
bool MediaManager::fadeApply(const MediaFadeThread* fade, float value) {
    Levels levels;
    {
        Lock lock(m_mutex);
        // Checked with the values stored: once freeMedia has cancelled the fade, it changes
        // nothing more.
        if (fade->isCancelled()) return false;
        switch (fade->getKind()) {
            case MediaFadeThread::KIND_MASTER:
                storeVolume(value, levels);
                break;
            case MediaFadeThread::KIND_GROUP:
                storeGroupVolume(fade->getGroup(), value, levels);
                break;
            case MediaFadeThread::KIND_MEDIA:
                // Sound volumes are whole numbers: 50 ms into a fade from 0 to 100 over 1500 ms
                // the value is 3.3 and 3 is stored. The last step passes the target itself.
                storeMediaVolume(fade->getGroup(), fade->getSoundId(), static_cast<int>(value), levels);
                break;
            default:
                break;
        }
    }
    applyLevels(levels);
    return true;
}

// Comes last in a fade's run, after the listener, so a fade gone from the list makes no more
// listener calls. A fade that is not in the list is ignored.
void MediaManager::fadeEnded(MediaFadeThread* fade) {
    Lock lock(m_mutex);
    auto it = std::find(m_fades.begin(), m_fades.end(), fade);
    if (it == m_fades.end()) return;
    m_fades.erase(it);
    // Before the DECREF, which may free the fade through which the clock is reached.
    fade->clock().workEnded();
    DECREF(fade);
}

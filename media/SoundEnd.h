#pragma once

class JukeboxBGM;
class MediaManager;

namespace media {

// Ends the game's music and its sound manager, the owner's last use of them: the jukebox's track
// starts and stops and the manager's fades are waited for, each within its bound, then both are
// deleted. One still running past its bound goes on into what it uses, so that is never freed
// under it: the jukebox (when its own threads still run) and the manager are kept, unused, for the
// rest of the process, and a line says so. Null parts are skipped. True when both were deleted.
bool endSound(JukeboxBGM* jukebox, MediaManager* manager, long startBoundMs);

}  // namespace media

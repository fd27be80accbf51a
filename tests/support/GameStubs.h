#pragma once

namespace midp {
class MIDlet;
}

// Test versions of what the game defines for the runtime (its MIDlet, the media players'
// update) and for the framework (the resource cache's flags), shared by the test and benchmark programs of
// the lower subsystems. By default the runtime gets no MIDlet and the update does nothing; a program that
// needs more installs its own hooks, before the runtime starts.
namespace gamestubs {

// Makes the MIDlet the runtime asks for at start-up (new, count 0); null: no MIDlet.
using MIDletMaker = midp::MIDlet* (*)();
void setMIDletMaker(MIDletMaker maker);

// Runs on every update of the media players; null: nothing. Only in programs that link
// vosket_media_stub instead of the media library.
using MediaUpdate = void (*)();
void setMediaUpdate(MediaUpdate update);

// Gives the cache flags of every resource (engineCacheFlags); null: the game's seven permanent
// resources (5, 44, 59, 114, 408, 409, 432) give 0x10, every other id group 3.
using CacheFlags = int (*)(int resourceId);
void setCacheFlags(CacheFlags flags);

}  // namespace gamestubs

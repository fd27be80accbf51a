#pragma once

// The constant tables of the game's resources. The resource manager's loaders and cache are built
// around them in this class; the tables themselves are read-only and safe on any thread.
class ResourceManager {
public:
    static constexpr int RESOURCE_COUNT = 662;     // resource ids 0 to 661
    static constexpr int RESOURCE_NAME_SIZE = 63;  // bytes per row: a name of at most 62 and its NUL
    static constexpr int SOUND_COUNT = 150;        // sound ids 0 to 149

    // The file name of every resource, relative to the resource folder, NUL-padded; the row is the
    // resource id. Reserved rows hold an empty name.
    static const char RESOURCE_FILENAMES_LIST[RESOURCE_COUNT][RESOURCE_NAME_SIZE];
    // The resource id of every sound id: 0 to 3 the music tracks (rows 463-466), 4 to 149 the
    // effects (rows 467-612, not in row order).
    static const int MEDIA_DATA_SETS[SOUND_COUNT];
};

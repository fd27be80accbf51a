#pragma once

#include <mutex>
#include <string>

#include "runtime/util/array.h"

namespace midp {
class Image;
class InputStream;
}  // namespace midp

namespace m3g {
class Image2D;
class Node;
class Object3D;
}  // namespace m3g

// The game's resources by id: the constant tables of the asset set, the loaders that turn an id
// into a stream, a 2D image or the root objects of a scene file, and the cache of loaded 3D
// objects.
//
// The tables are read-only and the loaders keep no state, so both are safe on any thread. The
// cache is used by the scenes' loading threads, the garage's car-loading thread and the main
// thread; one mutex guards its tables, and files are loaded outside it.
//
// An id outside the table, a reserved row and an empty name load nothing: the loaders give null
// (an empty array for the whole-file loaders) and the cache stores nothing for them.
class ResourceManager {
public:
    static constexpr int RESOURCE_COUNT = 662;     // resource ids 0 to 661
    static constexpr int RESOURCE_NAME_SIZE = 63;  // bytes per row: a name of at most 62 and its NUL
    static constexpr int SOUND_COUNT = 150;        // sound ids 0 to 149
    static constexpr int MERGE_FILE_COUNT = 3;
    static constexpr int IMAGE_RES_COUNT = 14;

    // The file name of every resource, relative to the resource folder, NUL-padded; the row is the
    // resource id. Reserved rows hold an empty name.
    static const char RESOURCE_FILENAMES_LIST[RESOURCE_COUNT][RESOURCE_NAME_SIZE];
    // The byte size of every resource's file; the colour table's loader sizes its buffer from row 40.
    static const int RESOURCE_FILESIZE_LIST[RESOURCE_COUNT];
    // The resource id of every sound id: 0 to 3 the music tracks (rows 463-466), 4 to 149 the
    // effects (rows 467-612, not in row order).
    static const int MEDIA_DATA_SETS[SOUND_COUNT];
    // The format of every sound id: 1 for the music (.mp3), 4 for the effects (.wav).
    static const int MEDIA_DATA_FORMATS[SOUND_COUNT];
    // The scene files that hold many independent root objects: sky domes, road-side objects,
    // effects. A merged object id names one root: bits 8 to 15 index this table, the id with those
    // bits cleared is the root's index in the file.
    static const short MERGE_FILES[MERGE_FILE_COUNT];
    // The PNG images of the 2D animations, in the order of their image slots.
    static const short IMAGE_RES_IDS[IMAGE_RES_COUNT];

    // The lookup tables of the game data tables (ResourceLookups.cpp): each file stores a small
    // index that one of these turns into a text id, resource id, quad id or car index.
    // cars.bin: make and description text ids, sector values, chassis, texture and body-kit
    // resource ids, engine sound ids.
    static const short CAR_LOOKUPS[174];
    // events.bin: sector names, event tracks (their low 8 bits) and hot-car indices.
    static const short EVENTS_LOOKUPS[41];
    // events.bin: quad-layer ids of sectors and events (-1 none).
    static const short EVENTS_QUAD_LOOKUPS[111];
    // events.bin: text ids of the event titles.
    static const short STRING_EVENT_TITLES[30];
    // events.bin: speaker and animation of a story step (26 marks a video step).
    static const short CUTSCENE_ANIMS[16];
    // events.bin: text id of a story step, or the movie resource id (645-661) of a video step.
    static const short CUTSCENE_STRINGS[66];
    // events.bin: car indices of the rivals.
    static const short EVENT_OPPONENTS[16];
    // objects.bin: car type (entry 0 is -1, no car; small values car indices) and mesh (merged
    // object ids from 256).
    static const short OBJECT_LOOKUPS[32];
    // tracks.bin: per environment its scenery scene, sky image, sky-dome node and environment map
    // (entries 0-19), then the thirty track layout files.
    static const short TRACK_LOOKUPS[50];
    // The identifiers the track layout files use for section, piece and object kinds (0 to 694) to
    // the game's identifiers (0 to 645: spline ids, piece codes, track-object types); some file
    // identifiers share a value.
    static const short TRACK_SECTION_LOOKUPS[695];
    // tunershop.bin: text ids of types, groups and items, and the purchase sounds 23 to 27.
    static const short TUNERSHOP_LOOKUPS[84];
    // tunershop.bin: quad-layer ids of the groups.
    static const short TUNERSHOP_QUAD_LOOKUPS[10];

    // Cache flags of a resource: bits 0-2 its group (1 to 3, 0 for none), bit 4 permanent.
    static constexpr int CACHE_FLAG_PERMANENT = 0x10;
    // What a cache entry holds: the file's first root as an image, as a node, or every root.
    static constexpr int CACHE_KIND_IMAGE2D = 0;
    static constexpr int CACHE_KIND_NODE = 1;
    static constexpr int CACHE_KIND_FILE = 2;  // and any other value
    static constexpr int CACHE_SLOTS = 100;
    static constexpr int CACHE_GROUPS = 7;  // groups 1 to 7 have counters; the game uses 1 to 3

    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The row's name, or null for an id outside the table or a row with an empty name.
    static const char* getFileName(int id);
    // The resource id of a sound id (MEDIA_DATA_SETS), -1 outside 0 to 149.
    static int getSoundID(int soundId);
    // The MERGE_FILES entry selected by bits 8 to 15 of a merged object id, -1 past the table.
    static int getMergedM3GOwner(int mergedId);

    // Empty when the resource folder is there; else the line that says where the game looked for it
    // and how to make one.
    static std::string folderProblem();
    // Why the file behind a stream of loadBinaryFile could not be read, in words for the one line
    // that names the file: "missing from <the resource folder>" for a null stream, else the
    // stream's failure (a folder or other non-file, the system's reason); empty when the stream
    // opened and read without fault.
    static std::string fileProblem(const midp::InputStream* stream);

    // A new stream over the resource's file (count 0, owned by the caller), or null when the id
    // names no file or the file is missing.
    midp::InputStream* loadBinaryFile(int id) const;
    // The resource's PNG decoded (count 0), or null.
    midp::Image* loadImage(int id) const;
    // Every root object of the resource's scene file in file order, each carrying one reference
    // that the holder of the array releases element by element; empty when nothing loads. A file
    // that is missing or cannot be read is named in one printed line, and so is one the scene
    // loader refuses or reads only in part; `said` (when given) tells whether such a line was
    // printed.
    midp::array<m3g::Object3D*> loadM3GFile(int id, bool* said = nullptr) const;
    // The file's first root object when it is an image, else null; all other roots are destroyed.
    // One reference for the caller.
    m3g::Image2D* loadM3GImage2D(int id) const;
    // The file's first root object when it is a node, else null; all other roots are destroyed.
    // One reference for the caller. `said` as for loadM3GFile.
    m3g::Node* loadM3GNode(int id, bool* said = nullptr) const;

    void setConvertBitmapsToNativeFlag(bool convert) { m_convertBitmapsToNative = convert; }

    // The cache flags of a resource, as the engine gives them (framework/CacheFlags.h).
    static int getCacheFlags(int id);
    // The slot limit of a cache group (1 to 7); every group starts at 100. The engine sets the
    // game's limits at start-up.
    void setCacheGroupLimit(int group, int limit);

    // The cached objects of the resource, loaded on a miss: kind CACHE_KIND_IMAGE2D or
    // CACHE_KIND_NODE a one-element array of the loader's result (null when it failed), any other
    // kind every root of the file. The array shares its storage with the cache and carries no
    // references for the caller: when the entry is emptied, its elements read null, so a caller
    // reads them only while no other thread empties the cache (the getters below are safe on any
    // thread). A hit returns what the first request stored, whatever its kind; a failed load stays
    // cached until its slot is emptied. A hit does not refresh the entry's age.
    midp::array<m3g::Object3D*> cachedLoadM3GObject3D(int id, int kind);
    // A duplicate of the cached first node of the resource, with one reference for the caller;
    // null when the entry holds no node.
    m3g::Node* cachedLoadM3GNode(int id);
    // The cached image of a texture resource, with one reference for the caller, who releases it:
    // the cache may drop its own at any time on another thread. Null when the entry holds no image.
    m3g::Image2D* cachedLoadM3GImage2D(int id);
    // A duplicate of one root of a merged scene file, with one reference for the caller; null when
    // the file has no node at that index.
    m3g::Node* cachedLoadMergedM3GNode(int mergedId);
    void cachedPreLoadM3GTexture(int id);
    void cachedPreLoadM3GNode(int id);
    // Empties a slot (0 to 99): its objects lose the cache's references.
    void cacheUnload(int slot);
    // Empties every entry that is not permanent and, for a group other than 0, is of that group.
    void cacheClear(int group);

    // What the cache holds, for tests and tools: the id in a slot (-1 when empty) and the number
    // of slots a group (1 to 7) takes.
    int cachedId(int slot) const;
    int cacheGroupCount(int group) const;
    // The file bytes (RESOURCE_FILESIZE_LIST) of the resources the cache holds, for measurements.
    long long cachedFileBytes() const;

private:
    using Objects = midp::array<m3g::Object3D*>;

    // Finds or loads the entry of id; returns with the lock held and the entry's array in entry
    // (empty for an id that names no file).
    std::unique_lock<std::mutex> lockedEntry(int id, int kind, Objects& entry);
    Objects load(int id, int kind) const;
    // With the lock held: the slot of id or -1; a slot for a newcomer with these flags (-1 when
    // every slot is permanent); the victim of a group; one slot emptied.
    int findSlot(int id) const;
    int chooseSlot(int flags);
    int findVictim(int group) const;
    int firstEmptySlot(int from) const;
    void unloadSlot(int slot);

    bool m_convertBitmapsToNative = false;  // stored, read by nothing

    mutable std::mutex m_cacheLock;
    Objects m_cacheObjects[CACHE_SLOTS];  // each element carries one reference owned by the cache
    signed char m_cacheFlags[CACHE_SLOTS];
    short m_cacheIds[CACHE_SLOTS];
    signed char m_groupCount[CACHE_GROUPS];
    signed char m_groupMax[CACHE_GROUPS];
    signed char m_groupLast[CACHE_GROUPS];
};

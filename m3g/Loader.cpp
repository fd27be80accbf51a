#include "m3g/Loader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "m3g/LoaderState.h"
#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/lang/String.h"

namespace m3g {

const unsigned char Loader::M3G_FILE_IDENTIFIER[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38,
                                                       0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

// Bytes of a section around its objects: scheme, total length, uncompressed length, checksum.
constexpr int SECTION_OVERHEAD = 13;
// Bytes of an object before its data: type and length.
constexpr int OBJECT_HEADER = 5;
// The object type of an external reference.
constexpr int EXTERNAL_REFERENCE = 255;
// The first block read of a section when the stream cannot tell how much it holds.
constexpr size_t FIRST_BLOCK = 1 << 16;

std::uint32_t reverse32(std::uint32_t v) {
    return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
}

std::int32_t littleEndian32(const signed char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// Up to length bytes of the stream, in a buffer that is not zeroed first (the reads fill it). The
// buffer grows as the bytes arrive, so a length that the stream does not hold never costs more than
// twice what it does hold.
struct SectionBytes {
    std::unique_ptr<signed char[]> bytes;
    int size = 0;
};

SectionBytes readUpTo(midp::DataInputStream& in, int length) {
    const auto wanted = static_cast<size_t>(length);
    const int hint = in.available();
    size_t capacity = std::min(wanted, hint > 0 ? static_cast<size_t>(hint) : FIRST_BLOCK);
    SectionBytes section{std::unique_ptr<signed char[]>(new signed char[std::max<size_t>(capacity, 1)]), 0};
    size_t got = 0;
    while (got < wanted) {
        if (got == capacity) {
            capacity = std::min(wanted, std::max<size_t>(capacity * 2, 1));
            std::unique_ptr<signed char[]> larger(new signed char[capacity]);
            std::memcpy(larger.get(), section.bytes.get(), got);
            section.bytes = std::move(larger);
        }
        const int n = in.read(section.bytes.get() + got, static_cast<int>(capacity - got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    section.size = static_cast<int>(got);
    return section;
}

midp::array<Object3D*> loadStream(midp::InputStream* stream, const char* name, bool wholeTable,
                                  bool* damaged = nullptr) {
    if (damaged) *damaged = false;
    if (!stream) return midp::array<Object3D*>();
    midp::DataInputStream in(stream);
    LoaderState state(name);
    const bool loaded = state.loadFile(in);
    if (damaged) *damaged = !loaded || state.told();
    if (!loaded) return midp::array<Object3D*>();
    return wholeTable ? state.table() : state.roots();
}

}  // namespace

int readIntLE(midp::DataInputStream& in) {
    return static_cast<int>(reverse32(static_cast<std::uint32_t>(in.readInt())));
}

short readShortLE(midp::DataInputStream& in) {
    const auto v = static_cast<std::uint16_t>(in.readShort());
    return static_cast<short>(static_cast<std::uint16_t>(v >> 8 | v << 8));
}

float readFloatLE(midp::DataInputStream& in) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(readIntLE(in)));
}

midp::array<Object3D*> Loader::load(midp::InputStream* stream) {
    return loadStream(stream, "scene stream", false);
}

midp::array<Object3D*> Loader::load(midp::InputStream* stream, const char* fileName, bool* damaged) {
    return loadStream(stream, fileName, false, damaged);
}

midp::array<Object3D*> Loader::load(const char* name) {
    if (!name) return midp::array<Object3D*>();
    return loadStream(midp::Class::getResourceAsStream(new midp::String(name)), name, false);
}

midp::array<Object3D*> Loader::load(midp::array<signed char> data, int offset) {
    return loadStream(new midp::ByteArrayInputStream(data, offset, data.length - offset), "scene bytes",
                      false);
}

midp::array<Object3D*> Loader::loadObjectTable(midp::InputStream* stream) {
    return loadStream(stream, "scene stream", true);
}

// --- the load state ---------------------------------------------------------------------------

LoaderState::LoaderState(const char* fileName) : name(fileName) {
    // Entry 0 is the null reference.
    entries.push_back(Entry{nullptr, false, 0, 0});
}

LoaderState::~LoaderState() {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) midp::DECREF(entry->object);
}

bool LoaderState::loadFile(midp::DataInputStream& in) {
    signed char identifier[sizeof Loader::M3G_FILE_IDENTIFIER] = {};
    in.readFully(identifier, sizeof identifier);
    const bool isSceneFile =
        !in.eof && std::memcmp(identifier, Loader::M3G_FILE_IDENTIFIER, sizeof identifier) == 0;
    if (isSceneFile) {
        while (loadSection(in)) {
        }
    } else {
        std::printf("m3g::Loader: %s: not a scene file\n", name);
    }
    in.close();
    if (!isSceneFile || refused) return false;

    long long walk = 0;
    for (const Entry& entry : entries) {
        if (entry.object && !entry.referenced) walk = std::min(walk + entry.walk, Loader::MAX_WALK + 1);
    }
    if (walk > Loader::MAX_WALK) refuse("walking its objects takes too long (objects shared too often)");
    return !refused;
}

midp::array<Object3D*> LoaderState::roots() const {
    int count = 0;
    for (const Entry& entry : entries) count += entry.object && !entry.referenced;
    midp::array<Object3D*> result(count);
    int next = 0;
    for (const Entry& entry : entries) {
        if (!entry.object || entry.referenced) continue;
        midp::INCREF(entry.object);
        result[next++] = entry.object;
    }
    return result;
}

midp::array<Object3D*> LoaderState::table() const {
    midp::array<Object3D*> result(static_cast<int>(entries.size()));
    for (int i = 0; i < result.length; ++i) {
        midp::INCREF(entries[static_cast<size_t>(i)].object);
        result[i] = entries[static_cast<size_t>(i)].object;
    }
    return result;
}

bool LoaderState::loadSection(midp::DataInputStream& in) {
    if (refused) return false;
    const int scheme = in.read();
    if (scheme < 0) return false;  // the end of the file
    const int totalLength = readIntLE(in);
    readIntLE(in);  // the uncompressed length: not used
    if (in.eof) {
        tell(toldDamaged, "damaged: a section header is cut short");
        return false;
    }
    if (scheme != 0) tell(toldCompressed, "a compressed section is read as if it were uncompressed");
    if (totalLength < SECTION_OVERHEAD) {
        // Nothing after a broken length can be framed: the file ends here.
        tell(toldDamaged, "damaged: a section length is below 13; the rest of the file is not read");
        return false;
    }
    const int objectBytes = totalLength - SECTION_OVERHEAD;
    const SectionBytes objects = readUpTo(in, objectBytes);
    loadObjects(objects.bytes.get(), objects.size);
    if (objects.size < objectBytes) {
        tell(toldDamaged, "damaged: the file ends inside a section");
        return false;
    }
    signed char checksum[4];  // not verified
    in.readFully(checksum, sizeof checksum);
    return !refused;
}

void LoaderState::loadObjects(const signed char* data, int length) {
    int pos = 0;
    while (pos < length && !refused) {
        if (length - pos < OBJECT_HEADER) {
            tell(toldDamaged, "damaged: an object header is cut short");
            return;
        }
        const int type = data[pos] & 0xFF;
        const int declared = littleEndian32(data + pos + 1);
        pos += OBJECT_HEADER;
        int size = declared;
        if (declared < 0 || declared > length - pos) {
            tell(toldDamaged, "damaged: an object length does not fit its section");
            size = declared < 0 ? 0 : length - pos;
        }
        loadObject(type, data + pos, size);
        pos += size;
    }
}

void LoaderState::loadObject(int type, const signed char* data, int length) {
    // The object's data on its own: a reader never reads into the next object.
    ObjectData in(data, length);
    referenceDepth = 0;
    referenceWalk = 0;
    Object3D* object = nullptr;
    switch (type) {
        case ClassID::ANIMATION_CONTROLLER:
            object = loadAnimationController(in);
            break;
        case ClassID::ANIMATION_TRACK:
            object = loadAnimationTrack(in);
            break;
        case ClassID::APPEARANCE:
            object = loadAppearance(in);
            break;
        case ClassID::CAMERA:
            object = loadCamera(in);
            break;
        case ClassID::COMPOSITING_MODE:
            object = loadCompositingMode(in);
            break;
        case ClassID::POLYGON_MODE:
            object = loadPolygonMode(in);
            break;
        case ClassID::GROUP:
            object = loadGroup(in);
            break;
        case ClassID::IMAGE_2D:
            object = loadImage2D(in);
            break;
        case ClassID::TRIANGLE_STRIP_ARRAY:
            object = loadTriangleStripArray(in);
            break;
        case ClassID::MESH:
            object = loadMesh(in);
            break;
        case ClassID::TEXTURE_2D:
            object = loadTexture2D(in);
            break;
        case ClassID::KEYFRAME_SEQUENCE:
            object = loadKeyframeSequence(in);
            break;
        case ClassID::VERTEX_ARRAY:
            object = loadVertexArray(in);
            break;
        case ClassID::VERTEX_BUFFER:
            object = loadVertexBuffer(in);
            break;
        case ClassID::WORLD:
            object = loadWorld(in);
            break;
        case EXTERNAL_REFERENCE:
            tell(toldExternal, "external references are not supported: each is a null object");
            break;
        default:
            // The header object (0) and the types the engine does not read take a null entry.
            break;
    }
    append(object);
}

Object3D* LoaderState::resolve(int index, bool (*accepts)(int classID)) {
    if (index <= 0 || index >= static_cast<int>(entries.size())) return nullptr;
    Entry& entry = entries[static_cast<size_t>(index)];
    if (!entry.object || !accepts(entry.object->getM3GUniqueClassID())) return nullptr;
    entry.referenced = true;
    referenceDepth = std::max(referenceDepth, entry.depth);
    referenceWalk = std::min(referenceWalk + entry.walk, Loader::MAX_WALK + 1);
    return entry.object;
}

void LoaderState::skipReference(ObjectData& in) {
    in.readIntLE();
}

void LoaderState::append(Object3D* object) {
    Entry entry{object, false, 0, 0};
    if (object) {
        midp::INCREF(object);
        entry.depth = referenceDepth + 1;
        entry.walk = std::min(referenceWalk + 1, Loader::MAX_WALK + 1);
    }
    entries.push_back(entry);
    // Checked as each object arrives, so that even releasing a refused file's objects never runs
    // down a chain longer than the limit.
    if (entry.depth > Loader::MAX_DEPTH) refuse("its objects nest too deep");
}

void LoaderState::charge(long long bytes) {
    memory += bytes;
    if (memory > Loader::MAX_MEMORY) refuse("its images and animation tracks need too much memory");
}

void LoaderState::tell(bool& told, const char* what) {
    if (told) return;
    told = true;
    std::printf("m3g::Loader: %s: %s\n", name, what);
}

void LoaderState::refuse(const char* why) {
    if (refused) return;
    refused = true;
    std::printf("m3g::Loader: %s: refused: %s\n", name, why);
}

}  // namespace m3g

#pragma once

// Helpers of the scene loader's tests: a builder of crafted scene files (little-endian fields,
// objects framed with their lengths, sections with theirs) and the loaded result as an owner of
// its references.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "m3g/Loader.h"
#include "runtime/io/ByteArrayInputStream.h"

namespace loadertest {

// A run of bytes in the file's field types.
class Bytes {
public:
    std::vector<signed char> data;

    Bytes() = default;
    Bytes(std::initializer_list<int> bytes) {
        for (int b : bytes) u8(b);
    }

    Bytes& u8(int v) {
        data.push_back(static_cast<signed char>(v & 0xFF));
        return *this;
    }
    Bytes& i16(int v) { return u8(v).u8(v >> 8); }
    Bytes& i32(long long v) {
        const auto u = static_cast<std::uint32_t>(v);
        return u8(static_cast<int>(u))
            .u8(static_cast<int>(u >> 8))
            .u8(static_cast<int>(u >> 16))
            .u8(static_cast<int>(u >> 24));
    }
    Bytes& be32(long long v) {
        const auto u = static_cast<std::uint32_t>(v);
        return u8(static_cast<int>(u >> 24))
            .u8(static_cast<int>(u >> 16))
            .u8(static_cast<int>(u >> 8))
            .u8(static_cast<int>(u));
    }
    Bytes& f32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(u);
    }
    Bytes& floats(std::initializer_list<float> values) {
        for (float v : values) f32(v);
        return *this;
    }
    Bytes& refs(std::initializer_list<int> indices) {
        i32(static_cast<long long>(indices.size()));
        for (int index : indices) i32(index);
        return *this;
    }
    Bytes& add(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    int size() const { return static_cast<int>(data.size()); }
};

// Object data of the base parts and of the common object types, with plain values.
inline Bytes object3D(int userID, std::initializer_list<int> tracks = {}) {
    return Bytes().i32(userID).refs(tracks).i32(0);
}
// A node without transforms, enabled, opaque, with the given scope (written big-endian).
inline Bytes node(int userID, long long scope = -1, std::initializer_list<int> tracks = {}) {
    return object3D(userID, tracks).u8(0).u8(0).u8(1).u8(1).u8(255).be32(scope).u8(0);
}
inline Bytes group(int userID, std::initializer_list<int> children) {
    return node(userID).refs(children);
}
// A mesh with a vertex buffer and (index buffer, appearance) submeshes.
inline Bytes mesh(int userID, int vertexBuffer, std::initializer_list<std::pair<int, int>> submeshes = {}) {
    Bytes b = node(userID);
    b.i32(vertexBuffer).i32(static_cast<long long>(submeshes.size()));
    for (auto [indexBuffer, appearance] : submeshes) b.i32(indexBuffer).i32(appearance);
    return b;
}
inline Bytes appearance(int userID, std::initializer_list<int> textures, int compositingMode = 0,
                        int polygonMode = 0) {
    return object3D(userID).u8(0).i32(compositingMode).i32(0).i32(polygonMode).i32(0).refs(textures);
}
inline Bytes texture(int userID, int image) {
    return object3D(userID).u8(0).u8(0).i32(image).u8(0).u8(0).u8(0).u8(227).u8(241).u8(241).u8(208).u8(210);
}
inline Bytes compositingMode(int userID) {
    return object3D(userID).u8(1).u8(1).u8(1).u8(1).u8(68).u8(0).f32(0).f32(0);
}
// An RGB image of the given size, filled with bytes 0, 1, 2, ...
inline Bytes image(int userID, int width, int height) {
    Bytes b = object3D(userID).u8(99).u8(0).i32(width).i32(height).i32(0).i32(width * height * 3);
    for (int i = 0; i < width * height * 3; ++i) b.u8(i);
    return b;
}
// A keyframe sequence of plain floats: LINEAR, CONSTANT, with keyframes (time, values).
inline Bytes sequence(int userID, int components,
                      std::initializer_list<std::pair<int, std::vector<float>>> keys,
                      std::initializer_list<int> tracks = {}) {
    Bytes b = object3D(userID, tracks)
                  .u8(176)
                  .u8(192)
                  .u8(0)
                  .i32(1000)
                  .i32(0)
                  .i32(static_cast<long long>(keys.size()) - 1);
    b.i32(components).i32(static_cast<long long>(keys.size()));
    for (const auto& [time, values] : keys) {
        b.i32(time);
        for (float v : values) b.f32(v);
    }
    return b;
}
inline Bytes controller(int userID) {
    return object3D(userID).f32(1).f32(1).i32(0).i32(0).f32(0).i32(0);
}
inline Bytes track(int userID, int sequence, int controller, int property) {
    return object3D(userID).i32(sequence).i32(controller).i32(property);
}
// A vertex array with the given header fields and raw value bytes.
inline Bytes vertexArray(int userID, int type, int components, int encoding, int vertices,
                         const Bytes& values) {
    return object3D(userID).u8(type).u8(components).u8(encoding).i16(vertices).add(values);
}

// One framed object: type, data length, data.
inline Bytes object(int type, const Bytes& data) {
    return Bytes().u8(type).i32(data.size()).add(data);
}
// The header object's data.
inline Bytes header() {
    return Bytes().u8(1).u8(0).u8(0).i32(0).i32(0).u8(0);
}

// A section around framed objects, with its total length computed (or the one given) and a zero
// checksum.
inline Bytes section(std::initializer_list<Bytes> objects, int scheme = 0, long long totalLength = -1) {
    Bytes body;
    for (const Bytes& o : objects) body.add(o);
    const long long total = totalLength >= 0 ? totalLength : body.size() + 13;
    return Bytes().u8(scheme).i32(total).i32(body.size()).add(body).i32(0);
}

inline Bytes identifier() {
    Bytes b;
    for (unsigned char c : m3g::Loader::M3G_FILE_IDENTIFIER) b.u8(c);
    return b;
}

// A whole file: the identifier, then the sections.
inline Bytes file(std::initializer_list<Bytes> sections) {
    Bytes b = identifier();
    for (const Bytes& s : sections) b.add(s);
    return b;
}

// The objects of a file in one section after a header section.
inline Bytes scene(std::initializer_list<Bytes> objects) {
    return file({section({object(0, header())}), section(objects)});
}

inline std::vector<signed char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<signed char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A load result that owns the references it carries.
class Loaded {
public:
    midp::array<m3g::Object3D*> objects;

    explicit Loaded(midp::array<m3g::Object3D*> result) : objects(std::move(result)) {}
    Loaded(Loaded&& other) noexcept : objects(std::move(other.objects)) {}
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    // The last first: a table's later entries hold the earlier ones.
    ~Loaded() {
        for (int i = objects.length - 1; i >= 0; --i) midp::DECREF(objects[i]);
    }

    int size() const { return objects.length; }
    m3g::Object3D* operator[](int index) const {
        return index >= 0 && index < objects.length ? objects[index] : nullptr;
    }
    // The entry as class T when it is one (m3g_cast-style, by class ID), else null.
    template <class T>
    T* as(int index) const {
        m3g::Object3D* o = (*this)[index];
        return o && T::isClassID(o->getM3GUniqueClassID()) ? static_cast<T*>(o) : nullptr;
    }
};

inline midp::ByteArrayInputStream* streamOver(std::vector<signed char>& bytes) {
    return new midp::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
}

// The roots and the table of a file in memory. The vector must outlive the call only.
inline Loaded loadRoots(std::vector<signed char> bytes) {
    return Loaded(m3g::Loader::load(streamOver(bytes)));
}
inline Loaded loadTable(std::vector<signed char> bytes) {
    return Loaded(m3g::Loader::loadObjectTable(streamOver(bytes)));
}
inline Loaded loadRoots(const Bytes& bytes) {
    return loadRoots(bytes.data);
}
inline Loaded loadTable(const Bytes& bytes) {
    return loadTable(bytes.data);
}

}  // namespace loadertest

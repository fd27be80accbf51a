/*
 * Describes a quads.bin file as plain structs and turns it into the bytes that the quad layer
 * parses. A test fills the vectors of a QuadFile, bytes() writes each table behind its count, and
 * loadQuadBytes feeds the result to a manager through a stream. Records refer to each other by
 * their index in these vectors. Nothing here checks those indexes or ranges, so a test has to keep
 * them consistent itself.
 */
#pragma once

#include <vector>

#include "framework/QuadEffectManager.h"
#include "runtime/io/ByteArrayInputStream.h"

// Hand-made quads.bin files for the quad layer's tests: records in the file's order and widths.
namespace frameworktest {

struct QuadFileImage {
    int tableNumber = 0;  // index into QUAD_TEXTURE
};
struct QuadFileRegion {
    int image = 0, blend = 0, filter = 0, x = 0, y = 0, width = 0, height = 0;
};
// Children and meshes are ranges of consecutive indexes, so a group's members must be adjacent in
// the file. A parent of -1 marks a root group.
struct QuadFileGroup {
    int parent = -1, visible = 1, firstChild = 0, childCount = 0, firstMesh = 0, meshCount = 0;
};
struct QuadFileMesh {
    int group = 0, region = 0, scope = 1, layer = 0, x = 0, y = 0, width = 10, height = 10, rotation = 0;
    int alpha = 65536, anchor = 0, visible = 1;
};
struct QuadFileAnimation {
    int tag = 0;
    std::vector<std::pair<int, int>> attributes;  // mesh, kind
    // The inner length is not written, so each keyframe must hold exactly one value more than
    // there are attributes.
    std::vector<std::vector<int>> keyframes;      // duration, then one value per attribute
};

struct QuadFile {
    int blendModes = 2;
    std::vector<QuadFileImage> images;
    std::vector<QuadFileRegion> regions;
    std::vector<QuadFileGroup> groups;
    std::vector<QuadFileMesh> meshes;
    std::vector<QuadFileAnimation> animations;

    std::vector<signed char> bytes() const {
        std::vector<signed char> out;
        auto s8 = [&](int v) { out.push_back(static_cast<signed char>(v)); };
        // High byte first: 158 is written as 00 9E, and -1 as FF FF.
        auto s16 = [&](int v) {
            s8(v >> 8);
            s8(v);
        };
        auto s32 = [&](int v) {
            s16(v >> 16);
            s16(v);
        };
        s8(blendModes);
        s16(static_cast<int>(images.size()));
        for (const auto& i : images) s16(i.tableNumber);
        s16(static_cast<int>(regions.size()));
        for (const auto& r : regions) {
            for (int v : {r.image, r.blend, r.filter, r.x, r.y, r.width, r.height}) s16(v);
        }
        s16(static_cast<int>(groups.size()));
        for (const auto& g : groups) {
            s16(g.parent);
            s8(g.visible);
            for (int v : {g.firstChild, g.childCount, g.firstMesh, g.meshCount}) s16(v);
        }
        s16(static_cast<int>(meshes.size()));
        for (const auto& m : meshes) {
            for (int v : {m.group, m.region, m.scope, m.layer, m.x, m.y, m.width, m.height, m.rotation})
                s16(v);
            // Alpha needs 32 bits because its default, 65536, does not fit in 16.
            s32(m.alpha);
            s8(m.anchor);
            s8(m.visible);
        }
        s16(static_cast<int>(animations.size()));
        for (const auto& a : animations) {
            s16(a.tag);
            // This count and the keyframe count take one byte each, unlike the 16-bit table
            // counts.
            s8(static_cast<int>(a.attributes.size()));
            for (auto [mesh, kind] : a.attributes) {
                s16(mesh);
                s8(kind);
            }
            s8(static_cast<int>(a.keyframes.size()));
            for (const auto& k : a.keyframes) {
                for (int v : k) s32(v);
            }
        }
        return out;
    }
};

// Reads the bytes into the manager; the bytes must outlive the call only.
inline void loadQuadBytes(QuadEffectManager& quads, std::vector<signed char> bytes) {
    quads.loadQuadData(new midp::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace frameworktest

// Damaged scene files: broken framing, counts and lengths beyond the data, values outside their
// ranges, truncations of real files, graphs nested too deep or shared too often. None may crash or read
// outside the data (this binary runs under AddressSanitizer); where the loader's rules give a definite
// result, the table checks it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/KeyframeSequence.h"
#include "m3g/Mesh.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "tests/TestPaths.h"
#include "tests/support/AllocationCount.h"

namespace {

using namespace m3g;
using namespace loadertest;

constexpr int GROUP = ClassID::GROUP;
// The two bad counts tried in turn: the largest positive 32-bit integer, and the bit pattern that
// reads as -1 in a signed 32-bit field. Both fit a long long without a sign change before they are
// written.
constexpr long long HUGE_COUNT = 0x7FFFFFFF;
constexpr long long NEGATIVE = 0xFFFFFFFFLL;

struct DamagedCase {
    const char* name;
    Bytes file;
    // Checks the loaded table; null when the only expectation is a clean load.
    std::function<void(const Loaded& table)> check;
};

// Compares the exact class ID before the static_cast, so an empty slot or an object of another
// class gives null instead of a wrongly typed pointer. A class derived from T with an ID of its
// own also gives null.
template <class T>
T* at(const Loaded& table, int index, int classID) {
    m3g::Object3D* o = table[index];
    return o && o->getM3GUniqueClassID() == classID ? static_cast<T*>(o) : nullptr;
}

std::vector<DamagedCase> damagedCases() {
    // The first number given to the builders is a user ID, chosen here to match the table index
    // the object gets behind a header: slot 0 is reserved, the header is 1, and the first scene
    // object is 2. In files built without a header section the objects start at 1, so there mesh2
    // sits in slot 1.
    const Bytes mesh2 = object(ClassID::MESH, mesh(2, 0));
    const Bytes group3 = object(GROUP, group(3, {2}));
    std::vector<DamagedCase> cases;
    auto add = [&cases](const char* name, Bytes file, std::function<void(const Loaded&)> check = nullptr) {
        cases.push_back(DamagedCase{name, std::move(file), std::move(check)});
    };
    // Makes a check that compares only the table size. The size counts slot 0 too, so a file that
    // yields just its header has size 2.
    auto tableSize = [](int size) { return [size](const Loaded& t) { EXPECT_EQ(t.size(), size); }; };

    // Section framing.
    for (long long length : {0LL, 12LL, NEGATIVE, 0x80000000LL}) {
        // A section needs at least 13 bytes: one for the compression scheme, four each for its
        // length, its uncompressed length and its checksum. 12 is therefore the largest value that
        // is too small. The valid section with group3 comes after the bad one and must not be
        // reached, which leaves slot 0 and the header.
        add("section length below the minimum stops the file",
            file({section({object(0, header())}), section({mesh2}, 0, length), section({group3})}),
            tableSize(2));
    }
    // The stated 1000 bytes run past the end, yet both objects are complete, so the group in slot
    // 3 still finds its child in slot 2.
    add("section length beyond the file reads what is there",
        file({section({object(0, header())}), section({mesh2, group3}, 0, 1000)}), [](const Loaded& t) {
            ASSERT_EQ(t.size(), 4);
            EXPECT_EQ(t.as<Group>(3)->getChildCount(), 1);
        });
    // Three bytes follow the identifier, too few for the scheme byte and the four-byte length, so
    // no object is read and slot 0 alone remains.
    add("section header cut short", Bytes(identifier()).u8(0).u8(50).u8(0), tableSize(1));
    add(
        "checksum cut short",
        [&] {
            // Removes two of the four checksum bytes. The mesh lies before them and is still
            // loaded, into slot 1 since there is no header.
            Bytes f = file({section({mesh2})});
            f.data.erase(f.data.end() - 2, f.data.end());
            return f;
        }(),
        tableSize(2));

    // Object framing.
    add("object length beyond its section is cut to the section",
        file({section({Bytes().u8(GROUP).i32(5000).add(group(2, {}))})}),
        [](const Loaded& t) { EXPECT_NE(t.as<Group>(1), nullptr); });
    // The first group is built from no data at all and must still exist. Whether the group behind
    // it is read as well is left open by the lower bound on the size.
    add("negative object length gives empty data",
        file({section({Bytes().u8(GROUP).i32(NEGATIVE), object(GROUP, group(3, {}))})}), [](const Loaded& t) {
            ASSERT_GE(t.size(), 2);
            EXPECT_NE(t.as<Group>(1), nullptr);
        });
    // The second object has its type byte and just two of the four length bytes, so the mesh in
    // slot 1 is the last one stored.
    add("object header cut short ends the section", file({section({mesh2, Bytes{GROUP, 9, 0}})}),
        tableSize(2));
    add("empty object data reads the end of data",
        file({section(
            {object(ClassID::VERTEX_BUFFER, Bytes()), object(ClassID::KEYFRAME_SEQUENCE, Bytes())})}),
        tableSize(3));

    // Counts larger than the data, and negative ones.
    for (long long count : {HUGE_COUNT, NEGATIVE}) {
        // A negative count is treated as zero, while a huge one is held to what the data can
        // supply. The expected values below differ by this flag.
        const bool none = count == NEGATIVE;
        // One child reference follows the count, so the huge count yields one child, the mesh in
        // slot 2.
        add("child count", scene({mesh2, object(GROUP, node(3).i32(count).i32(2))}),
            [none](const Loaded& t) { EXPECT_EQ(t.as<Group>(3)->getChildCount(), none ? 0 : 1); });
        // The group is spelled out field by field because its track count has to be wrong. Just
        // one reference, to slot 2, names a track, so the huge count must end with one track on
        // the group.
        Bytes tracked = Bytes().i32(3).i32(count).i32(2).i32(0);  // user ID, tracks {2}, no parameters
        tracked.u8(0).u8(0).u8(1).u8(1).u8(255).be32(-1).u8(0).refs({});
        add("track count",
            scene({object(ClassID::ANIMATION_TRACK, track(2, 0, 0, 275)), object(GROUP, tracked)}),
            [none](const Loaded& t) { EXPECT_EQ(t.as<Group>(3)->getAnimationTrackCount(), none ? 0 : 1); });
        add("user parameter count and length",
            scene({object(GROUP, Bytes().i32(2).i32(0).i32(count).i32(1).i32(count))}), tableSize(3));
        // A submesh takes two references of four bytes, its index buffer and its appearance. The
        // eight bytes after the count make room for exactly one, even though both references are
        // null.
        add("submesh count", scene({object(ClassID::MESH, node(2).i32(0).i32(count).i32(0).i32(0))}),
            [none](const Loaded& t) { EXPECT_EQ(t.as<Mesh>(2)->getSubmeshCount(), none ? 0 : 1); });
        add("texture count",
            scene({object(ClassID::APPEARANCE, object3D(2).u8(0).i32(0).i32(0).i32(0).i32(0).i32(count))}),
            tableSize(3));
        add("texture coordinate unit count",
            scene({object(ClassID::VERTEX_BUFFER, object3D(2)
                                                      .u8(1)
                                                      .u8(2)
                                                      .u8(3)
                                                      .u8(4)
                                                      .i32(0)
                                                      .floats({0, 0, 0, 1})
                                                      .i32(0)
                                                      .i32(0)
                                                      .i32(count)
                                                      .i32(0))}),
            tableSize(3));
        // In the first array 12 bytes follow the index count: the 1, the strip count and the 3.
        // Read as 32-bit indices they give at most three. The second array uses an encoding with
        // one-byte indices and has two bytes left, hence at most two.
        add("index and strip counts",
            scene({object(ClassID::TRIANGLE_STRIP_ARRAY,
                          object3D(2).u8(128).i32(count).i32(1).i32(count).i32(3)),
                   object(ClassID::TRIANGLE_STRIP_ARRAY, object3D(3).u8(129).i32(count).u8(1).u8(2))}),
            [none](const Loaded& t) {
                auto* strips = t.as<IndexBuffer>(2);
                ASSERT_NE(strips, nullptr);
                EXPECT_LE(strips->indices.length, none ? 0 : 3);
                EXPECT_LE(t.as<IndexBuffer>(3)->indices.length, none ? 0 : 2);
            });
        // Both images are 2 x 2 RGB and not mutable. They turn into null entries, but their slots
        // stay in the table, so the size is still 4 and later references keep their numbering.
        add("palette and pixel lengths",
            scene(
                {object(ClassID::IMAGE_2D, object3D(2).u8(Image2D::RGB).u8(0).i32(2).i32(2).i32(count).u8(7)),
                 object(ClassID::IMAGE_2D,
                        object3D(3).u8(Image2D::RGB).u8(0).i32(2).i32(2).i32(0).i32(count).u8(7))}),
            [](const Loaded& t) {
                ASSERT_EQ(t.size(), 4);
                EXPECT_EQ(t[2], nullptr) << "one palette byte and no indices";
                EXPECT_EQ(t[3], nullptr) << "one pixel byte";
            });
        // Both sequences claim the bad count for components and for keyframes at once, so the
        // product of the two must not decide how much is allocated or read. The track in slot 4
        // names the first of them, which also puts a damaged sequence to use.
        add("keyframe and component counts",
            scene(
                {object(
                     ClassID::KEYFRAME_SEQUENCE,
                     object3D(2).u8(176).u8(192).u8(0).i32(10).i32(0).i32(0).i32(count).i32(count).i32(0).f32(
                         1)),
                 object(ClassID::KEYFRAME_SEQUENCE,
                        object3D(3).u8(176).u8(192).u8(1).i32(10).i32(0).i32(0).i32(count).i32(count).f32(1)),
                 object(ClassID::ANIMATION_TRACK, track(4, 2, 0, 275))}),
            [](const Loaded& t) {
                // 8 bytes after the counts: two floats, no whole keyframe of that size.
                auto* plain = at<KeyframeSequence>(t, 2, ClassID::KEYFRAME_SEQUENCE);
                ASSERT_NE(plain, nullptr);
                // Eight bytes hold at most two floats. A keyframe with two components needs a
                // four-byte time plus eight bytes of values, 12 in all, so no keyframe fits.
                EXPECT_LE(plain->getComponentCount(), 2);
                EXPECT_EQ(plain->getKeyframeCount(), 0);
                // 4 bytes: not even a bias and a scale.
                auto* quantised = at<KeyframeSequence>(t, 3, ClassID::KEYFRAME_SEQUENCE);
                EXPECT_EQ(quantised->getComponentCount(), 0);
                EXPECT_LE(quantised->getKeyframeCount(), 1) << "room for one time";
            });
    }
    // The header names three components but zero keyframes, and the component count must then read
    // back as 0.
    add("a sequence without keyframes keeps no components",
        scene({object(ClassID::KEYFRAME_SEQUENCE,
                      object3D(2).u8(176).u8(192).u8(0).i32(10).i32(0).i32(0).i32(3).i32(0))}),
        [](const Loaded& t) {
            EXPECT_EQ(at<KeyframeSequence>(t, 2, ClassID::KEYFRAME_SEQUENCE)->getComponentCount(), 0);
        });

    // Vertex arrays: the count is unsigned 16-bit, values past the data read as 0, component
    // counts outside 2..4 and unknown types store nothing.
    for (int encoding : {0, 1, 7}) {
        // The count 0xFFFF means 65535 here, not -1. A vertex of three shorts takes six bytes and
        // 14 bytes are present, so 14 / 6 leaves two whole vertices and one spare short.
        add("vertex count with the top bit set beyond the data",
            scene({object(ClassID::VERTEX_ARRAY,
                          vertexArray(2, VertexArray::SHORT, 3, encoding, 0xFFFF,
                                      Bytes().i16(7).i16(8).i16(9).i16(1).i16(2).i16(3).i16(4)))}),
            [encoding](const Loaded& t) {
                auto* a = at<VertexArray>(t, 2, ClassID::VERTEX_ARRAY);
                ASSERT_EQ(a->vertexCount, 2) << "the vertices whose bytes are there";
                short second[3];
                a->get(1, 1, second);
                // With encoding 0 the second vertex reads back as the fourth to sixth shorts, 1 2
                // 3. For the other two encodings the vertices exist but their values read as 0.
                EXPECT_EQ(second[0], encoding == 0 ? 1 : 0);
                EXPECT_EQ(second[2], encoding == 0 ? 3 : 0);
            });
    }
    // The component count is kept as it was read, even 255, but no vertices go with it. Code that
    // uses the array has to go by the vertex count, since the component count alone may be out of
    // range.
    for (int components : {0, 1, 5, 255}) {
        add("component count outside 2..4",
            scene({object(ClassID::VERTEX_ARRAY,
                          vertexArray(2, VertexArray::FLOAT, components, 0, 0xFFFF, Bytes().f32(1)))}),
            [components](const Loaded& t) {
                auto* a = at<VertexArray>(t, 2, ClassID::VERTEX_ARRAY);
                EXPECT_EQ(a->componentCount, components);
                EXPECT_EQ(a->vertexCount, 0);
                EXPECT_EQ(a->getAccessibleVertexCount(), 0);
            });
    }
    // The count of 4 and the bytes are plausible, so the type by itself decides that no storage is
    // made and getData returns null.
    for (int type : {0, 6, 255}) {
        add("unknown component type",
            scene({object(ClassID::VERTEX_ARRAY, vertexArray(2, type, 3, 0, 4, Bytes().i32(1).i32(2)))}),
            [](const Loaded& t) {
                EXPECT_EQ(at<VertexArray>(t, 2, ClassID::VERTEX_ARRAY)->getData(), nullptr);
            });
    }

    // Images: sizes outside 1..4096 get no levels; an unknown format none either.
    for (long long size : {0LL, 4097LL, NEGATIVE, 0x40000000LL}) {
        // 4097 is the first size above the range, and 0x40000000 squared no longer fits in 32
        // bits, so the range has to be checked before sizes are multiplied. The image object
        // itself still exists, with zero levels, unlike an image of valid size that lacks pixels,
        // which becomes null.
        add("image size",
            scene({object(ClassID::IMAGE_2D, object3D(2)
                                                 .u8(Image2D::RGBA)
                                                 .u8(0)
                                                 .i32(size)
                                                 .i32(size)
                                                 .i32(4)
                                                 .u8(1)
                                                 .u8(2)
                                                 .u8(3)
                                                 .u8(4)
                                                 .i32(4)
                                                 .u8(0)
                                                 .u8(1)
                                                 .u8(2)
                                                 .u8(3))}),
            [](const Loaded& t) { EXPECT_EQ(t.as<Image2D>(2)->getLevelBufferCount(), 0); });
    }
    add("unknown image format",
        scene({object(ClassID::IMAGE_2D,
                      object3D(2).u8(7).u8(0).i32(4).i32(4).i32(0).i32(3).u8(1).u8(2).u8(3))}),
        [](const Loaded& t) { EXPECT_EQ(t.as<Image2D>(2)->getLevelBufferCount(), 0); });
    // The first image carries a palette, which a compressed format does not use, and two data
    // bytes. The second gives five bytes for 64 x 64 pixels at four bits each, which would take
    // 2048. Just the table size is checked: both slots are there and the load ends normally.
    add("palette for a compressed format and short compressed levels",
        scene({object(ClassID::IMAGE_2D, object3D(2)
                                             .u8(Image2D::ATC_RGB)
                                             .u8(0)
                                             .i32(8)
                                             .i32(8)
                                             .i32(3)
                                             .u8(1)
                                             .u8(2)
                                             .u8(3)
                                             .i32(2)
                                             .u8(1)
                                             .u8(2)),
               object(ClassID::IMAGE_2D, object3D(3)
                                             .u8(Image2D::PVRTC4_RGBA)
                                             .u8(0)
                                             .i32(64)
                                             .i32(64)
                                             .i32(0)
                                             .i32(5)
                                             .u8(1)
                                             .u8(2)
                                             .u8(3)
                                             .u8(4)
                                             .u8(5))}),
        tableSize(4));
    // Three palette bytes make one RGB entry, (9, 8, 7), so the indices 200 and 255 lie beyond it.
    // Byte 3 of the level is the red value of the second pixel, whose index is 200. It must be 9,
    // taken from the entry that does exist.
    add("palette indices past the palette",
        scene({object(ClassID::IMAGE_2D, object3D(2)
                                             .u8(Image2D::RGB)
                                             .u8(0)
                                             .i32(2)
                                             .i32(2)
                                             .i32(3)
                                             .u8(9)
                                             .u8(8)
                                             .u8(7)
                                             .i32(4)
                                             .u8(0)
                                             .u8(200)
                                             .u8(0)
                                             .u8(255))}),
        [](const Loaded& t) { EXPECT_EQ(t.as<Image2D>(2)->getMipMapData(0)[3], 9) << "entry 0"; });

    // Unknown encodings.
    add("unknown index encoding",
        scene({object(ClassID::TRIANGLE_STRIP_ARRAY, object3D(2).u8(5).i32(1).i32(4))}), [](const Loaded& t) {
            auto* strips = t.as<IndexBuffer>(2);
            // The array stays explicit with zero indices, so the bytes after the unknown encoding
            // are not taken for an implicit first index.
            EXPECT_TRUE(strips->isExplicit());
            EXPECT_EQ(strips->indices.length, 0);
        });
    // The component and keyframe counts fit the data and are kept, but the keyframes are not
    // decoded. The bytes hold time 5 for the second keyframe, yet getKeyframe(1) gives time 0.
    add("unknown keyframe encoding",
        scene({object(
            ClassID::KEYFRAME_SEQUENCE,
            object3D(2).u8(176).u8(192).u8(9).i32(10).i32(0).i32(0).i32(1).i32(2).i32(0).f32(1).i32(5).f32(
                2))}),
        [](const Loaded& t) {
            auto* s = at<KeyframeSequence>(t, 2, ClassID::KEYFRAME_SEQUENCE);
            EXPECT_EQ(s->getKeyframeCount(), 2);
            midp::array<float> v(1);
            EXPECT_EQ(s->getKeyframe(1, v), 0);
        });
    add(
        "a reference to an object of the wrong class in every kind of reference",
        [] {
            // Index 2 is a polygon mode: named as track, child, camera, vertex buffer, index buffer,
            // appearance, modes, texture, image, arrays, sequence and controller, it is always null.
            Bytes pm = object(ClassID::POLYGON_MODE, object3D(0).u8(160).u8(165).u8(168).u8(0).u8(0).u8(0));
            // Slot 2 is named here as animation track, child, active camera and background. The
            // other builders below do the same for the references of their own classes.
            Bytes world = Bytes()
                              .i32(1)
                              .refs({2})
                              .i32(0)
                              .u8(0)
                              .u8(0)
                              .u8(1)
                              .u8(1)
                              .u8(255)
                              .be32(-1)
                              .u8(0)
                              .refs({2})
                              .i32(2)
                              .i32(2);
            Bytes meshData = node(0).i32(2).i32(1).i32(2).i32(2);
            // The third reference, the polygon mode, is left at 0 because slot 2 would be a valid
            // object there. Compositing mode, fog and the three textures name the wrong class.
            Bytes app = object3D(0).u8(0).i32(2).i32(2).i32(0).i32(0).refs({2, 2, 2});
            Bytes tex =
                object3D(0).u8(0).u8(0).i32(2).u8(0).u8(0).u8(0).u8(227).u8(241).u8(241).u8(208).u8(210);
            Bytes vb = object3D(0)
                           .u8(0)
                           .u8(0)
                           .u8(0)
                           .u8(0)
                           .i32(2)
                           .floats({0, 0, 0, 1})
                           .i32(2)
                           .i32(2)
                           .i32(1)
                           .i32(2)
                           .floats({0, 0, 0, 1});
            Bytes tr = track(0, 2, 2, 275);
            return scene({pm, object(ClassID::WORLD, world), object(ClassID::MESH, meshData),
                          object(ClassID::APPEARANCE, app), object(ClassID::TEXTURE_2D, tex),
                          object(ClassID::VERTEX_BUFFER, vb), object(ClassID::ANIMATION_TRACK, tr)});
        }(),
        [](const Loaded& t) {
            // Slot 0, the header, the polygon mode and the six objects that misuse it make nine. A
            // wrong reference costs the object that reference, not its own place in the table.
            ASSERT_EQ(t.size(), 9);
            auto* world = t.as<Group>(3);
            EXPECT_EQ(world->getChildCount(), 0);
            EXPECT_EQ(world->getAnimationTrackCount(), 0);
            auto* m = t.as<Mesh>(4);
            EXPECT_EQ(m->getVertexBuffer(), nullptr);
            EXPECT_EQ(m->getIndexBuffer(0), nullptr);
            auto* app = t.as<Appearance>(5);
            EXPECT_EQ(app->compositingMode, nullptr);
            EXPECT_EQ(app->getTexture(0), nullptr);
            EXPECT_EQ(app->getFog(), nullptr);
            auto* vb = t.as<VertexBuffer>(7);
            EXPECT_EQ(vb->getPositions(static_cast<float*>(nullptr)), nullptr);
            EXPECT_EQ(vb->colors, nullptr);
            auto* tr = at<AnimationTrack>(t, 8, ClassID::ANIMATION_TRACK);
            EXPECT_EQ(tr->getKeyframeSequence(), nullptr);
            EXPECT_EQ(tr->getController(), nullptr);
        });
    return cases;
}

// Loads the same bytes twice, once for the whole table and once for the roots, so that both ways
// into the loader meet each damaged file. The table goes to the check of the case, and the roots
// must not contain null whatever the damage was.
TEST(LoaderDamaged, EveryCaseLoadsCleanly) {
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        // The loader's printed lines are kept out of the test output (and so are the checks).
        testing::internal::CaptureStdout();
        Loaded table = loadTable(c.file);
        Loaded roots = loadRoots(c.file);
        testing::internal::GetCapturedStdout();
        // The check runs after the capture has ended, so a failed expectation still prints its
        // message. It may be empty, and calling an empty std::function would throw.
        if (c.check) c.check(table);
        for (int i = 0; i < roots.size(); ++i) EXPECT_NE(roots[i], nullptr);
    }
}

// A damaged file says so in one printed line, however many faults it has.
TEST(LoaderDamaged, OneLineNamesTheDamage) {
    // Two faults in one file: an object that claims 5000 bytes, and a section whose length of 3 is
    // below the minimum. The expected output names just the first.
    Bytes damaged = file({section({Bytes().u8(GROUP).i32(5000).add(group(2, {}))}), section({}, 0, 3)});
    testing::internal::CaptureStdout();
    loadRoots(damaged);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "m3g::Loader: scene stream: damaged: an object length does not fit its section\n");
}

// Every prefix of real files: the loader reads what each holds and stops cleanly.
TEST(LoaderDamaged, EveryTruncationOfRealFiles) {
    for (const char* name : {"textured_quad.m3g", "animation.m3g", "image_formats.m3g"}) {
        const std::vector<signed char> whole = readFile(std::string(VOSKET_LOADER_FIXTURES) + "/" + name);
        ASSERT_FALSE(whole.empty()) << name;
        std::vector<std::pair<size_t, int>> sizes;  // prefix length, table size
        testing::internal::CaptureStdout();
        // The step grows with the length: every prefix below 512 bytes is tried, then every second
        // one, and at 5120 bytes the step is 11. This keeps the number of loads small for large
        // files while the headers at the start are cut at each byte.
        for (size_t length = 0; length < whole.size(); length += 1 + length / 512) {
            Loaded table =
                loadTable(std::vector<signed char>(whole.begin(), whole.begin() + static_cast<long>(length)));
            sizes.emplace_back(length, table.size());
        }
        testing::internal::GetCapturedStdout();
        // The loop stops short of the full length and may step over the last bytes, so the
        // complete file is added as the end point. The comparison below then also covers the last
        // cut against the whole.
        sizes.emplace_back(whole.size(), loadTable(whole).size());
        for (size_t i = 1; i < sizes.size(); ++i)
            EXPECT_GE(sizes[i].second, sizes[i - 1].second)
                << name << " cut to " << sizes[i].first << ": a longer prefix never holds fewer objects";
    }
}

// A long list of references takes its room at once: one track named 100000 times by a group (the
// list would otherwise grow ten entries at a time, in time quadratic in its length).
TEST(LoaderDamaged, LongReferenceListsGrowOnce) {
    Bytes tracked = Bytes().i32(3).i32(100000);
    for (int i = 0; i < 100000; ++i) tracked.i32(2);
    tracked.i32(0).u8(0).u8(0).u8(1).u8(1).u8(255).be32(-1).u8(0).refs({});
    // The file is built in full before the counter is read, so that the allocations of the builder
    // do not count towards the limit.
    std::vector<signed char> bytes =
        scene({object(ClassID::ANIMATION_TRACK, track(2, 0, 0, 275)), object(GROUP, tracked)}).data;
    const long long before = testsupport::allocationCount();
    Loaded table = loadTable(bytes);
    const long long allocations = testsupport::allocationCount() - before;
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[3]->getAnimationTrackCount(), 100000);
    // Growing by ten entries would take about 100000 / 10 = 10000 allocations for this list. The
    // bound of 100 leaves room for the other objects and buffers of the load but is far below
    // that.
    EXPECT_LT(allocations, 100) << "not one per ten tracks";
}

// A chain of groups, each the only child of the next: nested up to the limit it loads; one level
// more and the file is refused. A chain far longer is refused as soon as it passes the limit, so
// neither loading nor releasing it runs down the whole chain.
TEST(LoaderDamaged, GraphsNestedTooDeepAreRefused) {
    // Builds objects at slots 2, 3, 4 and so on, each naming the slot before it, so the nesting
    // depth equals the number of levels. Kind 0 uses groups. Kind 1 alternates: a sequence lists
    // the track below it as its animation track, and a track names the sequence below it. In both
    // kinds the first object points at slot 1, the header, which is of the wrong class and counts
    // as no reference.
    auto chain = [](int levels, int kind) {
        Bytes objects;
        for (int i = 0; i < levels; ++i) {
            const int index = 2 + i;
            if (kind == 0) {
                objects.add(object(GROUP, group(i, {index - 1})));  // the first names the header: null
            } else if (i % 2 == 0) {                                // tracks and sequences naming each other
                objects.add(object(ClassID::KEYFRAME_SEQUENCE, sequence(i, 1, {{0, {1.0f}}}, {index - 1})));
            } else {
                objects.add(object(ClassID::ANIMATION_TRACK, track(i, index - 1, 0, 275)));
            }
        }
        // The section is framed by hand: 13 bytes of scheme, length, uncompressed length and
        // checksum around the objects. The last two fields are left at 0.
        return file({section({object(0, header())}),
                     Bytes().u8(0).i32(objects.size() + 13).i32(0).add(objects).i32(0)});
    };
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "groups" : "tracks and sequences");
        // Just the last object of the chain is not referenced by another, so a chain that loads
        // has one root.
        EXPECT_EQ(loadRoots(chain(Loader::MAX_DEPTH, kind)).size(), 1);
        testing::internal::CaptureStdout();
        // Two loads are captured together, which is why the refusal is expected twice in the
        // output. A refused file gives size 0 even from loadTable, without the slot 0 that a
        // merely damaged file keeps.
        const int oneTooDeep = loadRoots(chain(Loader::MAX_DEPTH + 1, kind)).size();
        const int farTooDeep = loadTable(chain(20000, kind)).size();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(oneTooDeep, 0);
        EXPECT_EQ(farTooDeep, 0);
        EXPECT_EQ(printed,
                  "m3g::Loader: scene stream: refused: its objects nest too deep\n"
                  "m3g::Loader: scene stream: refused: its objects nest too deep\n");
    }
}

// Each sequence naming the track below it twice doubles the walk of find and animate: 60 levels
// would never finish. Sharing that stays linear (one texture in many appearances) loads.
TEST(LoaderDamaged, GraphsSharedTooOftenAreRefused) {
    // Slots grow in pairs: from a track at slot n, a level adds a sequence at n + 1 that lists
    // that track twice, and a track at n + 2 that names the sequence. A walk that follows every
    // reference visits the lowest track 2 to the power of levels times: 1024 for 10 levels, about
    // 10 to the 18th for 60. The file itself grows by just two objects per level, so its size or
    // depth does not reveal the cost.
    auto doubling = [](int levels) {
        Bytes objects;
        objects.add(object(ClassID::KEYFRAME_SEQUENCE, sequence(0, 1, {{0, {1.0f}}})));  // 2
        objects.add(object(ClassID::ANIMATION_TRACK, track(0, 2, 0, 275)));              // 3
        int trackIndex = 3;
        for (int i = 0; i < levels; ++i) {
            Bytes seq = object3D(0, {trackIndex, trackIndex})
                            .u8(176)
                            .u8(192)
                            .u8(0)
                            .i32(0)
                            .i32(0)
                            .i32(0)
                            .i32(1)
                            .i32(0);
            objects.add(object(ClassID::KEYFRAME_SEQUENCE, seq));
            objects.add(object(ClassID::ANIMATION_TRACK, track(0, trackIndex + 1, 0, 275)));
            // Moves on to the track just added, which the next level doubles.
            trackIndex += 2;
        }
        return file({section({object(0, header())}),
                     Bytes().u8(0).i32(objects.size() + 13).i32(0).add(objects).i32(0)});
    };
    // The topmost track is the one object that nothing else names, so the accepted file has a
    // single root.
    EXPECT_EQ(loadRoots(doubling(10)).size(), 1);
    testing::internal::CaptureStdout();
    const int refused = loadRoots(doubling(60)).size();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(printed,
              "m3g::Loader: scene stream: refused: walking its objects takes too long (objects shared too "
              "often)\n");

    Bytes shared;
    shared.add(object(ClassID::TEXTURE_2D, texture(0, 0)));  // 2
    // The texture in slot 2 is shared 5000 times, but each appearance adds just one more visit to
    // it. The total walk stays near 10000 steps, and since no appearance is referenced, each one
    // is a root.
    for (int i = 0; i < 5000; ++i) shared.add(object(ClassID::APPEARANCE, appearance(i, {2})));
    Bytes sharedFile = file(
        {section({object(0, header())}), Bytes().u8(0).i32(shared.size() + 13).i32(0).add(shared).i32(0)});
    EXPECT_EQ(loadRoots(sharedFile).size(), 5000);
}

// An uncompressed image with fewer index or pixel bytes than its size needs is null: its levels
// would be built from zeros (the fixture, a 4096 x 4096 RGBA image with four bytes of pixels, once
// took a quarter of a gigabyte and most of a second). Mutable and compressed images keep their
// rules; a texture naming a null image has none.
TEST(LoaderDamaged, AnImageShortOfItsPixelsIsNull) {
    testing::internal::CaptureStdout();
    Loaded fixture = loadTable(readFile(std::string(VOSKET_LOADER_FIXTURES) + "/short_image.m3g"));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "m3g::Loader: scene stream: damaged: an image holds fewer pixels than its size needs; it is null\n");
    // The null image keeps its slot: slot 0, the header and the image make three.
    ASSERT_EQ(fixture.size(), 3);
    EXPECT_EQ(fixture[2], nullptr);

    // A 2 x 2 RGB image needs 2 * 2 * 3 = 12 bytes, so 11 and 12 in the table below lie on either
    // side of the limit.
    auto rgb = [](int pixelBytes) {
        Bytes b = object3D(2).u8(Image2D::RGB).u8(0).i32(2).i32(2).i32(0).i32(pixelBytes);
        for (int i = 0; i < pixelBytes; ++i) b.u8(i);
        return b;
    };
    // The palette is three bytes, one RGB colour, and the image needs one index per pixel, four in
    // all. The indices are 0, so the count is the one thing that differs between the two cases.
    auto indexed = [](int indices) {
        Bytes b = object3D(2).u8(Image2D::RGB).u8(0).i32(2).i32(2).i32(3).u8(1).u8(2).u8(3).i32(indices);
        for (int i = 0; i < indices; ++i) b.u8(0);
        return b;
    };
    const struct {
        const char* name;
        Bytes image;
        bool loaded;
    } cases[] = {
        {"pixels one byte short", rgb(11), false},
        {"pixels complete", rgb(12), true},
        {"indices one short", indexed(3), false},
        {"indices complete", indexed(4), true},
        {"mutable, no pixels", object3D(2).u8(Image2D::RGBA).u8(1).i32(64).i32(64), true},
        {"compressed, short levels",
         object3D(2).u8(Image2D::PVRTC4_RGBA).u8(0).i32(64).i32(64).i32(0).i32(1).u8(9), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // The image lands in slot 2 and the texture in slot 3 names it. The texture must load in
        // each case; whether it has an image depends on whether slot 2 is filled.
        Loaded t = loadTable(
            scene({object(ClassID::IMAGE_2D, c.image), object(ClassID::TEXTURE_2D, texture(3, 2))}));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(t[2] != nullptr, c.loaded);
        ASSERT_NE(t.as<Texture2D>(3), nullptr);
        EXPECT_EQ(t.as<Texture2D>(3)->getImage() != nullptr, c.loaded);
    }
}

// A few bytes of an image header ask for up to 85 MB of levels, and every track of a sequence
// for a sample buffer of its size: a file whose objects take more than Loader::MAX_MEMORY that way
// is refused (three mutable 4096 x 4096 RGBA images fit, the fourth does not).
TEST(LoaderDamaged, FilesAskingForTooMuchMemoryAreRefused) {
    // The base level takes 4096 * 4096 * 4 bytes, 64 MiB, and the full chain of smaller levels
    // adds about a third. The images are mutable, so they carry no pixels, and the file stays tiny
    // while the memory it asks for does not.
    Bytes images;
    for (int i = 0; i < 4; ++i)
        images.add(object(ClassID::IMAGE_2D, object3D(i).u8(Image2D::RGBA).u8(1).i32(4096).i32(4096)));
    const std::string refusal =
        "m3g::Loader: scene stream: refused: its images and animation tracks need too much memory\n";
    testing::internal::CaptureStdout();
    const int imagesLoaded = loadRoots(file({section({images})})).size();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal);
    EXPECT_EQ(imagesLoaded, 0);

    // A sequence of 100000 components (a byte each in an unknown encoding) and 700 tracks naming
    // it: 400 kB of samples per track.
    Bytes sequenceData = object3D(0).u8(176).u8(192).u8(9).i32(0).i32(0).i32(0).i32(100000).i32(1);
    sequenceData.data.resize(sequenceData.data.size() + 100004);
    Bytes tracks = object(ClassID::KEYFRAME_SEQUENCE, sequenceData);
    // There is no header section, so the sequence is in slot 1, which the tracks name. At four
    // bytes per component a track needs 400000 bytes of samples, and 700 tracks come to 280
    // million, although the sequence is stored once.
    for (int i = 0; i < 700; ++i) tracks.add(object(ClassID::ANIMATION_TRACK, track(i, 1, 0, 275)));
    testing::internal::CaptureStdout();
    const int tracksLoaded = loadTable(file({section({tracks})})).size();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal);
    EXPECT_EQ(tracksLoaded, 0);
}

}  // namespace

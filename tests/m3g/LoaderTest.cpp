// The scene loader on small crafted files: the file and section framing, the object table and the
// roots, reference resolution, the field encodings, the three load forms, and a loaded scene
// animated.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoaderTestSupport.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/World.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/TestPaths.h"
#include "tests/support/TempDir.h"

namespace {

using namespace m3g;
using namespace loadertest;

// Plain int copies of the two type codes used most below, in the form object() takes for the type
// byte it writes in front of an object's length and data.
constexpr int GROUP = ClassID::GROUP;
constexpr int MESH = ClassID::MESH;

// Anything that does not begin with the complete identifier gives an empty array instead of a
// failure, and so does a null stream. An identifier with no sections after it is also empty, since
// it carries no objects.
TEST(Loader, IdentifierAloneOrWrongGivesAnEmptyResult) {
    EXPECT_EQ(loadRoots(identifier()).size(), 0);
    EXPECT_EQ(Loader::load(static_cast<midp::InputStream*>(nullptr)).length, 0);

    // The unchanged file must load one root first. Without this control, the zeros below could
    // come from a broken scene instead of the damaged identifier.
    Bytes scene = loadertest::scene({object(GROUP, group(1, {}))});
    ASSERT_EQ(loadRoots(scene).size(), 1);
    // The first and the last byte of the 12-byte identifier, so a comparison that stops early or
    // starts late is caught.
    for (int at : {0, 11}) {
        Bytes wrong = scene;
        // Flipping the lowest bit gives a different value whatever the byte was.
        wrong.data[static_cast<size_t>(at)] ^= 1;
        EXPECT_EQ(loadRoots(wrong).size(), 0) << "identifier byte " << at;
    }
    // Seven bytes end inside the identifier, so the loader meets the end of the stream while still
    // reading it.
    Bytes shortFile;
    shortFile.data.assign(scene.data.begin(), scene.data.begin() + 7);
    EXPECT_EQ(loadRoots(shortFile).size(), 0);
}

TEST(Loader, HeaderMeshAndAGroupNamingItGiveTheGroup) {
    // The user IDs 5 and 6 differ on purpose from the table indices 2 and 3, so an index mistaken
    // for a user ID shows up.
    Bytes data = scene({object(MESH, mesh(5, 0)), object(GROUP, group(6, {2}))});
    // The header object sits alone in the first section, so it takes index 1.
    Loaded table = loadTable(data);
    // One null entry at index 0, the header at 1, the mesh at 2 and the group at 3.
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0], nullptr);
    // The header takes up an index but yields no scene object, so its entry is null like index 0.
    EXPECT_EQ(table[1], nullptr);
    ASSERT_NE(table.as<Mesh>(2), nullptr);
    ASSERT_NE(table.as<Group>(3), nullptr);
    // The child is the same object as the table entry, not a second copy made for the group.
    EXPECT_EQ(table.as<Group>(3)->getChild(0), table[2]);

    Loaded roots = loadRoots(data);
    // The mesh is named by the group and so drops out of the roots; the group, which nothing
    // names, remains.
    ASSERT_EQ(roots.size(), 1);
    ASSERT_NE(roots.as<Group>(0), nullptr);
    EXPECT_EQ(roots[0]->userID, 6);
    EXPECT_EQ(roots[0]->getRefCount(), 1) << "the result holds the one reference";
    Mesh* child = m3g_cast<Mesh>(roots.as<Group>(0)->getChild(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->userID, 5);
}

TEST(Loader, AnObjectNamedTwiceLeavesTheRootsOnceAndServesBoth) {
    // The appearance is object 2. Each mesh has one submesh, the pair {0, 2}: no index buffer, and
    // that appearance.
    Bytes data = scene({object(ClassID::APPEARANCE, appearance(7, {})), object(MESH, mesh(8, 0, {{0, 2}})),
                        object(MESH, mesh(9, 0, {{0, 2}}))});
    Loaded roots = loadRoots(data);
    // Three objects were read, but the appearance is named by the meshes, so two roots remain, in
    // file order.
    ASSERT_EQ(roots.size(), 2);
    Mesh* first = roots.as<Mesh>(0);
    Mesh* second = roots.as<Mesh>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->userID, 8);
    EXPECT_EQ(second->userID, 9);
    ASSERT_NE(first->getAppearance(0), nullptr);
    // Both meshes point to one appearance object; a reference read twice does not build it twice.
    EXPECT_EQ(first->getAppearance(0), second->getAppearance(0));
    EXPECT_EQ(first->getAppearance(0)->getRefCount(), 2) << "one reference per mesh, none left by the loader";
}

// Children that resolve to null are skipped: index 0, out of range either way, pointing forward or
// at the object itself, a type that is not read (a light), an object of another class. A reference
// that resolves to null leaves the named object a root.
TEST(Loader, ReferencesOutOfRangeForwardSkippedOrOfTheWrongClassAreNull) {
    // User IDs equal table indices in this scene, so the ID list checked at the end can be read as
    // indices.
    Bytes data = scene({
        object(ClassID::LIGHT, node(2)),                        // 2: not read
        object(ClassID::APPEARANCE, appearance(3, {})),         // 3
        object(GROUP, group(4, {})),                            // 4
        object(ClassID::ANIMATION_TRACK, track(5, 0, 0, 275)),  // 5
        object(GROUP,
               [] {                                    // 6
                   // Three track references: 4 is a group, 5 a track, and 99 lies past the table.
                   // Only 5 can be attached.
                   Bytes b = object3D(6, {4, 5, 99});  // a group is not a track: not attached
                   // The node fields that node() would write, spelled out here between the track
                   // references and the children.
                   b.u8(0).u8(0).u8(1).u8(1).u8(255).be32(-1).u8(0);
                   // In turn: null, the unread light, an appearance, a valid group, the object
                   // itself, a later object, past the end, negative, and the valid group again.
                   return b.refs({0, 2, 3, 4, 6, 7, 1000, -1, 4});
               }()),
        object(GROUP, group(7, {})),  // 7: named forward by 6
    });
    Loaded table = loadTable(data);
    // Null, the header and six objects. The light counts although it was not read; otherwise every
    // later index would shift by one.
    ASSERT_EQ(table.size(), 8);
    EXPECT_EQ(table[2], nullptr);
    Group* g = table.as<Group>(6);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getChildCount(), 1) << "only group 4 is a child; naming it again changes nothing";
    EXPECT_EQ(g->getChild(0), table[4]);
    ASSERT_EQ(g->getAnimationTrackCount(), 1);
    EXPECT_EQ(g->getAnimationTrack(0), table[5]);

    Loaded roots = loadRoots(data);
    std::vector<int> ids;
    for (int i = 0; i < roots.size(); ++i) ids.push_back(roots[i]->userID);
    // Group 4 and track 5 were attached to group 6 and are gone from the roots. Group 7 stays
    // because object 6 named it before it existed, and the light has no object to list.
    EXPECT_EQ(ids, (std::vector<int>{3, 6, 7})) << "the appearance named as a child stays a root";
}

// A third texture reference is resolved like the others, although only the first two reach a
// texture unit. Being resolved is what counts for the roots, not being kept by the object that
// named it.
TEST(Loader, AnAppearanceWithThreeTexturesSetsTwoUnitsAndNamesAll) {
    Bytes data = scene(
        {object(ClassID::TEXTURE_2D, texture(2, 0)), object(ClassID::TEXTURE_2D, texture(3, 0)),
         object(ClassID::TEXTURE_2D, texture(4, 0)), object(ClassID::APPEARANCE, appearance(5, {2, 3, 4}))});
    Loaded table = loadTable(data);
    Appearance* a = table.as<Appearance>(5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture(0), table[2]);
    EXPECT_EQ(a->getTexture(1), table[3]);
    // A unit holding the texture would make this 2.
    EXPECT_EQ(table[4]->getRefCount(), 1) << "the third texture is held by the table alone";

    Loaded roots = loadRoots(data);
    ASSERT_EQ(roots.size(), 1);
    // All three textures have left the roots, including the third, which no unit holds.
    EXPECT_EQ(roots[0]->userID, 5);
}

TEST(Loader, AWorldKeepsItsCameraAndGetsNoBackground) {
    // The camera, object 2, is named twice: as the world's child and as its active camera. The
    // background is object 3.
    Bytes world = node(10).refs({2}).i32(2).i32(3);  // children {camera}, camera, background
    Bytes data =
        scene({object(ClassID::CAMERA, node(2).u8(50).floats({60, 1.5f, 0.1f, 100})),
               object(ClassID::BACKGROUND, object3D(3).i32(0).i32(0).u8(32).u8(32).refs({}).u8(1).u8(1)),
               object(ClassID::WORLD, world)});
    Loaded roots = loadRoots(data);
    // Neither the camera nor the background turns up as a root beside the world.
    ASSERT_EQ(roots.size(), 1);
    World* w = m3g_cast<World>(roots[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->getActiveCamera(), nullptr);
    EXPECT_EQ(w->getActiveCamera()->userID, 2);
    // The reference to object 3 is in range and points backward, and still the world ends up
    // without a background.
    EXPECT_EQ(w->getBackground(), nullptr);
    midp::array<float> params(4);
    // For a perspective camera the four parameters come back in the array, the first being the 60
    // written first in the file.
    EXPECT_EQ(w->getActiveCamera()->getProjection(params), Camera::PERSPECTIVE);
    EXPECT_EQ(params[0], 60.0f);
}

TEST(Loader, AFogTakesATableEntry) {
    Bytes fog = object3D(2).u8(0).u8(0).u8(0).u8(81).floats({1, 10});
    Bytes polygonMode = object3D(3).u8(162).u8(165).u8(168).u8(0).u8(0).u8(0);
    // Written out by hand because appearance() fixes the fog reference at 0, and this one has to
    // name object 2 as fog and object 3 as polygon mode.
    Bytes data = scene({object(ClassID::FOG, fog), object(ClassID::POLYGON_MODE, polygonMode),
                        object(ClassID::APPEARANCE, object3D(4).u8(0).i32(0).i32(2).i32(3).i32(0).refs({}))});
    Loaded table = loadTable(data);
    // Null, the header, the fog, the polygon mode and the appearance.
    ASSERT_EQ(table.size(), 5);
    Appearance* a = table.as<Appearance>(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getFog(), nullptr);
    // This match depends on the fog keeping index 2. Were it dropped without an entry, the polygon
    // mode would move to 2 and index 3 would be the appearance itself.
    EXPECT_EQ(static_cast<Object3D*>(a->polygonMode), table[3]);
}

// One object per encoding, all in one scene. The table index is the position in the list plus 2:
// the group is 2, the strip arrays 3 to 6, the vertex arrays 7 and 8, the image 9 and the cameras
// 10 to 12.
TEST(Loader, FieldEncodings) {
    // A strip array with the given index part, which opens with its encoding byte, and an empty
    // list of strip lengths.
    auto strips = [](Bytes indexPart) { return object3D(0).add(indexPart).refs({}); };
    Bytes data = scene({
        object(GROUP, node(2, 0x01000000LL).refs({})),  // scope bytes 01 00 00 00
        object(ClassID::TRIANGLE_STRIP_ARRAY, strips(Bytes{2, 0x10, 0x00})),
        object(ClassID::TRIANGLE_STRIP_ARRAY, strips(Bytes{1, 0xFF})),
        object(ClassID::TRIANGLE_STRIP_ARRAY, strips(Bytes{2, 0x00, 0x80})),
        object(ClassID::TRIANGLE_STRIP_ARRAY, strips(Bytes{130}.i32(2).i16(-1).i16(7))),
        object(ClassID::VERTEX_ARRAY,
               vertexArray(0, VertexArray::SHORT, 2, 1, 2, Bytes().i16(5).i16(6).i16(1).i16(1))),
        object(ClassID::VERTEX_ARRAY,
               vertexArray(0, VertexArray::HALF, 2, 0, 1, Bytes().i16(0x3C00).i16(0xC000))),
        // A mutable image reads nothing after its height: the bytes that would be a palette and
        // pixels are not taken.
        object(ClassID::IMAGE_2D, object3D(0).u8(Image2D::RGB).u8(1).i32(2).i32(2).i32(3).u8(9).u8(9).u8(9)),
        object(ClassID::CAMERA, node(0).u8(48).floats({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})),
        object(ClassID::CAMERA, node(0).u8(49).floats({30, 2, -1, 1})),
        object(ClassID::CAMERA, node(0).u8(7).floats({45, 2, 1, 9})),  // an unknown type is perspective
    });
    Loaded table = loadTable(data);
    ASSERT_EQ(table.size(), 13);
    // Read big-endian, 01 00 00 00 is 0x01000000 = 16777216. Read little-endian like the other
    // fields, it would be 1.
    EXPECT_EQ(table.as<Group>(2)->scope, 16777216);
    // Encoding 2 takes a 16-bit little-endian first index: bytes 10 00 give 0x0010 = 16.
    EXPECT_EQ(table.as<IndexBuffer>(3)->firstIndex, 16);
    // Encoding 1 takes one byte, unsigned: FF is 255 and not -1, although the data is held as
    // signed char.
    EXPECT_EQ(table.as<IndexBuffer>(4)->firstIndex, 255);
    EXPECT_EQ(table.as<IndexBuffer>(5)->firstIndex, 32768) << "a 16-bit first index is unsigned";
    IndexBuffer* explicitStrips = table.as<IndexBuffer>(6);
    ASSERT_EQ(explicitStrips->indices.length, 2);
    // Explicit 16-bit indices are unsigned as well: the -1 written as FF FF comes back as 65535.
    EXPECT_EQ(explicitStrips->indices[0], 65535);
    EXPECT_EQ(explicitStrips->indices[1], 7);

    auto* differences = static_cast<VertexArray*>(table[7]);
    ASSERT_EQ(differences->vertexCount, 2);
    // Filled with ones so that the zeros expected below must have been written by get().
    short values[4] = {1, 1, 1, 1};
    differences->get(0, 2, values);
    // Two vertices of two components make four values. The array has its full size, but none of
    // the 5, 6, 1, 1 in the file arrive.
    EXPECT_EQ(std::vector<short>(values, values + 4), std::vector<short>(4, 0))
        << "difference encoding reads no values";
    auto* halves = static_cast<VertexArray*>(table[8]);
    EXPECT_EQ(halves->componentType, VertexArray::HALF);
    halves->get(0, 1, values);
    // Reading as short returns the raw half-float bits. The cast is needed because 0xC000 is
    // negative as a short and would not equal the literal.
    EXPECT_EQ(static_cast<unsigned short>(values[0]), 0x3C00);
    EXPECT_EQ(static_cast<unsigned short>(values[1]), 0xC000);
    float floats[2];
    // Reading as float converts: 0x3C00 has exponent 15 - 15 = 0, giving 1.0, and 0xC000 has the
    // sign bit and exponent 16 - 15 = 1, giving -2.0.
    halves->get(0, 1, floats);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], -2.0f);

    Image2D* image = table.as<Image2D>(9);
    EXPECT_TRUE(image->isMutable());
    // A 2x2 image has two levels, 2x2 and 1x1.
    ASSERT_EQ(image->getNumMipMapLevels(), 2);
    // The pixels are zero; a 9 here would mean the reader went on past the height.
    for (int i = 0; i < image->getMipMapDataSize(0); ++i) EXPECT_EQ(image->getMipMapData(0)[i], 0);

    Transform projection;
    EXPECT_EQ(table.as<Camera>(10)->getProjection(&projection), Camera::GENERIC);
    float m[16];
    projection.get(m);
    // Element 5 is the second on the diagonal. The diagonal 2, 3, 4, 1 has four different values,
    // so a shifted read would not give 3.
    EXPECT_EQ(m[5], 3.0f);
    // With a null transform the call still reports the projection type, which is all these two
    // checks need.
    EXPECT_EQ(table.as<Camera>(11)->getProjection(static_cast<Transform*>(nullptr)), Camera::PARALLEL);
    EXPECT_EQ(table.as<Camera>(12)->getProjection(static_cast<Transform*>(nullptr)), Camera::PERSPECTIVE);
}

// The bytes of an object that its reader does not take (the header's authoring text, user
// parameters, anything after the last field) are skipped without touching the next object.
TEST(Loader, BytesAReaderDoesNotTakeAreSkipped) {
    // A valid header with 17 extra bytes at its end, which the header's data length includes.
    Bytes authored = header();
    for (char c : std::string("an authoring tool")) authored.u8(c);
    Bytes withParameters = Bytes().i32(2).i32(0).i32(2);           // user ID, no tracks, 2 parameters
    withParameters.i32(7).i32(3).u8(1).u8(2).u8(3).i32(8).i32(0);  // lengths 3 and 0
    // The node fields and an empty child list, then two bytes that belong to no field.
    withParameters.u8(0).u8(0).u8(1).u8(1).u8(255).be32(-1).u8(0).refs({}).u8(0xEE).u8(0xEE);
    // Built with file() and section() because scene() would put in its own plain header.
    Bytes data = file(
        {section({object(0, authored)}),
         section({object(GROUP, withParameters), object(MESH, mesh(3, 0)), object(GROUP, group(4, {3}))})});
    Loaded roots = loadRoots(data);
    ASSERT_EQ(roots.size(), 2);
    // If the reader had stopped short of the object's end, the next type byte would be read from
    // the leftovers, and the mesh and the group after it would be lost.
    EXPECT_EQ(roots[0]->userID, 2);
    EXPECT_EQ(roots[1]->userID, 4);
    ASSERT_EQ(roots.as<Group>(1)->getChildCount(), 1);
    EXPECT_EQ(roots.as<Group>(1)->getChild(0)->userID, 3);
}

// Indices run on from section to section: the mesh in the second section is object 2, and the
// group in the third finds it under that number.
TEST(Loader, ObjectsAcrossSectionsShareOneTable) {
    Bytes data = file({section({object(0, header())}), section({object(MESH, mesh(2, 0))}),
                       section({object(GROUP, group(3, {2}))})});
    Loaded roots = loadRoots(data);
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots.as<Group>(0)->getChild(0)->userID, 2);
}

TEST(Loader, UnsupportedFeaturesAreNamedInOneLine) {
    // The two later sections are marked with scheme 1 while their bytes stay plain, so reading
    // them as they stand yields both groups.
    Bytes compressed = file({section({object(0, header())}), section({object(GROUP, group(2, {}))}, 1),
                             section({object(GROUP, group(3, {}))}, 1)});
    testing::internal::CaptureStdout();
    Loaded roots = loadRoots(compressed);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(roots.size(), 2) << "a compressed section is read as it stands";
    // Two sections are marked, yet the line appears once per load, not once per section.
    EXPECT_EQ(printed,
              "m3g::Loader: scene stream: a compressed section is read as if it were uncompressed\n");

    // The external reference is object 2. It has to keep that index, since the group behind it is
    // expected at 3.
    Bytes external = scene({object(255, Bytes{'a', '.', 'm', '3', 'g', 0}), object(GROUP, group(3, {2}))});
    testing::internal::CaptureStdout();
    Loaded table = loadTable(external);
    printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[2], nullptr);
    // The group names object 2 as its child; the null entry is skipped.
    EXPECT_EQ(table.as<Group>(3)->getChildCount(), 0);
    EXPECT_EQ(printed,
              "m3g::Loader: scene stream: external references are not supported: each is a null object\n");
}

// Gives each test a temporary base folder with the app/native/res directory in it, where load by
// name looks for files. The base folder is a global setting, so TearDown clears it, which happens
// before the members, and with them the temporary directory, are destroyed.
class LoaderFiles : public ::testing::Test {
protected:
    testsupport::TempDir baseDir{"loader"};
    // Kept as a member so that the characters handed to setBaseFolder() stay valid for the whole
    // test.
    std::string base;

    void SetUp() override {
        ASSERT_TRUE(baseDir.made());
        base = baseDir.path();
        std::filesystem::create_directories(base + "/app/native/res");
        midp::test::setBaseFolder(base.c_str());
    }
    void TearDown() override { midp::test::setBaseFolder(nullptr); }
    // Writes the bytes as a resource file. The stream closes when the function returns, so the
    // file is complete before a test loads it.
    void put(const std::string& name, const Bytes& bytes) {
        std::ofstream out(base + "/app/native/res/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data.data()), bytes.size());
    }
};

TEST_F(LoaderFiles, TheThreeLoadForms) {
    Bytes data = scene({object(MESH, mesh(2, 0)), object(GROUP, group(3, {2}))});
    put("scene.m3g", data);

    Loaded byName(Loader::load("scene.m3g"));
    ASSERT_EQ(byName.size(), 1);
    EXPECT_EQ(byName[0]->userID, 3);
    EXPECT_EQ(Loader::load("missing.m3g").length, 0);

    // A file stream that the caller holds is read to its end and closed, and stays the caller's.
    auto* stream = new midp::FileInputStreamIPhone((base + "/app/native/res/scene.m3g").c_str());
    // The test's own reference. Without it the loader's release could delete the stream, and the
    // check after the load would use a dead object.
    midp::INCREF(stream);
    Loaded fromStream(Loader::load(stream));
    EXPECT_EQ(fromStream.size(), 1);
    EXPECT_FALSE(stream->loadSuccessful()) << "closed";
    midp::DECREF(stream);

    // Three bytes of padding go in front, so the file starts at offset 3.
    midp::array<signed char> bytes(data.size() + 3);
    for (int i = 0; i < data.size(); ++i) bytes[i + 3] = data.data[static_cast<size_t>(i)];
    Loaded fromBytes(Loader::load(bytes, 3));
    ASSERT_EQ(fromBytes.size(), 1);
    EXPECT_EQ(fromBytes[0]->userID, 3);
    EXPECT_EQ(Loader::load(bytes, 0).length, 0) << "the identifier must start at the offset";
    // An offset far beyond the end gives an empty result instead of a read out of bounds.
    EXPECT_EQ(Loader::load(bytes, 1 << 30).length, 0);
}

// The game's use: a scene loaded, found by user ID and animated.
TEST(Loader, ALoadedSceneAnimates) {
    // Unlike the crafted scenes above, this one is read from a fixture file on disk.
    std::vector<signed char> bytes = readFile(std::string(VOSKET_LOADER_FIXTURES) + "/textured_quad.m3g");
    Loaded roots = loadRoots(bytes);
    ASSERT_EQ(roots.size(), 1);
    World* world = m3g_cast<World>(roots[0]);
    ASSERT_NE(world, nullptr);
    // find() searches the world's subtree for user ID 10. The pointer is borrowed and stays valid
    // as long as roots holds the world.
    auto* quad = m3g_cast<Mesh>(world->find(10));
    ASSERT_NE(quad, nullptr);
    float translation[3];
    // The x translation goes from -1.5 at time 0 to 1.5 at time 1000, so halfway, at 500, it must
    // be -1.5 + 3.0 * 0.5 = 0.
    world->animate(0);
    quad->getTranslation(translation);
    EXPECT_FLOAT_EQ(translation[0], -1.5f);
    world->animate(500);
    quad->getTranslation(translation);
    EXPECT_FLOAT_EQ(translation[0], 0.0f);
    world->animate(1000);
    quad->getTranslation(translation);
    EXPECT_FLOAT_EQ(translation[0], 1.5f);
}

// Loads share nothing: the same file loaded on several threads at once gives each its own objects.
TEST(Loader, LoadsOnSeveralThreadsAtOnce) {
    const std::vector<signed char> bytes = readFile(std::string(VOSKET_LOADER_FIXTURES) + "/animation.m3g");
    ASSERT_FALSE(bytes.empty());
    // The -1 marks a slot that no thread has written, so a thread that loads nothing cannot pass
    // as a success.
    std::vector<int> rootCounts(4, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The file bytes are shared by reference but only read, as loadRoots() copies them. t is
        // captured by value because the loop goes on changing it, and each thread writes its own
        // slot, so no lock is needed.
        threads.emplace_back([&bytes, &rootCounts, t] {
            for (int round = 0; round < 5; ++round) {
                Loaded roots = loadRoots(bytes);
                // Animating changes the loaded objects, so state shared between two loads would be
                // written by several threads at once.
                if (roots.size() > 0) roots[0]->animate(round * 100);
                rootCounts[static_cast<size_t>(t)] = roots.size();
            }
        });
    }
    // All threads must have ended before the counts are read, and a std::thread destroyed while
    // still joinable ends the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(rootCounts, std::vector<int>(4, 1));
}

}  // namespace

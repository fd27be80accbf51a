// Scene files written by tools/respack (and the three files of an independent writer) read back:
// every object of the loaded table is compared with what the writer put in the file, through the
// rules of the loader (what it keeps of each type, encoding and reference). The fixtures come from
// tests/m3g/loader_fixtures.py at build time: NAME.m3g and NAME.expect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "m3g/AnimationController.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/FixedPoint.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/KeyframeSequence.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "tests/TestPaths.h"

namespace {

using namespace m3g;
using loadertest::Loaded;

// The directory comes from a build-time macro and carries no trailing slash here, so the test
// joins it to a name with "/".
const std::string FIXTURES = VOSKET_LOADER_FIXTURES;

// One object of an .expect file: its table index, the writer's type name and its fields.
struct Expected {
    // The position in the loader's table, not in the list of expected objects; the two differ by
    // 2, because the table starts with a null entry and the header's entry.
    int index = 0;
    std::string type;
    // Each key maps to the words that followed it on its line, still as text. A key with no words
    // maps to an empty list, which is not the same as a missing key, and "-" stands for no value.
    std::map<std::string, std::vector<std::string>> fields;

    // A missing key is recorded as a test failure here, so a field name that does not match the
    // .expect file cannot pass unnoticed on a default value. Checks for optional fields ask
    // fields.count first to avoid that failure.
    const std::vector<std::string>& values(const std::string& key) const {
        // Static, so the reference returned for a missing key stays valid after the call.
        static const std::vector<std::string> none;
        auto found = fields.find(key);
        if (found == fields.end()) {
            ADD_FAILURE() << type << " " << index << " has no field " << key;
            return none;
        }
        return found->second;
    }
    // Goes through values, so a missing key still records a failure besides counting as none.
    bool isNone(const std::string& key) const {
        const auto& v = values(key);
        return v.empty() || v[0] == "-";
    }
    // Reads word i as a number. An index past the end of the list gives 0 without a failure, while
    // a word that is no number, such as "-", makes stoll throw; fields that may be none are tested
    // with isNone first.
    long long integer(const std::string& key, size_t i = 0) const {
        const auto& v = values(key);
        return i < v.size() ? std::stoll(v[i]) : 0;
    }
    // Wraps the written number to 32 bits, so unsigned and signed spellings of the same bits
    // compare equal: 4286644032 (0xFF80FF40) becomes -8323264, as the loader's int holds it.
    int int32(const std::string& key, size_t i = 0) const {
        return static_cast<int>(static_cast<std::uint32_t>(integer(key, i)));
    }
    // Parses straight to float, with no double in between, so the result can be compared exactly
    // with a float that the loader read from the file. Unlike integer, text that is no number
    // gives 0 and does not throw.
    float real(const std::string& key, size_t i = 0) const {
        const auto& v = values(key);
        return i < v.size() ? std::strtof(v[i].c_str(), nullptr) : 0.0f;
    }
    std::vector<long long> integers(const std::string& key) const {
        std::vector<long long> out;
        for (const auto& s : values(key)) out.push_back(std::stoll(s));
        return out;
    }
    // A "-" would turn into a single 0 here, so callers with an optional field ask isNone before
    // they index the result.
    std::vector<float> reals(const std::string& key) const {
        std::vector<float> out;
        for (const auto& s : values(key)) out.push_back(std::strtof(s.c_str(), nullptr));
        return out;
    }
    // Decodes one word of hex digits, two per byte: "ff00" gives 255, 0. A field that is none
    // gives an empty vector, and checkImage relies on that to tell an image without a palette.
    std::vector<unsigned char> hex(const std::string& key) const {
        std::vector<unsigned char> out;
        if (isNone(key)) return out;
        const std::string& s = values(key)[0];
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            out.push_back(static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16)));
        return out;
    }
};

// Reads the file line by line. A line "object INDEX TYPE" opens a new object, and each later line
// adds its words to the newest object under its first word. Lines before the first object and the
// "end" line add nothing.
std::vector<Expected> readExpected(const std::string& path) {
    std::ifstream in(path);
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void. A file that cannot be opened gives an empty list.
    EXPECT_TRUE(in) << path;
    std::vector<Expected> objects;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "object") {
            objects.emplace_back();
            words >> objects.back().index >> objects.back().type;
        } else if (key != "end" && !objects.empty()) {
            // The subscript creates the entry even when no words follow, which is how an empty
            // list such as a group without children stays a present field.
            auto& values = objects.back().fields[key];
            for (std::string v; words >> v;) values.push_back(v);
        }
    }
    return objects;
}

// The types the loader reads, by the writer's names.
const std::set<std::string> READ_TYPES = {
    "AnimationController", "AnimationTrack", "Appearance", "Camera",
    "CompositingMode",     "PolygonMode",    "Group",      "Image2D",
    "TriangleStripArray",  "Mesh",           "Texture2D",  "KeyframeSequence",
    "VertexArray",         "VertexBuffer",   "World"};

// The reference fields through which a read object names another (and so takes it off the roots).
bool isReferenceField(const std::string& key) {
    // Some of these keys name objects the loader does not read, such as fog and background. They
    // do no harm, because expectedRoots counts a reference only when its table entry is not null.
    static const std::set<std::string> plain = {
        "animation_tracks", "children", "active_camera", "background",        "vertex_buffer",
        "compositing_mode", "fog",      "polygon_mode",  "textures",          "image",
        "positions",        "normals",  "colors",        "keyframe_sequence", "animation_controller"};
    if (plain.count(key)) return true;
    // Repeated fields have dotted keys with a number in the middle. "submeshes.0.index_buffer"
    // ends in "index_buffer" and is a reference, while "submeshes.count" ends in "count" and is
    // not.
    auto dot = key.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string last = key.substr(dot + 1);
    // A reverse search from position 0 can match only at the start of the key, so this tests for a
    // prefix.
    return key.rfind("submeshes.", 0) == 0 ? (last == "index_buffer" || last == "appearance")
                                           : (key.rfind("texcoords.", 0) == 0 && last == "array");
}

// Compares one scene file's loaded table with its .expect file.
class SceneCheck {
public:
    // Both arguments are kept by reference, so the loaded table and the expected list must outlive
    // this object.
    SceneCheck(const Loaded& table, const std::vector<Expected>& expected)
        : table(table), expected(expected) {}

    // Checks the frame of the table first, then each object at its own index. A fatal assertion
    // inside one of the check methods leaves only that method, so the loop goes on and reports the
    // other objects too.
    void run() {
        // Fatal, because the next two lines read entries 0 and 1.
        ASSERT_GT(table.size(), 1) << "the file did not load";
        EXPECT_EQ(table[0], nullptr);
        EXPECT_EQ(table[1], nullptr) << "the header object takes a null entry";
        // The objects of the file start at index 2, so 16 written objects make a table of 18.
        // Unread types count as well: they keep their place, or every later reference would point
        // at the wrong entry.
        ASSERT_EQ(table.size(), static_cast<int>(expected.size()) + 2);
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.type + " at index " + std::to_string(e.index));
            Object3D* object = table[e.index];
            if (!READ_TYPES.count(e.type)) {
                EXPECT_EQ(object, nullptr) << "a type the loader does not read takes a null entry";
                continue;
            }
            ASSERT_NE(object, nullptr);
            check(e, object);
        }
    }

    // The objects that no read object names, in file order.
    std::vector<Object3D*> expectedRoots() const {
        // Works in two passes: the first gathers the indices that read objects refer to, the
        // second keeps the objects not among them. References held by an unread type are skipped,
        // so an object that only such a type names is still expected as a root.
        std::set<long long> named;
        for (const Expected& e : expected) {
            if (!READ_TYPES.count(e.type)) continue;
            for (const auto& [key, values] : e.fields) {
                if (!isReferenceField(key)) continue;
                for (const auto& v : values) {
                    // The "-" test has to come first, as stoi throws on it.
                    if (v != "-" && table[std::stoi(v)]) named.insert(std::stoll(v));
                }
            }
        }
        std::vector<Object3D*> roots;
        for (const Expected& e : expected) {
            // Unread types have a null entry and so never count as roots, even when nothing names
            // them.
            if (table[e.index] && !named.count(e.index)) roots.push_back(table[e.index]);
        }
        return roots;
    }

private:
    const Loaded& table;
    const std::vector<Expected>& expected;

    // Turns a written reference into the pointer at that index of the same loaded table, so the
    // checks compare identity and not just content. For children "4 7", i = 1 gives table[7]. The
    // result is null for a field that is none, for i past the end of the list, and for an object
    // of an unread type.
    Object3D* ref(const Expected& e, const std::string& key, size_t i = 0) const {
        return e.isNone(key) || i >= e.values(key).size() ? nullptr
                                                          : table[static_cast<int>(e.integer(key, i))];
    }

    // The common fields come first, then those of the written type; a World passes through both
    // checkGroup and checkWorld. The casts follow the writer's type name, so a type added to
    // READ_TYPES needs a branch here as well, or only its common fields are compared.
    void check(const Expected& e, Object3D* o) {
        checkObject3D(e, o);
        const std::string& t = e.type;
        if (t == "Group" || t == "World") checkGroup(e, static_cast<Group*>(o));
        if (t == "World") checkWorld(e, static_cast<World*>(o));
        if (t == "Camera") checkCamera(e, static_cast<Camera*>(o));
        if (t == "Mesh") checkMesh(e, static_cast<Mesh*>(o));
        if (t == "Appearance") checkAppearance(e, static_cast<Appearance*>(o));
        if (t == "CompositingMode") checkCompositingMode(e, static_cast<CompositingMode*>(o));
        if (t == "PolygonMode") checkPolygonMode(e, static_cast<PolygonMode*>(o));
        if (t == "Texture2D") checkTexture(e, static_cast<Texture2D*>(o));
        if (t == "Image2D") checkImage(e, static_cast<Image2D*>(o));
        if (t == "VertexArray") checkVertexArray(e, static_cast<VertexArray*>(o));
        if (t == "VertexBuffer") checkVertexBuffer(e, static_cast<VertexBuffer*>(o));
        if (t == "TriangleStripArray") checkStrips(e, static_cast<TriangleStripArray*>(o));
        if (t == "KeyframeSequence") checkSequence(e, static_cast<KeyframeSequence*>(o));
        if (t == "AnimationController") checkController(e, static_cast<AnimationController*>(o));
        if (t == "AnimationTrack") checkTrack(e, static_cast<AnimationTrack*>(o));
    }

    // Compares the fields shared by all objects and then, depending on which fields were written,
    // those of transformables and nodes.
    void checkObject3D(const Expected& e, Object3D* o) {
        EXPECT_EQ(o->userID, e.int32("user_id"));
        std::vector<Object3D*> tracks;
        for (size_t i = 0; i < e.values("animation_tracks").size(); ++i) {
            Object3D* track = ref(e, "animation_tracks", i);
            // References that loaded as null or as another class are left out, so the count below
            // expects the loader to have dropped them while keeping the order of the rest.
            if (track && track->getM3GUniqueClassID() == ClassID::ANIMATION_TRACK) tracks.push_back(track);
        }
        ASSERT_EQ(o->getAnimationTrackCount(), static_cast<int>(tracks.size()));
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_EQ(o->getAnimationTrack(static_cast<int>(i)), tracks[i]);
        // The presence of the field decides, not the type name, so each type that is written with
        // a transform is covered without a list of types. Asking fields.count avoids the failure
        // that values records for a missing key.
        if (e.fields.count("translation")) checkTransformable(e, static_cast<Transformable*>(o));
        if (e.fields.count("scope")) checkNode(e, static_cast<Node*>(o));
    }

    // The composite transform equals that of a transformable given the written values through
    // the setters, and is never NaN (an orientation of angle 0 about axis 0 is the identity).
    void checkTransformable(const Expected& e, Transformable* o) {
        // A Group is used only because it is a concrete transformable; its children play no part.
        // Left untouched, it stands for an object with no transform written.
        Group reference;
        // When just some of the three parts are written, the others take neutral values:
        // translation 0, scale 1, angle 0. When none is written the setters are not called at all.
        if (!e.isNone("translation") || !e.isNone("scale") || !e.isNone("orientation")) {
            auto t = e.isNone("translation") ? std::vector<float>{0, 0, 0} : e.reals("translation");
            auto s = e.isNone("scale") ? std::vector<float>{1, 1, 1} : e.reals("scale");
            auto r = e.isNone("orientation") ? std::vector<float>{0, 0, 0, 0} : e.reals("orientation");
            reference.setTranslation(t[0], t[1], t[2]);
            reference.setScale(s[0], s[1], s[2]);
            reference.setOrientation(r[0], r[1], r[2], r[3]);
        }
        if (!e.isNone("matrix")) {
            Transform m;
            // The vector made by reals lives until the end of this statement, which covers the
            // whole call that reads from it.
            m.set(e.reals("matrix").data());
            reference.setTransform(&m);
        }
        Transform expected, actual;
        reference.getCompositeTransform(&expected);
        o->getCompositeTransform(&actual);
        float a[16], b[16];
        expected.get(a);
        actual.get(b);
        // The comparison is exact, with no tolerance, because both sides are meant to go through
        // the same arithmetic. The NaN test stands apart to name that case clearly, since a NaN
        // would also fail the equality.
        for (int i = 0; i < 16; ++i) {
            EXPECT_FALSE(std::isnan(b[i])) << "element " << i;
            EXPECT_EQ(a[i], b[i]) << "element " << i;
        }
    }

    void checkNode(const Expected& e, Node* n) {
        EXPECT_EQ(n->renderingEnabled, e.integer("rendering_enabled") != 0);
        // The written byte 0 to 255 is scaled to 0.0 to 1.0 and then converted with
        // toFixedRounded. The alpha threshold in checkCompositingMode goes through toFixed
        // instead; as both are compared exactly, the two conversions must not be swapped.
        EXPECT_EQ(n->alphaFactor, toFixedRounded(static_cast<float>(e.integer("alpha_factor")) / 255.0f));
        EXPECT_EQ(n->scope, e.int32("scope"));
    }

    // Children keep their written order, but only references that m3g_cast accepts as a Node are
    // expected. Three written children of which one is of an unread type make a group of two.
    void checkGroup(const Expected& e, Group* g) {
        std::vector<Object3D*> children;
        for (size_t i = 0; i < e.values("children").size(); ++i) {
            if (Object3D* child = ref(e, "children", i); m3g_cast<Node>(child)) children.push_back(child);
        }
        ASSERT_EQ(g->getChildCount(), static_cast<int>(children.size()));
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(g->getChild(static_cast<int>(i)), children[i]);
            // The link is checked in both directions: the child must also name this group as its
            // parent.
            EXPECT_EQ(g->getChild(static_cast<int>(i))->getParent(), g);
        }
    }

    void checkWorld(const Expected& e, World* w) {
        EXPECT_EQ(w->getActiveCamera(), ref(e, "active_camera"));
        EXPECT_EQ(w->getBackground(), nullptr) << "backgrounds are not read";
    }

    // A generic camera carries a matrix and the other kinds carry four parameters, so the two
    // cases use different overloads of getProjection and the first returns early.
    void checkCamera(const Expected& e, Camera* c) {
        const long long type = e.integer("projection_type");
        if (type == Camera::GENERIC) {
            Transform projection;
            EXPECT_EQ(c->getProjection(&projection), Camera::GENERIC);
            float m[16];
            projection.get(m);
            std::vector<float> written =
                e.isNone("projection_matrix")
                    ? std::vector<float>(Transform::s_identity, Transform::s_identity + 16)
                    : e.reals("projection_matrix");
            for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], written[static_cast<size_t>(i)]);
            return;
        }
        midp::array<float> params(4);
        // The call fills params in the order field of view, aspect ratio, near, far, and returns
        // the projection type. Every written type other than GENERIC and PARALLEL is expected to
        // come back as PERSPECTIVE.
        EXPECT_EQ(c->getProjection(params),
                  type == Camera::PARALLEL ? Camera::PARALLEL : Camera::PERSPECTIVE);
        EXPECT_EQ(params[0], e.real("fovy"));
        EXPECT_EQ(params[1], e.real("aspect_ratio"));
        EXPECT_EQ(params[2], e.real("near"));
        EXPECT_EQ(params[3], e.real("far"));
    }

    void checkMesh(const Expected& e, Mesh* m) {
        EXPECT_TRUE(m->verifyMutable()) << "loaded meshes are not committed";
        EXPECT_EQ(m->getVertexBuffer(), ref(e, "vertex_buffer"));
        const int count = static_cast<int>(e.integer("submeshes.count"));
        // Fatal, since the loop below asks the mesh for each submesh up to this count.
        ASSERT_EQ(m->getSubmeshCount(), count);
        for (int i = 0; i < count; ++i) {
            // Builds the common start of the dotted keys, "submeshes.0." for the first submesh.
            const std::string key = "submeshes." + std::to_string(i) + ".";
            EXPECT_EQ(m->getIndexBuffer(i), ref(e, key + "index_buffer"));
            EXPECT_EQ(m->getAppearance(i), ref(e, key + "appearance"));
        }
    }

    void checkAppearance(const Expected& e, Appearance* a) {
        EXPECT_EQ(a->layer, e.integer("layer"));
        EXPECT_EQ(static_cast<Object3D*>(a->compositingMode), ref(e, "compositing_mode"));
        EXPECT_EQ(static_cast<Object3D*>(a->polygonMode), ref(e, "polygon_mode"));
        EXPECT_EQ(a->getFog(), nullptr) << "fogs are not read";
        EXPECT_EQ(a->getMaterial(), nullptr) << "materials are not read";
        const size_t textures = e.values("textures").size();
        // Goes over all units and not just the written ones: with one texture written, unit 0 must
        // hold it and each later unit must be empty.
        for (int unit = 0; unit < Appearance::TEXTURE_UNITS; ++unit) {
            Object3D* written = static_cast<size_t>(unit) < textures ? ref(e, "textures", unit) : nullptr;
            EXPECT_EQ(a->getTexture(unit), written) << "unit " << unit;
        }
    }

    void checkCompositingMode(const Expected& e, CompositingMode* c) {
        EXPECT_EQ(c->isDepthTestEnabled(), e.integer("depth_test_enabled") != 0);
        EXPECT_EQ(c->isDepthWriteEnabled(), e.integer("depth_write_enabled") != 0);
        EXPECT_EQ(c->isColorWriteEnabled(), e.integer("color_write_enabled") != 0);
        EXPECT_EQ(c->isAlphaWriteEnabled(), e.integer("alpha_write_enabled") != 0);
        EXPECT_EQ(c->blending, e.integer("blending"));
        // The byte is divided by 255 and then converted, in the same order as the comparison
        // needs: converting first and dividing afterwards could differ in the last bit and fail
        // the exact test.
        EXPECT_EQ(c->getAlphaThresholdx(),
                  toFixed(static_cast<float>(e.integer("alpha_threshold")) / 255.0f));
        EXPECT_EQ(c->getDepthOffsetFactorx(), toFixed(e.real("depth_offset_factor")));
        EXPECT_EQ(c->getDepthOffsetUnitsx(), toFixed(e.real("depth_offset_units")));
    }

    void checkPolygonMode(const Expected& e, PolygonMode* p) {
        EXPECT_EQ(p->getCulling(), e.integer("culling"));
        EXPECT_EQ(p->getShading(), e.integer("shading"));
        EXPECT_EQ(p->getWinding(), e.integer("winding"));
        EXPECT_EQ(p->isTwoSidedLightingEnabled(), e.integer("two_sided_lighting") != 0);
        EXPECT_EQ(p->isLocalCameraLightingEnabled(), e.integer("local_camera_lighting") != 0);
        EXPECT_EQ(p->isPerspectiveCorrectionEnabled(), e.integer("perspective_correction") != 0);
    }

    void checkTexture(const Expected& e, Texture2D* t) {
        EXPECT_EQ(t->getImage(), ref(e, "image"));
        // The mask drops the top byte, so 0xFF80FF40 is expected as 0x0080FF40. The default colour
        // of a vertex buffer, in contrast, is compared with its alpha.
        EXPECT_EQ(t->getBlendColor(), e.int32("blend_color") & 0xFFFFFF) << "alpha 0";
        EXPECT_EQ(t->getBlending(), e.integer("blending"));
        EXPECT_EQ(t->getWrappingS(), e.integer("wrapping_s"));
        EXPECT_EQ(t->getWrappingT(), e.integer("wrapping_t"));
        EXPECT_EQ(t->getLevelFilter(), e.integer("level_filter"));
        EXPECT_EQ(t->getImageFilter(), e.integer("image_filter"));
    }

    // Copies a level into a vector so that one equality test covers both its size and its bytes.
    static std::vector<unsigned char> levelBytes(const Image2D& image, int level) {
        const unsigned char* data = image.getMipMapData(level);
        return std::vector<unsigned char>(data, data + image.getMipMapDataSize(level));
    }

    // Every level equals that of an image given the written fields through set and commit; the
    // levels that the file holds as they are (RGB and RGBA base levels, compressed levels) equal
    // the written bytes.
    void checkImage(const Expected& e, Image2D* image) {
        const int format = static_cast<int>(e.integer("format"));
        const int width = static_cast<int>(e.integer("width"));
        const int height = static_cast<int>(e.integer("height"));
        const bool isMutable = e.integer("mutable") != 0;
        EXPECT_EQ(image->getFormat(), format);
        EXPECT_EQ(image->getWidth(), width);
        EXPECT_EQ(image->getHeight(), height);
        EXPECT_EQ(image->isMutable(), isMutable);

        // For a mutable image this reference is never committed, so it shows the state of an image
        // that has only its format and size.
        Image2D reference(format, width, height);
        const std::vector<unsigned char> pixels = e.hex("written_pixels");
        const std::vector<unsigned char> palette = e.hex("palette");
        // With a palette, the written pixels are indices into it, and commit takes both. Without
        // one, the written pixels are handed over as they are.
        if (!isMutable && !palette.empty()) {
            // The palette has to be moved into a signed array for this overload. Entries of 128
            // and above turn negative but keep their bits.
            midp::array<signed char> entries(static_cast<int>(palette.size()));
            std::copy(palette.begin(), palette.end(), entries.elements());
            reference.commit(entries, reinterpret_cast<const signed char*>(pixels.data()),
                             static_cast<int>(pixels.size()));
        } else if (!isMutable) {
            reference.commit(pixels.data(), static_cast<int>(pixels.size()));
        }
        // Fatal, because the loop reads the same level numbers from both images.
        ASSERT_EQ(image->getNumMipMapLevels(), reference.getNumMipMapLevels());
        ASSERT_GT(image->getLevelBufferCount(), 0);
        for (int l = 0; l < image->getNumMipMapLevels(); ++l)
            EXPECT_EQ(levelBytes(*image, l), levelBytes(reference, l));
        if (isMutable) {
            // Fatal inside the loop, so a wrong image reports its first nonzero byte and not
            // thousands of them.
            for (unsigned char byte : levelBytes(*image, 0))
                ASSERT_EQ(byte, 0) << "a mutable image has no pixels";
        } else if ((format == Image2D::RGB || format == Image2D::RGBA) && palette.empty()) {
            // Limited to RGB and RGBA without a palette. For other images the base level is
            // compared only with the reference above, or with the "levels" fields below.
            EXPECT_EQ(levelBytes(*image, 0), pixels);
        }
        // The file holds PVRTC4 levels up to the first one at most 8 pixels wide (whose block
        // serves the smaller ones); the other compressed formats hold every level.
        const bool pvrtc4 = format == Image2D::PVRTC4_RGB || format == Image2D::PVRTC4_RGBA;
        // Ends at the first level number without a field, so an image written without such fields
        // skips the loop.
        for (int l = 0; e.fields.count("levels." + std::to_string(l)); ++l) {
            EXPECT_EQ(levelBytes(*image, l), e.hex("levels." + std::to_string(l))) << "level " << l;
            // The test comes after the comparison, so the level that reaches 8 pixels is still
            // checked. A 64 pixel wide image compares widths 64, 32, 16 and 8 and then stops.
            if (pvrtc4 && image->getMipMapWidth(l) <= 8) break;
        }
    }

    // Plain arrays hold the written values bit for bit; other encodings keep zeroed storage.
    void checkVertexArray(const Expected& e, VertexArray* a) {
        const int type = static_cast<int>(e.integer("component_type"));
        const int components = static_cast<int>(e.integer("component_count"));
        const int vertices = static_cast<int>(e.integer("written_vertex_count"));
        EXPECT_EQ(a->componentType, type);
        EXPECT_EQ(a->componentCount, components);
        // Fatal, since the number of values read from the array's storage below follows from this
        // count.
        ASSERT_EQ(a->vertexCount, vertices);
        const bool plain = e.integer("encoding") == 0;
        const std::vector<std::string>& written = e.values("written_values");
        // One word per component: 4 vertices of 3 components need 12 written values.
        ASSERT_EQ(written.size(), static_cast<size_t>(vertices * components));
        const size_t n = written.size();
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE("value " + std::to_string(i));
            // Components lie one after another with no gap between vertices, so value i is found
            // by its size alone: value 5 of a two-byte type starts at byte 10.
            const unsigned char* at = a->getData() + i * VertexArray::bytesPerComponent(type);
            // For FLOAT this holds only the whole part of the text, "1.5" giving 1, and is not
            // used; that case parses the text again as a float.
            long long expectedBits = plain ? std::stoll(written[i]) : 0;
            switch (type) {
                case VertexArray::BYTE:
                    EXPECT_EQ(*reinterpret_cast<const signed char*>(at), expectedBits);
                    break;
                case VertexArray::SHORT:
                    EXPECT_EQ(*reinterpret_cast<const short*>(at), expectedBits);
                    break;
                case VertexArray::HALF:
                    // Compared as an unsigned 16-bit pattern. The written value is therefore the
                    // raw bits and not the number they encode.
                    EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(at), expectedBits);
                    break;
                case VertexArray::FIXED:
                    EXPECT_EQ(*reinterpret_cast<const int*>(at), expectedBits);
                    break;
                case VertexArray::FLOAT:
                    EXPECT_EQ(*reinterpret_cast<const float*>(at),
                              plain ? std::strtof(written[i].c_str(), nullptr) : 0.0f);
                    break;
            }
        }
    }

    void checkVertexBuffer(const Expected& e, VertexBuffer* b) {
        EXPECT_EQ(b->getDefaultColor(), e.int32("default_color"));
        float scaleBias[4];
        // The call returns the array and fills scaleBias with the scale at 0 and the x, y and z
        // bias at 1 to 3.
        EXPECT_EQ(b->getPositions(scaleBias), ref(e, "positions"));
        EXPECT_EQ(scaleBias[0], e.real("position_scale"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scaleBias[1 + i], e.real("position_bias", static_cast<size_t>(i)));
        EXPECT_EQ(static_cast<Object3D*>(b->normals), ref(e, "normals"));
        EXPECT_EQ(static_cast<Object3D*>(b->colors), ref(e, "colors"));
        const int units = static_cast<int>(e.integer("texcoords.count"));
        // Visits every unit the class supports, so that units past the written count are also
        // shown to be empty.
        for (int unit = 0; unit < VertexBuffer::TEXTURE_UNITS; ++unit) {
            SCOPED_TRACE("texture unit " + std::to_string(unit));
            const std::string key = "texcoords." + std::to_string(unit) + ".";
            float sb[4] = {};
            VertexArray* array = b->getTexCoords(unit, sb);
            if (unit >= units) {
                EXPECT_EQ(array, nullptr);
                continue;
            }
            EXPECT_EQ(array, ref(e, key + "array"));
            EXPECT_EQ(sb[0], e.real(key + "scale"));
            // Only two bias values are compared for texture coordinates, against three for
            // positions.
            EXPECT_EQ(sb[1], e.real(key + "bias", 0));
            EXPECT_EQ(sb[2], e.real(key + "bias", 1));
        }
    }

    void checkStrips(const Expected& e, TriangleStripArray* s) {
        const long long encoding = e.integer("written_encoding");
        // The written encoding byte splits at 128. Below it the strips run on from a first index
        // and no index list is kept; from 128 up the file holds an explicit list.
        if (encoding < 128) {
            EXPECT_EQ(s->firstIndex, e.int32("first_index"));
            EXPECT_EQ(s->indices.length, 0);
        } else {
            EXPECT_TRUE(s->isExplicit());
            const auto written = e.integers("indices");
            ASSERT_EQ(s->indices.length, static_cast<int>(written.size()));
            // The loader keeps 16 bits of each index, so a written 65541 is expected as 5.
            for (int i = 0; i < s->indices.length; ++i)
                EXPECT_EQ(s->indices[i], written[static_cast<size_t>(i)] & 0xFFFF) << "16-bit indices";
        }
        // Strip lengths are present with both kinds of encoding, so this part stands outside the
        // branch.
        const auto lengths = e.integers("strip_lengths");
        ASSERT_EQ(s->stripLengths.length, static_cast<int>(lengths.size()));
        for (int i = 0; i < s->stripLengths.length; ++i)
            EXPECT_EQ(s->stripLengths[i], lengths[static_cast<size_t>(i)]);
    }

    // Plain keyframes hold the written times and values; the quantised encodings keep the zeroed
    // keyframes of their size.
    void checkSequence(const Expected& e, KeyframeSequence* s) {
        const int components = static_cast<int>(e.integer("written_components"));
        const int count = static_cast<int>(e.integer("keyframes.count"));
        const bool plain = e.integer("encoding") == 0;
        EXPECT_EQ(s->getInterpolationType(), e.integer("interpolation"));
        EXPECT_EQ(s->repeatMode, e.integer("repeat_mode"));
        EXPECT_EQ(s->getDuration(), e.integer("duration"));
        EXPECT_EQ(s->getComponentCount(), components);
        // Fatal, because the loop below reads keyframes up to the written count.
        ASSERT_EQ(s->getKeyframeCount(), count);
        EXPECT_EQ(s->getValidRangeFirst(), e.integer("written_range", 0));
        EXPECT_EQ(s->getValidRangeLast(), e.integer("written_range", 1));
        // One buffer serves all keyframes; getKeyframe fills it again on each pass and returns the
        // time.
        midp::array<float> values(components);
        for (int k = 0; k < count; ++k) {
            const std::string key = "keyframes." + std::to_string(k) + ".";
            EXPECT_EQ(s->getKeyframe(k, values), plain ? e.integer(key + "time") : 0) << "keyframe " << k;
            for (int c = 0; c < components; ++c)
                EXPECT_EQ(values[c], plain ? e.real(key + "value", static_cast<size_t>(c)) : 0.0f)
                    << "keyframe " << k << " component " << c;
        }
    }

    void checkController(const Expected& e, AnimationController* c) {
        EXPECT_EQ(c->getSpeed(), e.real("speed"));
        EXPECT_EQ(c->getWeight(), e.real("weight"));
        EXPECT_EQ(c->getActiveIntervalStart(), e.integer("active_interval", 0));
        EXPECT_EQ(c->getActiveIntervalEnd(), e.integer("active_interval", 1));
        EXPECT_EQ(c->getRefWorldTime(), e.integer("reference_world_time"));
        // The sequence position at the reference world time must be the reference sequence time
        // itself: the elapsed time is zero there, so the speed has no influence. This reads back a
        // value through the position formula.
        EXPECT_EQ(c->getPosition(static_cast<int>(e.integer("reference_world_time"))),
                  e.real("reference_sequence_time"));
    }

    // Both references are compared by identity with entries of the same table, and a written "-"
    // is expected as null.
    void checkTrack(const Expected& e, AnimationTrack* t) {
        EXPECT_EQ(t->getKeyframeSequence(), ref(e, "keyframe_sequence"));
        EXPECT_EQ(t->getController(), ref(e, "animation_controller"));
        EXPECT_EQ(t->getTargetProperty(), e.integer("property"));
    }
};

// The vector is taken by reference and the callers keep it alive through the load. Each load asks
// for a new stream, since an earlier one has already been read.
midp::ByteArrayInputStream* streamOf(std::vector<signed char>& bytes) {
    return loadertest::streamOver(bytes);
}

// The parameter is the name of a fixture without its extension.
class LoaderRoundTrip : public ::testing::TestWithParam<const char*> {};

// Loads the same bytes twice: once as the full table, which is compared field by field, and once
// as roots. The first table must stay alive to the end, since the expected roots are pointers into
// it.
TEST_P(LoaderRoundTrip, TableAndRootsHoldWhatWasWritten) {
    const std::string base = FIXTURES + "/" + GetParam();
    std::vector<signed char> bytes = loadertest::readFile(base + ".m3g");
    ASSERT_FALSE(bytes.empty()) << base;
    const std::vector<Expected> expected = readExpected(base + ".expect");
    Loaded table(Loader::loadObjectTable(streamOf(bytes)));
    SceneCheck check(table, expected);
    check.run();

    // The roots: every read object that no read object names, in file order (compared by class
    // and user ID, since a second load makes new objects).
    Loaded roots(Loader::load(streamOf(bytes)));
    std::vector<Object3D*> expectedRoots = check.expectedRoots();
    // Fatal, so that the loop can index both lists by the same number.
    ASSERT_EQ(roots.size(), static_cast<int>(expectedRoots.size()));
    for (int i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i]->getM3GUniqueClassID(),
                  expectedRoots[static_cast<size_t>(i)]->getM3GUniqueClassID());
        EXPECT_EQ(roots[i]->userID, expectedRoots[static_cast<size_t>(i)]->userID);
    }
}

// Each name needs both a .m3g and a .expect file in the fixture directory, so a new sample has to
// be added to the fixture script as well as here.
INSTANTIATE_TEST_SUITE_P(Samples, LoaderRoundTrip,
                         ::testing::Values("textured_quad", "grid_fog", "vertex_encodings", "image_formats",
                                           "animation", "skipped_types", "independent_quad_textured",
                                           "independent_grid_fog_anim", "independent_strips_palette_step",
                                           "car_gt2", "car_civ_lorry", "animrig_car", "wheels", "fx"));

// The independent writer's files as their README describes them, as far as the loader keeps each
// object: difference-encoded arrays come out with their counts and no values, the material, fog
// and background as null, orientations of angle 0 about axis 0 as the identity.
TEST(LoaderIndependentFiles, HoldWhatTheirDescriptionLists) {
    // These files come from the test data directory and have no .expect file here, so the expected
    // values are spelled out by hand.
    const std::string data = std::string(VOSKET_TEST_DATA) + "/m3g/";
    {
        SCOPED_TRACE("quad_textured.m3g");
        std::vector<signed char> bytes = loadertest::readFile(data + "quad_textured.m3g");
        Loaded table(Loader::loadObjectTable(streamOf(bytes)));
        // A null entry, the header and 16 objects. The fixed indices used below depend on this
        // count, so it is fatal.
        ASSERT_EQ(table.size(), 18);
        World* world = table.as<World>(17);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->userID, 1);
        ASSERT_EQ(world->getChildCount(), 2);
        EXPECT_EQ(world->getChild(0), table[2]);
        EXPECT_EQ(world->getChild(1), table[16]);
        EXPECT_EQ(static_cast<Object3D*>(world->getActiveCamera()), table[2]);
        auto* positions = static_cast<VertexArray*>(table[3]);
        EXPECT_EQ(positions->vertexCount, 4);
        // Room for 4 vertices of 3 byte components. The zeros expected below show that the counts
        // were kept while the encoded values were not.
        signed char values[12];
        positions->get(0, 4, values);
        EXPECT_EQ(std::vector<signed char>(values, values + 12), std::vector<signed char>(12, 0));
        auto* normals = static_cast<VertexArray*>(table[4]);
        // Reads just the last normal, which lands in the first three places of values; the z
        // component is then values[2]. A nonzero value here shows that this array was read
        // plainly.
        normals->get(3, 1, values);
        EXPECT_EQ(values[2], 127);
        EXPECT_EQ(table[8], nullptr) << "material";
        Image2D* image = table.as<Image2D>(9);
        // Four pixels of three bytes: red, green, blue and white.
        const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        EXPECT_EQ(std::vector<unsigned char>(image->getMipMapData(0), image->getMipMapData(0) + 12),
                  std::vector<unsigned char>(rgb, rgb + 12));
        Mesh* mesh = table.as<Mesh>(15);
        EXPECT_EQ(mesh->userID, 10);
        ASSERT_EQ(mesh->getAnimationTrackCount(), 1);
        EXPECT_EQ(mesh->getAnimationTrack(0)->getTargetProperty(), AnimationTrack::TRANSLATION);
        Loaded roots(Loader::load(streamOf(bytes)));
        ASSERT_EQ(roots.size(), 1);
        EXPECT_EQ(roots[0]->getM3GUniqueClassID(), ClassID::WORLD);
        // The camera at z = 5 with an identity orientation.
        Transform transform;
        world->getActiveCamera()->getCompositeTransform(&transform);
        float m[16];
        transform.get(m);
        // The matrix is stored row by row, so the translation sits at elements 3, 7 and 11, and
        // the camera's z = 5 is element 11.
        const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << "element " << i;
    }
    {
        SCOPED_TRACE("grid_fog_anim.m3g");
        std::vector<signed char> bytes = loadertest::readFile(data + "grid_fog_anim.m3g");
        Loaded table(Loader::loadObjectTable(streamOf(bytes)));
        // A null entry, the header and 19 objects. The background and the fog keep their places as
        // null entries, which is why the later indices still match the file.
        ASSERT_EQ(table.size(), 21);
        EXPECT_EQ(table[3], nullptr) << "background";
        EXPECT_EQ(table[10], nullptr) << "fog";
        EXPECT_EQ(static_cast<VertexArray*>(table[4])->vertexCount, 2112);
        IndexBuffer* strips = table.as<IndexBuffer>(8);
        // These strips have no index list: they count up from a first index, here 0.
        EXPECT_EQ(strips->firstIndex, 0);
        EXPECT_EQ(strips->stripLengths.length, 32);
        EXPECT_EQ(table.as<Appearance>(14)->layer, 2);
        EXPECT_EQ(table.as<CompositingMode>(9)->blending, CompositingMode::ALPHA);
        EXPECT_EQ(table.as<Image2D>(12)->getWidth(), 64);
        EXPECT_EQ(table.as<World>(20)->getBackground(), nullptr);
        EXPECT_EQ(table.as<Camera>(2)->userID, 100);
    }
    {
        SCOPED_TRACE("strips_palette_step.m3g");
        std::vector<signed char> bytes = loadertest::readFile(data + "strips_palette_step.m3g");
        Loaded table(Loader::loadObjectTable(streamOf(bytes)));
        ASSERT_EQ(table.size(), 15);
        midp::array<float> params(4);
        EXPECT_EQ(table.as<Camera>(2)->getProjection(params), Camera::PARALLEL);
        EXPECT_EQ(params[0], 30.0f);
        // A parallel projection may have a negative near distance, so this shows that the value is
        // passed through unchanged.
        EXPECT_EQ(params[2], -10.0f);
        EXPECT_EQ(table.as<VertexBuffer>(5)->getDefaultColor(), static_cast<int>(0xFF80FF40u));
        IndexBuffer* strips = table.as<IndexBuffer>(6);
        // An explicit index list this time. The count is fatal because the next line reads the
        // sixth entry.
        ASSERT_EQ(strips->indices.length, 7);
        EXPECT_EQ(strips->indices[5], 4);
        // The image was written as palette indices but is stored as colours, so two pixels take
        // six bytes.
        const unsigned char* pixels = table.as<Image2D>(7)->getMipMapData(0);
        EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 6),
                  (std::vector<unsigned char>{255, 0, 0, 0, 255, 0}))
            << "palette entries red, green";
        auto* sequence = static_cast<KeyframeSequence*>(table[10]);
        EXPECT_EQ(sequence->getInterpolationType(), KeyframeSequence::STEP);
        EXPECT_EQ(sequence->getDuration(), 500);
        Loaded roots(Loader::load(streamOf(bytes)));
        ASSERT_EQ(roots.size(), 1);
        // The single root is recognised by its user ID, since this load makes objects of its own
        // and their pointers differ from those in the table.
        EXPECT_EQ(roots[0]->userID, 50);
    }
}

}  // namespace

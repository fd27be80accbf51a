// Reading quads.bin into the quad layer's tables, and the world, camera and shared geometry that
// every quad uses.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/ResourceManager.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/IndexBuffer.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/World.h"
#include "runtime/io/DataInputStream.h"

// Turns the quad stream into tables in two phases. QuadDataReader first parses blend modes,
// images, texture regions, groups, meshes and animations into tables of its own, in that order
// because later sections are checked against the sizes of earlier ones. QuadFile records the first
// fault and yields zeros afterwards, so the sections need only test ok() before they use a value.
// Only after a sound read does install hand the tables to the manager and build the objects that
// point into them. loadQuadData drives this and also creates the shared scene objects, whatever
// became of the data.
const int QuadEffectManager::QUAD_BLENDING[QUAD_BLENDING_COUNT] = {m3g::CompositingMode::ALPHA,
                                                                   m3g::CompositingMode::ALPHA_ADD};
// readTextures accepts filter numbers below a literal 1, so that limit has to grow together with
// this table.
const int QuadEffectManager::QUAD_FILTER[QUAD_FILTER_COUNT] = {m3g::Texture2D::FILTER_LINEAR};
// Entry k is the resource id of the .m3g file of image-table number k.
const short QuadEffectManager::QUAD_TEXTURE[QUAD_TEXTURE_COUNT] = {
    223, 238, 271, 272, 284, 158, 157, 372, 373, 161, 162, 163, 164, 165, 166, 172, 346, 338, 315, 340, 317,
    342, 319, 331, 308, 332, 309, 336, 313, 324, 301, 326, 303, 386, 388, 387, 295, 293, 296, 294, 358, 352,
    353, 355, 359, 360, 348, 349, 361, 135, 136, 130, 131, 129, 128, 132, 133, 134, 389, 390, 137, 138, 147,
    139, 140, 141, 142, 143, 127, 125, 126, 144, 145, 146, 155, 156, 154, 152, 153, 148, 149, 150, 151, 391,
    112, 241, 269, 270, 268, 242, 224, 225, 226, 227, 228, 229, 230, 231, 364, 266, 216, 183, 263, 264, 262,
    248, 265, 260, 259, 261, 258, 254, 257, 255, 219, 220, 250, 249, 253, 217, 218, 256, 252, 251, 267, 376,
    377, 378, 379, 380, 381, 382, 383, 285, 286, 287, 288, 289, 290, 291, 292, 276, 277, 278, 279, 280, 281,
    282, 283, 384, 240, 243, 232, 173, 169, 168, 175, 215, 210, 233, 234, 211, 213, 212, 214, 244, 188, 298,
    196, 189, 181, 197, 193, 185, 198, 199, 186, 187, 192, 191, 202, 206, 176, 200, 180, 201, 207, 297, 299,
    195, 208, 205, 177, 184, 190, 178, 179, 194, 203, 204, 182, 209, 221, 222, 174, 170, 239, 171, 246, 247,
    245, 236, 237, 235, 396, 274, 275, 160, 159, 399, 400, 401, 402, 397, 398, 403, 404, 405, 406, 407,
};

namespace {

// Big-endian values of the file; the first fault is kept and every later read gives 0.
class QuadFile {
public:
    explicit QuadFile(midp::DataInputStream& in) : m_in(in) {}

    // The read happens first, as the argument of checked, so the eof flag tested there already
    // covers this value.
    int s8() { return checked(m_in.readByte(), 1); }
    int s16() { return checked(m_in.readShort(), 2); }
    int s32() { return checked(m_in.readInt(), 4); }

    // A section count of records of at least recordBytes bytes each.
    int count(int value, int recordBytes, const char* what) {
        if (value < 0) return fail(what, "negative count");
        // Refusing the count here keeps a damaged file from causing a huge allocation. The product
        // is taken in 64 bits so it cannot wrap: 100 records of 14 bytes need 1400 bytes still
        // available.
        if (static_cast<long long>(value) * recordBytes > m_in.available()) {
            return fail(what, "count beyond the end of the file");
        }
        return value;
    }
    // A number that must lie in [0, limit).
    int index(int value, int limit, const char* what) {
        // After a fault the result is 0, which lets callers look up a fixed table such as
        // QUAD_TEXTURE straight away. For an empty table every number fails, so callers must test
        // ok() before they use the result on a table read from the file.
        if (value < 0 || value >= limit) return fail(what, "number outside its table");
        return value;
    }
    int fail(const char* what, const char* why) {
        // Later faults are mostly consequences of the first, so they do not replace it. The texts
        // are kept as bare pointers and must outlive the reader, as string literals do.
        if (!m_fault) {
            m_what = what;
            m_why = why;
            m_faultPosition = m_position;
        }
        m_fault = true;
        return 0;
    }
    bool ok() const { return !m_fault; }
    const char* what() const { return m_what; }
    const char* why() const { return m_why; }
    // The byte at which the fault was found: the end of the value that showed it, or where the
    // file ended.
    long faultPosition() const { return m_faultPosition; }

private:
    int checked(int value, int bytes) {
        // An early end has an empty name, which report uses to leave out the section prefix. The
        // position stops advancing once there is a fault.
        if (m_in.eof) return fail("", "the file ends early");
        if (!m_fault) m_position += bytes;
        return m_fault ? 0 : value;
    }

    midp::DataInputStream& m_in;
    bool m_fault = false;
    long m_position = 0;
    long m_faultPosition = 0;
    const char* m_what = "";
    const char* m_why = "";
};

// A consecutive range [first, first + count) inside a table of `size` records.
bool rangeInside(int first, int count, int size) {
    // An empty range passes whatever its start, so unused ranges may hold any first number. A
    // negative count is not caught here; callers refuse it beforehand. With size 5, first 3 and
    // count 2 pass, while first 4 and count 2 fail.
    if (count == 0) return true;
    return first >= 0 && static_cast<long long>(first) + count <= size;
}

// False when the child ranges disagree with the parents (every child names its group as parent)
// or a parent chain loops: then the recursive loads would never end.
bool treeIsSound(const midp::array<QuadGroup>& groups) {
    // Needs child ranges and parent numbers that were already checked, because it indexes the
    // table with them directly.
    const int n = groups.length;
    for (int g = 0; g < n; ++g) {
        for (int c = groups[g].m_firstChild; c < groups[g].m_firstChild + groups[g].m_childCount; ++c) {
            if (groups[c].m_parent != g) return false;
        }
    }
    // Walks up from every group until the root or a group known to reach it: 1 on this walk, 2 known.
    std::vector<unsigned char> state(static_cast<size_t>(n), 0);
    // With group 0 under 1 and group 1 under 0, the walk from 0 marks both and arrives back at 0
    // in state 1, which is a loop.
    for (int g = 0; g < n; ++g) {
        int p = g;
        while (p != -1 && state[p] == 0) {
            state[p] = 1;
            p = groups[p].m_parent;
        }
        if (p != -1 && state[p] == 1) return false;
        // The second pass marks the finished path as known, so later walks stop there and each
        // group is marked only once.
        for (p = g; p != -1 && state[p] == 1; p = groups[p].m_parent) state[p] = 2;
    }
    return true;
}

// Centre of a stored mesh along one axis, 16.16: measured from the screen point the anchor
// chooses, half a pixel back for an odd size. False when it leaves the 16.16 range.
bool centre(int stored, int size, int screen, bool middle, bool far, int& out) {
    // 64 bits hold the sum before the range test. For stored 10, screen 320, middle anchor and
    // size 33: 10 + 160 = 170, less a half for the odd size, gives 169.5, or 11108352. With
    // neither flag the measure starts at 0; if both are set, middle wins. On failure out is left
    // untouched.
    long long c = static_cast<long long>(stored) * 65536;
    if (middle) {
        c += static_cast<long long>(screen) * 65536 / 2;
    } else if (far) {
        c += static_cast<long long>(screen) * 65536;
    }
    if (size % 2 != 0) c -= 32768;
    if (c < INT32_MIN || c > INT32_MAX) return false;
    out = static_cast<int>(c);
    return true;
}

}  // namespace

// Reads every section into tables of its own; the manager's tables change only when the whole
// file was sound.
class QuadDataReader {
public:
    QuadDataReader(QuadEffectManager& manager, midp::DataInputStream& in) : m_manager(manager), m_file(in) {}

    bool read() {
        readBlendModes();
        readImages();
        readTextures();
        readGroups();
        readMeshes();
        readAnimations();
        return m_file.ok();
    }

    void report() const {
        // A file that ends early has no section name, so the separating colon is dropped too.
        const bool named = *m_file.what() != '\0';
        std::fprintf(stderr, "quads.bin: refused at byte %ld: %s%s%s\n", m_file.faultPosition(),
                     m_file.what(), named ? ": " : "", m_file.why());
    }

    // Moves the tables read into the manager and makes the compositing modes and the players.
    void install() {
        m_manager.m_blendModes = midp::array<m3g::CompositingMode*>(m_blendCount);
        m_manager.m_images = m_images;
        m_manager.m_textures = m_textures;
        m_manager.m_groups = m_groups;
        m_manager.m_meshes = m_meshes;
        m_manager.m_anims = midp::array<AnimPlayerQuad*>(static_cast<long long>(m_anims.size()));
        // The file stores only how many modes there are; mode i takes its blending from
        // QUAD_BLENDING[i]. The manager holds one counted reference to each.
        for (int i = 0; i < m_blendCount; ++i) {
            auto* mode = new m3g::CompositingMode();
            mode->_incRef();
            mode->setAlphaThresholdx(0);
            mode->setDepthTestEnable(false);
            mode->setDepthWriteEnable(false);
            mode->setBlending(QuadEffectManager::QUAD_BLENDING[i]);
            m_manager.m_blendModes[i] = mode;
        }
        for (int i = 0; i < m_meshes.length; ++i) {
            QuadMesh& mesh = m_manager.m_meshes[i];
            // The address is taken in the manager's texture table, so this must follow the
            // assignments above, and it holds only as long as that table keeps its storage.
            mesh.m_textureRecord = &m_manager.m_textures[mesh.m_textureIndex];
        }
        for (size_t i = 0; i < m_anims.size(); ++i) {
            const Animation& a = m_anims[i];
            auto* player = new AnimPlayerQuad(&m_manager, a.tag);
            const int attributes = static_cast<int>(a.meshes.size());
            // Values lie keyframe by keyframe with the duration first. With 2 attributes the
            // stride is 3, so keyframe 1 has its duration at entry 3 and its values at 4 and 5.
            const size_t stride = static_cast<size_t>(attributes) + 1;
            player->setNumAttributes(attributes);
            for (int k = 0; k < attributes; ++k) {
                // Players keep to the manager's meshes, not the reader's, which is why animations
                // hold mesh numbers until this point.
                player->setupAttribute(k, &m_manager.m_meshes[a.meshes[k]], a.kinds[k]);
            }
            player->setNumKeyframes(a.keyframes);
            for (int f = 0; f < a.keyframes; ++f) {
                player->m_keyDurations[f] = a.values[f * stride];
                for (int k = 0; k < attributes; ++k)
                    player->m_attributes[k].m_values[f] = a.values[f * stride + 1 + k];
            }
            m_manager.m_anims[static_cast<int>(i)] = player;
        }
    }

private:
    // meshes and kinds run in parallel: entry k of both describes attribute k.
    struct Animation {
        int tag = 0;
        std::vector<int> meshes, kinds;
        int keyframes = 0;
        std::vector<int> values;  // per keyframe: duration, then one value per attribute
    };

    void readBlendModes() {
        const int count = m_file.s8();
        // The count is also the limit for the blend numbers of texture regions, so it may not
        // exceed the entries of QUAD_BLENDING. If the file ended, the 0 passes here and the next
        // section stops on ok().
        if (count < 0 || count > QuadEffectManager::QUAD_BLENDING_COUNT) {
            m_file.fail("blend modes", "count outside 0-2");
            return;
        }
        m_blendCount = count;
    }

    void readImages() {
        const int count = m_file.count(m_file.s16(), 2, "images");
        if (!m_file.ok()) return;
        m_images = midp::array<QuadImage>(count);
        for (int i = 0; i < count && m_file.ok(); ++i) {
            // The file gives a number in the image table, not a resource id; the lookup translates
            // it.
            const int k = m_file.index(m_file.s16(), QuadEffectManager::QUAD_TEXTURE_COUNT, "image");
            m_images[i].m_resourceId = QuadEffectManager::QUAD_TEXTURE[k];
        }
    }

    void readTextures() {
        // A record is seven 16-bit values, 14 bytes.
        const int count = m_file.count(m_file.s16(), 14, "texture regions");
        if (!m_file.ok()) return;
        m_textures = midp::array<QuadTexture>(count);
        for (int i = 0; i < count && m_file.ok(); ++i) {
            QuadTexture& t = m_textures[i];
            t.m_imageIndex = m_file.index(m_file.s16(), m_images.length, "texture region image");
            t.m_blend = m_file.index(m_file.s16(), m_blendCount, "texture region blend mode");
            t.m_filter =
                QuadEffectManager::QUAD_FILTER[m_file.index(m_file.s16(), 1, "texture region filter")];
            t.m_x = m_file.s16();
            t.m_y = m_file.s16();
            t.m_width = m_file.s16();
            t.m_height = m_file.s16();
        }
    }

    void readGroups() {
        const int count = m_file.count(m_file.s16(), 11, "groups");
        if (!m_file.ok()) return;
        m_groups = midp::array<QuadGroup>(count);
        for (int i = 0; i < count && m_file.ok(); ++i) {
            QuadGroup& g = m_groups[i];
            g.m_parent = m_file.s16();
            // Called only to record a fault; the returned number is not needed. A parent of -1
            // marks a root and skips the check.
            if (g.m_parent != -1) m_file.index(g.m_parent, count, "group parent");
            g.m_visible = m_file.s8() != 0;
            g.m_firstChild = m_file.s16();
            g.m_childCount = m_file.s16();
            g.m_firstMesh = m_file.s16();
            g.m_meshCount = m_file.s16();
            // Child ranges can be checked at once because the group count is known. Mesh ranges
            // must wait for readMeshes, where the mesh count is read, so below only their sign is
            // tested.
            if (g.m_childCount < 0 || !rangeInside(g.m_firstChild, g.m_childCount, count)) {
                m_file.fail("group children", "range outside the group table");
            }
            if (g.m_meshCount < 0) m_file.fail("group meshes", "negative count");
        }
        // The ok() test must come first: treeIsSound would index outside the table with a bad
        // parent or child range.
        if (m_file.ok() && !treeIsSound(m_groups))
            m_file.fail("groups", "children and parents disagree or loop");
    }

    void readMeshes() {
        // Nine 16-bit values, one 32-bit value and two single bytes make the 24 bytes of a record.
        const int count = m_file.count(m_file.s16(), 24, "meshes");
        if (!m_file.ok()) return;
        for (int i = 0; i < m_groups.length; ++i) {
            if (!rangeInside(m_groups[i].m_firstMesh, m_groups[i].m_meshCount, count)) {
                m_file.fail("group meshes", "range outside the mesh table");
                return;
            }
        }
        const int screenW = framework::engineCanvasWidth();
        const int screenH = framework::engineCanvasHeight();
        m_meshes = midp::array<QuadMesh>(count);
        for (int i = 0; i < count && m_file.ok(); ++i) {
            QuadMesh& m = m_meshes[i];
            m.m_group = m_file.index(m_file.s16(), m_groups.length, "mesh group");
            m.m_textureIndex = m_file.index(m_file.s16(), m_textures.length, "mesh texture region");
            m.m_scope = m_file.s16();
            m.m_layer = m_file.s16();
            const int x = m_file.s16();
            const int y = m_file.s16();
            int w = m_file.s16();
            int h = m_file.s16();
            // A signed 16-bit value times 65536 always fits an int; the lowest, -32768, gives
            // exactly INT32_MIN.
            m.m_rotation = m_file.s16() * 65536;
            m.m_alpha = m_file.s32();
            const int anchor = m_file.s8();
            m.m_visible = m_file.s8() != 0;
            // Negative sizes count back from the full screen: on a 240 wide canvas -1 means 240
            // and -11 means 230. This has to be settled before centre is called, since the
            // half-pixel step depends on the final size being odd.
            if (w < 0) w = screenW + 1 + w;
            if (h < 0) h = screenH + 1 + h;
            m.m_width = w * 65536;
            m.m_height = h * 65536;
            if (!centre(x, w, screenW, anchor & QuadEffectManager::ANCHOR_HCENTER,
                        anchor & QuadEffectManager::ANCHOR_RIGHT, m.m_x) ||
                !centre(y, h, screenH, anchor & QuadEffectManager::ANCHOR_VCENTER,
                        anchor & QuadEffectManager::ANCHOR_BOTTOM, m.m_y)) {
                m_file.fail("mesh position", "outside the 16.16 range");
            }
        }
    }

    void readAnimations() {
        const int count = m_file.count(m_file.s16(), 2, "animations");
        if (!m_file.ok()) return;
        m_anims.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count && m_file.ok(); ++i) {
            Animation a;
            a.tag = m_file.s16();
            // Each attribute takes 3 bytes, a 16-bit mesh number and an 8-bit kind.
            const int attributes = m_file.count(m_file.s8(), 3, "animation attributes");
            for (int k = 0; k < attributes && m_file.ok(); ++k) {
                a.meshes.push_back(m_file.index(m_file.s16(), m_meshes.length, "animation mesh"));
                a.kinds.push_back(m_file.index(m_file.s8(), 6, "animation attribute kind"));
            }
            // Each keyframe holds one 32-bit duration and one 32-bit value per attribute: with 2
            // attributes that is 12 bytes, so 10 keyframes need 120 bytes left in the file.
            a.keyframes = m_file.count(m_file.s8(), 4 * (attributes + 1), "animation keyframes");
            if (!m_file.ok()) return;
            a.values.resize(static_cast<size_t>(a.keyframes) * (static_cast<size_t>(attributes) + 1));
            // If the data runs out here the rest fills with zeros, and the fault makes read()
            // return false, so none of it is installed.
            for (int& v : a.values) v = m_file.s32();
            m_anims.push_back(std::move(a));
        }
    }

    QuadEffectManager& m_manager;
    QuadFile m_file;
    int m_blendCount = 0;
    midp::array<QuadImage> m_images;
    midp::array<QuadTexture> m_textures;
    midp::array<QuadGroup> m_groups;
    midp::array<QuadMesh> m_meshes;
    std::vector<Animation> m_anims;
};

// True only when this call filled the tables. The world, camera, polygon mode and geometry are
// made in either case, each once, so they exist even after a refused file. A refusal leaves
// m_dataRead false, and a later call may try again.
bool QuadEffectManager::loadQuadData(midp::InputStream* stream) {
    bool taken = false;
    {
        midp::DataInputStream in(stream);
        in._incRef();  // lives on the stack: never deleted through its count
        std::string problem;
        if (m_dataRead) {
            std::fprintf(stderr, "quads.bin: already read, the second copy is ignored\n");
        } else if ((problem = ResourceManager::fileProblem(stream)).empty()) {
            QuadDataReader reader(*this, in);
            taken = reader.read();
            // A read that failed is said as the system says it, not as a file that ends early.
            problem = in.failure();
            if (!problem.empty()) {
                // A stream failure overrides the parser's verdict, even if every section looked
                // sound.
                taken = false;
            } else if (taken) {
                reader.install();
                m_dataRead = true;
            } else {
                reader.report();
            }
        }
        if (!problem.empty()) std::fprintf(stderr, "quads.bin: %s\n", problem.c_str());
        in.close();
    }
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    if (!m_world) {
        m_world = new m3g::World();
        m_world->_incRef();
        m_camera = new m3g::Camera();
        // One unit equals one pixel. The casts keep the aspect from being cut to a whole number by
        // integer division.
        m_camera->setParallel(static_cast<float>(height),
                              static_cast<float>(width) / static_cast<float>(height), -10.0f, 10.0f);
        m_camera->setOrientationx(0, 0, 0, 65536);
        // Puts the screen's top left corner at the origin with y growing upward: on a 240 x 320
        // canvas the camera sits at (120, -160) and sees x from 0 to 240 and y from -320 to 0.
        m_camera->setTranslation(width * 0.5f, height * -0.5f, 0.0f);
        m_world->addChild(m_camera);
        m_world->setActiveCamera(m_camera);
        auto* background = new m3g::Background();
        // Neither colour nor depth is cleared, so quads are drawn over what the target already
        // holds.
        background->setColorClearEnable(false);
        background->setDepthClearEnable(false);
        m_world->setBackground(background);
    }
    if (!m_polygonMode) {
        m_polygonMode = new m3g::PolygonMode();
        m_polygonMode->_incRef();
        // Both faces are drawn, so a quad whose winding is reversed by mirroring still shows.
        m_polygonMode->setCulling(m3g::PolygonMode::CULL_NONE);
    }
    if (!m_quadPositions) {
        m_quadPositions = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
        m_quadPositions->_incRef();
        // The quad is 2 units wide and high, so a scale of half the wanted size fits it: 32 for 64
        // pixels.
        const short corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        m_quadPositions->set(0, 4, corners);
    }
    if (!m_quadStrip) {
        // One strip of four consecutive vertices from 0 gives two triangles that share the
        // diagonal between corners 1 and 2.
        midp::array<int> strips(1);
        strips[0] = 4;
        m_quadStrip = new m3g::TriangleStripArray(0, strips);
        m_quadStrip->_incRef();
    }
    return taken;
}

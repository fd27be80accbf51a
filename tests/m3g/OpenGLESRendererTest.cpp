// The OpenGL ES renderer against the recording GL: state caches, appearance state, textures and
// their upload, client arrays, draw calls and the bounds of a draw.

#include <cstddef>
#include <cstdint>
#include <new>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "m3g/GLRecorder.h"
#include "m3g/OpenGLESExt.h"
#include "m3g/OpenGLESRenderer.h"

namespace {

using namespace m3g;
using m3gtest::Held;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Fn = m3g::gl::Function;

// Gives each test a renderer whose GL calls are recorded as text and pointers. Tests usually draw
// once to fill the caches, then clear the record or note its size, and check only what the next
// draw adds.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer.bind(1024, 600);
        // Drops what binding recorded, so that index 0 of the record is the first call made by the
        // test's own first draw.
        gl.clear();
    }
    void TearDown() override {
        // The extension record offers nothing again, as on the driver.
        gl.setExtensions("");
        // OpenGLESExt is a single instance shared by the whole test program, so offered extensions
        // would carry over into the next test. Init reads the list set just before it and prints a
        // line for what is missing, which is captured and thrown away here.
        testing::internal::CaptureStdout();
        OpenGLESExt::instance().Init();
        testing::internal::GetCapturedStdout();
    }

    // The calls of one function from index first on, as text.
    std::vector<std::string> callsOf(Fn function, size_t first = 0) const {
        std::vector<std::string> result;
        // The start index is normally a record size noted before a draw, which limits the result
        // to the calls made after it.
        for (size_t i = first; i < gl.calls().size(); ++i) {
            if (gl.calls()[i].function == function) result.push_back(gl.calls()[i].text());
        }
        return result;
    }
    // Whether a call with this text was made from index first on.
    bool called(const std::string& text, size_t first = 0) const {
        for (size_t i = first; i < gl.calls().size(); ++i) {
            if (gl.calls()[i].text() == text) return true;
        }
        return false;
    }

    // held owns the buffer until the test ends, so the bare pointer can be passed around freely. A
    // test that needs the same buffer in two draws keeps this pointer instead of calling quad
    // again.
    VertexBuffer* quad() { return held(m3gtest::quadBuffer(-1, -1, 1, 1, -10, true)); }
    IndexBuffer* strip() { return held(m3gtest::quadStrip()); }
    // Sets both slots in any case, so a null argument leaves that unit without a texture.
    Appearance* textured(Texture2D* unit0, Texture2D* unit1 = nullptr) {
        Appearance* appearance = held(m3gtest::appearanceWith());
        appearance->setTexture(0, unit0);
        appearance->setTexture(1, unit1);
        return appearance;
    }
    int draws(size_t first = 0) const {
        int n = 0;
        for (size_t i = first; i < gl.calls().size(); ++i) {
            const Fn f = gl.calls()[i].function;
            // The comparison yields 0 or 1, so a strip buffer that takes two GL calls counts as
            // two draws.
            n += f == Fn::DrawArrays || f == Fn::DrawElements;
        }
        return n;
    }

    // Declared first and therefore destroyed last: the renderer goes first, while the objects it
    // has drawn are still alive.
    Held held;
    gl::Recorder gl;
    OpenGLESRenderer renderer{2};
};

// The first draw pays for the set-up, and the second may send only what is needed anew for each
// draw. Any other function after the mark means that a cache failed to recognise an unchanged
// object.
TEST_F(RendererTest, TwoIdenticalDrawsIssueOnlyMatrixColourAndDrawCallsBetweenThem) {
    Image2D* image = held(m3gtest::rgbaImage(2, 2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu}));
    Appearance* appearance = textured(held(new Texture2D(image)), held(new Texture2D(image)));
    appearance->setCompositingMode(held(m3gtest::blendingMode(CompositingMode::ALPHA)));
    appearance->setPolygonMode(held(new PolygonMode()));
    appearance->setFog(held(new Fog()));
    VertexBuffer* buffer = quad();
    buffer->setColors(m3gtest::floatArray(4, 4, {}));
    buffer->setNormals(m3gtest::floatArray(4, 3, {}));
    // The scale of 0.5 on unit 1 has to go onto that unit's texture matrix, which is why texture
    // matrix calls belong to the repeated ones.
    buffer->setTexCoords(1, m3gtest::floatArray(4, 2, {}), 0.5f, nullptr);
    IndexBuffer* indices = strip();

    renderer.render(buffer, indices, appearance, 1.0f);
    // Marks the end of the first draw without clearing, because the push and pop counts below
    // cover both draws.
    const size_t mark = gl.size();
    renderer.render(buffer, indices, appearance, 1.0f);
    // Scale, bias and colour are sent with each draw, and the matrix stack is restored after it.
    // Pointers, textures and enable flags must come from the cache.
    const std::set<Fn> allowed = {Fn::ActiveTexture, Fn::MatrixMode, Fn::PushMatrix, Fn::PopMatrix,
                                  Fn::Translatef,    Fn::Scalef,     Fn::Color4f,    Fn::DrawArrays};
    for (size_t i = mark; i < gl.size(); ++i)
        EXPECT_TRUE(allowed.count(gl.calls()[i].function)) << gl.calls()[i].text();
    EXPECT_EQ(draws(mark), 1);
    EXPECT_EQ(gl.count(Fn::PushMatrix), 2 * 2);  // both texture units, both draws
    EXPECT_EQ(gl.count(Fn::PopMatrix), 2 * 2);
}

// The cut-off lies between 0.0039 and 0.004, around 1/256, one step of an 8-bit alpha. Thresholds
// are kept in 16.16 fixed point, so 0.004 becomes 262/65536, which is the 0.00399780273 in the
// expected text.
TEST_F(RendererTest, AlphaThresholdBelowOneStepTurnsTheTestOff) {
    struct Case {
        float threshold;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0.0f, {"Disable(GL_ALPHA_TEST)"}},
        {0.0039f, {"Disable(GL_ALPHA_TEST)"}},
        {0.004f, {"AlphaFunc(GL_GEQUAL, 0.00399780273)", "Enable(GL_ALPHA_TEST)"}},
        {0.5f, {"AlphaFunc(GL_GEQUAL, 0.5)", "Enable(GL_ALPHA_TEST)"}},
    };
    for (const Case& c : cases) {
        // A new mode for each case makes the renderer send the state again; a mode it had just
        // drawn with would come from the cache.
        CompositingMode* mode = held(new CompositingMode());
        mode->setAlphaThreshold(c.threshold);
        gl.clear();
        renderer.render(quad(), strip(), held(m3gtest::appearanceWith(mode)), 1.0f);
        // The AlphaFunc calls are collected first and the enable or disable calls after them, so
        // the expected lists follow this grouping and do not prove the order in the record.
        std::vector<std::string> alpha = callsOf(Fn::AlphaFunc);
        for (const std::string& call : gl.texts()) {
            if (call.find("GL_ALPHA_TEST") != std::string::npos) alpha.push_back(call);
        }
        EXPECT_EQ(alpha, c.expected) << c.threshold;
    }
}

// The second draw matters as much as the first: an appearance without a compositing mode must undo
// what the previous one set, or its depth, colour mask and blending state would leak into the next
// object.
TEST_F(RendererTest, CompositingModeBecomesGLStateAndNoModeRestoresTheDefaults) {
    CompositingMode* mode = held(m3gtest::blendingMode(CompositingMode::ALPHA));
    // The factor is 0 and only the units are set, which is already enough to switch the polygon
    // offset on.
    mode->setDepthOffset(0.0f, 1.0f);
    mode->setDepthTestEnable(false);
    mode->setDepthWriteEnable(false);
    mode->setAlphaWriteEnable(false);
    renderer.render(quad(), strip(), held(m3gtest::appearanceWith(mode)), 1.0f);
    EXPECT_TRUE(called("ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE)"));
    EXPECT_TRUE(called("PolygonOffset(0, 1)"));
    EXPECT_TRUE(called("Enable(GL_POLYGON_OFFSET_FILL)"));
    EXPECT_TRUE(called("Disable(GL_DEPTH_TEST)"));
    EXPECT_TRUE(called("DepthMask(GL_FALSE)"));
    EXPECT_TRUE(called("BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"));
    EXPECT_TRUE(called("Enable(GL_BLEND)"));

    const size_t mark = gl.size();
    renderer.render(quad(), strip(), held(m3gtest::appearanceWith()), 1.0f);
    std::vector<std::string> state;
    for (const std::string& call : gl.textsFrom(mark)) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (call.rfind("Enable", 0) == 0 || call.rfind("Disable", 0) == 0 ||
            call.rfind("DepthMask", 0) == 0 || call.rfind("ColorMask", 0) == 0)
            state.push_back(call);
        // Turning blending off is the last step of the compositing state. Stopping here keeps
        // later enable and disable calls, such as those for culling, out of the exact list below.
        if (call.rfind("Disable(GL_BLEND)", 0) == 0) break;
    }
    EXPECT_THAT(state, ElementsAre("Disable(GL_ALPHA_TEST)", "Disable(GL_POLYGON_OFFSET_FILL)",
                                   "Enable(GL_DEPTH_TEST)", "DepthMask(GL_TRUE)",
                                   "ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "Disable(GL_BLEND)"));
}

// REPLACE and a value outside the known ones both switch blending off and send no factors.
TEST_F(RendererTest, BlendingModesMapToTheirFactors) {
    struct Case {
        int blending;
        // Null means that blending is expected to be off.
        const char* expected;
    };
    const Case cases[] = {
        {CompositingMode::ALPHA, "BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"},
        {CompositingMode::ALPHA_ADD, "BlendFunc(GL_SRC_ALPHA, GL_ONE)"},
        {CompositingMode::MODULATE, "BlendFunc(GL_DST_COLOR, GL_ZERO)"},
        {CompositingMode::MODULATE_X2, "BlendFunc(GL_DST_COLOR, GL_SRC_COLOR)"},
        {CompositingMode::REPLACE, nullptr},
        {12345, nullptr},
    };
    for (const Case& c : cases) {
        gl.clear();
        renderer.render(quad(), strip(),
                        held(m3gtest::appearanceWith(held(m3gtest::blendingMode(c.blending)))), 1.0f);
        if (c.expected) {
            EXPECT_THAT(callsOf(Fn::BlendFunc), ElementsAre(c.expected));
            EXPECT_TRUE(called("Enable(GL_BLEND)"));
        } else {
            EXPECT_EQ(gl.count(Fn::BlendFunc), 0);
            EXPECT_TRUE(called("Disable(GL_BLEND)"));
        }
    }
}

// An appearance without a polygon mode gets back-face culling, smooth shading and
// counter-clockwise winding. Unknown shading and winding values, 999 here, fall back to the same
// defaults.
TEST_F(RendererTest, PolygonModeSetsCullingShadingAndWinding) {
    struct Case {
        int culling, shading, winding;
        // When false, the three numbers before it are not used.
        bool hasMode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0,
         0,
         0,
         false,
         {"Enable(GL_CULL_FACE)", "CullFace(GL_BACK)", "ShadeModel(GL_SMOOTH)", "FrontFace(GL_CCW)"}},
        {PolygonMode::CULL_FRONT,
         PolygonMode::SHADE_FLAT,
         PolygonMode::WINDING_CW,
         true,
         {"Enable(GL_CULL_FACE)", "CullFace(GL_FRONT)", "ShadeModel(GL_FLAT)", "FrontFace(GL_CW)"}},
        {PolygonMode::CULL_NONE,
         PolygonMode::SHADE_SMOOTH,
         PolygonMode::WINDING_CCW,
         true,
         {"Disable(GL_CULL_FACE)", "ShadeModel(GL_SMOOTH)", "FrontFace(GL_CCW)"}},
        {PolygonMode::CULL_BACK,
         999,
         999,
         true,
         {"Enable(GL_CULL_FACE)", "CullFace(GL_BACK)", "ShadeModel(GL_SMOOTH)", "FrontFace(GL_CCW)"}},
    };
    for (const Case& c : cases) {
        Appearance* appearance = held(m3gtest::appearanceWith());
        if (c.hasMode) {
            PolygonMode* mode = held(new PolygonMode());
            mode->setCulling(c.culling);
            mode->setShading(c.shading);
            mode->setWinding(c.winding);
            appearance->setPolygonMode(mode);
        } else {
            // The previous case left a mode in the cache: no mode differs from it.
            renderer.render(quad(), strip(), textured(nullptr), 1.0f);
            // Puts a mode into the cache, so that the appearance without one, drawn below, counts
            // as a change and has to send its defaults. Otherwise there would be nothing in the
            // record to compare.
            appearance->setPolygonMode(held(new PolygonMode()));
            renderer.render(quad(), strip(), appearance, 1.0f);
            appearance = held(m3gtest::appearanceWith());
        }
        gl.clear();
        renderer.render(quad(), strip(), appearance, 1.0f);
        std::vector<std::string> state;
        for (const std::string& call : gl.texts()) {
            // The search for CULL in capitals finds the enable and disable calls on GL_CULL_FACE
            // but not the CullFace call, which therefore has its own prefix test. With CULL_NONE
            // no CullFace call is expected.
            if (call.find("CULL") != std::string::npos || call.rfind("CullFace", 0) == 0 ||
                call.rfind("ShadeModel", 0) == 0 || call.rfind("FrontFace", 0) == 0)
                state.push_back(call);
        }
        EXPECT_EQ(state, c.expected) << c.culling;
    }
}

// Keeps two things apart: the fog parameters, sent when the fog object changes, and the GL_FOG
// switch, sent when the appearance changes.
TEST_F(RendererTest, FogIsSetUpOnceAndSwitchedPerAppearance) {
    Fog* linear = held(new Fog());
    linear->setLinear(2.0f, 8.0f);
    // Read as 0xAARRGGBB: red 0xFF gives 1, green 0x80 gives 128/255 = 0.501960814, and blue and
    // alpha give 0, as the expected colour shows.
    linear->setColor(0x00FF8000);
    Fog* exponential = held(new Fog());
    exponential->setMode(Fog::EXPONENTIAL);
    exponential->setDensity(0.25f);
    Appearance* a = held(m3gtest::appearanceWith());
    a->setFog(linear);
    Appearance* b = held(m3gtest::appearanceWith());
    // Shares the fog object with the first appearance, so drawing it must enable fog without
    // sending the parameters a second time.
    b->setFog(linear);
    Appearance* c = held(m3gtest::appearanceWith());
    c->setFog(exponential);
    Appearance* none = held(m3gtest::appearanceWith());

    renderer.render(quad(), strip(), a, 1.0f);
    EXPECT_THAT(callsOf(Fn::Fogx), ElementsAre("Fogx(GL_FOG_MODE, GL_LINEAR)"));
    EXPECT_THAT(callsOf(Fn::Fogfv), ElementsAre("Fogfv(GL_FOG_COLOR, [1 0.501960814 0 0])"));
    EXPECT_THAT(callsOf(Fn::Fogf),
                ElementsAre("Fogf(GL_FOG_START, 2)", "Fogf(GL_FOG_END, 8)", "Fogf(GL_FOG_DENSITY, 1)"));
    EXPECT_TRUE(called("Enable(GL_FOG)"));

    // Each draw from here on is judged from its own mark, since the record still contains the
    // calls of the earlier ones.
    size_t mark = gl.size();
    renderer.render(quad(), strip(), b, 1.0f);
    EXPECT_EQ(callsOf(Fn::Fogx, mark).size(), 0u);
    EXPECT_TRUE(called("Enable(GL_FOG)", mark));
    mark = gl.size();
    renderer.render(quad(), strip(), none, 1.0f);
    EXPECT_TRUE(called("Disable(GL_FOG)", mark));
    mark = gl.size();
    // Fog was off for the previous draw and the object is a different one, so the mode and the
    // density are sent again.
    renderer.render(quad(), strip(), c, 1.0f);
    EXPECT_THAT(callsOf(Fn::Fogx, mark), ElementsAre("Fogx(GL_FOG_MODE, GL_EXP)"));
    EXPECT_TRUE(called("Fogf(GL_FOG_DENSITY, 0.25)", mark));
}

// The image filter decides the magnification filter, while the minification filter in this set-up
// is GL_NEAREST although both filters are linear. IsSupersetOf looks for the calls in any order
// and ignores additional ones.
TEST_F(RendererTest, TextureSetUpMapsFiltersWrapAndFunction) {
    Image2D* image = held(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu}));
    Texture2D* texture = held(new Texture2D(image));
    texture->setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
    texture->setWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT);
    texture->setBlending(Texture2D::FUNC_DECAL);
    // GL matrices are stored column by column, so the x translation of 0.5 appears as the 13th
    // number of the loaded matrix.
    texture->setTranslation(0.5f, 0.0f, 0.0f);

    renderer.render(quad(), strip(), textured(texture), 1.0f);
    EXPECT_THAT(gl.texts(), ::testing::IsSupersetOf({
                                "ActiveTexture(GL_TEXTURE1)",
                                "Disable(GL_TEXTURE_2D)",
                                "ActiveTexture(GL_TEXTURE0)",
                                "MatrixMode(GL_TEXTURE)",
                                "LoadMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1])",
                                "GenTextures(1, 1)",
                                "BindTexture(GL_TEXTURE_2D, 1)",
                                "TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                                "TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)",
                                "TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)",
                                "TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                                "TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)",
                                "Enable(GL_TEXTURE_2D)",
                            }));

    // Each function value, an identity texture matrix loaded as identity.
    const std::pair<int, const char*> functions[] = {
        {Texture2D::FUNC_ADD, "GL_ADD"},
        {Texture2D::FUNC_BLEND, "GL_BLEND"},
        {Texture2D::FUNC_MODULATE, "GL_MODULATE"},
        {Texture2D::FUNC_REPLACE, "GL_REPLACE"},
        {77, "GL_REPLACE"},
    };
    for (const auto& [function, name] : functions) {
        // A new texture over the same image: the texture's state has to be set again, so the
        // environment mode shows up in the record. The unknown value 77 maps to GL_REPLACE.
        Texture2D* other = held(new Texture2D(image));
        other->setBlending(function);
        gl.clear();
        renderer.render(quad(), strip(), textured(other), 1.0f);
        EXPECT_THAT(callsOf(Fn::TexEnvx),
                    ElementsAre(std::string("TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, ") + name + ")"));
        // Without a transformation the matrix is reset by LoadIdentity, once, for the one unit in
        // use.
        EXPECT_EQ(gl.count(Fn::LoadMatrixf), 0);
        EXPECT_EQ(gl.count(Fn::LoadIdentity), 1);
    }
}

TEST_F(RendererTest, AUnitWhoseTextureHasNoImageIsTurnedOff) {
    Image2D* image = held(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu}));
    // Switches unit 0 on first, so that the draw below really has something to turn off.
    renderer.render(quad(), strip(), textured(held(new Texture2D(image))), 1.0f);
    gl.clear();
    renderer.render(quad(), strip(), textured(held(new Texture2D())), 1.0f);
    EXPECT_THAT(gl.texts(),
                ::testing::IsSupersetOf({"ActiveTexture(GL_TEXTURE0)", "Disable(GL_TEXTURE_2D)"}));
    EXPECT_FALSE(called("Enable(GL_TEXTURE_2D)"));
    // No image means there is no texture name to bind, so the unit must be disabled before any
    // binding happens.
    EXPECT_EQ(gl.count(Fn::BindTexture), 0);
}

// GL keeps the filter with the texture name, and the name belongs to the image, not to the
// Texture2D. Two textures over one image therefore share one setting, and the renderer must
// correct it whenever the other texture is drawn.
TEST_F(RendererTest, TwoTexturesSharingAnImageSwitchItsMagnificationFilter) {
    Image2D* image = held(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu}));
    Texture2D* nearest = held(new Texture2D(image));
    Texture2D* linear = held(new Texture2D(image));
    linear->setFiltering(Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_LINEAR);
    renderer.render(quad(), strip(), textured(nearest), 1.0f);
    // The upload with the nearest filter is already done, so the record below holds only the two
    // filter changes and no new texture name.
    gl.clear();
    renderer.render(quad(), strip(), textured(linear), 1.0f);
    renderer.render(quad(), strip(), textured(nearest), 1.0f);
    EXPECT_THAT(callsOf(Fn::TexParameteri),
                ElementsAre("TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                            "TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)"));
    EXPECT_EQ(gl.count(Fn::GenTextures), 0);
}

// An object made in the given storage, as an allocator reusing a freed address would make it,
// with one reference so that nothing deletes it; the test ends it with its destructor.
template <class T, class... Args>
T* makeAt(void* storage, Args... args) {
    // 1024 is the size of the buffer the test passes in; a larger type would be built past its
    // end, so it fails at compile time.
    static_assert(sizeof(T) <= 1024);
    T* object = new (storage) T(args...);
    object->_incRef();
    return object;
}

// A cache that compared addresses alone would take the new object for the old one and draw with
// stale state. Each section draws an object, destroys it, builds a different one at the same
// address and checks that the new one's state reaches GL. It covers an appearance, a texture, a
// compositing mode and a vertex buffer in turn.
TEST_F(RendererTest, AnObjectMadeWhereADestroyedOneWasIsSetUpAgain) {
    // Aligned for any ordinary type, as the four classes are built in it one after the other.
    alignas(std::max_align_t) unsigned char storage[1024];
    Image2D* first = held(m3gtest::rgbaImage(1, 1, {0xFF0000FFu}));
    Image2D* second = held(m3gtest::rgbaImage(1, 1, {0x00FF00FFu}));
    VertexBuffer* buffer = quad();
    IndexBuffer* indices = strip();

    Appearance* appearance = makeAt<Appearance>(storage);
    appearance->setTexture(0, held(new Texture2D(first)));
    renderer.render(buffer, indices, appearance, 1.0f);
    // Called by hand because the object lies in the stack buffer: delete would try to free that
    // memory. The bytes stay available for the next makeAt.
    appearance->~Appearance();
    appearance = makeAt<Appearance>(storage);
    appearance->setTexture(0, held(new Texture2D(second)));
    gl.clear();
    renderer.render(buffer, indices, appearance, 1.0f);
    // Exactly one new name: the second image has not been uploaded before. A count of 0 would mean
    // the draw used the state of the destroyed appearance.
    EXPECT_EQ(gl.count(Fn::GenTextures), 1) << "the new appearance's texture";
    appearance->~Appearance();

    Texture2D* texture = makeAt<Texture2D>(storage, first);
    Appearance* withTexture = textured(texture);
    renderer.render(buffer, indices, withTexture, 1.0f);
    // The appearance outlives the texture, so its slot is emptied first; otherwise it would later
    // release an object that no longer exists.
    withTexture->setTexture(0, nullptr);
    texture->~Texture2D();
    texture = makeAt<Texture2D>(storage, second);
    // The earlier texture was left at its default function, so GL_DECAL in the record can only
    // come from the new one.
    texture->setBlending(Texture2D::FUNC_DECAL);
    gl.clear();
    withTexture = textured(texture);
    renderer.render(buffer, indices, withTexture, 1.0f);
    EXPECT_TRUE(called("TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL)")) << "the new texture";
    withTexture->setTexture(0, nullptr);
    texture->~Texture2D();

    CompositingMode* mode = makeAt<CompositingMode>(storage);
    mode->setBlending(CompositingMode::ALPHA);
    Appearance* withMode = held(m3gtest::appearanceWith(mode));
    renderer.render(buffer, indices, withMode, 1.0f);
    withMode->setCompositingMode(nullptr);
    mode->~CompositingMode();
    // Left at its defaults, which do not blend, whereas the destroyed mode used ALPHA. Only a
    // proper set-up produces the disable call checked below.
    mode = makeAt<CompositingMode>(storage);
    withMode = held(m3gtest::appearanceWith(mode));
    gl.clear();
    renderer.render(buffer, indices, withMode, 1.0f);
    EXPECT_TRUE(called("Disable(GL_BLEND)")) << "the new compositing mode";
    withMode->setCompositingMode(nullptr);
    mode->~CompositingMode();

    VertexBuffer* vertices = makeAt<VertexBuffer>(storage);
    vertices->setPositions(m3gtest::floatArray(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}), 1.0f, nullptr);
    auto* triangle = held(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));
    renderer.render(vertices, triangle, nullptr, 1.0f);
    vertices->~VertexBuffer();
    vertices = makeAt<VertexBuffer>(storage);
    // The pointer is kept so that it can be compared with the address recorded by VertexPointer.
    // The array itself belongs to the vertex buffer.
    VertexArray* positions = m3gtest::floatArray(3, 3, {0, 0, 0, 2, 0, 0, 0, 2, 0});
    vertices->setPositions(positions, 1.0f, nullptr);
    gl.clear();
    renderer.render(vertices, triangle, nullptr, 1.0f);
    std::vector<const void*> pointers;
    for (const auto& call : gl.calls()) {
        if (call.function == Fn::VertexPointer) pointers.push_back(call.pointer);
    }
    EXPECT_THAT(pointers, ElementsAre(positions->getData())) << "the new vertex buffer's positions";
    vertices->~VertexBuffer();
}

// The level sent as GL level 0 is the first one within the size limit: from 2048 x 512 that is
// 1024 x 256, which leaves 11 of the 12 levels to send.
TEST_F(RendererTest, UploadOncePerImageFromTheFirstLevelThatFits) {
    auto* big = held(new Image2D(Image2D::RGB565, 2048, 512));
    // Sized by the image itself, so that commit receives exactly the amount of data it expects.
    std::vector<unsigned char> pixels(static_cast<size_t>(big->getPixelDataSize()), 0x80);
    big->commit(pixels.data(), static_cast<int>(pixels.size()));
    ASSERT_EQ(big->getNumMipMapLevels(), 12);
    Texture2D* texture = held(new Texture2D(big));

    renderer.render(quad(), strip(), textured(texture), 1.0f);
    const std::vector<std::string> uploads = callsOf(Fn::TexImage2D);
    ASSERT_EQ(uploads.size(), 11u);
    EXPECT_EQ(uploads[0],
              "TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1024, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, ptr)");
    EXPECT_EQ(uploads[10],
              "TexImage2D(GL_TEXTURE_2D, 10, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, ptr)");
    // One RGB565 pixel takes two bytes, so narrow rows are not padded to four. The alignment is
    // set once for the whole upload.
    EXPECT_THAT(callsOf(Fn::PixelStorei), ElementsAre("PixelStorei(GL_UNPACK_ALIGNMENT, 2)"));
    // The immutable image gave its pixels to GL.
    EXPECT_EQ(big->getLevelBufferCount(), 0);
    // The pixel buffers are gone, but the image still reports its levels, so the level count says
    // nothing about whether pixels are in memory.
    EXPECT_EQ(big->getNumMipMapLevels(), 12);
    EXPECT_NE(big->platformData.textureName, 0u);
    // The image carries the texture name and the hook that gives it up, so the GL texture lives as
    // long as the image and not as long as a Texture2D.
    EXPECT_EQ(big->platformData.destructorHook, &glesTextureDestructor);

    // Set up again on a fresh pass: bound, not uploaded.
    renderer.bind(1024, 600);
    gl.clear();
    renderer.render(quad(), strip(), textured(texture), 1.0f);
    EXPECT_EQ(gl.count(Fn::TexImage2D), 0);
    // bind makes the renderer forget what is currently set, so the texture is bound again, but the
    // name stored in the image spares it the upload.
    EXPECT_EQ(gl.count(Fn::BindTexture), 1);

    // A mutable image keeps its levels.
    auto* mutableImage = held(new Image2D(Image2D::LUMINANCE_ALPHA, 4, 2));
    gl.clear();
    renderer.render(quad(), strip(), textured(held(new Texture2D(mutableImage))), 1.0f);
    EXPECT_THAT(callsOf(Fn::TexImage2D),
                ElementsAre("TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 4, 2, 0, GL_LUMINANCE_ALPHA, "
                            "GL_UNSIGNED_BYTE, ptr)",
                            "TexImage2D(GL_TEXTURE_2D, 1, GL_LUMINANCE_ALPHA, 2, 1, 0, GL_LUMINANCE_ALPHA, "
                            "GL_UNSIGNED_BYTE, ptr)",
                            "TexImage2D(GL_TEXTURE_2D, 2, GL_LUMINANCE_ALPHA, 1, 1, 0, GL_LUMINANCE_ALPHA, "
                            "GL_UNSIGNED_BYTE, ptr)"));
    // 4 x 2, 2 x 1 and 1 x 1 make three levels. They stay in memory because the pixels of a
    // mutable image may still change.
    EXPECT_EQ(mutableImage->getLevelBufferCount(), 3);
}

// The count of texture bytes in GL: the levels an upload sent (not the ones too large for it),
// once per image, given back by the hook the image's destructor calls.
TEST_F(RendererTest, UploadedTextureBytesCountTheLevelsInGLUntilTheImageGoes) {
    // The counter is shared by the whole program and may already include images from elsewhere, so
    // the test works with differences.
    const long long before = uploadedTextureBytes();
    auto* image = held(new Image2D(Image2D::RGB565, 2048, 2));
    std::vector<unsigned char> pixels(static_cast<size_t>(image->getPixelDataSize()), 0x40);
    image->commit(pixels.data(), static_cast<int>(pixels.size()));
    Texture2D* texture = held(new Texture2D(image));

    renderer.render(quad(), strip(), textured(texture), 1.0f);
    // 1024 x 1 down to 1 x 1 at two bytes a pixel; the 2048 x 2 level stays out.
    EXPECT_EQ(uploadedTextureBytes() - before, 2 * (1024 + 512 + 256 + 128 + 64 + 32 + 16 + 8 + 4 + 2 + 1));
    renderer.bind(1024, 600);
    renderer.render(quad(), strip(), textured(texture), 1.0f);
    // 1024 + 512 + ... + 1 is 2047 pixels, or 4094 bytes. The second pass after bind finds the
    // image uploaded and must not count it again.
    EXPECT_EQ(uploadedTextureBytes() - before, 2 * 2047);

    // Called by hand, as the image's destructor would do. The second call must change nothing,
    // since the destructor itself calls the hook once more when the image is released.
    image->platformData.destructorHook(&image->platformData);
    EXPECT_EQ(uploadedTextureBytes(), before);
    image->platformData.destructorHook(&image->platformData);
    EXPECT_EQ(uploadedTextureBytes(), before);
}

// A missing format is no reason to skip the draw: the object appears without its texture, and the
// message is printed once per image, not once per frame.
TEST_F(RendererTest, CompressedImagesUploadOnlyWhenTheDriverOffersTheirFormat) {
    auto* atc = held(new Image2D(Image2D::ATC_RGB, 8, 8));
    std::vector<unsigned char> data(static_cast<size_t>(atc->getPixelDataSize()), 1);
    atc->commit(data.data(), static_cast<int>(data.size()));
    Texture2D* texture = held(new Texture2D(atc));

    testing::internal::CaptureStdout();
    renderer.render(quad(), strip(), textured(texture), 1.0f);
    // Makes the renderer set the texture up anew, so that a second message would appear if the
    // first had not been remembered.
    renderer.bind(1024, 600);
    renderer.render(quad(), strip(), textured(texture), 1.0f);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        printed,
        "Image2D: format 120 (8 x 8) needs a compressed texture format the driver does not offer; drawn "
        "without texture\n");
    // The format is checked before a name is generated, so a refused image leaves no texture
    // behind in GL.
    EXPECT_EQ(gl.count(Fn::GenTextures), 0);
    EXPECT_EQ(gl.count(Fn::CompressedTexImage2D), 0);
    EXPECT_FALSE(called("Enable(GL_TEXTURE_2D)"));

    // With the extension offered the levels go up compressed.
    gl.setExtensions("GL_OES_foo GL_IMG_texture_compression_pvrtc");
    testing::internal::CaptureStdout();
    // Changing the offered list has no effect until Init reads it. As PVRTC is now offered, the
    // output must not mention it as missing.
    OpenGLESExt::instance().Init();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), ::testing::Not(HasSubstr("pvrtc")));
    auto* pvrtc = held(new Image2D(Image2D::PVRTC4_RGBA, 32, 32));
    std::vector<unsigned char> blocks(static_cast<size_t>(pvrtc->getPixelDataSize()), 2);
    pvrtc->commit(blocks.data(), static_cast<int>(blocks.size()));
    gl.clear();
    renderer.render(quad(), strip(), textured(held(new Texture2D(pvrtc))), 1.0f);
    const std::vector<std::string> uploads = callsOf(Fn::CompressedTexImage2D);
    // 32, 16, 8, 4, 2 and 1 make six levels. At four bits a pixel the first takes 32 * 32 / 2 =
    // 512 bytes, and the last still takes 32, the least a level of this format can occupy.
    ASSERT_EQ(uploads.size(), 6u);
    EXPECT_EQ(uploads[0],
              "CompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32, 32, 0, "
              "512, ptr)");
    EXPECT_EQ(uploads[5],
              "CompressedTexImage2D(GL_TEXTURE_2D, 5, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 1, 1, 0, "
              "32, ptr)");
    EXPECT_TRUE(called("Enable(GL_TEXTURE_2D)"));
}

// Without set colours a buffer draws in white with the node's alpha. With a colour array the
// default colour is still sent, its own alpha multiplied by the node's.
TEST_F(RendererTest, DefaultColourCarriesTheNodeAlphaUnlessTheBufferHasColours) {
    VertexBuffer* plain = quad();
    renderer.render(plain, strip(), nullptr, 0.5f);
    EXPECT_THAT(callsOf(Fn::Color4f), ElementsAre("Color4f(1, 1, 1, 0.5)"));
    EXPECT_TRUE(called("DisableClientState(GL_COLOR_ARRAY)"));

    VertexBuffer* coloured = quad();
    // Read as 0xAARRGGBB: red 0x40 gives 64/255 = 0.25098, green 32/255 and blue 16/255. Alpha
    // 0x80 gives 128/255, which times the node's 0.5 is 0.25098.
    coloured->setDefaultColor(static_cast<int>(0x80402010u));
    auto* colours = new VertexArray(4, 4, VertexArray::BYTE);
    coloured->setColors(colours);
    gl.clear();
    renderer.render(coloured, strip(), nullptr, 0.5f);
    EXPECT_TRUE(called("EnableClientState(GL_COLOR_ARRAY)"));
    EXPECT_THAT(callsOf(Fn::ColorPointer), ElementsAre("ColorPointer(4, GL_UNSIGNED_BYTE, 4, ptr)"));
    // Both draws have a null appearance, so the second starts directly with the arrays of the new
    // buffer.
    EXPECT_EQ(gl.calls()[0].function, Fn::VertexPointer);
    EXPECT_THAT(callsOf(Fn::Color4f),
                ElementsAre("Color4f(0.250980407, 0.125490203, 0.0627451017, 0.250980407)"));
}

// The three arrays have types GL accepts, so their own memory is handed over without conversion.
// The strides follow from the layout: 3 shorts are 6 bytes, 3 bytes are 3, and 2 fixed values are
// 8.
TEST_F(RendererTest, ClientArraysPointAtTheArraysAndScaleAndBiasGoOnTheMatrices) {
    auto* buffer = held(new VertexBuffer());
    auto* positions = new VertexArray(3, 3, VertexArray::SHORT);
    const float bias[3] = {1.0f, 2.0f, 3.0f};
    // Translation is put on the matrix before scale, so a vertex is scaled first and shifted
    // afterwards: x = 4 becomes 4 * 0.5 + 1 = 3.
    buffer->setPositions(positions, 0.5f, bias);
    auto* normals = new VertexArray(3, 3, VertexArray::BYTE);
    buffer->setNormals(normals);
    auto* texcoords = new VertexArray(3, 2, VertexArray::FIXED);
    const float texBias[2] = {0.25f, 0.75f};
    buffer->setTexCoords(1, texcoords, 2.0f, texBias);
    auto* triangle = held(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));

    renderer.render(buffer, triangle, nullptr, 1.0f);
    // ElementsAre demands the complete sequence. The texture matrix of unit 1 is pushed before its
    // scale and bias and popped after the draw, so they do not reach the next object.
    EXPECT_THAT(gl.texts(),
                ElementsAre("VertexPointer(3, GL_SHORT, 6, ptr)", "DisableClientState(GL_COLOR_ARRAY)",
                            "Enable(GL_RESCALE_NORMAL)", "EnableClientState(GL_NORMAL_ARRAY)",
                            "NormalPointer(GL_BYTE, 3, ptr)", "ClientActiveTexture(GL_TEXTURE1)",
                            "EnableClientState(GL_TEXTURE_COORD_ARRAY)",
                            "TexCoordPointer(2, GL_FIXED, 8, ptr)", "ClientActiveTexture(GL_TEXTURE0)",
                            "DisableClientState(GL_TEXTURE_COORD_ARRAY)", "ActiveTexture(GL_TEXTURE1)",
                            "MatrixMode(GL_TEXTURE)", "PushMatrix()", "Translatef(0.25, 0.75, 0)",
                            "Scalef(2, 2, 2)", "MatrixMode(GL_MODELVIEW)", "Translatef(1, 2, 3)",
                            "Scalef(0.5, 0.5, 0.5)", "Color4f(1, 1, 1, 1)", "DrawArrays(GL_TRIANGLES, 0, 3)",
                            "ActiveTexture(GL_TEXTURE1)", "MatrixMode(GL_TEXTURE)", "PopMatrix()"));
    // The recorded text shows only ptr, so the addresses are compared separately. The indices 0, 4
    // and 7 are the positions of the three pointer calls in the list above and move with it.
    EXPECT_EQ(gl.calls()[0].pointer, positions->getData());
    EXPECT_EQ(gl.calls()[4].pointer, normals->getData());
    EXPECT_EQ(gl.calls()[7].pointer, texcoords->getData());
}

// Half floats and three-component byte colours have to be converted first. The copy belongs to the
// renderer's side, so it must notice when the source array changes afterwards.
TEST_F(RendererTest, ArraysGLCannotTakeDrawFromConvertedCopiesRefreshedWhenTheyChange) {
    auto* buffer = held(new VertexBuffer());
    auto* positions = new VertexArray(4, 3, VertexArray::HALF);
    // As half floats, 0x3C00 is 1 and 0x4000 is 2. The third value is written as a negative number
    // because 0xBC00 does not fit into a signed short.
    const short halves[12] = {0x3C00, 0x4000, -0x4400 /* 0xBC00: -1 */, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    positions->set(0, 4, halves);
    buffer->setPositions(positions, 1.0f, nullptr);
    auto* colours = new VertexArray(4, 3, VertexArray::BYTE);
    const signed char rgb[12] = {10, 20, 30, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    colours->set(0, 4, rgb);
    buffer->setColors(colours);
    IndexBuffer* indices = strip();

    renderer.render(buffer, indices, nullptr, 1.0f);
    ASSERT_THAT(callsOf(Fn::VertexPointer), ElementsAre("VertexPointer(3, GL_FLOAT, 12, ptr)"));
    ASSERT_THAT(callsOf(Fn::ColorPointer), ElementsAre("ColorPointer(4, GL_UNSIGNED_BYTE, 4, ptr)"));
    const float* xyz = nullptr;
    const unsigned char* rgba = nullptr;
    // Takes the addresses GL was given, so that the checks read the converted data itself.
    for (const gl::Call& call : gl.calls()) {
        if (call.function == Fn::VertexPointer) xyz = static_cast<const float*>(call.pointer);
        if (call.function == Fn::ColorPointer) rgba = static_cast<const unsigned char*>(call.pointer);
    }
    ASSERT_TRUE(xyz && rgba);
    EXPECT_EQ(xyz[0], 1.0f);
    EXPECT_EQ(xyz[1], 2.0f);
    EXPECT_EQ(xyz[2], -1.0f);
    // Three colour bytes become four with an alpha of 255. The fourth input byte, -1, is red 255
    // of the second vertex, because the bytes are read as unsigned.
    EXPECT_THAT(std::vector<int>(rgba, rgba + 8), ElementsAre(10, 20, 30, 255, 255, 0, 0, 255));

    // Drawn again unchanged: no pointer calls. After a write the copy follows.
    gl.clear();
    renderer.render(buffer, indices, nullptr, 1.0f);
    EXPECT_EQ(gl.count(Fn::ColorPointer), 0);
    const signed char blue[3] = {0, 0, 100};
    // Overwrites one vertex, the one at index 1, leaving the array object and its address
    // unchanged. Only its contents can tell the renderer that the copy is out of date.
    colours->set(1, 1, blue);
    gl.clear();
    renderer.render(buffer, indices, nullptr, 1.0f);
    // Byte 6 is the blue of the second vertex. It is read through the pointer from the first draw,
    // so the copy must have been refreshed in place.
    EXPECT_EQ(rgba[4 + 2], 100);
    EXPECT_EQ(draws(), 1);

    // SHORT colours become floats, 0..65535 onto 0..1.
    auto* shortColours = new VertexArray(4, 4, VertexArray::SHORT);
    // Read as unsigned: -1 is 65535 and becomes 1.0, and -32768 is 32768 and becomes slightly more
    // than one half. The remaining twelve channels are 0.
    const short channels[16] = {-1, 0, 32767, -32768};
    shortColours->set(0, 4, channels);
    auto* other = held(new VertexBuffer());
    other->setPositions(m3gtest::floatArray(4, 3, {}), 1.0f, nullptr);
    other->setColors(shortColours);
    gl.clear();
    renderer.render(other, indices, nullptr, 1.0f);
    ASSERT_THAT(callsOf(Fn::ColorPointer), ElementsAre("ColorPointer(4, GL_FLOAT, 16, ptr)"));
    const float* floats = nullptr;
    for (const gl::Call& call : gl.calls()) {
        if (call.function == Fn::ColorPointer) floats = static_cast<const float*>(call.pointer);
    }
    EXPECT_FLOAT_EQ(floats[0], 1.0f);
    EXPECT_FLOAT_EQ(floats[1], 0.0f);
    EXPECT_FLOAT_EQ(floats[2], 32767.0f / 65535.0f);
    EXPECT_FLOAT_EQ(floats[3], 32768.0f / 65535.0f);
}

// An unusable normal or colour array is switched off and the object is drawn without it. Positions
// are different: without them there is nothing to draw, so the whole call ends early.
TEST_F(RendererTest, ArraysOfComponentCountsGLDoesNotTakeAreLeftOut) {
    auto* buffer = held(new VertexBuffer());
    buffer->setPositions(m3gtest::floatArray(4, 3, {}), 1.0f, nullptr);
    buffer->setNormals(m3gtest::floatArray(4, 2, {}));
    buffer->setColors(m3gtest::floatArray(4, 2, {}));
    renderer.render(buffer, strip(), nullptr, 1.0f);
    EXPECT_TRUE(called("DisableClientState(GL_NORMAL_ARRAY)"));
    EXPECT_TRUE(called("DisableClientState(GL_COLOR_ARRAY)"));
    EXPECT_EQ(draws(), 1);

    // Positions GL cannot take draw nothing.
    auto* flat = held(new VertexBuffer());
    // One component per position is too few for GL.
    flat->setPositions(m3gtest::floatArray(4, 1, {}), 1.0f, nullptr);
    gl.clear();
    renderer.render(flat, strip(), nullptr, 1.0f);
    EXPECT_EQ(gl.count(Fn::VertexPointer), 0);
    EXPECT_EQ(draws(), 0);
    gl.clear();
    // A null vertex buffer is treated like one without usable positions: no draw and no crash.
    renderer.render(nullptr, strip(), nullptr, 1.0f);
    EXPECT_EQ(draws(), 0);
}

// Implicit buffers become DrawArrays calls and explicit ones DrawElements calls, with one call per
// strip. With strips of 4 and 3 starting at vertex 10, the second call starts at 14.
TEST_F(RendererTest, DrawCallsFollowTheIndexBuffer) {
    auto* buffer = held(new VertexBuffer());
    // Twenty vertices cover the largest range in the table, 10 + 4 + 3 = 17, so no case is dropped
    // by the bounds check.
    buffer->setPositions(m3gtest::floatArray(20, 3, {}), 1.0f, nullptr);
    struct Case {
        IndexBuffer* indices;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {new IndexBuffer(IndexBuffer::TRIANGLES, m3gtest::ints({4, 3}), 10),
         {"DrawArrays(GL_TRIANGLE_STRIP, 10, 4)", "DrawArrays(GL_TRIANGLE_STRIP, 14, 3)"}},
        {new IndexBuffer(IndexBuffer::TRIANGLES, 2, 1), {"DrawArrays(GL_TRIANGLES, 1, 6)"}},
        {new IndexBuffer(IndexBuffer::LINES, 3, 0), {"DrawArrays(GL_LINES, 0, 6)"}},
        {new IndexBuffer(IndexBuffer::LINES, m3gtest::ints({2, 3}), 0),
         {"DrawArrays(GL_LINE_STRIP, 0, 2)", "DrawArrays(GL_LINE_STRIP, 2, 3)"}},
        {new IndexBuffer(0, 5, 0), {"DrawArrays(GL_POINTS, 0, 5)"}},
        {new IndexBuffer(IndexBuffer::TRIANGLES, 1, m3gtest::ints({3, 2, 1})),
         {"DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, ptr)"}},
        {new IndexBuffer(IndexBuffer::TRIANGLES, m3gtest::ints({3, 4}), m3gtest::ints({0, 1, 2, 5, 6, 7, 8})),
         {"DrawElements(GL_TRIANGLE_STRIP, 3, GL_UNSIGNED_SHORT, ptr)",
          "DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, ptr)"}},
    };
    for (const Case& c : cases) {
        // The table creates the buffers without an owner; this gives each one to the fixture,
        // which releases it at the end.
        held(c.indices);
        gl.clear();
        renderer.render(buffer, c.indices, nullptr, 1.0f);
        std::vector<std::string> drawn;
        std::vector<const void*> pointers;
        for (const gl::Call& call : gl.calls()) {
            if (call.function == Fn::DrawArrays || call.function == Fn::DrawElements) {
                drawn.push_back(call.text());
                pointers.push_back(call.pointer);
            }
        }
        EXPECT_EQ(drawn, c.expected);
        // Explicit strips take their slices of the indices.
        if (c.indices->firstIndex < 0 && c.indices->stripLengths.length == 2) {
            // The first strip uses three indices, so the second must start three elements further
            // on. A negative first index marks an explicit buffer, which leaves only the last case
            // here.
            EXPECT_EQ(pointers[0], c.indices->indices.elements());
            EXPECT_EQ(pointers[1], c.indices->indices.elements() + 3);
        }
    }
}

// GL reads client arrays without knowing their length, so the renderer must compare the range of a
// draw with the shortest array in use. Reaching the end exactly is allowed: two triangles from
// vertex 2 use 2 + 6 = 8 of 8 vertices, while starting at 3 would need 9.
TEST_F(RendererTest, ASubmeshThatWouldReadOutsideItsMemoryIsNotDrawn) {
    auto* buffer = held(new VertexBuffer());
    buffer->setPositions(m3gtest::floatArray(8, 3, {}), 1.0f, nullptr);
    auto* shortColours = held(new VertexBuffer());
    shortColours->setPositions(m3gtest::floatArray(8, 3, {}), 1.0f, nullptr);
    // Five colours for eight positions: one triangle from vertex 2 ends at 5 and is drawn, but two
    // triangles from vertex 0 need 6 and are refused.
    shortColours->setColors(new VertexArray(5, 4, VertexArray::BYTE));  // fewer than the positions
    auto* shortTexcoords = held(new VertexBuffer());
    shortTexcoords->setPositions(m3gtest::floatArray(8, 3, {}), 1.0f, nullptr);
    // Only two texture coordinates, fewer than a single triangle needs, so even the smallest draw
    // has to be skipped.
    shortTexcoords->setTexCoords(1, new VertexArray(2, 2, VertexArray::HALF), 1.0f, nullptr);
    struct Case {
        const char* name;
        VertexBuffer* vertices;
        IndexBuffer* indices;
        bool drawn;
    };
    const Case cases[] = {
        {"implicit within", buffer, new IndexBuffer(IndexBuffer::TRIANGLES, 2, 2), true},
        {"implicit past the vertices", buffer, new IndexBuffer(IndexBuffer::TRIANGLES, 2, 3), false},
        {"implicit strips past the vertices", buffer,
         new IndexBuffer(IndexBuffer::TRIANGLES, m3gtest::ints({4, 3}), 2), false},
        {"negative primitive count", buffer, new IndexBuffer(IndexBuffer::TRIANGLES, -1, 0), false},
        {"explicit index at the vertex count", buffer,
         new IndexBuffer(IndexBuffer::TRIANGLES, 1, m3gtest::ints({0, 1, 8})), false},
        {"explicit within", buffer, new IndexBuffer(IndexBuffer::TRIANGLES, 1, m3gtest::ints({0, 1, 7})),
         true},
        {"primitives past the indices", buffer,
         new IndexBuffer(IndexBuffer::TRIANGLES, 2, m3gtest::ints({0, 1, 2})), false},
        {"strips past the indices", buffer,
         new IndexBuffer(IndexBuffer::TRIANGLES, m3gtest::ints({3, 3}), m3gtest::ints({0, 1, 2, 3, 4})),
         false},
        {"colour array shorter than the draw", shortColours, new IndexBuffer(IndexBuffer::TRIANGLES, 2, 0),
         false},
        {"colour array long enough", shortColours, new IndexBuffer(IndexBuffer::TRIANGLES, 1, 2), true},
        {"texture coordinates shorter", shortTexcoords, new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0), false},
        {"null index buffer", buffer, nullptr, false},
    };
    for (const Case& c : cases) {
        // The last case has no index buffer, so there is nothing to hand over.
        if (c.indices) held(c.indices);
        gl.clear();
        renderer.render(c.vertices, c.indices, nullptr, 1.0f);
        EXPECT_EQ(draws(), c.drawn ? 1 : 0) << c.name;
        // A skipped draw leaves the matrix stacks as they were.
        EXPECT_EQ(gl.count(Fn::PushMatrix), gl.count(Fn::PopMatrix)) << c.name;
    }
}

// No matrix palette is offered here, so the renderer computes the positions itself: scale and bias
// first, then the weighted sum of the bone transforms.
TEST_F(RendererTest, SoftwareSkinningPlacesEachVertexByItsWeightedBones) {
    auto* buffer = held(new VertexBuffer());
    const float bias[3] = {0.0f, 1.0f, 0.0f};
    buffer->setPositions(m3gtest::floatArray(3, 3, {1, 0, 0, 2, 0, 0, 3, 0, 0}), 2.0f, bias);
    auto* boneIndices = held(new VertexArray(3, 2, VertexArray::BYTE));
    // Two bone indices per vertex, matched with two weights. The index 9 is outside the two
    // transforms and must be ignored, not used to read past the array.
    const signed char bones[6] = {0, 1, 1, 0, 9, 0};  // the third vertex names a bone that does not exist
    boneIndices->set(0, 3, bones);
    auto* boneWeights = held(m3gtest::floatArray(3, 2, {0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f}));
    midp::array<Transform*> transforms(2);
    Transform shift;
    shift.postTranslate(10.0f, 0.0f, 0.0f);
    Transform identity;
    // The array holds pointers to transforms on the stack, so both have to stay in scope until the
    // draw is over.
    transforms[0] = &identity;
    transforms[1] = &shift;
    auto* triangle = held(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));

    renderer.render(buffer, boneIndices, boneWeights, transforms, triangle, nullptr, 1.0f);
    const std::vector<std::string> pointers = callsOf(Fn::VertexPointer);
    // The buffer's own positions are set first and the skinned ones after them, so the last
    // VertexPointer call is the one the draw uses. A stride of 0 means tightly packed.
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[1], "VertexPointer(3, GL_FLOAT, 0, ptr)");
    const float* skinned = nullptr;
    for (const gl::Call& call : gl.calls()) {
        if (call.function == Fn::VertexPointer) skinned = static_cast<const float*>(call.pointer);
    }
    ASSERT_NE(skinned, nullptr);
    // (2, 1, 0) half by each bone; (4, 1, 0) by bone 1; (6, 1, 0) by no bone at all.
    EXPECT_THAT(std::vector<float>(skinned, skinned + 9), ElementsAre(7, 1, 0, 14, 1, 0, 0, 0, 0));
    // The scale and bias were applied to the skinned positions, not on the matrix.
    EXPECT_EQ(gl.count(Fn::Translatef), 0);
    EXPECT_EQ(draws(), 1);

    // A plain draw of the same buffer points GL at its own positions again.
    gl.clear();
    // The vertex buffer is the same as before, but GL still points at the skinned positions.
    // Skinning must therefore invalidate the cached buffer, or this draw would show the skinned
    // shape.
    renderer.render(buffer, triangle, nullptr, 1.0f);
    ASSERT_EQ(gl.calls()[0].function, Fn::VertexPointer);
    EXPECT_EQ(gl.calls()[0].pointer, buffer->getPositions(static_cast<float*>(nullptr))->getData());
}

// With the extension present and enough palette entries, GL does the skinning. Too many bones lead
// back to the software path, and each way out of palette drawing has to switch the palette mode
// off.
TEST_F(RendererTest, SkinningUsesTheMatrixPaletteWhenOneIsOffered) {
    gl.setExtensions("GL_OES_matrix_palette");
    OpenGLESExt::instance().Init();
    ASSERT_TRUE(OpenGLESExt::instance().hasMatrixPalette());
    // Set directly, so that the test decides whether the two bones fit: they do with 4 entries and
    // do not with 1.
    renderer.paletteSize = 4;
    VertexBuffer* buffer = quad();
    auto* boneIndices = held(new VertexArray(4, 1, VertexArray::BYTE));
    auto* boneWeights = held(m3gtest::floatArray(4, 1, {1, 1, 1, 1}));
    midp::array<Transform*> transforms(2);
    Transform a;
    Transform b;
    transforms[0] = &a;
    transforms[1] = &b;

    renderer.render(buffer, boneIndices, boneWeights, transforms, strip(), nullptr, 1.0f);
    EXPECT_TRUE(called("Enable(GL_MATRIX_PALETTE_OES)"));
    EXPECT_THAT(callsOf(Fn::MatrixIndexPointerOES),
                ElementsAre("MatrixIndexPointerOES(1, GL_UNSIGNED_BYTE, 1, ptr)"));
    EXPECT_THAT(callsOf(Fn::WeightPointerOES), ElementsAre("WeightPointerOES(1, GL_FLOAT, 4, ptr)"));
    EXPECT_THAT(callsOf(Fn::CurrentPaletteMatrixOES),
                ElementsAre("CurrentPaletteMatrixOES(0)", "CurrentPaletteMatrixOES(1)"));
    // One load for each of the two bones, each after the palette entry has been selected.
    EXPECT_EQ(gl.count(Fn::LoadPaletteFromModelViewMatrixOES), 2);
    EXPECT_EQ(draws(), 1);

    // More bones than the palette holds: skinned in software.
    renderer.paletteSize = 1;
    midp::array<Transform*> more(2);
    more[0] = &a;
    more[1] = &b;
    const size_t mark = gl.size();
    renderer.render(buffer, boneIndices, boneWeights, more, strip(), nullptr, 1.0f);
    EXPECT_EQ(callsOf(Fn::CurrentPaletteMatrixOES, mark).size(), 0u);
    // The last vertex pointer has a stride of 0, the mark of positions skinned in software.
    EXPECT_EQ(callsOf(Fn::VertexPointer, mark).back(), "VertexPointer(3, GL_FLOAT, 0, ptr)");
    // The previous draw left palette mode on. If it stayed on, GL would transform the already
    // skinned positions a second time.
    EXPECT_TRUE(called("Disable(GL_MATRIX_PALETTE_OES)", mark));

    // A plain draw after a palette draw turns the palette off.
    renderer.paletteSize = 4;
    // Turns the palette on again, so that the plain draw below has something to switch off.
    renderer.render(buffer, boneIndices, boneWeights, transforms, strip(), nullptr, 1.0f);
    const size_t plain = gl.size();
    renderer.render(buffer, strip(), nullptr, 1.0f);
    EXPECT_TRUE(called("Disable(GL_MATRIX_PALETTE_OES)", plain));
}

// A plain substring search would accept GL_EXT_multi_draw_arrays, because the offered list
// contains a longer name that begins with it. A name must match from one space to the next.
TEST(OpenGLESExtension, NamesMatchWholeTokens) {
    gl::Recorder gl;
    gl.setExtensions("GL_OES_draw_texture GL_EXT_multi_draw_arrays_x GL_OES_matrix_palette");
    EXPECT_TRUE(OpenGLESExt::IsGLExtensionSupported("GL_OES_draw_texture"));
    EXPECT_TRUE(OpenGLESExt::IsGLExtensionSupported("GL_OES_matrix_palette"));
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported("GL_EXT_multi_draw_arrays"));
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported("GL_OES_draw"));
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported("texture"));
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported(""));
    // Two names joined by a space are refused although both are offered, since a single name
    // cannot contain a space.
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported("GL_OES_draw_texture GL_OES_matrix_palette"));
    EXPECT_FALSE(OpenGLESExt::IsGLExtensionSupported(nullptr));
}

// Init can run repeatedly on the shared instance and must follow the list as it is at that moment,
// including dropping entries fetched earlier.
TEST(OpenGLESExtension, InitFetchesTheEntriesOfOfferedExtensionsAndReportsWhatIsMissing) {
    gl::Recorder gl;
    gl.setExtensions("GL_OES_matrix_palette GL_AMD_compressed_ATC_texture");
    OpenGLESExt& extensions = OpenGLESExt::instance();
    testing::internal::CaptureStdout();
    extensions.Init();
    // An exact comparison: the missing GL_OES_draw_texture is not mentioned, although its entry
    // below is null.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GL_IMG_texture_compression_pvrtc is not offered: PVRTC images are drawn without texture\n");
    EXPECT_TRUE(extensions.hasMatrixPalette());
    EXPECT_TRUE(extensions.hasATCTextures());
    EXPECT_FALSE(extensions.hasPVRTCTextures());
    // An entry is available only if its extension is offered. A missing extension and an unknown
    // name both give null, so callers need a check before the call.
    EXPECT_NE(extensions.entry("glCurrentPaletteMatrixOES"), nullptr);
    EXPECT_EQ(extensions.entry("glDrawTexiOES"), nullptr);
    EXPECT_EQ(extensions.entry("glNoSuchEntry"), nullptr);
    EXPECT_STREQ(OpenGLESExt::entryName(35), "glMultiDrawElementsEXT");
    // Index 35 holds the last name, and the index after it yields null instead of reading on.
    EXPECT_EQ(OpenGLESExt::entryName(36), nullptr);

    gl.setExtensions("");
    testing::internal::CaptureStdout();
    extensions.Init();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed,
                HasSubstr("GL_OES_matrix_palette is not offered: skinned meshes are skinned in software\n"));
    EXPECT_THAT(printed, HasSubstr("GL_AMD_compressed_ATC_texture is not offered"));
    // This entry was found after the first Init, so a null here shows that the second one cleared
    // it.
    EXPECT_EQ(extensions.entry("glCurrentPaletteMatrixOES"), nullptr);
}

}  // namespace

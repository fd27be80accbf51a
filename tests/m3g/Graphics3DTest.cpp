// Graphics3D against the recording GL: targets and renderers, viewport, camera, clear, and the
// collection and order of the render queue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "m3g/OpenGLESRenderer.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace {

using namespace m3g;
using m3gtest::RecordingTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Fn = m3g::gl::Function;

using Graphics3DTargets = RecordingTest;

// With no target bound there is no renderer, so the calls may only store their values. The camera
// read at the end is the world's and not the one given to setCamera: rendering a world makes its
// active camera the current one, even when nothing is drawn.
TEST_F(Graphics3DTargets, BeforeTheFirstBindNothingReachesGLButTheValuesAreKept) {
    World* world = held(m3gtest::worldWithCamera(0xFF0000FF));
    world->addChild(idMesh(1, m3gtest::appearanceWith()));

    g3d->setViewport(10, 20, 300, 200);
    g3d->setCamera(camera, nullptr);
    g3d->clear(nullptr);
    g3d->render(world);
    // The cast chooses the overload that takes a node and a transform over the one that takes a
    // world.
    g3d->render(static_cast<const Node*>(world), nullptr);
    g3d->releaseTarget();

    EXPECT_EQ(gl.total(), 0);
    EXPECT_EQ(g3d->getRenderer(), nullptr);
    EXPECT_EQ(g3d->getViewportX(), 10);
    EXPECT_EQ(g3d->getViewportY(), 20);
    EXPECT_EQ(g3d->getViewportWidth(), 300);
    EXPECT_EQ(g3d->getViewportHeight(), 200);
    EXPECT_EQ(g3d->getCamera(nullptr), world->getActiveCamera());
}

TEST_F(Graphics3DTargets, BindSetsAKnownStateAndReleaseHandsTheTargetBackTo2D) {
    // The flag has to be clear at the start, or finding it set after the release would prove
    // nothing.
    ASSERT_FALSE(target->isBindPending());
    const int references = target->getRefCount();

    g3d->bindTarget(target);
    EXPECT_EQ(g3d->getTarget(), target);
    EXPECT_EQ(g3d->getHints(), Graphics3D::DEPTH_BUFFER_HINT);
    EXPECT_EQ(target->getRefCount(), references + 1);
    // ElementsAre fixes the exact list and order of calls. Texture unit 1 is reset before unit 0,
    // so that unit 0 is left active for both server and client state, and the matrix mode ends on
    // projection. Code that relies on this state after a bind breaks if the order changes.
    EXPECT_THAT(
        gl.texts(),
        ElementsAre(
            "Enable(GL_DEPTH_TEST)", "DepthMask(GL_TRUE)", "Disable(GL_LIGHTING)", "Disable(GL_FOG)",
            "DisableClientState(GL_NORMAL_ARRAY)", "DisableClientState(GL_COLOR_ARRAY)",
            "EnableClientState(GL_VERTEX_ARRAY)", "Disable(GL_SCISSOR_TEST)", "Disable(GL_BLEND)",
            "Disable(GL_ALPHA_TEST)", "Disable(GL_POLYGON_OFFSET_FILL)",
            "ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)", "Enable(GL_CULL_FACE)", "CullFace(GL_BACK)",
            "MatrixMode(GL_TEXTURE)", "ActiveTexture(GL_TEXTURE1)", "Disable(GL_TEXTURE_2D)",
            "LoadIdentity()", "TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)",
            "ClientActiveTexture(GL_TEXTURE1)", "DisableClientState(GL_TEXTURE_COORD_ARRAY)",
            "ActiveTexture(GL_TEXTURE0)", "Disable(GL_TEXTURE_2D)", "LoadIdentity()",
            "TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)", "ClientActiveTexture(GL_TEXTURE0)",
            "DisableClientState(GL_TEXTURE_COORD_ARRAY)", "MatrixMode(GL_PROJECTION)", "LoadIdentity()"));
    auto* renderer = static_cast<OpenGLESRenderer*>(g3d->getRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getWidth(), 1024);
    EXPECT_EQ(renderer->getHeight(), 600);

    // Releasing gives back the reference taken by the bind and marks the target as needing a bind
    // of its own before 2D drawing goes on.
    g3d->releaseTarget();
    EXPECT_EQ(g3d->getTarget(), nullptr);
    EXPECT_TRUE(target->isBindPending());
    EXPECT_EQ(target->getRefCount(), references);
}

TEST_F(Graphics3DTargets, ANullTargetKeepsTheBoundOneAndEachTargetGetsOneRenderer) {
    g3d->bindTarget(target);
    Renderer* first = g3d->getRenderer();
    g3d->bindTarget(nullptr);
    EXPECT_EQ(g3d->getTarget(), target);

    auto* other = held(new midp::GraphicsIPhoneGLES(nullptr));
    // The second argument asks for a depth buffer and is merged into the hints: true adds
    // DEPTH_BUFFER_HINT to the 4, while the false further down leaves the 4 alone.
    g3d->bindTarget(other, true, 4);
    EXPECT_EQ(g3d->getHints(), 4 | Graphics3D::DEPTH_BUFFER_HINT);
    Renderer* second = g3d->getRenderer();
    EXPECT_NE(second, first);
    g3d->bindTarget(target, false, 4);
    EXPECT_EQ(g3d->getHints(), 4);
    // Binding the first target again finds its renderer instead of making a third, even though the
    // hints differ.
    EXPECT_EQ(g3d->getRenderer(), first);
    EXPECT_EQ(g3d->getRendererCount(), 2);

    // While nothing is bound the renderer added last answers.
    g3d->releaseTarget();
    EXPECT_EQ(g3d->getRenderer(), second);
}

// Binds forty targets in turn, then visits them backwards, so that a lookup that only remembers
// the latest renderer or runs out of room would fail.
TEST_F(Graphics3DTargets, ManyTargetsKeepTheirOwnRenderers) {
    std::vector<midp::GraphicsIPhoneGLES*> targets;
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 40; ++i) {
        targets.push_back(held(new midp::GraphicsIPhoneGLES(nullptr)));
        g3d->bindTarget(targets.back());
        renderers.push_back(g3d->getRenderer());
    }
    // The index is signed because the loop counts down past 0; an unsigned one would never end it.
    // Hence the casts below.
    for (int i = 39; i >= 0; --i) {
        g3d->bindTarget(targets[static_cast<size_t>(i)]);
        EXPECT_EQ(g3d->getRenderer(), renderers[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(g3d->getRendererCount(), 40);
}

TEST_F(Graphics3DTargets, ViewportTurnsYBottomUpAndStillActsAfterRelease) {
    g3d->bindTarget(target);
    gl.clear();
    g3d->setViewport(0, 0, 100, 50);
    g3d->releaseTarget();
    // GL measures y from the bottom of the 600 pixel high surface: 600 - 100 - 300 = 200 here, and
    // 600 - 0 - 50 = 550 for the call above. After the release the call still reaches the renderer
    // added last.
    g3d->setViewport(5, 100, 200, 300);
    EXPECT_THAT(callsOf(Fn::Viewport),
                ElementsAre("Viewport(0, 550, 100, 50)", "Viewport(5, 200, 200, 300)"));
}

TEST_F(Graphics3DTargets, QueuedTextureNamesAreDeletedAtTheNextBindLastQueuedFirst) {
    g3d->bindTarget(target);  // empties the queue
    gl.clear();
    g3d->bindTarget(target);
    EXPECT_EQ(gl.count(Fn::DeleteTextures), 0);

    // Names are only queued here, and 0, which names no texture in GL, is dropped. The next bind
    // deletes the others from the end of the queue: 9, 8, 7.
    glesRemoveTexture(7);
    glesRemoveTexture(0);
    glesRemoveTexture(8);
    glesRemoveTexture(9);
    EXPECT_EQ(gl.count(Fn::DeleteTextures), 0);
    g3d->bindTarget(target);
    EXPECT_THAT(callsOf(Fn::DeleteTextures),
                ElementsAre("DeleteTextures(1, 9)", "DeleteTextures(1, 8)", "DeleteTextures(1, 7)"));
    EXPECT_EQ(glesRemovedTextureCount(), 0);
}

TEST_F(Graphics3DTargets, ClassDescriptors) {
    midp::Class* g3dClass = g3d->getClass();
    // The test takes a reference to the class before using it and gives it back with DECREF at the
    // end. The string from getName belongs to the caller, which deletes it.
    g3dClass->_incRef();
    midp::String* name = g3dClass->getName();
    EXPECT_STREQ(name->c_str(), "javax.microedition.m3g.Graphics3D");
    delete name;
    EXPECT_EQ(g3dClass->newInstance(), nullptr);
    midp::DECREF(g3dClass);

    g3d->bindTarget(target);
    midp::Class* rendererClass = g3d->getRenderer()->getClass();
    rendererClass->_incRef();
    name = rendererClass->getName();
    EXPECT_STREQ(name->c_str(), "javax.microedition.m3g.renderer.Renderer");
    delete name;
    EXPECT_EQ(rendererClass->newInstance(), nullptr);
    midp::DECREF(rendererClass);
}

TEST(Graphics3DInstance, IsOneForTheProcess) {
    Graphics3D* instance = Graphics3D::getInstance();
    EXPECT_NE(dynamic_cast<Graphics3DIPhone*>(instance), nullptr);
    EXPECT_EQ(Graphics3D::getInstance(), instance);
    EXPECT_EQ(instance->getRefCount(), 1);
}

using Graphics3DCamera = RecordingTest;

TEST_F(Graphics3DCamera, SetCameraLoadsTheProjectionAndTheInverseCameraTransform) {
    g3d->bindTarget(target);
    // A parallel camera keeps the numbers simple, but the projection is compared with what the
    // camera itself reports, so this test depends on the path to GL and not on the projection
    // formula.
    camera->setParallel(2.0f, 2.0f, 1.0f, 3.0f);
    camera->setScope(6);
    Transform place;
    place.postTranslate(1.0f, 2.0f, 3.0f);
    gl.clear();
    g3d->setCamera(camera, &place);

    Transform projection;
    camera->getProjection(&projection);
    ASSERT_EQ(gl.size(), 4u);
    EXPECT_EQ(gl.calls()[0].text(), "MatrixMode(GL_PROJECTION)");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(gl.calls()[1].value(c * 4 + r), projection.matrix[r * 4 + c]);
    }
    EXPECT_EQ(gl.calls()[2].text(), "MatrixMode(GL_MODELVIEW)");
    // The view matrix is the inverse of the camera's place: a camera at (1, 2, 3) moves the scene
    // by (-1, -2, -3), found in the last column.
    EXPECT_EQ(gl.calls()[3].text(), "LoadMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 -1 -2 -3 1])");

    Transform out;
    EXPECT_EQ(g3d->getCamera(&out), camera);
    // getCamera hands back the transform as it was given, not the inverse that was loaded.
    EXPECT_FLOAT_EQ(out.matrix[3], 1.0f);

    // Without a camera and transform: identity matrices.
    gl.clear();
    g3d->setCamera(nullptr, nullptr);
    EXPECT_THAT(gl.texts(),
                ElementsAre("MatrixMode(GL_PROJECTION)", "LoadMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])",
                            "MatrixMode(GL_MODELVIEW)", "LoadMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])"));
}

using Graphics3DClear = RecordingTest;

// Each background switches colour and depth clearing separately, and the mask passed to Clear must
// follow. With no background at all, both buffers are cleared, the colour to opaque black.
TEST_F(Graphics3DClear, ClearsPerTheBackgroundAndNothingOnAnEmptyViewport) {
    auto* colourOnly = held(new Background());
    colourOnly->setColor(static_cast<int>(0x80FF0000u));
    colourOnly->setDepthClearEnable(false);
    auto* nothing = held(new Background());
    nothing->setColorClearEnable(false);
    nothing->setDepthClearEnable(false);
    auto* depthOnly = held(new Background());
    depthOnly->setColorClearEnable(false);

    beginPass();
    g3d->clear(nullptr);
    EXPECT_THAT(since(0),
                ElementsAre("ClearColorx(0, 0, 0, 65536)", "ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)",
                            "DepthMask(GL_TRUE)", "Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"));
    gl.clear();
    g3d->clear(colourOnly);
    // The colour is ARGB and the arguments are 16.16 in the order red, green, blue, alpha. Red
    // 0xFF gives 65536; alpha 0x80 is 128/255 of 65536, about 32896.5, and arrives as 32896.
    EXPECT_THAT(callsOf(Fn::ClearColorx), ElementsAre("ClearColorx(65536, 0, 0, 32896)"));
    EXPECT_THAT(callsOf(Fn::Clear), ElementsAre("Clear(GL_COLOR_BUFFER_BIT)"));
    gl.clear();
    g3d->clear(nothing);
    EXPECT_EQ(gl.total(), 0);
    g3d->clear(depthOnly);
    EXPECT_THAT(callsOf(Fn::Clear), ElementsAre("Clear(GL_DEPTH_BUFFER_BIT)"));

    gl.clear();
    // Zero width and zero height are tried separately, since either one alone makes the viewport
    // empty. Only Clear is counted, because setViewport may make GL calls of its own.
    g3d->setViewport(0, 0, 0, 600);
    g3d->clear(nullptr);
    g3d->setViewport(0, 0, 1024, 0);
    g3d->clear(nullptr);
    EXPECT_EQ(gl.count(Fn::Clear), 0);
}

// GL applies the depth and colour masks to clears as well, so a clear after a draw that masked its
// writes has to open them first. The next draw uses the same mode and must close them again, which
// fails if the renderer still believes its old mask is in force.
TEST_F(Graphics3DClear, ClearsWhatTheLastDrawMaskedAndTheNextDrawMasksAgain) {
    CompositingMode* noWrites = held(new CompositingMode());
    noWrites->setDepthWriteEnable(false);
    noWrites->setColorWriteEnable(false);
    Mesh* mesh = held(idMesh(1, m3gtest::appearanceWith(noWrites)));

    beginPass();
    g3d->render(mesh, nullptr);
    EXPECT_THAT(callsOf(Fn::DepthMask), ElementsAre("DepthMask(GL_FALSE)"));
    // Marks the end of the first draw, so that the later checks look only at the clear and the
    // second draw.
    const size_t mark = gl.size();
    g3d->clear(nullptr);
    g3d->render(mesh, nullptr);
    EXPECT_THAT(callsOf(Fn::DepthMask, mark), ElementsAre("DepthMask(GL_TRUE)", "DepthMask(GL_FALSE)"));
    // Only colour writing was turned off in the mode. Alpha writing has its own switch and stays
    // on, which is why the last flag is still true.
    EXPECT_THAT(callsOf(Fn::ColorMask, mark),
                ElementsAre("ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)",
                            "ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE)"));
}

using Graphics3DWorld = RecordingTest;

// Without a path from the camera to the world there is no view to draw from, so the whole render
// is dropped, including the clear. The same holds for a world with no active camera and for a null
// world.
TEST_F(Graphics3DWorld, ACameraOutsideTheWorldNeitherDrawsNorClears) {
    World* world = held(new World());
    world->addChild(idMesh(1, m3gtest::appearanceWith()));
    world->setActiveCamera(camera);  // not in the world's tree
    beginPass();
    g3d->render(world);
    EXPECT_EQ(gl.total(), 0);

    world->setActiveCamera(nullptr);
    g3d->render(world);
    g3d->render(static_cast<const World*>(nullptr));
    EXPECT_EQ(gl.total(), 0);
}

TEST_F(Graphics3DWorld, AWorldWithoutBackgroundClearsToOpaqueBlackWithDepth) {
    World* world = held(new World());
    auto* worldCamera = new Camera();
    world->addChild(worldCamera);
    world->setActiveCamera(worldCamera);
    world->addChild(idMesh(1, m3gtest::appearanceWith()));
    worldCamera->setTranslation(0.0f, 0.0f, 5.0f);
    world->setTranslation(100.0f, 0.0f, 0.0f);  // the world's own transform is not applied

    beginPass();
    g3d->render(world);
    const std::vector<std::string> calls = since(0);
    ASSERT_GE(calls.size(), 10u);
    // The first four calls set up the camera, and the fourth loads the view matrix. It holds only
    // the inverse of the camera's z of 5; had the world's translation counted, 100 would show up
    // in it.
    EXPECT_EQ(calls[3], "LoadMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0 0 -5 1])");
    EXPECT_THAT(callsOf(Fn::ClearColorx), ElementsAre("ClearColorx(0, 0, 0, 65536)"));
    EXPECT_THAT(callsOf(Fn::Clear), ElementsAre("Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"));
    EXPECT_THAT(drawnIds(), ElementsAre(1));
    Transform out;
    g3d->getCamera(&out);
    // The stored camera transform is the camera's place in the world, so z is +5 here and -5 in
    // the matrix above.
    EXPECT_FLOAT_EQ(out.matrix[11], 5.0f);
}

using Graphics3DQueue = RecordingTest;

// The layer decides first, so mesh 4 is drawn before everything else although it is blended.
// Within a layer REPLACE comes before blending: 2 and 6 before 1 in layer 0, and 5 before 3 in
// layer 1. The meshes are added in a different order, so drawing them as they come would fail.
TEST_F(Graphics3DQueue, LayersFirstThenReplaceBeforeBlended) {
    World* world = held(m3gtest::worldWithCamera(0));
    CompositingMode* alpha = held(m3gtest::blendingMode(CompositingMode::ALPHA));
    CompositingMode* add = held(m3gtest::blendingMode(CompositingMode::ALPHA_ADD));
    CompositingMode* replace = held(m3gtest::blendingMode(CompositingMode::REPLACE));
    world->addChild(idMesh(1, m3gtest::appearanceWith(alpha, 0)));    // blended, layer 0
    world->addChild(idMesh(2, m3gtest::appearanceWith(nullptr, 0)));  // no mode: REPLACE
    world->addChild(idMesh(3, m3gtest::appearanceWith(add, 1)));      // blended, layer 1
    world->addChild(idMesh(4, m3gtest::appearanceWith(alpha, -1)));   // blended, layer -1
    world->addChild(idMesh(5, m3gtest::appearanceWith(replace, 1)));  // REPLACE, layer 1
    world->addChild(idMesh(6, m3gtest::appearanceWith(replace, 0)));  // REPLACE, layer 0

    beginPass();
    g3d->render(world);
    const std::vector<int> ids = drawnIds();
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[0], 4);
    // Meshes 2 and 6 share a layer and both replace, one with no mode and one with an explicit
    // one. Their order relative to each other is left open.
    EXPECT_THAT(std::vector<int>(ids.begin() + 1, ids.begin() + 3), ::testing::UnorderedElementsAre(2, 6));
    EXPECT_EQ(ids[3], 1);
    EXPECT_EQ(ids[4], 5);
    EXPECT_EQ(ids[5], 3);
}

TEST_F(Graphics3DQueue, EqualStateIsGroupedSoEachTextureIsSetUpOnce) {
    Image2D* image = held(m3gtest::rgbaImage(1, 1, {0xFF0000FFu}));
    // Two textures over one image: the GL texture is created once for the image, while the
    // environment is set once for each texture. Drawn unsorted, the alternating textures would
    // need six setups instead of two.
    Texture2D* textures[2] = {held(new Texture2D(image)), held(new Texture2D(image))};
    World* world = held(m3gtest::worldWithCamera(0));
    // Six appearances alternating between two textures: sorted, each texture is set up once.
    for (int i = 0; i < 6; ++i) {
        Appearance* appearance = m3gtest::appearanceWith();
        appearance->setTexture(0, textures[i % 2]);
        world->addChild(idMesh(i + 1, appearance));
    }
    beginPass();
    g3d->render(world);
    EXPECT_EQ(drawnIds().size(), 6u);
    EXPECT_EQ(gl.count(Fn::TexEnvx), 2);
    EXPECT_EQ(gl.count(Fn::GenTextures), 1);
}

// A mesh is drawn when its scope and the camera's share a bit and neither it nor a group above it
// is switched off. Meshes 5 and 6 sit in the same visible group to show that a disabled mesh does
// not hide its neighbour.
TEST_F(Graphics3DQueue, ScopeEnableAndSubmeshRules) {
    World* world = held(m3gtest::worldWithCamera(0));
    Mesh* inScope = idMesh(1, m3gtest::appearanceWith());
    inScope->setScope(2);
    Mesh* outOfScope = idMesh(2, m3gtest::appearanceWith());
    outOfScope->setScope(8);
    Mesh* noScope = idMesh(3, m3gtest::appearanceWith());
    noScope->setScope(0);
    auto* hidden = new Group();
    hidden->addChild(idMesh(4, m3gtest::appearanceWith()));
    // Turning off the group hides mesh 4, which is itself still enabled.
    hidden->setRenderingEnable(false);
    auto* shown = new Group();
    Mesh* disabled = idMesh(5, m3gtest::appearanceWith());
    disabled->setRenderingEnable(false);
    shown->addChild(disabled);
    shown->addChild(idMesh(6, m3gtest::appearanceWith()));
    // Three submeshes, the second without appearance.
    midp::array<IndexBuffer*> submeshes(3);
    midp::array<Appearance*> appearances(3);
    for (int i = 0; i < 3; ++i) submeshes[i] = m3gtest::quadStrip();
    appearances[0] = m3gtest::appearanceWith(nullptr, 0);
    appearances[2] = m3gtest::appearanceWith(nullptr, 1);
    VertexBuffer* buffer = m3gtest::quadBuffer(-1, -1, 1, 1, -10);
    // The mesh number travels in the low byte of the default colour, so this mesh counts as 7. It
    // appears twice below, once for each submesh with an appearance; the middle one is skipped.
    buffer->setDefaultColor(static_cast<int>(0xFF000007u));
    auto* threeSubmeshes = new Mesh(buffer, submeshes, appearances);
    for (Node* node :
         std::initializer_list<Node*>{inScope, outOfScope, noScope, hidden, shown, threeSubmeshes})
        world->addChild(node);

    // Scope 3 has bits 1 and 2: mesh 1 with scope 2 matches, mesh 2 with scope 8 does not, and
    // mesh 3 with scope 0 can match no camera.
    world->getActiveCamera()->setScope(3);
    beginPass();
    g3d->render(world);
    EXPECT_THAT(drawnIds(), ::testing::UnorderedElementsAre(1, 6, 7, 7));

    // A camera of scope -1 draws every mesh whose scope is not 0.
    world->getActiveCamera()->setScope(-1);
    gl.clear();
    g3d->render(world);
    EXPECT_THAT(drawnIds(), ::testing::UnorderedElementsAre(1, 2, 6, 7, 7));
}

TEST_F(Graphics3DQueue, WorldTransformsComeFromTheArgumentAndTheChildrenNotTheRoot) {
    auto* root = held(new Group());
    root->setTranslation(100.0f, 0.0f, 0.0f);  // ignored: the argument stands for it
    auto* left = new Group();
    left->setTranslation(1.0f, 0.0f, 0.0f);
    auto* right = new Group();
    right->setTranslation(0.0f, 2.0f, 0.0f);
    Mesh* mesh = idMesh(1, m3gtest::appearanceWith());
    mesh->setTranslation(0.0f, 0.0f, 3.0f);
    mesh->setAlphaFactor(1.0f);
    left->addChild(mesh);
    // The same mesh reached twice: a duplicate shares its buffers, so compare by place.
    right->addChild(static_cast<Node*>(mesh->duplicate()));
    right->setAlphaFactor(0.5f);
    root->addChild(left);
    root->addChild(right);
    Transform base;
    base.postTranslate(0.0f, 0.0f, -20.0f);

    beginPass();
    // The model matrices are argument x group x mesh. The left one adds (0, 0, -20), (1, 0, 0) and
    // (0, 0, 3) to (1, 0, -17), and the right one gives (0, 2, -17). The root's 100 must appear in
    // neither.
    g3d->render(root, &base);
    const std::vector<std::string> models = callsOf(Fn::MultMatrixf);
    EXPECT_THAT(models, ::testing::UnorderedElementsAre("MultMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 1 0 -17 1])",
                                                        "MultMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0 2 -17 1])"));
    // The group's alpha factor does not reach its mesh.
    for (const std::string& colour : callsOf(Fn::Color4f))
        EXPECT_EQ(colour, "Color4f(0, 0, 0.00392156886, 1)");

    // Without a transform the children's own transforms place them.
    gl.clear();
    // The left group is now the root, so its own x of 1 is ignored and only the mesh's z of 3 is
    // left.
    g3d->render(left, nullptr);
    EXPECT_THAT(callsOf(Fn::MultMatrixf), ElementsAre("MultMatrixf([1 0 0 0 0 1 0 0 0 0 1 0 0 0 3 1])"));
}

TEST_F(Graphics3DQueue, ImmediateRenderTestsTheScopeAndPushesTheModelTransform) {
    Mesh* mesh = held(idMesh(1, m3gtest::appearanceWith()));
    camera->setScope(4);
    beginPass();
    Transform model;
    model.postScale(2.0f, 2.0f, 2.0f);
    // Scope 1 shares no bit with the camera's 4, so nothing reaches GL, not even a matrix call.
    // Scope 6 in the next render contains the 4 and is drawn.
    g3d->render(mesh->getVertexBuffer(), mesh->getIndexBuffer(0), mesh->getAppearance(0), &model, 1, 1.0f);
    EXPECT_EQ(gl.total(), 0);
    g3d->render(mesh->getVertexBuffer(), mesh->getIndexBuffer(0), mesh->getAppearance(0), &model, 6, 0.5f);
    const std::vector<std::string> calls = since(0);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "MatrixMode(GL_MODELVIEW)");
    EXPECT_EQ(calls[1], "PushMatrix()");
    EXPECT_EQ(calls[2], "MultMatrixf([2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1])");
    // The closing PopMatrix removes the model transform, so the camera's view matrix is back in
    // place for the next draw.
    EXPECT_EQ(calls.back(), "PopMatrix()");
    // The last argument of render is an alpha factor: the mesh's opaque colour goes out with alpha
    // 0.5. The blue value is mesh number 1 as 1/255.
    EXPECT_THAT(callsOf(Fn::Color4f), ElementsAre("Color4f(0, 0, 0.00392156886, 0.5)"));
}

}  // namespace

// The touch button: its quads, its press and click rules and its text.
#include "framework/UIButton.h"

#include "framework/QuadEffectManager.h"
#include "framework/Scene.h"
#include "framework/SceneEngine.h"
#include "framework/WidgetEngine.h"
#include "m3g/Mesh.h"
#include "media/MediaManager.h"

namespace {

// Keeps up to three quads in the engine's quad layer in step with one position and one press
// state. init builds the icon and backing, and setDownState must follow it to add the highlight.
// Touches then go through processPointer, which tests the backing, switches between idle and
// pressed, and plays the click. Text is not part of the quads: render draws it and picks its font
// from the highlight's visibility. Positions and sizes are held in 16.16 pixels, and finish gives
// the quads back.
constexpr int ONE = 65536;
constexpr int QUAD_SCOPE = 1;
constexpr int TEXT_ANCHOR = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// The front end's paint, spoiler and wheel pages.
bool partsPage(int state) {
    return state == 33 || state == 34 || state == 37;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and finish may run
// repeatedly. The node leaves the layer first because it is reached through the mesh that is then
// deleted.
void freeQuad(QuadEffectManager* quads, QuadMesh*& mesh) {
    if (mesh == nullptr) return;
    quads->removeRawChild(mesh->m_node);
    delete mesh;
    mesh = nullptr;
}

void showQuad(QuadMesh* mesh, bool visible) {
    if (mesh != nullptr) mesh->m_node->setRenderingEnable(visible);
}

}  // namespace

UIButton::~UIButton() {
    finish();
}

QuadMesh* UIButton::makeQuad(int image, int width, int height, int layer, float rotation) {
    if (image == -1) return nullptr;
    QuadMesh* mesh = m_quads->createMesh(image, layer);
    if (mesh == nullptr) return nullptr;
    mesh->m_node->setScope(QUAD_SCOPE);
    mesh->m_scope = QUAD_SCOPE;
    mesh->m_x = m_x;
    mesh->m_y = m_y;
    mesh->m_width = width * ONE;
    mesh->m_height = height * ONE;
    // Degrees in 16.16: 90.0f becomes 5898240.
    mesh->m_rotation = static_cast<int>(rotation * ONE);
    m_quads->updateMesh(mesh);
    return mesh;
}

void UIButton::init(int x, int y, int iconImage, int iconW, int iconH, int backingImage, int backingW,
                    int backingH, int text1, int text2, int text1Y, int text2Y, int fontIdle, int fontPressed,
                    float rotation, int textX) {
    m_quads = &framework::engineQuadLayer(framework::engineInstance());
    // Quads of an earlier build are released before their pointers are overwritten below.
    if (m_iconMesh != nullptr || m_downMesh != nullptr || m_backingMesh != nullptr) finish();
    // Here -1 means keep the old text, whereas setText stores -1 as given and so clears a line.
    if (text1 != -1) m_text1 = text1;
    if (text2 != -1) m_text2 = text2;
    m_fontIdle = fontIdle;
    m_fontPressed = fontPressed;
    m_text1Y = text1Y;
    m_text2Y = text2Y;
    m_textX = textX;
    m_iconImage = iconImage;
    m_iconWidth = iconW * ONE;
    m_iconHeight = iconH * ONE;
    m_backingImage = backingImage;
    m_backingWidth = backingW * ONE;
    m_backingHeight = backingH * ONE;
    m_x = x * ONE;
    m_y = y * ONE;
    m_iconMesh = makeQuad(iconImage, iconW, iconH, LAYER_ICON, rotation);
    m_backingMesh = makeQuad(backingImage, backingW, backingH, LAYER_BACKING, rotation);
    m_state = STATE_IDLE;
    m_initialised = true;
    setVisible(true);
}

void UIButton::setDownState(int image, int w, int h, float rotation) {
    if (!m_initialised) return;
    // The old highlight goes first, so a repeated call replaces it instead of adding a second one.
    freeQuad(m_quads, m_downMesh);
    m_downImage = image;
    m_downWidth = w * ONE;
    m_downHeight = h * ONE;
    m_downMesh = makeQuad(image, w, h, LAYER_HIGHLIGHT, rotation);
    showQuad(m_downMesh, false);
}

bool UIButton::highlightShown() const {
    return m_downMesh != nullptr && m_downMesh->m_node->renderingEnabled;
}

int UIButton::processPointer(int kind, int x, int y, int, int, int marginX, int marginY) {
    if (!m_initialised) return 0;
    // Only the backing counts for the hit; a larger highlight or icon does not widen the area.
    const bool hit = m_quads->isPointWithinMesh(m_backingMesh, x, y, marginX, marginY);
    if (m_state == STATE_IDLE && kind == 0) {
        if (!hit) return 0;
        m_state = STATE_PRESSED;
        showQuad(m_downMesh, true);
        return 1;
    }
    // A release ends the press wherever it lands, but off the backing it returns 0 without a
    // sound. Moves never change the state.
    if (m_state != STATE_IDLE && kind == 2) {
        showQuad(m_downMesh, false);
        m_state = STATE_IDLE;
        if (!hit) return 0;
        AppEngine* engine = framework::engineInstance();
        Scene* menu = framework::engineSceneMenu(engine);
        const int sound =
            menu != nullptr && partsPage(frontEndSceneMenuState(menu)) ? SOUND_CLICK_PARTS : SOUND_CLICK;
        if (MediaManager* media = framework::engineMediaManager(engine)) {
            media->stopMedia(Scene::SOUND_GROUP, sound);
            media->playMedia(Scene::SOUND_GROUP, sound, Scene::SOUND_VOLUME);
        }
        return 1;
    }
    return 0;
}

void UIButton::render(midp::Graphics* g) {
    if (!m_initialised) return;
    AppEngine* engine = framework::engineInstance();
    if (m_text1 < 0 || framework::engineGetStringLength(engine, m_text1) == 0) return;
    // Without a highlight quad the pressed font is the only one used.
    const int font = m_downMesh == nullptr || highlightShown() ? m_fontPressed : m_fontIdle;
    const int x = (m_x >> 16) + m_textX;
    framework::engineDrawString(engine, g, m_text1, font, x, (m_y >> 16) + m_text1Y, TEXT_ANCHOR);
    // The second line depends on the first: an empty first text has already returned above.
    if (m_text2 >= 0 && framework::engineGetStringLength(engine, m_text2) != 0) {
        framework::engineDrawString(engine, g, m_text2, font, x, (m_y >> 16) + m_text2Y, TEXT_ANCHOR);
    }
}

void UIButton::reset() {
    if (!m_initialised) return;
    showQuad(m_downMesh, false);
    m_state = STATE_IDLE;
}

void UIButton::setVisible(bool visible) {
    showQuad(m_iconMesh, visible);
    showQuad(m_backingMesh, visible);
    showQuad(m_downMesh, visible);
}

void UIButton::finish() {
    if (m_quads != nullptr) {
        freeQuad(m_quads, m_iconMesh);
        freeQuad(m_quads, m_downMesh);
        freeQuad(m_quads, m_backingMesh);
    }
    // From here processPointer, render, reset and setDownState do nothing until the next init.
    m_initialised = false;
}

void UIButton::setText(int text1, int text2) {
    m_text1 = text1;
    m_text2 = text2;
}

// The scope is kept both in the mesh and on its node, so both are written. Quads made later by
// init or setDownState start at QUAD_SCOPE again.
void UIButton::setScope(int scope) {
    for (QuadMesh* mesh : {m_iconMesh, m_downMesh, m_backingMesh}) {
        if (mesh == nullptr) continue;
        mesh->m_scope = scope;
        mesh->m_node->setScope(scope);
    }
}

void UIButton::setBackingAlpha(float alpha) {
    if (m_backingMesh == nullptr) return;
    m_backingMesh->m_alpha = static_cast<int>(alpha * ONE);
    m_quads->updateMesh(m_backingMesh);
}

// Takes 16.16 values and stores them unshifted, unlike init, which shifts whole pixels.
void UIButton::setPosition(int x, int y) {
    m_x = x;
    m_y = y;
    for (QuadMesh* mesh : {m_iconMesh, m_downMesh, m_backingMesh}) {
        if (mesh == nullptr) continue;
        mesh->m_x = x;
        mesh->m_y = y;
        m_quads->updateMesh(mesh);
    }
}

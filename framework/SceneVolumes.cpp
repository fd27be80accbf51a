// The volume screen: two horizontal touch sliders, music above sound effects, over one x range.
// A touch down inside either band takes its slider; the holding touch then sets the volume by its
// x, in whichever band it has moved to, until it is released.
#include <algorithm>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/Scene.h"
#include "framework/WidgetEngine.h"

namespace {

constexpr int VOLUME_GROUP = 58;  // the screen's quads
constexpr int TITLE_GROUP = 59;   // the title bar: while it shows, group 58 stays
constexpr int VOLUME_ANIM = 130;  // opens the screen forwards, closes it in reverse
constexpr int MUSIC_BAR_MESH = 439;
constexpr int MUSIC_FILL_MESH = 441;
constexpr int EFFECTS_BAR_MESH = 442;
constexpr int EFFECTS_FILL_MESH = 444;
constexpr int FILL_SCOPE = 0x2000;
constexpr int FILL_STEPS = 20;  // the fills move in steps of 5 %

constexpr int TEXT_TITLE = 87;
constexpr int TEXT_SUBTITLE = 24;
constexpr int TEXT_EFFECTS = 454;
constexpr int TEXT_MUSIC = 455;
constexpr int LABEL_FONT = 12;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

constexpr int SOUND_RELEASE_EFFECTS = 23;  // a sample of the new effects volume

constexpr int POINTER_DOWN = 0;
constexpr int POINTER_MOVE = 1;
constexpr int POINTER_UP = 2;

}  // namespace

void Scene::initVolumesState() {
    m_volumePointerId = -1;
    QuadEffectManager& quads = framework::engineQuadLayer(m_engine);
    quads.setGroupVisible(VOLUME_GROUP, true);
    quads.playAnim(VOLUME_ANIM, QuadEffectManager::QUAD_PLAY_RESTART);
    framework::engineInitTitle(m_engine, TEXT_TITLE, TEXT_SUBTITLE);
}

void Scene::processPointerVolumes(int kind, int x, int y, int id) {
    const bool held = m_volumePointerId != -1;
    const bool inside = x >= m_volumeLeft && x <= m_volumeRight && y >= m_volumeTop && y <= m_volumeBottom;
    switch (kind) {
        case POINTER_DOWN:
        case POINTER_MOVE:
            if (held ? id == m_volumePointerId && kind == POINTER_MOVE : inside) {
                // The holding touch is followed wherever it goes; the band it is over picks the slider.
                m_volumePointerId = id;
                m_volumeDragX = x;
                m_volumeIsEffects = y >= m_volumeMid;
            }
            break;
        case POINTER_UP:
            if (!held || id != m_volumePointerId) break;
            m_volumePointerId = -1;
            if (m_volumeIsEffects) playInterfaceSound(SOUND_RELEASE_EFFECTS);
            break;
        default:
            break;
    }
}

void Scene::updateVolumes(int dt) {
    framework::engineUpdateTitle(m_engine, dt);
    QuadEffectManager& quads = framework::engineQuadLayer(m_engine);
    if (AnimPlayerQuad* anim = quads.getAnim(VOLUME_ANIM); anim != nullptr && anim->m_playing) {
        anim->update(dt);
        // Closed: the reverse run ended on keyframe 0.
        if (!anim->m_playing && anim->getCurrentKeyframe() == 0 && !quads.getGroupVisible(TITLE_GROUP)) {
            quads.setGroupVisible(VOLUME_GROUP, false);
        }
    }
    if (m_volumePointerId == -1) return;
    const float v = std::clamp(
        static_cast<float>(m_volumeDragX - m_volumeLeft) / static_cast<float>(m_volumeRight - m_volumeLeft),
        0.0f, 1.0f);
    // A finger resting on a slider would otherwise rewrite the settings store every frame.
    if (m_volumeIsEffects) {
        if (v == framework::engineGetSoundVolume(m_engine)) return;
        framework::engineSetSoundVolume(m_engine, v);
    } else {
        if (v == framework::engineGetMusicVolume(m_engine)) return;
        framework::engineSetMusicVolume(m_engine, v);
    }
    framework::engineSaveSettings(m_engine);
}

void Scene::renderVolumes(midp::Graphics* g) {
    QuadEffectManager& quads = framework::engineQuadLayer(m_engine);
    quads.render(g);
    framework::engineRenderTitle(m_engine, g);

    const int step = (m_volumeRight - m_volumeLeft) / FILL_STEPS;
    const int h = quads.getMeshHeight(MUSIC_FILL_MESH);
    // A fill shows its picture from the bar's left end up to the volume's width.
    const auto fill = [&](float volume, int barMesh, int fillMesh) {
        const int width = step * static_cast<int>(volume * FILL_STEPS);
        if (width <= 0) return;
        quads.setMeshVisible(fillMesh, true);
        quads.renderClipped(g, FILL_SCOPE, m_volumeLeft, quads.getMeshY(barMesh) - h / 2, width, h);
        quads.setMeshVisible(fillMesh, false);
    };
    fill(framework::engineGetSoundVolume(m_engine), EFFECTS_BAR_MESH, EFFECTS_FILL_MESH);
    fill(framework::engineGetMusicVolume(m_engine), MUSIC_BAR_MESH, MUSIC_FILL_MESH);

    // No labels while the screen opens or closes.
    const AnimPlayerQuad* anim = quads.getAnim(VOLUME_ANIM);
    if (anim != nullptr && anim->m_playing) return;
    const int labelX = framework::engineCanvasWidth() * 162 / 480;
    framework::engineDrawString(m_engine, g, TEXT_EFFECTS, LABEL_FONT, labelX,
                                quads.getMeshY(EFFECTS_BAR_MESH), ANCHOR_CENTRE);
    framework::engineDrawString(m_engine, g, TEXT_MUSIC, LABEL_FONT, labelX, quads.getMeshY(MUSIC_BAR_MESH),
                                ANCHOR_CENTRE);
}

void Scene::clearVolumesState() {
    framework::engineQuadLayer(m_engine).playAnimReverse(VOLUME_ANIM, 0);
    framework::engineClearTitle(m_engine);
}

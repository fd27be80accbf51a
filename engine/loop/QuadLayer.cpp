// Reading the quad layer at the start: quads.bin is every screen's interface, so a file the game
// cannot draw its screens from ends the start.

#include <cstdio>

#include "engine/loop/AppEngine.h"

namespace {

constexpr int RESOURCE_QUADS = 63;
// The records the game's code addresses by number: groups up to the career map's 82-85, meshes up
// to the race's heads-up display at 469, quad animations up to 132. A file with fewer would leave
// screens without their quads and states waiting on animations that do not exist.
constexpr int GROUPS_ADDRESSED = 86;
constexpr int MESHES_ADDRESSED = 470;
constexpr int ANIMATIONS_ADDRESSED = 133;

}  // namespace

bool AppEngine::loadQuadLayer() {
    if (!m_quads.loadQuadData(m_resourceManager.loadBinaryFile(RESOURCE_QUADS))) return false;
    const int groups = m_quads.groups().length;
    const int meshes = m_quads.meshes().length;
    const int animations = m_quads.m_anims.length;
    if (groups >= GROUPS_ADDRESSED && meshes >= MESHES_ADDRESSED && animations >= ANIMATIONS_ADDRESSED)
        return true;
    std::fprintf(
        stderr,
        "quads.bin: refused: %d groups, %d meshes and %d animations, fewer than the %d, %d and %d the "
        "game addresses\n",
        groups, meshes, animations, GROUPS_ADDRESSED, MESHES_ADDRESSED, ANIMATIONS_ADDRESSED);
    return false;
}

// The places where the screen shows something a player can touch: the quad layer's meshes the last
// paint drew (the soft keys among them), offered to input scripts that tap what the game shows.

#include <utility>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEngine.h"
#include "platform/screen/Screen.h"

namespace {

// Meshes smaller than this on either side (lines, dots) are not offered as places.
constexpr int MIN_PLACE_PIXELS = 8;

void placesOfTheEngine(std::vector<std::pair<int, int>>& places) {
    if (const AppEngine* engine = AppEngine::getCanvas()) engine->drawnPlaces(places);
}

}  // namespace

void AppEngine::drawnPlaces(std::vector<std::pair<int, int>>& places) const {
    const int scopes = m_quads.drawnScopes();
    const midp::array<QuadMesh>& meshes = m_quads.meshes();
    const midp::array<QuadGroup>& groups = m_quads.groups();
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    for (int i = 0; i < meshes.length; ++i) {
        const QuadMesh& mesh = meshes[i];
        if ((mesh.m_scope & scopes) == 0 || !m_quads.getMeshVisible(i)) continue;
        // Every group up the tree shows (a chain longer than the table is no tree).
        bool shown = true;
        int steps = 0;
        for (int g = mesh.m_group; shown && g >= 0 && g < groups.length && steps <= groups.length;
             g = groups[g].m_parent, ++steps)
            shown = m_quads.getGroupVisible(g);
        if (!shown || (mesh.m_width >> 16) < MIN_PLACE_PIXELS || (mesh.m_height >> 16) < MIN_PLACE_PIXELS)
            continue;
        const long long x = (static_cast<long long>(mesh.m_x) + mesh.m_offsetX) >> 16;
        const long long y = (static_cast<long long>(mesh.m_y) + mesh.m_offsetY) >> 16;
        if (x < 0 || x >= width || y < 0 || y >= height) continue;
        places.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
}

void AppEngine::offerDrawnPlaces(bool offer) {
    platform::screen::setPlaceSource(offer ? placesOfTheEngine : nullptr);
}

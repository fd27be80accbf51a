// The mini-map markers of road objects: who shows one, in which colour and on which layer.
#include <gtest/gtest.h>

#include "m3g/Appearance.h"
#include "m3g/Mesh.h"
#include "m3g/VertexBuffer.h"
#include "tests/track/TrackObjectFixture.h"
#include "track/MiniMap.h"
#include "track/MiniMapNode.h"

namespace {

using T = TrackObject;

// The color and layer fields are compared for shown markers only, so rows with shown set to false
// carry zeros there that no check reads.
struct MarkerCase {
    int type;
    bool shown;
    unsigned color;
    int layer;
};

const MarkerCase MARKER_CASES[] = {
    {T::TYPE_PLAYER, true, T::MINIMAP_PLAYER_COLOR, 1},
    {T::TYPE_TUTORIAL_ENEMY, true, T::MINIMAP_HOSTILE_COLOR, 0},
    {T::TYPE_ENEMY, true, T::MINIMAP_RIVAL_COLOR, 0},
    {T::TYPE_NETWORK_ENEMY, true, T::MINIMAP_HOSTILE_COLOR, 0},
    {T::TYPE_COP, true, T::MINIMAP_COP_FLASH_COLOR, 0},  // at the start of its blink cycle
    {T::TYPE_ATTACKER_FIRST, true, T::MINIMAP_HOSTILE_COLOR, 0},
    {T::TYPE_CIVILIAN, false, 0, 0},
    {T::TYPE_PROP_FIRST, false, 0, 0},
};

// The road objects are built in table order and one index i names the same case in the table, in
// slots and in markers. Each object stands one unit further along the spline than the one before,
// and its spline state is updated before the map is created from the slots.
TEST_F(TrackObjectFixture, MarkersShowRacersPoliceAndHostilesInTheirColours) {
    const int count = static_cast<int>(std::size(MARKER_CASES));
    midp::array<TrackObject*> slots(count);
    midp::array<MiniMapNode*> markers(count);
    for (int i = 0; i < count; ++i) {
        TrackObject& object = slot();
        ASSERT_TRUE(object.init(MARKER_CASES[i].type));
        object.setLocation(i * (1 << 16), 0);
        object.updateSpline(FakeRaceScene::FRAME_MS);
        slots[i] = &object;
        markers[i] = object.getMiniMapNode();
    }
    MiniMap map;
    map.create(&spline, true, false, 0, 0, slots);
    // All updated first: one marker's layer must not change another's.
    for (int i = 0; i < count; ++i) objects[i]->updateMiniMapNodes();
    // Compares pointers, not contents: a shared appearance would let the layer written for one
    // marker overwrite the layer of the other.
    EXPECT_NE(markers[0]->getMesh()->getAppearance(0), markers[1]->getMesh()->getAppearance(0))
        << "each marker has a draw layer of its own";
    for (int i = 0; i < count; ++i) {
        const MarkerCase& c = MARKER_CASES[i];
        SCOPED_TRACE(c.type);
        m3g::Mesh* mesh = markers[i]->getMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->renderingEnabled, c.shown);
        // A hidden marker is finished here, because its colour and layer have no expected value in
        // the table.
        if (!c.shown) continue;
        EXPECT_EQ(static_cast<unsigned>(mesh->getVertexBuffer()->getDefaultColor()), c.color);
        EXPECT_EQ(mesh->getAppearance(0)->layer, c.layer);
    }
}

}  // namespace

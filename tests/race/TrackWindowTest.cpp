// The visibility window on a loaded sample race: the objects a section places come and go with it,
// placed cars only once, and the finish line's marker.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/tables/Event.h"
#include "framework/ResourceManager.h"
#include "tests/race/LoadingFixture.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

class TrackWindowTest : public LoadingFixture {
protected:
    // A scene of the event type loaded on the sample track of the layout file.
    SceneGame& loadRace(const char* layout, int eventType) {
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            engine().loadTrack(t);
            if (std::strcmp(ResourceManager::getFileName(engine().getTrackDataResID()), layout) == 0) break;
        }
        SceneGame& scene = makeScene(eventType);
        loadHere(scene);
        return scene;
    }

    // The slots holding the placed object i.
    static int placed(SceneGame& scene, int i, int type = -1) {
        int count = 0;
        for (int s = 0; s < scene.getAllObjects().length; ++s) {
            TrackObject* o = scene.getAllObjects()[s];
            if (o->isInitialised() && o->getObjectRefId() == i && (type < 0 || o->getObjectType() == type))
                ++count;
        }
        return count;
    }
    // The first placed object whose object-table flags have the mask.
    int firstWith(SceneGame& scene, int mask) {
        for (int i = 0; i < scene.getPlacedObjectCount(); ++i) {
            if (engine().getObjectFlags(scene.getPlacedObjectKind(i)) & mask) return i;
        }
        return -1;
    }
    static void look(SceneGame& scene, int distance) {
        scene.updateTrackVisibility(scene.getTrackSpline()->normaliseDistance(distance),
                                    SceneGame::TRACK_LOOK_BEHIND_F);
    }
};

TEST_F(TrackWindowTest, PropsComeBackWithTheirSectionAndPlacedCarsOnlyTheFirstTime) {
    SceneGame& scene = loadRace("sunsethills_hotcar_chop.bin", Event::TYPE_SPRINT);
    ASSERT_GT(scene.getTrackSectionCount(), 0);
    const int car = firstWith(scene, SceneGame::OBJECT_FLAG_PLACED_CAR);
    ASSERT_GE(car, 0);
    const int carDistance = scene.getPlacedObjectDistance(car);
    const int length = scene.getTrackSpline()->getMaxDistance();
    const int far = (carDistance + length / 2) % length;
    int prop = -1;  // a prop in the car's section
    for (int i = 0; i < scene.getPlacedObjectCount() && prop < 0; ++i) {
        if (scene.getPlacedObjectSection(i) == scene.getPlacedObjectSection(car) &&
            engine().getObjectFlags(scene.getPlacedObjectKind(i)) == 0)
            prop = i;
    }
    ASSERT_GE(prop, 0);

    look(scene, carDistance);
    EXPECT_EQ(placed(scene, prop, scene.getPlacedObjectKind(prop)), 1);
    EXPECT_EQ(placed(scene, car), 1);
    EXPECT_TRUE(scene.isPlacedObjectSpawned(car));

    look(scene, far);
    EXPECT_EQ(placed(scene, prop), 0);  // hidden with its section
    EXPECT_EQ(placed(scene, car), 1);   // cars stay on the road
    for (int s = 0; s < scene.getAllObjects().length; ++s) {
        if (placed(scene, car) && scene.getAllObjects()[s]->getObjectRefId() == car)
            scene.getAllObjects()[s]->destroy();
    }

    look(scene, carDistance);
    EXPECT_EQ(placed(scene, prop), 1);
    EXPECT_EQ(placed(scene, car), 0);  // once only
}

TEST_F(TrackWindowTest, ChasedownsPlaceNoCarsAndTheFinishSectionShowsItsLine) {
    SceneGame& scene = loadRace("sunsethills_hotcar_chop.bin", Event::TYPE_CHASEDOWN);
    const int car = firstWith(scene, SceneGame::OBJECT_FLAG_PLACED_CAR);
    ASSERT_GE(car, 0);
    look(scene, scene.getPlacedObjectDistance(car));
    EXPECT_EQ(placed(scene, car), 0);

    scene.createTrackObjects();  // the field on the grid, and the start and finish sections
    const int finish = scene.getFinishDistance();
    ASSERT_LT(finish, scene.getTrackSpline()->getMaxDistance());
    look(scene, scene.getTrackSpline()->getMaxDistance() / 2);
    look(scene, finish - (10 << 16));
    int markers = 0;
    for (int s = 0; s < scene.getAllObjects().length; ++s) {
        TrackObject* o = scene.getAllObjects()[s];
        if (o->isInitialised() && o->getObjectType() == TrackObject::TYPE_LINE_MARKER) {
            ++markers;
            EXPECT_EQ(o->getSplineDistance(), finish);
        }
    }
    EXPECT_EQ(markers, 1);
}

}  // namespace

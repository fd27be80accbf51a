#pragma once

// A whole field of road objects on a generated closed track, for race-length runs in the
// track tests and benchmarks: the player (driven by a seeded script), rivals, traffic, police
// and props in the 40 slots, a contact pass standing in for the race scene's (contacts, bumps,
// damage, knocked props) and the race's respawning of freed slots around the player. Every
// random choice goes through the engine's generator, so a run depends only on its seed.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "m3g/Group.h"
#include "tests/track/FakeRaceScene.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace racefield {

constexpr int ONE = 1 << 16;

// An oval of two 150-unit straights and two half circles of radius 17.83 (corner rating 2),
// nodes about 5 units apart, an intersection (node flag 2) halfway along each straight, in 8
// sections.
inline void buildTrack(NonUniformSpline& spline) {
    constexpr double STEP = 5.0, RADIUS = 17.83, PI = 3.14159265358979;
    constexpr int STRAIGHT = 30;
    const int bend = static_cast<int>(std::lround(PI * RADIUS / STEP));
    const int count = 2 * (STRAIGHT + bend);
    double x = 0, z = 0, heading = 0;  // heading 0 is +z; a right turn (positive rating) lowers it
    int i = 0;
    for (int half = 0; half < 2; ++half) {
        for (int n = 0; n < STRAIGHT; ++n, ++i) {
            spline.addNode(static_cast<int>(x * ONE), 0, static_cast<int>(z * ONE), 0,
                           n == STRAIGHT / 2 ? 2 : 0, 0, i * 8 / count);
            x += STEP * std::sin(heading);
            z += STEP * std::cos(heading);
        }
        for (int n = 0; n < bend; ++n, ++i) {
            spline.addNode(static_cast<int>(x * ONE), 0, static_cast<int>(z * ONE), 2, 0, 0, i * 8 / count);
            const double turn = PI / bend;
            // Along the chord of this node's share of the half circle.
            x += 2 * RADIUS * std::sin(turn / 2) * std::sin(heading - turn / 2);
            z += 2 * RADIUS * std::sin(turn / 2) * std::cos(heading - turn / 2);
            heading -= turn;
        }
    }
    spline.buildSpline(true);
}

// How many of each kind share the 40 slots with the player; props fill the rest.
struct Mix {
    int rivals, traffic, police;
};

class RaceField {
public:
    static constexpr int SLOTS = 40;

    RaceField(FakeRaceScene& scene, NonUniformSpline& spline, Mix mix)
        : m_scene(scene), m_spline(spline), m_accel(4), m_minimum(4), m_maximum(4) {
        // Four gears: up at 3, 6, 8.5 and 11 units a second, down below 0, 2.5, 5 and 7.5.
        const int accel[4] = {2 * ONE, 104857, 78643, 58982};
        const int minimum[4] = {0, 163840, 5 * ONE, 491520};
        const int maximum[4] = {3 * ONE, 6 * ONE, 557056, 11 * ONE};
        for (int g = 0; g < 4; ++g) {
            m_accel[g] = accel[g];
            m_minimum[g] = minimum[g];
            m_maximum[g] = maximum[g];
        }
        // The off-road rules read the current track's environment from the engine's track table.
        AppEngine::getCanvas()->loadTrackData();
        static constexpr int TRAFFIC[] = {
            TrackObject::TYPE_CIVILIAN, TrackObject::TYPE_CIVILIAN, TrackObject::TYPE_CIVILIAN_ONCOMING,
            TrackObject::TYPE_CIVILIAN_PARKED, TrackObject::TYPE_LATERAL_CIVILIAN};
        m_types.push_back(TrackObject::TYPE_PLAYER);
        for (int i = 0; i < mix.rivals; ++i) m_types.push_back(TrackObject::TYPE_ENEMY);
        for (int i = 0; i < mix.traffic; ++i) m_types.push_back(TRAFFIC[i % 5]);
        for (int i = 0; i < mix.police; ++i) m_types.push_back(TrackObject::TYPE_COP);
        for (int i = 0; static_cast<int>(m_types.size()) < SLOTS; ++i) {
            m_types.push_back(TrackObject::TYPE_PROP_FIRST + i % 23);
        }
        for (int i = 0; i < SLOTS; ++i) {
            objects.push_back(std::make_unique<TrackObject>(&m_scene));
            objects.back()->setID(i);
        }
        TrackObject& player = *objects[0];
        player.init(TrackObject::TYPE_PLAYER);
        m_scene.playerCar = &player;
        giveGears(player);
        player.setLocation(20 * ONE, 0);
        player.setAccelerating(true);
        for (int i = 1; i < SLOTS; ++i) spawn(i, i);
    }

    TrackObject& player() { return *objects[0]; }

    // One race frame: the player's input, every object's step, the contacts, the nodes and
    // markers; with respawn, freed slots come back around the player.
    void frame(int dt, bool respawn = true, bool touch = true) {
        AppEngine& engine = *AppEngine::getCanvas();
        m_time += dt;
        if (m_time >= m_nextSteer) {
            // Now and then a new line across the road, and a burst of braking.
            player().setLateralTargetF(engine.rand(-ONE, ONE));
            player().setBraking(engine.randPercent() < 10);
            m_nextSteer = m_time + engine.rand(500, 2500);
        }
        for (auto& object : objects) {
            if (object->isInitialised()) object->update(dt);
        }
        if (touch) contacts();
        for (auto& object : objects) {
            if (!object->isInitialised()) continue;
            if (!object->isPlayerCar()) object->updateNodes();
            object->updateMiniMapNodes();
        }
        if (!respawn) return;
        for (int i = 1; i < SLOTS; ++i) {
            if (!objects[i]->isInitialised()) spawn(i, 12 + engine.rand(0, 6));
        }
    }

    // The state of every slot and the scene's counters, folded into one number.
    uint64_t digest() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](long long v) {
            h ^= static_cast<uint64_t>(v);
            h *= 1099511628211ull;
        };
        for (const auto& o : objects) {
            mix(o->getObjectType());
            if (!o->isInitialised()) continue;
            int flags = 0;
            for (int bit = 0; bit < 30; ++bit) flags |= o->getFlags(1 << bit) ? 1 << bit : 0;
            for (int v : {static_cast<int>(o->getState()), flags, o->getSpeedF(), o->getLateralPosF(),
                          o->getSplineDistance(), o->getCollisionAnim(), o->getHealthPercentageF(),
                          o->getCollisionYawF()}) {
                mix(v);
            }
        }
        for (int v :
             {m_scene.civCount, m_scene.latCivCount, m_scene.racerCount, m_scene.copCount, m_contacts})
            mix(v);
        return h;
    }

    int contactCount() const { return m_contacts; }

    std::vector<std::unique_ptr<TrackObject>> objects;

private:
    void giveGears(TrackObject& car) {
        car.setGearData(m_accel, m_minimum, m_maximum);
        car.setNumGears(4);
    }

    // Slot i back as its kind, ahead of the player by about ahead units (police behind).
    void spawn(int i, int ahead) {
        AppEngine& engine = *AppEngine::getCanvas();
        TrackObject& o = *objects[i];
        const int type = m_types[i];
        if (!o.init(type)) return;
        o.setVisible(true);  // shown, as the race scene shows what it places
        if (o.getFlags(TrackObject::FLAG_CAR)) giveGears(o);
        if (type == TrackObject::TYPE_ENEMY) o.setDifficulty(engine.rand(0, ONE));
        if (o.getFlags(TrackObject::FLAG_PROP)) {
            midp::array<m3g::Node*> nodes(2);
            nodes[0] = new m3g::Group();
            nodes[1] = new m3g::Group();
            o.setNodes(nodes);
        }
        int lateral = o.getLateralPosF();
        if (o.getFlags(TrackObject::FLAG_PROP))
            lateral = engine.randPercent() < 50 ? -78643 : 78643;  // +-1.2
        const int offset = type == TrackObject::TYPE_COP ? -(4 + ahead % 6) : ahead;
        const int max = m_spline.getMaxDistance();
        int d = (player().getSplineDistance() + offset * ONE + engine.rand(0, ONE)) % max;
        if (d < 0) d += max;
        o.setLocation(d, lateral);
        o.updateWorldPos();
    }

    // Cars within a car's length and width of each other touch: both are told, a new contact
    // bumps them and damages police, whose wrecks crash; the player knocks props away.
    void contacts() {
        AppEngine& engine = *AppEngine::getCanvas();
        TrackObject& p = player();
        // Contact is found anew each frame; each object's step has kept whether it was touching.
        for (auto& object : objects) object->setColliding(false);
        for (int a = 0; a < SLOTS; ++a) {
            TrackObject& first = *objects[a];
            if (!first.isInitialised() || !first.canCollide()) continue;
            for (int b = a + 1; b < SLOTS; ++b) {
                TrackObject& second = *objects[b];
                if (!second.isInitialised() || !second.canCollide()) continue;
                const bool prop =
                    second.getFlags(TrackObject::FLAG_PROP) || first.getFlags(TrackObject::FLAG_PROP);
                if (!first.getFlags(TrackObject::FLAG_CAR) && !second.getFlags(TrackObject::FLAG_CAR))
                    continue;
                if (std::abs(first.getSplineDistanceTo(&second)) >= ONE ||
                    std::abs(first.getLateralPosF() - second.getLateralPosF()) >= 29491) {  // 0.45
                    continue;
                }
                ++m_contacts;
                const int side = first.getLateralPosF() <= second.getLateralPosF() ? 1 : 0;
                if (prop) {
                    TrackObject& car = first.getFlags(TrackObject::FLAG_PROP) ? second : first;
                    TrackObject& obstacle = first.getFlags(TrackObject::FLAG_PROP) ? first : second;
                    car.setColliding(true);
                    if (&car == &p) car.playBumpAnim(6, 1);
                    obstacle.hitObstacle(car.getLateralPosF() >= obstacle.getLateralPosF() ? 1 : 0);
                    continue;
                }
                first.setColliding(true);
                second.setColliding(true);
                const bool fresh = first.justCollided() || second.justCollided();
                first.onCollision(&second);
                second.onCollision(&first);
                if (!fresh) continue;
                first.playBumpAnim(engine.randPercent() % 3, side);
                second.playBumpAnim(engine.randPercent() % 3, 1 - side);
                for (TrackObject* car : {&first, &second}) {
                    if (!car->getFlags(TrackObject::FLAG_HOSTILE) || car->isDeadOrDying()) continue;
                    car->inflictDamage(40 * ONE);
                    if (car->hasZeroHealth() && !car->getFlags(TrackObject::FLAG_RIG_COLLISION)) {
                        car->playBumpAnim(engine.randPercent() < 50 ? 18 : 19, 0);
                        car->stateTransition(TrackObject::STATE_DYING);
                        car->copDied();
                    }
                }
            }
        }
    }

    FakeRaceScene& m_scene;
    NonUniformSpline& m_spline;
    midp::array<int> m_accel, m_minimum, m_maximum;
    std::vector<int> m_types;
    int m_time = 0;
    int m_nextSteer = 0;
    int m_contacts = 0;
};

}  // namespace racefield

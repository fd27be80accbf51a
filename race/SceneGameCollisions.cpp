// Collisions between cars and objects: the broad phase over the track order, the proximity
// records of the driving AI, the narrow test on two scratch boxes, the pair tables, responses,
// separation, bump visuals, damage, props and sparks.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Group.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Broad phase: each object against its next initialised neighbours in track order, only
// within this far behind the player; the narrow test within these ranges.
constexpr int COLLISION_NEIGHBOURS = 5;
// Both ranges are upper limits: collisionCheck rejects a pair more than 5.0 apart along the track
// or more than 1.5 across it before it builds any box.
constexpr int COLLISION_MINRANGE_Z = 5 << 16;
constexpr int COLLISION_MINRANGE_X = 98304;  // 1.5
// Proximity: the car just ahead within this lateral gap and spline range.
constexpr int PROXIMITY_LAT = 52428;            // 0.8
// Together with the next value this is a window from 0.9 behind a car to 6.4 ahead of it, so a car
// almost alongside still counts as ahead.
constexpr int PROXIMITY_RANGE = 419430;         // 6.4
constexpr int PROXIMITY_RANGE_BEHIND = -58982;  // -0.9
constexpr int PROXIMITY_BACKWARD_CARS = 3;      // cars against the track look back at
// Prop boxes by type (minX, minZ, maxX, maxZ); every prop's box then reaches 3.0 ahead.
constexpr int BB_PHONE_BOOTH[4] = {-9830, -9830, 9830, 9830};
// With 65536 as 1.0, this is 0.55 to either side and 0.15 to the back. The fourth value of a prop
// box is replaced by PROP_BOX_REACH_F in buildCollisionBox.
constexpr int BB_CONSTRUCTION_BARRIER[4] = {-36044, -9830, 36044, 9830};
constexpr int BB_DUMPSTER[4] = {-22937, -16384, 22937, 16384};
constexpr int PROP_BOX_REACH_F = 3 << 16;
// Responses.
constexpr int COLLISION_SOUND_VOLUME = 100;
constexpr int VIBRATE_TIME = 250;
// Two halves of four: entries 0 to 3 are for a wrecked car on the right of the other, 4 to 7 for
// one on the left. Animations 18 and 19 stand twice in their half and so come up about half the
// time.
constexpr int COP_CRASH_ANIMS[8] = {18, 18, 16, 17, 19, 19, 16, 17};
// Turns a closing speed into a shake strength: 7.5 gives 1.0, and callers cap what lies above.
constexpr int COLLISION_SHAKE_TOPSPEED_INV = 8738;  // 1 / 7.5
constexpr int HEADON_LOUD_SPEED_DIFF_F = 4 << 16;
constexpr int SIDE_LOUD_SPEED_DIFF_F = 26213;  // 0.39998
constexpr int TINY_BUMP_F = 1 << 16;
constexpr int SMALL_BUMP_F = 2 << 16;
constexpr int SMALL_HEADON_SPEED_DIFF_F = 3 << 16;
constexpr int RAGDOLL_MAX_SPEED_F = 614400;   // 9.375
constexpr int RAGDOLL_MAX_YAW_F = 176947;     // 2.7
constexpr int RAGDOLL_SPIN_STEP_F = 3276;     // 0.05
constexpr int SIDE_PUSH_MIN_SPEED_F = 98304;  // 1.5
// Damage.
constexpr int EASED_BASE_DAMAGE_F = 688128;  // 10.5, the one career event made easier
// Sector 2, event 7 gives 2 x 8 + 7 = 23.
constexpr int EASED_CAREER_EVENT = 23;       // sector x 8 + event
constexpr int HEADON_MAX_SPEED_DIFF = 8 << 16;
constexpr int BOOST_DAMAGE_FACTOR = 163840;        // 2.5
constexpr int FLIP_DAMAGE_FACTOR = 229376;         // 3.5
constexpr int CHASEDOWN_HEADON_FACTOR = 163840;    // 2.5
// Kept one unit below SIDE_DAMAGE_START_F: a difference that passes this test is at least the
// start value, so the subtraction in resolveCar2CarDamage does not go negative.
constexpr int SIDE_DAMAGE_MIN_DIFF_F = 13106;      // 0.19998: no damage up to here
constexpr int SIDE_DAMAGE_START_F = 13107;         // 0.2
constexpr int SIDE_DAMAGE_RANGE_F = 117964;        // 1.8
constexpr int LAT_FORCE_KILL_MAGNITUDE_F = 98304;  // 1.5
constexpr int PROP_DAMAGE_SPEED_F = 7 << 16;
constexpr int PROP_DAMAGE_SCALE_F = 20 << 16;
constexpr int PROP_DAMAGE_MIN_F = 3 << 16;
// The animation sparks play.
constexpr int SPARK_ANIM = 13;

constexpr int ONE = 1 << 16;
constexpr int HALF_PI_F = 102944;
constexpr int POINT_ONE_F = 6553;        // 0.1
constexpr int POINT_FOUR_F = 26214;      // 0.4
constexpr int POINT_SIX_F = 39321;       // 0.6
constexpr int POINT_THREE_F = 19660;     // 0.3
constexpr int POINT_EIGHT_F = 52428;     // 0.8
constexpr int POINT_ZERO_FIVE_F = 3276;  // 0.05
constexpr int POINT_16_F = 10485;        // 0.16
constexpr int CREEP_SPEED_F = 39999;     // 0.61: slower pairs keep their speeds
constexpr int RAGDOLL_KEEP_DIFF_F = 3 << 16;
constexpr int TAKEOUT_SIDE_THRESHOLD_F = POINT_ONE_F;
constexpr int SIDE_THRESHOLD_F = POINT_FOUR_F;
constexpr int TAKEOUT_SIDE_CAP_F = 98304;  // 1.5
constexpr int SIDE_PUSH_RANGE_F = 163840;  // 2.5
constexpr int FAST_CROSS_HIT_F = 5 << 16;
constexpr int HOSTILE_FLIP_SPEED_DIFF_F = 614400;  // 9.375
constexpr int FLIP_SPEED_REVERSE_F = 491520;       // 7.5
constexpr int FLIP_SPEED_DRIFTING_F = 5 << 16;
constexpr int FLIP_SPEED_CROSS_F = 409600;      // 6.25
constexpr int OBSTACLE_KNOCK_FACTOR_F = 72089;  // 1.1
// The rows of a pair: first id, second id, kind.
constexpr int PAIR_A = 0;
// A pair table is a list without gaps; a negative first id marks its end.
constexpr int PAIR_B = 1;
constexpr int PAIR_KIND = 2;

// The second coordinate of the two in use: side contacts compare (z, x), end contacts (x, z).
int firstAxis(bool side) {
    // Gives an index into a vertex stored as x, y, z. Contacts at the side are measured along z
    // and separated in x, contacts at the ends the other way round.
    return side ? 2 : 0;
}
int secondAxis(bool side) {
    return side ? 0 : 2;
}

int Fmul(int a, int b) {
    return MathExt::Fmul(a, b);
}
int Fdiv(int a, int b) {
    return MathExt::Fdiv(a, b);
}

bool isProp(const TrackObject* o) {
    return o->getFlags(TrackObject::FLAG_PROP);
}

}  // namespace

// Hostile cars need a first state before they are updated; other objects, and a null from a failed
// creation, are left alone.
void SceneGame::postObjectCreation(int, TrackObject* object) {
    if (object && object->getFlags(TrackObject::FLAG_HOSTILE))
        object->stateTransition(TrackObject::STATE_IDLE);
}

void SceneGame::initCarCrashCounters() {
    m_wreckCount = 0;
}

// ---- broad phase and proximity

void SceneGame::updateCollisionsAndProximity() {
    // Starts the frame's contact list. Hits on props are answered within this walk, while car
    // pairs are only noted for resolveCollisionPairs; swapCollisionPairs then turns the list into
    // the previous frame's, which registerCollisionPair compares with.
    m_pairCount = 0;
    const int count = std::min(m_trackOrder.length, m_collisionOrder.length);
    // The walk uses a copy because answering a prop hit can create a sparks object through
    // triggerSparks; the order being walked stays the same whatever that does to the track order.
    for (int i = 0; i < count; ++i) m_collisionOrder[i] = m_trackOrder[i];
    for (int i = 0; i < count; ++i) {
        TrackObject* a = m_collisionOrder[i];
        // A prop is not tested on its own account, so props do not collide with each other. They
        // are found only as neighbours of a car.
        if (!a || !a->isInitialised() || isProp(a)) continue;
        int neighbours = 0;
        // The order is a circle: with 8 objects, index 6 looks at 7, 0, 1, 2, 3. Empty or
        // uninitialised slots do not use up a neighbour. On a thinly filled track the search
        // reaches round, and two cars can meet once from either side.
        for (int j = (i + 1) % count; j != i && neighbours < COLLISION_NEIGHBOURS; j = (j + 1) % count) {
            TrackObject* b = m_collisionOrder[j];
            if (!b || !b->isInitialised()) continue;
            ++neighbours;
            if (collisionCheck(a, b)) {
                // Runs in every frame in which the player's contact lasts, unlike damage and
                // sound, which need a new contact.
                if (a->isPlayerCar() || b->isPlayerCar()) {
                    getEngine()->vibrate(VIBRATE_TIME);
                    m_lapStyleFlags |= LAP_STYLE_COLLIDED;
                    cancelDriftMiniGame();
                }
                if (isProp(b)) {
                    collisionResponseCar2Obstacle(a, b);
                } else {
                    registerCollisionPair(a, b);
                }
            }
            // Neighbours ahead of the player are offered whether or not they were hit.
            if (a->isPlayerCar()) setNearMissTarget(b);
        }
        updateProximity(i, count);
    }
    // Closes the list after the last pair. A full table has no row left for the mark, and the
    // loops over it stop at COLLISION_PAIR_ROWS instead.
    if (m_pairCount < COLLISION_PAIR_ROWS) m_currentPairs[m_pairCount][PAIR_A] = -1;
}

// Finds the cars that one AI car must mind: a racer or police car in the racer slot and civilian
// traffic in the civilian slot. Cars against the track and plain traffic use only the racer slot,
// for whatever is in front of them.
void SceneGame::updateProximity(int index, int count) {
    TrackObject* a = m_collisionOrder[index];
    constexpr int WANTED = TrackObject::FLAG_RACER | TrackObject::FLAG_DESPAWN | TrackObject::FLAG_HOSTILE;
    if (!a->getFlags(TrackObject::FLAG_CAR) || !a->getFlags(WANTED)) return;
    if (a->distanceToPlayer() >= NOCOLLISION_BEHIND_DIST) return;
    // With both slots filled there is nothing left to look for. A slot that is already set is not
    // replaced by this call.
    if (a->getRacerProximity() && a->getCivilianProximity()) return;
    auto isCar = [](const TrackObject* c) {
        return c && c->isInitialised() && c->getFlags(TrackObject::FLAG_CAR);
    };

    if (a->getDirection() != TrackObject::DIRECTION_FORWARD) {
        // Against the track: the car just behind in the order is the one in front of it.
        int looked = 0;
        // Adding count keeps the index from going negative: from index 0 of 8 it visits 7, 6, 5.
        // Only cars are counted towards the limit, so props in between do not shorten the view.
        for (int j = (index - 1 + count) % count; j != index && looked < PROXIMITY_BACKWARD_CARS;
             j = (j - 1 + count) % count) {
            TrackObject* c = m_collisionOrder[j];
            if (!isCar(c)) continue;
            ++looked;
            // Measured from the other car to this one: a positive gap puts the other car further
            // back along the track, which is where a car driving against it is heading.
            const int gap = c->getSplineDistanceTo(a);
            if (std::abs(c->getLateralPosF() - a->getLateralPosF()) < PROXIMITY_LAT && gap > 0 &&
                gap <= PROXIMITY_RANGE) {
                a->setRacerProximity(c);
                return;
            }
        }
        return;
    }

    const bool racing = a->getFlags(TrackObject::FLAG_RACER | TrackObject::FLAG_POLICE_LIGHTS);
    if (!racing && a->getRacerProximity()) return;
    // The start value is not read while the slot is empty, since the first match is taken as it
    // is. If the slot was set before this call, 0 protects it, because no lateral gap is smaller.
    int racerGap = 0;
    int civilianGap = 0;
    // Goes once round the whole order. The window test below, not a neighbour limit, decides which
    // cars matter.
    for (int j = (index + 1) % count; j != index; j = (j + 1) % count) {
        TrackObject* c = m_collisionOrder[j];
        if (!isCar(c)) continue;
        const int lateralGap = std::abs(c->getLateralPosF() - a->getLateralPosF());
        const int ahead = a->getSplineDistanceTo(c);
        if (lateralGap >= PROXIMITY_LAT || ahead < PROXIMITY_RANGE_BEHIND || ahead > PROXIMITY_RANGE)
            continue;
        if (!racing) {
            // Traffic takes the first car ahead.
            a->setRacerProximity(c);
            return;
        }
        // The best match is the one most nearly in the same line, not the nearest. A car 6.0 ahead
        // and 0.1 to the side wins over one 2.0 ahead and 0.5 to the side.
        if (c->isPlayerCar() || c->getFlags(TrackObject::FLAG_RACER | TrackObject::FLAG_POLICE_LIGHTS)) {
            if (!a->getRacerProximity() || lateralGap < racerGap) {
                a->setRacerProximity(c);
                racerGap = lateralGap;
            }
        } else if (c->getFlags(TrackObject::FLAG_DESPAWN)) {
            // Same choice by lateral gap, with a slot and a smallest gap of its own, so traffic in
            // the way does not push out a rival.
            if (!a->getCivilianProximity() || lateralGap < civilianGap) {
                a->setCivilainProximity(c);
                civilianGap = lateralGap;
            }
        }
    }
}

// ---- narrow test and boxes

int SceneGame::pairDistance(const TrackObject* a, const TrackObject* b) {
    // B's place along the track as seen from A, without the jump at the line. On a track of 1000
    // with A at 998 and B at 2, B is 4 ahead and gets 1002, so the two boxes lie next to each
    // other.
    return a->getSplineDistance() + a->getSplineDistanceTo(b);
}

// Runs the cheap distance tests first and builds the boxes only for pairs that pass. The boxes are
// shared scratch members, so their contents last only until the next test.
bool SceneGame::collisionCheck(TrackObject* a, TrackObject* b) {
    if (!a->canCollide() || !b->canCollide()) return false;
    if (a->distanceToPlayer() > NOCOLLISION_BEHIND_DIST || b->distanceToPlayer() > NOCOLLISION_BEHIND_DIST)
        return false;
    if (std::abs(a->getSplineDistanceTo(b)) > COLLISION_MINRANGE_Z) return false;
    if (std::abs(b->getLateralPosF() - a->getLateralPosF()) > COLLISION_MINRANGE_X) return false;
    buildCollisionBox(a, &m_firstBox, a->getSplineDistance());
    buildCollisionBox(b, &m_secondBox, pairDistance(a, b));
    return TrackCollisionPolygon::testIntersection(&m_firstBox, &m_secondBox);
}

void SceneGame::calculateObjectCollisonBB(TrackObject* object, TrackCollisionPolygon* box) {
    // Uses the object's own distance, so boxes made here for two objects on either side of the
    // line are not comparable; collisionCheck goes through pairDistance for that.
    buildCollisionBox(object, box, object->getSplineDistance());
}

// Turns an object's extents into four corners in track coordinates, lateral as x and track
// distance as z. An object that is neither a prop nor has a car model keeps zero extents and
// shrinks to a point.
void SceneGame::buildCollisionBox(TrackObject* object, TrackCollisionPolygon* box, int splineDistance) {
    int extents[4] = {0, 0, 0, 0};  // minX, minZ, maxX, maxZ
    if (isProp(object)) {
        // Props without a box of their own, such as crates, take the dumpster's.
        const int* named = BB_DUMPSTER;
        switch (object->getObjectType()) {
            case PROP_PHONE_BOOTH:
                named = BB_PHONE_BOOTH;
                break;
            case PROP_CONE:
                named = BB_CONE;
                break;
            case PROP_ROAD_BLOCK:
                named = BB_CONSTRUCTION_BARRIER;
                break;
            default:
                break;
        }
        std::copy(named, named + 4, extents);
        extents[3] = PROP_BOX_REACH_F;
    } else if (CarModel* model = object->getCarModel()) {
        const midp::array<int>& bb = model->getBoundingBox();
        for (int i = 0; i < 4 && i < bb.length; ++i) extents[i] = bb[i];
    }

    int yaw;
    // The player's box follows the drift angle; steering, crash animation and cross directions
    // count only for the other objects.
    if (object->isPlayerCar()) {
        yaw = object->getCollisionYawF() + m_driftYawF;
    } else {
        yaw = object->getCollisionYawF() + object->getSteeringYawF();
        if (object->getCarModel() && object->isCrashing())
            yaw -= object->getCarModel()->getAnimatedShadowYawF();
        // Cross traffic stands at a quarter turn to the road, so its box is turned with it and its
        // length lies across the lanes.
        if (object->getDirection() == TrackObject::DIRECTION_CROSS_90) yaw += HALF_PI_F;
        if (object->getDirection() == TrackObject::DIRECTION_CROSS_270) yaw -= HALF_PI_F;
        if (isProp(object)) yaw -= MathExt::degreesToRadiansF(object->getObjectYaw());
    }

    // The corners go round the rectangle, so neighbours in the list share an edge. Taking them in
    // another order would make the outline cross itself.
    const int corners[4][2] = {{extents[0], extents[3]},
                               {extents[2], extents[3]},
                               {extents[2], extents[1]},
                               {extents[0], extents[1]}};
    m_boxTransform.setIdentity();
    // Each post call applies before the ones already there: a corner is first turned about the
    // object's own origin and then moved to its place. The other order would swing the object
    // round the track's origin.
    m_boxTransform.postTranslatex(object->getLateralPosF(), 0, splineDistance);
    m_boxTransform.postRotatex(-MathExt::radiansToDegreesF(yaw), 0, ONE, 0);
    for (int i = 0; i < 4; ++i) {
        midp::array<int>& v = m_boxCorners[i];
        v[0] = corners[i][0];
        v[1] = 0;
        v[2] = corners[i][1];
        // The fourth coordinate has to be 1.0, or the translation would not act on the corner. The
        // transform writes its result back into the same array.
        v[3] = ONE;
        AppEngine::transformx(&m_boxTransform, v);
        box->set(i, v[0], v[1], v[2]);
    }
}

// ---- the pair tables

int SceneGame::findPair(const midp::array<midp::array<int>>& table, int idA, int idB) {
    // Looks for the two ids in either order and returns the row, or -1. Stopping at the first
    // negative id matters, as rows beyond it are not part of the list.
    for (int i = 0; i < table.length; ++i) {
        const midp::array<int>& row = table[i];
        if (row[PAIR_A] < 0) break;
        if ((row[PAIR_A] == idA && row[PAIR_B] == idB) || (row[PAIR_A] == idB && row[PAIR_B] == idA))
            return i;
    }
    return -1;
}

void SceneGame::registerCollisionPair(TrackObject* a, TrackObject* b) {
    // Rows past the count may still hold the previous frame's pairs until the walk ends the list.
    for (int i = 0; i < m_pairCount; ++i) {
        // The pair may already be here from the other car's turn. A second entry would apply the
        // response and the separation twice.
        const midp::array<int>& row = m_currentPairs[i];
        if ((row[PAIR_A] == a->getID() && row[PAIR_B] == b->getID()) ||
            (row[PAIR_A] == b->getID() && row[PAIR_B] == a->getID()))
            return;
    }
    // A crowded frame drops the contacts the table has no room for.
    if (m_pairCount >= COLLISION_PAIR_ROWS) return;
    // Set only once the pair has a row, so contacts that were dropped do not mark their cars here.
    a->setColliding(true);
    b->setColliding(true);
    midp::array<int>& entry = m_currentPairs[m_pairCount];
    // A contact that goes on from the last frame keeps the kind it was given when it began. Judged
    // afresh from overlapping cars, a bump from behind could turn into a side contact halfway
    // through.
    const int previous = findPair(m_previousPairs, a->getID(), b->getID());
    if (previous >= 0) {
        const midp::array<int>& row = m_previousPairs[previous];
        // The ids are copied from the old row rather than taken from a and b. Left, right, ahead
        // and behind are told from the first id, and the walk may meet the cars in the other order
        // this time.
        entry[PAIR_A] = row[PAIR_A];
        entry[PAIR_B] = row[PAIR_B];
        entry[PAIR_KIND] = row[PAIR_KIND] & ~CONTACT_NEW;
    } else {
        // A new contact is classified by the previous positions, from before the cars touched;
        // these still show from which direction they came together.
        const int latA = a->getPrevLateralPosF();
        const int latB = b->getPrevLateralPosF();
        const int halfWidthA = a->getRotatedWidth() / 2;
        const int halfWidthB = b->getRotatedWidth() / 2;
        const int halfLengthA = a->getRotatedLength() / 2;
        const int halfLengthB = b->getRotatedLength() / 2;
        const bool lateralOverlap =
            !(latA + halfWidthA <= latB - halfWidthB || latB + halfWidthB <= latA - halfWidthA);
        // e: A's previous distance less B's, wrapped into -half..half of the track.
        long long e = static_cast<long long>(a->getPrevPosF()) - b->getPrevPosF();
        const int length = m_trackSpline ? m_trackSpline->getMaxDistance() : 0;
        if (length > 0) {
            // Takes the short way round the line: on a track of 1000, A at 2 and B at 998 give
            // -996, which becomes 4, so A counts as 4 ahead.
            if (e > length / 2) e -= length;
            if (e < -(length / 2)) e += length;
        }
        // The free space between the facing ends; negative when they overlap lengthwise.
        const long long gap = std::llabs(e) - halfLengthA - halfLengthB;
        int kind;
        // Cars that did not overlap in width must have met from the side. So must cars already
        // overlapping in length by 300 units or more, under 0.005; the small margin keeps bumpers
        // that only just touch counted as an end contact.
        if (!lateralOverlap || std::min(gap, 0LL) <= -300) {
            kind = latA < latB ? CONTACT_SIDE_LEFT : CONTACT_SIDE_RIGHT;
        } else {
            // Ahead and behind describe A. With A 2.0 behind B and half lengths of 0.5 the gap is
            // 1.0, and if the widths overlap the contact is an end one with A behind.
            kind = e < 0 ? CONTACT_END_BEHIND : CONTACT_END_AHEAD;
        }
        entry[PAIR_A] = a->getID();
        entry[PAIR_B] = b->getID();
        entry[PAIR_KIND] = kind | CONTACT_NEW;
    }
    ++m_pairCount;
}

void SceneGame::resolveCollisionPairs() {
    for (int i = 0; i < COLLISION_PAIR_ROWS; ++i) {
        const midp::array<int>& row = m_currentPairs[i];
        if (row[PAIR_A] < 0) break;
        const int idA = row[PAIR_A];
        const int idB = row[PAIR_B];
        // Ids are used as indices into the object list; a row that does not fit it is passed over
        // without ending the walk.
        if (idA >= m_allObjects.length || idB < 0 || idB >= m_allObjects.length) continue;
        TrackObject* a = m_allObjects[idA];
        TrackObject* b = m_allObjects[idB];
        // The response comes before the separation, which asks again whether a car is crashing.
        // World positions are renewed last, because the separation moves the cars along or across
        // the track.
        collisionResponseCar2Car(a, b, row[PAIR_KIND]);
        separateCollisionPair(a, b, row[PAIR_KIND]);
        a->updateWorldPos();
        b->updateWorldPos();
    }
}

void SceneGame::swapCollisionPairs() {
    // Exchanges the two tables instead of copying rows: this frame's pairs become the previous
    // ones, and the older table is emptied for reuse. Run before resolveCollisionPairs, it would
    // leave that with no pairs.
    std::swap(m_currentPairs, m_previousPairs);
    for (int i = 0; i < COLLISION_PAIR_ROWS; ++i) {
        midp::array<int>& row = m_currentPairs[i];
        // Stopping at the first empty row is enough, since pairs are stored without gaps.
        if (row[PAIR_A] < 0) break;
        row[PAIR_A] = row[PAIR_B] = -1;
    }
    m_pairCount = 0;
}

// ---- responses

void SceneGame::collisionResponseCar2Car(TrackObject* a, TrackObject* b, int kind) {
    // A car in its crash animation takes no more damage, speed change or bump.
    // separateCollisionPair still runs for the pair, so the cars do not stay inside each other.
    if (a->isCrashing() || b->isCrashing()) return;
    a->setColliding(true);
    b->setColliding(true);
    a->onCollision(b);
    b->onCollision(a);
    const bool isNew = (kind & CONTACT_NEW) != 0;
    const bool playerInvolved = a->isPlayerCar() || b->isPlayerCar();
    if (isNew) {
        // Damage is worked out before the speeds change: it depends on the closing speed and on
        // causesFlip, and resolveHeadonCollision below overwrites the speeds of both cars.
        resolveCar2CarDamage(a, b, kind);
        if (playerInvolved) playCarCollisionSound(a, b, kind);
    }
    // An end contact is answered in every frame it lasts, so a car pushing another keeps acting on
    // it. A side contact gets its one push when it begins.
    if (kind & CONTACT_END) {
        determineHeadonVisuals(a, b, kind);
        resolveHeadonCollision(a, b, kind);
    } else if (isNew) {
        determineSideVisuals(a, b, kind);
        resolveSideCollision(a, b, kind);
    }
    // At most one of the two starts a crash animation here: B is tried only if A did not qualify.
    if (!playCrashAnim(a, b, true)) playCrashAnim(b, a, false);
    if (playerInvolved) {
        // The midpoint measured across the wrap, so sparks at the line fall between the cars.
        const int distance =
            m_trackSpline
                ? m_trackSpline->normaliseDistance(a->getSplineDistance() + a->getSplineDistanceTo(b) / 2)
                : a->getSplineDistance();
        triggerSparks(a->getSpeedF(), distance, (a->getLateralPosF() + b->getLateralPosF()) / 2);
    }
}

void SceneGame::playCarCollisionSound(TrackObject* a, TrackObject* b, int kind) {
    int first;
    if (kind & CONTACT_END) {
        first = std::abs(a->getSpeedF() - b->getSpeedF()) < HEADON_LOUD_SPEED_DIFF_F ? 110 : 114;
    } else {
        first = std::abs(b->getLateralSpeedF() - a->getLateralSpeedF()) <= SIDE_LOUD_SPEED_DIFF_F ? 112 : 116;
    }
    // Sounds come in pairs of neighbouring ids, chosen about evenly. An end contact closing at
    // under 4.0 plays 110 or 111 and a harder one 114 or 115; side contacts use 112 or 113, and
    // 116 or 117 above 0.4.
    const int id = getEngine()->randPercent() > 50 ? first : first + 1;
    if (MediaManager* m = media()) m->playMedia(MEDIA_GROUP_COLLISION, id, COLLISION_SOUND_VOLUME);
}

// Returns whether the car has started its final crash. Only a car without health qualifies, and
// only a hostile, or a racer in a chasedown.
bool SceneGame::playCrashAnim(TrackObject* car, TrackObject* other, bool first) {
    const bool qualifies = car->hasZeroHealth() &&
                           (car->getFlags(TrackObject::FLAG_HOSTILE) ||
                            (car->getFlags(TrackObject::FLAG_RACER) && m_eventType == Event::TYPE_CHASEDOWN));
    if (!qualifies || car->getFlags(TrackObject::FLAG_RIG_COLLISION)) return false;
    int index = getEngine()->randPercent() % 4;
    // At equal lateral positions the first car counts as left and the second does not, so level
    // cars fall to different halves of the animation table.
    const bool left = first ? car->getLateralPosF() <= other->getLateralPosF()
                            : car->getLateralPosF() < other->getLateralPosF();
    if (left) index += 4;
    car->playBumpAnim(COP_CRASH_ANIMS[index], 0);
    if (CarModel* model = car->getCarModel()) model->setVisibilityHealthbar(false);
    return true;
}

// Sets new speeds for an end contact in one of three ways: a ragdoll is thrown off, a car hit from
// the opposite direction is carried along, and a car run into from behind is nudged on. The speeds
// are collected first and written only at the end.
void SceneGame::resolveHeadonCollision(TrackObject* a, TrackObject* b, int kind) {
    const int sA = a->getSpeedF();
    const int sB = b->getSpeedF();
    const int d = sA - sB;
    if (a->isPlayerCar()) {
        if (causesFlip(b)) {
            startDramaticCrash();
        } else if (kind & CONTACT_NEW) {
            // Closing at 3.75 gives 3.75 / 7.5, a shake of 0.5; from 7.5 on it stays at 1.0.
            startCollisionShake(std::min(Fmul(std::abs(d), COLLISION_SHAKE_TOPSPEED_INV), ONE));
        }
    }
    const bool ragdoll = a->getFlags(TrackObject::FLAG_RAGDOLL) || b->getFlags(TrackObject::FLAG_RAGDOLL);
    int newA = sA;
    int newB = sB;
    if (ragdoll) {
        const bool aIsRagdoll = a->getFlags(TrackObject::FLAG_RAGDOLL);
        // r is the ragdoll and h the car that hits it; if both are ragdolls, A takes the part of
        // r.
        TrackObject* r = aIsRagdoll ? a : b;
        TrackObject* h = aIsRagdoll ? b : a;
        const int s = h->getSpeedF();
        const int rSpeed = TrackObject::isOppositeDirection(r, h)
                               ? -Fmul(s, POINT_SIX_F)
                               : Fmul(s, POINT_SIX_F) + Fmul(Fmul(s, POINT_ONE_F), POINT_ONE_F);
        // At a speed of 10.0 the hitting car drops to 1.0. A ragdoll facing the same way leaves at
        // 6.0 + 0.1 = 6.1, one facing the other way at -6.0.
        const int hSpeed = Fmul(s, POINT_ONE_F);
        // At 10.0 the first part is 0.4 x 1.6 = 0.64. The hitting car's sideways speed is added,
        // and the sign below sends the ragdoll away from it.
        const int force = Fmul(POINT_FOUR_F, Fmul(s, POINT_16_F)) + std::abs(h->getLateralSpeedF());
        r->setLateralForceF(r->getLateralPosF() > h->getLateralPosF() ? force : -force);
        (aIsRagdoll ? newA : newB) = rSpeed;
        (aIsRagdoll ? newB : newA) = hSpeed;
    } else if (TrackObject::isOppositeDirection(a, b)) {
        if (!b->isPlayerCar()) {
            // With A at 10.0, A goes on at 3.0 and B gets -10.0: B faces the other way, so a
            // negative speed moves it in A's direction.
            newA = Fmul(sA, POINT_THREE_F);
            newB = -sA;
        }
    } else {
        // The car behind runs into the one ahead. The first car of a pair is the one behind
        // unless the pair straddles the wrap of the track (or one passed the other in a frame).
        const bool firstBehind = (kind & CONTACT_END_AHEAD) == 0;
        TrackObject* rear = firstBehind ? a : b;
        const int sRear = firstBehind ? sA : sB;
        const int sFront = firstBehind ? sB : sA;
        if (rear->isPlayerCar())
            startCollisionShake(std::min(Fmul(sRear - sFront, COLLISION_SHAKE_TOPSPEED_INV), ONE));
        // The rear car falls to 0.8 of the front car's speed, so the gap opens again. With 10.0
        // running into 5.0 the rear car gets 4.0 and the front car 5.0 + 0.5 = 5.5.
        const int newRear = std::max(Fmul(sFront, POINT_EIGHT_F), 0);
        // The car in front is only ever pushed on, never held back.
        const int push = Fmul(sRear, POINT_ZERO_FIVE_F);
        // A rear car that rolls backwards has a negative push, which would slow the front car, so
        // it is ignored.
        const int newFront = push >= 0 ? sFront + push : sFront;
        newA = firstBehind ? newRear : newFront;
        newB = firstBehind ? newFront : newRear;
    }
    const bool keep =
        ragdoll ? std::abs(d) < RAGDOLL_KEEP_DIFF_F : (sA <= CREEP_SPEED_F && sB <= CREEP_SPEED_F);
    // Slow pairs, and ragdoll hits under 3.0 of difference, keep their speeds, so cars at rest
    // against each other do not jitter. Shakes and the ragdoll's lateral force have already been
    // applied by then.
    if (keep) return;
    a->setSpeedF(newA);
    b->setSpeedF(newB);
}

void SceneGame::resolveSideCollision(TrackObject* a, TrackObject* b, int kind) {
    if (!(kind & CONTACT_NEW)) return;
    // Both cars must be moving faster than 1.5 for a push; cars that are standing or crawling are
    // only moved apart by separateCollisionPair.
    if (a->getSpeedF() <= SIDE_PUSH_MIN_SPEED_F || b->getSpeedF() <= SIDE_PUSH_MIN_SPEED_F) return;
    const bool takeout = m_eventType == Event::TYPE_COP_TAKEOUT;
    const int t = takeout ? TAKEOUT_SIDE_THRESHOLD_F : SIDE_THRESHOLD_F;
    const int r = std::abs(b->getLateralSpeedF() - a->getLateralSpeedF());
    if (r <= t) return;
    const int cap = takeout ? TAKEOUT_SIDE_CAP_F : ONE;
    // Rises in a straight line from 0 at the threshold to the cap at a difference of 2.5. A
    // difference of 1.45 gives 1.05 / 2.1 = 0.5 in most events; in a cop takeout 1.3 gives 1.2 /
    // 2.4 x 1.5 = 0.75.
    const int push = std::min(Fmul(r - t, Fdiv(cap, SIDE_PUSH_RANGE_F - t)), cap);
    TrackObject* left = (kind & CONTACT_SIDE_LEFT) ? a : b;
    TrackObject* right = left == a ? b : a;
    // In a corner only the car on the outside is pushed.
    const int c = (a->getSplineCurvature() + b->getSplineCurvature()) >> 1;
    // On a straight the curvature is 0 and both cars are pushed outwards. Otherwise its sign sets
    // the force of one of them to 0.
    left->setLateralForceF(c < 0 ? 0 : -push);
    right->setLateralForceF(c > 0 ? 0 : push);
}

// ---- separation

int SceneGame::getDistancePointToEdge(int px, int py, int x1, int y1, int x2, int y2) {
    // Returns how far the edge lies beyond the point, measured along the second axis at the
    // point's place on the first. Edge (0, 2) to (4, 4) and point (1, 3) give 2.5 - 3 = -0.5. A
    // point outside the edge's span, or an edge with no extent along the first axis, gives 0 and
    // so does not affect the maximum taken in separateCollisionPair.
    if (x1 == x2 || px < std::min(x1, x2) || px > std::max(x1, x2)) return 0;
    return y1 + Fmul(Fdiv(px - x1, x2 - x1), y2 - y1) - py;
}

// Leaves in the first three rows the corners that face the other car, sorted along the first axis,
// so that rows 0-1 and 1-2 are the two edges to test. The fourth row gets the corner furthest from
// the other car.
void SceneGame::findInterestingVertsInBB(midp::array<midp::array<int>>& vertices, bool side, bool ahead) {
    const int f = firstAxis(side);
    const int s = secondAxis(side);
    const int n = std::min(vertices.length, 4);
    auto swapRows = [&](int i, int j) {
        std::swap(vertices[i][f], vertices[j][f]);
        std::swap(vertices[i][s], vertices[j][s]);
    };
    for (int pass = 0; pass < n - 1; ++pass) {
        for (int i = 0; i + 1 < n - pass; ++i) {
            if (vertices[i][f] > vertices[i + 1][f]) swapRows(i, i + 1);
        }
    }
    int pick = 0;
    for (int i = 1; i < n; ++i) {
        // For the car that lies ahead, its far corner has the largest second coordinate; for the
        // other car it has the smallest.
        if (ahead ? vertices[i][s] > vertices[pick][s] : vertices[i][s] < vertices[pick][s]) pick = i;
    }
    // Moves the far corner to the end by neighbour swaps, which keeps the other three in sorted
    // order; a single swap with the last row would break it.
    for (int i = pick; i + 1 < n; ++i) swapRows(i, i + 1);
}

void SceneGame::separateCollisionPair(TrackObject* a, TrackObject* b, int kind) {
    const bool side = (kind & CONTACT_SIDE) != 0;
    const bool ahead = (kind & (CONTACT_SIDE_RIGHT | CONTACT_END_AHEAD)) != 0;
    // The boxes are built again because the scratch boxes hold whatever pair was tested last, and
    // an earlier pair in this frame may have moved one of the cars.
    buildCollisionBox(a, &m_firstBox, a->getSplineDistance());
    buildCollisionBox(b, &m_secondBox, pairDistance(a, b));
    midp::array<midp::array<int>>& va = m_separationVerts[0];
    midp::array<midp::array<int>>& vb = m_separationVerts[1];
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            va[i][c] = c == 0   ? m_firstBox.getVertexX(i)
                       : c == 1 ? m_firstBox.getVertexY(i)
                                : m_firstBox.getVertexZ(i);
            vb[i][c] = c == 0   ? m_secondBox.getVertexX(i)
                       : c == 1 ? m_secondBox.getVertexY(i)
                                : m_secondBox.getVertexZ(i);
        }
    }
    // The two cars face each other, so the second call takes the opposite direction.
    findInterestingVertsInBB(va, side, ahead);
    findInterestingVertsInBB(vb, side, !ahead);

    const int f = firstAxis(side);
    const int s = secondAxis(side);
    // The deepest overlap found so far. Starting from 0 means that boxes which no longer overlap
    // are not pulled together.
    int m = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const midp::array<midp::array<int>>& points = pass == 0 ? va : vb;
        const midp::array<midp::array<int>>& edges = pass == 0 ? vb : va;
        // A's points against B's edges count with the contact's sign, B's against A's with the other.
        const bool positive = (pass == 0) == ahead;
        for (int p = 0; p < 3; ++p) {
            for (int e = 0; e < 2; ++e) {
                const int d = getDistancePointToEdge(points[p][f], points[p][s], edges[e][f], edges[e][s],
                                                     edges[e + 1][f], edges[e + 1][s]);
                // The sign makes overlap positive in both passes. With A ahead, an edge of B
                // beyond a point of A is overlap, while an edge of A beyond a point of B is free
                // space.
                m = std::max(m, positive ? d : -d);
            }
        }
    }
    // Each car moves by half the overlap: for 0.2 with A ahead, A moves by 0.1 and B by -0.1.
    const int shift = ahead ? m >> 1 : -(m >> 1);
    int moveA = shift;
    int moveB = -shift;
    if (a->isCrashing() != b->isCrashing()) {
        TrackObject* crashing = a->isCrashing() ? a : b;
        // When just one car is crashing and it is not the player's, it takes the whole distance
        // and the other keeps its line. A crashing player's car shares the move as usual.
        if (!crashing->isPlayerCar()) {
            moveA = crashing == a ? 2 * shift : 0;
            moveB = crashing == b ? -2 * shift : 0;
        }
    }
    if (side) {
        a->setLateralPosF(a->getLateralPosF() + moveA);
        b->setLateralPosF(b->getLateralPosF() + moveB);
    } else {
        a->setSplineDistance(a->getSplineDistance() + moveA);
        b->setSplineDistance(b->getSplineDistance() + moveB);
    }
}

// ---- visuals

void SceneGame::determineSideVisuals(TrackObject* a, TrackObject* b, int) {
    const int r = std::abs(a->getLateralSpeedF() - b->getLateralSpeedF());
    // A lateral speed difference below 1.0 plays bump 0, below 2.0 bump 1, and anything above bump
    // 2.
    const int bump = r < TINY_BUMP_F ? 0 : r < SMALL_BUMP_F ? 1 : 2;
    const bool aLeft = a->getLateralPosF() <= b->getLateralPosF();
    a->playBumpAnim(bump, aLeft ? 1 : 0);
    b->playBumpAnim(bump, aLeft ? 0 : 1);
    // A fast car hitting cross traffic spins out.
    if (a->getObjectType() == TrackObject::TYPE_LATERAL_CIVILIAN && b->getSpeedF() >= FAST_CROSS_HIT_F)
        b->playBumpAnim(aLeft ? 3 : 4, 0);
    // This spin replaces the bump started just above. In both branches the fast car gets 4 when it
    // is the left one of the pair and 3 when it is the right one.
    if (b->getObjectType() == TrackObject::TYPE_LATERAL_CIVILIAN && a->getSpeedF() >= FAST_CROSS_HIT_F)
        a->playBumpAnim(aLeft ? 4 : 3, 0);
}

void SceneGame::determineHeadonVisuals(TrackObject* a, TrackObject* b, int kind) {
    const int sA = a->getSpeedF();
    const int sB = b->getSpeedF();
    const int diff = std::abs(sA - sB);
    // Cars closing at up to 3.0 only nudge each other.
    const bool small = diff <= SMALL_HEADON_SPEED_DIFF_F;
    // When both cars are below 3.0 the contact counts as slow: it cannot flip a hostile, and a
    // ragdoll's partner plays no bump.
    const bool slow = sA < SMALL_HEADON_SPEED_DIFF_F && sB < SMALL_HEADON_SPEED_DIFF_F;
    const bool ragA = a->getFlags(TrackObject::FLAG_RAGDOLL);
    const bool ragB = b->getFlags(TrackObject::FLAG_RAGDOLL);
    const bool dropOther = small || slow || (kind & CONTACT_NEW);
    // The bump a car plays unless it ragdolls, or its partner ragdolls and the bump is dropped.
    auto play = [&](TrackObject* car, bool rag, bool otherRag, int bump, int side) {
        // A ragdoll plays no bump from here, as doRagdollVisuals moves it at the end. Its partner
        // stays still too when the hit is new, small or slow.
        if (rag || (otherRag && dropOther)) return;
        car->playBumpAnim(bump, side);
    };
    const bool aLeftOfB = a->getLateralPosF() < b->getLateralPosF();
    if (TrackObject::isOppositeDirection(a, b)) {
        const int bumpB = getEngine()->randPercent() < 40 ? 5 : 6;
        const int sideB = b->getObjectType() == TrackObject::TYPE_LATERAL_CIVILIAN
                              ? (b->getDirection() != TrackObject::DIRECTION_CROSS_90 ? 1 : 0)
                              : (aLeftOfB ? 1 : 0);
        play(b, ragB, ragA, bumpB, sideB);
        // Only a hostile in the first place of the pair flips, and only when the speeds differ by
        // more than 9.375; otherwise it plays the ordinary bump 6.
        const bool flip = a->getFlags(TrackObject::FLAG_HOSTILE) && !slow && diff > HOSTILE_FLIP_SPEED_DIFF_F;
        play(a, ragA, ragB, flip ? TrackObject::CANIM_FLIP_A : 6, aLeftOfB ? 1 : 0);
    } else if (!small) {
        const int sideA = a->getLateralPosF() > b->getLateralPosF() ? 1 : 0;
        play(a, ragA, ragB, 6, sideA);
        play(b, ragB, ragA, 7, 1 - sideA);
    }
    if (ragA) doRagdollVisuals(a, b, small);
    if (ragB) doRagdollVisuals(b, a, small);
}

void SceneGame::doRagdollVisuals(TrackObject* car, TrackObject* other, bool spin) {
    int s = other->getSpeedF();
    // Opposing cars use the other car's speed alone; cars facing the same way use only the
    // difference between them.
    if (!TrackObject::isOppositeDirection(car, other)) s -= car->getSpeedF();
    // The turn grows with the speed up to 2.7 at 9.375 and stays there: half that speed, 4.6875,
    // gives 1.35.
    const int y =
        Fmul(RAGDOLL_MAX_YAW_F, std::min(Fdiv(std::min(s, RAGDOLL_MAX_SPEED_F), RAGDOLL_MAX_SPEED_F), ONE));
    const int lateral = car->getLateralPosF();
    const int otherLateral = other->getLateralPosF();
    // A light hit turns the ragdoll by 0.05 per call. End contacts are answered in each frame, so
    // a ragdoll being pushed slowly keeps turning; a harder hit sets a target angle instead.
    if (spin) {
        car->setRagdollYawF(car->getRagdollYawF() +
                            (lateral > otherLateral ? -RAGDOLL_SPIN_STEP_F : RAGDOLL_SPIN_STEP_F));
    } else if (lateral > otherLateral) {
        car->setYawTarget(-y);
    } else if (lateral < otherLateral) {
        car->setYawTarget(y);
    }
    car->playBumpAnim(0, 0);
}

// Tells whether the player hits this car hard enough for a dramatic crash. Oncoming cars need the
// player above 7.5, or above 5.0 during a drift, and cross traffic above 6.25. Only the player's
// own speed counts, and resolveCar2CarDamage uses the same answer to raise the damage.
bool SceneGame::causesFlip(TrackObject* other) {
    if (m_eventType == Event::TYPE_BOUNTY || !m_playerCar || !other) return false;
    const int speed = m_playerCar->getSpeedF();
    if (other->getDirection() == TrackObject::DIRECTION_REVERSE &&
        (speed > FLIP_SPEED_REVERSE_F || (speed > FLIP_SPEED_DRIFTING_F && isDriftMiniGameActive())))
        return true;
    return other->getObjectType() == TrackObject::TYPE_LATERAL_CIVILIAN && speed > FLIP_SPEED_CROSS_F;
}

// ---- props and sparks

void SceneGame::collisionResponseCar2Obstacle(TrackObject* car, TrackObject* obstacle) {
    // Either order of the two is accepted; from here car is the one that is not a prop.
    if (isProp(car)) std::swap(car, obstacle);
    car->setColliding(true);
    obstacle->setColliding(true);
    AppEngine& engine = *getEngine();
    const int type = obstacle->getObjectType();
    // The weight is the share of speed the prop takes away. A type outside the table weighs 0 and
    // costs no speed.
    const int weight = type >= 0 && type < engine.getNumObjectTypes() ? engine.getObjectWeight(type) : 0;
    if (car->isPlayerCar()) startCollisionShake(weight);
    const int speed = std::max(Fmul(car->getSpeedF(), ONE - weight), 0);
    car->setSpeedF(speed);
    // The prop moves off a tenth faster than the car, so the car does not stay stuck in it. With
    // weight 0.25 and 8.0 on the car, the car keeps 6.0 and the prop gets 6.6.
    obstacle->setSpeedF(std::max(Fmul(speed, OBSTACLE_KNOCK_FACTOR_F), 0));
    if (weight > 0) car->playBumpAnim(6, 1);
    obstacle->hitObstacle(car->getLateralPosF() >= obstacle->getLateralPosF() ? 1 : 0);
    if (car->isPlayerCar()) {
        // The sparks sit halfway between car and prop. Half the signed distance is added and the
        // sum is then brought back onto the track, so the point is right at the line as well.
        const int distance = m_trackSpline
                                 ? m_trackSpline->normaliseDistance(car->getSplineDistance() +
                                                                    car->getSplineDistanceTo(obstacle) / 2)
                                 : car->getSplineDistance();
        triggerSparks(speed, distance, (car->getLateralPosF() + obstacle->getLateralPosF()) / 2);
        int sound;
        switch (type) {
            case PROP_ROAD_BLOCK:
                sound = engine.rand(134, 136);
                break;
            case PROP_DUMPSTER:
                sound = 133;
                break;
            case PROP_CONE:
                sound = engine.rand(129, 131);
                break;
            case PROP_CRATE:
                sound = 132;
                break;
            default:
                sound = engine.rand(110, 117);
                break;
        }
        if (MediaManager* m = media()) {
            // The same sound may still be playing from the last prop; stopping it first lets this
            // hit be heard from the start.
            m->stopMedia(MEDIA_GROUP_COLLISION, sound);
            m->playMedia(MEDIA_GROUP_COLLISION, sound, COLLISION_SOUND_VOLUME);
        }
        if (m_eventType == Event::TYPE_BOUNTY) addBountyScore(type);
    }
    // Comes after the car has been slowed, so the damage is worked out from the reduced speed.
    resolveObject2CarDamage(car, obstacle);
}

// Puts one of the shared spark nodes at the contact. It does nothing during the cooldown, when
// every animation player is busy, or when no object can be created; in these cases the cooldown is
// not started anew.
void SceneGame::triggerSparks(int speed, int splineDistance, int lateral) {
    if (m_sparkCooldown > 0) return;
    int slot = -1;
    for (int i = 0; i < SPARK_NODES; ++i) {
        AnimPlayer3D* player = m_sparkPlayers[i];
        // A slot is free when its player is not playing. Player and node go together by index, so
        // both have to be there.
        if (player && m_sparkNodes[i] && (player->m_flags & AnimPlayer3D::ANIM3D_PLAYING) == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return;
    // Every object slot may be taken: then there are no sparks this time.
    TrackObject* sparks = createObject(TrackObject::TYPE_SPARKS, -1, 0, 0);
    if (!sparks) return;
    sparks->setSplineDistance(splineDistance);
    sparks->setLateralPosF(lateral);
    sparks->setSpeedF(speed);
    AnimPlayer3D* player = m_sparkPlayers[slot];
    player->startAnim(SPARK_ANIM, true, false);
    // The node may still hang in the group of the sparks object that used it last, and an M3G node
    // can have only one parent, so it is taken out before being added again.
    m3g::Node* node = AppEngine::helperOrphan(m_sparkNodes[slot]);
    // The inner group is the one the object places and turns.
    const midp::array<m3g::Node*>& nodes = sparks->getNodes();
    if (nodes.length > 1) {
        if (auto* group = m3g::m3g_cast<m3g::Group>(nodes[1])) {
            group->addChild(node);
            node->setRenderingEnable(true);
        }
    }
    sparks->setAnimPlayer3D(player);
    m_sparkCooldown = SPARK_COOLDOWN;
}

// ---- damage

bool SceneGame::carCanBeDamaged(TrackObject* car, bool headOn) {
    // The player's car has health to lose only in a hot car event, where it is the car to be
    // protected.
    if (car->isPlayerCar()) return m_eventType == Event::TYPE_HOT_CAR;
    if (car->getFlags(TrackObject::FLAG_RACER) && m_eventType == Event::TYPE_CHASEDOWN) {
        // In an end contact a rival is hurt only if it is level with the player or ahead, so a
        // rival that runs into the player from behind takes no damage. Side contacts count either
        // way.
        return !headOn || !m_playerCar || m_playerCar->getSplineDistanceTo(car) >= 0;
    }
    if (car->getFlags(TrackObject::FLAG_HOSTILE)) {
        if (m_eventType == Event::TYPE_HOT_CAR) return false;
        TrackObject* target = car->getTargetCar();
        // A hostile that rams its target from behind, with the target ahead of it, is not hurt by
        // its own attack.
        return !(headOn && target && car->getSplineDistanceTo(target) > 0);
    }
    return false;
}

void SceneGame::resolveCar2CarDamage(TrackObject* a, TrackObject* b, int kind) {
    // Only the first frame of a contact does damage; otherwise two cars rubbing along would lose
    // health in every frame.
    if (!(kind & CONTACT_NEW)) return;
    const bool headOn = (kind & CONTACT_END) != 0;
    const bool damageA = carCanBeDamaged(a, headOn);
    const bool damageB = carCanBeDamaged(b, headOn);
    if (!damageA && !damageB) return;
    const bool playerInvolved = a->isPlayerCar() || b->isPlayerCar();
    const bool chasedown = m_eventType == Event::TYPE_CHASEDOWN;
    // In these two events only contacts with the player count, so hostiles or rivals cannot wreck
    // each other.
    if ((m_eventType == Event::TYPE_COP_TAKEOUT || chasedown) && !playerInvolved) return;

    AppEngine& engine = *getEngine();
    // The event type is checked before the eased career event, so a cop takeout or hot car race
    // keeps its own base even when its number is 23.
    int base = BASE_DAMAGE_F;
    if (m_eventType == Event::TYPE_COP_TAKEOUT) {
        base = COP_TAKEOUT_BASE_DAMAGE_F;
    } else if (m_eventType == Event::TYPE_HOT_CAR) {
        base = HOT_CAR_BASE_DAMAGE_F;
    } else if (engine.isCurrentRaceCareer() &&
               engine.getCurrentRaceSectorIndex() * 8 + engine.getCurrentRaceEventIndex() ==
                   EASED_CAREER_EVENT) {
        base = EASED_BASE_DAMAGE_F;
    }

    int damage;
    if (headOn) {
        const int diff = std::abs(a->getSpeedF() - b->getSpeedF());
        // The share grows with the closing speed: 4.0 gives half the base and 8.0 or more the full
        // base. In a chasedown it is then raised 2.5 times, so it can exceed 1.0.
        int k = diff > HEADON_MAX_SPEED_DIFF ? ONE : Fdiv(diff, HEADON_MAX_SPEED_DIFF);
        if (chasedown) k = Fmul(k, CHASEDOWN_HEADON_FACTOR);
        damage = Fmul(k, base);
        if (playerInvolved) {
            TrackObject* opponent = a->isPlayerCar() ? b : a;
            // Boost and flip do not add up: while the player is boosting, only the boost factor of
            // 2.5 applies, even if the hit would also cause a flip.
            if (m_playerCar && m_playerCar->isBoosting()) {
                damage = Fmul(damage, BOOST_DAMAGE_FACTOR);
            } else if (causesFlip(opponent)) {
                damage = Fmul(damage, FLIP_DAMAGE_FACTOR);
            }
        }
    } else {
        const int diff = std::abs(b->getLateralSpeedF() - a->getLateralSpeedF());
        if (diff <= SIDE_DAMAGE_MIN_DIFF_F) return;
        // Grows from 0 at a lateral difference of 0.2 to the full base at 2.0: a difference of 1.1
        // gives 0.9 / 1.8, half the base.
        damage = Fmul(base, std::min(Fdiv(diff - SIDE_DAMAGE_START_F, SIDE_DAMAGE_RANGE_F), ONE));
    }

    // Both cars take the same damage, as far as each can be damaged; the flags were settled before
    // any health changed.
    for (int i = 0; i < 2; ++i) {
        TrackObject* car = i == 0 ? a : b;
        if (!(i == 0 ? damageA : damageB)) continue;
        car->inflictDamage(damage);
        if (car->hasZeroHealth() &&
            (car->getFlags(TrackObject::FLAG_HOSTILE | TrackObject::FLAG_RACER) || chasedown))
            wreckCar(car, i == 0 ? b : a, !headOn);
    }
}

void SceneGame::wreckCar(TrackObject* car, TrackObject* other, bool sideContact) {
    // A side hit throws the wreck away from the car that caused it. After an end contact it keeps
    // its line.
    if (sideContact) {
        car->setLateralForceF(car->getLateralPosF() > other->getLateralPosF() ? LAT_FORCE_KILL_MAGNITUDE_F
                                                                              : -LAT_FORCE_KILL_MAGNITUDE_F);
    }
    car->stateTransition(TrackObject::STATE_DYING);
    car->copDied();
}

void SceneGame::resolveObject2CarDamage(TrackObject* car, TrackObject* obstacle) {
    // Props hurt only the player's car, only in a hot car event, and no longer once its health is
    // gone.
    if (m_eventType != Event::TYPE_HOT_CAR || !car->isPlayerCar() || car->hasZeroHealth()) return;
    AppEngine& engine = *getEngine();
    const int type = obstacle->getObjectType();
    const int weight = type >= 0 && type < engine.getNumObjectTypes() ? engine.getObjectWeight(type) : 0;
    const int speedShare = Fdiv(std::min(car->getSpeedF(), PROP_DAMAGE_SPEED_F), PROP_DAMAGE_SPEED_F);
    // Weight times speed share times 20, but at least 3. Weight 0.5 at a speed of 3.5 gives 0.5 x
    // 0.5 x 20 = 5.0; weight 0.25 at that speed gives 2.5 and is raised to 3.0.
    car->inflictDamage(std::max(Fmul(Fmul(weight, speedShare), PROP_DAMAGE_SCALE_F), PROP_DAMAGE_MIN_F));
}

// The HUD's message queue over time (order, display length, the pooled texts, drifts holding it
// back, drops), the bounty popup, and the markers and race indicators over the nearest racers.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Graphics3D.h"
#include "m3g/Group.h"
#include "platform/screen/Capture.h"
#include "runtime/util/array.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneFixture.h"
#include "tests/support/AllocationCount.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

// The queue's slots and counts, the popup, the drift state the queue follows and the nearest
// racers and indicator nodes the markers read.
struct SceneGameTestAccess::Messages {
    static midp::array<StatEntry>& queue(SceneGame& s) { return s.m_messageQueue; }
    static int waiting(const SceneGame& s) { return s.m_queueWaiting; }
    static int onScreen(const SceneGame& s) { return s.m_queueOnScreen; }
    static int& driftState(SceneGame& s) { return s.m_driftMiniGameState; }
    static int& driftPoints(SceneGame& s) { return s.m_driftPointsF; }
    static int& popupTimer(SceneGame& s) { return s.m_bountyPopupTimer; }
    static int& popupAmount(SceneGame& s) { return s.m_bountyPopupAmount; }
    static int bountyScore(const SceneGame& s) { return s.m_bountyScore; }
    static int bountyHits(const SceneGame& s) { return s.m_bountyHits; }
    static midp::array<m3g::Node*>& indicatorNodes(SceneGame& s) { return s.m_raceIndicatorNodes; }
    static TrackObject*& hostileAhead(SceneGame& s) { return s.m_nearestHostileAhead; }
    static TrackObject*& hostileBehind(SceneGame& s) { return s.m_nearestHostileBehind; }
    static m3g::Node* healthBarNode(const SceneGame& s) { return s.m_healthBarNode; }
    static midp::array<m3g::Node*>& carMarkers(SceneGame& s) { return s.m_carMarkers; }
    static QuadEffectManager& quads(SceneGame& s) { return s.quads(); }
    // The slot on screen, or -1.
    static int shown(const SceneGame& s) {
        for (int i = 0; i < s.m_messageQueue.length; ++i)
            if (s.m_messageQueue[i].m_state == 1) return i;
        return -1;
    }
    // The text id of the message on screen, or -1.
    static int shownId(const SceneGame& s) {
        const int slot = shown(s);
        return slot < 0 ? -1 : s.m_messageQueue[slot].m_stringId;
    }
};

namespace {

// The text of a handle ("" without data).
std::string str(const SDKStringIM& s) {
    if (!s.m_stringData) return "";
    std::unique_ptr<midp::String> text(s.m_stringData->toString());
    return text->c_str();
}

using S = SceneGame;
using P = SceneGameTestAccess::Messages;
constexpr int ONE = 1 << 16;
constexpr int STYLE = 120, COP = S::TEXT_COP_WRECKED;

class MessagesTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        newCareerInFirstCar();
    }

    // A scene of the type with a fresh queue, racing.
    FadeScene& queueScene(int type = Event::TYPE_SPRINT) {
        FadeScene& scene = makeFadeScene(type);
        makePlayer(scene);
        P::queue(scene) = midp::array<StatEntry>(S::MESSAGE_QUEUE_SIZE);
        Access::state(scene) = S::STATE_MAIN;
        return scene;
    }
    // How long animation 28 plays (ms), as the quad data has it.
    int stripTime(SceneGame& scene) {
        const AnimPlayerQuad* strip = P::quads(scene).getAnim(S::QUAD_ANIM_MESSAGE);
        int total = 0;
        for (int i = 0; strip && i < strip->m_keyDurations.length; ++i) total += strip->m_keyDurations[i];
        return total;
    }
    // Frames of dt until the message on screen changes (at most `limit` ms); the time it stayed.
    static int runUntilChange(SceneGame& scene, int dt, int limit) {
        const int first = P::shown(scene);
        int elapsed = 0;
        while (P::shown(scene) == first && elapsed < limit) {
            scene.updateMessageQueue(dt);
            elapsed += dt;
        }
        return elapsed;
    }
    // Buffers of the engine's pool not lent out.
    static int freePoolBuffers() {
        std::vector<SDKStringIM> lent;
        for (SDKStringIM b = AppEngine::getPoolStringBuffer(); b.m_stringData;
             b = AppEngine::getPoolStringBuffer())
            lent.push_back(b);
        for (SDKStringIM& b : lent) AppEngine::releaseStringBuffer(b);
        return static_cast<int>(lent.size());
    }
    int messageSounds() { return static_cast<int>(core.take("play 2 145 100").size()); }
};

// ---- the queue

TEST_F(MessagesTest, MessagesShowOneAtATimeOldestFirstEachForTheLengthOfTheStripAnimation) {
    FadeScene& scene = queueScene();
    const int length = stripTime(scene);
    ASSERT_GT(length, 0);
    constexpr int DT = 10;
    // A style-point message and a cop message in one frame: the older first.
    scene.addMessage(STYLE, StatEntry::VALUE_STYLE_POINTS, 250);
    scene.addMessage(COP, 0, -1);
    scene.updateMessageQueue(DT);
    EXPECT_EQ(P::shownId(scene), STYLE);
    EXPECT_TRUE(P::quads(scene).getMeshVisible(S::QUAD_MESH_MESSAGE));
    EXPECT_EQ(messageSounds(), 1);
    EXPECT_TRUE(scene.isShownMessageOnScreen());
    const int firstStay = runUntilChange(scene, DT, 10 * length);
    EXPECT_GE(firstStay, length);
    EXPECT_LT(firstStay, length + DT);
    EXPECT_EQ(P::shownId(scene), COP) << "the second follows in the frame the first leaves";
    EXPECT_EQ(messageSounds(), 1);
    const int secondStay = runUntilChange(scene, DT, 10 * length);
    EXPECT_GE(secondStay, length);
    EXPECT_LT(secondStay, length + DT);
    EXPECT_EQ(P::shown(scene), -1);
    EXPECT_FALSE(scene.isShownMessageOnScreen());
    EXPECT_FALSE(P::quads(scene).getMeshVisible(S::QUAD_MESH_MESSAGE));
    EXPECT_EQ(P::waiting(scene), 0);
    EXPECT_EQ(P::onScreen(scene), 0);

    // Three in one frame, a fourth once the first has left (it takes the first's freed slot): the
    // third, older, still comes before it.
    scene.addMessage(1, 0, 1);
    scene.addMessage(2, 0, 2);
    scene.addMessage(3, 0, 3);
    scene.updateMessageQueue(DT);
    runUntilChange(scene, DT, 10 * length);
    ASSERT_EQ(P::shownId(scene), 2);
    scene.addMessage(4, 0, 4);
    std::vector<int> order;
    for (int i = 0; i < 2; ++i) {
        runUntilChange(scene, DT, 10 * length);
        order.push_back(P::shownId(scene));
    }
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST_F(MessagesTest, TheSixteenthMessageIsDroppedAndTheFifteenShowInTurn) {
    FadeScene& scene = queueScene();
    for (int i = 0; i < 16; ++i) scene.addMessage(1000 + i, 0, i);
    EXPECT_EQ(P::waiting(scene), 15);
    std::vector<int> shown;
    for (int frame = 0; frame < 16 * stripTime(scene) / 20 + 32; ++frame) {
        scene.updateMessageQueue(20);
        const int id = P::shownId(scene);
        if (id != -1 && (shown.empty() || shown.back() != id)) shown.push_back(id);
    }
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(1000 + i);
    EXPECT_EQ(shown, expected);
}

TEST_F(MessagesTest, AMessagesTextGoesBackToThePoolWhenItLeavesAndOnAClear) {
    FadeScene& scene = queueScene();
    const int free = freePoolBuffers();
    ASSERT_GT(free, 0);
    scene.addMessage(STYLE, StatEntry::VALUE_STYLE_POINTS, 40);
    EXPECT_EQ(freePoolBuffers(), free) << "a waiting message holds no buffer";
    scene.updateMessageQueue(16);
    EXPECT_EQ(freePoolBuffers(), free - 1);
    runUntilChange(scene, 16, 10 * stripTime(scene));
    EXPECT_EQ(freePoolBuffers(), free);

    // A clear with one on screen and one waiting: every buffer back, and the queue takes the next
    // message at once.
    scene.addMessage(1, 0, 1);
    scene.addMessage(2, 0, 2);
    scene.updateMessageQueue(16);
    ASSERT_EQ(P::shownId(scene), 1);
    scene.clearMessageQueue();
    EXPECT_EQ(freePoolBuffers(), free);
    EXPECT_EQ(P::shown(scene), -1);
    scene.addMessage(3, 0, 3);
    scene.updateMessageQueue(16);
    EXPECT_EQ(P::shownId(scene), 3);
}

TEST_F(MessagesTest, AMessageDueWhileThePoolIsEmptyIsDroppedAndTheNextOneShows) {
    FadeScene& scene = queueScene();
    std::vector<SDKStringIM> lent;
    for (SDKStringIM b = AppEngine::getPoolStringBuffer(); b.m_stringData;
         b = AppEngine::getPoolStringBuffer())
        lent.push_back(b);
    scene.addMessage(1, 0, 1);
    scene.addMessage(2, 0, 2);
    scene.updateMessageQueue(16);
    EXPECT_EQ(P::shown(scene), -1);
    EXPECT_EQ(P::waiting(scene), 0);
    EXPECT_EQ(messageSounds(), 0);
    EXPECT_FALSE(P::quads(scene).getMeshVisible(S::QUAD_MESH_MESSAGE));
    for (int i = 0; i < P::queue(scene).length; ++i) EXPECT_EQ(P::queue(scene)[i].m_state, -1) << i;

    for (SDKStringIM& b : lent) AppEngine::releaseStringBuffer(b);
    scene.addMessage(3, 0, 3);
    scene.updateMessageQueue(16);
    EXPECT_EQ(P::shownId(scene), 3);
    EXPECT_EQ(messageSounds(), 1);
}

TEST_F(MessagesTest, NoMessageStartsWhileADriftRunsAndTheDriftsDisplaySlidesInWhenTheMessageLeaves) {
    FadeScene& scene = queueScene();
    const int length = stripTime(scene);
    // One on screen when the drift starts stays for its time; the waiting one waits for the drift.
    scene.addMessage(1, 0, 1);
    scene.addMessage(2, 0, 2);
    scene.updateMessageQueue(16);
    ASSERT_EQ(P::shownId(scene), 1);
    P::driftState(scene) = S::DRIFT_RUNNING;
    for (int t = 0; t < 3 * length; t += 16) scene.updateMessageQueue(16);
    EXPECT_EQ(P::shown(scene), -1);
    EXPECT_EQ(P::waiting(scene), 1);
    EXPECT_EQ(P::driftState(scene), S::DRIFT_RUNNING);
    P::driftState(scene) = S::DRIFT_NONE;
    scene.updateMessageQueue(16);
    EXPECT_EQ(P::shownId(scene), 2);

    // A drift held back by the message (its display waits for the strip) slides in as it leaves.
    P::driftState(scene) = S::DRIFT_WAITING_FOR_MESSAGE;
    int t = 0;
    for (; t < 3 * length && P::shown(scene) != -1; t += 16) {
        scene.updateMessageQueue(16);
        if (P::shown(scene) != -1) {
            ASSERT_EQ(P::driftState(scene), S::DRIFT_WAITING_FOR_MESSAGE);
        }
    }
    EXPECT_EQ(P::shown(scene), -1);
    EXPECT_EQ(P::driftState(scene), S::DRIFT_DISPLAY_SLIDING_IN);
    EXPECT_TRUE(P::quads(scene).getMeshVisible(S::QUAD_MESH_MESSAGE))
        << "the drift's display takes the strip";
}

TEST_F(MessagesTest, TheComposedTextsOfCopsKnockOutsAndOtherMessages) {
    auto text = [&](int type, int id, int valueType, int value) {
        FadeScene& scene = queueScene(type);
        scene.addMessage(id, valueType, value);
        scene.updateMessageQueue(16);
        const int slot = P::shown(scene);
        return slot < 0 ? std::string("(none)") : str(P::queue(scene)[slot].m_text);
    };
    auto words = [](std::initializer_list<std::string> pieces) {
        std::string s;
        for (const std::string& p : pieces) s += p;
        return s;
    };
    auto id = [&](int textId) { return str(engine().getString(textId)); };
    engine().getQuickRaceEvent().m_copTarget = 6;
    EXPECT_EQ(text(Event::TYPE_COP_TAKEOUT, COP, 0, -1), words({id(231), " ", "0", id(111), "6"}));
    EXPECT_EQ(text(Event::TYPE_BOUNTY, COP, 0, -1), id(487));
    // The value's own form comes first in a knock-out and last in the others.
    StatEntry value(0, 3, StatEntry::VALUE_NUMBER);
    SDKStringIM formatted = AppEngine::getStringBuffer();
    value.setValueToStringBuffer(formatted);
    const std::string v = str(formatted);
    AppEngine::releaseStringBuffer(formatted);
    EXPECT_EQ(text(Event::TYPE_LAP_KO, S::TEXT_KNOCKED_OUT, 0, 3), words({v, " ", id(S::TEXT_KNOCKED_OUT)}));
    EXPECT_EQ(text(Event::TYPE_SPRINT, STYLE, 0, 3), words({id(STYLE), id(107), " ", v}));
}

// ---- the bounty popup

TEST_F(MessagesTest, BountyHitsWithinASecondAddUpInOnePopupThatKeepsRising) {
    FadeScene& scene = queueScene(Event::TYPE_BOUNTY);
    int type = -1;
    for (int t = 0; t < engine().getNumObjectTypes() && type < 0; ++t)
        if (engine().getObjectCost(t) >= 100) type = t;
    ASSERT_GE(type, 0) << "the sample objects include one with a cost";
    const int cost = engine().getObjectCost(type);
    TrackObject& player = *scene.getPlayerCar();

    struct Hit {
        int waitMs, speedF, gain, popupTimer, popupAmount;
    };
    // Half of 7.0 pays half; 7.0 and more pay the whole cost; a hit within the popup adds to it
    // without restarting it; after it has gone a new popup starts.
    const int half = cost / 2;
    const Hit hits[] = {{0, 7 * ONE / 2, half, 1000, half},
                        {400, 14 * ONE, cost, 600, half + cost},
                        {500, 7 * ONE, cost, 100, half + 2 * cost},
                        {100, 7 * ONE, cost, 1000, cost}};
    int score = 0;
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.waitMs);
        scene.updateBountyScoreDisplay(h.waitMs);
        player.setSpeedF(h.speedF);
        scene.addBountyScore(type);
        score += h.gain;
        EXPECT_EQ(P::popupTimer(scene), h.popupTimer);
        EXPECT_EQ(P::popupAmount(scene), h.popupAmount);
        EXPECT_EQ(P::bountyScore(scene), score);
    }
    EXPECT_EQ(P::bountyHits(scene), 4);
    // A type outside the object table counts a hit and pays nothing.
    scene.addBountyScore(engine().getNumObjectTypes());
    EXPECT_EQ(P::bountyScore(scene), score);
    EXPECT_EQ(P::bountyHits(scene), 5);
}

// ---- markers and race indicators

class RaceIndicatorsTest : public MessagesTest {
protected:
    // A loaded sprint with one rival, racing; the rival's model carries markers.
    FadeScene& race(int type = Event::TYPE_SPRINT) {
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(1);
        engine().setCarMarkersEnabled(true);
        FadeScene& scene = makeFadeScene(type);
        loadHere(scene);
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        Access::state(scene) = S::STATE_MAIN;
        // Two indicator nodes of their own in the quad world, in place of the loaded markers.
        midp::array<m3g::Node*>& nodes = P::indicatorNodes(scene);
        for (int i = 0; i < nodes.length; ++i) midp::releaseRef(nodes[i]);
        nodes = midp::array<m3g::Node*>(2);
        for (int i = 0; i < nodes.length; ++i) {
            nodes[i] = new m3g::Group();
            midp::INCREF(nodes[i]);
            nodes[i]->setRenderingEnable(false);
            P::quads(scene).addRawChild(nodes[i]);
        }
        return scene;
    }
    static TrackObject* rival(SceneGame& scene) {
        for (int i = 1; i < scene.getAllObjects().length; ++i)
            if (scene.getAllObjects()[i]->isInitialised() && scene.getAllObjects()[i]->isRacer())
                return scene.getAllObjects()[i];
        return nullptr;
    }
    static bool markerShown(const CarModel& model) {
        const m3g::Node* marker = model.getNode(CarModel::SLOT_MARKER);
        return (model.getStateFlags() & CarModel::STATE_MARKER) != 0 && marker && marker->renderingEnabled;
    }
    // The marker over the car is the one of the position: asking for it again changes nothing.
    static bool markerOf(CarModel& model, int position) {
        const m3g::Node* before = model.getNode(CarModel::SLOT_MARKER);
        model.setCarMarker(position);
        return model.getNode(CarModel::SLOT_MARKER) == before;
    }
};

TEST_F(RaceIndicatorsTest, MarkersShowAheadBelowTwentyAndBehindUpToPointThreeElseTheEdgeIndicatorBelowFive) {
    FadeScene& scene = race();
    TrackObject& me = *scene.getPlayerCar();
    TrackObject* other = rival(scene);
    ASSERT_NE(other, nullptr);
    CarModel* model = other->getCarModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->getMarkerCount(), 1);
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        if (o != &me && o != other && o->isInitialised()) o->destroy();
    }
    const int at = scene.getTrackSpline()->getMaxDistance() / 2;
    me.setSplineDistance(at);
    me.setLateralPosF(0);
    const int w = engine().getWidth(), h = engine().getHeight();

    struct Case {
        const char* name;
        int distance, position, lateral;
        bool marker;
        int node;  // the indicator node shown, -1 none
        int x;     // its screen x
    };
    const Case cases[] = {
        {"ahead just below 20.0", (20 << 16) - 1, 1, 0, true, -1, 0},
        {"ahead at 20.0", 20 << 16, 1, 0, false, -1, 0},
        {"beside", 0, 0, 0, true, -1, 0},
        {"behind at 0.3", -19659, 1, 0, true, -1, 0},
        {"behind past 0.3", -19660, 1, 0, false, 1, w / 2},
        {"behind, a road's half width right", -(2 << 16), 0, 89784, false, 0, w},
        {"behind, far left, held at the edge", -(2 << 16), 0, -(3 << 16), false, 0, 0},
        {"behind just below 5.0", -(5 << 16) + 1, 1, 0, false, 1, w / 2},
        {"behind at 5.0", -(5 << 16), 1, 0, false, -1, 0},
        {"a position past the node table", -(2 << 16), 2, 0, false, -1, 0},
        {"a position past the markers ahead", 1 << 16, model->getMarkerCount(), 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < P::indicatorNodes(scene).length; ++i)
            P::indicatorNodes(scene)[i]->setRenderingEnable(false);
        other->setSplineDistance(at + c.distance);
        other->setLateralPosF(c.lateral);
        other->setRacePos(c.position);
        scene.updateTrackObjects(0);  // the nearest racers, then the indicators
        ASSERT_EQ(other->getRacePos(), c.position);
        EXPECT_EQ(markerShown(*model), c.marker);
        if (c.marker) {
            EXPECT_TRUE(markerOf(*model, c.position));
        }
        for (int i = 0; i < P::indicatorNodes(scene).length; ++i) {
            m3g::Node* node = P::indicatorNodes(scene)[i];
            EXPECT_EQ(node->renderingEnabled, i == c.node) << "node " << i;
            if (i != c.node) continue;
            float t[3] = {};
            node->getTranslation(t);
            EXPECT_FLOAT_EQ(t[0], static_cast<float>(c.x));
            EXPECT_FLOAT_EQ(t[1], static_cast<float>(20 - h));
            EXPECT_FLOAT_EQ(t[2], 0.0f);
        }
    }

    // Markers switched off in the options: none over the car, none at the edge.
    engine().setCarMarkersEnabled(false);
    other->setSplineDistance(at + (1 << 16));
    other->setRacePos(0);
    scene.updateTrackObjects(0);
    EXPECT_FALSE(markerShown(*model));
}

// ---- the strip's picture

class MessageStripPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        SDKUtils::setGraphics(target);
        loadSampleQuads({SceneGame::QUAD_GROUP_HUD_BASE});  // the strip's group, with its pictures
    }
    void TearDown() override {
        m_scene.reset();
        SDKUtils::setGraphics(nullptr);
        RacePicture::TearDown();
    }
    // A black frame with the HUD's quads and, with text, the strip's lines; read back whole.
    Frame picture(bool text, const char* name) {
        g3d->bindTarget(target);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g3d->releaseTarget();
        P::quads(*m_scene).render(target, 1);
        if (text) m_scene->renderMessageQueue(target);
        if (name) platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        return frame();
    }
    // Pixels of the band that differ between the two frames.
    static int changed(const Frame& a, const Frame& b, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 600); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 1024); ++x) {
                const unsigned char* p = at(a, x, y);
                const unsigned char* q = at(b, x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
            }
        return n;
    }
    std::unique_ptr<SceneGame> m_scene;
};

TEST_F(MessageStripPicture, AQueuedMessageShowsItsHeaderAndTextOnTheStrip) {
    engine().getQuickRaceEvent().m_type = Event::TYPE_SPRINT;
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    P::queue(scene) = midp::array<StatEntry>(S::MESSAGE_QUEUE_SIZE);
    const Frame empty = picture(false, nullptr);
    scene.addMessage(STYLE, StatEntry::VALUE_STYLE_POINTS, 1250);
    scene.updateMessageQueue(16);
    ASSERT_EQ(P::shownId(scene), STYLE);
    // Into the animation's hold, where the strip stands still on screen.
    for (int t = 0; t < 600; t += 16) scene.updateMessageQueue(16);
    ASSERT_EQ(P::shownId(scene), STYLE);

    const Frame strip = picture(false, nullptr);
    const Frame withText = picture(true, "race_message_strip.png");
    QuadEffectManager& q = P::quads(scene);
    const int stripTop = q.getMeshTop(S::QUAD_MESH_MESSAGE),
              stripBottom = q.getMeshBottom(S::QUAD_MESH_MESSAGE);
    EXPECT_GT(changed(empty, strip, q.getMeshLeft(S::QUAD_MESH_MESSAGE), q.getMeshRight(S::QUAD_MESH_MESSAGE),
                      stripTop, stripBottom),
              1000)
        << "the strip is drawn";
    // The header and the text lines, each centred on its mesh with its baseline at the line's y.
    const int h = engine().getHeight();
    const int headerY = stripTop + h / 320, textY = headerY + h * 24 / 320;
    const int headerX = q.getMeshX(S::QUAD_MESH_MESSAGE_HEADER), textX = q.getMeshX(S::QUAD_MESH_MESSAGE);
    const int header = changed(strip, withText, headerX - 150, headerX + 150,
                               headerY - engine().getLineHeight(15), headerY + 2);
    const int text =
        changed(strip, withText, textX - 250, textX + 250, textY - engine().getLineHeight(14), textY + 2);
    EXPECT_GT(header, 40) << "header glyphs";
    EXPECT_GT(text, 40) << "text glyphs";
    // Away from the strip's lines the text changes nothing.
    EXPECT_EQ(changed(strip, withText, 0, 1024, 0, headerY - 60), 0);
    EXPECT_EQ(changed(strip, withText, 0, 1024, textY + 30, 600), 0);
}

TEST_F(MessageStripPicture, FramesWithAMessageTheDriftScoreOrTheBountyPopupAllocateNothing) {
    engine().getQuickRaceEvent().m_type = Event::TYPE_SPRINT;
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    P::queue(scene) = midp::array<StatEntry>(S::MESSAGE_QUEUE_SIZE);
    scene.addMessage(STYLE, StatEntry::VALUE_STYLE_POINTS, 1250);
    auto frame = [&] {
        scene.updateMessageQueue(16);
        P::quads(scene).render(target, 1);
        scene.renderMessageQueue(target);
        scene.renderDriftScore(target);
    };
    // On screen, every glyph drawn once and every buffer of the engine's ring of texts filled.
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_EQ(P::shownId(scene), STYLE);
    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(testsupport::allocationCount() - before, 0) << "with a message";

    // The drift's score where the message was (the queue holds the rest back meanwhile).
    P::driftState(scene) = S::DRIFT_DISPLAY_SLIDING_IN;
    P::driftPoints(scene) = 12345 << 16;
    frame();
    const long long drift = testsupport::allocationCount();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(testsupport::allocationCount() - drift, 0) << "with the drift score";

    // A bounty popup rising: its money is formatted once, when the amount changes.
    P::popupTimer(scene) = 1000;
    P::popupAmount(scene) = 2500;
    auto popup = [&] {
        scene.updateBountyScoreDisplay(16);
        scene.renderBountyScore(target);
    };
    popup();
    const long long rising = testsupport::allocationCount();
    for (int i = 0; i < 20; ++i) popup();
    EXPECT_EQ(testsupport::allocationCount() - rising, 0) << "with the bounty popup";
}

TEST_F(RaceIndicatorsTest, TheNearestHostilesShowHealthBarsWithinFourUnlessFocusedWreckedOrInPoliceEvents) {
    struct Case {
        const char* name;
        int type, distance;
        bool focus, wrecked;
        int shown;  // -1: left as it was
    };
    const Case cases[] = {
        {"ahead within 4.0", Event::TYPE_BOUNTY, (4 << 16) - 1, false, false, 1},
        {"ahead at 4.0", Event::TYPE_BOUNTY, 4 << 16, false, false, 0},
        {"behind within 4.0", Event::TYPE_BOUNTY, -(4 << 16) + 1, false, false, 1},
        {"behind at 4.0", Event::TYPE_BOUNTY, -(4 << 16), false, false, 0},
        {"while the camera focuses", Event::TYPE_BOUNTY, 1 << 16, true, false, 0},
        {"wrecked", Event::TYPE_BOUNTY, 1 << 16, false, true, 0},
        {"in a hot-car event", Event::TYPE_HOT_CAR, 1 << 16, false, false, 0},
        {"in a cop takeout the pursuit decides", Event::TYPE_COP_TAKEOUT, 1 << 16, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeScene& scene = race(c.type);
        TrackObject& me = *scene.getPlayerCar();
        const int at = scene.getTrackSpline()->getMaxDistance() / 2;
        me.setSplineDistance(at);
        TrackObject* cop = scene.createObject(TrackObject::TYPE_COP, -1, at + c.distance, 0);
        ASSERT_NE(cop, nullptr);
        CarModel* model = cop->getCarModel();
        ASSERT_NE(model, nullptr);
        model->addHealthbar(P::healthBarNode(scene));
        for (const bool before : {false, true}) {
            model->setVisibilityHealthbar(before);
            (c.distance >= 0 ? P::hostileAhead(scene) : P::hostileBehind(scene)) = cop;
            Access::focusActive(scene) = c.focus;
            cop->setHealthPercentageF(c.wrecked ? 0 : 50 << 16);
            scene.updateRaceIndicators();
            const m3g::Node* bar = model->getNode(CarModel::SLOT_HEALTHBAR);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->renderingEnabled, c.shown == -1 ? before : c.shown == 1)
                << "shown before: " << before;
        }
    }
}

TEST_F(MessageStripPicture, TheBountyPopupRisesOverItsSecondWithoutRestartingOnASecondHit) {
    engine().getQuickRaceEvent().m_type = Event::TYPE_BOUNTY;
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    // The top row of the popup's glyphs, drawn alone over black; -1 when nothing shows.
    auto popupTop = [&] {
        g3d->bindTarget(target);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g3d->releaseTarget();
        scene.renderBountyScore(target);
        const Frame f = frame();
        for (int y = 0; y < 600; ++y)
            if (count(f, 312, 712, y, y + 1,
                      [](const unsigned char* p) { return p[0] + p[1] + p[2] > 150; }) > 0)
                return y;
        return -1;
    };
    EXPECT_EQ(popupTop(), -1) << "no popup before a hit";
    scene.addBountyScore(0);
    const int start = popupTop();
    ASSERT_GT(start, 0);
    scene.updateBountyScoreDisplay(400);
    scene.addBountyScore(0);  // within the second: the popup goes on from where it is
    const int rise = engine().getHeight() * 100 / 320;
    EXPECT_NEAR(start - popupTop(), rise * 400 / 1000, 1);
    scene.updateBountyScoreDisplay(600);
    EXPECT_EQ(popupTop(), -1) << "gone after its second";
}

TEST_F(MessageStripPicture, ARivalBehindShowsItsPlaceUprightAtTheBottomEdgeOnItsSide) {
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_SPRINT;
    event.m_opponentCars = midp::array<int>(1);
    event.m_opponentCars[0] = 1;
    engine().setCarMarkersEnabled(true);
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    loadAndStart(scene);
    // The loading makes the screen's markers (in the quad world) the indicator nodes.
    const midp::array<m3g::Node*>& markers = P::carMarkers(scene);
    const midp::array<m3g::Node*>& nodes = P::indicatorNodes(scene);
    ASSERT_GT(markers.length, 0);
    ASSERT_EQ(nodes.length, markers.length);
    for (int i = 0; i < nodes.length; ++i) EXPECT_EQ(nodes[i], markers[i]);
    TrackObject* other = nullptr;
    for (int i = 1; i < scene.getAllObjects().length && !other; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        if (o->isInitialised() && o->isRacer()) other = o;
    }
    ASSERT_NE(other, nullptr);
    const int at = scene.getTrackSpline()->getMaxDistance() / 2;
    scene.getPlayerCar()->setSplineDistance(at);
    scene.getPlayerCar()->setLateralPosF(0);
    other->setSplineDistance(at - (2 << 16));
    other->setLateralPosF(89784 / 2);  // half the road's half width to the right: x = 3/4 W
    other->setRacePos(0);
    SceneGameTestAccess::state(scene) = S::STATE_MAIN;
    scene.updateTrackObjects(0);
    ASSERT_TRUE(nodes[0]->renderingEnabled);

    g3d->bindTarget(target);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g3d->releaseTarget();
    P::quads(scene).render(target, 1);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_indicator_behind.png");
    const Frame f = frame();
    auto lit = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 120; };
    const int x = 768, y = 600 - 20;
    EXPECT_GT(count(f, x - 16, x + 16, y - 16, y + 16, lit), 100) << "the marker around its place";
    EXPECT_EQ(count(f, 0, 1024, 0, y - 40, lit), 0) << "nothing above it";
    EXPECT_EQ(count(f, 0, x - 40, 0, 600, lit), 0) << "nothing to its left";
    // Upright: the arrow's point is at the bottom, so its lowest lit row is narrower than its middle.
    auto width = [&](int row) { return count(f, x - 20, x + 20, row, row + 1, lit); };
    int bottom = y + 16;
    while (bottom > y - 16 && width(bottom) == 0) --bottom;
    EXPECT_LT(width(bottom), width(y) / 2) << "the point downwards";

    // Over the race's own 3D view, whose depth the quad pass keeps.
    scene.render3D(target);
    P::quads(scene).render(target, 1);
    const Frame shown = frame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_indicator_over_3d.png");
    nodes[0]->setRenderingEnable(false);
    scene.render3D(target);
    P::quads(scene).render(target, 1);
    const Frame hidden = frame();
    int differ = 0;
    for (int yy = y - 16; yy < y + 16; ++yy)
        for (int xx = x - 16; xx < x + 16; ++xx)
            differ +=
                std::memcmp(RacePicture::at(shown, xx, yy), RacePicture::at(hidden, xx, yy), 3) != 0 ? 1 : 0;
    EXPECT_GT(differ, 100) << "the marker over the race";
}

}  // namespace

// The soft keys against the sample quad layer: the command table, slides and flashes, the
// story-message keys, the pair kept for the popup, and the tap test.
#include <functional>
#include <string>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "tests/engine/SceneHostFixture.h"
#include "tests/framework/SceneDoubles.h"

namespace {

using frameworktest::RecordingMediaManager;

// A scene whose popup the test raises and lowers.
class PopupScene : public frameworktest::PlainScene {
public:
    explicit PopupScene(AppEngine* engine) : PlainScene(engine) {}
    // Any kind other than POPUP_NONE counts as a popup being up; the tests need no particular one.
    void showPopup(bool shown) { m_popupKind = shown ? 0 : POPUP_NONE; }
};

// The slides of commands 1, 2, 4, 8 and 16, in that order. The odd numbers between them are
// flashes, which slide() must leave alone.
constexpr int SLIDES[] = {102, 104, 106, 108, 110};

class SoftKeysTest : public SceneHostFixture<PopupScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        loadSampleQuads({17});
        lendSounds(&media);
    }

    QuadEffectManager& quads() { return engine().m_quads; }

    // The soft-key animations playing now (slides and flashes), as "animation>target keyframe".
    std::string motion() {
        // Scans by animation number, so the text is in ascending order whatever started first. In
        // the expected strings a slide to keyframe 1 brings a key in, a slide to 0 takes it out,
        // and a flash runs to 3: "102>0 105>3 106>1" is key 1 leaving, key 2 flashing and key 4
        // arriving.
        std::string out;
        for (int anim = 102; anim <= 110; ++anim) {
            const AnimPlayerQuad* player = quads().getAnim(anim);
            if (player && player->m_playing)
                out += (out.empty() ? "" : " ") + std::to_string(anim) + ">" + std::to_string(player->m_to);
        }
        return out;
    }
    // These are the engine's current command ids, not what is drawn: while a flash holds back one
    // side's slide, the new id is already reported here.
    std::string shown() {
        return std::to_string(engine().getLeftCommandID()) + "/" +
               std::to_string(engine().getRightCommandID());
    }
    // The slides advance as the engine's update advances them, until they rest.
    void slide() {
        // One step of 300 ms is enough to bring each slide to rest.
        for (int anim : SLIDES) quads().updateAnim(anim, 300);
    }
    // A tap on the middle of the command's key.
    int tapKey(int command) {
        // Goes through the real hit test, so an accepted tap also starts the key's flash and plays
        // its sound. Returns 0 when the tap is refused.
        const int mesh = AppEngine::getCommandMeshId(command);
        return engine().getSoftKeyCommandIDAt(quads().getMeshX(mesh), quads().getMeshY(mesh));
    }

    struct Step {
        const char* what;
        std::function<void()> action;
        const char* shown;
        const char* motion;
    };
    // The steps share one engine and build on each other, so their order matters. Failed
    // expectations do not stop the run; the trace names the step they belong to.
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.action();
            EXPECT_EQ(shown(), step.shown);
            EXPECT_EQ(motion(), step.motion);
        }
    }

    RecordingMediaManager media;
};

}  // namespace

TEST(SoftKeyCommands, TableLookups) {
    struct Case {
        int command;
        int mesh, slide, flash, sfx;
    };
    // Only the exact values 1, 2, 4, 8 and 16 are commands. Combinations such as 3 (1 + 2) and 17
    // (16 + 1) give -1 in every column. Command 16 has its own mesh and slide but shares flash 105
    // and sound 4 with command 2.
    const Case cases[] = {
        {1, 383, 102, 103, 5},  {2, 387, 104, 105, 4}, {4, 391, 106, 107, 5}, {8, 395, 108, 109, 4},
        {16, 399, 110, 105, 4}, {0, -1, -1, -1, -1},   {3, -1, -1, -1, -1},   {17, -1, -1, -1, -1},
        {32, -1, -1, -1, -1},   {-1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(AppEngine::getCommandMeshId(c.command), c.mesh);
        EXPECT_EQ(AppEngine::getCommandAnimId(c.command), c.slide);
        EXPECT_EQ(AppEngine::getCommandFlashId(c.command), c.flash);
        EXPECT_EQ(AppEngine::getCommandSfxId(c.command), c.sfx);
    }
}

TEST_F(SoftKeysTest, OnlyTheShownKeysLieOnScreen) {
    // The pairs follow one another on the same engine, so each round also checks that the previous
    // pair has left the screen. A 0 matches no command and stands for an empty side.
    for (auto [left, right] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{4, 8}, std::pair{0, 16}}) {
        engine().setSoftKeys(left, right);
        slide();
        for (int command : {1, 2, 4, 8, 16}) {
            SCOPED_TRACE(std::to_string(left) + "/" + std::to_string(right) + ": key " +
                         std::to_string(command));
            const int mesh = AppEngine::getCommandMeshId(command);
            const int l = quads().getMeshLeft(mesh), r = quads().getMeshRight(mesh);
            if (command == left || command == right) {
                EXPECT_TRUE(l >= 0 && r <= 1024) << l << ".." << r;
            } else {
                EXPECT_TRUE(r < 0 || l > 1024) << l << ".." << r;
            }
        }
    }
}

TEST_F(SoftKeysTest, ChangingKeysWhileOneSideFlashes) {
    // A flash lasts 300 ms, here split into 100 and 200, and delays the slides of its own side
    // only. updateSoftKeys() ends flashes but does not advance slides, which is why 102 and 106
    // are still listed after both calls; slide() brings them to rest.
    run({
        {"start", [] {}, "0/0", ""},
        {"both keys asked for", [&] { engine().setSoftKeys(1, 2); }, "1/2", "102>1 104>1"},
        {"slid in", [&] { slide(); }, "1/2", ""},
        {"the same pair again moves nothing", [&] { engine().setSoftKeys(1, 2); }, "1/2", ""},
        {"right key tapped", [&] { EXPECT_EQ(tapKey(2), 2); }, "1/2", "105>3"},
        {"keys changed during the flash: only the left side slides", [&] { engine().setSoftKeys(4, 8); },
         "4/8", "102>0 105>3 106>1"},
        {"the flash goes on", [&] { engine().updateSoftKeys(100); }, "4/8", "102>0 105>3 106>1"},
        {"the flash ends: the right side swaps", [&] { engine().updateSoftKeys(200); }, "4/8",
         "102>0 104>0 106>1 108>1"},
        {"slid", [&] { slide(); }, "4/8", ""},
        {"right key cleared during its flash",
         [&] {
             // The tap has to come before the change: its flash is what keeps key 8 in place until
             // the 300 ms are over.
             EXPECT_EQ(tapKey(8), 8);
             engine().setSoftKeys(4, 0);
         },
         "4/0", "109>3"},
        {"the flash ends: the old key slides out alone", [&] { engine().updateSoftKeys(300); }, "4/0",
         "108>0"},
    });
    // Commands 2 and 8 both use sound 4, hence two equal pairs of calls. Changing the keys plays
    // nothing.
    EXPECT_EQ(media.calls,
              (std::vector<std::string>{"stop 1 4", "play 1 4 100", "stop 1 4", "play 1 4 100"}));
}

TEST_F(SoftKeysTest, StoryMessageKeysOverrideTheRequestUntilUnset) {
    // Unsetting compares the kept request 1/8 with the 0/2 on screen: key 1 comes in, key 2 goes
    // out and key 8 comes in, all at once.
    run({
        {"story keys on", [&] { engine().setSMSKeys(); }, "0/2", "104>1"},
        {"slid", [&] { slide(); }, "0/2", ""},
        {"a request is kept, not shown", [&] { engine().setSoftKeys(1, 8); }, "0/2", ""},
        {"story keys off show the request", [&] { engine().unsetSMSKeys(); }, "1/8", "102>1 104>0 108>1"},
    });
}

TEST_F(SoftKeysTest, ThePairForThePopupIsKeptOnlyWhileNoPopupShows) {
    engine().setSoftKeys(1, 2);  // no scene yet: nothing kept
    EXPECT_EQ(engine().getPopupSoftKeyLeft(), 0);
    EXPECT_EQ(engine().getPopupSoftKeyRight(), 0);

    auto* scene = new PopupScene(&engine());
    EngineTestAccess::setScene(engine(), scene);
    engine().setSoftKeys(4, 16);
    scene->showPopup(true);
    // With the popup up the request still changes the shown keys, but the kept pair stays at 4/16,
    // the last one asked for before the popup.
    engine().setSoftKeys(0, 0);
    EXPECT_EQ(shown(), "0/0");
    EXPECT_EQ(engine().getPopupSoftKeyLeft(), 4);
    EXPECT_EQ(engine().getPopupSoftKeyRight(), 16);
    scene->showPopup(false);
    // Once the popup is down, the next request replaces both kept values, including the right one
    // with 0.
    engine().setSoftKeys(1, 0);
    EXPECT_EQ(engine().getPopupSoftKeyLeft(), 1);
    EXPECT_EQ(engine().getPopupSoftKeyRight(), 0);
}

TEST_F(SoftKeysTest, TapsHitUpToFifteenPixelsAroundAKey) {
    engine().setSoftKeys(1, 2);
    slide();
    struct Case {
        const char* edge;
        int dx, dy;  // from the edge's middle, outwards
    };
    const Case edges[] = {{"left", -1, 0}, {"right", 1, 0}, {"top", 0, -1}, {"bottom", 0, 1}};
    for (int command : {1, 2}) {
        const int mesh = AppEngine::getCommandMeshId(command);
        const int cx = quads().getMeshX(mesh), cy = quads().getMeshY(mesh);
        for (const Case& e : edges) {
            // Starts on the tested edge and uses the key's centre for the other coordinate, so
            // only one distance varies. For the left edge the taps fall at left - 15, which hits,
            // and left - 16, which misses.
            const int x = e.dx < 0 ? quads().getMeshLeft(mesh) : e.dx > 0 ? quads().getMeshRight(mesh) : cx;
            const int y = e.dy < 0 ? quads().getMeshTop(mesh) : e.dy > 0 ? quads().getMeshBottom(mesh) : cy;
            for (int outside : {15, 16}) {
                SCOPED_TRACE(std::to_string(command) + " " + e.edge + " " + std::to_string(outside));
                const int hit = engine().getSoftKeyCommandIDAt(x + e.dx * outside, y + e.dy * outside);
                EXPECT_EQ(hit, outside == 15 ? command : 0);
                // Without this the hit at 15 would leave the key flashing, and a flashing key
                // refuses taps, so the next edge's hit would return 0.
                engine().updateSoftKeys(1000);  // lets a flash end
            }
        }
    }
}

TEST_F(SoftKeysTest, NoTapWhileAKeySlidesOrItsFlashPlays) {
    engine().setSoftKeys(1, 2);
    EXPECT_TRUE(engine().isSoftKeysAnimating());
    EXPECT_EQ(tapKey(2), 0);
    EXPECT_EQ(motion(), "102>1 104>1");  // no flash started
    slide();
    EXPECT_FALSE(engine().isSoftKeysAnimating());

    EXPECT_EQ(tapKey(2), 2);
    // 50 ms leaves the flash unfinished, so the second tap on key 2 is refused. Had it restarted
    // the flash, the key time would be back below 50.
    engine().updateSoftKeys(50);
    EXPECT_EQ(tapKey(2), 0);
    EXPECT_EQ(quads().getAnim(105)->m_keyTime, 50);  // the flash was not restarted
    EXPECT_EQ(tapKey(1), 1);                         // the other key still works
    // Enough to end both flashes: key 2's has then run 350 ms and key 1's 300 ms.
    engine().updateSoftKeys(300);
    EXPECT_EQ(tapKey(2), 2);
    // Three accepted taps give three stop and play pairs; the two refused taps made no sound.
    EXPECT_EQ(media.calls, (std::vector<std::string>{"stop 1 4", "play 1 4 100", "stop 1 5", "play 1 5 100",
                                                     "stop 1 4", "play 1 4 100"}));
}

TEST_F(SoftKeysTest, TapsWithoutASoundManagerStillFlash) {
    // Takes away the manager lent in SetUp. The tap must still return its command and start flash
    // 105, the one command 16 shares with command 2.
    EngineTestAccess::setMediaManager(engine(), nullptr);
    engine().setSoftKeys(0, 16);
    slide();
    EXPECT_EQ(tapKey(16), 16);
    EXPECT_EQ(motion(), "105>3");
}

// A story of the career's own table played through the message window: every step it shows is
// marked in the career, so the next game-data record holds it.
#include "tests/engine/CareerFixture.h"
#include "tests/engine/WindowScene.h"

namespace {

using MessageWindowCareer = CareerFixture;

TEST_F(MessageWindowCareer, TheStepsAStoryShowsAreSavedAsShown) {
    AppEngine& e = engine();
    e.loadTextSDKStrings();
    e.initWraps();
    e.initTempStringBuffers();
    EngineTestAccess::setScene(e, new enginetest::WindowScene(&e));
    const midp::array<CutsceneStep>& steps = e.getEventCutscene(0, 0, Event::CUTSCENE_BEFORE).m_steps;
    ASSERT_GE(steps.length, 2);
    e.initWindowSms(steps, 0, true);
    for (int frame = 0; frame < 2000 && e.getWindowState() != AppEngine::WINDOW_CLOSED; ++frame) {
        e.update(33);
        if (e.getWindowState() == AppEngine::WINDOW_SPEAKING) e.nextPage();
    }
    ASSERT_EQ(e.getWindowState(), AppEngine::WINDOW_CLOSED);
    const CareerRecord record = e.careerRecord();
    int shown = 0;
    for (int i = 0; i < steps.length; ++i) {
        const bool hasText = steps[i].m_textId != 2 && steps[i].m_textId != -1;
        EXPECT_EQ(record.sectors[0][0].shown[Event::CUTSCENE_BEFORE][i], hasText) << i;
        shown += hasText;
    }
    EXPECT_GE(shown, 2);
    EngineTestAccess::setScene(e, nullptr);
}

}  // namespace

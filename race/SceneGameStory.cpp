// The race's story messages: the story window before and after a race.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "race/SceneGame.h"

namespace {

// The tag the story window keeps in its reopen record.
constexpr int STORY_WINDOW_TAG = 10;
// The quad animation of the accept key's flash: a page turn has finished once it stopped.
constexpr int STORY_KEY_FLASH_ANIM = 105;

}  // namespace

void SceneGame::initCutscene(int slot) {
    initCutscene(m_engine->getCurrentEventCutscene(slot).m_steps);
}

void SceneGame::initCutscene(const midp::array<CutsceneStep>& steps) {
    // Video steps play elsewhere (before the race and on the after-race video page); a story of
    // nothing else has no message to show.
    for (int i = 0; i < steps.length; ++i) {
        if (steps[i].m_speaker != CutsceneStep::VIDEO_SPEAKER) {
            m_engine->initWindowSms(steps, STORY_WINDOW_TAG, false);
            return;
        }
    }
}

midp::array<CutsceneStep> SceneGame::getOutroCutscene() {
    const midp::array<CutsceneStep>& outro = m_engine->getCurrentEventCutscene(Event::CUTSCENE_AFTER).m_steps;
    if (outro.length > 0) return outro;
    int slot = Event::CUTSCENE_BEFORE;
    if (m_raceResult == RESULT_WON) {
        slot = Event::CUTSCENE_AFTER_WIN;
    } else if (m_raceResult == RESULT_LOST) {
        slot = Event::CUTSCENE_AFTER_LOSS;
    }
    return m_engine->getCurrentEventCutscene(slot).m_steps;
}

void SceneGame::updateCutscene(int dt) {
    if (updateStoryWindow(dt)) endState();
}

void SceneGame::endCutsceneOpening() {
    m_cutsceneOpening = false;
    setWorkerIdle(false);
}

bool SceneGame::updateStoryWindow(int dt) {
    if (m_cutsceneOpening) {
        // No flash player in the quad layer counts as a flash that has ended: touches must not
        // wait for it forever.
        const AnimPlayerQuad* flash = quads().getAnim(STORY_KEY_FLASH_ANIM);
        if (!flash || !flash->m_playing) {
            endCutsceneOpening();
            if (m_engine->getWindowState() != WINDOW_STORY_STEP) {
                // Between speakers: no key until the next one talks (the window brings its own).
                m_engine->unsetSMSKeys();
                setSoftKeys(0, 0);
            }
        }
    }
    m_engine->updateWindow(dt);
    if (m_engine->getWindowState() != WINDOW_CLOSED) return false;
    // The last page's turn may close the window before its key's flash has ended: the race goes
    // on with the worker at work.
    if (m_cutsceneOpening) endCutsceneOpening();
    return true;
}

void SceneGame::processPointerCutscene(int softKeyCommand) {
    if (softKeyCommand != AppEngine::COMMAND_ACCEPT || m_cutsceneOpening) return;
    m_cutsceneOpening = true;
    setWorkerIdle(true);
    m_engine->nextPage();
}

void SceneGame::renderCutscene(midp::Graphics* g) {
    m_engine->renderWindow(g);
}

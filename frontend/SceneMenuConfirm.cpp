// The front end's confirm windows (ids 0 to 19): opening each with its text and buttons in the
// engine's message window, waiting for the answer, and the outcome of every answer, including
// the purchase, sale and trade-in of cars.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"

namespace {

// How a confirm window answers.
enum class ConfirmKind { YesNo, DeclineOnly, MessageBox };

struct ConfirmWindow {
    int text;
    ConfirmKind kind;
};

constexpr int CONFIRM_ID_COUNT = 20;
// By id; ids 1 and 18 are unused and, like ids outside the table, show text 0 and do nothing.
// The language prompt (19) takes its text from the system language.
constexpr ConfirmWindow CONFIRM_WINDOWS[CONFIRM_ID_COUNT] = {
    {46, ConfirmKind::YesNo},         // 0 new career
    {0, ConfirmKind::YesNo},          // 1
    {268, ConfirmKind::YesNo},        // 2 performance upgrade
    {268, ConfirmKind::YesNo},        // 3 body kit
    {268, ConfirmKind::YesNo},        // 4 paint job
    {268, ConfirmKind::YesNo},        // 5 ride height
    {268, ConfirmKind::YesNo},        // 6 spoiler, vinyls or wheels
    {381, ConfirmKind::DeclineOnly},  // 7 not enough money
    {45, ConfirmKind::YesNo},         // 8 quit
    {268, ConfirmKind::YesNo},        // 9 buy a car
    {268, ConfirmKind::YesNo},        // 10 buy the first car
    {437, ConfirmKind::YesNo},        // 11 sell a car
    {28, ConfirmKind::MessageBox},    // 12 file save error
    {425, ConfirmKind::YesNo},        // 13 resume the race
    {438, ConfirmKind::DeclineOnly},  // 14 upgrade locked
    {485, ConfirmKind::YesNo},        // 15 sell the body kit
    {91, ConfirmKind::YesNo},         // 16 play the tutorial
    {489, ConfirmKind::YesNo},        // 17 trade in
    {0, ConfirmKind::YesNo},          // 18
    {0, ConfirmKind::YesNo},          // 19 language (text from the system language)
};

// The language prompt's texts and the font each is written in.
constexpr int LANGUAGE_TEXT_FIRST = 539;
constexpr int LANGUAGE_FONTS[] = {19, 22, 21, 20, 18};  // texts 539 to 543
constexpr int LANGUAGE_TEXT_COUNT = sizeof(LANGUAGE_FONTS) / sizeof(LANGUAGE_FONTS[0]);

// The window's place: 64 pixels down, reaching 119 pixels short of the display's bottom.
constexpr int CONFIRM_Y = 64;
constexpr int CONFIRM_BOTTOM_RESERVE = 119;

constexpr int MEDIA_GROUP_PLAYER_CAR = 3;
constexpr int SOUND_CAR_BOUGHT = 22;

}  // namespace

void SceneMenu::confirm(signed char id) {
    AppEngine& engine = *m_engine;
    const bool listed = id >= 0 && id < CONFIRM_ID_COUNT;
    // An unlisted id still holds the scene until answered; -1 would read as no window.
    m_confirmType = id == CONFIRM_NONE ? CONFIRM_UNLISTED : id;
    const ConfirmWindow window = listed ? CONFIRM_WINDOWS[id] : ConfirmWindow{0, ConfirmKind::YesNo};
    int text = window.text;
    if (id == CONFIRM_LANGUAGE) {
        text = engine.getMessageOnOSLanguage();
        const int index = text - LANGUAGE_TEXT_FIRST;
        if (index >= 0 && index < LANGUAGE_TEXT_COUNT) engine.setConfirmFont(LANGUAGE_FONTS[index]);
    }
    const int height = framework::engineCanvasHeight() - CONFIRM_BOTTOM_RESERVE;
    switch (window.kind) {
        case ConfirmKind::YesNo:
            engine.initWindowConfirm(text, CONFIRM_Y, height);
            break;
        case ConfirmKind::DeclineOnly:
            engine.initWindowDecline(text, CONFIRM_Y, height);
            break;
        case ConfirmKind::MessageBox:
            engine.initWindowMessageBox(text);
            break;
    }
    setupSoftkeys();
}

void SceneMenu::updateConfirm(int dt) {
    AppEngine& engine = *m_engine;
    engine.updateWindow(dt);
    if (engine.getWindowState() != AppEngine::WINDOW_CLOSED) return;
    const int answer = engine.getWindowResult();
    if (answer != AppEngine::WINDOW_RESULT_ACCEPT && answer != AppEngine::WINDOW_RESULT_DECLINE) return;
    engine.setWindowResult(AppEngine::WINDOW_RESULT_NONE);
    processActionConfirm(true, answer == AppEngine::WINDOW_RESULT_ACCEPT);
}

void SceneMenu::processPointerReleaseConfirm(int x, int y, int) {
    m_engine->windowPointerReleased(x, y);
}

void SceneMenu::renderConfirm(midp::Graphics* g) {
    m_engine->renderWindow(g);
}

void SceneMenu::processActionConfirm(bool answered, bool yes) {
    if (!answered) return;
    if (yes) confirmedYes(m_confirmType);
    if (!yes && m_confirmType == CONFIRM_RESUME_RACE) {
        // No resume: the race is forgotten and the main menu opens.
        m_engine->rmsSetRaceInProgress(false);
        requestSaveGameData();
        stateTransitionOut(STATE_MAIN_MENU);
    }
    m_confirmType = CONFIRM_NONE;
    setupSoftkeys();
}

void SceneMenu::confirmedYes(int id) {
    AppEngine& engine = *m_engine;
    switch (id) {
        case CONFIRM_NEW_CAREER:
            stateTransitionFade(STATE_NEW_CAREER_TRANSITION);
            break;
        case CONFIRM_BUY_PERFORMANCE:
        case CONFIRM_BUY_BODY_KIT:
        case CONFIRM_BUY_PAINT_JOB:
        case CONFIRM_BUY_SUS_HEIGHT:
        case CONFIRM_BUY_VISUAL:
        case CONFIRM_SELL_BODY_KIT:
            purchaseTunerConfirmed(id);
            // Every purchase and sale is stored.
            requestSaveGameData();
            break;
        case CONFIRM_QUIT:
            if (MediaManager* media = engine.getMediaManager())
                media->setGroupVolume(MEDIA_GROUP_PLAYER_CAR, 0);
            engine.startFadeOut();
            stateTransitionOut(STATE_EXIT);
            break;
        case CONFIRM_BUY_CAR:
        case CONFIRM_BUY_FIRST_CAR: {
            const int car = selectedItemOf(m_buyCarMenu);
            if (car < 0) break;
            engine.purchaseCareerCar(static_cast<signed char>(car));
            engine.rmsSetActiveCarIndex(static_cast<signed char>(car));
            requestSaveGameData();
            setPlayerCashString();
            engine.startFadeOut();
            m_currentCarOwned = true;
            m_garage.driveOut();
            if (MediaManager* media = engine.getMediaManager())
                media->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_CAR_BOUGHT, UI_VOLUME);
            stateTransitionOut(id == CONFIRM_BUY_CAR ? STATE_CAREER_GARAGE : STATE_SAFEHOUSE_INTRO);
            break;
        }
        case CONFIRM_SELL_CAR: {
            const int sold = selectedItemOf(m_ownedCarMenu);
            if (sold < 0) break;
            // The list moves to the car before; it becomes the active car if the sold one was.
            AppEngine::menuSelectPrev(m_ownedCarMenu);
            const int active = engine.rmsGetActiveCarIndex();
            const int nextActive = sold == active ? selectedItemOf(m_ownedCarMenu) : active;
            engine.sellCareerCar(static_cast<signed char>(sold));
            engine.rmsSetActiveCarIndex(static_cast<signed char>(nextActive));
            requestSaveGameData();
            setPlayerCashString();
            m_currentCarOwned = true;
            m_garage.driveOut();
            stateTransitionOut(STATE_CAREER_GARAGE);
            break;
        }
        case CONFIRM_RESUME_RACE:
            // The same event again; the race-in-progress mark stays until the race ends.
            startRace();
            break;
        case CONFIRM_PLAY_TUTORIAL:
            startRace(AppEngine::RACE_MODE_TUTORIAL, false);
            engine.setSoftKeys(0, 0);
            engine.startFadeOut();
            break;
        case CONFIRM_TRADE_IN_CAR: {
            const int car = selectedItemOf(m_buyCarMenu);
            const int active = engine.rmsGetActiveCarIndex();
            if (car < 0 || active < 0) break;
            engine.sellCareerCar(static_cast<signed char>(active));
            engine.purchaseCareerCar(static_cast<signed char>(car));
            engine.rmsSetActiveCarIndex(static_cast<signed char>(car));
            requestSaveGameData();
            engine.startFadeOut();
            m_currentCarOwned = true;
            m_garage.driveOut();
            stateTransitionFade(STATE_CAREER_GARAGE);
            break;
        }
        default:
            // Not enough money, upgrade locked, file save error, language and unlisted ids: the
            // window only closes.
            break;
    }
}

// Road objects: the driving AI of rivals, the tutorial rival and traffic. The difficulty and its
// parameters are here; the behaviour steps are still empty bodies, to be written next.
#include <algorithm>

#include "framework/MathExt.h"
#include "track/TrackObject.h"

void TrackObject::setDifficulty(int difficulty) {
    m_difficulty = std::clamp(difficulty, 0, 1 << 16);
    initEnemyVars();
}

void TrackObject::initEnemyVars() {
    // Each AI parameter runs from its easy value (difficulty 0) to its hard value (1.0).
    struct EasyHard {
        int TrackObject::*field;
        int easy;
        int hard;
    };
    static constexpr EasyHard AI_PARAMETERS[] = {
        {&TrackObject::m_relaxDistMinF, 1 << 16, 294912},        // 1.0 .. 4.5
        {&TrackObject::m_relaxDistMaxF, 20 << 16, 29 << 16},     // 20.0 .. 29.0
        {&TrackObject::m_relaxSpeedMinF, 58982, 63569},          // 0.9 .. 0.97
        {&TrackObject::m_relaxSpeedMaxF, 55705, 57671},          // 0.85 .. 0.88
        {&TrackObject::m_panicDistMinF, 6 << 16, 498073},        // 6.0 .. 7.6
        {&TrackObject::m_panicDistMaxF, 30 << 16, 10 << 16},     // 30.0 .. 10.0
        {&TrackObject::m_panicSpeedMinF, 66191, 131727},         // 1.01 .. 2.01
        {&TrackObject::m_panicSpeedMaxF, 77987, 143523},         // 1.19 .. 2.19
        {&TrackObject::m_boostFactorF, 104857, 99614},           // 1.6 .. 1.52
        {&TrackObject::m_passFactorF, 1 << 16, 68812},           // 1.0 .. 1.05
        {&TrackObject::m_tracksideMarginGoodF, 52428, 6553},     // 0.8 .. 0.1
        {&TrackObject::m_tracksideMarginSloppyF, 91750, 26214},  // 1.4 .. 0.4
        {&TrackObject::m_initialSpeedupDuration, 17000, 20000},  // ms
        {&TrackObject::m_aiTopSpeedF, 409600, 1024000},          // 6.25 .. 15.625
    };
    for (const EasyHard& p : AI_PARAMETERS)
        this->*p.field = MathExt::minMaxFactorF(p.easy, p.hard, m_difficulty);
}
void TrackObject::updateTypeEnemy(int) {}
void TrackObject::updateAIBoost(int) {}
void TrackObject::startAIBoost() {}
void TrackObject::stopAIBoost() {}
void TrackObject::updateTypeTutorialEnemy(int) {}
void TrackObject::updateTypeCivilian(int) {}
void TrackObject::updateTypeCivLateral(int) {}
int TrackObject::updateAvoidance() {
    return m_lateralPosF;
}

// Key bits: the key-code table, game actions for codes not in it, and the queue of releases.
#include <gtest/gtest.h>

#include <vector>

#include "engine/loop/AppEngine.h"

namespace {

// An engine on a device whose keys report game actions the base canvas does not know.
class ActionKeysEngine : public AppEngine {
public:
    ActionKeysEngine() : AppEngine(nullptr) {}
    int getGameAction(int code) override {
        switch (code) {
            case 100:
                return UP;
            case 101:
                return LEFT;
            case 102:
                return RIGHT;
            case 103:
                return DOWN;
            case 104:
                return FIRE;
            case 105:
                return GAME_A;
            case KEY_NUM2:
                return DOWN;  // a listed code keeps its own bit
            default:
                return 0;
        }
    }
};

struct KeyCase {
    int code;
    int bit;
};

}  // namespace

TEST(KeyBits, ListedCodesAndGameActions) {
    std::vector<KeyCase> cases = {
        {35, 0x400},   {42, 0x800},   {8, 0x1000},    {1, 0x2000},   {6, 0x4000},    {2, 0x8000},
        {5, 0x10000},  {-9, 0x20000}, {-10, 0x40000}, {-6, 0x80000}, {-7, 0x100000}, {-8, 0x200000},
        {100, 0x2000}, {101, 0x8000}, {102, 0x10000}, {103, 0x4000}, {104, 0x1000},  {105, 0},
        {0, 0},        {3, 0},        {9, 0},         {47, 0},       {58, 0},        {-5, 0},
        {-11, 0},      {1000, 0}};
    for (int digit = 0; digit <= 9; ++digit) cases.push_back({48 + digit, 1 << digit});
    auto* engine = new ActionKeysEngine();
    for (const KeyCase& c : cases) EXPECT_EQ(engine->translateKeyCode(c.code), c.bit) << "code " << c.code;
    delete engine;

    // The canvas's own game actions add nothing beyond the table (its directions are digits).
    auto* plain = new AppEngine(nullptr);
    for (int code : {100, 9, 12}) EXPECT_EQ(plain->translateKeyCode(code), 0) << code;
    delete plain;
}

TEST(KeyBits, ReleasesQueueUpToEightEvents) {
    auto* engine = new AppEngine(nullptr);
    engine->keyPressed(-8);
    EXPECT_EQ(engine->updateKeyBuffer(), 0);  // a press queues nothing

    for (int digit = 0; digit < 8; ++digit) engine->keyReleased(48 + digit);
    engine->keyReleased(-8);  // a ninth release is dropped
    EXPECT_EQ(engine->updateKeyBuffer(), 0xFF);
    EXPECT_EQ(engine->updateKeyBuffer(), 0);  // the queue was emptied

    for (int i = 0; i < 8; ++i) engine->keyReleased(1000);  // no key bit: takes no room
    engine->keyReleased(-6);
    engine->keyReleased(-8);
    engine->keyReleased(-6);
    EXPECT_EQ(engine->updateKeyBuffer(), AppEngine::KEY_BIT_SOFT_LEFT | AppEngine::KEY_BIT_SELECT);
    delete engine;
}

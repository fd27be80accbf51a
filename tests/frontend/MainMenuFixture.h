#pragma once

// The front end started at the main menu as after a race, its loading run to its end on the
// test's thread, with the helpers the screens' tests share: the engine's quads, the career's
// money and the soft keys brought to rest.

#include "framework/QuadEffectManager.h"
#include "tests/frontend/MenuFixture.h"

// Base is the menu fixture the main menu is started on (MenuFixture, or a test class built on it
// whose own SetUp runs first).
template <class Base = MenuFixture>
class MainMenuFixtureOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        m = &this->startMenu(SceneMenu::STATE_MAIN_MENU);
        ASSERT_TRUE(this->loadHere());
    }

    QuadEffectManager& quads() { return this->engine().m_quads; }
    void setMoney(int money) {
        this->engine().awardCareerPrizeMoney(money - this->engine().rmsGetCareerMoney());
    }
    // The soft keys end their slides and flashes.
    void settleKeys() {
        for (int anim = 102; anim <= 110; ++anim) quads().updateAnim(anim, 1000);
        this->engine().updateSoftKeys(1000);
    }

    SceneMenu* m = nullptr;  // the engine's front end
};

using MainMenuFixture = MainMenuFixtureOn<>;

#pragma once

// Where a journey's script touches: the places of icons, keys and buttons as the front end built
// in the test over the sample folder lays them out on the program's 1024 x 600 screen. The program
// lays out the same quads the same way, so a script taps what the player would see there.

#include <utility>
#include <vector>

#include "tests/frontend/MenuFixture.h"

class MenuPlaces : public MenuFixture {
protected:
    using Place = std::pair<int, int>;

    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().sizeChanged(1024, 600);
    }

    // The centre of a quad mesh as it stands now.
    Place centreOf(int mesh) {
        QuadEffectManager& quads = engine().m_quads;
        return {quads.getMeshX(mesh), quads.getMeshY(mesh)};
    }
    // The centre of the right soft key showing the command (COMMAND_NEXT ...) once it has slid in.
    Place rightKey(int command) {
        engine().setSoftKeys(0, command);
        for (int anim = 102; anim <= 110; ++anim) engine().m_quads.updateAnim(anim, 1000);
        engine().updateSoftKeys(1000);
        return centreOf(AppEngine::getCommandMeshId(command));
    }
    // Frames until the icon menu rests on screen.
    bool iconMenuRests() {
        return framesUntil([this] { return engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE; }, 100);
    }
    // The rested icons of the menu shown now, left to right.
    std::vector<Place> restedIcons() {
        EXPECT_TRUE(iconMenuRests());
        std::vector<Place> icons;
        for (int i = 0; i < AppEngine::ICON_MENU_MAX_ITEMS; ++i) {
            if (engine().m_quads.getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]))
                icons.push_back(centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[i]));
        }
        return icons;
    }
    // The main menu's icons once they rest: the front end built here enters the main menu after
    // its loading, as the program does, and stays there.
    std::vector<Place> mainMenuIcons() {
        startMenu(SceneMenu::STATE_MAIN_MENU);
        EXPECT_TRUE(loadHere());
        return restedIcons();
    }
    // An icon menu of n items at height y (the race's menus), once it rests.
    std::vector<Place> iconMenuAt(int n, int y) {
        midp::array<short> model = AppEngine::menuMake(n);
        midp::array<int> icons(n);
        AppEngine::menuClear(model);
        for (int i = 0; i < n; ++i) AppEngine::menuAppendItem(model, i, icons, 213 + i);
        EXPECT_TRUE(engine().initIconMenu(model, icons, y));
        return restedIcons();
    }
};

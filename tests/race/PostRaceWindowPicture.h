#pragma once
// A loaded sample circuit race on the headless 1024 x 600 window with the quads of the post-race
// windows (the title strip's group and the engine's message window, loaded as the start-up loads
// it): the fixture of the pictures of the post-race pages.
#include <memory>
#include <utility>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/race/RacePicture.h"

class PostRaceWindowPicture : public RacePicture {
protected:
    static constexpr int QUAD_GROUP_MESSAGE = 5;
    static constexpr int QUAD_GROUP_WINDOW = 18;

    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        loadTexts();
        SDKUtils::setGraphics(target);
        loadSampleQuads({QUAD_GROUP_MESSAGE, QUAD_GROUP_WINDOW});
        Event& event = e.getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_opponentCars = midp::array<int>(1);
        event.m_opponentColors = midp::array<int>(1);
        event.m_opponentSpoilers = midp::array<int>(1);
        event.m_opponentCars[0] = 1;
        event.m_opponentColors[0] = event.m_opponentSpoilers[0] = -1;
        loadCircuitTrack();
        m_scene = std::make_unique<SceneGame>(&e, e.getAnimationManager3D());
        loadAndStart(*m_scene);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        m_scene.reset();
        RacePicture::TearDown();
    }

    // The frame `draw` renders, without its texts (the text layer draws nothing without graphics).
    template <class Draw>
    Frame withoutTexts(Draw draw) {
        SDKUtils::setGraphics(nullptr);
        draw();
        Frame plain = frame();
        SDKUtils::setGraphics(target);
        return plain;
    }

    // Rows (top to bottom) of bands of text in the columns x0..x1: runs of rows holding bright
    // glyph pixels, separated by at least one row without. A glyph pixel is bright where the same
    // frame drawn without its texts (`plain`) is not: the race behind the window (a white road
    // line showing through under it) is no text.
    static std::vector<std::pair<int, int>> textBands(const Frame& f, const Frame& plain, int x0, int x1,
                                                      int y0, int y1) {
        const auto bright = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
        std::vector<std::pair<int, int>> bands;
        for (int y = y0; y < y1; ++y) {
            int lit = 0;
            for (int x = x0; x < x1; ++x) lit += bright(at(f, x, y)) && !bright(at(plain, x, y)) ? 1 : 0;
            if (lit == 0) continue;
            if (!bands.empty() && bands.back().second == y - 1) {
                bands.back().second = y;
            } else {
                bands.push_back({y, y});
            }
        }
        return bands;
    }

    std::unique_ptr<SceneGame> m_scene;
};

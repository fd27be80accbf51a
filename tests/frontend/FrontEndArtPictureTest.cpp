// The sample folder's 2D front-end art drawn by Mesa through the engine's quad layer on a headless
// 1024 x 600 picture, after the front end has loaded its quads: the career map with its sectors,
// start points and next-race marker; a sector view with its event window, track map and the
// selected event's marker; the quick race's event page with a track map. Everything is found
// through the career table and the quad data at run time; the pictures are written to the build
// folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/tables/Event.h"
#include "framework/UIButton.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int MAP_GROUP = 25, MAP_OWN_GROUP = 37, SECTOR_VIEWS_GROUP = 38;
constexpr int NEXT_RACE_MARKER = 240;
constexpr int SCOPE_SCREEN = 1, SCOPE_MAP = 0x40;
constexpr int CENTRED = QuadEffectManager::ANCHOR_VCENTER | QuadEffectManager::ANCHOR_HCENTER;
// Sector fields: the map group, the event-select group and the uncleared-marker group.
constexpr int SECTOR_MAP_GROUP = 0, SECTOR_SELECT_GROUP = 1, SECTOR_MARKER_GROUP = 5;
// Event fields: the start point on the map, the preview, the start point in the sector view.
constexpr int EVENT_MAP_POINT = 0, EVENT_PREVIEW = 1, EVENT_VIEW_POINT = 2;
constexpr int QUICK_RACE_EVENT_PAGE = 3, QUICK_RACE_INFO_PANEL = 44;
constexpr int TRACK_1_MAP = 21;  // the quick race's map image of track 1
constexpr int ICON_MENU_BAR_GROUP = 55, TITLE_BAR_GROUP = 59;

class FrontEndArtPicture : public MainMenuFixtureOn<MenuPictureOn<MenuFixtureOn<GLContextFixture>>> {
protected:
    void SetUp() override {
        MainMenuFixtureOn::SetUp();
        if (HasFatalFailure()) return;
        // The main menu's own widgets stay out of these pictures.
        quads().setGroupVisible(ICON_MENU_BAR_GROUP, false);
        quads().setGroupVisible(TITLE_BAR_GROUP, false);
    }
    // A black frame with the quad layer's passes drawn over it, then written out as name.png.
    void drawQuads(std::initializer_list<int> scopes, const char* name) {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear({0, 0, 0, 255});
        g3d->releaseTarget();
        for (int scope : scopes) quads().render(graphics, scope);
        platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
    }
    // How many pixels of the box are at least as bright as the threshold.
    static int litPixels(int left, int top, int right, int bottom, int threshold) {
        int lit = 0;
        for (int y = top; y <= bottom; y += 2)
            for (int x = left; x <= right; x += 2) lit += brightness(pixel(x, y)) >= threshold ? 1 : 0;
        return lit;
    }
};

// The career map as the map screen shows it with every city sector open: each sector's touch
// rectangle is drawn in the map picture (its edge stands out from the ground beside it), its
// events' start points stand inside it, and the pulsing next-race marker sits on its centre.
TEST_F(FrontEndArtPicture, CareerMapShowsTheSectorsWhereTheirRectanglesAreWithStartPointsAndTheMarker) {
    quads().setGroupVisible(MAP_GROUP, true);
    quads().setGroupVisible(MAP_OWN_GROUP, true);
    const Sector& first = engine().getSector(0);
    quads().setMeshPosition(NEXT_RACE_MARKER, (first.m_mapX + first.m_mapWidth / 2) << 16,
                            (first.m_mapY + first.m_mapHeight / 2) << 16, CENTRED);
    // Every city sector and event open: the front end sets the map by the career.
    for (int s = 0; s < engine().getNumSectorsInCareer(); ++s) {
        quads().setGroupVisible(engine().getSector(s).m_quadIds[SECTOR_MAP_GROUP], true);
        for (int e = 0; e < engine().getEventCount(s); ++e)
            quads().setMeshTexture(engine().getEvent(s, e).m_quadIds[EVENT_MAP_POINT],
                                   SceneMenu::QUAD_STARTPOINT_INCOMPLETE[0]);
    }
    quads().setMeshVisible(NEXT_RACE_MARKER, true);
    drawQuads({SCOPE_SCREEN, SCOPE_MAP}, "career_map.png");

    for (int s = 0; s < engine().getNumSectorsInCareer(); ++s) {
        SCOPED_TRACE(s);
        const Sector& sector = engine().getSector(s);
        EXPECT_TRUE(quads().getGroupVisible(sector.m_quadIds[SECTOR_MAP_GROUP]));
        const int midX = sector.m_mapX + sector.m_mapWidth / 2;
        // The rectangle's top edge is lit; the ground 16 pixels above it is dark.
        const int edge = brightness(pixel(midX, sector.m_mapY + 1));
        EXPECT_GT(edge, 250);
        EXPECT_LT(brightness(pixel(midX, sector.m_mapY - 16)), edge - 120);
        for (int e = 0; e < engine().getEventCount(s); ++e) {
            const int point = engine().getEvent(s, e).m_quadIds[EVENT_MAP_POINT];
            const int x = quads().getMeshX(point), y = quads().getMeshY(point);
            EXPECT_TRUE(x > sector.m_mapX && x < sector.m_mapX + sector.m_mapWidth) << e;
            EXPECT_TRUE(y > sector.m_mapY && y < sector.m_mapY + sector.m_mapHeight) << e;
            const Rgba pin = pixel(x, y + quads().getMeshHeight(point) / 4);
            EXPECT_GT(pin[0], 150) << e;  // the open start point's warm pin
        }
    }
    // The marker's glow lights the middle of the first sector.
    const int x = quads().getMeshX(NEXT_RACE_MARKER), y = quads().getMeshY(NEXT_RACE_MARKER);
    EXPECT_GT(litPixels(x - 50, y - 50, x + 50, y + 50, 300), 60);
}

// A sector view: the view's backdrop and event window, the selected event's track map and its
// marker over the event's start point, the other start points beside it.
TEST_F(FrontEndArtPicture, SectorViewShowsTheWindowTheTrackMapAndTheSelectedEvent) {
    const Sector& sector = engine().getSector(0);
    const Event& selected = engine().getEvent(0, 0);
    quads().setGroupVisible(MAP_GROUP, true);
    quads().setGroupVisible(SECTOR_VIEWS_GROUP, true);
    quads().setGroupVisible(sector.m_quadIds[SECTOR_SELECT_GROUP], true);
    const int preview = selected.m_quadIds[EVENT_PREVIEW];
    const int point = selected.m_quadIds[EVENT_VIEW_POINT];
    quads().setMeshVisible(preview, true);
    const int marker = sector.m_quadIds[SECTOR_MARKER_GROUP];
    quads().setGroupPosition(marker, quads().getMeshX(point) << 16, quads().getMeshY(point) << 16, CENTRED);
    quads().setGroupVisible(marker, true);
    quads().setMeshVisible(point, false);
    drawQuads({SCOPE_SCREEN, SCOPE_MAP}, "sector_view.png");

    // The window on the left is dark under its rows (below its title strip); the view on the right
    // is lit by the course.
    EXPECT_LT(litPixels(60, 210, 440, 400, 200), 200);
    const int left = quads().getMeshLeft(preview), right = quads().getMeshRight(preview);
    EXPECT_GT(litPixels(left, quads().getMeshY(preview), right, quads().getMeshBottom(preview), 450), 100);
    // The marker's pin shows where the start point was; the next event's start point is there too.
    EXPECT_GT(pixel(quads().getMeshX(point), quads().getMeshY(point) + 12)[0], 180);
    const int next = engine().getEvent(0, 1).m_quadIds[EVENT_VIEW_POINT];
    EXPECT_GT(pixel(quads().getMeshX(next), quads().getMeshY(next) + 10)[0], 150);
}

// The quick race's event page with the map button of track 1 where the page builds it: the
// course lies in the lower part of the info panel, under the rows of the event's facts.
TEST_F(FrontEndArtPicture, QuickRaceEventPageShowsTheTrackMapBelowTheFacts) {
    quads().loadQuads(QUICK_RACE_EVENT_PAGE);
    quads().setGroupVisible(QUICK_RACE_EVENT_PAGE, true);
    const int x = quads().getMeshX(QUICK_RACE_INFO_PANEL), y = kHeight * 208 / 320;
    UIButton map;
    map.init(x, y, -1, 0, 0, TRACK_1_MAP, 350, 350, 2, -1, 0, 0, 1, 4, 0.0f, 0);
    drawQuads({SCOPE_SCREEN}, "quick_race_event_page.png");

    // The facts' rows (y 85 to 165 of 320) stay clear of the course; the course is drawn below.
    const int panelLeft = quads().getMeshLeft(QUICK_RACE_INFO_PANEL) + 10;
    const int panelRight = quads().getMeshRight(QUICK_RACE_INFO_PANEL) - 10;
    EXPECT_EQ(litPixels(panelLeft, kHeight * 85 / 320, panelRight, kHeight * 165 / 320, 600), 0);
    EXPECT_GT(litPixels(panelLeft, kHeight * 175 / 320, panelRight, y + 175, 600), 150);
    map.finish();
}

}  // namespace

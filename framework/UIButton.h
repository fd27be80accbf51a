#pragma once

class QuadEffectManager;
struct QuadMesh;

namespace midp {
class Graphics;
}

// A touch button of up to three screen quads of the engine's quad layer, drawn by the layer in
// this order: the backing (layer 4), the pressed highlight (layer 5, optional) and the icon
// (layer 6, optional), with one or two lines of text the owner draws through render. A press on
// the backing presses the button; the release clicks it when it lands on the backing too,
// wherever the finger went meanwhile. Main thread only; the owner holds it by value.
class UIButton {
public:
    static constexpr int STATE_PRESSED = 1;
    static constexpr int STATE_IDLE = 2;
    static constexpr int LAYER_BACKING = 4;
    static constexpr int LAYER_HIGHLIGHT = 5;
    static constexpr int LAYER_ICON = 6;
    // The click sounds: the paint, spoiler and wheel pages of the front end click differently.
    static constexpr int SOUND_CLICK = 4;
    static constexpr int SOUND_CLICK_PARTS = 28;

    UIButton() = default;
    virtual ~UIButton();
    UIButton(const UIButton&) = delete;
    UIButton& operator=(const UIButton&) = delete;

    // Builds the button centred at (x, y) in whole pixels (an earlier build is finished first).
    // Texture regions of -1 make no quad (the backing is always made); text ids of -1 keep the
    // previous ones; rotation in degrees about the axis out of the screen.
    void init(int x, int y, int iconImage, int iconW, int iconH, int backingImage, int backingW, int backingH,
              int text1, int text2, int text1Y, int text2Y, int fontIdle, int fontPressed, float rotation,
              int textX);
    // After init: the pressed highlight's region and size, its quad made hidden.
    void setDownState(int image, int w, int h, float rotation);
    // kind 0 down, 1 move, 2 up. 1 for a press or a click on the button, else 0. The backing,
    // widened by the margins on each side, is the button's area; a hidden button has none.
    int processPointer(int kind, int x, int y, int id, int extra, int marginX, int marginY);
    // The text lines, in the pressed font while the highlight shows (or when there is none).
    void render(midp::Graphics* g);
    // Back to idle with the highlight hidden.
    void reset();
    // Shows or hides every quad, the highlight included.
    void setVisible(bool visible);
    // Takes the quads out of the quad layer and frees them.
    void finish();

    void setText(int text1, int text2);
    void setScope(int scope);
    void setBackingAlpha(float alpha);
    // Moves the button's centre (16.16 pixels).
    void setPosition(int x, int y);

    int getState() const { return m_state; }
    bool isInitialised() const { return m_initialised; }
    const QuadMesh* getBackingMesh() const { return m_backingMesh; }
    const QuadMesh* getDownMesh() const { return m_downMesh; }
    const QuadMesh* getIconMesh() const { return m_iconMesh; }

private:
    // A quad of the region, centred on the button, in the layer; null for a region of -1.
    QuadMesh* makeQuad(int image, int width, int height, int layer, float rotation);
    bool highlightShown() const;

    int m_state = 0;
    QuadEffectManager* m_quads = nullptr;
    int m_text1 = -1, m_text2 = -1;
    int m_fontIdle = -1, m_fontPressed = -1;
    int m_text1Y = -1, m_text2Y = -1, m_textX = -1;
    int m_iconImage = -1, m_iconWidth = -1, m_iconHeight = -1;
    int m_backingImage = -1, m_backingWidth = -1, m_backingHeight = -1;
    int m_downImage = -1, m_downWidth = -1, m_downHeight = -1;
    int m_x = -1, m_y = -1;  // 16.16
    QuadMesh* m_iconMesh = nullptr;
    QuadMesh* m_downMesh = nullptr;
    QuadMesh* m_backingMesh = nullptr;
    bool m_initialised = false;
};

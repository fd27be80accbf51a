#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "media/PlayerListener.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"
#include "sdk/SDKStringIM.h"

class SDKFont;
class VosketApp;
namespace midp {
class Graphics;
class Image;
class String;
}  // namespace midp

MIDP_DECLARE_CLASS_DESCRIPTOR(AppEngine);

// The game's engine: its one full-screen canvas, the owner of every framework service, the
// holder of the game data tables, the career and the settings, and the home of the interface
// widgets both scenes share. There is exactly one; every subsystem reaches it through getCanvas.
//
// The class is large, so its operations live in files named after what they hold (CarTable.cpp,
// Helpers3D.cpp, ...). Members are declared below in their construction order, one block per
// concern; a block's comment says which file defines its operations.
class AppEngine : public midp::Canvas, public midp::PlayerListener {
public:
    // Makes the single engine for the MIDlet and stores it as the instance getCanvas returns.
    static AppEngine* createAppEngine(VosketApp* midlet);
    // The single engine; null before createAppEngine has finished and after it is destroyed.
    static AppEngine* getCanvas();

    explicit AppEngine(VosketApp* midlet);
    ~AppEngine() override;
    AppEngine(const AppEngine&) = delete;
    AppEngine& operator=(const AppEngine&) = delete;

    midp::Class* getClass() override;
    void paint(midp::Graphics* graphics) override;
    void playerUpdate(const midp::Player* player, const char* event, midp::Object* data) override;

    // ---- Record stores: busy bytes and the saved-state lock (Career.cpp, Settings.cpp) ----
private:
    // Taken by a save while it writes its store; the loaders wait for them to be free.
    std::atomic_flag m_settingsBusy;
    std::atomic_flag m_gameDataBusy;
    // Held by every change of a saved member and while a save builds its bytes.
    std::mutex m_savedStateMutex;

    // ---- Life cycle (AppEngine.cpp) ----
private:
    VosketApp* m_midlet = nullptr;

    // ---- Interface state ----

    // ---- Framework services ----

    // ---- Version text and touch queue ----

    // ---- Keys, commands, soft keys and swipes (Keys.cpp, SoftKeys.cpp) ----

    // ---- Fonts, language and text services (EngineText*.cpp, StartupText.cpp) ----
    // Text ids are those of the language tables; a font is an index 0 to 22 into m_fonts, made
    // the text layer's current font before anything is measured or drawn in it. Text is drawn
    // into the Graphics the frame gave SDKUtils::setGraphics; the Graphics arguments of the
    // drawing operations are not drawn on. Main thread only.
public:
    static constexpr int FONT_COUNT = 23;
    static constexpr int STRING_RING_SIZE = 10;
    static constexpr int STRING_POOL_SIZE = 25;
    static constexpr int STRING_POOL_CAPACITY = 75;  // two-byte characters per pool buffer
    static constexpr int WRAP_CHUNK_COUNT = 4;
    static constexpr int TEXT_SCROLLER_COUNT = 2;
    static constexpr short WRAP_BREAK_CHAR = '|';  // a forced line break in wrapped texts

    // Texts the services use by role.
    static constexpr int TEXT_HEADER_COUNT = 2;  // ids below this are the language's header strings
    static constexpr int TEXT_VERSION = 34;      // its placeholder takes the version text when wrapped
    static constexpr int TEXT_ON = 92;           // the two toggle state words
    static constexpr int TEXT_OFF = 93;
    static constexpr int TEXT_NO_RECORD = 105;       // a record not set yet
    static constexpr int TEXT_TIME_SEPARATOR = 106;  // between hours, minutes and seconds
    static constexpr int TEXT_MONEY = 371;           // money template, the amount in its placeholder
    static constexpr int TEXT_THOUSANDS_SEPARATOR = 372;
    static constexpr int TEXT_DECIMAL_SEPARATOR = 488;  // before the fraction of seconds

    // Start-up (StartupText.cpp): the text header, language 0 and the 23 fonts; the wrap slots.
    void loadTextSDKStrings();
    // A new image whose every channel of every pixel (alpha included) is scaled by the 16.16 factor.
    static midp::Image* copyImageDimmed(midp::Image* image, int factor);
    void initWraps();

    // Strings and buffers (EngineText.cpp).
    //
    // Text id into the next of ten ring buffers: the result stays valid for ten further calls.
    SDKStringIM getString(int id);
    // Lends an empty pool buffer, given back with releaseStringBuffer. When all 25 are lent, a
    // buffer from outside the pool is lent instead (one printed line the first time).
    static SDKStringIM getStringBuffer();
    static SDKStringIM getStringBuffer(midp::String& s);
    // Gives a pool buffer back; a text that is not from the pool is ignored.
    static void releaseStringBuffer(SDKStringIM& s);
    void initTempStringBuffers();
    void testStringsReleased() {}
    // Append one character per byte of c or t, text id, or text t to s; copyString empties s first.
    void appendString(SDKStringIM& s, const char* c);
    void appendString(SDKStringIM& s, midp::String& t);
    void appendString(SDKStringIM& s, int id);
    void appendString(SDKStringIM& s, SDKStringIM& t);
    void copyString(SDKStringIM& s, const char* c);
    void copyString(SDKStringIM& s, midp::String& t);
    void copyString(SDKStringIM& s, int id);
    void copyString(SDKStringIM& s, SDKStringIM& t);
    SDKStringIM stringToSDKString(midp::String& s);

    // Numbers, money, times and records (EngineTextNumbers.cpp).
    void intToSDKString(int v, bool grouped, SDKStringIM& out);
    void appendInt(SDKStringIM& s, int v);
    // The number right-aligned in three characters (blanks in front).
    void appendInt000(SDKStringIM& s, int v);
    void moneyToSDKString(int v, SDKStringIM& out);
    // Hours (when any), minutes and seconds, then up to three digits of fraction.
    void timeToSDKString(int ms, int fractionDigits, SDKStringIM& out);
    void setRecordToString(SDKStringIM& out, int eventType, int value);
    void setRecordForEventToString(SDKStringIM& out, int sector, int event);

    // Measuring (EngineTextDraw.cpp).
    int getStringWidth(SDKStringIM& s, int font);
    int getStringWidth(int id, int font);
    int getStringLength(int id);
    int stringHasSpaces(int id);
    int getLineHeight(int font);
    int getLineHeightAllCaps(int font);
    int getFontLeading(int font);
    int getSpaceWidth(int font);
    static int getToggleWidth(int font);

    // Drawing and wrapping (EngineTextDraw.cpp).
    void drawString(midp::Graphics* g, SDKStringIM& s, int font, int x, int y, int anchor);
    void drawString(midp::Graphics* g, int id, int font, int x, int y, int anchor);
    void drawString(midp::Graphics* g, midp::String& s, int font, int x, int y, int anchor);
    int wrapString(int id, int font, int width);
    int getNumWrappedLines();
    void drawWrappedString(midp::Graphics* g, int font, int x, int y, int anchor);
    // At most maxLines lines of the last wrap from line firstLine (counted from 0).
    void drawPartWrappedString(midp::Graphics* g, int font, int x, int y, int anchor, int firstLine,
                               int maxLines);
    int wrapStringChunk(int chunk, int id, int font, int width);
    int getNumWrappedLinesChunk(int chunk);
    void drawWrappedStringChunk(int chunk, midp::Graphics* g, int font, int x, int y, int anchor);

private:
    // Makes the font current in the text layer.
    void selectFont(int font);
    // Leaves the text layer pointing at none of this engine's fonts (the destructor's).
    void endText();
    // The lending of getStringBuffer on this engine.
    SDKStringIM lendStringBuffer();
    void giveBackStringBuffer(SDKStringIM& s);
    // v in decimal into out, ungrouped or with the thousands separator; out is emptied first.
    void formatInt(long long v, bool grouped, SDKStringIM& out);

    // Keeps the fonts' glyph images and their SDKFontIM wrappers alive as long as the engine.
    midp::VectorSE<midp::Object> m_heldObjects{10};
    std::array<SDKFont*, FONT_COUNT> m_fonts{};  // owned by their wrappers in m_heldObjects
    std::array<SDKStringIM, STRING_RING_SIZE> m_stringRing;
    int m_stringRingIndex = 0;
    std::array<SDKStringIM, STRING_POOL_SIZE> m_stringPool;
    std::array<bool, STRING_POOL_SIZE> m_stringPoolUsed{};
    int m_stringPoolNextFree = -1;  // -1: no free buffer known
    bool m_stringPoolOverflowReported = false;
    SDKStringIM m_numberScratch{12, 0};
    SDKStringIM m_wrapText;
    midp::array<short> m_wrapLines;
    std::array<SDKStringIM, WRAP_CHUNK_COUNT> m_chunkTexts;
    std::array<midp::array<short>, WRAP_CHUNK_COUNT> m_chunkWrapLines;
    // The two text scrollers: text id (-1 for a text given directly), that text, its width, the
    // time since set-up and how far it has moved left.
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerIds{};
    std::array<SDKStringIM, TEXT_SCROLLER_COUNT> m_scrollerTexts;
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerWidths{};
    std::array<long long, TEXT_SCROLLER_COUNT> m_scrollerTimes{};
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerOffsets{};

    // ---- Post effects, fades and scenes ----

    // ---- Settings (Settings.cpp) ----

    // ---- Tuner-shop table (TunerShopTable.cpp) ----

    // ---- Career state (Career.cpp, CareerRules.cpp) ----

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----

    // ---- Racing car parameters (RaceSetup.cpp) ----

    // ---- Icon menu, car carousel, message window, title bar, loading screen ----

    // ---- Car table (CarTable.cpp) ----

    // ---- Track-side object table (ObjectTable.cpp) ----

    // ---- Sectors, events and cutscenes (EventTable.cpp) ----

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (Helpers3D.cpp) ----

    // ---- Utilities (EngineUtils.cpp) ----
};

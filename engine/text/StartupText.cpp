// Start-up of the text: the text header, the 23 fonts from their glyph sheets and metric files,
// language 0 with its strings, and the wrap slots.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/ResourceManager.h"
#include "runtime/lang/System.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKUtils.h"

namespace {

constexpr short RES_TEXT_HEADER = 643;
constexpr int NO_IMAGE = -1;
constexpr int WRAP_LINES_SIZE = 255;
constexpr int CHUNK_WRAP_LINES_SIZE = 10;

// The font whose glyph sheet is made by dimming another's, the font it dims and the factor (0.35).
constexpr int DIMMED_FONT = 15;
constexpr int DIMMED_SOURCE = 14;
constexpr int DIMMED_FACTOR = 22938;

// The glyph sheet resource of each image slot; slots 11 and 12 stay empty (their fonts use the
// sheets of fonts 8 and 10) and slot 15 is made by dimming.
constexpr short SLOT_IMAGES[AppEngine::FONT_COUNT] = {627, 632, 630, 638,      628,      622, 641, 621,
                                                      619, 620, 618, NO_IMAGE, NO_IMAGE, 614, 615, NO_IMAGE,
                                                      630, 632, 633, 634,      635,      636, 637};
// The order the sheets are loaded in; the dimmed one is made after these, before 16 and 17.
constexpr int LOAD_ORDER[] = {0, 1, 18, 19, 20, 21, 22, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
constexpr int LOAD_LAST[] = {16, 17};

// Each metric file, read once, with the fonts made from it.
struct MetricFile {
    short resource;
    int fontCount;
    int fonts[5];
};
constexpr MetricFile METRIC_FILES[] = {
    {624, 5, {0, 1, 2, 3, 4}},
    {623, 1, {5}},
    {642, 1, {6}},
    {626, 1, {18}},
    {629, 1, {19}},
    {631, 1, {20}},
    {639, 1, {21}},
    {640, 1, {22}},
    {616, 3, {7, 8, 10}},
    {617, 3, {11, 12, 9}},
    {613, 3, {13, 14, 15}},
    {625, 2, {16, 17}},
};

// The image slot whose sheet a font draws with.
int imageSlotOf(int font) {
    if (font == 11) return 8;
    if (font == 12) return 10;
    return font;
}

// A metric file that gives its fonts no glyphs, named with what is wrong with it.
void reportUnusableMetrics(short resource, const std::string& problem) {
    const std::string line =
        std::string(ResourceManager::getFileName(resource)) + ": " + problem + "; its fonts draw nothing";
    midp::System::println(line.c_str());
}

}  // namespace

void AppEngine::loadTextSDKStrings() {
    std::string problem;
    midp::array<signed char> header = loadBlock(RES_TEXT_HEADER, &problem);
    if (problem.empty()) {
        m_languageCount = SDKUtils::loadTextHeader(header);
    } else {
        const std::string line = "Text header \"hdr\" " + problem + "; the game has no texts.";
        midp::System::println(line.c_str());
    }
    SDKUtils::chooseLanguage(0);

    std::array<midp::Image*, FONT_COUNT> images{};
    // A sheet that cannot be loaded is named by the image loader's own line.
    auto loadSheet = [&](int slot) { images[slot] = m_resourceManager.loadImage(SLOT_IMAGES[slot]); };
    for (int slot : LOAD_ORDER) loadSheet(slot);
    images[DIMMED_FONT] = copyImageDimmed(images[DIMMED_SOURCE], DIMMED_FACTOR);
    for (int slot : LOAD_LAST) {
        // The second copy of a sheet whose first load failed is not tried: it would fail again and
        // say so twice.
        const bool failedOnce = std::any_of(std::begin(LOAD_ORDER), std::end(LOAD_ORDER), [&](int first) {
            return SLOT_IMAGES[first] == SLOT_IMAGES[slot] && images[first] == nullptr;
        });
        if (!failedOnce) loadSheet(slot);
    }
    for (midp::Image* image : images) m_heldObjects.addElement(image);

    std::array<SDKFont*, FONT_COUNT> fonts{};
    for (const MetricFile& file : METRIC_FILES) {
        midp::array<signed char> metrics = loadBlock(file.resource, &problem);
        if (problem.empty() && metrics.length == 0) problem = "empty";
        if (!problem.empty()) reportUnusableMetrics(file.resource, problem);
        // Refused metrics are said once, for the first font that reads them; its siblings get none.
        bool usable = problem.empty();
        midp::array<signed char> none;
        for (int k = 0; k < file.fontCount; ++k) {
            const int font = file.fonts[k];
            // A font without its sheet gets no glyph data, so it measures 0 and draws nothing.
            midp::Image* image = images[imageSlotOf(font)];
            fonts[font] = SDKUtils::loadFont(image, none);
            if (image && usable)
                usable = fonts[font]->setFontData(metrics.elements(), metrics.length,
                                                  ResourceManager::getFileName(file.resource));
        }
    }
    for (SDKFont* font : fonts) m_heldObjects.addElement(new SDKFontIM(font));
    m_fonts = fonts;

    loadLanguageChunks(0);
}

midp::Image* AppEngine::copyImageDimmed(midp::Image* image, int factor) {
    if (!image) return nullptr;
    const int width = image->getWidth();
    const int height = image->getHeight();
    midp::array<int> pixels(static_cast<long long>(width) * height);
    image->getRGB(pixels, 0, width, 0, 0, width, height);
    for (int i = 0; i < pixels.length; ++i) {
        const auto pixel = static_cast<unsigned int>(pixels[i]);
        unsigned int dimmed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int channel = static_cast<int>((pixel >> shift) & 0xFF);
            dimmed |= static_cast<unsigned int>(std::clamp(MathExt::Fmul(channel, factor), 0, 255)) << shift;
        }
        pixels[i] = static_cast<int>(dimmed);
    }
    return midp::Image::createRGBImage(pixels, width, height, true);
}

void AppEngine::initWraps() {
    m_wrapLines = midp::array<short>(WRAP_LINES_SIZE);
    for (int chunk = 0; chunk < WRAP_CHUNK_COUNT; ++chunk) {
        m_chunkWrapLines[chunk] = midp::array<short>(CHUNK_WRAP_LINES_SIZE);
        m_chunkTexts[chunk] = SDKStringIM();
    }
}

// The sample folder (build/<kind>/respack/folder) read row by row with the game's own readers:
// the data tables through the engine's table loaders and the race's track layout reader, the
// quad layer, the 2D and 3D animation files, every scene file through the scene loader, every
// picture through the image loader, the text header, every language's strings and every font, and
// a realised player for every sound, tune and video (the PCM effects on the null audio device,
// the music and videos on the media renderer's GStreamer backend with the fake sink). Each reader
// prints one line when it refuses a file: every load must succeed and print nothing but the
// game's trace lines, and each failure is one line naming the row, its file and what was printed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Image2D.h"
#include "m3g/Object3D.h"
#include "media/Manager.h"
#include "media/Player.h"
#include "media/PlayerIPhoneCoreAudio.h"
#include "media/PlayerIPhoneVideo.h"
#include "platform/audio/AudioTest.h"
#include "platform/mmr/Mmr.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "race/TrackLayout.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/io/InputStream.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "tests/TestPaths.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kSampleFolder = std::string(VOSKET_RESPACK_DIR) + "/folder";
constexpr int RES_VERSION = 0;
constexpr int RES_QUADS = 63;
constexpr int RES_APPEARANCES = 6;
constexpr int FIRST_TRACK_LAYOUT = 433;
constexpr int LAST_TRACK_LAYOUT = 462;
constexpr int FIRST_MOVIE = 645;

std::string rowName(int id) {
    const char* name = ResourceManager::getFileName(id);
    return name ? name : "";
}

std::string row(int id) {
    return "row " + std::to_string(id) + " (" + rowName(id) + ")";
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Every named row whose file name ends with one of the given extensions.
std::set<int> rowsEndingWith(std::initializer_list<const char*> tails) {
    std::set<int> out;
    for (int id = 0; id < ResourceManager::RESOURCE_COUNT; ++id) {
        for (const char* tail : tails)
            if (endsWith(rowName(id), tail)) out.insert(id);
    }
    return out;
}

// Lines the game prints on every run that refuse nothing: the file stream's note of a read at the
// end of a file (the animation readers read until the end) and the name of an engine sound as
// its player takes it.
constexpr const char* TRACE_LINES[] = {"FileInputStreamIPhone::read(.,.) --- (-1)", "Engine Sound: "};

// Runs one load with standard output and error captured. It gives "" when the load succeeded
// ("" from `load`) and printed nothing but trace lines; else a line naming what was loaded, why
// it failed and what the readers printed.
std::string loadQuietly(const std::string& what, const std::function<std::string()>& load) {
    std::fflush(stdout);  // what was printed before stays out
    std::fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string failure = load();
    std::istringstream lines(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
    std::string printed;
    for (std::string line; std::getline(lines, line);) {
        bool trace = false;
        for (const char* prefix : TRACE_LINES) trace = trace || line.rfind(prefix, 0) == 0;
        if (!trace) printed += (printed.empty() ? "" : " | ") + line;
    }
    if (failure.empty() && printed.empty()) return "";
    return what + ": " + (failure.empty() ? "loaded" : failure) +
           (printed.empty() ? "" : "; printed: " + printed);
}

// The problems of a list of loads, one line each.
class Problems {
public:
    void load(const std::string& what, const std::function<std::string()>& body) {
        std::string line = loadQuietly(what, body);
        if (!line.empty()) m_lines += line + "\n";
    }
    // "" when every load passed.
    const std::string& lines() const { return m_lines; }

private:
    std::string m_lines;
};

// An engine over the sample folder: the runtime's base folder is a fresh temporary folder whose
// app/ is the sample's (a link), with a data folder and a PPS root of its own.
class SampleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_baseDir.made());
        m_base = m_baseDir.path();
        std::filesystem::create_directory_symlink(std::string(kSampleFolder) + "/app", m_base + "/app");
        std::filesystem::create_directory(m_base + "/data");
        midp::test::setBaseFolder(m_base.c_str());
        platform::pps::setRoot(m_base + "/pps");
        m_engine = AppEngine::createAppEngine(nullptr);
        m_engine->_incRef();
    }
    void TearDown() override {
        if (m_engine->_decRef()) delete m_engine;
        m_engine = nullptr;
        midp::test::setBaseFolder(nullptr);
    }

    AppEngine& engine() { return *m_engine; }
    ResourceManager& resources() { return m_engine->getResourceManager(); }

private:
    AppEngine* m_engine = nullptr;
    testsupport::TempDir m_baseDir{"sample"};
    std::string m_base;
};

TEST_F(SampleFolder, EveryDataTableIsTakenByTheGamesReaders) {
    Problems problems;
    std::set<int> read;
    auto table = [&](int id, const std::function<bool()>& load) {
        problems.load(row(id), [&] { return load() ? "" : "refused"; });
        read.insert(id);
    };
    // The engine's tables in the order the start-up reads them, then the animation files (which
    // the engine's construction read once already) and the quad layer.
    table(644, [&] { return engine().loadTrackData(); });
    table(67, [&] { return engine().loadSplineData(); });
    table(36, [&] { return engine().loadCarData(); });
    table(58, [&] { return engine().loadObjectData(); });
    table(RES_APPEARANCES, [&] { return AppEngine::initAppearanceLibrary(); });  // sized by the car table
    table(413, [&] { return engine().loadTunershopData(); });
    table(43, [&] { return engine().loadEventSectorData(); });
    AnimationManager::constructAnimationManager(engine().getAnimationData());
    table(46, [&] { return AnimationManager::loadSubimageFile(engine().getAnimationData(), resources()); });
    table(3, [&] { return AnimationManager::loadAnimFile(engine().getAnimationData(), resources()); });
    table(40, [&] { return AnimationManager::loadColorsFile(engine().getAnimationData(), resources()); });
    table(1, [&] { return engine().getAnimationManager3D().loadAnimFile(resources()); });
    table(RES_QUADS, [&] {
        engine().m_quads.loadQuadData(resources().loadBinaryFile(RES_QUADS));
        return engine().m_quads.groups().length > 0 && engine().m_quads.meshes().length > 0;
    });
    table(RES_VERSION, [&] {
        // A length byte and that many characters of version text.
        midp::array<signed char> bytes = engine().loadBlock(RES_VERSION);
        return bytes.length > 1 && bytes[0] == bytes.length - 1;
    });

    // The per-event track files through the race's reader, against the tables just read.
    TrackLayout::Limits limits;
    limits.splineNodeCounts = midp::array<int>(engine().getNumSplinePieces());
    for (int i = 0; i < limits.splineNodeCounts.length; ++i)
        limits.splineNodeCounts[i] = engine().getSplineNodes(i).length;
    limits.objectTypes = engine().getNumObjectTypes();
    for (int id = FIRST_TRACK_LAYOUT; id <= LAST_TRACK_LAYOUT; ++id) {
        table(id, [&] {
            TrackLayout layout;
            return layout.read(engine().loadBlock(static_cast<short>(id)), rowName(id).c_str(), limits) &&
                   !layout.sections.empty();
        });
    }
    EXPECT_EQ(problems.lines(), "");
    for (int id : rowsEndingWith({".bin"})) EXPECT_TRUE(read.count(id)) << row(id) << ": no reader took it";
}

TEST_F(SampleFolder, EverySceneFileAndPictureLoads) {
    const std::set<int> scenes = rowsEndingWith({".m3g"});
    const std::set<int> pictures = rowsEndingWith({".png"});
    ASSERT_FALSE(scenes.empty());
    ASSERT_FALSE(pictures.empty());
    Problems problems;
    for (int id : scenes) {
        problems.load(row(id), [&]() -> std::string {
            midp::array<m3g::Object3D*> roots = resources().loadM3GFile(id);
            // A texture row's first root is the image the game takes from it.
            const bool texture = rowName(id).rfind("texture_", 0) == 0;
            const bool image = roots.length > 0 && m3g::m3g_cast<m3g::Image2D>(roots[0]) != nullptr;
            for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
            if (roots.length == 0) return "no root object";
            return texture && !image ? "first root is no image" : "";
        });
    }
    for (int id : pictures) {
        problems.load(row(id), [&]() -> std::string {
            midp::Image* image = resources().loadImage(id);
            if (!image) return "not decoded";
            const bool empty = image->getWidth() <= 0 || image->getHeight() <= 0;
            midp::INCREF(image);
            midp::DECREF(image);
            return empty ? "no pixels" : "";
        });
    }
    EXPECT_EQ(problems.lines(), "");
}

TEST_F(SampleFolder, EveryLanguageAndEveryFontLoads) {
    Problems problems;
    // The header, every glyph sheet and metric file, and language 0.
    problems.load(row(643) + ", the fonts and the first language", [&]() -> std::string {
        engine().loadTextSDKStrings();
        return engine().getNumLanguages() >= 2 ? "" : "fewer than two languages";
    });
    for (int language = 1; language < engine().getNumLanguages(); ++language) {
        problems.load("language " + std::to_string(language), [&] {
            engine().loadLanguageChunks(language);
            return std::string();
        });
    }
    EXPECT_EQ(problems.lines(), "");
    for (int font = 0; font < AppEngine::FONT_COUNT; ++font) {
        ASSERT_NE(engine().getFont(font), nullptr) << "font " << font;
        EXPECT_TRUE(engine().getFont(font)->hasGlyphData()) << "font " << font << ": no glyphs";
    }
}

// Every sound id's row, and every video row, gets a player that realises and prefetches: a PCM
// effect opens its channel on the null audio device, a tune or video attaches its file to a
// renderer context (GStreamer with the fake audio sink prerolls it, so an undecodable file fails
// there), a tune with its duration.
TEST_F(SampleFolder, EverySoundTuneAndVideoGetsARealisedPlayer) {
    platform::audio::test::reset();
    platform::mmr::test::reset();
    platform::mmr::Settings gst;
    gst.backend = platform::mmr::Backend::GStreamer;
    gst.audioSink = platform::mmr::AudioSink::Fake;
    // Each attach waits for its preroll; the bound only ends a hang. A sanitized decoder on a
    // loaded machine can take longer than the program's three seconds, which is no fault of a file.
    gst.prerollTimeoutMs = 60000;
    platform::mmr::configure(gst);
    if (void* earlier = midp::Manager::GetMMRConnection())
        platform::mmr::mmr_disconnect(static_cast<platform::mmr::mmr_connection_t*>(earlier));
    midp::initializeMMR();

    std::set<int> ids;
    for (int sound = 0; sound < ResourceManager::SOUND_COUNT; ++sound)
        ids.insert(ResourceManager::getSoundID(sound));
    EXPECT_EQ(ids, rowsEndingWith({".wav", ".mp3"})) << "the sound ids name every sound row once";
    const std::set<int> videos = rowsEndingWith({".m4v"});
    ASSERT_FALSE(videos.empty());
    EXPECT_EQ(*videos.begin(), FIRST_MOVIE);
    ids.insert(videos.begin(), videos.end());

    Problems problems;
    for (int id : ids) {
        problems.load(row(id), [&]() -> std::string {
            const std::string name = rowName(id);
            midp::Player* player = midp::Manager::createPlayer(new midp::String(name.c_str()));
            if (!player) return "no player";
            std::string failure;
            player->realize();
            if (player->getState() != midp::Player::REALIZED) failure = "not realised";
            player->prefetch();
            if (failure.empty() && player->getState() != midp::Player::PREFETCHED) failure = "not prefetched";
            midp::String* context = nullptr;
            if (auto* music = dynamic_cast<midp::PlayerIPhoneCoreAudio*>(player)) {
                context = music->getContextName();
                if (failure.empty() && music->getDuration() <= 0) failure = "no duration";
            } else if (auto* video = dynamic_cast<midp::PlayerIPhoneVideo*>(player)) {
                context = video->getContextName();
            }
            if (failure.empty() && !endsWith(name, ".wav") &&
                (!context || !endsWith(platform::mmr::test::context(context->c_str()).input, name.c_str())))
                failure = "no renderer input attached";
            player->close();
            midp::DECREF(player);
            return failure;
        });
    }
    EXPECT_EQ(problems.lines(), "");
    EXPECT_EQ(midp::Player::m_numChannelInUsed.load(), 0);
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
}

}  // namespace

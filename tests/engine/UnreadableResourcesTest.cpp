// Files the start-up reads that cannot be read at all: missing, a folder, a named pipe, a socket
// (which the system will not open for reading), a symbolic link to itself, or a sparse file of
// 4 GB (larger than any file of its kind). Each reader names the file in one line that says which,
// and takes nothing from it; none waits on the pipe or reads the huge file.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "sdk/SDKFont.h"
#include "tests/engine/EngineFixture.h"

namespace {

enum Kind { MISSING, FOLDER, PIPE, SOCKET, LINK_LOOP, HUGE };

// Puts the kind of non-file at the path (a missing file is left missing).
void make(Kind kind, const std::string& path) {
    if (kind == FOLDER) std::filesystem::create_directory(path);
    if (kind == PIPE) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (kind == SOCKET) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    if (kind == LINK_LOOP) std::filesystem::create_symlink(std::filesystem::path(path).filename(), path);
    if (kind == HUGE) {
        std::ofstream(path, std::ios::binary) << "real bytes first";
        std::filesystem::resize_file(path, 4ULL << 30);
    }
}

class UnreadableResources : public EngineFixture {
protected:
    // What the call printed on either output.
    static std::string printed(const std::function<void()>& call) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        call();
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
    }
};

TEST_F(UnreadableResources, EveryStartUpReaderNamesTheFileAndWhatIsWrongInOneLine) {
    auto resources = [this]() -> ResourceManager& { return engine().getResourceManager(); };
    struct Reader {
        const char* file;
        std::function<bool()> read;     // whether anything was taken from the file
        const char* missing = nullptr;  // what the line says of a missing file, when not the usual
    };
    const Reader readers[] = {
        {"tracks.bin", [&] { return engine().loadTrackData(); }},
        {"splines.bin", [&] { return engine().loadSplineData(); }},
        {"cars.bin", [&] { return engine().loadCarData(); }},
        {"objects.bin", [&] { return engine().loadObjectData(); }},
        {"tunershop.bin", [&] { return engine().loadTunershopData(); }},
        {"events.bin", [&] { return engine().loadEventSectorData(); }},
        {"quads.bin", [&] { return QuadEffectManager().loadQuadData(resources().loadBinaryFile(63)); }},
        {"appearance_library.m3g", [] { return AppEngine::initAppearanceLibrary(3); }},
        {"anim3d.bin", [&] { return AnimationManager3D().loadAnimFile(resources()); }},
        {"image.bin",
         [&] {
             AnimationManagerData data;
             AnimationManager::constructAnimationManager(data);
             return AnimationManager::loadSubimageFile(data, resources());
         }},
        {"version.bin", [&] { return !AppEngine::readVersionText(resources().loadBinaryFile(0)).empty(); }},
        {"hdr", [&] { return (engine().loadTextSDKStrings(), engine().getNumLanguages() > 0); }},
        {"0font_small.rff",
         [&] { return (engine().loadTextSDKStrings(), engine().getFont(0)->getLineSize() > 0); }},
        // A glyph sheet that two fonts load (2 and 16) is named once.
        {"0font_small_orange.png",
         [&] { return (engine().loadTextSDKStrings(), engine().getFont(16)->m_image != nullptr); },
         "no such file in the resource folder"},
    };
    const std::pair<Kind, std::string> kinds[] = {{MISSING, "missing from "},
                                                  {FOLDER, "is a folder, not a file"},
                                                  {PIPE, "is a named pipe, not a file"},
                                                  {SOCKET, "cannot be read: No such device or address"},
                                                  {LINK_LOOP, "Too many levels of symbolic links"},
                                                  {HUGE, "is 4294967296 bytes, more than the "}};
    for (const Reader& reader : readers) {
        for (const auto& [kind, said] : kinds) {
            TearDown();  // a fresh engine over a fresh folder
            SetUp();
            std::string words = kind == MISSING ? said + baseFolder() + "/app/native/res/" : said;
            if (kind == MISSING && reader.missing) words = reader.missing;
            SCOPED_TRACE(std::string(reader.file) + ": " + words);
            removeResources({reader.file});
            make(kind, resourcePath(reader.file));
            bool taken = true;
            std::istringstream lines(printed([&] { taken = reader.read(); }));
            std::vector<std::string> naming;
            for (std::string line; std::getline(lines, line);)
                if (line.find(reader.file) != std::string::npos) naming.push_back(line);
            EXPECT_FALSE(taken);
            ASSERT_EQ(naming.size(), 1u) << testing::PrintToString(naming);
            EXPECT_NE(naming[0].find(words), std::string::npos) << naming[0];
        }
    }
}

}  // namespace

// The service layers' file readers over names that are not regular files (a named pipe, a folder, a
// symbolic link to itself), and over lines of any length. Each reader returns without waiting and
// says in one line what is wrong; a line longer than any the reader takes costs bounded memory.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"
#include "platform/img/Img.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "platform/screen/ScreenState.h"
#include "platform/storage/LineReader.h"
#include "platform/storage/RegularFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
namespace storage = platform::storage;

namespace {

enum Kind { PIPE, FOLDER, LINK_LOOP };

struct KindCase {
    Kind kind;
    const char* name;
    const char* words;  // what the reader's line says
};

const KindCase kKinds[] = {
    {PIPE, "pipe", "is a named pipe, not a file"},
    {FOLDER, "folder", "is a folder, not a file"},
    {LINK_LOOP, "link loop", "Too many levels of symbolic links"},
};

void make(Kind kind, const std::string& path) {
    fs::remove_all(path);
    fs::create_directories(fs::path(path).parent_path());
    if (kind == PIPE) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (kind == FOLDER) fs::create_directory(path);
    if (kind == LINK_LOOP) fs::create_symlink(fs::path(path).filename(), path);
}

// Runs the reader on a thread of its own and returns what it printed on standard error. A reader
// still waiting after a long while (a hang guard, far above any run's time) is freed by a writer
// opening the pipe, and the test fails.
std::string printedBy(const std::string& path, const std::function<void()>& reader) {
    testing::internal::CaptureStderr();
    std::packaged_task<void()> task(reader);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader of " << path << " waits on it";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    thread.join();
    return testing::internal::GetCapturedStderr();
}

class FileReaders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.made());
        m_folder = m_dir.path();
    }
    void TearDown() override {
        platform::accel::test::reset();
        platform::pps::test::reset();
    }
    testsupport::TempDir m_dir{"readers"};
    std::string m_folder;
};

TEST_F(FileReaders, NoReaderWaitsOnANameThatIsNotARegularFileAndEachSaysSoInOneLine) {
    namespace pps = platform::pps;
    namespace img = platform::img;
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        // The helper itself: refused, with the kind in words and errno set.
        const std::string plain = m_folder + "/plain";
        make(k.kind, plain);
        storage::OpenedFile opened;
        printedBy(plain, [&] { opened = storage::openRegularFile(plain.c_str()); });
        EXPECT_EQ(opened.fd, -1);
        EXPECT_NE(opened.refusal.find(k.words), std::string::npos) << opened.refusal;

        const std::string samples = m_folder + "/samples";
        make(k.kind, samples);
        platform::accel::setSampleFile(samples);
        int device = -1;
        EXPECT_EQ(printedBy(samples, [&] { device = platform::accel::open("/dev/accel", O_RDWR); }),
                  "accel: cannot read the sample file " + samples + ": " + opened.refusal + "\n");
        platform::accel::close(device);

        const std::string script = m_folder + "/script";
        make(k.kind, script);
        std::vector<std::string> anchors;
        EXPECT_EQ(printedBy(script, [&] { platform::screen::loadInputScript(script, &anchors); }),
                  "screen: cannot read the input script " + script + ": " + opened.refusal + "\n");

        // A PPS object is named once, however often it is read.
        pps::setRoot(m_folder + "/pps");
        const std::string object = pps::hostPath("/pps/services/audio/status");
        make(k.kind, object);
        const std::string printed = printedBy(object, [&] {
            for (int i = 0; i < 2; ++i) {
                const int fd = pps::open("/pps/services/audio/status", O_RDONLY);
                char buffer[64];
                if (fd < 0) continue;
                EXPECT_EQ(pps::read(fd, buffer, sizeof buffer), -1);
                pps::close(fd);
            }
        });
        // A folder or a link loop is refused by the open already, which says nothing; a pipe opens
        // and its read is refused.
        if (k.kind == PIPE) {
            EXPECT_EQ(printed, "pps: the object file " + object + " " + opened.refusal + "\n");
        }

        const std::string picture = m_folder + "/picture.png";
        make(k.kind, picture);
        img::img_lib_t lib = nullptr;
        ASSERT_EQ(img::img_lib_attach(&lib), img::IMG_ERR_OK);
        img::img_t decoded{};
        int error = img::IMG_ERR_OK;
        printedBy(picture, [&] { error = img::img_load_file(lib, picture.c_str(), nullptr, &decoded); });
        EXPECT_EQ(error, img::IMG_ERR_FILE);
        img::img_lib_detach(lib);
    }
}

// A file of one line far longer than any the reader takes: the line is dropped as it is read, the
// lines after it are read as usual, and the reader never holds more than its chunk and the bound.
TEST_F(FileReaders, ALineLongerThanTheBoundIsSkippedInBoundedMemory) {
    const std::string path = m_folder + "/long";
    {
        std::ofstream out(path, std::ios::binary);
        out << "first\n" << std::string(1 << 20, '7') << "\nlast";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    storage::LineReader lines(fd, 512);
    std::string line;
    bool tooLong = true;
    ASSERT_TRUE(lines.next(line, tooLong));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(tooLong);
    ASSERT_TRUE(lines.next(line, tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(line, std::string(512, '7'));
    ASSERT_TRUE(lines.next(line, tooLong));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(tooLong);
    EXPECT_FALSE(lines.next(line, tooLong));
    EXPECT_EQ(lines.error(), 0);
    EXPECT_LE(lines.largestHeld(), 4096u + 2 * 512u);
    ::close(fd);
}

// The accelerometer's samples around a line of a megabyte without a sample in it: the long line is
// one of the run of skipped lines, and the samples on both sides are read.
TEST_F(FileReaders, TheAccelerometerSkipsAMegabyteLineWithItsOneLine) {
    const std::string path = m_folder + "/samples";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0.25 -0.75 0\n" << std::string(1 << 20, '1') << "\n-0.25 -0.75 0.5\n";
    }
    platform::accel::setSampleFile(path);
    testing::internal::CaptureStderr();
    const int fd = platform::accel::open("/dev/accel", O_RDWR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "accel: " + path + ":2: 1 line skipped, not a sample \"x y z\" of at most 16 g\n");
    double xyz[3];
    unsigned char buffer[24];
    for (double expected : {0.25, -0.25}) {
        ASSERT_EQ(platform::accel::read(fd, buffer, sizeof buffer), 24);
        std::memcpy(xyz, buffer, sizeof xyz);
        EXPECT_EQ(xyz[0], expected);
    }
    platform::accel::close(fd);
}

}  // namespace

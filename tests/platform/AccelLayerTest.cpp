/*
 * Checks an accelerometer layer that is used like a device file: open, read, devctl and close on a
 * descriptor. A read gives one sample of three doubles, taken from samples pushed by a test, a
 * tilt angle or a text file, and repeats the last one when no more are queued. open and read
 * report failure as -1 with errno, while devctl returns the error number itself. The layer's state
 * is shared by the whole process, so the fixture resets it around each test. A sample file has to
 * be named before open, which loads it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"

namespace accel = platform::accel;

namespace {

class AccelLayer : public ::testing::Test {
protected:
    void SetUp() override { accel::test::reset(); }
    void TearDown() override { accel::test::reset(); }

    // One read of 30 bytes, as the game asks: the three doubles and the byte count.
    static ssize_t readSample(int fd, double* xyz) {
        // The buffer is larger than a sample, so the result shows how many bytes were given and
        // not how many were asked for.
        unsigned char buffer[30] = {};
        ssize_t n = accel::read(fd, buffer, sizeof buffer);
        // Copied and not cast, as a byte buffer need not be aligned for doubles. On a failed read
        // xyz keeps its old values.
        if (n >= 24) std::memcpy(xyz, buffer, 24);
        return n;
    }
};

TEST_F(AccelLayer, OnlyTheAccelerometerDeviceOpens) {
    EXPECT_EQ(accel::open("/dev/other", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    int fd = accel::open("/dev/accel", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(accel::close(fd), 0);
    // A descriptor is good for one close; after that both close and read refuse its number.
    EXPECT_EQ(accel::close(fd), -1);
    double xyz[3];
    EXPECT_EQ(readSample(fd, xyz), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(AccelLayer, ReadsGiveQueuedSamplesInOrderThenHoldTheLast) {
    int fd = accel::open("/dev/accel", O_RDWR);
    double xyz[3];
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], 0.0);  // resting: roll 0
    EXPECT_EQ(xyz[1], -1.0);
    EXPECT_EQ(xyz[2], 0.0);

    accel::test::pushSample(0.1, -0.9, 0.2);
    accel::test::pushSample(-0.5, -0.5, 0.0);
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], 0.1);
    EXPECT_EQ(xyz[2], 0.2);
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], -0.5);
    // Two samples were pushed and this is the third read, so the last sample comes again instead
    // of an error or a wait.
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], -0.5);

    // 16 bytes cannot hold the 24 of a sample, and the read is refused whole instead of giving a
    // part.
    unsigned char small[16];
    EXPECT_EQ(accel::read(fd, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
    accel::test::failNext("read");
    EXPECT_EQ(readSample(fd, xyz), -1);
    EXPECT_EQ(errno, EIO);
    accel::close(fd);
}

TEST_F(AccelLayer, TiltGivesTheVectorOfThatRoll) {
    int fd = accel::open("/dev/accel", O_RDWR);
    accel::setTilt(30.0f);
    double xyz[3];
    ASSERT_EQ(readSample(fd, xyz), 24);
    // For a roll of 30 degrees x is -sin 30 = -0.5 and y is -cos 30 = -0.866, a vector of length
    // 1.
    EXPECT_NEAR(xyz[0], -0.5, 1e-6);
    EXPECT_NEAR(xyz[1], -0.8660254, 1e-6);
    EXPECT_EQ(xyz[2], 0.0);
    accel::close(fd);
}

TEST_F(AccelLayer, SampleFileFeedsOneLinePerReadAndSkipsBadLines) {
    std::string path = testing::TempDir() + "accel-samples.txt";
    {
        std::ofstream out(path);
        out << "# x y z\n0.25 -0.75 0\n\nnot a sample\n1 2\n1 2 3 4\nnan 0 0\n1e300 0 0\n# note\n0 -16.5 0\n"
               "-10 -10 -10\n-0.25 -0.75 0.5\nbad\n";
    }
    accel::setSampleFile(path);
    testing::internal::CaptureStderr();
    int fd = accel::open("/dev/accel", O_RDWR);
    const std::string printed = testing::internal::GetCapturedStderr();
    // One line per run of bad lines (a comment inside a run does not end it), with its count.
    EXPECT_EQ(printed, "accel: " + path + ":4: 7 lines skipped, not a sample \"x y z\" of at most 16 g\n" +
                           "accel: " + path +
                           ":13: 1 line skipped, not a sample \"x y z\" of at most 16 g\n");
    double xyz[3];
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], 0.25);
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], -0.25);
    EXPECT_EQ(xyz[2], 0.5);
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[0], -0.25);
    accel::close(fd);
    std::remove(path.c_str());
}

TEST_F(AccelLayer, ABinarySampleFileIsSkippedInOneLine) {
    std::string path = testing::TempDir() + "accel-binary.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // The bytes run from 0x80 to 0xe3, so none is a newline and the file has exactly 810
        // lines.
        for (int i = 0; i < 810; ++i)
            out << std::string(1 + i % 7, static_cast<char>(0x80 + i % 100)) << '\n';
    }
    accel::setSampleFile(path);
    testing::internal::CaptureStderr();
    int fd = accel::open("/dev/accel", O_RDWR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "accel: " + path + ":1: 810 lines skipped, not a sample \"x y z\" of at most 16 g\n");
    double xyz[3];
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[1], -1.0) << "at rest";
    accel::close(fd);
    std::remove(path.c_str());
}

// A folder named as the sample file is refused in one line, like a missing file.
TEST_F(AccelLayer, AFolderAsSampleFileIsRefusedInOneLine) {
    accel::setSampleFile(testing::TempDir());
    testing::internal::CaptureStderr();
    // open still succeeds without a usable sample file, and reads give the resting sample.
    int fd = accel::open("/dev/accel", O_RDWR);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
              "accel: cannot read the sample file " + testing::TempDir() + ": is a folder, not a file\n");
    double xyz[3];
    ASSERT_EQ(readSample(fd, xyz), 24);
    EXPECT_EQ(xyz[1], -1.0) << "at rest";
    accel::close(fd);
}

TEST_F(AccelLayer, ConfigurationCommandsReadAndStoreTheEightByteBlock) {
    int fd = accel::open("/dev/accel", O_RDWR);
    // Both values differ from the ones expected back, so the checks pass only if the GET command
    // really writes the block.
    accel::ConfigBlock block{0, 20.0f};
    EXPECT_EQ(accel::devctl(fd, accel::DCMD_ACCEL_CONFIG_GET, &block, sizeof block, nullptr), 0);
    EXPECT_EQ(block.mode, 1);
    EXPECT_EQ(block.rate, 50.0f);
    block.rate = 25.0f;
    EXPECT_EQ(accel::devctl(fd, accel::DCMD_ACCEL_CONFIG_SET, &block, sizeof block, nullptr), 0);
    EXPECT_EQ(accel::test::config().rate, 25.0f);
    // 4 bytes are half of the block, so the command is refused.
    EXPECT_EQ(accel::devctl(fd, accel::DCMD_ACCEL_CONFIG_SET, &block, 4, nullptr), EINVAL);
    EXPECT_EQ(accel::devctl(fd, 0x1234, &block, sizeof block, nullptr), ENOTTY);
    EXPECT_EQ(accel::devctl(-1, accel::DCMD_ACCEL_CONFIG_GET, &block, sizeof block, nullptr), EBADF);
    // The error can be chosen here; without one, as in the read test above, it is EIO.
    accel::test::failNext("devctl", EBUSY);
    EXPECT_EQ(accel::devctl(fd, accel::DCMD_ACCEL_CONFIG_GET, &block, sizeof block, nullptr), EBUSY);
    accel::close(fd);
}

}  // namespace

/*
 * Feeds made-up samples and failures to the test side of platform::accel and checks what
 * AccelerometerIPhone makes of them. A sample goes in either directly through accelerate or by
 * pushSample and then updateAccelerometer, which takes one queued sample per call. From there it
 * reaches the raw, filtered and smoothed vectors, and the roll and pitch getters work on those.
 * The fake device's state is shared by the process, so the fixture resets it around each test.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"
#include "runtime/device/AccelerometerIPhone.h"

namespace accel = platform::accel;
using midp::AccelerometerIPhone;
using ::testing::ElementsAre;

namespace {

class Accelerometer : public ::testing::Test {
protected:
    void SetUp() override { accel::test::reset(); }
    void TearDown() override { accel::test::reset(); }
};

// The settings are read before they are written, so a field the class does not mean to change,
// here mode, goes back with its old value while rate becomes 25. The filter factor starts at 1,
// which makes the filtered vector equal the newest sample.
TEST_F(Accelerometer, SetUpReadsTheDeviceSettingsAndSetsTheRate) {
    AccelerometerIPhone accelerometer;
    EXPECT_GE(accelerometer.getDeviceDescriptor(), 0);
    EXPECT_THAT(accel::test::commands(),
                ElementsAre(accel::DCMD_ACCEL_CONFIG_GET, accel::DCMD_ACCEL_CONFIG_SET));
    EXPECT_EQ(accel::test::config().mode, 1);  // kept as the device reported it
    EXPECT_EQ(accel::test::config().rate, 25.0f);
    EXPECT_EQ(accelerometer.getLastResult(), 0);
    EXPECT_EQ(accelerometer.getFilterFactor(), 1.0f);
    EXPECT_EQ(AccelerometerIPhone::getStaticAccelerometer(), AccelerometerIPhone::getStaticAccelerometer());
}

TEST_F(Accelerometer, OneVectorFeedsTheRawFilteredAndSmoothedVersions) {
    AccelerometerIPhone accelerometer;
    accelerometer.setFilterFactor(0.95f);
    accelerometer.accelerate(0, 0, 1);
    float x, y, z;
    accelerometer.getRawXYZ(&x, &y, &z);
    EXPECT_THAT((std::vector<float>{x, y, z}), ElementsAre(0, 0, 1));
    accelerometer.getXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_FLOAT_EQ(z, 0.95f);
    accelerometer.getSmoothedXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(z, 0.4f);
    accelerometer.accelerate(0, 0, 1);
    accelerometer.getXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(z, 0.9975f);
    accelerometer.getSmoothedXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(z, 0.64f);
}

// The expected rolls fit -(atan2(y, x) + 90) brought back into -180 to 180. For (-0.5, -0.866)
// atan2 gives -120, so the roll is 30; for (-1, 0) it gives 180, and -270 becomes 90.
TEST(VectorAngles, RollAndPitchInDegrees) {
    struct Case {
        bool pitch;
        float x, y, z;
        bool ok;
        float degrees;
    };
    const Case cases[] = {
        {false, 0, -1, 0, true, 0},
        {false, 1, 0, 0, true, -90},
        {false, -1, 0, 0, true, 90},
        {false, 0, 1, 0, true, -180},
        {false, -0.5f, -0.8660254f, 0, true, 30},
        {false, 0.00005f, 0, 5, false, 0},  // z does not count for the roll
        {false, 0, 0, 0, false, 0},
        {true, 0, 0, 1, true, -90},
        {true, 1, 0, 0, true, -180},
        {true, -1, 0, 0, true, 0},
        {true, 0.005f, 0.005f, 0.005f, false, 0},  // shorter than 0.01
        {true, 0, 1, 0, false, 0},                 // straight up: no pitch, no NaN
        {true, 0, -2, 0, false, 0},
    };
    for (const Case& c : cases) {
        // No angle has this value, so a refused vector that still wrote to the output would show
        // below.
        float out = 1234.0f;
        bool ok = c.pitch ? midp::convertVectorToPitch(&out, c.x, c.y, c.z)
                          : midp::convertVectorToRoll(&out, c.x, c.y, c.z);
        EXPECT_EQ(ok, c.ok) << c.pitch << " " << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(out, c.ok ? c.degrees : 1234.0f, 1e-4)
            << c.pitch << " " << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(Accelerometer, AFailedReadFeedsTheLastSampleAgain) {
    AccelerometerIPhone accelerometer;
    accelerometer.setFilterFactor(0.5f);
    // After one sample the filtered vector is half of it and the smoothed one 0.4 of it. Scaling
    // leaves the direction alone, so both still give a roll of 30.
    accel::test::pushSample(-0.5, -0.8660254037844386, 0);
    accelerometer.updateAccelerometer();
    float roll = 0;
    ASSERT_TRUE(accelerometer.getRoll(&roll));
    EXPECT_NEAR(roll, 30.0f, 1e-4);
    float instant = 99;
    ASSERT_TRUE(accelerometer.getInstantRoll(&instant));
    EXPECT_NEAR(instant, 0.0f, 1e-4);  // the smoothed vector points the same way after one sample

    accel::test::pushSample(0, -1, 0);
    // The failure hits the read and not the queue: the level sample pushed above stays there for
    // the next update.
    accel::test::failNext("read");
    accelerometer.updateAccelerometer();
    EXPECT_EQ(accelerometer.getLastResult(), -1);
    float x, y, z;
    accelerometer.getRawXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, -0.5f);
    accelerometer.getXYZ(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, -0.375f);  // 0.5 * -0.5 + 0.5 * -0.25: the same sample once more

    // The filtered vector becomes about (-0.19, -0.82), a roll near 13 degrees, so it lies
    // strictly between level and the old 30.
    accelerometer.updateAccelerometer();  // now the level sample arrives
    ASSERT_TRUE(accelerometer.getRoll(&roll));
    ASSERT_TRUE(accelerometer.getInstantRoll(&instant));
    EXPECT_GT(roll, 0.0f);
    EXPECT_LT(roll, 30.0f);
    EXPECT_LT(instant, 0.0f);  // the raw vector is level, the smoothed one still tilted
}

// Damaged samples are refused with one line for a run of them; the angles stay those of the last
// good sample and follow the next good one.
TEST_F(Accelerometer, DamagedSamplesAreRefusedAndTheLastGoodOneStays) {
    AccelerometerIPhone accelerometer;
    accelerometer.setFilterFactor(1.0f);
    accel::test::pushSample(-0.5, -0.8660254037844386, 0);
    accelerometer.updateAccelerometer();
    // In order: finite as a double but too large for a float, infinite, not a number, too long on
    // one axis, and a vector whose length is about 17.3 although each axis is only 10.
    const double damaged[][3] = {{1e300, 0, 0}, {0, -HUGE_VAL, 0}, {0, 0, NAN}, {17, 0, 0}, {-10, -10, -10}};
    for (const auto& d : damaged) accel::test::pushSample(d[0], d[1], d[2]);
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < std::size(damaged); ++i) accelerometer.updateAccelerometer();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    float roll = 0;
    ASSERT_TRUE(accelerometer.getRoll(&roll));
    EXPECT_NEAR(roll, 30.0f, 1e-4);
    float pitch = 0;
    EXPECT_TRUE(accelerometer.getPitch(&pitch));

    // With a factor of 1 nothing of the old sample remains, so the roll jumps straight to the
    // mirrored angle. It also shows that each refused sample was taken off the queue.
    accel::test::pushSample(0.5, -0.8660254037844386, 0);
    accelerometer.updateAccelerometer();
    ASSERT_TRUE(accelerometer.getRoll(&roll));
    EXPECT_NEAR(roll, -30.0f, 1e-4);
}

TEST_F(Accelerometer, WithoutADeviceEveryUpdateFeedsZerosAndNoAngleComes) {
    accel::test::failNext("open", ENOENT);
    AccelerometerIPhone accelerometer;
    EXPECT_EQ(accelerometer.getDeviceDescriptor(), -1);
    // The result kept is EBADF, the error for a bad descriptor, and not the ENOENT with which the
    // open failed.
    EXPECT_EQ(accelerometer.getLastResult(), EBADF);
    accelerometer.setFilterFactor(0.95f);
    accelerometer.updateAccelerometer();
    // Zero vectors have no direction, so the four getters must return false and leave this value
    // as it is.
    float angle = 7;
    EXPECT_FALSE(accelerometer.getRoll(&angle));
    EXPECT_FALSE(accelerometer.getPitch(&angle));
    EXPECT_FALSE(accelerometer.getInstantRoll(&angle));
    EXPECT_FALSE(accelerometer.getInstantPitch(&angle));
    EXPECT_EQ(angle, 7);
}

}  // namespace

#include "runtime/device/AccelerometerIPhone.h"

#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/accel/Accel.h"

namespace midp {

namespace accel = platform::accel;

namespace {

// atan2f of the two ratios, times -180 in single precision, divided by pi in double precision.
float angleDegrees(float a, float b) {
    return static_cast<float>(static_cast<double>(std::atan2(a, b) * -180.0f) / 3.141592653589793);
}

}  // namespace

bool convertVectorToPitch(float* out, float x, float y, float z) {
    float m = std::sqrt(x * x + y * y + z * z);
    if (!(m > 0.01)) return false;
    float d = std::sqrt(x * x + z * z);
    // Straight up or down (x = z = 0) has no pitch: the ratios below would divide by zero.
    if (!(d > 0.0f)) return false;
    *out = angleDegrees(z / d, -(x / d));
    return true;
}

bool convertVectorToRoll(float* out, float x, float y, float) {
    float m = std::sqrt(x * x + y * y);
    if (!(m > 0.0001)) return false;
    *out = angleDegrees(x / m, -(y / m));
    return true;
}

AccelerometerIPhone* AccelerometerIPhone::getStaticAccelerometer() {
    static AccelerometerIPhone* accelerometer = new AccelerometerIPhone();
    return accelerometer;
}

AccelerometerIPhone::AccelerometerIPhone() {
    initialize();
}

AccelerometerIPhone::~AccelerometerIPhone() {
    if (m_fd >= 0) accel::close(m_fd);
    delete[] m_sampleBuffer;
}

void AccelerometerIPhone::initialize() {
    if (m_sampleBuffer == nullptr) m_sampleBuffer = new unsigned char[kSampleBufferSize]();
    m_fd = accel::open("/dev/accel", O_RDWR);
    accel::ConfigBlock block{0, 20.0f};
    m_lastResult = accel::devctl(m_fd, accel::DCMD_ACCEL_CONFIG_GET, &block, sizeof block, nullptr);
    block.rate = 25.0f;  // the mode word stays as the device left it
    m_lastResult = accel::devctl(m_fd, accel::DCMD_ACCEL_CONFIG_SET, &block, sizeof block, nullptr);
}

void AccelerometerIPhone::updateAccelerometer() {
    m_lastResult = static_cast<int>(accel::read(m_fd, m_sampleBuffer, kSampleBufferSize));
    m_lastSample = m_sampleBuffer;
    std::memcpy(&m_lastX, m_lastSample, sizeof(double));
    std::memcpy(&m_lastY, m_lastSample + 8, sizeof(double));
    std::memcpy(&m_lastZ, m_lastSample + 16, sizeof(double));
    // A damaged sample (not finite, or beyond any real movement: as a float it may even be
    // infinite) would poison the filtered vectors for good. It is refused, and the vectors keep
    // the last good one; a run of them is reported once.
    if (!accel::isPlausibleSample(m_lastX, m_lastY, m_lastZ)) {
        if (!m_refusing) {
            std::fprintf(stderr, "accelerometer: sample (%g, %g, %g) refused, keeping the last good one\n",
                         m_lastX, m_lastY, m_lastZ);
        }
        m_refusing = true;
        return;
    }
    m_refusing = false;
    accelerate(static_cast<float>(m_lastX), static_cast<float>(m_lastY), static_cast<float>(m_lastZ));
}

void AccelerometerIPhone::accelerate(float x, float y, float z) {
    const float f = m_filterFactor;
    m_smoothedX = 0.4f * x + 0.6f * m_smoothedX;
    m_filteredX = f * x + (1.0f - f) * m_filteredX;
    m_rawX = x;
    m_smoothedY = 0.4f * y + 0.6f * m_smoothedY;
    m_filteredY = f * y + (1.0f - f) * m_filteredY;
    m_rawY = y;
    m_smoothedZ = 0.4f * z + 0.6f * m_smoothedZ;
    m_filteredZ = f * z + (1.0f - f) * m_filteredZ;
    m_rawZ = z;
}

void AccelerometerIPhone::getRawXYZ(float* x, float* y, float* z) const {
    *x = m_rawX;
    *y = m_rawY;
    *z = m_rawZ;
}

void AccelerometerIPhone::getXYZ(float* x, float* y, float* z) const {
    *x = m_filteredX;
    *y = m_filteredY;
    *z = m_filteredZ;
}

void AccelerometerIPhone::getSmoothedXYZ(float* x, float* y, float* z) const {
    *x = m_smoothedX;
    *y = m_smoothedY;
    *z = m_smoothedZ;
}

bool AccelerometerIPhone::getPitch(float* out) const {
    return convertVectorToPitch(out, m_filteredX, m_filteredY, m_filteredZ);
}

bool AccelerometerIPhone::getRoll(float* out) const {
    return convertVectorToRoll(out, m_filteredX, m_filteredY, m_filteredZ);
}

bool AccelerometerIPhone::getInstantPitch(float* out) const {
    float raw = 0;
    float smoothed = 0;
    if (!convertVectorToPitch(&raw, m_rawX, m_rawY, m_rawZ) ||
        !convertVectorToPitch(&smoothed, m_smoothedX, m_smoothedY, m_smoothedZ)) {
        return false;
    }
    *out = raw - smoothed;
    return true;
}

bool AccelerometerIPhone::getInstantRoll(float* out) const {
    float raw = 0;
    float smoothed = 0;
    if (!convertVectorToRoll(&raw, m_rawX, m_rawY, m_rawZ) ||
        !convertVectorToRoll(&smoothed, m_smoothedX, m_smoothedY, m_smoothedZ)) {
        return false;
    }
    *out = raw - smoothed;
    return true;
}

}  // namespace midp

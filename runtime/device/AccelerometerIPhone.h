#pragma once

namespace midp {

// Pitch and roll in degrees of a gravity vector; false (out unchanged) when the vector is too
// short to give an angle.
bool convertVectorToPitch(float* out, float x, float y, float z);
bool convertVectorToRoll(float* out, float x, float y, float z);

// The accelerometer "/dev/accel", read on request. Keeps three versions of the last vector: the
// raw one, a filtered one with a settable factor and a smoothed one with fixed weights.
class AccelerometerIPhone {
public:
    // The device's sample: three doubles in the first 24 bytes of a 30-byte read.
    static constexpr int kSampleBufferSize = 30;

    // The singleton; the first call opens the device.
    static AccelerometerIPhone* getStaticAccelerometer();

    AccelerometerIPhone();  // calls initialize
    virtual ~AccelerometerIPhone();
    AccelerometerIPhone(const AccelerometerIPhone&) = delete;
    AccelerometerIPhone& operator=(const AccelerometerIPhone&) = delete;

    void initialize();
    void setFilterFactor(float factor) { m_filterFactor = factor; }
    // Reads one sample and feeds it in; a failed or short read feeds the previous bytes again.
    // A sample that is not finite or beyond 16 g is refused (one printed line for a run of them)
    // and the vectors stay as they were.
    void updateAccelerometer();
    void accelerate(float x, float y, float z);

    void getRawXYZ(float* x, float* y, float* z) const;
    void getXYZ(float* x, float* y, float* z) const;
    void getSmoothedXYZ(float* x, float* y, float* z) const;
    bool getPitch(float* out) const;
    bool getRoll(float* out) const;
    // The angle of the raw vector less that of the smoothed one.
    bool getInstantPitch(float* out) const;
    bool getInstantRoll(float* out) const;

    float getFilterFactor() const { return m_filterFactor; }
    int getDeviceDescriptor() const { return m_fd; }
    int getLastResult() const { return m_lastResult; }

private:
    float m_filterFactor = 1.0f;
    int m_fd = -1;
    unsigned char* m_sampleBuffer = nullptr;
    const unsigned char* m_lastSample = nullptr;
    int m_lastResult = 0;
    bool m_refusing = false;  // the last sample was refused (and reported)
    double m_lastX = 0, m_lastY = 0, m_lastZ = 0;
    float m_rawX = 0, m_rawY = 0, m_rawZ = 0;
    float m_filteredX = 0, m_filteredY = 0, m_filteredZ = 0;
    float m_smoothedX = 0, m_smoothedY = 0, m_smoothedZ = 0;
};

}  // namespace midp

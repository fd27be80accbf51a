#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "m3g/Camera.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "runtime/lang/Math.h"

// The scratch is per thread: the race's track loader transforms its spline nodes on its loading
// thread while the main thread projects its markers.
thread_local m3g::Transform AppEngine::m_tmpPointTransform;
thread_local m3g::Transform AppEngine::m_tmpViewTransform;
thread_local float AppEngine::m_tmpVector[4];
thread_local float AppEngine::m_tmpMatrix[16];

namespace {

constexpr float FIXED_ONE = 1.0f / 65536.0f;

// A finite float truncated toward zero and saturated to the int range.
int saturatedInt(float v) {
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// The 16.16 component as a float, (target - eye) taken in 64 bits so no pair of ints overflows.
float fixedDifference(int target, int eye) {
    return static_cast<float>(static_cast<int64_t>(target) - eye) * FIXED_ONE;
}

// Row r of a row-major 4 x 4 matrix.
void setRow(float* m, int r, float a, float b, float c, float d) {
    m[4 * r] = a;
    m[4 * r + 1] = b;
    m[4 * r + 2] = c;
    m[4 * r + 3] = d;
}

}  // namespace

void AppEngine::transformx(m3g::Transform* m, midp::array<int>& v) {
    if (!m || v.length < 4) return;
    for (int i = 0; i < 4; ++i) m_tmpVector[i] = MathExt::fixed16ToFloat(v[i]);
    m->transform(m_tmpVector, 4);
    // Truncating; a result beyond the 16.16 range saturates.
    for (int i = 0; i < 4; ++i) v[i] = MathExt::floatToFixed16(m_tmpVector[i]);
}

void AppEngine::getTransformedPointx(m3g::Node* from, m3g::Node* to, midp::array<int>& v) {
    if (!from || !from->getTransformTo(to, &m_tmpPointTransform)) return;
    transformx(&m_tmpPointTransform, v);
}

void AppEngine::helperWorldToScreenPrepTrans(m3g::Camera* camera, m3g::Transform* cameraToWorld,
                                             m3g::Transform* out) {
    if (!camera || !cameraToWorld || !out) return;
    camera->getProjection(out);
    m_tmpViewTransform.set(cameraToWorld);
    m_tmpViewTransform.invert();
    out->postMultiply(&m_tmpViewTransform);
}

void AppEngine::helperWorldToScreen(midp::array<int>& screen, midp::array<int>& point, int width, int height,
                                    m3g::Transform* worldToClip) {
    if (screen.length < 2) return;
    screen[0] = screen[1] = OFF_SCREEN;
    if (point.length < 3 || !worldToClip) return;
    for (int i = 0; i < 3; ++i) m_tmpVector[i] = static_cast<float>(point[i]) * FIXED_ONE;
    m_tmpVector[3] = 1.0f;
    worldToClip->transform(m_tmpVector, 4);
    float w = m_tmpVector[3];
    // Behind the camera or on its plane (and a w that is not a number): off screen.
    if (!(w > 0.0f)) return;
    float q = 1.0f / w;
    // The divisors 3.0 and 1.5 match the game's camera set-up, not the clip-space square.
    float x = static_cast<float>(width >> 1) + static_cast<float>(width) * ((m_tmpVector[0] * q) / 3.0f);
    float y = static_cast<float>(height >> 1) - static_cast<float>(height) * ((m_tmpVector[1] * q) / 1.5f);
    // A w near 0 sends the point far outside the int range: saturate. Not a number: off screen.
    if (std::isnan(x) || std::isnan(y)) return;
    screen[0] = saturatedInt(x);
    screen[1] = saturatedInt(y);
}

void AppEngine::helperCreateLookAtTransform(m3g::Transform* t, int eyeX, int eyeY, int eyeZ, int targetX,
                                            int targetY, int targetZ) {
    if (!t) return;
    float fx = fixedDifference(targetX, eyeX);
    float fy = fixedDifference(targetY, eyeY);
    float fz = fixedDifference(targetZ, eyeZ);
    float length = midp::Math::sqrt(fx * fx + fy * fy + fz * fz);
    if (length > 0.0f) {
        fx /= length;
        fy /= length;
        fz /= length;
    } else {
        // The target at the eye: look down world -Z.
        fx = 0.0f;
        fy = 0.0f;
        fz = -1.0f;
    }
    // Right = forward x world up, normalised in the ground plane; looking straight up or down
    // there is no such direction, and world X is taken.
    float rx = 1.0f;
    float rz = 0.0f;
    float ground = midp::Math::sqrt(fx * fx + fz * fz);
    if (ground > 0.0f) {
        rx = -fz / ground;
        rz = fx / ground;
    }
    // Rows: right, up (= right x forward), -forward; the world-to-camera rotation.
    setRow(m_tmpMatrix, 0, rx, 0.0f, rz, 0.0f);
    setRow(m_tmpMatrix, 1, -rz * fy, rz * fx - rx * fz, rx * fy, 0.0f);
    setRow(m_tmpMatrix, 2, -fx, -fy, -fz, 0.0f);
    setRow(m_tmpMatrix, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    t->set(m_tmpMatrix);
    t->postTranslate(-(FIXED_ONE * static_cast<float>(eyeX)), -(FIXED_ONE * static_cast<float>(eyeY)),
                     -(FIXED_ONE * static_cast<float>(eyeZ)));
    t->invert();
}

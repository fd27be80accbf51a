/*
 * Stores the parameters of a parallel or perspective view and turns them into a matrix when
 * getProjection is asked for one. The matrix is rebuilt on every such request, with no dirty flag.
 * A generic camera's matrix lives in the same member, so a request made after setParallel or
 * setPerspective overwrites it.
 */
#include "m3g/Camera.h"

#include "m3g/FixedPoint.h"

namespace m3g {

void Camera::setGeneric(const Transform* transform) {
    if (!transform) return;
    projectionType = GENERIC;
    projection.set(transform);
}

void Camera::setParallel(float height, float aspect, float nearPlane, float farPlane) {
    fovOrHeight = height;
    aspectRatio = aspect;
    nearDistance = nearPlane;
    farDistance = farPlane;
    projectionType = PARALLEL;
}

void Camera::setPerspective(float fovy, float aspect, float nearPlane, float farPlane) {
    fovOrHeight = fovy;
    aspectRatio = aspect;
    nearDistance = nearPlane;
    farDistance = farPlane;
    projectionType = PERSPECTIVE;
}

void Camera::setPerspectivex(int fovy, int aspect, int nearPlane, int farPlane) {
    setPerspective(fromFixed(fovy), fromFixed(aspect), fromFixed(nearPlane), fromFixed(farPlane));
}

void Camera::updateCachedProjectionTransform() const {
    float m[16] = {};
    const float n = nearDistance;
    const float f = farDistance;
    const float a = aspectRatio;
    // Maps near to -1 and far to 1, looking down negative z. With near 1 and far 3, m[10] is -1
    // and m[11] is -2, so z = -1 gives -1 and z = -3 gives 1.
    if (projectionType == PARALLEL) {
        const float h = fovOrHeight;
        m[0] = 2.0f / (h * a);
        m[5] = 2.0f / h;
        m[10] = -2.0f / (f - n);
        m[11] = -(n + f) / (f - n);
        m[15] = 1.0f;
    } else if (projectionType == PERSPECTIVE) {
        // Half the field of view in radians, and its tangent from the first five terms of the
        // Taylor series (close to the tangent well below 180 degrees: 1.00083 for 90 degrees).
        const float x = fovOrHeight * 0.008726646f;
        const float x2 = x * x;
        const float x3 = x * x2;
        const float x5 = x3 * x2;
        const float x7 = x5 * x2;
        const float x9 = x7 * x2;
        float t = x;
        t += x3 * 0.33333334f;
        t += x5 * 0.13333334f;
        t += x7 * 0.053968254f;
        t += x9 * 0.021869488f;
        m[0] = 1.0f / (t * a);
        m[5] = 1.0f / t;
        m[10] = -(f + n) / (f - n);
        // The last row makes w equal to -z. With near 1 and far 3, m[10] is -2 and m[11] is -3: z
        // = -3 gives 3 / 3 = 1.
        m[11] = f * (n * -2.0f) / (f - n);
        m[14] = -1.0f;
    } else {
        // A generic camera keeps the matrix that setGeneric copied.
        return;
    }
    projection.set(m);
}

int Camera::getProjection(Transform* out) const {
    if (out) {
        updateCachedProjectionTransform();
        out->set(&projection);
    }
    return projectionType;
}

int Camera::getProjection(midp::array<float> params) const {
    // A shorter array is left untouched, but the type is still returned.
    if (params.length >= 4) {
        params[0] = fovOrHeight;
        params[1] = aspectRatio;
        params[2] = nearDistance;
        params[3] = farDistance;
    }
    return projectionType;
}

Camera* m3gCamera_new() {
    auto* camera = new Camera();
    camera->_incRef();
    return camera;
}

void m3gCamera_INCREF(Camera* camera) {
    midp::INCREF(camera);
}

void m3gCamera_DECREF(Camera** camera) {
    midp::releaseRef(*camera);
}

}  // namespace m3g

#pragma once

#include "m3g/Node.h"

namespace m3g {

// A scene node that defines a projection: generic (a given matrix), parallel or perspective.
class Camera : public Node {
public:
    static constexpr int GENERIC = 48;
    static constexpr int PARALLEL = 49;
    static constexpr int PERSPECTIVE = 50;

    // A generic camera with the identity projection.
    Camera() = default;

    static bool isClassID(int id) { return id == ClassID::CAMERA; }
    int getM3GUniqueClassID() const override { return ClassID::CAMERA; }

    // Copies the matrix; the type becomes GENERIC. A null matrix changes nothing.
    void setGeneric(const Transform* transform);
    // View volume height units high and height x aspectRatio wide.
    void setParallel(float height, float aspectRatio, float nearDistance, float farDistance);
    // Vertical field of view in degrees.
    void setPerspective(float fovy, float aspectRatio, float nearDistance, float farDistance);
    void setPerspectivex(int fovy, int aspectRatio, int nearDistance, int farDistance);

    // Returns the projection type; with an output, first recomputes the matrix of a parallel or
    // perspective camera and copies the projection matrix into it.
    int getProjection(Transform* out) const;
    // Returns the projection type; an array of at least four elements receives the field of
    // view (or height), aspect ratio, near and far distances.
    int getProjection(midp::array<float> params) const;
    // Builds the matrix of a parallel or perspective camera from the stored values.
    void updateCachedProjectionTransform() const;

private:
    int projectionType = GENERIC;
    float fovOrHeight = 0.0f;
    float aspectRatio = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    mutable Transform projection;
};

// C-style helpers: a new camera holding one reference; a null-safe reference; a release that
// deletes at zero and clears the pointer.
Camera* m3gCamera_new();
void m3gCamera_INCREF(Camera* camera);
void m3gCamera_DECREF(Camera** camera);

}  // namespace m3g

/*
 * Holds the culling, winding and shading choices of a submesh together with three switches, all as
 * plain values. A setter only stores its argument and the matching getter returns it, so no call
 * order matters between them. The free functions below the class offer the same access through a
 * pointer and add creation and reference counting.
 */
#pragma once

#include "m3g/Object3D.h"

namespace m3g {

MIDP_DECLARE_CLASS_DESCRIPTOR(PolygonMode);

// How the polygons of a submesh are culled and shaded.
class PolygonMode : public Object3D {
public:
    // The three groups of constants do not overlap (160 to 162, 164 to 165, 168 to 169), so a
    // value handed to the wrong setter never equals a constant of that setter's group.
    static constexpr int CULL_BACK = 160;
    static constexpr int CULL_FRONT = 161;
    static constexpr int CULL_NONE = 162;
    static constexpr int SHADE_FLAT = 164;
    static constexpr int SHADE_SMOOTH = 165;
    static constexpr int WINDING_CCW = 168;
    static constexpr int WINDING_CW = 169;

    PolygonMode() = default;
    ~PolygonMode() override;

    static bool isClassID(int id) { return id == ClassID::POLYGON_MODE; }
    midp::Class* getClass() override;
    // Copies the six fields one by one after the base class part; a new field needs its own line
    // there, or the duplicate keeps whatever value it had.
    void duplicateTo(Object3D* target) override;
    // Must return the id that isClassID accepts, so change the two together.
    int getM3GUniqueClassID() const override { return ClassID::POLYGON_MODE; }

    // Takes the int as it is: a value outside the CULL_ constants is stored too and comes back
    // from getCulling. Winding and shading behave alike.
    void setCulling(int mode) { culling = mode; }
    int getCulling() const { return culling; }
    void setWinding(int mode) { winding = mode; }
    int getWinding() const { return winding; }
    void setShading(int mode) { shading = mode; }
    int getShading() const { return shading; }
    // Stored only: the renderer reads none of the three.
    void setTwoSidedLightingEnable(bool enable) { twoSidedLightingEnabled = enable; }
    bool isTwoSidedLightingEnabled() const { return twoSidedLightingEnabled; }
    void setLocalCameraLightingEnable(bool enable) { localCameraLightingEnabled = enable; }
    bool isLocalCameraLightingEnabled() const { return localCameraLightingEnabled; }
    void setPerspectiveCorrectionEnable(bool enable) { perspectiveCorrectionEnabled = enable; }
    bool isPerspectiveCorrectionEnabled() const { return perspectiveCorrectionEnabled; }

private:
    // The initial values are the whole default state, since the constructor is defaulted.
    int culling = CULL_BACK;
    int winding = WINDING_CCW;
    int shading = SHADE_SMOOTH;
    bool twoSidedLightingEnabled = false;
    bool localCameraLightingEnabled = false;
    bool perspectiveCorrectionEnabled = false;
};

// C-style helpers, each forwarding to the method of the same name.
int m3gPolygonMode_getCulling(const PolygonMode* mode);
int m3gPolygonMode_getWinding(const PolygonMode* mode);
int m3gPolygonMode_getShading(const PolygonMode* mode);
bool m3gPolygonMode_isTwoSidedLightingEnabled(const PolygonMode* mode);
bool m3gPolygonMode_isLocalCameraLightingEnabled(const PolygonMode* mode);
bool m3gPolygonMode_isPerspectiveCorrectionEnabled(const PolygonMode* mode);
void m3gPolygonMode_setCulling(PolygonMode* mode, int value);
void m3gPolygonMode_setWinding(PolygonMode* mode, int value);
void m3gPolygonMode_setShading(PolygonMode* mode, int value);
void m3gPolygonMode_setTwoSidedLightingEnable(PolygonMode* mode, bool enable);
void m3gPolygonMode_setLocalCameraLightingEnable(PolygonMode* mode, bool enable);
void m3gPolygonMode_setPerspectiveCorrectionEnable(PolygonMode* mode, bool enable);
// A new mode holding one reference; a null-safe reference; a release that deletes at zero and
// clears the pointer.
PolygonMode* m3gPolygonMode_new();
void m3gPolygonMode_INCREF(PolygonMode* mode);
// Takes the address of the caller's pointer because it changes that pointer as well as the count.
void m3gPolygonMode_DECREF(PolygonMode** mode);

}  // namespace m3g

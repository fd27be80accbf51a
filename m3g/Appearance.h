#pragma once

#include "m3g/AppearanceBase.h"

namespace m3g {

class Fog;
class Material;
class PointSpriteMode;
class Texture2D;

MIDP_DECLARE_CLASS_DESCRIPTOR(Appearance);

// How a submesh is drawn: AppearanceBase's layer and modes, plus two texture units, a fog, a
// material and a point-sprite mode, each counted.
class Appearance : public AppearanceBase {
public:
    static constexpr int TEXTURE_UNITS = 2;

    // Layer 0, no modes, no fog, two empty texture units.
    Appearance();
    ~Appearance() override;

    static bool isClassID(int id) { return id == ClassID::APPEARANCE; }
    midp::Class* getClass() override;
    // AppearanceBase's, then the same point-sprite mode, textures, material and fog (shared).
    void duplicateTo(Object3D* target) override;
    // Tracks, then the point-sprite mode, material, fog, texture 0 and texture 1.
    void findReference(Object3DFinder& finder) const override;
    // AppearanceBase's, then the point-sprite mode, material, fog, texture 0 and texture 1 that
    // are set.
    int getReferences(midp::array<Object3D*>& references) const override;
    int getM3GUniqueClassID() const override { return ClassID::APPEARANCE; }

    // Unit 0 or 1; null clears the unit. Other units do not exist: setting one changes nothing
    // and reading one gives null.
    void setTexture(int unit, Texture2D* texture);
    Texture2D* getTexture(int unit) const;
    // Null draws without fog.
    void setFog(Fog* value);
    Fog* getFog() const { return fog; }
    void setMaterial(Material* value);
    Material* getMaterial() const { return material; }
    void setPointSpriteMode(PointSpriteMode* value);
    PointSpriteMode* getPointSpriteMode() const { return pointSpriteMode; }

    // True for the units that exist.
    static bool validateTextureUnit(int unit) { return unit >= 0 && unit < TEXTURE_UNITS; }

private:
    PointSpriteMode* pointSpriteMode = nullptr;
    midp::array<Texture2D*> textures;
    Material* material = nullptr;
    Fog* fog = nullptr;
};

}  // namespace m3g

#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// Appearance components that the engine names but does not implement: appearances store, list,
// search and copy their slots like the others, and the renderer never reads them. They have no
// class ID of their own, so no object of these types can be made here.
class LineMode : public Object3D {};
class PointSpriteMode : public Object3D {};
class Material : public Object3D {};

}  // namespace m3g

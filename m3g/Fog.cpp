#include "m3g/Fog.h"

#include "m3g/FixedPoint.h"

namespace m3g {

int Fog::getDensityx() const {
    return toFixed(density);
}
int Fog::getNearDistancex() const {
    return toFixed(nearDistance);
}
int Fog::getFarDistancex() const {
    return toFixed(farDistance);
}

}  // namespace m3g

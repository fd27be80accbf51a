#pragma once

#include <cmath>

#include "track/NonUniformSpline.h"

namespace benchtrack {

constexpr int ONE = 0x10000;

// A full track: 500 nodes about 5 units apart on a hilly loop, in 10 sections.
inline void buildTrack(NonUniformSpline& spline) {
    const int count = NonUniformSpline::MAX_NODES;
    const double radius = 5.0 * count / (2 * M_PI);
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count;
        spline.addNode(static_cast<int>(radius * std::cos(a) * ONE),
                       static_cast<int>(3 * std::sin(4 * a) * ONE),
                       static_cast<int>(radius * std::sin(a) * ONE), 0, 0, 0, i * 10 / count);
    }
    spline.buildSpline(true);
}

}  // namespace benchtrack

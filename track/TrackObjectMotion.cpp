// Road objects: motion along the spline.
#include <algorithm>
#include <cstdlib>

#include "framework/MathExt.h"
#include "track/TrackObject.h"

int TrackObject::getCornerSpeedF() const {
    const int rating = getSplineCurvature();
    if (rating == 0) return m_speedF;
    // Ratings come from the track files: anything beyond the sharpest counts as the sharpest.
    const int factor = CORNER_SPEED_FACTORS[std::min(std::abs(rating), 3)];
    const int extra = MathExt::Fmul(
        m_speedF, MathExt::Fmul(factor, MathExt::Fmul(std::abs(m_lateralPosF), 37026)));  // / 1.77
    const bool outside = (rating > 0 && m_lateralPosF > 0) || (rating < 0 && m_lateralPosF < 0);
    return outside ? m_speedF + extra : m_speedF - extra;
}

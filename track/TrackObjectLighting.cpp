// Road objects: a car tinted by the lights of the track section it drives through.
#include <algorithm>
#include <utility>

#include "framework/MathExt.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 1 << 16;
constexpr int HALF = ONE / 2;
constexpr int WHITE = 0xFFFFFF;
constexpr int FLASH = 0xFFAF7F;
constexpr int GREY = 0x646464;
constexpr int PALE = 0xC8C8C8;

// X blended toward Y by sin(h x pi/2) (not below 0) per channel, opaque.
int blend(int x, int y, int h) {
    // 102944 is pi/2 in 16.16, so the change is quick at first and levels off near Y: h = 0.5
    // already gives a weight of about 0.707.
    const int w = std::max(0, MathExt::Fsin(MathExt::Fmul(h, 102944)));
    int rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (x >> shift) & 0xFF;
        const int b = (y >> shift) & 0xFF;
        rgb |= ((a * (ONE - w) + b * w) >> 16) << shift;
    }
    return static_cast<int>(0xFF000000u | static_cast<unsigned>(rgb));
}

}  // namespace

int TrackObject::trackLightingColor(int flags, int t) {
    if (flags == 0) return static_cast<int>(0xFFFFFFFFu);
    // A car at the very end of a section yields 1.0, which would lie beyond the last period.
    t = std::clamp(t, 0, ONE - 1);
    if (flags & 0x20) {
        // Two flashes per section.
        const int u = t > 3 * ONE / 4 ? t - 3 * ONE / 4 : t;
        if (u < ONE / 8) return blend(WHITE, FLASH, MathExt::Fdiv(u, ONE / 8));
        if (u < ONE / 4) return blend(WHITE, FLASH, ONE - MathExt::Fdiv(u - ONE / 8, ONE / 8));
        return blend(WHITE, WHITE, 0);
    }
    // The light's colour by the first bit that names one; coloured lights shine on grey.
    static constexpr std::pair<int, int> LIGHTS[] = {{0x40, 0x6EB9FF},  {0x400, 0x646464},
                                                     {0x800, 0x787878}, {0x1000, 0x4B4B4B},
                                                     {0x200, 0xFF5050}, {0x100, 0xFFB482}};
    int light = 0x3CDCDC;
    int base = GREY;
    for (const auto& [bit, colour] : LIGHTS) {
        if (flags & bit) {
            light = colour;
            if (bit & (0x400 | 0x800 | 0x1000 | 0x200)) base = WHITE;
            break;
        }
    }
    const int n = (flags & 0x1) ? 1 : (flags & 0x2) ? 4 : (flags & 0x4) ? 8 : 2;
    const int period = ONE / n;
    const int q = std::min(t / period, n - 1);
    // With two periods, t = 0.375 gives q = 0 and p = 0.75: the car is halfway from the first
    // light back to the base.
    const int p = MathExt::Fdiv(t - q * period, period);
    // True between the middle of the first light and the middle of the second.
    const bool edge = (q == 0 && p > HALF) || (q == 1 && p < HALF);
    if (((flags & 0x2000) && q == 0) || ((flags & 0x4000) && q == 1)) {
        light = base;  // no light at this position
    } else if (flags & 0x10000) {
        // Holds the light's colour between the two lights instead of dipping to the base.
        if (edge) base = light;
    } else if (flags & 0x8000) {
        if (edge) {
            // The swap moves the peak to the border between the two periods, leaving one light
            // there and the base elsewhere.
            std::swap(light, base);
        } else {
            light = base;
        }
    } else if (flags & 0x20000) {
        if (q == 0) {
            light = 0x787878;
            base = p < HALF ? WHITE : PALE;
        } else {
            light = GREY;
            base = p < HALF ? PALE : WHITE;
        }
    }
    // 0x8 and 0x10 make the section begin and end in white, the colour of a section without flags.
    if (p < HALF) return blend(q == 0 && (flags & 0x8) ? WHITE : base, light, p * 2);
    return blend(light, q == n - 1 && (flags & 0x10) ? WHITE : base, (p - HALF) * 2);
}

int TrackObject::getSectionFraction() const {
    const int section = getSplineSection();
    const int start = m_spline->getDistanceAtSection(section);
    const int length = section == m_spline->getNumSections() - 1 ? m_spline->getMaxDistance() - start
                                                                 : m_spline->getDistanceOfSection(section);
    // A section of length 0 counts as its start.
    return length <= 0 ? 0 : MathExt::Fdiv(getSplineDistance() - start, length);
}

void TrackObject::updateTrackLighting() {
    if (!m_carModel) return;
    const int flags = m_spline->getNodeLightingFlags(getSplineNode());
    m_carModel->setModulationColor(trackLightingColor(flags, flags == 0 ? 0 : getSectionFraction()));
}

// The track spline's hot paths: evaluation at a distance against reading a clean tracker, and the
// world-to-spline search; the collision polygons' overlap test.
#include <benchmark/benchmark.h>

#include <cmath>

#include "track/NonUniformSpline.h"
#include "track/TrackCollisionPolygon.h"

namespace {

constexpr int ONE = 0x10000;

// A full track: 500 nodes about 5 units apart on a hilly loop, in 10 sections.
void buildTrack(NonUniformSpline& spline) {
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

// Distances spread over the whole track, so the segment walk averages half the nodes.
constexpr int SAMPLES = 64;

void BM_SplinePositionAndTangent(benchmark::State& state) {
    NonUniformSpline spline;
    buildTrack(spline);
    midp::array<int> position(3), tangent(3), none;
    int total = spline.getMaxDistance();
    int i = 0;
    for (auto _ : state) {
        int d = static_cast<int>(static_cast<long long>(total) * i / SAMPLES);
        benchmark::DoNotOptimize(spline.getPositionAndTangent(d, position, tangent, none));
        i = (i + 1) % SAMPLES;
    }
}
BENCHMARK(BM_SplinePositionAndTangent);

// What a road object reads each frame once its tracker is clean.
void BM_SplineCleanTrackerRead(benchmark::State& state) {
    NonUniformSpline spline;
    buildTrack(spline);
    int tracker = spline.startTracking();
    spline.setTrackingDistance(tracker, spline.getMaxDistance() / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.getTrackingPosition(tracker)[0]);
        benchmark::DoNotOptimize(spline.getTrackingTangent(tracker)[2]);
    }
}
BENCHMARK(BM_SplineCleanTrackerRead);

void BM_SplineCoordWorldToSpline(benchmark::State& state) {
    NonUniformSpline spline;
    buildTrack(spline);
    midp::array<int> position(3), tangent(3), none, result(2);
    int total = spline.getMaxDistance();
    int xs[SAMPLES], zs[SAMPLES], sections[SAMPLES];
    for (int i = 0; i < SAMPLES; ++i) {
        int d = static_cast<int>(static_cast<long long>(total) * i / SAMPLES);
        int node = spline.getPositionAndTangent(d, position, tangent, none);
        xs[i] = position[0] + ONE;  // a unit to one side
        zs[i] = position[2];
        sections[i] = spline.getSectionAtNode(node);
    }
    int i = 0;
    for (auto _ : state) {
        spline.coordWorldToSpline(result, xs[i], zs[i], sections[i]);
        benchmark::DoNotOptimize(result[1]);
        i = (i + 1) % SAMPLES;
    }
}
BENCHMARK(BM_SplineCoordWorldToSpline);

// A car's ground rectangle (0.45 x 1.0) centred at (x, z), turned by `angle` radians.
TrackCollisionPolygon carRectangle(double x, double z, double angle) {
    const double corners[4][2] = {{-0.225, -0.5}, {-0.225, 0.5}, {0.225, 0.5}, {0.225, -0.5}};
    TrackCollisionPolygon polygon(4);
    for (int i = 0; i < 4; ++i) {
        double cx = corners[i][0] * std::cos(angle) + corners[i][1] * std::sin(angle);
        double cz = -corners[i][0] * std::sin(angle) + corners[i][1] * std::cos(angle);
        polygon.set(i, static_cast<int>((x + cx) * ONE), static_cast<int>((z + cz) * ONE));
    }
    return polygon;
}

void BM_PolygonTestIntersection(benchmark::State& state, double x, double z) {
    TrackCollisionPolygon a = carRectangle(0, 0, 0.1);
    TrackCollisionPolygon b = carRectangle(x, z, -0.3);
    for (auto _ : state) benchmark::DoNotOptimize(TrackCollisionPolygon::testIntersection(&a, &b));
}
// Cars in neighbouring lanes, and two cars bumping corners.
BENCHMARK_CAPTURE(BM_PolygonTestIntersection, disjoint, 0.6, 0.2);
BENCHMARK_CAPTURE(BM_PolygonTestIntersection, overlapping, 0.3, 0.7);

}  // namespace

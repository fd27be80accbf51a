#pragma once

#include <vector>

// The media tests' versions of the engine's channel probe and popup: they record their calls.
namespace mediatest::probe {

// Back to no calls; the probe answers `offered` (at most the count asked for).
void reset(int offered);
std::vector<int> probeCounts();   // the count of every probe, in order
std::vector<int> storedCounts();  // every device channel count stored, in order
int popups();                     // channel popups shown
bool calledOffMainThread();       // a call came from a thread other than the one of reset

}  // namespace mediatest::probe

// Small array helpers of the engine and its random numbers.

#include <algorithm>
#include <climits>

#include "engine/loop/AppEngine.h"

namespace {

template <class T>
void fill(midp::array<T>& a, T v) {
    for (int i = a.length - 1; i >= 0; --i) a[i] = v;
}

// Elements are compared as ints, so narrow elements compare sign-extended.
template <class T>
int find(int v, const midp::array<T>& a, int start) {
    for (int i = std::max(start, 0); i < a.length; ++i) {
        if (a[i] == v) return i;
    }
    return -1;
}

}  // namespace

void AppEngine::fillArray(midp::array<bool>& a, bool v) {
    fill(a, v);
}

void AppEngine::fillArray(midp::array<signed char>& a, int v) {
    fill(a, static_cast<signed char>(v));
}

void AppEngine::fillArray(midp::array<short>& a, int v) {
    fill(a, static_cast<short>(v));
}

void AppEngine::fillArray(midp::array<int>& a, int v) {
    fill(a, v);
}

int AppEngine::indexOf(int v, const midp::array<int>& a, int start) {
    return find(v, a, start);
}

int AppEngine::indexOf(int v, const midp::array<short>& a, int start) {
    return find(v, a, start);
}

int AppEngine::indexOf(int v, const midp::array<signed char>& a, int start) {
    return find(v, a, start);
}

int AppEngine::countOf(int v, const midp::array<signed char>& a) {
    int count = 0;
    for (int i = 0; i < a.length; ++i) count += a[i] == v;
    return count;
}

midp::array<int> AppEngine::copyArray(const midp::array<int>& a) {
    midp::array<int> copy(a.length);
    std::copy_n(a.elements(), copy.length, copy.elements());
    return copy;
}

int AppEngine::rand(int min, int max) {
    // The bound is worked out in 64 bits; a range that is empty or wider than an int gives min.
    const long long bound = static_cast<long long>(max) - min + 1;
    if (bound <= 0 || bound > INT_MAX) return min;
    return min + m_random.nextInt(static_cast<int>(bound));
}

void AppEngine::seedRandom(long long seed) {
    m_random.setSeed(seed);
}

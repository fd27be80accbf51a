#pragma once

#include <map>
#include <random>
#include <vector>

namespace m3g {
class Graphics3D;
class Image2D;
}  // namespace m3g

// The framework tests' version of what the quad layer asks of the engine: a canvas size, a
// seeded random generator (or scripted draws), a 3D context and images by resource id.
namespace frameworktest {

struct QuadEngine {
    int width = 1024;
    int height = 600;
    m3g::Graphics3D* graphics3D = nullptr;  // null: the process-wide instance
    std::map<int, m3g::Image2D*> images;    // by resource id; ids not here are missing files
    std::map<int, int> imageLoads;          // loads asked, by resource id
    std::vector<int> draws;                 // scripted results of rand, used first, in order
    std::mt19937 random{1};

    ~QuadEngine();
    // An RGBA image of the size whose pixels come row by row from the top, as 0xRRGGBBAA.
    void addImage(int resourceId, int width, int height, const std::vector<unsigned>& pixels);
};

// A fresh engine (images released, nothing scripted).
QuadEngine& resetQuadEngine();
QuadEngine& quadEngine();

}  // namespace frameworktest

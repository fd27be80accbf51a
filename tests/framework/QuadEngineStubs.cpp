// The engine as the quad layer sees it, in the framework tests.
#include "QuadEngineStubs.h"

#include <memory>

#include "framework/QuadEngine.h"
#include "m3g/Graphics3D.h"
#include "m3g/Image2D.h"

namespace frameworktest {

// Gives back the one reference the map holds on each image, as taken in addImage.
QuadEngine::~QuadEngine() {
    for (auto& [id, image] : images) midp::DECREF(image);
}

void QuadEngine::addImage(int resourceId, int w, int h, const std::vector<unsigned>& pixels) {
    auto* image = new m3g::Image2D(m3g::Image2D::RGBA, w, h);
    image->_incRef();
    std::vector<unsigned char> bytes;
    for (unsigned p : pixels) {
        // The shift runs from 24 down to 0, so red is stored first: 0xFF0000FF becomes FF 00 00
        // FF.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(p >> shift));
    }
    image->commit(bytes.data(), static_cast<int>(bytes.size()));
    // An image already stored under the id loses the map's reference before its pointer is
    // overwritten.
    if (images.count(resourceId)) midp::DECREF(images[resourceId]);
    images[resourceId] = image;
}

namespace {
std::unique_ptr<QuadEngine>& holder() {
    static std::unique_ptr<QuadEngine> engine = std::make_unique<QuadEngine>();
    return engine;
}
}  // namespace

QuadEngine& quadEngine() {
    return *holder();
}

QuadEngine& resetQuadEngine() {
    // The new engine is built before the old one is destroyed; references to the old one are
    // invalid afterwards.
    holder() = std::make_unique<QuadEngine>();
    return *holder();
}

}  // namespace frameworktest

namespace framework {

using frameworktest::quadEngine;

m3g::Graphics3D* engineGraphics3D() {
    return quadEngine().graphics3D ? quadEngine().graphics3D : m3g::Graphics3D::getInstance();
}

// Scripted draws come back as they are, without being fitted to min and max. Once they run out,
// the seeded generator gives values with both ends included.
int engineRand(int min, int max) {
    auto& engine = quadEngine();
    if (!engine.draws.empty()) {
        const int v = engine.draws.front();
        engine.draws.erase(engine.draws.begin());
        return v;
    }
    return std::uniform_int_distribution<int>(min, max)(engine.random);
}

int engineCanvasWidth() {
    return quadEngine().width;
}

int engineCanvasHeight() {
    return quadEngine().height;
}

m3g::Image2D* engineLoadImage2D(int resourceId) {
    auto& engine = quadEngine();
    // Counted before the lookup, so requests for missing images count too.
    ++engine.imageLoads[resourceId];
    auto it = engine.images.find(resourceId);
    if (it == engine.images.end()) return nullptr;
    // The caller gets a reference of its own, and the map keeps the one it has.
    it->second->_incRef();
    return it->second;
}

}  // namespace framework

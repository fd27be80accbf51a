#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Graphics3DIPhone.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"

namespace m3gtest {

// Holds one reference to each object it is given and releases them, last first, when it goes.
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) midp::DECREF(*it);
    }

    template <class T>
    T* operator()(T* object) {
        object->_incRef();
        m_objects.push_back(object);
        return object;
    }

private:
    std::vector<midp::ReferenceCounted*> m_objects;
};

inline midp::array<int> ints(std::initializer_list<int> values) {
    midp::array<int> result(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) result[i++] = v;
    return result;
}

// A FLOAT array of count vertices of the given components, from the values.
inline m3g::VertexArray* floatArray(int count, int components, std::initializer_list<float> values) {
    auto* array = new m3g::VertexArray(count, components, m3g::VertexArray::FLOAT);
    std::vector<float> v(values);
    v.resize(static_cast<size_t>(count * components));
    array->set(0, count, v.data());
    return array;
}

// A vertex buffer over the quad (x0, y0)-(x1, y1) at depth z, vertices bottom-left, bottom-right,
// top-left, top-right (one strip, counter-clockwise), FLOAT positions, and texture coordinates
// (0, 1), (1, 1), (0, 0), (1, 0) on unit 0 when texcoords is set: the top row of an image (its
// first stored row) at the top of the quad.
inline m3g::VertexBuffer* quadBuffer(float x0, float y0, float x1, float y1, float z,
                                     bool texcoords = false) {
    auto* buffer = new m3g::VertexBuffer();
    buffer->setPositions(floatArray(4, 3, {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z}), 1.0f, nullptr);
    if (texcoords) buffer->setTexCoords(0, floatArray(4, 2, {0, 1, 1, 1, 0, 0, 1, 0}), 1.0f, nullptr);
    return buffer;
}

// One strip over the four vertices.
inline m3g::IndexBuffer* quadStrip() {
    return new m3g::TriangleStripArray(0, ints({4}));
}

inline m3g::CompositingMode* blendingMode(int blending) {
    auto* mode = new m3g::CompositingMode();
    mode->setBlending(blending);
    return mode;
}

inline m3g::Appearance* appearanceWith(m3g::CompositingMode* compositing = nullptr, int layer = 0) {
    auto* appearance = new m3g::Appearance();
    appearance->setCompositingMode(compositing);
    appearance->setLayer(layer);
    return appearance;
}

// An RGBA image of width x height from 0xRRGGBBAA pixels, first stored row first; committed.
inline m3g::Image2D* rgbaImage(int width, int height, std::initializer_list<unsigned> pixels) {
    auto* image = new m3g::Image2D(m3g::Image2D::RGBA, width, height);
    std::vector<unsigned char> bytes;
    for (unsigned p : pixels) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(p >> shift));
    }
    image->commit(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

// A world with a parallel camera (two units high, the window's aspect, depth 1 to 100) looking
// down -z from the origin, and a background of the colour (colour and depth clears on).
inline m3g::World* worldWithCamera(int backgroundArgb) {
    auto* world = new m3g::World();
    auto* camera = new m3g::Camera();
    camera->setParallel(2.0f, 1024.0f / 600.0f, 1.0f, 100.0f);
    world->addChild(camera);
    world->setActiveCamera(camera);
    auto* background = new m3g::Background();
    background->setColor(backgroundArgb);
    world->setBackground(background);
    return world;
}

}  // namespace m3gtest

#pragma once

// A scene built in code the way the game's scenes are made, for the steady-frame test and the
// render benchmarks.

#include <vector>

#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"

namespace m3gtest {

// A grid of (cells + 1)^2 SHORT positions over 0..cells in x and y, BYTE colours when coloured,
// SHORT texture coordinates, drawn as one triangle strip per row.
struct GridGeometry {
    m3g::VertexBuffer* buffer;
    m3g::IndexBuffer* strips;
};

inline GridGeometry gridGeometry(int cells, bool coloured, int colourComponents) {
    const int side = cells + 1;
    const int vertices = side * side;
    std::vector<short> xyz;
    std::vector<short> uv;
    std::vector<signed char> rgb;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            xyz.insert(xyz.end(), {static_cast<short>(x), static_cast<short>(y), 0});
            uv.insert(uv.end(), {static_cast<short>(x), static_cast<short>(cells - y)});
            for (int c = 0; c < colourComponents; ++c)
                rgb.push_back(static_cast<signed char>((x * 40 + y * 20 + c * 90) & 0xFF));
        }
    }
    auto* buffer = new m3g::VertexBuffer();
    auto* positions = new m3g::VertexArray(vertices, 3, m3g::VertexArray::SHORT);
    positions->set(0, vertices, xyz.data());
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    buffer->setPositions(positions, 1.0f / static_cast<float>(cells), bias);
    auto* texcoords = new m3g::VertexArray(vertices, 2, m3g::VertexArray::SHORT);
    texcoords->set(0, vertices, uv.data());
    buffer->setTexCoords(0, texcoords, 1.0f / static_cast<float>(cells), nullptr);
    if (coloured) {
        auto* colours = new m3g::VertexArray(vertices, colourComponents, m3g::VertexArray::BYTE);
        colours->set(0, vertices, rgb.data());
        buffer->setColors(colours);
    }
    // Row strips as one strip array: for each row, 2 x side vertices zig-zagging up.
    midp::array<int> indices(cells * 2 * side);
    midp::array<int> lengths(cells);
    int k = 0;
    for (int row = 0; row < cells; ++row) {
        lengths[row] = 2 * side;
        for (int x = 0; x < side; ++x) {
            indices[k++] = row * side + x;
            indices[k++] = (row + 1) * side + x;
        }
    }
    return {buffer, new m3g::TriangleStripArray(indices, lengths)};
}

// A world of `meshes` committed grid meshes (8 x 8 cells, one submesh each) tiled over the view in
// groups of ten: 16 appearances shared among them, over 4 textures of 2 images, a quarter blended
// (ALPHA and ALPHA_ADD, layer 1), some with fog or a polygon mode, some with 3-component colours
// (drawn from converted copies); a parallel camera and a background. The world holds one reference
// for the caller.
inline m3g::World* buildScene(int meshes) {
    using namespace m3g;
    auto* world = new World();
    world->_incRef();
    auto* camera = new Camera();
    camera->setParallel(2.0f, 1024.0f / 600.0f, 1.0f, 100.0f);
    world->addChild(camera);
    world->setActiveCamera(camera);
    auto* background = new Background();
    background->setColor(static_cast<int>(0xFF203040u));
    world->setBackground(background);

    Image2D* images[2];
    for (int i = 0; i < 2; ++i) {
        images[i] = new Image2D(Image2D::RGBA, 64, 64);
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = static_cast<unsigned char>((p * (i + 3)) & 0xFF);
        images[i]->commit(pixels.data(), static_cast<int>(pixels.size()));
    }
    Texture2D* textures[4];
    for (int i = 0; i < 4; ++i) {
        textures[i] = new Texture2D(images[i % 2]);
        textures[i]->setFiltering(Texture2D::FILTER_BASE_LEVEL,
                                  i < 2 ? Texture2D::FILTER_NEAREST : Texture2D::FILTER_LINEAR);
        textures[i]->setBlending(i == 3 ? Texture2D::FUNC_REPLACE : Texture2D::FUNC_MODULATE);
    }
    auto* fog = new Fog();
    fog->setLinear(1.0f, 60.0f);
    fog->setColor(0x808080);
    auto* noCull = new PolygonMode();
    noCull->setCulling(PolygonMode::CULL_NONE);
    Appearance* appearances[16];
    for (int i = 0; i < 16; ++i) {
        appearances[i] = new Appearance();
        appearances[i]->setTexture(0, textures[i % 4]);
        if (i % 4 == 3) {
            auto* mode = new CompositingMode();
            mode->setBlending(i % 8 == 3 ? CompositingMode::ALPHA : CompositingMode::ALPHA_ADD);
            mode->setDepthWriteEnable(false);
            appearances[i]->setCompositingMode(mode);
            appearances[i]->setLayer(1);
        }
        if (i % 5 == 0) appearances[i]->setFog(fog);
        if (i % 6 == 1) appearances[i]->setPolygonMode(noCull);
        if (i == 2) appearances[i]->setTexture(1, textures[0]);
    }

    const int columns = 25;
    const int rows = (meshes + columns - 1) / columns;
    const float cellWidth = 2.0f * (1024.0f / 600.0f) / static_cast<float>(columns);
    const float cellHeight = 2.0f / static_cast<float>(rows);
    Group* group = nullptr;
    for (int i = 0; i < meshes; ++i) {
        if (i % 10 == 0) {
            group = new Group();
            world->addChild(group);
        }
        GridGeometry grid = gridGeometry(8, i % 3 != 0, i % 6 == 2 ? 3 : 4);
        auto* mesh = new Mesh(grid.buffer, grid.strips, appearances[(i * 7) % 16]);
        mesh->commit();
        const int column = i % columns;
        const int row = i / columns;
        mesh->setTranslation(-1024.0f / 600.0f + cellWidth * static_cast<float>(column),
                             -1.0f + cellHeight * static_cast<float>(row), -5.0f - static_cast<float>(i % 7));
        mesh->setScale(cellWidth * 0.9f, cellHeight * 0.9f, 1.0f);
        group->addChild(mesh);
    }
    return world;
}

}  // namespace m3gtest

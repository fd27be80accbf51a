#pragma once

#include "m3g/Object3D.h"
#include "m3g/VertexArray.h"

namespace m3g {

// One texture-coordinate unit of a vertex buffer: the array (counted), a uniform scale and the
// biases u and v. A drawn coordinate is bias + scale x component. Owned by its buffer.
class VertexArrayTextureUnit {
public:
    VertexArray* array = nullptr;
    float scale = 1.0f;
    float bias[2] = {0.0f, 0.0f};

    VertexArrayTextureUnit(VertexArray* array, float scale, float biasU, float biasV);
    virtual ~VertexArrayTextureUnit();
    VertexArrayTextureUnit(const VertexArrayTextureUnit&) = delete;
    VertexArrayTextureUnit& operator=(const VertexArrayTextureUnit&) = delete;
};

// True for the texture units a vertex buffer has: 0 and 1.
inline bool verifyTextureUnit(int unit) {
    return unit == 0 || unit == 1;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(VertexBuffer);

// The arrays one mesh draws from: positions with a uniform scale and three biases, normals,
// colours, two texture-coordinate units and a default colour for a buffer without colours.
//
// Mutable until commit, which copies every array into one interleaved block (the committed vertex
// block) and replaces each array by a view into it; afterwards the array setters do nothing,
// while the default colour and the components of the views stay writable.
class VertexBuffer : public Object3D {
public:
    static constexpr int TEXTURE_UNITS = 2;

    // Read directly by the renderer and the game.
    int vertexCount = 0;
    int defaultColor = static_cast<int>(0xFFFFFFFFu);
    VertexArray* colors = nullptr;
    VertexArray* normals = nullptr;

    VertexBuffer();
    // Releases the arrays, destroys both units, releases the skin arrays and the block.
    ~VertexBuffer() override;

    static bool isClassID(int id) { return id == ClassID::VERTEX_BUFFER; }
    midp::Class* getClass() override;
    // Object3D's, then the default colour, positions (with scale and biases), colours, normals
    // and both texture units through the target's setters: the arrays are shared. The target must
    // be mutable.
    void duplicateTo(Object3D* target) override;
    int getM3GUniqueClassID() const override { return ClassID::VERTEX_BUFFER; }

    // Positions with scale and biases x, y, z; missing biases (a null pointer, a shorter array)
    // count as 0. Null clears. Ignored once committed.
    void setPositions(VertexArray* array, float scale, const float* bias);
    void setPositions(VertexArray* array, float scale, midp::array<float> bias);
    void setNormals(VertexArray* array);
    void setColors(VertexArray* array);
    // Unit 0 or 1, with scale and biases u, v (missing ones 0); null empties the unit. Ignored
    // for other units and once committed.
    void setTexCoords(int unit, VertexArray* array, float scale, const float* bias);
    void setTexCoords(int unit, VertexArray* array, float scale, const midp::array<float>& bias);

    // Writes scale, bias x, y, z into the first four elements when given; returns the positions.
    VertexArray* getPositions(float* scaleBias) const;
    VertexArray* getPositions(midp::array<float>& scaleBias) const;
    // For a unit that is set: writes scale, bias u, bias v and 0 into the first four elements
    // when given and returns its array; otherwise null, writing nothing.
    VertexArray* getTexCoords(int unit, float* scaleBias) const;
    VertexArray* getTexCoords(int unit, midp::array<float>& scaleBias) const;

    // 0xAARRGGBB; works at any time.
    void setDefaultColor(int argb) { defaultColor = argb; }
    int getDefaultColor() const { return defaultColor; }

    // Null: nothing sets them (a skinned mesh derives its own).
    VertexArray* getSkinIndices() const { return skinIndices; }
    VertexArray* getSkinWeights() const { return skinWeights; }

    bool verifyMutable() const { return isMutable; }

    // Packs every array into the committed vertex block, one record per vertex: positions at 0,
    // then normals, colours, texture units 0 and 1, each at an offset rounded up to a multiple of
    // 4, the record size rounded likewise. An absent array takes no room (the offset is rounded
    // all the same). The block holds vertexCount records; an array with fewer vertices copies its
    // own, one with more copies vertexCount. Does nothing once committed.
    void commit();

    // The committed vertex block, null until commit.
    CommittedVertexBlock* getCommittedBlock() const { return committedBlock; }

private:
    // vertexCount of the first present array in the order positions, colours, normals, unit 0,
    // unit 1; 0 without arrays.
    void updateVertexCount();
    void setTexCoordUnit(int unit, VertexArray* array, float scale, float biasU, float biasV);

    VertexArray* positions = nullptr;
    float positionScale = 1.0f;
    float positionBias[3] = {0.0f, 0.0f, 0.0f};
    VertexArrayTextureUnit* texCoordUnits[TEXTURE_UNITS] = {nullptr, nullptr};
    VertexArray* skinIndices = nullptr;
    VertexArray* skinWeights = nullptr;
    bool isMutable = true;
    CommittedVertexBlock* committedBlock = nullptr;
};

// a rounded up to a multiple of 4.
inline int alignOffset(int a) {
    return a % 4 == 0 ? a : a - a % 4 + 4;
}

// A view over block at offset with the given record stride, holding the source's components: the
// first vertexLimit vertices of the source (at most its own count) are copied bit for bit. Returns
// the view without a reference.
VertexArray* createSharedVertexArray(const VertexArray* source, CommittedVertexBlock* block, int offset,
                                     int stride, int vertexLimit);

}  // namespace m3g

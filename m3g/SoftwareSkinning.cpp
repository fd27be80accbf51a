// Skinning on the CPU: positions placed by their bones' weighted transforms, and the renderer's
// step that fills its skinned copy of the positions and points GL at it.

#include "m3g/SoftwareSkinning.h"

#include <algorithm>
#include <cstddef>

#include "m3g/GL.h"
#include "m3g/OpenGLESRenderer.h"
#include "m3g/Transform.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "runtime/nio/Buffer.h"

namespace m3g {

namespace {

// Component c of vertex v of a skin array: bone indices and weights as unsigned integers for BYTE
// and SHORT (weights then normalised to 0..1 by 255 or 65535), FIXED and FLOAT by value.
float skinValue(const VertexArray* array, int vertex, int c, bool weight) {
    const unsigned char* at = array->getData() + static_cast<ptrdiff_t>(vertex) * array->stride +
                              c * VertexArray::bytesPerComponent(array->componentType);
    return componentToFloat(at, array->componentType, true, weight);
}

}  // namespace

void scaleAndBiasVertex(const VertexArray* positions, int vertex, const float* scaleBias, float* out) {
    float component[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (positions->componentCount >= 1 && positions->componentCount <= 4)
        positions->get(vertex, 1, component);
    out[3] = 1.0f;
    for (int c = 0; c < 3; ++c) {
        out[c] = c < positions->componentCount ? scaleBias[1 + c] + scaleBias[0] * component[c] : 0.0f;
    }
}

void applySkinWeights(const VertexArray* indices, const VertexArray* weights, int bones, int vertex,
                      const midp::array<Transform*>& transforms, const float* position, float* out) {
    for (int b = 0; b < bones; ++b) {
        const float weight = skinValue(weights, vertex, b, true);
        if (weight == 0.0f) break;
        const float index = skinValue(indices, vertex, b, false);
        // A bone outside the transforms has nothing to place the vertex with.
        if (!(index >= 0.0f && index < static_cast<float>(transforms.length))) continue;
        const Transform* bone = transforms[static_cast<int>(index)];
        if (!bone) continue;
        float moved[4] = {position[0], position[1], position[2], 1.0f};
        Transform::transform4(bone->matrix, moved, 0);
        for (int c = 0; c < 4; ++c) out[c] += weight * moved[c];
    }
}

void OpenGLESRenderer::processVertexBufferPositionsSoftwareSkinned(
    const VertexBuffer* vertexBuffer, const VertexArray* indices, const VertexArray* weights,
    const midp::array<Transform*>& transforms) {
    float scaleBias[4];
    const VertexArray* positions = vertexBuffer->getPositions(scaleBias);
    const int components = positions->componentCount;
    int n = bound[POSITIONS].gl.vertexCount;
    const bool haveSkin = indices && weights && indices->getData() && weights->getData();
    const int bones = haveSkin ? std::min(indices->componentCount, weights->componentCount) : 0;
    if (haveSkin) n = std::min({n, indices->getAccessibleVertexCount(), weights->getAccessibleVertexCount()});
    const int floats = n * components;

    if (!skinnedPositions || skinnedPositions->capacity < floats) {
        midp::releaseRef(skinnedPositions);
        nio::DirectByteBuffer* bytes = nio::ByteBuffer::allocateDirect(std::max(floats, 1) * 4);
        bytes->order = &nio::s_NativeByteOrder;
        midp::assignRef(skinnedPositions, bytes->asFloatBuffer());
    }
    skinnedPositions->limit(floats);
    skinnedPositions->rewind();
    for (int v = 0; v < n; ++v) {
        float p[4];
        scaleAndBiasVertex(positions, v, scaleBias, p);
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (bones > 0) applySkinWeights(indices, weights, bones, v, transforms, p, sum);
        for (int c = 0; c < components; ++c) skinnedPositions->put(sum[c]);
    }
    float* data = skinnedPositions->lockBuffer();
    gl::VertexPointer(components, GL_FLOAT, 0, data);
    skinnedPositions->unlock();
    BoundArray& slot = bound[POSITIONS];
    slot.gl.size = components;
    slot.gl.type = GL_FLOAT;
    slot.gl.stride = 0;
    slot.gl.pointer = data;
    slot.gl.vertexCount = n;
    slot.gl.converted = false;
}

}  // namespace m3g

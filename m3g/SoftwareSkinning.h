#pragma once

#include "runtime/util/array.h"

namespace m3g {

class Transform;
class VertexArray;

// Skinning on the CPU: each vertex's position placed by the weighted sum of its bones'
// transforms. The OpenGL ES renderer uses it when the driver offers no matrix palette large
// enough for the bones.

// Position p (x, y, z, 1) of a vertex: bias + scale x component for the first three components
// (scaleBias holds scale, bias x, y, z; missing components are 0).
void scaleAndBiasVertex(const VertexArray* positions, int vertex, const float* scaleBias, float* out);
// Adds to out (four floats) the weighted sum of the bones' transforms of position, over the
// vertex's first `bones` bone indices and weights in order, ending at the first weight of 0. An
// index outside the transforms, or a null transform, is skipped. Weights of BYTE and SHORT arrays
// count as value / 255 and value / 65535.
void applySkinWeights(const VertexArray* indices, const VertexArray* weights, int bones, int vertex,
                      const midp::array<Transform*>& transforms, const float* position, float* out);

}  // namespace m3g

/*
 * Holds counted references to the arrays of a mesh and, on commit, packs them into one interleaved
 * block. The array setters change nothing once isMutable is false; until then each swaps its
 * reference and recomputes vertexCount, so the count follows the arrays. commit reads the scales
 * and biases through the getters, has createSharedVertexArray build a filled view for each array
 * present, and installs the views through those same setters.
 */
#include "m3g/VertexBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "m3g/OpenGLESRenderer.h"
#include "runtime/lang/String.h"

namespace m3g {

VertexArrayTextureUnit::VertexArrayTextureUnit(VertexArray* unitArray, float unitScale, float biasU,
                                               float biasV)
    : scale(unitScale), bias{biasU, biasV} {
    midp::assignRef(array, unitArray);
}

VertexArrayTextureUnit::~VertexArrayTextureUnit() {
    midp::releaseRef(array);
}

MIDP_DEFINE_CLASS_DESCRIPTOR(VertexBuffer, "javax.microedition.m3g.VertexBuffer", new VertexBuffer())

VertexBuffer::VertexBuffer() = default;

VertexBuffer::~VertexBuffer() {
    // Called while the arrays and the block are still held, since the releases below may destroy
    // them.
    OpenGLESRenderer::forgetDestroyed(this);
    midp::releaseRef(positions);
    midp::releaseRef(normals);
    midp::releaseRef(colors);
    // Units are not counted objects: the buffer owns them by plain pointer, and each one's
    // destructor releases its array.
    for (VertexArrayTextureUnit*& unit : texCoordUnits) {
        delete unit;
        unit = nullptr;
    }
    midp::releaseRef(skinIndices);
    midp::releaseRef(skinWeights);
    midp::releaseRef(committedBlock);
}

midp::Class* VertexBuffer::getClass() {
    return new VertexBufferClass();
}

// The setters do the copying, so a committed target would keep its old arrays and take only the
// default colour. Duplicating a committed buffer shares its views but not committedBlock, which
// stays null in the copy until it commits itself.
void VertexBuffer::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<VertexBuffer*>(target);
    copy->setDefaultColor(defaultColor);
    copy->setPositions(positions, positionScale, positionBias);
    copy->setColors(colors);
    copy->setNormals(normals);
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) {
        const VertexArrayTextureUnit* source = texCoordUnits[unit];
        if (source) {
            copy->setTexCoords(unit, source->array, source->scale, source->bias);
        } else {
            copy->setTexCoords(unit, nullptr, 1.0f, nullptr);
        }
    }
}

void VertexBuffer::setPositions(VertexArray* array, float scale, const float* bias) {
    if (!isMutable) return;
    midp::assignRef(positions, array);
    positionScale = scale;
    for (int i = 0; i < 3; ++i) positionBias[i] = bias ? bias[i] : 0.0f;
    updateVertexCount();
}

void VertexBuffer::setPositions(VertexArray* array, float scale, midp::array<float> bias) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3 && i < bias.length; ++i) values[i] = bias[i];
    setPositions(array, scale, values);
}

void VertexBuffer::setNormals(VertexArray* array) {
    if (!isMutable) return;
    midp::assignRef(normals, array);
    updateVertexCount();
}

void VertexBuffer::setColors(VertexArray* array) {
    if (!isMutable) return;
    midp::assignRef(colors, array);
    updateVertexCount();
}

void VertexBuffer::setTexCoordUnit(int unit, VertexArray* array, float scale, float biasU, float biasV) {
    if (!verifyTextureUnit(unit) || !isMutable) return;
    // The new unit takes its reference before the old one (which may hold the same array) goes.
    VertexArrayTextureUnit* replacement =
        array ? new VertexArrayTextureUnit(array, scale, biasU, biasV) : nullptr;
    // The unit object is replaced whole, never edited in place, so a pointer to the old one is
    // dead from here on.
    delete texCoordUnits[unit];
    texCoordUnits[unit] = replacement;
    updateVertexCount();
}

// A bias that is not null must have at least two elements, as no length comes with it.
void VertexBuffer::setTexCoords(int unit, VertexArray* array, float scale, const float* bias) {
    setTexCoordUnit(unit, array, scale, bias ? bias[0] : 0.0f, bias ? bias[1] : 0.0f);
}

void VertexBuffer::setTexCoords(int unit, VertexArray* array, float scale, const midp::array<float>& bias) {
    setTexCoordUnit(unit, array, scale, bias.length > 0 ? bias[0] : 0.0f, bias.length > 1 ? bias[1] : 0.0f);
}

// scaleBias, when given, needs room for four floats.
VertexArray* VertexBuffer::getPositions(float* scaleBias) const {
    if (scaleBias) {
        scaleBias[0] = positionScale;
        for (int i = 0; i < 3; ++i) scaleBias[1 + i] = positionBias[i];
    }
    return positions;
}

VertexArray* VertexBuffer::getPositions(midp::array<float>& scaleBias) const {
    const float values[4] = {positionScale, positionBias[0], positionBias[1], positionBias[2]};
    for (int i = 0; i < 4 && i < scaleBias.length; ++i) scaleBias[i] = values[i];
    return positions;
}

VertexArray* VertexBuffer::getTexCoords(int unit, float* scaleBias) const {
    if (!verifyTextureUnit(unit) || !texCoordUnits[unit]) return nullptr;
    const VertexArrayTextureUnit* source = texCoordUnits[unit];
    if (scaleBias) {
        scaleBias[0] = source->scale;
        scaleBias[1] = source->bias[0];
        scaleBias[2] = source->bias[1];
        scaleBias[3] = 0.0f;
    }
    return source->array;
}

VertexArray* VertexBuffer::getTexCoords(int unit, midp::array<float>& scaleBias) const {
    // Checked here as well as in the pointer overload, which leaves values unwritten for a missing
    // unit; without this the loop would hand uninitialised floats to the caller.
    if (!verifyTextureUnit(unit) || !texCoordUnits[unit]) return nullptr;
    float values[4];
    VertexArray* array = getTexCoords(unit, values);
    for (int i = 0; i < 4 && i < scaleBias.length; ++i) scaleBias[i] = values[i];
    return array;
}

// The first array present decides, not the shortest: positions of 24 vertices with colours of 20
// give 24, and clearing the positions then gives 20.
void VertexBuffer::updateVertexCount() {
    const VertexArray* order[] = {positions, colors, normals,
                                  texCoordUnits[0] ? texCoordUnits[0]->array : nullptr,
                                  texCoordUnits[1] ? texCoordUnits[1]->array : nullptr};
    vertexCount = 0;
    for (const VertexArray* array : order) {
        if (array) {
            vertexCount = array->vertexCount;
            return;
        }
    }
}

VertexArray* createSharedVertexArray(const VertexArray* source, CommittedVertexBlock* block, int offset,
                                     int stride, int vertexLimit) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const int vertices = std::clamp(source->vertexCount, 0, std::max(vertexLimit, 0));
    auto* view =
        new VertexArray(vertices, source->componentCount, source->componentType, block, offset, stride);
    // The two sides step by different strides, the view by whole records and the source by its
    // own, so the copy stops at the smaller of their accessible counts.
    const int copied = std::min(source->getAccessibleVertexCount(), view->getAccessibleVertexCount());
    copyVertices(view->getData(), stride, source->getData(), source->stride, copied,
                 source->getVertexDataSize());
    return view;
}

void VertexBuffer::commit() {
    if (!isMutable) return;
    VertexArrayTextureUnit* const* units = texCoordUnits;
    VertexArray* sources[] = {positions, normals, colors, units[0] ? units[0]->array : nullptr,
                              units[1] ? units[1]->array : nullptr};
    // Held until the DECREF at the end, because each setter below drops the buffer's own reference
    // to a source.
    for (VertexArray* array : sources) midp::INCREF(array);
    float positionScaleBias[4];
    getPositions(positionScaleBias);
    float unitScaleBias[TEXTURE_UNITS][4] = {};
    // An empty unit leaves its row at zero, and that row is not used, since the unit is skipped
    // below.
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) getTexCoords(unit, unitScaleBias[unit]);

    // Record offsets: positions, normals, colours, unit 0, unit 1, each rounded up to 4.
    int offsets[5];
    int end = 0;
    // With vertex sizes 6, 3, 4, absent and 4, the offsets are 0, 8, 12, 16 and 16: 6 rounds to 8,
    // 8 + 3 = 11 rounds to 12, and the absent unit adds nothing. The end is 20, already a multiple
    // of 4, so 100 vertices take 2000 bytes.
    for (int i = 0; i < 5; ++i) {
        offsets[i] = i == 0 ? 0 : alignOffset(end);
        end = offsets[i] + (sources[i] ? sources[i]->getVertexDataSize() : 0);
    }
    const int recordStride = alignOffset(end);
    const int vertices = std::max(vertexCount, 0);
    // Multiplied in 64 bits so that a total beyond INT_MAX is seen instead of wrapping; such a
    // total gives a block of 0 bytes.
    const long long blockSize = static_cast<long long>(vertices) * recordStride;
    auto* block = new CommittedVertexBlock(blockSize <= INT_MAX ? static_cast<int>(blockSize) : 0);
    // This reference becomes the one committedBlock holds, which the destructor releases.
    block->_incRef();

    auto view = [&](int i) {
        return sources[i] ? createSharedVertexArray(sources[i], block, offsets[i], recordStride, vertices)
                          : nullptr;
    };
    // Each view is filled before its setter lets go of the source. The setters also recompute
    // vertexCount, which is why the record count was read into vertices beforehand.
    if (sources[0]) setPositions(view(0), positionScaleBias[0], positionScaleBias + 1);
    if (sources[1]) setNormals(view(1));
    if (sources[2]) setColors(view(2));
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) {
        if (sources[3 + unit])
            setTexCoords(unit, view(3 + unit), unitScaleBias[unit][0], unitScaleBias[unit] + 1);
    }

    for (VertexArray* array : sources) midp::DECREF(array);
    committedBlock = block;
    // Cleared last: any earlier, the setters above would return at once and leave the unpacked
    // arrays in place.
    isMutable = false;
}

}  // namespace m3g

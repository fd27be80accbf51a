/*
 * Holds per-vertex attributes in one of five component types and moves them in and out, raw or
 * converted to float. Construction, setFormat and convert go through reformat, which replaces
 * owned storage or leaves a view's block alone, then has updateAccessible count the vertices that
 * lie within the storage. The get and set copies are bounded by that count through copyableCount,
 * so it has to be recomputed when the format changes. Writes also move version on, which marks the
 * converted GL copy as out of date. Free functions convert half, 16.16 and raw components, and
 * bake an array to 16.16 with a scale and bias.
 */
#include "m3g/VertexArray.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "m3g/FixedPoint.h"
#include "m3g/VertexArrayGL.h"

namespace m3g {

// byteCount is derived from storage, which is declared first and so initialised first. A size of 0
// or less, or a failed allocation, gives null bytes and size 0, and a view over such a block has
// no accessible vertices.
CommittedVertexBlock::CommittedVertexBlock(int size)
    : storage(size > 0 ? static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size), 1)) : nullptr),
      byteCount(storage ? size : 0) {}

CommittedVertexBlock::~CommittedVertexBlock() {
    std::free(storage);
}

// Rebiases the exponent from 15 to 127 and widens the fraction from 10 to 23 bits. For 0x3C00 the
// exponent is 15 and the fraction 0, which gives 127 << 23, the bits of 1.0.
float halfToFloat(std::uint16_t half) {
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1Fu;
    const std::uint32_t fraction = half & 0x3FFu;
    if (exponent == 0) {
        // Zero and subnormals: fraction x 2^-24, exact in a float.
        float magnitude = static_cast<float>(fraction) * 0x1p-24f;
        // Negating keeps the sign of zero: 0x8000 becomes -0.0.
        return sign ? -magnitude : magnitude;
    }
    // Infinity has fraction 0 and NaN a nonzero one; the shift keeps that difference.
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | fraction << 13);
    return std::bit_cast<float>(sign | (exponent - 15 + 127) << 23 | fraction << 13);
}

// The sign is split off first, because the bits of non-negative floats sort like integers. The
// range tests can then be plain comparisons, and each return puts the sign back.
std::uint16_t floatToHalf(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u) return static_cast<std::uint16_t>(sign | 0x7E00u);   // NaN
    // 0x477FF000 is 65520, halfway between 65504, the largest finite half, and 65536. The tie
    // rounds to the even side, which is infinity, so the comparison includes 65520 itself.
    if (magnitude >= 0x477FF000u) return static_cast<std::uint16_t>(sign | 0x7C00u);  // rounds past 65504
    // 0x38800000 is 2^-14, the smallest normal half.
    if (magnitude < 0x38800000u) {
        // Subnormal half (or zero): round magnitude / 2^-24 to nearest even.
        float scaled = std::bit_cast<float>(magnitude) * 0x1p24f;
        // A value just under 2^-14 can round up to 1024, which is 0x0400, the pattern of 2^-14
        // itself, so that carry needs no case of its own. nearbyint follows the current rounding
        // mode; ties go to even in the default one.
        return static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(std::nearbyint(scaled)));
    }
    // Normal: drop 13 fraction bits with round to nearest even; a carry moves into the exponent.
    std::uint32_t rebased = magnitude - (static_cast<std::uint32_t>(127 - 15) << 23);
    // Adds just under half of the last kept bit, or exactly half when that bit is odd, so ties end
    // on an even value. 1 + 2^-11 rebases to 0x07801000; the kept part 0x3C00 is even and stays
    // 0x3C00. 1 + 3 x 2^-11 rebases to 0x07803000; 0x3C01 is odd, so the sum is 0x07804000 and the
    // result 0x3C02.
    std::uint32_t rounded = rebased + 0xFFFu + ((rebased >> 13) & 1u);
    return static_cast<std::uint16_t>(sign | (rounded >> 13));
}

// The factor is a power of two, so any rounding comes from the int to float conversion, for values
// that need more than 24 bits. 98304 gives 1.5.
float fixedToFloat(int value) {
    return static_cast<float>(value) * (1.0f / 65536.0f);
}

// The address need not be aligned, since the wider types are fetched with memcpy. Normalising
// takes effect only for unsigned reads: the byte 0xFF gives -1 when signed, 255 when unsigned and
// 1.0 when also normalised.
float componentToFloat(const unsigned char* at, int type, bool asUnsigned, bool normalise) {
    switch (type) {
        case VertexArray::BYTE: {
            if (!asUnsigned) return static_cast<float>(static_cast<signed char>(*at));
            const float value = *at;
            return normalise ? value / 255.0f : value;
        }
        case VertexArray::SHORT: {
            std::uint16_t bits;
            std::memcpy(&bits, at, 2);
            if (!asUnsigned) return static_cast<float>(static_cast<std::int16_t>(bits));
            const float value = bits;
            return normalise ? value / 65535.0f : value;
        }
        case VertexArray::FIXED: {
            std::int32_t value;
            std::memcpy(&value, at, 4);
            return fixedToFloat(value);
        }
        case VertexArray::FLOAT: {
            float value;
            std::memcpy(&value, at, 4);
            return value;
        }
        case VertexArray::HALF: {
            std::uint16_t value;
            std::memcpy(&value, at, 2);
            return halfToFloat(value);
        }
        default:
            return 0.0f;
    }
}

namespace {

// The size is a template argument so that memcpy gets a constant length, which compilers usually
// expand to a few moves instead of a call per record.
template <size_t Size>
void copyFixedRecords(unsigned char* to, int toStride, const unsigned char* from, int fromStride, int count) {
    for (int v = 0; v < count; ++v, from += fromStride, to += toStride) std::memcpy(to, from, Size);
}

}  // namespace

// The two ranges must not overlap, because the records go through memcpy. Strides are in bytes,
// and the bytes between records in the destination are left alone, which keeps neighbouring
// attributes intact in an interleaved block.
void copyVertices(unsigned char* to, int toStride, const unsigned char* from, int fromStride, int count,
                  int size) {
    if (count <= 0 || size <= 0) return;
    // Packed on both sides: one block.
    if (toStride == size && fromStride == size) {
        std::memcpy(to, from, static_cast<size_t>(count) * static_cast<size_t>(size));
        return;
    }
    // These are record sizes of common layouts, such as 6 for three SHORT components and 12 for
    // three FLOAT ones. Other sizes take the slower loop with the same result.
    switch (size) {
        case 2:
            return copyFixedRecords<2>(to, toStride, from, fromStride, count);
        case 3:
            return copyFixedRecords<3>(to, toStride, from, fromStride, count);
        case 4:
            return copyFixedRecords<4>(to, toStride, from, fromStride, count);
        case 6:
            return copyFixedRecords<6>(to, toStride, from, fromStride, count);
        case 8:
            return copyFixedRecords<8>(to, toStride, from, fromStride, count);
        case 12:
            return copyFixedRecords<12>(to, toStride, from, fromStride, count);
        case 16:
            return copyFixedRecords<16>(to, toStride, from, fromStride, count);
        default:
            for (int v = 0; v < count; ++v, from += fromStride, to += toStride)
                std::memcpy(to, from, static_cast<size_t>(size));
    }
}

// The member defaults (null data, external 0) let reformat release the old storage on this first
// call without freeing anything.
VertexArray::VertexArray(int vertices, int components, int type) {
    setFormat(vertices, components, type);
}

// external is set before setFormat runs, so reformat keeps the given bytes, offset and stride
// instead of allocating. With a null block, data is null too, and updateAccessible returns before
// it reads the block.
VertexArray::VertexArray(int vertices, int components, int type, CommittedVertexBlock* storageBlock,
                         int viewOffset, int viewStride)
    : data(storageBlock ? storageBlock->bytes() : nullptr),
      external(1),
      offset(viewOffset),
      stride(viewStride),
      block(storageBlock) {
    midp::INCREF(block);
    setFormat(vertices, components, type);
}

// releaseStorage frees owned bytes and skips those of a view, which belong to the block. The
// view's part is to drop its reference, and the block goes with the last one.
VertexArray::~VertexArray() {
    destroyGLCopy(glCopy);
    glCopy = nullptr;
    releaseStorage();
    midp::releaseRef(block);
}

int VertexArray::bytesPerComponent(int type) {
    switch (type) {
        case BYTE:
            return 1;
        case SHORT:
        case HALF:
            return 2;
        case FIXED:
        case FLOAT:
            return 4;
        default:
            return 0;
    }
}

// On a null result reformat sets the stride to 0 and no vertex is accessible, so the copies do
// nothing instead of failing.
void* VertexArray::allocate(int vertices, int components, int type, bool zeroed) {
    const long long size = static_cast<long long>(vertices) * components * bytesPerComponent(type);
    if (bytesPerComponent(type) == 0 || vertices < 0 || components < 0 || size > INT_MAX) return nullptr;
    // At least one byte, so that a valid type always has storage.
    const auto bytes = static_cast<size_t>(std::max(size, 1LL));
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

// For an unknown type allocate returned null, so there is nothing to free.
void VertexArray::deallocate(void* storage, int type) {
    if (bytesPerComponent(type) != 0) std::free(storage);
}

// componentType must still describe the storage being freed, so this has to run before a new type
// is stored.
void VertexArray::releaseStorage() {
    if (external) return;
    deallocate(data, componentType);
    data = nullptr;
}

void VertexArray::setFormat(int vertices, int components, int type) {
    reformat(vertices, components, type, true);
}

// The length of the values is not known here: the caller must supply vertices x components of
// them. On a view they are spread into the block at the view's stride, up to the last vertex that
// fits.
void VertexArray::setFormat(int vertices, int components, int type, const signed char* littleEndianValues) {
    // Own storage is not zeroed when every value of it is written next.
    reformat(vertices, components, type, littleEndianValues == nullptr || vertices <= 0);
    const int size = getVertexDataSize();
    if (littleEndianValues && accessibleVertices > 0) {
        copyVertices(getData(), stride, reinterpret_cast<const unsigned char*>(littleEndianValues), size,
                     accessibleVertices, size);
        // On a big-endian machine the copied bytes are in the wrong order, so each component is
        // reversed in place. A width of 1 has no order and skips the loop.
        if constexpr (std::endian::native == std::endian::big) {
            const int width = bytesPerComponent(componentType);
            unsigned char* record = getData();
            for (int v = 0; v < accessibleVertices && width > 1; ++v, record += stride) {
                for (unsigned char* value = record; value < record + size; value += width)
                    std::reverse(value, value + width);
            }
        }
        ++version;
    }
}

// The order counts: the old storage is released under its old type, the new storage and stride are
// set next, and updateAccessible reads them last. The old contents of owned storage are lost, so
// convert saves the values before it comes here.
void VertexArray::reformat(int vertices, int components, int type, bool zeroed) {
    releaseStorage();
    vertexCount = vertices;
    componentCount = components;
    componentType = type;
    const int bytes = bytesPerComponent(type);
    if (!external) {
        data = static_cast<unsigned char*>(allocate(vertices, components, type, zeroed));
        offset = 0;
        stride = data ? components * bytes : 0;
    }
    // Whole components only: a stride of 16 bytes gives 8 for SHORT and 4 for FLOAT.
    strideComponents = bytes > 0 ? stride / bytes : 0;
    updateAccessible();
    ++version;
}

// The count starts at 0, so each early return leaves the array with nothing to copy. Owned storage
// was allocated for vertexCount packed vertices, so there the full count holds.
void VertexArray::updateAccessible() {
    const int size = getVertexDataSize();
    accessibleVertices = 0;
    if (!data || size <= 0 || vertexCount <= 0) return;
    if (!external) {
        accessibleVertices = vertexCount;
        return;
    }
    // room is what the block has left after the first record; each further stride that fits in it
    // adds a vertex. With a block of 100 bytes, offset 4, record size 12 and stride 16, room is 84
    // and the count 84 / 16 + 1 = 6. Vertex 5 then ends at byte 96, and a seventh would end at
    // 112.
    const long long room = static_cast<long long>(block->size()) - offset - size;
    if (offset < 0 || room < 0) return;
    if (stride <= 0) {
        accessibleVertices = vertexCount;
        return;
    }
    accessibleVertices = static_cast<int>(std::min<long long>(vertexCount, room / stride + 1));
}

int VertexArray::getVertexDataSize() const {
    return componentCount > 0 ? componentCount * bytesPerComponent(componentType) : 0;
}

// With 10 accessible vertices, first 8 and count 5 give 2. If the caller's buffer holds 5 elements
// and a vertex has 3 components, that drops to 1, as partial vertices are not copied.
int VertexArray::copyableCount(int first, int count, int available) const {
    if (first < 0 || count <= 0 || first >= accessibleVertices) return 0;
    int n = std::min(count, accessibleVertices - first);
    // componentCount cannot be 0 here: such an array has no accessible vertices, and the check
    // above has returned.
    if (available >= 0) n = std::min(n, available / componentCount);
    return n;
}

// The test compares widths, not types, so a short buffer also receives HALF values, as raw bits. A
// mismatch leaves the output untouched and reports nothing.
template <class Elem>
void VertexArray::getRaw(int first, int count, Elem* out, int available) const {
    if (!out || static_cast<int>(sizeof(Elem)) != bytesPerComponent(componentType)) return;
    const int n = copyableCount(first, count, available);
    if (n <= 0) return;
    const unsigned char* record = getData() + static_cast<ptrdiff_t>(first) * stride;
    copyVertices(reinterpret_cast<unsigned char*>(out), getVertexDataSize(), record, stride, n,
                 getVertexDataSize());
}

template <class Elem>
void VertexArray::setRaw(int first, int count, const Elem* values, int available) {
    if (!values || static_cast<int>(sizeof(Elem)) != bytesPerComponent(componentType)) return;
    const int n = copyableCount(first, count, available);
    if (n <= 0) return;
    unsigned char* record = getData() + static_cast<ptrdiff_t>(first) * stride;
    copyVertices(record, stride, reinterpret_cast<const unsigned char*>(values), getVertexDataSize(), n,
                 getVertexDataSize());
    // Reached only when something was copied, so a rejected or empty set does not cause the GL
    // copy to be rebuilt.
    ++version;
}

namespace {

// Reads count strided vertices into packed floats through a conversion of the stored element.
template <class Elem, class Convert>
void getVertsTransform(const unsigned char* record, int stride, int vertices, int components, float* out,
                       Convert convert) {
    for (int v = 0; v < vertices; ++v, record += stride) {
        for (int c = 0; c < components; ++c) {
            Elem element;
            // memcpy is used because a view's offset and stride may leave the element unaligned.
            std::memcpy(&element, record + c * sizeof(Elem), sizeof(Elem));
            *out++ = convert(element);
        }
    }
}

// Writes packed values into strided vertices through a conversion to the stored element.
template <class Elem, class Value, class Convert>
void setVerts(unsigned char* record, int stride, int vertices, int components, const Value* values,
              Convert convert) {
    for (int v = 0; v < vertices; ++v, record += stride) {
        for (int c = 0; c < components; ++c) {
            Elem element = convert(*values++);
            std::memcpy(record + c * sizeof(Elem), &element, sizeof(Elem));
        }
    }
}

}  // namespace

// Accepts every known component type, unlike getRaw, so the width test is missing here on purpose.
// The limit counts floats in the output, one for each component.
void VertexArray::getFloats(int first, int count, float* out, int available) const {
    if (!out) return;
    const int n = copyableCount(first, count, available);
    if (n <= 0) return;
    const unsigned char* record = getData() + static_cast<ptrdiff_t>(first) * stride;
    switch (componentType) {
        case BYTE:
            getVertsTransform<signed char>(record, stride, n, componentCount, out,
                                           [](signed char e) { return static_cast<float>(e); });
            break;
        case SHORT:
            getVertsTransform<short>(record, stride, n, componentCount, out,
                                     [](short e) { return static_cast<float>(e); });
            break;
        case FIXED:
            getVertsTransform<int>(record, stride, n, componentCount, out, fixedToFloat);
            break;
        case FLOAT:
            getVertsTransform<float>(record, stride, n, componentCount, out, [](float e) { return e; });
            break;
        case HALF:
            getVertsTransform<std::uint16_t>(record, stride, n, componentCount, out, halfToFloat);
            break;
        default:
            break;
    }
}

// -1 means no limit: the caller's buffer must have room for all the vertices asked for that lie
// within the storage. The array forms below pass their length instead, so a length of 8 with 3
// components takes 2 vertices.
void VertexArray::get(int first, int count, signed char* out) const {
    getRaw(first, count, out, -1);
}
void VertexArray::get(int first, int count, short* out) const {
    getRaw(first, count, out, -1);
}
void VertexArray::get(int first, int count, int* out) const {
    getRaw(first, count, out, -1);
}
void VertexArray::get(int first, int count, float* out) const {
    getFloats(first, count, out, -1);
}
void VertexArray::get(int first, int count, midp::array<signed char>& out) const {
    getRaw(first, count, out.elements(), out.length);
}
void VertexArray::get(int first, int count, midp::array<short>& out) const {
    getRaw(first, count, out.elements(), out.length);
}
void VertexArray::get(int first, int count, midp::array<int>& out) const {
    getRaw(first, count, out.elements(), out.length);
}
void VertexArray::get(int first, int count, midp::array<float>& out) const {
    getFloats(first, count, out.elements(), out.length);
}

void VertexArray::set(int first, int count, const signed char* values) {
    setRaw(first, count, values, -1);
}
void VertexArray::set(int first, int count, const short* values) {
    setRaw(first, count, values, -1);
}
void VertexArray::set(int first, int count, const int* values) {
    setRaw(first, count, values, -1);
}
void VertexArray::set(int first, int count, const float* values) {
    setRaw(first, count, values, -1);
}
void VertexArray::set(int first, int count, midp::array<signed char> values) {
    setRaw(first, count, values.elements(), values.length);
}
void VertexArray::set(int first, int count, midp::array<short> values) {
    setRaw(first, count, values.elements(), values.length);
}
void VertexArray::set(int first, int count, midp::array<int> values) {
    setRaw(first, count, values.elements(), values.length);
}
void VertexArray::set(int first, int count, midp::array<float> values) {
    setRaw(first, count, values.elements(), values.length);
}

// Goes through a packed float copy, because setFormat discards the old storage. If the new storage
// cannot be made, no vertex is accessible afterwards and nothing is written back.
void VertexArray::convert(int type) {
    if (external) return;
    const int n = accessibleVertices;
    std::vector<float> values(static_cast<size_t>(n) * std::max(componentCount, 0));
    getFloats(0, n, values.data(), -1);
    setFormat(vertexCount, componentCount, type);
    const int written = std::min(n, accessibleVertices);
    if (written <= 0) return;
    unsigned char* record = getData();
    switch (componentType) {
        case BYTE:
            setVerts<signed char>(record, stride, written, componentCount, values.data(), [](float v) {
                // Truncation goes to int first and is then narrowed by wrapping, not clamping:
                // 300.7 becomes 300 and is stored as 44.
                return static_cast<signed char>(saturatingTruncate<int>(v));
            });
            break;
        case SHORT:
            setVerts<short>(record, stride, written, componentCount, values.data(),
                            [](float v) { return static_cast<short>(saturatingTruncate<int>(v)); });
            break;
        case FIXED:
            setVerts<int>(record, stride, written, componentCount, values.data(), toFixed);
            break;
        case FLOAT:
            setVerts<float>(record, stride, written, componentCount, values.data(),
                            [](float v) { return v; });
            break;
        case HALF:
            setVerts<std::uint16_t>(record, stride, written, componentCount, values.data(), floatToHalf);
            break;
        default:
            break;
    }
    // setFormat has already moved version; this step covers the values written after it.
    ++version;
}

VertexArray* m3gVertexArray_new(int vertices, int components, int type) {
    auto* array = new VertexArray(vertices, components, type);
    array->_incRef();
    return array;
}

void m3gVertexArray_INCREF(VertexArray* array) {
    midp::INCREF(array);
}

void m3gVertexArray_DECREF(VertexArray** array) {
    if (array) midp::releaseRef(*array);
}

namespace {

// out = bias + scale x value per component, for sources read as integers (BYTE, SHORT, FIXED;
// a FIXED product carries 32 fraction bits and is shifted back to 16.16) or as floats.
template <class Elem>
void bakeToFixed(const VertexArray* source, int n, const int* scaleBias, int* out) {
    const int components = source->componentCount;
    const long long scale = scaleBias[0];
    const unsigned char* record = source->getData();
    for (int v = 0; v < n; ++v, record += source->stride) {
        for (int c = 0; c < components; ++c) {
            // There are three biases, so a fourth component is scaled but not shifted.
            const long long bias = c < 3 ? scaleBias[1 + c] : 0;
            Elem element;
            std::memcpy(&element, record + c * sizeof(Elem), sizeof(Elem));
            // An integer times a 16.16 scale is already 16.16: scale 0.5 is 32768, and a BYTE 3
            // gives 98304, or 1.5. A FIXED 3.0 is 196608, whose product 6442450944 shifted right
            // by 16 gives the same 98304. The product of two ints fits in 64 bits, and the sum is
            // cut to its low 32 bits when stored.
            long long product = scale * static_cast<long long>(element);
            if (source->componentType == VertexArray::FIXED) product >>= 16;
            *out++ = static_cast<int>(static_cast<std::uint32_t>(bias + product));
        }
    }
}

}  // namespace

// The source is left unchanged. The result comes back without an added reference, unlike one from
// m3gVertexArray_new.
VertexArray* bakeVAToFixed(const VertexArray* source, const midp::array<float>& scaleBias) {
    if (!source) return nullptr;
    int fixedScaleBias[4];
    for (int i = 0; i < 4; ++i) {
        float value = i < scaleBias.length ? scaleBias[i] : (i == 0 ? 1.0f : 0.0f);
        fixedScaleBias[i] = toFixed(value);
    }
    auto* result = new VertexArray(source->vertexCount, source->componentCount, VertexArray::FIXED);
    // Vertices of a view that lie outside its block are not read; their places in the result keep
    // the zeros from allocation. A result without storage makes this 0.
    const int n = std::min(source->getAccessibleVertexCount(), result->getAccessibleVertexCount());
    const int components = source->componentCount;
    if (n <= 0) return result;
    std::vector<int> values(static_cast<size_t>(n) * components, 0);
    switch (source->componentType) {
        case VertexArray::BYTE:
            bakeToFixed<signed char>(source, n, fixedScaleBias, values.data());
            break;
        case VertexArray::SHORT:
            bakeToFixed<short>(source, n, fixedScaleBias, values.data());
            break;
        case VertexArray::FIXED:
            bakeToFixed<int>(source, n, fixedScaleBias, values.data());
            break;
        case VertexArray::FLOAT:
        case VertexArray::HALF: {
            std::vector<float> floats(values.size());
            source->get(0, n, floats.data());
            // Scale and bias stay in 16.16 units as floats, so the sum is already the 16.16
            // result: 32768 x 3.0 gives 98304.
            const float scale = static_cast<float>(fixedScaleBias[0]);
            for (size_t i = 0; i < floats.size(); ++i) {
                const int c = static_cast<int>(i % static_cast<size_t>(components));
                const float bias = c < 3 ? static_cast<float>(fixedScaleBias[1 + c]) : 0.0f;
                values[i] = saturatingTruncate<int>(bias + scale * floats[i]);
            }
            break;
        }
        default:
            break;
    }
    result->set(0, n, values.data());
    return result;
}

}  // namespace m3g

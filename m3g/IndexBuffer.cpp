/*
 * Stores index and strip-length arrays narrowed to 16 bits and unrolls triangle strips into a
 * plain triangle list. The constructors fill their arrays through setIndices and setStripLengths,
 * which also refresh largestIndex and stripLengthTotal, so writing to the arrays directly would
 * leave those two stale. commitDuplicate reads the strips, explicit or implicit, and builds its
 * result through the explicit-index constructor.
 */
#include "m3g/IndexBuffer.h"

#include <algorithm>
#include <vector>

namespace m3g {

namespace {

// The cast wraps modulo 65536: 65537 is stored as 1 and -1 as 65535.
midp::array<unsigned short> truncated(const midp::array<int>& values) {
    midp::array<unsigned short> result(values.length);
    for (int i = 0; i < values.length; ++i) result[i] = static_cast<unsigned short>(values[i]);
    return result;
}

// Appends triangle (a, b, c) of a strip in the strip's orientation: i is the position of c in
// the strip, so odd i swaps the last two.
void appendStripTriangle(std::vector<int>& out, int a, int b, int c, int i) {
    out.push_back(a);
    if (i % 2 == 0) {
        out.push_back(b);
        out.push_back(c);
    } else {
        out.push_back(c);
        out.push_back(b);
    }
}

}  // namespace

IndexBuffer::IndexBuffer(int type, int primitives, int first)
    : firstIndex(first), primitiveCount(primitives), primitiveType(type) {}

IndexBuffer::IndexBuffer(int type, const midp::array<int>& strips, int first)
    : firstIndex(first), primitiveType(type) {
    setStripLengths(strips);
}

// firstIndex keeps its default of -1, which is what makes isExplicit() true here.
IndexBuffer::IndexBuffer(int type, int primitives, const midp::array<int>& values)
    : primitiveCount(primitives), primitiveType(type) {
    setIndices(values);
}

IndexBuffer::IndexBuffer(int type, const midp::array<int>& strips, const midp::array<int>& values)
    : primitiveType(type) {
    setIndices(values);
    setStripLengths(strips);
}

void IndexBuffer::setIndices(const midp::array<int>& values) {
    indices = truncated(values);
    largestIndex = -1;
    // Scans the narrowed copy, not the input, so the maximum matches what is stored.
    for (int i = 0; i < indices.length; ++i)
        largestIndex = std::max(largestIndex, static_cast<int>(indices[i]));
}

void IndexBuffer::setStripLengths(const midp::array<int>& values) {
    stripLengths = truncated(values);
    stripLengthTotal = 0;
    for (int i = 0; i < stripLengths.length; ++i) stripLengthTotal += stripLengths[i];
}

void IndexBuffer::getIndices(midp::array<int>& out) const {
    const int n = std::min(out.length, indices.length);
    for (int i = 0; i < n; ++i) out[i] = indices[i];
}

IndexBuffer* TriangleStripArray::commitDuplicate() const {
    std::vector<int> list;
    if (isExplicit()) {
        const int available = indices.length;
        int start = 0;
        for (int k = 0; k < stripLengths.length && start < available; ++k) {
            const int length = stripLengths[k];
            for (int i = 2; i < length; ++i) {
                if (start + i >= available) break;
                const int a = indices[start + i - 2];
                const int b = indices[start + i - 1];
                const int c = indices[start + i];
                // Orientation follows the position i, not the number of triangles kept, so dropped
                // ones do not flip later ones: in 5 6 7 7 8 9 only i = 2 and i = 5 survive, giving
                // (5, 6, 7) and (7, 9, 8).
                if (a != b && b != c && a != c) appendStripTriangle(list, a, b, c, i);
            }
            // Strips shorter than 3 add no triangle but still use up their indices.
            start += length;
        }
    } else {
        // Implicit strips run from firstIndex; indices past 16 bits cannot be listed.
        constexpr long long LIMIT = 0xFFFF;
        long long base = firstIndex;
        // From base 65533 one triangle fits, ending at 65535; i = 3 would need 65536.
        for (int k = 0; k < stripLengths.length && base + 2 <= LIMIT; ++k) {
            const int length = stripLengths[k];
            for (int i = 2; i < length && base + i <= LIMIT; ++i) {
                const int a = static_cast<int>(base + i - 2);
                appendStripTriangle(list, a, a + 1, a + 2, i);
            }
            base += length;
        }
    }
    midp::array<int> values(static_cast<int>(list.size()));
    if (!list.empty()) std::copy(list.begin(), list.end(), values.elements());
    return new IndexBuffer(TRIANGLES, static_cast<int>(list.size() / 3), values);
}

}  // namespace m3g

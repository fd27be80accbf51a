/*
 * Tests how index buffers store indices and strip lengths, and how a triangle strip array turns
 * into a plain triangle list. arrayOf feeds test values to the setters and constructors, and
 * indicesOf reads the stored result back, so comparisons see what the buffer really kept. The
 * strip conversion test sets the first index, the indices and the strip lengths before it calls
 * commitDuplicate, which returns a new list and leaves the source as it was. The other tests check
 * class IDs, casts, defaults and the narrowing of values to 16 bits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "m3g/IndexBuffer.h"

namespace {

using namespace m3g;
using Ints = std::vector<int>;

midp::array<int> arrayOf(const Ints& values) {
    midp::array<int> result(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) result[static_cast<int>(i)] = values[i];
    return result;
}

Ints indicesOf(const IndexBuffer& buffer) {
    Ints result;
    for (int i = 0; i < buffer.indices.length; ++i) result.push_back(buffer.indices[i]);
    return result;
}

// An odd triangle of a strip swaps its last two corners to keep the winding. With first index 10
// and lengths 3 and 5, the second strip starts at 13 and gives (13, 14, 15), (14, 16, 15), (15,
// 16, 17). A dropped degenerate triangle still counts for the parity, so in 0 1 2 2 3 4 5 the
// fourth triangle comes out as (2, 4, 3).
TEST(TriangleStripArray, StripConversion) {
    struct Case {
        const char* name;
        // From zero up, the indices count upward from this value and the indices field below stays
        // empty.
        int firstIndex;  // -1: explicit
        Ints indices;
        Ints strips;
        Ints expected;
    };
    const Case cases[] = {
        {"implicit, one strip", 0, {}, {4}, {0, 1, 2, 1, 3, 2}},
        {"implicit, two strips", 10, {}, {3, 5}, {10, 11, 12, 13, 14, 15, 14, 16, 15, 15, 16, 17}},
        {"explicit, degenerate triangles dropped, parity kept",
         -1,
         {0, 1, 2, 2, 3, 4, 5},
         {7},
         {0, 1, 2, 2, 4, 3, 3, 4, 5}},
        {"explicit, two strips", -1, {5, 6, 7, 8, 9, 10, 11}, {3, 4}, {5, 6, 7, 8, 9, 10, 9, 11, 10}},
        {"short strips advance but yield nothing", -1, {1, 2, 3, 4, 5, 6}, {2, 1, 3}, {4, 5, 6}},
        {"strip of length 2", 0, {}, {2}, {}},
        {"no strip lengths", 0, {}, {}, {}},
        // Strip lengths past the indices: the conversion ends with the indices.
        {"explicit, lengths past the indices", -1, {0, 1, 2, 3}, {6, 3}, {0, 1, 2, 1, 3, 2}},
        {"explicit, no indices", -1, {}, {5}, {}},
        // Implicit indices past 16 bits cannot be listed: the conversion ends before them.
        {"implicit, up to the 16-bit limit", 65532, {}, {6}, {65532, 65533, 65534, 65533, 65535, 65534}},
        {"implicit, start past the limit", 70000, {}, {4}, {}},
        // Every negative first index means explicit indices, as the renderer draws it.
        {"negative first index", -5, {3, 4, 5}, {3}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleStripArray strips;
        strips.setFirstIndex(c.firstIndex);
        strips.setIndices(arrayOf(c.indices));
        strips.setStripLengths(arrayOf(c.strips));
        std::unique_ptr<IndexBuffer> list(strips.commitDuplicate());
        ASSERT_NE(list.get(), &strips);
        EXPECT_EQ(list->getM3GUniqueClassID(), 27);
        EXPECT_EQ(m3g_cast<TriangleStripArray>(list.get()), nullptr);
        EXPECT_EQ(list->primitiveType, IndexBuffer::TRIANGLES);
        EXPECT_EQ(list->firstIndex, -1);
        EXPECT_EQ(list->stripLengths.length, 0);
        EXPECT_EQ(list->primitiveCount, static_cast<int>(c.expected.size() / 3));
        EXPECT_EQ(indicesOf(*list), c.expected);
        // Nothing else holds the new list, so the unique_ptr may delete it.
        EXPECT_EQ(list->getRefCount(), 0);
        // The strip array is unchanged.
        EXPECT_EQ(strips.firstIndex, c.firstIndex);
        EXPECT_EQ(strips.stripLengths.length, static_cast<int>(c.strips.size()));
    }
}

TEST(TriangleStripArray, ConstructorsAndCasts) {
    TriangleStripArray implicit(3, arrayOf({4, 3}));
    EXPECT_EQ(implicit.getM3GUniqueClassID(), 11);
    EXPECT_EQ(implicit.primitiveType, IndexBuffer::TRIANGLES);
    EXPECT_EQ(implicit.firstIndex, 3);
    EXPECT_EQ(implicit.primitiveCount, -1);
    EXPECT_EQ(implicit.stripLengthTotal, 7);

    TriangleStripArray explicitStrips(arrayOf({9, 8, 7, 6}), arrayOf({4}));
    EXPECT_EQ(explicitStrips.firstIndex, -1);
    EXPECT_EQ(indicesOf(explicitStrips), (Ints{9, 8, 7, 6}));
    EXPECT_EQ(explicitStrips.largestIndex, 9);
    Object3D* asObject = &explicitStrips;
    EXPECT_EQ(m3g_cast<TriangleStripArray>(asObject), &explicitStrips);
    EXPECT_EQ(m3g_cast<IndexBuffer>(asObject), &explicitStrips);

    TriangleStripArray empty;
    EXPECT_EQ(empty.primitiveType, IndexBuffer::TRIANGLES);
    EXPECT_EQ(empty.firstIndex, -1);
}

TEST(IndexBuffer, StoresSixteenBitValuesAndRecordsTheLargestIndex) {
    IndexBuffer buffer;
    EXPECT_EQ(buffer.firstIndex, -1);
    EXPECT_EQ(buffer.primitiveCount, -1);
    EXPECT_EQ(buffer.primitiveType, 0);
    EXPECT_EQ(buffer.largestIndex, -1);

    // Values keep their low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. The largest index
    // is taken after this narrowing.
    buffer.setIndices(arrayOf({70000, 3, -1, 12}));
    EXPECT_EQ(indicesOf(buffer), (Ints{4464, 3, 65535, 12}));
    EXPECT_EQ(buffer.largestIndex, 65535);
    // A second call replaces the indices and works out the maximum afresh, so the earlier 65535
    // does not linger.
    buffer.setIndices(arrayOf({5, 2}));
    EXPECT_EQ(buffer.largestIndex, 5);
    // 65540 is stored as 4, and the total adds the stored lengths, 4 + 3 = 7, not the ones passed
    // in.
    buffer.setStripLengths(arrayOf({65536 + 4, 3}));
    EXPECT_EQ(buffer.stripLengths[0], 4);
    EXPECT_EQ(buffer.stripLengthTotal, 7);

    midp::array<int> out(1);
    buffer.getIndices(out);
    EXPECT_EQ(out[0], 5) << "as far as the array reaches";

    // A plain index buffer commits to itself.
    EXPECT_EQ(buffer.commitDuplicate(), &buffer);
    buffer.commit();
    EXPECT_EQ(buffer.committed, 1);
    Object3D* asObject = &buffer;
    EXPECT_EQ(m3g_cast<TriangleStripArray>(asObject), nullptr);

    IndexBuffer explicitList(IndexBuffer::TRIANGLES, 2, arrayOf({0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(explicitList.primitiveCount, 2);
    EXPECT_EQ(explicitList.firstIndex, -1);
    IndexBuffer implicitList(IndexBuffer::LINES, 4, 6);
    EXPECT_EQ(implicitList.primitiveType, IndexBuffer::LINES);
    EXPECT_EQ(implicitList.firstIndex, 6);
    EXPECT_EQ(implicitList.getM3GUniqueClassID(), 27);
}

}  // namespace

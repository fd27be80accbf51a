/*
 * Follows a vertex buffer from attaching arrays to commit and duplication. Until commit the buffer
 * holds references to the caller's arrays; commit packs them into one block of interleaved
 * records, lets the sources go and puts external views in their place. From then on the array
 * setters do nothing, but vertex data can still be changed through the views. Reference counts are
 * checked throughout, because arrays, views and blocks are shared between buffers and their
 * duplicates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "m3g/VertexBuffer.h"
#include "runtime/lang/String.h"

namespace {

using namespace m3g;

// A counted array of vertices x components filled with v * 16 + c (raw element values).
VertexArray* filledArray(int vertices, int components, int type) {
    // The array starts with a count of 0 and the buffer's setters add the reference, so a test
    // that needs it beyond the buffer must take one of its own. With up to four components the
    // values fit a signed char through vertex 7, as 7 x 16 + 3 = 115.
    auto* array = new VertexArray(vertices, components, type);
    std::vector<int> ints;
    for (int v = 0; v < vertices; ++v) {
        for (int c = 0; c < components; ++c) ints.push_back(v * 16 + c);
    }
    switch (type) {
        case VertexArray::BYTE: {
            std::vector<signed char> values(ints.begin(), ints.end());
            array->set(0, vertices, values.data());
            break;
        }
        case VertexArray::SHORT:
        // For HALF these numbers are bit patterns, not values: 16 is stored as 0x0010, a tiny
        // subnormal.
        case VertexArray::HALF: {
            std::vector<short> values(ints.begin(), ints.end());
            array->set(0, vertices, values.data());
            break;
        }
        case VertexArray::FIXED:
            array->set(0, vertices, ints.data());
            break;
        case VertexArray::FLOAT: {
            std::vector<float> values(ints.begin(), ints.end());
            array->set(0, vertices, values.data());
            break;
        }
    }
    return array;
}

// The raw bytes of vertex v of an array, read from wherever it stores them.
std::vector<unsigned char> vertexBytes(const VertexArray* array, int v) {
    // getData already includes a view's offset into its block, so the same step by stride works
    // for packed arrays and interleaved views.
    const unsigned char* start = array->getData() + v * array->stride;
    // Only the vertex's own bytes are taken; the padding or other attributes that follow within
    // the stride are left out.
    return std::vector<unsigned char>(start, start + array->getVertexDataSize());
}

TEST(VertexBuffer, CommitInterleavesIntoAlignedRecords) {
    struct Attribute {
        int components = 0, type = 0;  // type 0: absent
    };
    struct Case {
        const char* name;
        Attribute positions, normals, colors, unit0, unit1;
        // Entries of absent attributes are 0 and are not compared.
        int offsets[5];  // expected record offsets of the present attributes
        int stride;
    };
    // Records hold positions, normals, colours, unit 0 and unit 1 in that order, each padded to a
    // multiple of 4. In "halves and fixed" the positions take 8 bytes, the normals 12 up to 20,
    // the 3 colour bytes are padded to 24, and the 6 bytes of unit 1 are padded to 32, the stride.
    const Case cases[] = {
        {"quads",
         {3, VertexArray::SHORT},
         {},
         {4, VertexArray::BYTE},
         {2, VertexArray::SHORT},
         {},
         {0, 0, 8, 12, 0},
         16},
        {"models",
         {3, VertexArray::FLOAT},
         {3, VertexArray::BYTE},
         {},
         {2, VertexArray::FLOAT},
         {2, VertexArray::FLOAT},
         {0, 12, 0, 16, 24},
         32},
        {"byte positions", {3, VertexArray::BYTE}, {}, {}, {}, {}, {0, 0, 0, 0, 0}, 4},
        {"halves and fixed",
         {4, VertexArray::HALF},
         {3, VertexArray::FIXED},
         {3, VertexArray::BYTE},
         {},
         {3, VertexArray::SHORT},
         {0, 8, 20, 0, 24},
         32},
    };
    const int vertices = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexBuffer buffer;
        const Attribute* attributes[] = {&c.positions, &c.normals, &c.colors, &c.unit0, &c.unit1};
        VertexArray* sources[5] = {};
        for (int i = 0; i < 5; ++i) {
            if (attributes[i]->type)
                sources[i] = filledArray(vertices, attributes[i]->components, attributes[i]->type);
            // The test's own reference keeps the sources alive after commit drops the buffer's, so
            // their bytes can still be compared with the views. Absent attributes pass null here.
            midp::INCREF(sources[i]);
        }
        const float bias[3] = {1, 2, 3};
        const float unitBias[2] = {0.5f, 0.25f};
        buffer.setPositions(sources[0], 2.0f, bias);
        buffer.setNormals(sources[1]);
        buffer.setColors(sources[2]);
        buffer.setTexCoords(0, sources[3], 3.0f, unitBias);
        buffer.setTexCoords(1, sources[4], 4.0f, unitBias);
        buffer.setDefaultColor(0x12345678);
        ASSERT_EQ(buffer.vertexCount, vertices);

        buffer.commit();
        EXPECT_FALSE(buffer.verifyMutable());
        CommittedVertexBlock* block = buffer.getCommittedBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->size(), vertices * c.stride);
        EXPECT_EQ(buffer.vertexCount, vertices);
        EXPECT_EQ(buffer.defaultColor, 0x12345678);

        float scaleBias[4];
        // The views are fetched only after commit, since commit replaces the arrays the buffer
        // points to.
        VertexArray* views[] = {buffer.getPositions(scaleBias), buffer.normals, buffer.colors,
                                buffer.getTexCoords(0, nullptr), buffer.getTexCoords(1, nullptr)};
        // The layout is the scale followed by the biases, so index 3 is the z bias. Both belong to
        // the buffer and must come through commit unchanged, as the packed elements stay raw.
        EXPECT_EQ(scaleBias[0], 2.0f);
        EXPECT_EQ(scaleBias[3], 3.0f);
        float unitScaleBias[4];
        if (sources[4]) {
            buffer.getTexCoords(1, unitScaleBias);
            EXPECT_EQ(unitScaleBias[0], 4.0f);
            EXPECT_EQ(unitScaleBias[2], 0.25f);
        }
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            if (!sources[i]) {
                EXPECT_EQ(views[i], nullptr);
                continue;
            }
            ASSERT_NE(views[i], nullptr);
            EXPECT_NE(views[i], sources[i]);
            EXPECT_EQ(views[i]->external, 1);
            // The present views share the block's start as their data pointer and differ by
            // offset, so code that uses data without offset would read the first attribute.
            EXPECT_EQ(views[i]->data, block->bytes());
            EXPECT_EQ(views[i]->offset, c.offsets[i]);
            EXPECT_EQ(views[i]->offset % 4, 0);
            EXPECT_EQ(views[i]->stride, c.stride);
            EXPECT_EQ(views[i]->componentType, sources[i]->componentType);
            EXPECT_EQ(views[i]->componentCount, sources[i]->componentCount);
            for (int v = 0; v < vertices; ++v) {
                EXPECT_EQ(vertexBytes(views[i], v), vertexBytes(sources[i], v))
                    << "bit for bit, vertex " << v;
                // Consecutive vertices of a view lie a whole record apart, not a vertex size
                // apart.
                EXPECT_EQ(views[i]->getData() + v * c.stride, block->bytes() + v * c.stride + c.offsets[i]);
            }
            EXPECT_EQ(sources[i]->getRefCount(), 1) << "the buffer let go of the source";
            midp::DECREF(sources[i]);
        }
    }
}

TEST(VertexBuffer, ViewSetWritesIntoTheBlock) {
    VertexBuffer buffer;
    VertexArray* positions = filledArray(3, 3, VertexArray::SHORT);
    VertexArray* colors = filledArray(3, 4, VertexArray::BYTE);
    buffer.setPositions(positions, 1.0f, nullptr);
    buffer.setColors(colors);
    buffer.commit();

    // The colour bar rewrites single vertex colours after commit.
    const signed char red[] = {static_cast<signed char>(255), 0, 0, static_cast<signed char>(255)};
    buffer.colors->set(1, 1, red);
    // Three shorts are padded to 8 bytes and four colour bytes follow, so a record is 12 bytes and
    // the colour of vertex 1 sits at 12 + 8 = 20.
    const unsigned char* record = buffer.getCommittedBlock()->bytes() + 1 * 12;
    EXPECT_EQ(record[8], 255);
    EXPECT_EQ(record[9], 0);
    EXPECT_EQ(record[11], 255);
    short position[3];
    // Vertex 1 was filled with 1 x 16 + 0 = 16, and the colour write must not have spilled into
    // it.
    buffer.getPositions(nullptr)->get(1, 1, position);
    EXPECT_EQ(position[0], 16) << "the neighbouring attribute is untouched";
    // A write past the view's vertices does not reach past the block.
    buffer.colors->set(2, 5, red);
    signed char last[4];
    // Only vertex 2 is left of three, so the five requested vertices are cut to one, which also
    // keeps the read within the four bytes of red.
    buffer.colors->get(2, 1, last);
    EXPECT_EQ(static_cast<unsigned char>(last[0]), 255);
}

TEST(VertexBuffer, ArraySettersDoNothingAfterCommit) {
    VertexBuffer buffer;
    VertexArray* positions = filledArray(2, 3, VertexArray::FLOAT);
    buffer.setPositions(positions, 1.0f, nullptr);
    buffer.commit();
    VertexArray* view = buffer.getPositions(nullptr);

    auto* other = new VertexArray(2, 4, VertexArray::BYTE);
    // With this one reference held, a refused setter that still counted the array would show up as
    // 2 below.
    other->_incRef();
    buffer.setColors(other);
    buffer.setNormals(other);
    buffer.setTexCoords(0, other, 1.0f, nullptr);
    buffer.setPositions(other, 5.0f, nullptr);
    EXPECT_EQ(buffer.colors, nullptr);
    EXPECT_EQ(buffer.normals, nullptr);
    EXPECT_EQ(buffer.getTexCoords(0, nullptr), nullptr);
    // The refused call must keep the old view in place, not clear it.
    EXPECT_EQ(buffer.getPositions(nullptr), view);
    EXPECT_EQ(other->getRefCount(), 1);
    midp::DECREF(other);

    // The default colour is not part of the block, so it can still change after commit.
    buffer.setDefaultColor(0x7F00FF00);
    EXPECT_EQ(buffer.defaultColor, 0x7F00FF00);
    CommittedVertexBlock* block = buffer.getCommittedBlock();
    buffer.commit();
    EXPECT_EQ(buffer.getCommittedBlock(), block) << "a second commit does nothing";
}

TEST(VertexBuffer, CommitOfUnevenOrMissingArrays) {
    // Arrays of different vertex counts: the block holds vertexCount records, each array copies
    // what it has up to that count.
    VertexBuffer uneven;
    // The counts 4, 2 and 9 cover an array that sets the number of records, one that is too short
    // and one that is too long.
    VertexArray* positions = filledArray(4, 3, VertexArray::SHORT);
    VertexArray* colors = filledArray(2, 4, VertexArray::BYTE);
    VertexArray* coords = filledArray(9, 2, VertexArray::FLOAT);
    uneven.setPositions(positions, 1.0f, nullptr);
    uneven.setColors(colors);
    uneven.setTexCoords(1, coords, 1.0f, nullptr);
    uneven.commit();
    EXPECT_EQ(uneven.vertexCount, 4);
    // A record is 8 bytes of padded positions, 4 of colour and 8 of coordinates, 20 in all.
    EXPECT_EQ(uneven.getCommittedBlock()->size(), 4 * 20);
    // A view keeps the smaller of its source's count and the record count: 2 for the colours, 4
    // for the coordinates. Reads through the colour view therefore stop before the records that
    // had no colour to copy.
    EXPECT_EQ(uneven.colors->vertexCount, 2);
    VertexArray* coordView = uneven.getTexCoords(1, nullptr);
    EXPECT_EQ(coordView->vertexCount, 4);
    float lastCoord[2];
    coordView->get(3, 1, lastCoord);
    // The last record holds source vertex 3, whose first element is 3 x 16 = 48.
    EXPECT_EQ(lastCoord[0], 48.0f);

    // No positions: the other arrays pack from offset 0.
    VertexBuffer noPositions;
    // The colours are set first yet end up behind the normals: the layout follows the fixed
    // attribute order, not the order of the calls.
    noPositions.setColors(filledArray(3, 4, VertexArray::BYTE));
    noPositions.setNormals(filledArray(3, 3, VertexArray::SHORT));
    noPositions.commit();
    EXPECT_EQ(noPositions.getPositions(nullptr), nullptr);
    EXPECT_EQ(noPositions.normals->offset, 0);
    // Three shorts of normals take 6 bytes, padded to 8.
    EXPECT_EQ(noPositions.colors->offset, 8);
    EXPECT_EQ(noPositions.colors->stride, 12);
    signed char color[4];
    noPositions.colors->get(2, 1, color);
    EXPECT_EQ(color[0], 32);

    // No arrays at all.
    VertexBuffer empty;
    // Committing still freezes the buffer and creates a block, one of size 0, so the pointer is
    // not null here.
    empty.commit();
    EXPECT_FALSE(empty.verifyMutable());
    EXPECT_EQ(empty.getCommittedBlock()->size(), 0);
}

TEST(VertexBuffer, ADuplicateOfACommittedBufferKeepsTheBlockAlive) {
    auto* buffer = new VertexBuffer();
    // This is the buffer's only reference, which the DECREF below gives up.
    buffer->_incRef();
    buffer->setPositions(filledArray(3, 3, VertexArray::SHORT), 1.0f, nullptr);
    buffer->commit();
    Object3D* copy = buffer->duplicate();
    auto* duplicate = m3g_cast<VertexBuffer>(copy);
    ASSERT_NE(duplicate, nullptr);
    // The original goes before the views are read, so the read depends on the views holding the
    // block themselves and not through the buffer.
    midp::DECREF(buffer);
    // The duplicate shares the views; their block lives on with them.
    short position[3];
    duplicate->getPositions(nullptr)->get(2, 1, position);
    // Vertex 2, component 2 was filled with 2 x 16 + 2 = 34.
    EXPECT_EQ(position[2], 34);
    delete copy;
}

TEST(VertexBuffer, SettersScaleBiasAndVertexCount) {
    VertexBuffer buffer;
    EXPECT_EQ(buffer.vertexCount, 0);
    // The default is opaque white; the literal is unsigned, so it is cast to compare with the
    // signed field.
    EXPECT_EQ(buffer.defaultColor, static_cast<int>(0xFFFFFFFF));
    EXPECT_EQ(buffer.getSkinIndices(), nullptr);
    EXPECT_EQ(buffer.getSkinWeights(), nullptr);
    EXPECT_TRUE(buffer.verifyMutable());

    // updateVertexCount takes the first present array: positions, colours, normals, units.
    buffer.setTexCoords(1, filledArray(7, 2, VertexArray::SHORT), 1.0f, nullptr);
    // Arrays are added from the lowest rank upwards with different counts, so the change from 7 to
    // 5 to 4 shows the higher-ranked array taking over after a setter call.
    EXPECT_EQ(buffer.vertexCount, 7);
    buffer.setNormals(filledArray(5, 3, VertexArray::BYTE));
    EXPECT_EQ(buffer.vertexCount, 5);
    buffer.setColors(filledArray(4, 4, VertexArray::BYTE));
    EXPECT_EQ(buffer.vertexCount, 4);
    buffer.setColors(nullptr);
    buffer.setNormals(nullptr);
    buffer.setTexCoords(1, nullptr, 1.0f, nullptr);
    // Removing arrays recounts as well; without any array the count falls back to 0.
    EXPECT_EQ(buffer.vertexCount, 0);

    // Bias arrays shorter than the components: the missing biases are 0.
    midp::array<float> oneBias(1);
    oneBias[0] = 4.0f;
    buffer.setPositions(filledArray(2, 3, VertexArray::SHORT), 0.5f, oneBias);
    midp::array<float> scaleBias(4);
    buffer.getPositions(scaleBias);
    EXPECT_EQ(scaleBias[0], 0.5f);
    EXPECT_EQ(scaleBias[1], 4.0f);
    EXPECT_EQ(scaleBias[2], 0.0f);
    EXPECT_EQ(scaleBias[3], 0.0f);
    buffer.setTexCoords(0, filledArray(2, 2, VertexArray::SHORT), 2.0f, oneBias);
    // The buffer starts at 9 so that a bias written as 0 can be told from one never written.
    float unit[4] = {9, 9, 9, 9};
    EXPECT_NE(buffer.getTexCoords(0, unit), nullptr);
    EXPECT_EQ(unit[0], 2.0f);
    EXPECT_EQ(unit[1], 4.0f);
    EXPECT_EQ(unit[2], 0.0f);
    EXPECT_EQ(unit[3], 0.0f) << "the fourth element is 0";

    // Units other than 0 and 1 do not exist.
    float untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(buffer.getTexCoords(2, untouched), nullptr);
    EXPECT_EQ(untouched[0], 9.0f);
    VertexArray* stray = filledArray(2, 2, VertexArray::SHORT);
    // The setters below must ignore the array without counting it; this reference keeps it alive
    // and leaves 1 as the expected count.
    stray->_incRef();
    buffer.setTexCoords(-1, stray, 1.0f, nullptr);
    buffer.setTexCoords(2, stray, 1.0f, nullptr);
    EXPECT_EQ(stray->getRefCount(), 1);
    midp::DECREF(stray);
}

TEST(VertexBuffer, SettingTheSameArrayKeepsItAlive) {
    VertexBuffer buffer;
    auto* array = filledArray(2, 2, VertexArray::SHORT);
    buffer.setColors(array);
    // At this point the buffer holds the only reference. A setter that released the old array
    // before counting the new one would destroy the array it is about to store.
    buffer.setColors(array);
    buffer.setNormals(array);
    buffer.setNormals(array);
    buffer.setPositions(array, 1.0f, nullptr);
    buffer.setPositions(array, 1.0f, nullptr);
    buffer.setTexCoords(0, array, 1.0f, nullptr);
    buffer.setTexCoords(0, array, 1.0f, nullptr);
    // Four slots hold the array, one reference each; the repeated calls add nothing.
    EXPECT_EQ(array->getRefCount(), 4);
    buffer.setColors(nullptr);
    buffer.setNormals(nullptr);
    buffer.setPositions(nullptr, 1.0f, nullptr);
    // The reference left is that of texture unit 0, which the read below goes through.
    EXPECT_EQ(array->getRefCount(), 1);
    short values[2];
    buffer.getTexCoords(0, nullptr)->get(0, 1, values);
    EXPECT_EQ(values[1], 1);
}

TEST(VertexBuffer, DuplicateSharesArraysAndDescriptor) {
    VertexBuffer buffer;
    VertexArray* positions = filledArray(2, 3, VertexArray::SHORT);
    const float bias[3] = {1, 2, 3};
    buffer.setPositions(positions, 2.0f, bias);
    // The same array serves two attributes with different scales, since scale and bias belong to
    // the buffer's slot and not to the array.
    buffer.setTexCoords(1, positions, 3.0f, bias);
    buffer.setDefaultColor(0x11223344);
    buffer.userID = 21;
    Object3D* copy = buffer.duplicate();
    auto* duplicate = m3g_cast<VertexBuffer>(copy);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->userID, 21);
    float scaleBias[4];
    // Equal pointers show that the copy shares the arrays and does not clone them.
    EXPECT_EQ(duplicate->getPositions(scaleBias), positions);
    EXPECT_EQ(scaleBias[3], 3.0f);
    EXPECT_EQ(duplicate->getTexCoords(0, nullptr), nullptr);
    EXPECT_EQ(duplicate->getTexCoords(1, scaleBias), positions);
    EXPECT_EQ(scaleBias[0], 3.0f);
    EXPECT_EQ(duplicate->defaultColor, 0x11223344);
    // A duplicate of an uncommitted buffer can still be changed.
    EXPECT_TRUE(duplicate->verifyMutable());
    delete copy;

    midp::Class* descriptor = buffer.getClass();
    midp::String* name = descriptor->getName();
    EXPECT_STREQ(name->c_str(), "javax.microedition.m3g.VertexBuffer");
    // The caller owns both the name and the descriptor and has to delete them.
    delete name;
    delete descriptor;
    // Offsets go up to the next multiple of 4 and stay put if they already are one, the rounding
    // seen in the record layouts above.
    EXPECT_EQ(alignOffset(15), 16);
    EXPECT_EQ(alignOffset(16), 16);
    EXPECT_EQ(alignOffset(0), 0);
}

}  // namespace

/*
 * Exercises the byte-array and data streams, the default loops of the abstract stream classes and
 * the class descriptors. Most reading tests build a Reader over literal bytes, while writing tests
 * pass a lambda to written(), which returns the bytes that reached the sink. Expected values are
 * spelled out byte by byte, so a reader and a writer that share the same mistake cannot hide it.
 * Reference counts matter throughout: a wrapper releases the stream it wraps, so a test that looks
 * at a sink after the wrapper lets go must hold a reference of its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "StreamTestSupport.h"
#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/io/ByteArrayOutputStream.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/FileOutputStream.h"
#include "runtime/io/FileOutputStreamIPhone.h"

namespace {

using namespace streamtest;
using midp::ByteArrayInputStream;
using midp::ByteArrayOutputStream;
using midp::DataInputStream;
using midp::DataOutputStream;
using midp::String;

// A data stream over a copy of the given bytes; the bytes live as long as the fixture object.
struct Reader {
    // Must stay declared before the stream: members are initialised in declaration order, and the
    // stream is built from this array.
    midp::array<signed char> bytes;
    DataInputStream in;
    explicit Reader(const Bytes& b) : bytes(toArray(b)), in(new ByteArrayInputStream(bytes)) {}
};

// What a write through a data stream over a byte-array stream produced.
Bytes written(const std::function<bool(DataOutputStream&)>& write) {
    auto* sink = new ByteArrayOutputStream();
    // This reference keeps the sink alive when the inner block destroys the wrapper, so its bytes
    // can still be collected below. It is given back once they are copied.
    sink->_incRef();
    bool ok;
    {
        DataOutputStream out(sink);
        ok = write(out);
    }
    EXPECT_TRUE(ok);
    Bytes result = toBytes(sink->toByteArray());
    midp::DECREF(sink);
    return result;
}

TEST(DataInputStream, BigEndianReaders) {
    {
        // The same two bytes are read three ways. FF FE is -2 as a signed short and 65534
        // unsigned, and readChar sides with the signed reading.
        Reader r({0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE});
        EXPECT_EQ(r.in.readShort(), -2);
        EXPECT_EQ(r.in.readUnsignedShort(), 65534);
        EXPECT_EQ(r.in.readChar(), -2);
    }
    {
        // Sixteen bytes: four for the int, four for the float (3F800000 is 1.0f) and eight for the
        // long, whose high word 1 and low word 2 make 4294967296 + 2.
        Reader r({0x80, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2});
        EXPECT_EQ(r.in.readInt(), INT_MIN);
        EXPECT_EQ(r.in.readFloat(), 1.0f);
        EXPECT_EQ(r.in.readLong(), 4294967298LL);
        // Consuming exactly the last byte is not the end of data; the flag needs a read that finds
        // a byte missing.
        EXPECT_FALSE(r.in.eof);
        EXPECT_EQ(r.in.available(), 0);
    }
    {
        // 0x80 comes first as a signed and then as an unsigned byte. The 2 checks that a boolean
        // is true for a nonzero byte, not just for 1.
        Reader r({0x80, 0x80, 0x00, 0x02, 0x7F});
        EXPECT_EQ(r.in.readByte(), -128);
        EXPECT_EQ(r.in.readUnsignedByte(), 128);
        EXPECT_FALSE(r.in.readBoolean());
        EXPECT_TRUE(r.in.readBoolean());
        EXPECT_EQ(r.in.readByte(), 127);
        EXPECT_FALSE(r.in.eof);
    }
}

TEST(DataInputStream, ReadUTF) {
    Reader empty({0x00, 0x00});
    EXPECT_EQ(empty.in.readUTF(), nullptr) << "a zero count gives no string at all";

    Reader abc({0x00, 0x03, 0x61, 0x62, 0x63});
    std::unique_ptr<String> s(abc.in.readUTF());
    EXPECT_EQ(text(s.get()), "abc");
    // The string comes back with no references, so the caller owns it and the unique_ptr may
    // delete it directly.
    EXPECT_EQ(s->getRefCount(), 0);
    EXPECT_FALSE(abc.in.eof);

    // Bytes are taken as they are, without decoding; missing ones read as 0 and set the flag.
    Reader shortText({0x00, 0x04, 0xC3, 0xA9});
    std::unique_ptr<String> partial(shortText.in.readUTF());
    ASSERT_NE(partial, nullptr);
    // The length follows the count in the prefix, 4, and not the two bytes that were there.
    ASSERT_EQ(partial->length(), 4);
    EXPECT_EQ(static_cast<unsigned char>(partial->charAt(0)), 0xC3);
    EXPECT_EQ(static_cast<unsigned char>(partial->charAt(1)), 0xA9);
    EXPECT_EQ(partial->charAt(2), 0);
    EXPECT_EQ(partial->charAt(3), 0);
    EXPECT_TRUE(shortText.in.eof);
}

TEST(DataInputStream, EndOfDataRules) {
    Reader r({0x12, 0x34});
    // 12 and 34 land in the two top bytes, as they would in a complete value.
    EXPECT_EQ(r.in.readInt(), 0x12340000) << "a short value is assembled with zeros for the missing bytes";
    EXPECT_TRUE(r.in.eof);
    // A byte past the end reads as -1, which a real 0xFF byte would give too, so only the flag
    // tells the two apart.
    EXPECT_EQ(r.in.readByte(), -1);
    EXPECT_EQ(r.in.readUnsignedByte(), 255);
    // No mark was set, so reset goes back to the first byte.
    r.in.reset();
    EXPECT_EQ(r.in.readByte(), 0x12);
    EXPECT_TRUE(r.in.eof) << "the flag stays set for the life of the stream";

    // The forwarding operations never set the flag, even at the end.
    Reader f({0x01});
    // Only one byte is there, and the result is the number really skipped.
    EXPECT_EQ(f.in.skip(5), 1);
    EXPECT_EQ(f.in.read(), -1);
    signed char buffer[4];
    EXPECT_EQ(f.in.read(buffer, 4), 0);
    EXPECT_EQ(f.in.available(), 0);
    EXPECT_FALSE(f.in.eof);
    // A single byte at the end sets it, as does a block that comes up short.
    EXPECT_EQ(f.in.readByte(), -1);
    EXPECT_TRUE(f.in.eof);

    Reader block({0x01, 0x02});
    signed char four[4] = {9, 9, 9, 9};
    // Two of the four bytes asked for exist: they are stored, and the shortfall shows only in the
    // flag, as the test takes no result from the call.
    block.in.readFully(four, 4);
    EXPECT_TRUE(block.in.eof);
    EXPECT_EQ(four[0], 1);
    EXPECT_EQ(four[1], 2);

    Reader nothing({});
    nothing.in.readFully(four, 0);
    EXPECT_FALSE(nothing.in.eof) << "reading zero bytes is not the end";
}

TEST(DataInputStream, ReadFullyGathersPartialReads) {
    // A stream that hands out at most two bytes per block read.
    struct Trickle : public midp::InputStream {
        int next = 0;
        int read() override { return next < 10 ? next++ : -1; }
        // Capping the length forces the caller to loop: seven bytes need at least four calls, of
        // 2, 2, 2 and 1. The base class loop then fetches the bytes through read().
        int read(signed char* b, int len) override { return InputStream::read(b, len < 2 ? len : 2); }
        using InputStream::read;
    };
    DataInputStream in(new Trickle());
    midp::array<signed char> buffer(8);
    // Writing starts at index 1, so element 0 keeps its initial zero and the source values 0 to 6
    // fill elements 1 to 7.
    in.readFully(buffer, 1, 7);
    EXPECT_FALSE(in.eof);
    EXPECT_EQ(toBytes(buffer), (Bytes{0, 0, 1, 2, 3, 4, 5, 6}));
    // The source goes on with 7, 8 and 9 and then reports its end, which also shows that readFully
    // took no byte beyond the seven.
    EXPECT_EQ(in.readInt(), 0x07080900) << "three bytes left, the fourth reads as 0";
    EXPECT_TRUE(in.eof);
}

TEST(DataOutputStream, EncodingsByteExact) {
    // Each case runs on a new sink, so the expected bytes are the complete output. The strings
    // made with new have no holder, and writeUTF deletes them. A null string and an empty one
    // encode alike, as a zero count.
    struct Case {
        const char* what;
        std::function<bool(DataOutputStream&)> write;
        Bytes expected;
    } cases[] = {
        {"writeInt 1", [](DataOutputStream& o) { return o.writeInt(1); }, {0, 0, 0, 1}},
        {"writeInt min", [](DataOutputStream& o) { return o.writeInt(INT_MIN); }, {0x80, 0, 0, 0}},
        {"writeUnsignedInt",
         [](DataOutputStream& o) { return o.writeUnsignedInt(0xDEADBEEF); },
         {0xDE, 0xAD, 0xBE, 0xEF}},
        {"writeShort -2", [](DataOutputStream& o) { return o.writeShort(-2); }, {0xFF, 0xFE}},
        {"writeUnsignedShort", [](DataOutputStream& o) { return o.writeUnsignedShort(65534); }, {0xFF, 0xFE}},
        {"writeChar", [](DataOutputStream& o) { return o.writeChar(0x0102); }, {0x01, 0x02}},
        {"writeFloat 1.0", [](DataOutputStream& o) { return o.writeFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"writeLong",
         [](DataOutputStream& o) { return o.writeLong(4294967298LL); },
         {0, 0, 0, 1, 0, 0, 0, 2}},
        {"writeLong -1", [](DataOutputStream& o) { return o.writeLong(-1); }, Bytes(8, 0xFF)},
        {"writeBoolean",
         [](DataOutputStream& o) { return o.writeBoolean(true) && o.writeBoolean(false); },
         {1, 0}},
        {"writeByte", [](DataOutputStream& o) { return o.writeByte(0xAB); }, {0xAB}},
        {"writeUnsignedByte", [](DataOutputStream& o) { return o.writeUnsignedByte(200); }, {200}},
        {"writeUTF null", [](DataOutputStream& o) { return o.writeUTF(nullptr); }, {0, 0}},
        {"writeUTF abc",
         [](DataOutputStream& o) { return o.writeUTF(new String("abc")); },
         {0, 3, 0x61, 0x62, 0x63}},
        {"writeUTF empty", [](DataOutputStream& o) { return o.writeUTF(new String("")); }, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.write), c.expected) << c.what;
}

TEST(DataOutputStream, RoundTripThroughDataInputStream) {
    // The chain of && stops at the first write that fails, and written() then reports it. The
    // reads below must follow in the same order with matching widths, since the bytes carry no
    // type information.
    Bytes bytes = written([](DataOutputStream& o) {
        String held("hello");
        held._incRef();  // held by this frame, so the call must not delete it
        return o.writeInt(-123456789) && o.writeShort(-300) && o.writeUnsignedShort(60000) &&
               o.writeFloat(-2.5f) && o.writeLong(-9876543210LL) && o.writeBoolean(true) &&
               o.writeByte(0xF0) && o.writeUTF(&held) && o.writeUTF(nullptr) && o.writeChar(-7);
    });
    Reader r(bytes);
    EXPECT_EQ(r.in.readInt(), -123456789);
    EXPECT_EQ(r.in.readShort(), -300);
    EXPECT_EQ(r.in.readUnsignedShort(), 60000);
    EXPECT_EQ(r.in.readFloat(), -2.5f);
    EXPECT_EQ(r.in.readLong(), -9876543210LL);
    EXPECT_TRUE(r.in.readBoolean());
    // The cast is needed because readByte is signed: F0 comes back as -16, not 240.
    EXPECT_EQ(r.in.readByte(), static_cast<signed char>(0xF0));
    std::unique_ptr<String> s(r.in.readUTF());
    EXPECT_EQ(text(s.get()), "hello");
    // The null string was written as a zero count, which reads back as null, so an empty string
    // would not survive a round trip as an object.
    EXPECT_EQ(r.in.readUTF(), nullptr);
    EXPECT_EQ(r.in.readChar(), -7);
    EXPECT_FALSE(r.in.eof);
    EXPECT_EQ(r.in.available(), 0);
}

TEST(DataOutputStream, WriteUTFRefusesMoreThan65535Bytes) {
    std::string longest(65535, 'x');
    Bytes ok = written([&](DataOutputStream& o) { return o.writeUTF(new String(longest.c_str())); });
    // Two count bytes plus 65535 characters. The count FF FF is the largest that two bytes can
    // hold.
    ASSERT_EQ(ok.size(), 65537u);
    EXPECT_EQ(ok[0], 0xFF);
    EXPECT_EQ(ok[1], 0xFF);

    // No extra reference is taken here: the sink belongs to the wrapper, which lives to the end of
    // the test, so reading its count below is valid.
    auto* sink = new ByteArrayOutputStream();
    DataOutputStream out(sink);
    std::string tooLong(65536, 'x');
    EXPECT_FALSE(out.writeUTF(new String(tooLong.c_str())));  // the fresh string is deleted (leak check)
    EXPECT_EQ(sink->count, 0) << "nothing of a refused string is written";
    // The stream is still usable after the refusal. This string lives on the stack, so its own
    // reference is what stops the call from deleting it.
    String held("kept");
    held._incRef();
    EXPECT_TRUE(out.writeUTF(&held));
    EXPECT_EQ(held.getRefCount(), 1) << "a held string survives the call";
}

TEST(DataOutputStream, WithoutAStreamEveryWriteFails) {
    auto* sink = new ByteArrayOutputStream();
    // One reference for the test and one for the wrapper make the two expected below. Without the
    // test's own, close would destroy the sink that is examined afterwards.
    sink->_incRef();
    DataOutputStream out(sink);
    EXPECT_EQ(sink->getRefCount(), 2);
    EXPECT_TRUE(out.close());
    // The cleared pointer is what the following writes run into: each must return false without
    // touching a stream, even a null string, which would otherwise write two zero bytes.
    EXPECT_EQ(out.out, nullptr);
    EXPECT_EQ(sink->getRefCount(), 1) << "close releases the wrapped stream";
    midp::array<signed char> a(3);
    EXPECT_FALSE(out.writeInt(1));
    EXPECT_FALSE(out.writeByte(1));
    EXPECT_FALSE(out.writeFloat(1));
    EXPECT_FALSE(out.writeUTF(nullptr));
    EXPECT_FALSE(out.write(a));
    EXPECT_FALSE(out.write(a, 0, 3));
    EXPECT_FALSE(out.close()) << "a second close fails";
    EXPECT_EQ(sink->count, 0);
    midp::DECREF(sink);

    // A wrapper built on null behaves like one that has been closed.
    DataOutputStream none(nullptr);
    EXPECT_FALSE(none.writeShort(1));
    EXPECT_FALSE(none.close());
}

TEST(DataStreams, WrapperOwnsAFreshStream) {
    // The usual pattern: wrap a new stream at once and release only the wrapper.
    struct Counted : public ByteArrayInputStream {
        int* destroyed;
        Counted(int* d) : ByteArrayInputStream(nullptr, 0), destroyed(d) {}
        ~Counted() override { ++*destroyed; }
    };
    int destroyed = 0;
    auto* in = new DataInputStream(new Counted(&destroyed));
    // The wrapper's only reference, so the DECREF below deletes it, and the wrapped stream goes
    // with it. Closing an input wrapper does not release its stream, unlike closing a
    // DataOutputStream.
    in->_incRef();
    in->close();
    EXPECT_EQ(destroyed, 0) << "close keeps the wrapped stream";
    midp::DECREF(in);
    EXPECT_EQ(destroyed, 1);
}

TEST(ByteArrayInputStream, EndMarkResetAndSkip) {
    midp::array<signed char> bytes = toArray({10, 20, 30, 40, 50});
    ByteArrayInputStream in(bytes);
    EXPECT_EQ(in.available(), 5);
    EXPECT_TRUE(in.markSupported());
    EXPECT_EQ(in.read(), 10);
    // Marks position 1. Skipping two leads to position 3, the block read takes 40 and 50, and the
    // later reset returns to the 20. The argument 0 does not limit how far reading may go before
    // that reset.
    in.mark(0);
    EXPECT_EQ(in.skip(2), 2);
    signed char buffer[8] = {};
    EXPECT_EQ(in.read(buffer, 8), 2) << "a block read gives what is left";
    EXPECT_EQ(buffer[0], 40);
    EXPECT_EQ(in.read(), -1);
    EXPECT_EQ(in.read(buffer, 4), 0) << "at the end a block read gives 0, never -1";
    EXPECT_EQ(in.skip(4), 0);
    EXPECT_EQ(in.available(), 0);
    in.reset();
    EXPECT_EQ(in.read(), 20);
    // Negative counts are treated as nothing to do, not as a move backwards or an error.
    EXPECT_EQ(in.skip(-3), 0);
    EXPECT_EQ(in.read(buffer, -1), 0);
}

TEST(ByteArrayInputStream, WindowIsClampedToTheArray) {
    midp::array<signed char> bytes = toArray({1, 2, 3, 4});
    // Offset and length are clamped separately. Offset -3 becomes 0 but the length stays 2, giving
    // {1, 2}, while 2, 10 is cut to the two bytes left. An offset at or past the end, or a
    // negative length, gives an empty window.
    struct Case {
        int offset, length;
        Bytes expected;
    } cases[] = {
        {1, 2, {2, 3}}, {2, 10, {3, 4}}, {-3, 2, {1, 2}}, {10, 2, {}}, {0, -1, {}}, {4, 1, {}},
    };
    for (const Case& c : cases) {
        ByteArrayInputStream in(bytes, c.offset, c.length);
        Bytes got;
        for (int b; (b = in.read()) != -1;) got.push_back(static_cast<unsigned char>(b));
        EXPECT_EQ(got, c.expected) << "window " << c.offset << ", " << c.length;
    }
    midp::array<signed char> none;
    ByteArrayInputStream empty(none, 0, 5);
    EXPECT_EQ(empty.available(), 0);
    EXPECT_EQ(empty.read(), -1);
}

TEST(ByteArrayOutputStream, GrowthAndToByteArray) {
    ByteArrayOutputStream out;
    EXPECT_EQ(out.buf.length, 32);
    EXPECT_EQ(out.toByteArray().length, 0);
    // Counts how many writes leave each buffer size. Writes 1 to 32 fit in 32 bytes, the 33rd
    // doubles to 64, which lasts through the 64th, and the 65th doubles again.
    int seen32 = 0, seen64 = 0;
    for (int i = 0; i < 65; ++i) {
        EXPECT_TRUE(out.write(static_cast<unsigned char>(i)));
        seen32 += out.buf.length == 32;
        seen64 += out.buf.length == 64;
    }
    EXPECT_EQ(seen32, 32);
    EXPECT_EQ(seen64, 32);
    EXPECT_EQ(out.buf.length, 128) << "single bytes double the buffer: 32, 64, 128";
    midp::array<signed char> copy = out.toByteArray();
    ASSERT_EQ(copy.length, 65);
    EXPECT_EQ(copy[64], 64);
    // The result must be separate storage, so that later writes to the stream cannot alter it.
    EXPECT_NE(copy.elements(), out.buf.elements());

    ByteArrayOutputStream block;
    unsigned char hundred[100] = {};
    hundred[99] = 7;
    EXPECT_TRUE(block.write(hundred, 100));
    EXPECT_EQ(block.buf.length, 100) << "a block grows the buffer to exactly the size needed";
    EXPECT_EQ(block.toByteArray()[99], 7);
    // A negative length is refused and leaves the count as it was.
    EXPECT_FALSE(block.write(hundred, -1));
    EXPECT_EQ(block.count, 100);

    // Doubling alone would never leave a capacity of 0, so the first write has to make room for
    // one byte. From there it goes through 2 to 4 as three bytes arrive.
    ByteArrayOutputStream zero(0);
    EXPECT_EQ(zero.buf.length, 0);
    zero.write(1);
    EXPECT_EQ(zero.buf.length, 1);
    zero.write(2);
    zero.write(3);
    EXPECT_EQ(zero.buf.length, 4);
    // A request the buffer already meets changes nothing; a larger one sets exactly the size asked
    // for, 9 and not 16.
    zero.ensureCapacity(3);
    EXPECT_EQ(zero.buf.length, 4);
    zero.ensureCapacity(9);
    EXPECT_EQ(zero.buf.length, 9);
    EXPECT_EQ(toBytes(zero.toByteArray()), (Bytes{1, 2, 3}));
    EXPECT_TRUE(zero.close());
    EXPECT_TRUE(zero.write(4)) << "closing a byte-array stream changes nothing";
}

TEST(ByteArrayOutputStream, SizesBeyondTheLargestArrayAreRefused) {
    // One byte held plus INT_MAX more wraps a 32-bit size to a negative capacity; the old buffer
    // then took the whole block.
    ByteArrayOutputStream out;
    ASSERT_TRUE(out.write(0x11));
    // A single byte stands behind a claimed length of INT_MAX, so the refusal must come before any
    // copying starts.
    unsigned char source = 0;
    // The refusal prints a message, which is captured here and only checked for being there, not
    // for its wording.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(out.write(&source, INT_MAX));
    // The 1LL makes the sum 64 bits wide. In plain int it would overflow before the call could
    // judge it.
    EXPECT_FALSE(out.ensureCapacity(1LL + INT_MAX));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(out.buf.length, 32);
    EXPECT_EQ(toBytes(out.toByteArray()), (Bytes{0x11}));
}

// A minimal input stream over a few bytes, to exercise the default loops.
struct Source : public midp::InputStream {
    Bytes bytes;
    size_t next = 0;
    explicit Source(Bytes b) : bytes(std::move(b)) {}
    // The bytes are unsigned, so 0xFF is returned as 255 and cannot be taken for the -1 at the
    // end.
    int read() override { return next < bytes.size() ? bytes[next++] : -1; }
    using InputStream::read;
};

// A minimal output stream that records bytes and can refuse one value.
struct Sink : public midp::OutputStream {
    Bytes bytes;
    // An int, so that the default of -1 equals no byte value and nothing is refused.
    int refuse = -1;
    bool write(unsigned char b) override {
        if (b == refuse) return false;
        bytes.push_back(b);
        return true;
    }
    using OutputStream::write;
};

TEST(AbstractStreams, DefaultLoops) {
    Source none({});
    signed char buffer[8];
    // At the end the default block read gives -1, whereas ByteArrayInputStream gives 0. A request
    // for zero bytes gives 0 even there.
    EXPECT_EQ(none.read(buffer, 4), -1);
    EXPECT_EQ(none.read(buffer, 0), 0);
    Source three({1, 2, 3});
    EXPECT_EQ(three.read(buffer, 8), 3);
    EXPECT_EQ(buffer[2], 3);
    Source five({1, 2, 3, 4, 5});
    EXPECT_EQ(five.skip(2), 2);
    // Five bytes less the two already skipped leave three, and the result says so.
    EXPECT_EQ(five.skip(9), 3);
    EXPECT_EQ(five.skip(0), 0);
    EXPECT_EQ(five.available(), 0);
    EXPECT_FALSE(five.markSupported());
    midp::array<signed char> empty;
    Source one({9});
    EXPECT_EQ(one.read(empty), 0) << "an empty array reads nothing";
    midp::array<signed char> a(2);
    EXPECT_EQ(one.read(a, 1, 1), 1);
    EXPECT_EQ(a[1], 9);

    midp::array<signed char> data = toArray({1, 2, 3});
    Sink sink;
    EXPECT_TRUE(sink.write(data, 0, 3));
    EXPECT_FALSE(sink.write(data, 1, 3)) << "a range past the end writes nothing";
    EXPECT_FALSE(sink.write(data, -1, 1));
    EXPECT_FALSE(sink.write(data, 0, -1));
    // An empty range that starts right at the end is still valid.
    EXPECT_TRUE(sink.write(data, 3, 0));
    EXPECT_EQ(sink.bytes, (Bytes{1, 2, 3}));
    sink.refuse = 2;
    EXPECT_FALSE(sink.write(data));
    // The first three bytes are from the earlier successful write. The second pass adds 1 and 3,
    // drops the refused 2 and returns false although later bytes went through.
    EXPECT_EQ(sink.bytes, (Bytes{1, 2, 3, 1, 3})) << "the loop carries on after a failed byte";
    EXPECT_FALSE(sink.write("\x01\x02", 2));
    EXPECT_TRUE(sink.close());
    EXPECT_EQ(midp::OutputStream::getResourceAsStream(nullptr), nullptr);
}

TEST(Streams, ClassNames) {
    midp::array<signed char> bytes(1);
    // Built ahead of the table so that the array stays in scope until the loop has deleted the
    // stream.
    auto* bin = new ByteArrayInputStream(bytes);
    // Source and Sink do not name themselves, so they report the base class names. The file input
    // stream also reports the plain InputStream name, and a path that cannot be opened does not
    // prevent asking for it.
    struct Case {
        midp::Object* object;
        const char* name;
    } cases[] = {
        {new Source({}), "java.io.InputStream"},
        {new Sink(), "java.io.OutputStream"},
        {bin, "java.io.ByteArrayInputStream"},
        {new ByteArrayOutputStream(), "java.io.ByteArrayOutputStream"},
        {new DataInputStream(nullptr), "java.io.DataInputStream"},
        {new DataOutputStream(nullptr), "java.io.DataOutputStream"},
        {new midp::FileOutputStream(nullptr), "java.io.FileOutputStream"},
        {new midp::FileInputStreamIPhone("/nonexistent/file"), "java.io.InputStream"},
    };
    for (const Case& c : cases) {
        midp::Class* cls = c.object->getClass();
        // Holds the descriptor while it is used and pairs with the DECREF below. The name is a new
        // string that the caller must delete, hence the unique_ptr.
        cls->_incRef();
        std::unique_ptr<String> name(cls->getName());
        EXPECT_EQ(text(name.get()), c.name);
        EXPECT_EQ(cls->newInstance(), nullptr);
        midp::DECREF(cls);
        delete c.object;
    }
}

}  // namespace

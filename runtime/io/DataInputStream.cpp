/*
 * Decodes typed values from a wrapped stream. Numbers of several bytes go through readBigEndian,
 * which fills a small buffer with readFully, while single bytes go through readByte. Both routes
 * end in the forwarding read methods, but only readByte and readFully set eof. Nothing here clears
 * it, not even reset, so one test after a run of reads covers them all.
 */
#include "runtime/io/DataInputStream.h"

#include <bit>
#include <cstdint>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(DataInputStream, "java.io.DataInputStream", nullptr)

DataInputStream::DataInputStream(InputStream* stream) {
    assignRef(in, stream);
}

DataInputStream::~DataInputStream() {
    releaseRef(in);
}

Class* DataInputStream::getClass() {
    return new DataInputStreamClass();
}

int DataInputStream::available() const {
    return in ? in->available() : 0;
}

void DataInputStream::close() {
    if (in) in->close();
}

void DataInputStream::mark(int readLimit) {
    if (in) in->mark(readLimit);
}

bool DataInputStream::markSupported() const {
    return in && in->markSupported();
}

int DataInputStream::read() {
    return in ? in->read() : -1;
}

int DataInputStream::read(signed char* b, int len) {
    return in ? in->read(b, len) : -1;
}

void DataInputStream::reset() {
    if (in) in->reset();
}

int DataInputStream::skip(long n) {
    return in ? in->skip(n) : 0;
}

std::string DataInputStream::failure() const {
    return in ? in->failure() : std::string();
}

signed char DataInputStream::readByte() {
    int c = read();
    // At the end of data the returned value is -1, which readBoolean turns into true and
    // readUnsignedByte into 255, so eof has to be tested.
    if (c == -1) eof = true;
    return static_cast<signed char>(c);
}

bool DataInputStream::readBoolean() {
    return readByte() != 0;
}

int DataInputStream::readUnsignedByte() {
    return readByte() & 0xFF;
}

void DataInputStream::readFully(signed char* b, int len) {
    int done = 0;
    while (done < len) {
        int n = read(b + done, len - done);
        // Wrapped streams differ at their end: a byte array stream gives 0, a file stream -1.
        // Stopping on 0 also keeps the loop from running forever.
        if (n <= 0) {
            eof = true;
            return;
        }
        done += n;
    }
}

void DataInputStream::readFully(array<signed char>& b, int offset, int len) {
    if (len <= 0) return;
    readFully(b.elements() + offset, len);
}

void DataInputStream::readFully(array<signed char>& b) {
    readFully(b, 0, b.length);
}

template <int N>
unsigned long long DataInputStream::readBigEndian() {
    // Zeroed because readFully may stop early: if only 0x12 arrives for a short, the value is
    // 0x1200.
    signed char scratch[N] = {};
    readFully(scratch, N);
    unsigned long long value = 0;
    // Without the unsigned cast, a byte such as 0xFF would be sign-extended and overwrite the
    // higher bytes already assembled.
    for (int i = 0; i < N; ++i) value = value << 8 | static_cast<unsigned char>(scratch[i]);
    return value;
}

short DataInputStream::readShort() {
    return static_cast<short>(readBigEndian<2>());
}

int DataInputStream::readUnsignedShort() {
    return static_cast<int>(readBigEndian<2>());
}

short DataInputStream::readChar() {
    return readShort();
}

int DataInputStream::readInt() {
    return static_cast<int>(static_cast<std::uint32_t>(readBigEndian<4>()));
}

float DataInputStream::readFloat() {
    // Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0.
    return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian<4>()));
}

long long DataInputStream::readLong() {
    return static_cast<long long>(readBigEndian<8>());
}

String* DataInputStream::readUTF() {
    int n = readUnsignedShort();
    // A stored count of 0 and a count that never arrived both give null; the second also sets eof.
    if (n == 0) return nullptr;
    array<signed char> bytes(n);
    readFully(bytes, 0, n);
    return new String(bytes, 0, n);
}

}  // namespace midp

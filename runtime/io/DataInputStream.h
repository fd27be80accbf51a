#pragma once

#include "runtime/io/InputStream.h"

namespace midp {

class String;

MIDP_DECLARE_CLASS_DESCRIPTOR(DataInputStream);

// Reads big-endian values from the stream it wraps. When the data runs out the end-of-data flag
// is set and stays set; a value read short is assembled with 0 in place of the missing bytes.
// Callers test the flag (and available()) before trusting what they read.
class DataInputStream : public InputStream {
public:
    InputStream* in = nullptr;  // the wrapped stream, one counted reference
    bool eof = false;           // the end-of-data flag

    // Wraps the stream and takes a reference to it. A null stream reads as an empty one.
    explicit DataInputStream(InputStream* stream);
    ~DataInputStream() override;

    Class* getClass() override;

    // These forward to the wrapped stream and never touch the end-of-data flag.
    int available() const override;
    // Closes the wrapped stream, which stays held until this stream is destroyed.
    void close() override;
    void mark(int readLimit) override;
    bool markSupported() const override;
    int read() override;
    int read(signed char* b, int len) override;
    void reset() override;
    int skip(long n) override;
    std::string failure() const override;
    using InputStream::read;

    signed char readByte();
    bool readBoolean();
    int readUnsignedByte();
    short readShort();
    int readUnsignedShort();
    short readChar();
    int readInt();
    float readFloat();
    long long readLong();
    // A 16-bit byte count n, then n bytes taken as 8-bit characters: a new string, or null when n
    // is 0. Bytes that did not arrive read as 0.
    String* readUTF();

    // Reads until len bytes arrived; a read that gives 0 or less sets the flag and stops.
    void readFully(signed char* b, int len);
    // The same into the array from offset on; the caller keeps the range inside the array.
    void readFully(array<signed char>& b, int offset, int len);
    void readFully(array<signed char>& b);

    void verifyStream() const {}

private:
    // Fills a zeroed scratch buffer of N bytes and returns it as a big-endian unsigned value.
    template <int N>
    unsigned long long readBigEndian();
};

}  // namespace midp

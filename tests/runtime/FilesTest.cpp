/*
 * Checks resource lookup and the file streams against real files in a temporary folder. One
 * fixture serves under two names, for lookups and for streams; the tests put files in its resource
 * or data folder, run the code on them and compare bytes, return values and printed text. Reading
 * covers the end of a file, mark and reset, and size bounds. Writing covers plain truncation and
 * the replace mode, whose new content takes the old file's place only at a successful close.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "TempFolder.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/FileOutputStream.h"
#include "runtime/io/FileOutputStreamIPhone.h"

namespace {

using namespace streamtest;
using midp::FileInputStreamIPhone;
using midp::FileOutputStreamIPhone;
using midp::FileSystem;
using midp::String;

using FileLookup = TempFolderTest;
using FileStreams = TempFolderTest;

// The whole content of a lookup result, or nullopt for null; releases the stream.
std::optional<Bytes> readAll(midp::InputStream* in) {
    // Keeps a missing file (nullopt) apart from an empty one, which gives an empty Bytes.
    if (!in) return std::nullopt;
    // This is the reference that the DECREF below gives back.
    in->_incRef();
    Bytes bytes;
    // The result must stay an int until it is compared: a byte 0xFF reads as 255, while -1 marks
    // the end.
    for (int b; (b = in->read()) != -1;) bytes.push_back(static_cast<unsigned char>(b));
    midp::DECREF(in);
    return bytes;
}

// The line that a block read prints when it starts at the end of the file; len is the length asked
// for, even 0.
std::string endMessage(int len) {
    return "FileInputStreamIPhone::read(.,.) --- (-1), b: ?, len: " + std::to_string(len) + " \n";
}

TEST_F(FileLookup, ResourceFolderFirstThenDataFolder) {
    // Every case has a file name of its own, because the files of earlier cases stay in the folder
    // while the loop runs.
    struct Case {
        const char* name;
        std::optional<Bytes> inRes, inData, expected;
    } cases[] = {
        {"both", Bytes{1}, Bytes{2}, Bytes{1}},         {"resonly", Bytes{3, 4}, std::nullopt, Bytes{3, 4}},
        {"dataonly", std::nullopt, Bytes{5}, Bytes{5}}, {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"empty", Bytes{}, std::nullopt, Bytes{}},
    };
    for (const Case& c : cases) {
        if (c.inRes) put(res(c.name), *c.inRes);
        if (c.inData) put(data(c.name), *c.inData);
        // The capture spans both the lookup and the byte-by-byte read to the end, so neither may
        // print.
        testing::internal::CaptureStdout();
        std::optional<Bytes> got = readAll(midp::Class::getResourceAsStream(new String(c.name)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a lookup prints nothing";
        EXPECT_EQ(got, c.expected) << c.name;
    }
    EXPECT_EQ(midp::Class::getResourceAsStream(nullptr), nullptr);
}

TEST_F(FileLookup, PathHelpers) {
    put(res("a.bin"), {1});
    String name("a.bin");
    // The returned path is a new String that the caller must delete, hence the unique_ptr.
    std::unique_ptr<String> asset(FileInputStreamIPhone::getPathToAssetFile(&name));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(text(asset.get()), res("a.bin"));
    String missing("b.bin");
    EXPECT_EQ(FileInputStreamIPhone::getPathToAssetFile(&missing), nullptr);
    std::unique_ptr<String> persistent(FileOutputStreamIPhone::getPathToPersistantFile(&missing));
    EXPECT_EQ(text(persistent.get()), data("b.bin"))
        << "the data path is built whether the file exists or not";
    EXPECT_EQ(name.getRefCount(), 0) << "the helpers neither hold nor release the name";
}

TEST(FileFolders, WorkingDirectoryIsReadOnce) {
    // Each ctest case is a process of its own, so changing its directory disturbs no other test.
    namespace fs = std::filesystem;
    fs::path previous = fs::current_path();
    testsupport::TempDir a("cwd-a");
    testsupport::TempDir b("cwd-b");
    ASSERT_TRUE(a.made());
    ASSERT_TRUE(b.made());
    fs::current_path(a.path());
    // Read back from the system rather than taken from a.path(), since the current directory comes
    // with symbolic links resolved and may be spelled differently.
    std::string cwd = fs::current_path().string();
    // Must follow the move into a and come before the first prefix is asked for, so that a is the
    // directory that gets remembered. The later move to b then changes neither prefix.
    midp::test::setBaseFolder(nullptr);
    EXPECT_EQ(FileSystem::resourcePrefix(), cwd + "/app/native/res/");
    fs::current_path(b.path());
    EXPECT_EQ(FileSystem::resourcePrefix(), cwd + "/app/native/res/");
    EXPECT_EQ(FileSystem::dataPrefix(), cwd + "/data/");
    fs::current_path(previous);
}

// An empty file is a successful open with nothing to read, unlike a missing one. Only the block
// read prints the end message.
TEST_F(FileStreams, EmptyFile) {
    put(res("empty"), {});
    FileInputStreamIPhone in(res("empty").c_str());
    ASSERT_TRUE(in.loadSuccessful());
    EXPECT_EQ(in.size, 0);
    EXPECT_EQ(in.available(), 0);
    EXPECT_EQ(in.read(), -1);
    EXPECT_TRUE(in.eof);
    signed char buffer[4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(in.read(buffer, 4), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), endMessage(4));
}

// Of six bytes one is read and one skipped, which leaves four for a block of ten. That short read
// already sets eof but prints nothing; the message comes with the next block read, and there even
// a length of 0 returns -1.
TEST_F(FileStreams, ShortBlockReadThenEnd) {
    put(res("four"), {1, 2, 3, 4, 5, 6});
    FileInputStreamIPhone in(res("four").c_str());
    EXPECT_EQ(in.size, 6);
    EXPECT_EQ(in.read(), 1);
    EXPECT_EQ(in.skip(1), 1);
    EXPECT_EQ(in.available(), 4);
    signed char buffer[10] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(in.read(buffer, 10), 4);
    EXPECT_TRUE(in.eof);
    EXPECT_EQ(buffer[3], 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(in.read(buffer, 10), -1);
    EXPECT_EQ(in.read(buffer, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), endMessage(10) + endMessage(0));
}

TEST_F(FileStreams, ResetAfterTheEndReadsAgain) {
    put(res("f"), {10, 20, 30});
    FileInputStreamIPhone in(res("f").c_str());
    EXPECT_TRUE(in.markSupported());
    EXPECT_EQ(in.read(), 10);
    // The mark is set at position 1. Its limit of 0 is not enforced: two more bytes and the end
    // are read, and reset still returns to position 1, leaving 3 - 1 = 2 bytes available.
    in.mark(0);
    EXPECT_EQ(in.read(), 20);
    EXPECT_EQ(in.read(), 30);
    EXPECT_EQ(in.read(), -1);
    in.reset();
    EXPECT_FALSE(in.eof);
    EXPECT_EQ(in.available(), 2);
    signed char two[2];
    EXPECT_EQ(in.read(two, 2), 2);
    EXPECT_EQ(two[0], 20);

    in.close();
    EXPECT_FALSE(in.loadSuccessful());
    // A reset after close must not bring the data back, although a mark was set earlier.
    in.reset();
    EXPECT_EQ(in.read(), -1) << "a closed stream reads as ended";
    EXPECT_EQ(in.available(), 0);
    EXPECT_FALSE(in.markSupported());
}

// Here eof is set by the constructor, before any read is tried.
TEST_F(FileStreams, MissingFileReadsAsEnded) {
    FileInputStreamIPhone in(res("nothing").c_str());
    EXPECT_FALSE(in.loadSuccessful());
    EXPECT_TRUE(in.eof);
    EXPECT_EQ(in.read(), -1);
    EXPECT_EQ(in.available(), 0);
    EXPECT_EQ(in.size, 0);
}

// A sparse file larger than any file of its kind (its bytes are never read) is refused at its open
// with its true size; one at the bound of its kind opens. (A record store has no such bound: its
// reader keeps a damaged store aside.)
TEST_F(FileStreams, AFileLargerThanAnyOfItsKindIsRefusedWithItsTrueSize) {
    // This is 2 to the power 32, whose low 32 bits are all zero: a size cut to an int would become
    // 0 and slip under every bound. The LL suffix keeps the shift itself from overflowing.
    constexpr long long kHuge = 4LL << 30;
    // The file name decides which bound applies. The last case is 16 * 1048576 = 16777216 bytes,
    // exactly the bound quoted for cars.bin, so a bound is itself still allowed.
    struct Case {
        const char* name;
        long long size;
        const char* refusal;  // empty: it opens
    } cases[] = {
        {"cars.bin", kHuge, "is 4294967296 bytes, more than the 16777216 bytes a table may be"},
        {"0font_med.rff", kHuge, "is 4294967296 bytes, more than the 1048576 bytes a font's metrics may be"},
        {"hdr", kHuge, "is 4294967296 bytes, more than the 4194304 bytes a text table may be"},
        {"downtown.m3g", kHuge, "is 4294967296 bytes, more than the 67108864 bytes a scene file may be"},
        {"sfx_Accept.wav", kHuge, "is 4294967296 bytes, more than the 67108864 bytes a sound may be"},
        {"events.bin", 16LL << 20, ""},
    };
    for (const Case& c : cases) {
        put(res(c.name), {1, 2, 3});
        // Lengthens the three-byte file without writing data; the added range is a hole, so the
        // test needs hardly any disk space.
        ASSERT_EQ(truncate(res(c.name).c_str(), c.size), 0) << c.name;
        FileInputStreamIPhone in(res(c.name).c_str());
        EXPECT_EQ(in.failure(), c.refusal) << c.name;
        EXPECT_EQ(in.loadSuccessful(), c.refusal[0] == '\0') << c.name;
        // A refused file leaves size at 0; its true size appears only in the failure text.
        EXPECT_EQ(in.size, c.refusal[0] == '\0' ? c.size : 0) << c.name;
    }
}

TEST_F(FileStreams, DataStreamOverAFile) {
    // Four bytes make the int 0x00000100 = 256, the next two give a string length of 2, then come
    // "hi" and one spare byte.
    put(res("values"), {0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x68, 0x69, 0xAB});
    midp::InputStream* file = midp::Class::getResourceAsStream(new String("values"));
    ASSERT_NE(file, nullptr);
    midp::DataInputStream in(file);
    EXPECT_EQ(in.readInt(), 256);
    std::unique_ptr<String> s(in.readUTF());
    EXPECT_EQ(text(s.get()), "hi");
    EXPECT_EQ(in.available(), 1);
    // The short needs two bytes and finds one: 0xAB becomes the high byte and the low byte counts
    // as 0. Whatever is printed on the way is caught and ignored.
    testing::internal::CaptureStdout();
    EXPECT_EQ(in.readShort(), static_cast<short>(0xAB00));
    EXPECT_TRUE(in.eof);
    testing::internal::GetCapturedStdout();
}

TEST_F(FileStreams, OutputWritesInTheDataFolder) {
    // Six old bytes against five new ones (an int, high byte first, and one byte), so a leftover
    // sixth byte would show that the file was not truncated.
    put(data("out"), {9, 9, 9, 9, 9, 9});
    {
        String name("out");
        midp::DataOutputStream out(new FileOutputStreamIPhone(&name));
        EXPECT_TRUE(out.writeInt(0x01020304));
        EXPECT_TRUE(out.writeByte(5));
        EXPECT_TRUE(out.write("", 0)) << "nothing to write is no failure";
        EXPECT_FALSE(out.write("x", -1));
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(get(data("out")), (Bytes{1, 2, 3, 4, 5})) << "the old file is truncated";

    // With the folder gone the open fails and every write reports it, but closing a plain stream
    // that never opened still counts as success.
    std::filesystem::remove_all(base + "/data");
    String name("lost");
    FileOutputStreamIPhone nowhere(&name);
    EXPECT_EQ(nowhere.file, nullptr);
    EXPECT_FALSE(nowhere.write(1));
    EXPECT_FALSE(nowhere.write("ab", 2));
    EXPECT_TRUE(nowhere.close());
}

TEST_F(FileStreams, ReplaceOnlyAtASuccessfulClose) {
    const Bytes old{7, 7, 7};
    struct Case {
        const char* what;
        FileSystem::Fault fault;
        // How many bytes get through before the fault strikes; 5 lies inside the 8 that are
        // written.
        long afterBytes;
        bool succeeds;
    } cases[] = {
        {"no fault", FileSystem::NO_FAULT, 0, true},
        {"write fails at once", FileSystem::WRITE_FAULT, 0, false},
        {"write fails midway", FileSystem::WRITE_FAULT, 5, false},
        {"sync fails", FileSystem::SYNC_FAULT, 0, false},
        {"rename fails", FileSystem::RENAME_FAULT, 0, false},
    };
    for (const Case& c : cases) {
        // Restores the old content for each case, because a successful case replaces it.
        put(data("store"), old);
        midp::test::injectFault(c.fault, c.afterBytes);
        String name("store");
        auto* out = new FileOutputStreamIPhone(&name, FileOutputStreamIPhone::REPLACE);
        bool wrote = true;
        // The write stands before the && so that it still runs after an earlier one has failed.
        // The other way round, the first failure would skip the remaining writes.
        for (unsigned char b = 1; b <= 8; ++b) wrote = out->write(&b, 1) && wrote;
        EXPECT_EQ(get(data("store")), old) << c.what << ": nothing changes before close";
        EXPECT_TRUE(exists(data("store.tmp")));
        // Here too close comes first, since it must run even when a write has failed. Success
        // needs both, so a fault may be reported by either.
        EXPECT_EQ(out->close() && wrote, c.succeeds) << c.what;
        EXPECT_FALSE(out->close()) << "a second close commits nothing";
        delete out;
        // Clears the fault so that it does not outlast its case.
        midp::test::injectFault(FileSystem::NO_FAULT);
        EXPECT_EQ(get(data("store")), c.succeeds ? (Bytes{1, 2, 3, 4, 5, 6, 7, 8}) : old) << c.what;
        EXPECT_FALSE(exists(data("store.tmp"))) << c.what << ": the temporary file is gone";
    }
}

// Unlike the plain stream, a replacing one also fails at close when it never opened, because
// nothing was put in place.
TEST_F(FileStreams, ReplaceWithoutADataFolderFails) {
    std::filesystem::remove_all(base + "/data");
    String name("store");
    FileOutputStreamIPhone out(&name, FileOutputStreamIPhone::REPLACE);
    EXPECT_FALSE(out.write(1));
    EXPECT_FALSE(out.close());
}

// The buffer doubles when full: byte 1025 takes it from 1024 to 2048, which holds all 1500. The
// last value is 1499 cut to eight bits, 1499 - 5 * 256 = 219. Once closed, the stream refuses
// writes and its count stands still.
TEST(FileOutputStream, CollectsInMemoryUntilClosed) {
    midp::FileOutputStream out(new String("memory"));
    EXPECT_EQ(out.buffer.length, 1024);
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(out.write(static_cast<unsigned char>(i)));
    EXPECT_EQ(out.buffer.length, 2048);
    EXPECT_EQ(out.count, 1500);
    EXPECT_EQ(out.buffer[1499], static_cast<unsigned char>(1499));
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.write(1));
    EXPECT_FALSE(out.write("ab", 2));
    EXPECT_EQ(out.count, 1500);
}

}  // namespace

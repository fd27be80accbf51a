/*
 * Checks the picture decoder against a generated set of PNG files and against byte sequences built
 * here. The manifest gives the expected colour of chosen pixels, and pixelAt packs a decoded pixel
 * the same way for comparison. appendChunk and headerOnly build files whose checksums are right,
 * so that a refusal comes from the size or the missing pixels and not from a bad CRC. The fixture
 * attaches one library handle for a test and checks afterwards that none is left; the tests free
 * the decoded pixels themselves with std::free.
 */
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/img/Img.h"
#include "platform/img/ImgTest.h"
#include "tests/TestPaths.h"
#include "tests/support/ImageManifest.h"

namespace img = platform::img;

namespace {

const std::string kImages = std::string(VOSKET_RESPACK_DIR) + "/images/";

using Bytes = std::vector<unsigned char>;

// A file that is not there gives no bytes. In the table of damaged files that would decode to
// IMG_ERR_FORMAT instead of the expected IMG_ERR_CORRUPT, so a missing test picture does not go
// unnoticed.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One probe of the generated image set: a pixel of a file and the RGBA that decoding gives.
struct Probe {
    std::string file;
    unsigned x, y;
    uint32_t rgba;  // 0xRRGGBBAA
};

std::vector<Probe> manifestProbes() {
    std::vector<Probe> probes;
    for (const ImageManifestProbe& p : readImageManifest(kImages))
        probes.push_back({p.file, static_cast<unsigned>(p.x), static_cast<unsigned>(p.y), p.decoded});
    return probes;
}

// The stride is in bytes and a pixel takes 4. Red goes to the top byte whatever the machine's byte
// order: the bytes FF 00 00 80 give 0xFF000080. Nothing is checked here, so the caller must keep x
// and y inside the picture.
uint32_t pixelAt(const img::img_t& picture, unsigned x, unsigned y) {
    const unsigned char* p = picture.data + y * picture.stride + x * 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A PNG chunk with its length and CRC.
void appendChunk(Bytes& out, const char* type, const Bytes& data) {
    // PNG stores its numbers with the highest byte first: a length of 13 becomes 00 00 00 0D.
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
    };
    be32(static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its start is noted after the
    // length is written.
    const size_t start = out.size();
    // Exactly four characters are taken, as a PNG chunk type has no terminator.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A well-formed signature and IHDR for an 8-bit RGBA picture of the given size, with one empty
// IDAT and IEND.
Bytes headerOnly(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<unsigned char>(v >> shift));
    }
    // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
    // interlacing. With the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    appendChunk(out, "IHDR", ihdr);
    appendChunk(out, "IDAT", {});
    appendChunk(out, "IEND", {});
    return out;
}

class ImgLayer : public ::testing::Test {
protected:
    void SetUp() override {
        img::test::reset();
        ASSERT_EQ(img::img_lib_attach(&lib), img::IMG_ERR_OK);
    }
    void TearDown() override {
        img::img_lib_detach(lib);
        // The count is read before the reset, which could otherwise hide a handle that was left
        // attached.
        EXPECT_EQ(img::test::attachedHandles(), 0);
        img::test::reset();
    }

    img::img_lib_t lib = nullptr;
};

TEST_F(ImgLayer, EveryProbeOfTheImageSetDecodesToItsRgba) {
    const std::vector<Probe> probes = manifestProbes();
    // Without this, an empty manifest would let the loop below pass with nothing checked.
    ASSERT_GT(probes.size(), 100u) << "no manifest in " << kImages;
    std::string loaded;
    img::img_t picture{};
    for (const Probe& probe : probes) {
        // Neighbouring probes of one file share a single decode. On a new name the previous pixels
        // are freed first; in the first round that pointer is null, which std::free accepts.
        if (probe.file != loaded) {
            std::free(picture.data);
            ASSERT_EQ(img::img_load_file(lib, (kImages + probe.file).c_str(), nullptr, &picture),
                      img::IMG_ERR_OK)
                << probe.file << ": " << img::img_last_error(lib);
            ASSERT_EQ(picture.format, img::IMG_FMT_RGBA8888);
            ASSERT_EQ(picture.stride, picture.w * 4);
            loaded = probe.file;
        }
        // pixelAt does no bounds check, so a probe outside the picture must stop the test here.
        ASSERT_LT(probe.x, picture.w);
        ASSERT_LT(probe.y, picture.h);
        char expected[16], actual[16];
        // Compared as eight hex digits, so a failure prints the colours as RRGGBBAA.
        std::snprintf(expected, sizeof expected, "%08X", probe.rgba);
        std::snprintf(actual, sizeof actual, "%08X", pixelAt(picture, probe.x, probe.y));
        EXPECT_STREQ(actual, expected) << probe.file << " at " << probe.x << ", " << probe.y;
    }
    std::free(picture.data);
}

TEST_F(ImgLayer, FileAndMemoryGiveTheSameSizeAndPixels) {
    const Bytes bytes = readFile(kImages + "interlaced_rgba.png");
    img::img_t fromFile{}, fromMemory{};
    ASSERT_EQ(img::img_load_file(lib, (kImages + "interlaced_rgba.png").c_str(), nullptr, &fromFile), 0);
    ASSERT_EQ(img::img_load_bytes(lib, bytes.data(), bytes.size(), &fromMemory), 0);
    EXPECT_EQ(fromFile.w, 13u);
    EXPECT_EQ(fromFile.h, 11u);
    ASSERT_EQ(fromMemory.w, fromFile.w);
    ASSERT_EQ(fromMemory.h, fromFile.h);
    // The comparison takes 13 x 11 x 4 = 572 bytes in one run, which relies on rows without
    // padding.
    EXPECT_EQ(Bytes(fromFile.data, fromFile.data + 13 * 11 * 4),
              Bytes(fromMemory.data, fromMemory.data + 13 * 11 * 4));
    std::free(fromFile.data);
    std::free(fromMemory.data);
}

TEST_F(ImgLayer, DamagedMissingAndForeignFilesAreRefusedWithAnEmptyPicture) {
    const Bytes png = readFile(kImages + "solid_red_rgb.png");
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* what;
        Bytes bytes;
        int error;
    };
    // An intact signature separates the two errors: without it the answer is IMG_ERR_FORMAT, with
    // it IMG_ERR_CORRUPT. The signature and IHDR take 8 + 25 = 33 bytes, so 40 bytes end inside
    // the next chunk's length and type. The last 12 bytes are the whole IEND chunk. The largest
    // size, at 4 bytes a pixel, needs nearly 2^64 bytes, which a 32-bit product would cut short.
    const Case cases[] = {
        {"CRC of the data wrong", readFile(kImages + "bad_crc.png"), img::IMG_ERR_CORRUPT},
        {"cut off inside the data", readFile(kImages + "truncated.png"), img::IMG_ERR_CORRUPT},
        {"cut off after the header", Bytes(png.begin(), png.begin() + 40), img::IMG_ERR_CORRUPT},
        {"no end chunk", Bytes(png.begin(), png.end() - 12), img::IMG_ERR_CORRUPT},
        {"only the signature", Bytes(png.begin(), png.begin() + 8), img::IMG_ERR_CORRUPT},
        {"empty", Bytes(), img::IMG_ERR_FORMAT},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, img::IMG_ERR_FORMAT},
        {"no pixel data for its size", headerOnly(4, 4), img::IMG_ERR_CORRUPT},
        {"zero width", headerOnly(0, 4), img::IMG_ERR_CORRUPT},
        {"wider than the decoder takes", headerOnly(img::IMG_MAX_DIMENSION + 1, 1), img::IMG_ERR_CORRUPT},
        {"size beyond 32 bits of bytes", headerOnly(0x7FFFFFFF, 0x7FFFFFFF), img::IMG_ERR_CORRUPT},
    };
    for (const Case& c : cases) {
        img::img_t picture{};
        picture.data = reinterpret_cast<unsigned char*>(&picture);  // overwritten on failure too
        EXPECT_EQ(img::img_load_bytes(lib, c.bytes.data(), c.bytes.size(), &picture), c.error) << c.what;
        EXPECT_EQ(picture.data, nullptr) << c.what;
        EXPECT_EQ(picture.w, 0u) << c.what;
        EXPECT_STRNE(img::img_last_error(lib), "") << c.what;
    }

    img::img_t picture{};
    EXPECT_EQ(img::img_load_file(lib, (kImages + "no_such_file.png").c_str(), nullptr, &picture),
              img::IMG_ERR_FILE);
    // A folder gives the same error as a missing file, while a null library handle or a non-null
    // third argument is a parameter error.
    EXPECT_EQ(img::img_load_file(lib, kImages.c_str(), nullptr, &picture), img::IMG_ERR_FILE);  // a folder
    EXPECT_EQ(img::img_load_file(nullptr, (kImages + "grey2.png").c_str(), nullptr, &picture),
              img::IMG_ERR_PARM);
    EXPECT_EQ(img::img_load_file(lib, (kImages + "grey2.png").c_str(), &picture, &picture),
              img::IMG_ERR_PARM);
    EXPECT_EQ(picture.data, nullptr);
}

TEST_F(ImgLayer, PlannedFailuresAndHandleCounts) {
    EXPECT_EQ(img::test::attachedHandles(), 1);
    img::test::failNext("img_lib_attach", img::IMG_ERR_MEM);
    // Starts as a non-null value, so the check below proves that a failed attach writes null to
    // it.
    img::img_lib_t other = reinterpret_cast<img::img_lib_t>(&other);
    EXPECT_EQ(img::img_lib_attach(&other), img::IMG_ERR_MEM);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(img::test::attachedHandles(), 1);

    // A planned failure is used up by one call: the same file loads normally right after.
    img::test::failNext("img_load", img::IMG_ERR_CORRUPT);
    img::img_t picture{};
    EXPECT_EQ(img::img_load_file(lib, (kImages + "grey2.png").c_str(), nullptr, &picture),
              img::IMG_ERR_CORRUPT);
    EXPECT_EQ(img::img_load_file(lib, (kImages + "grey2.png").c_str(), nullptr, &picture), img::IMG_ERR_OK);
    // The load that was made to fail is counted too: one failed and one succeeded.
    EXPECT_EQ(img::test::loads(), 2);
    std::free(picture.data);
}

}  // namespace

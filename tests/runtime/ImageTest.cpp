/*
 * Checks the runtime's images from creation to the disposal of their textures. The first tests
 * load generated resource files or build images from int arrays, then read pixels back through
 * getRGB, which counts rows from the bottom of the picture. The upload tests need a GL context:
 * the first bindTexture creates a texture, dropping the last reference puts its name in a queue,
 * and glesDeleteRemovedTextures deletes what is queued. Factories return images with a count of
 * zero, so tests wrap them in Held or pair INCREF with DECREF themselves.
 */
#include <GLES/gl.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GLContextFixture.h"
#include "ImageResources.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/ImageIPhone.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

using midp::array;
using midp::Image;
using midp::ImageIPhone;

namespace {

// Holds one counted reference for the test's duration.
class Held {
public:
    // A fresh image arrives with count 0, so this INCREF makes the holder its only owner and the
    // matching DECREF gives the image up.
    explicit Held(Image* image) : m_image(image) { midp::INCREF(m_image); }
    ~Held() { midp::DECREF(m_image); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Image* operator->() const { return m_image; }
    Image* get() const { return m_image; }
    // The cast is unchecked, so it is valid only while each factory really returns an ImageIPhone.
    ImageIPhone* platform() const { return static_cast<ImageIPhone*>(m_image); }
    // Gives the reference up before the end of the scope, for tests that look at what follows. The
    // pointer becomes null so that the destructor does not drop the same reference twice; the
    // image must not be used through this holder afterwards.
    void release() {
        midp::DECREF(m_image);
        m_image = nullptr;
    }

private:
    Image* m_image;
};

// Reads one pixel as 0xAARRGGBB by asking getRGB for a 1 x 1 rectangle. The row is a stored row,
// so 0 is the bottom of the picture, and a pixel that getRGB does not write shows as the array's
// initial value.
uint32_t argbAt(const Image* image, int x, int storedRow) {
    array<int> out(1);
    image->getRGB(out, 0, 1, x, storedRow, 1, 1);
    return static_cast<uint32_t>(out[0]);
}

// Comparing eight-digit text instead of numbers makes a failed expectation print the colour in
// readable form.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The member is built anew for each test, so the base folder is set before the body runs and
// cleared after it.
class Images : public ::testing::Test {
protected:
    ImageResources resources;
};

TEST_F(Images, EveryProbeOfTheImageSetReadsBackAsTheKeyedPixel) {
    const auto probes = ImageResources::probes();
    // Without this check an empty or mostly unread manifest would let the loop below pass while
    // testing next to nothing.
    ASSERT_GT(probes.size(), 100u);
    std::map<std::string, Image*> loaded;
    for (const auto& probe : probes) {
        // A reference to the map's slot: the first probe of a file finds a null pointer and stores
        // the loaded image there, and later probes of that file reuse it.
        Image*& image = loaded[probe.file];
        if (image == nullptr) {
            image = ImageResources::load(probe.file.c_str());
            ASSERT_NE(image, nullptr) << probe.file;
            midp::INCREF(image);
        }
        // Stored rows are bottom-up: picture row y is stored row height - 1 - y.
        const uint32_t argb = argbAt(image, probe.x, image->getHeight() - 1 - probe.y);
        // Turns ARGB into the manifest's RGBA by rotating left one byte: 0x80FF0000 becomes
        // 0xFF000000 | 0x80 = 0xFF000080.
        const uint32_t rgba = (argb << 8) | (argb >> 24);
        EXPECT_EQ(hex(rgba), hex(probe.rgba)) << probe.file << " at " << probe.x << ", " << probe.y;
    }
    for (auto& [name, image] : loaded) {
        EXPECT_FALSE(image->isMutable()) << name;
        midp::DECREF(image);
    }
}

TEST_F(Images, StoredRowsAreBottomUp) {
    Held image(ImageResources::load("top_red_bottom_blue.png"));
    ASSERT_NE(image.get(), nullptr);
    array<int> out(4);
    // Reads a 2 x 2 block from stored row 0. Elements 0 and 1 are the bottom row of the picture,
    // opaque blue, and elements 2 and 3 the row above it, opaque red.
    image->getRGB(out, 0, 2, 0, 0, 2, 2);
    EXPECT_EQ(static_cast<uint32_t>(out[0]), 0xFF0000FFu);
    EXPECT_EQ(static_cast<uint32_t>(out[1]), 0xFF0000FFu);
    EXPECT_EQ(static_cast<uint32_t>(out[2]), 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t>(out[3]), 0xFFFF0000u);

    // A copy through getRGB and createRGBImage keeps the orientation.
    Held copy(Image::createRGBImage(out, 2, 2, true));
    array<int> again(4);
    copy->getRGB(again, 0, 2, 0, 0, 2, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again[i], out[i]) << i;
}

TEST_F(Images, MissingOrDamagedFilesGiveNullAndOnePrintedLine) {
    // Puts a loadable picture in the data folder only. Its null result below shows that the lookup
    // by name does not fall back to that folder.
    std::filesystem::copy_file(ImageResources::imageFolder() + "/grey2.png",
                               resources.dataFolder() + "data_only.png");
    for (const char* name :
         {"no_such_image.png", "bad_crc.png", "truncated.png", "manifest.txt", "data_only.png"}) {
        testing::internal::CaptureStdout();
        Image* image = ImageResources::load(name);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(image, nullptr) << name;
        EXPECT_NE(out.find(name), std::string::npos) << out;
        // The first newline must also be the last character, which means exactly one line. Empty
        // output would slip through, as npos equals size() - 1 for size 0, but the search for the
        // name above already fails on it.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Image::createImage(static_cast<midp::String*>(nullptr)), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

// The same half-transparent red goes in twice. Without the alpha flag its top byte is replaced by
// 0xFF; with it 0x80 survives, and the stored bytes run red, green, blue, alpha: 255, 0, 0, 128.
TEST(RGBImages, AlphaIsKeptOnlyWhenAsked) {
    array<int> argb(1);
    argb[0] = static_cast<int>(0x80FF0000);
    Held opaque(Image::createRGBImage(argb, 1, 1, false));
    Held translucent(Image::createRGBImage(argb, 1, 1, true));
    EXPECT_EQ(argbAt(opaque.get(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(argbAt(translucent.get(), 0, 0), 0x80FF0000u);
    const unsigned char* bytes = translucent.platform()->getPixels();
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 128);
    EXPECT_TRUE(translucent.platform()->isDirty());
}

// Three values for four pixels fill stored pixels (0,0), (1,0) and (0,1); index 3, pixel (1,1),
// has no source and stays 0.
TEST(RGBImages, SizesThatCannotBeHeldGiveEmptyImagesAndShortArraysLeaveTransparentPixels) {
    array<int> argb(3);
    for (int i = 0; i < 3; ++i) argb[i] = -1;
    Held shortArray(Image::createRGBImage(argb, 2, 2, true));
    EXPECT_EQ(shortArray->getWidth(), 2);
    EXPECT_EQ(argbAt(shortArray.get(), 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(argbAt(shortArray.get(), 1, 1), 0u);

    // The sizes include products that overflow 32 bits: 65536 x 65536 is 2^32, which wraps to 0,
    // and INT_MAX squared wraps to 1. Each pair has to give a non-null image without pixels, from
    // which getRGB copies nothing.
    for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {INT_MAX, INT_MAX}, {65536, 65536}, {0, 5}}) {
        Held image(Image::createRGBImage(argb, w, h, false));
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->getWidth() * image->getHeight(), 0) << w << " x " << h;
        EXPECT_EQ(image.platform()->getPixels(), nullptr);
        array<int> out(1);
        image->getRGB(out, 0, 1, 0, 0, 1, 1);
        EXPECT_EQ(out[0], 0);
    }
}

TEST(RGBImages, GetRGBWritesOnlyInsideTheImageAndTheArray) {
    array<int> argb(4);
    for (int i = 0; i < 4; ++i) argb[i] = 0x01000000 + i;  // stored pixel i
    Held image(Image::createRGBImage(argb, 2, 2, true));
    struct Case {
        const char* what;
        int length, offset, scan, x, y, w, h;
        std::vector<int> expected;  // -7: untouched
    };
    // The pixel in column i of row j belongs at offset + j * scan + i, and is skipped when either
    // the pixel or that index is out of range. With x = -1 and scan 3, indices 0 and 3 stay
    // untouched and index 1 gets pixel 0. With offset 2 and scan -2, row 0 lands at 2 and row 1 at
    // 0. With scan INT_MAX, row 1 starts far past the array, and its next index no longer fits an
    // int.
    const Case cases[] = {
        {"whole image", 4, 0, 2, 0, 0, 2, 2, {0x01000000, 0x01000001, 0x01000002, 0x01000003}},
        {"starting left of the image",
         6,
         0,
         3,
         -1,
         0,
         3,
         2,
         {-7, 0x01000000, 0x01000001, -7, 0x01000002, 0x01000003}},
        {"past the right and top", 4, 0, 2, 1, 1, 2, 2, {0x01000003, -7, -7, -7}},
        {"array too short", 3, 0, 2, 0, 0, 2, 2, {0x01000000, 0x01000001, 0x01000002}},
        {"negative offset", 4, -2, 2, 0, 0, 2, 2, {0x01000002, 0x01000003, -7, -7}},
        {"negative scan length", 4, 2, -2, 0, 0, 2, 2, {0x01000002, 0x01000003, 0x01000000, 0x01000001}},
        {"offset past the end", 4, 9, 2, 0, 0, 2, 2, {-7, -7, -7, -7}},
        {"huge rectangle", 4, 0, 2, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {-7, -7, -7, -7}},
        {"huge scan length", 4, 0, INT_MAX, 0, 0, 2, 2, {0x01000000, 0x01000001, -7, -7}},
    };
    for (const Case& c : cases) {
        array<int> out(c.length);
        for (int i = 0; i < c.length; ++i) out[i] = -7;
        image->getRGB(out, c.offset, c.scan, c.x, c.y, c.w, c.h);
        for (int i = 0; i < c.length; ++i)
            EXPECT_EQ(out[i], c.expected[static_cast<size_t>(i)]) << c.what << " [" << i << "]";
    }
}

TEST(ImageFactories, TheOtherFormsGiveEmptyMutableOrNoImages) {
    Held blank(Image::createImage(3, 2));
    EXPECT_TRUE(blank->isMutable());
    EXPECT_EQ(blank->getWidth(), 3);
    EXPECT_EQ(argbAt(blank.get(), 2, 1), 0u);
    Held fromStream(Image::createImage(static_cast<midp::InputStream*>(nullptr)));
    Held fromBytes(Image::createImage(array<signed char>(8), 0, 8));
    // A null stream and a byte array both give a 0 x 0 immutable image, whereas the forms that
    // take another image give null, so callers see two kinds of failure.
    for (Image* empty : {fromStream.get(), fromBytes.get()}) {
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getWidth(), 0);
        EXPECT_EQ(empty->getHeight(), 0);
        EXPECT_FALSE(empty->isMutable());
    }
    EXPECT_EQ(Image::createImage(blank.get()), nullptr);
    EXPECT_EQ(Image::createImage(blank.get(), 0, 0, 1, 1, 0), nullptr);

    midp::Class* descriptor = blank->getClass();
    // The test holds its own reference to the descriptor while using it; the name string is freed
    // with a plain delete instead.
    midp::INCREF(descriptor);
    midp::String* name = descriptor->getName();
    EXPECT_TRUE(name->equals("javax.microedition.lcdui.Image"));
    delete name;
    EXPECT_EQ(descriptor->newInstance(), nullptr);
    midp::DECREF(descriptor);
}

TEST(ImageTextures, PowerOfTwoSizesAndUnpackAlignment) {
    // Sizes up to 2048 round up to a power of two, with 0 giving 1 and 30 giving 32. Above 2048
    // the size comes back unchanged, as 2049 shows.
    for (auto [size, texture] : {std::pair{0, 1},
                                 {1, 1},
                                 {2, 2},
                                 {3, 4},
                                 {30, 32},
                                 {100, 128},
                                 {2048, 2048},
                                 {2049, 2049},
                                 {3000, 3000}}) {
        EXPECT_EQ(ImageIPhone::textureSize(size), texture) << size;
    }
    // The result is the largest of 1, 2 and 4 that divides the width: 34 is even but no multiple
    // of 4, so it gives 2.
    for (auto [width, alignment] : {std::pair{33, 1}, {34, 2}, {36, 4}, {1, 1}, {2, 2}}) {
        EXPECT_EQ(ImageIPhone::unpackAlignment(width), alignment) << width;
    }
}

class ImageUpload : public GLContextFixture {
protected:
    void SetUp() override {
        GLContextFixture::SetUp();
        // Empties the queue of textures left by earlier tests, so that the counts below start at
        // zero. Deleting textures needs a context, hence the base SetUp first.
        m3g::glesDeleteRemovedTextures();
    }
    ImageResources resources;
};

TEST_F(ImageUpload, FirstBindUploadsOnceAndSetsTheMetrics) {
    Held image(ImageResources::load("size_100x30.png"));
    ASSERT_NE(image.get(), nullptr);
    const ImageIPhone* platform = image.platform();
    EXPECT_TRUE(platform->isDirty());
    EXPECT_EQ(platform->getTextureName(), 0u);
    platform->bindTexture();
    EXPECT_FALSE(platform->isDirty());
    const GLuint name = platform->getTextureName();
    EXPECT_NE(name, 0u);
    // The 100 x 30 picture sits in a 128 x 32 texture. The negative height accounts for the
    // bottom-up rows: read as y = 30 - 32 * v, v = 0 is the bottom edge at y = 30 and v = 30/32
    // the top at y = 0.
    EXPECT_EQ(platform->getTextureOffsetX(), 0);
    EXPECT_EQ(platform->getTextureWidth(), 128);
    EXPECT_EQ(platform->getTextureOffsetY(), 30);
    EXPECT_EQ(platform->getTextureHeight(), -32);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Unbinding first makes the second bindTexture visible; otherwise the old binding alone would
    // satisfy the check.
    glBindTexture(GL_TEXTURE_2D, 0);
    platform->bindTexture();  // binds again, no new texture
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    EXPECT_EQ(platform->getTextureName(), name);

    // The unpack alignment stays set after an upload, so it can be read back. Each file is a new
    // image, because an image already uploaded is not uploaded again.
    for (auto [file, alignment] : {std::pair{"width33.png", 1}, {"width34.png", 2}, {"width36.png", 4}}) {
        Held other(ImageResources::load(file));
        other.platform()->bindTexture();
        GLint unpack = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        EXPECT_EQ(unpack, alignment) << file;
    }
}

TEST_F(ImageUpload, ReleasingQueuesTheTextureOnceAndNeverMakesAGLCall) {
    // An image that was never bound has no texture name, so its release must leave the queue
    // empty.
    Held neverDrawn(ImageResources::load("grey2.png"));
    neverDrawn.release();
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);

    Held drawn(ImageResources::load("grey2.png"));
    drawn.platform()->bindTexture();
    const GLuint name = drawn.platform()->getTextureName();
    ASSERT_TRUE(glIsTexture(name));
    drawn.release();
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 1);
    EXPECT_TRUE(glIsTexture(name));  // still there until the drain
    // The drain returns how many textures it deleted; the second call returning 0 shows that the
    // name was queued only once.
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(), 1);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(), 0);
}

TEST_F(ImageUpload, ImagesReleasedOnOtherThreadsAreDeletedAtTheNextDrain) {
    array<int> argb(4);
    std::vector<Image*> images;
    std::vector<GLuint> names;
    for (int i = 0; i < 16; ++i) {
        Image* image = Image::createRGBImage(argb, 2, 2, false);
        midp::INCREF(image);
        // Binding happens here, on the thread that has the GL context; the worker threads below
        // only drop references.
        static_cast<ImageIPhone*>(image)->bindTexture();
        names.push_back(static_cast<ImageIPhone*>(image)->getTextureName());
        images.push_back(image);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&images, t] {
            // Each thread takes every fourth image from its own start, thread 1 taking 1, 5, 9 and
            // 13, so no image is released twice. The index t is captured by value because the loop
            // changes it while threads run.
            for (size_t i = static_cast<size_t>(t); i < images.size(); i += 4) midp::DECREF(images[i]);
        });
    }
    // All releases must be finished before the queue is counted, and the threads use the local
    // vector by reference.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 16);
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(), 16);
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << name;
}

}  // namespace

// libFuzzer target: the PNG decoder over arbitrary bytes, and the image made from what it
// accepts. A decoded picture must be 8-bit RGBA of a size within the decoder's limits, and the
// image must take it whole.
//
// Every chunk CRC that fits in the input is set right before decoding, so that mutations reach
// the chunk contents instead of stopping at a CRC mismatch.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/img/Img.h"
#include "runtime/lcdui/ImageIPhone.h"

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void fixCrcs(std::vector<uint8_t>& bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = be32(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        const size_t crcAt = at + 8 + length;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
        for (int i = 0; i < 4; ++i)
            bytes[crcAt + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at = crcAt + 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace img = platform::img;
    static img::img_lib_t lib = [] {
        img::img_lib_t handle = nullptr;
        if (img::img_lib_attach(&handle) != img::IMG_ERR_OK) std::abort();
        return handle;
    }();
    std::vector<uint8_t> bytes(data, data + size);
    fixCrcs(bytes);
    img::img_t picture{};
    if (img::img_load_bytes(lib, bytes.data(), bytes.size(), &picture) != img::IMG_ERR_OK) {
        if (picture.data != nullptr) std::abort();
        return 0;
    }
    if (picture.format != img::IMG_FMT_RGBA8888 || picture.w == 0 || picture.h == 0 ||
        picture.w > img::IMG_MAX_DIMENSION || picture.h > img::IMG_MAX_DIMENSION ||
        picture.stride != picture.w * 4) {
        std::abort();
    }
    midp::ImageIPhone image;
    if (!image.setFrom(&picture) || image.getWidth() != static_cast<int>(picture.w) ||
        image.getHeight() != static_cast<int>(picture.h)) {
        std::abort();
    }
    std::free(picture.data);
    return 0;
}

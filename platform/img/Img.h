#pragma once

#include <cstddef>

// The tablet's image library, for PNG files: decodes a picture into 8-bit RGBA pixels.
//
// A load needs an attached library handle. Whatever the file holds, the result is 8 bits per
// channel in memory order red, green, blue, alpha (IMG_FMT_RGBA8888), rows top to bottom:
// palette and grey pictures are expanded, transparency chunks become alpha, 16-bit samples are
// reduced with rounding, interlaced pictures are put together, and gamma is not applied. The
// pixel block is malloc'ed and belongs to the caller, who frees it with free().
//
// Files are outside input: a damaged or truncated file is refused with an error code, and a
// picture larger than IMG_MAX_DIMENSION on a side is refused before any pixel memory is taken.
namespace platform::img {

using img_format_t = unsigned;

// 32 bits per pixel, in memory red, green, blue, alpha.
constexpr img_format_t IMG_FMT_RGBA8888 = 0x01001520;

constexpr unsigned IMG_MAX_DIMENSION = 8192;

enum {
    IMG_ERR_OK = 0,
    IMG_ERR_PARM,     // a null argument or a handle that is not attached
    IMG_ERR_FILE,     // the file cannot be opened or read
    IMG_ERR_FORMAT,   // not a PNG file
    IMG_ERR_CORRUPT,  // damaged or truncated data, or a size of 0 or above IMG_MAX_DIMENSION
    IMG_ERR_MEM,      // no memory for the decoder or the pixels
};

// A decoded picture. `stride` is the number of bytes from one row to the next (w * 4).
struct img_t {
    img_format_t format;
    unsigned w;
    unsigned h;
    unsigned stride;
    unsigned char* data;
};

struct img_lib;
using img_lib_t = img_lib*;

// A new library handle; IMG_ERR_OK or an error code.
int img_lib_attach(img_lib_t* lib);
// Gives the handle back; null is ignored.
void img_lib_detach(img_lib_t lib);

// Decodes the PNG file at `path` into `img` (overwritten; on failure it is left zeroed). The
// callouts (progress and data hooks of the tablet's library) are not supported and must be null.
int img_load_file(img_lib_t lib, const char* path, const void* callouts, img_t* img);
// The same from a block of bytes in memory.
int img_load_bytes(img_lib_t lib, const void* bytes, size_t size, img_t* img);

// A short English text for an error code; for the last failed load of a handle, the decoder's
// own words when it gave any.
const char* img_strerror(int error);
const char* img_last_error(img_lib_t lib);

}  // namespace platform::img

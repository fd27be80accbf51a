#include "platform/img/Img.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FailurePlan.h"
#include "platform/img/ImgTest.h"
#include "platform/storage/RegularFile.h"

namespace platform::img {

struct img_lib {
    char lastError[160];
};

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr img_format_t kRgbaBytes = 4;
// Ancillary chunks (text, profiles) never need more than this.
constexpr png_alloc_size_t kChunkLimit = 1 << 20;

struct State {
    FailurePlan failures;
    std::atomic<int> attached{0};
    std::atomic<int> loads{0};
};

State& state() {
    static State s;
    return s;
}

// Where the decoder takes its bytes from: a file or a block of memory.
struct Source {
    std::FILE* file = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// What the decoder's callbacks share with the load.
struct Context {
    Source* source;
    img_lib* lib;
    int error;  // the error code of a failure; CORRUPT unless a callback said otherwise
};

void noteError(img_lib* lib, const char* text) {
    std::snprintf(lib->lastError, sizeof lib->lastError, "%s", text);
}

// Decoder errors end the load (back to its setjmp); warnings are dropped.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* context = static_cast<Context*>(png_get_error_ptr(png));
    noteError(context->lib, message);
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    Source& source = *context->source;
    size_t got = 0;
    if (source.file != nullptr) {
        got = std::fread(out, 1, count, source.file);
        if (got < count && std::ferror(source.file)) context->error = IMG_ERR_FILE;
    } else {
        got = count <= source.size - source.position ? count : source.size - source.position;
        if (got > 0) std::memcpy(out, source.bytes + source.position, got);
        source.position += got;
    }
    if (got < count) png_error(png, "the data ends early");
}

// Reads the signature: IMG_ERR_OK for a PNG file.
int readSignature(img_lib* lib, Source& source) {
    unsigned char signature[kSignatureBytes];
    size_t got = 0;
    if (source.file != nullptr) {
        got = std::fread(signature, 1, kSignatureBytes, source.file);
        if (got < kSignatureBytes && std::ferror(source.file)) {
            noteError(lib, std::strerror(errno));
            return IMG_ERR_FILE;
        }
    } else {
        got = source.size < kSignatureBytes ? source.size : kSignatureBytes;
        if (got > 0) std::memcpy(signature, source.bytes, got);
        source.position = got;
    }
    if (got < kSignatureBytes || png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
        noteError(lib, "not a PNG file");
        return IMG_ERR_FORMAT;
    }
    return IMG_ERR_OK;
}

// Asks the decoder for 8-bit RGBA whatever the file holds.
void requestRgba(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha yet
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// What a load has taken so far; the caller frees it after a failure.
struct Decoded {
    img_t picture{};
    png_bytep* rows = nullptr;
};

// The decoding steps. Nothing here may own anything that needs a destructor: a decoder error
// jumps straight back to the setjmp in decodeGuarded.
int decode(png_structp png, png_infop info, Context& context, Decoded& decoded) {
    img_t& out = decoded.picture;
    png_bytep*& rows = decoded.rows;
    png_set_sig_bytes(png, kSignatureBytes);
    png_read_info(png, info);
    // The decoder has refused a size of 0 or above the limits (png_set_user_limits).
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    requestRgba(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != static_cast<size_t>(width) * kRgbaBytes) {
        noteError(context.lib, "the picture cannot be turned into RGBA");
        return IMG_ERR_FORMAT;
    }
    const size_t stride = static_cast<size_t>(width) * kRgbaBytes;
    out.data = static_cast<unsigned char*>(std::malloc(stride * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (out.data == nullptr || rows == nullptr) {
        noteError(context.lib, "no memory for the pixels");
        return IMG_ERR_MEM;
    }
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.data + y * stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    out.format = IMG_FMT_RGBA8888;
    out.w = width;
    out.h = height;
    out.stride = static_cast<unsigned>(stride);
    return IMG_ERR_OK;
}

// Runs decode with the decoder's error return set. Everything a failure leaves behind is in
// objects of the caller's frame, which the jump does not make indeterminate.
int decodeGuarded(png_structp png, png_infop info, Context& context, Decoded& decoded) {
    if (setjmp(png_jmpbuf(png)) != 0) return context.error;
    return decode(png, info, context, decoded);
}

int load(img_lib* lib, Source& source, img_t* img) {
    State& s = state();
    s.loads.fetch_add(1, std::memory_order_relaxed);
    if (lib == nullptr || img == nullptr) return IMG_ERR_PARM;
    *img = img_t{};
    lib->lastError[0] = '\0';
    if (s.failures.shouldFail("img_load")) return errno;
    if (const int error = readSignature(lib, source); error != IMG_ERR_OK) return error;

    Context context{&source, lib, IMG_ERR_CORRUPT};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, onError, onWarning);
    if (png == nullptr) return IMG_ERR_MEM;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return IMG_ERR_MEM;
    }
    png_set_read_fn(png, &context, readBytes);
    png_set_user_limits(png, IMG_MAX_DIMENSION, IMG_MAX_DIMENSION);
    png_set_chunk_malloc_max(png, kChunkLimit);

    Decoded decoded;
    const int error = decodeGuarded(png, info, context, decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(decoded.rows);
    if (error != IMG_ERR_OK) {
        std::free(decoded.picture.data);
        return error;
    }
    *img = decoded.picture;
    return IMG_ERR_OK;
}

}  // namespace

int img_lib_attach(img_lib_t* lib) {
    if (lib == nullptr) return IMG_ERR_PARM;
    *lib = nullptr;
    State& s = state();
    if (s.failures.shouldFail("img_lib_attach")) return errno;
    *lib = new img_lib{};
    s.attached.fetch_add(1, std::memory_order_relaxed);
    return IMG_ERR_OK;
}

void img_lib_detach(img_lib_t lib) {
    if (lib == nullptr) return;
    delete lib;
    state().attached.fetch_sub(1, std::memory_order_relaxed);
}

int img_load_file(img_lib_t lib, const char* path, const void* callouts, img_t* img) {
    if (img != nullptr) *img = img_t{};
    if (lib == nullptr || path == nullptr || callouts != nullptr || img == nullptr) return IMG_ERR_PARM;
    Source source;
    // Only a regular file: a named pipe would hold the open until a writer came.
    std::string refusal;
    source.file = storage::openRegularStream(path, &refusal);
    if (source.file == nullptr) {
        state().loads.fetch_add(1, std::memory_order_relaxed);
        noteError(lib, refusal.c_str());
        return IMG_ERR_FILE;
    }
    const int error = load(lib, source, img);
    std::fclose(source.file);
    return error;
}

int img_load_bytes(img_lib_t lib, const void* bytes, size_t size, img_t* img) {
    if (img != nullptr) *img = img_t{};
    if (lib == nullptr || img == nullptr || (bytes == nullptr && size > 0)) return IMG_ERR_PARM;
    Source source;
    source.bytes = static_cast<const unsigned char*>(bytes);
    source.size = size;
    return load(lib, source, img);
}

const char* img_strerror(int error) {
    switch (error) {
        case IMG_ERR_OK:
            return "no error";
        case IMG_ERR_PARM:
            return "invalid argument";
        case IMG_ERR_FILE:
            return "cannot read the file";
        case IMG_ERR_FORMAT:
            return "not a PNG picture";
        case IMG_ERR_CORRUPT:
            return "damaged data";
        case IMG_ERR_MEM:
            return "too large";
        default:
            return "unknown error";
    }
}

const char* img_last_error(img_lib_t lib) {
    return lib != nullptr ? lib->lastError : "";
}

namespace test {

void failNext(const std::string& call, int error) {
    state().failures.failNext(call, error);
}

void reset() {
    State& s = state();
    s.failures.clear();
    s.loads.store(0);
}

int attachedHandles() {
    return state().attached.load();
}

int loads() {
    return state().loads.load();
}

}  // namespace test

}  // namespace platform::img

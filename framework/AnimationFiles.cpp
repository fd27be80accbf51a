// The readers of the 2D animation files: animdata.bin, image.bin and color.bin.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/AnimPlayer.h"
#include "framework/AnimationManager.h"
#include "framework/ResourceManager.h"
#include "runtime/io/InputStream.h"

namespace {

// Big-endian fields over bytes in memory; every read fails once the bytes run out.
class ByteReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    ByteReader(const signed char* bytes, int length) : m_bytes(bytes), m_length(length) {}
    // A failed read moves neither the position nor out.
    bool u8(int& out) {
        if (m_pos + 1 > m_length) return false;
        out = static_cast<unsigned char>(m_bytes[m_pos++]);
        return true;
    }
    bool s16(int& out) {
        if (m_pos + 2 > m_length) return false;
        // The bytes are signed, so each is made unsigned first; otherwise a low byte of 0x80 or
        // more would overwrite the high one. The cast to short then restores the sign: FF FE reads
        // as -2.
        out = static_cast<short>((static_cast<unsigned char>(m_bytes[m_pos]) << 8) |
                                 static_cast<unsigned char>(m_bytes[m_pos + 1]));
        m_pos += 2;
        return true;
    }
    bool u16(int& out) {
        if (!s16(out)) return false;
        // Drops the sign extension of s16, so FF FE reads as 65534.
        out &= 0xFFFF;
        return true;
    }

private:
    const signed char* m_bytes;
    int m_length;
    int m_pos = 0;
};

void refuse(const char* name, const char* why) {
    std::printf("%s: %s; not used\n", name, why);
}

// A whole file of at most limit bytes (the rest is never read); false, with its line printed, when
// the resource is missing or cannot be read.
bool readResource(ResourceManager& resources, int id, int limit, std::vector<signed char>& bytes) {
    midp::InputStream* stream = resources.loadBinaryFile(id);
    midp::INCREF(stream);
    bytes.assign(static_cast<size_t>(limit), 0);
    int length = 0;
    // One read may deliver fewer bytes than asked for, so it repeats until the limit is reached or
    // nothing more comes.
    while (stream && length < limit) {
        int n = stream->read(bytes.data() + length, limit - length);
        if (n <= 0) break;
        length += n;
    }
    bytes.resize(static_cast<size_t>(length));
    // Asked while our reference still holds the stream, before it is closed and released.
    const std::string problem = ResourceManager::fileProblem(stream);
    if (stream) stream->close();
    midp::DECREF(stream);
    if (problem.empty()) return true;
    refuse(ResourceManager::getFileName(id), problem.c_str());
    return false;
}

// animdata.bin holds at most 27 + 192 x 3 + 1507 x 2 bytes that matter (an operand slot takes
// two bytes, a type slot one); anything past what the animations use is ignored.
constexpr int ANIMDATA_LIMIT = 1 << 16;
// Five 16-bit fields per record, so the 59 records take 590 bytes.
constexpr int SUBIMAGE_RECORD = 10;

}  // namespace

// Fills a local table first and copies it only after every record has passed, so a refused file
// leaves the data as it was. Bytes after the last record are ignored.
bool AnimationManager::readSubimages(AnimationManagerData& data, const signed char* bytes, int length,
                                     const char* name) {
    SubImage records[SUBIMAGE_COUNT];
    ByteReader in(bytes, length);
    for (SubImage& r : records) {
        if (!in.u16(r.imageSlot) || !in.u16(r.srcX) || !in.u16(r.srcY) || !in.u16(r.width) ||
            !in.u16(r.height)) {
            refuse(name, "shorter than its 59 sub-images");
            return false;
        }
        // drawAnimFrame indexes the image slots with this number without testing it again, so the
        // range must be enforced here.
        if (r.imageSlot >= IMAGE_SLOTS) {
            refuse(name, "a sub-image names an image slot past 13");
            return false;
        }
    }
    for (int i = 0; i < SUBIMAGE_COUNT; ++i) data.m_subImages[i] = records[i];
    return true;
}

// Flattens the nested file into tables. Each animation is a frame count followed by its frames;
// each frame is a signed 16-bit duration, a primitive count and the primitives. Frames of all
// animations share one numbering: if the first has 2 frames and the second 3, the second starts at
// frame 2. Primitives likewise share one slot table, each as its type followed by its operands. On
// a fault the data keeps its earlier tables.
bool AnimationManager::readAnimations(AnimationManagerData& data, const signed char* bytes, int length,
                                      const char* name) {
    // Read into tables of our own and keep them only when the whole file fits.
    midp::array<unsigned char> frameCount(ANIM_COUNT);
    midp::array<short> firstFrame(ANIM_COUNT);
    midp::array<short> duration(FRAME_CAPACITY);
    midp::array<unsigned char> primCount(FRAME_CAPACITY);
    midp::array<short> firstPrim(FRAME_CAPACITY);
    midp::array<short> prims(PRIM_CAPACITY);
    ByteReader in(bytes, length);
    int frame = 0;
    int slot = 0;
    const char* fault = nullptr;
    for (int a = 0; a < ANIM_COUNT && !fault; ++a) {
        int frames = 0;
        if (!in.u8(frames)) {
            fault = "ends inside its animations";
            break;
        }
        // Tested before any frame is stored, since the frame tables have a fixed capacity.
        if (frame + frames > FRAME_CAPACITY) {
            fault = "holds more than 192 frames";
            break;
        }
        frameCount[a] = static_cast<unsigned char>(frames);
        firstFrame[a] = static_cast<short>(frame);
        // A break in the primitive loop leaves just that loop; the fault test in this condition
        // and in the outer one ends the rest.
        for (int f = 0; f < frames && !fault; ++f, ++frame) {
            int time = 0;
            int count = 0;
            if (!in.s16(time) || !in.u8(count)) {
                fault = "ends inside a frame";
                break;
            }
            duration[frame] = static_cast<short>(time);
            primCount[frame] = static_cast<unsigned char>(count);
            // For a frame without primitives this is the slot where the next frame begins, so it
            // means something only together with the count.
            firstPrim[frame] = static_cast<short>(slot);
            for (int p = 0; p < count; ++p) {
                int type = 0;
                if (!in.u8(type)) {
                    fault = "ends inside a primitive";
                    break;
                }
                // The count includes the type slot, so a type with 5 slots has four operands. A
                // type without a layout takes its own slot and reads no operands; stepOf must use
                // the same rule.
                int slots = getNumAttributes(type) > 0 ? getNumAttributes(type) : 1;
                if (slot + slots > PRIM_CAPACITY) {
                    fault = "holds more than 1507 primitive slots";
                    break;
                }
                // Four is enough because the largest entry in the slot table is 5, type included.
                int v[4] = {0, 0, 0, 0};
                bool ok = true;
                if (type == PRIM_IMAGE || type == PRIM_IMAGE_MIRRORED) {
                    // File order: sub-image, x, y; slot order: x, y, sub-image.
                    ok = in.s16(v[2]) && in.s16(v[0]) && in.s16(v[1]);
                    if (ok && (v[2] < 0 || v[2] >= SUBIMAGE_COUNT)) {
                        fault = "an image primitive names a sub-image past 58";
                        break;
                    }
                } else if (type == PRIM_COLOUR) {
                    // The palette index is a single unsigned byte in the file, though it takes a
                    // whole slot in the table.
                    ok = in.u8(v[0]);
                } else {
                    for (int k = 0; k < slots - 1 && ok; ++k) ok = in.s16(v[k]);
                }
                if (!ok) {
                    fault = "ends inside a primitive";
                    break;
                }
                // Stored after all operands were read, and slot moves on by the full size, so the
                // next primitive starts directly behind this one.
                prims[slot] = static_cast<short>(type);
                for (int k = 0; k < slots - 1; ++k) prims[slot + 1 + k] = static_cast<short>(v[k]);
                slot += slots;
            }
        }
    }
    if (fault) {
        refuse(name, fault);
        return false;
    }
    data.m_animFrameCount = frameCount;
    data.m_animFirstFrame = firstFrame;
    data.m_frameDuration = duration;
    data.m_framePrimCount = primCount;
    data.m_frameFirstPrim = firstPrim;
    data.m_primData = prims;
    return true;
}

// The palette always gets the requested size. A shorter file leaves the remaining entries at zero
// and a longer one is cut; neither is refused.
void AnimationManager::readColors(AnimationManagerData& data, const signed char* bytes, int length,
                                  int paletteSize) {
    midp::array<signed char> palette(paletteSize > 0 ? paletteSize : 0);
    for (int i = 0; i < palette.length && i < length; ++i) palette[i] = bytes[i];
    data.m_palette = palette;
}

bool AnimationManager::loadSubimageFile(AnimationManagerData& data, ResourceManager& resources) {
    std::vector<signed char> bytes;
    return readResource(resources, RES_SUBIMAGES, SUBIMAGE_COUNT * SUBIMAGE_RECORD, bytes) &&
           readSubimages(data, bytes.data(), static_cast<int>(bytes.size()),
                         ResourceManager::getFileName(RES_SUBIMAGES));
}

// A file that fits the tables needs at most 27 + 576 + 3014 = 3617 bytes, so the read limit cannot
// cut one short.
bool AnimationManager::loadAnimFile(AnimationManagerData& data, ResourceManager& resources) {
    std::vector<signed char> bytes;
    return readResource(resources, RES_ANIMDATA, ANIMDATA_LIMIT, bytes) &&
           readAnimations(data, bytes.data(), static_cast<int>(bytes.size()),
                          ResourceManager::getFileName(RES_ANIMDATA));
}

bool AnimationManager::loadColorsFile(AnimationManagerData& data, ResourceManager& resources) {
    // The listed file size sets both the read limit and the palette length. A size of 0 or less
    // gives an empty palette, with which setColor falls back to black.
    int size = ResourceManager::RESOURCE_FILESIZE_LIST[RES_COLORS];
    std::vector<signed char> bytes;
    if (!readResource(resources, RES_COLORS, size > 0 ? size : 0, bytes)) return false;
    readColors(data, bytes.data(), static_cast<int>(bytes.size()), size);
    return true;
}

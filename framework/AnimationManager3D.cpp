// The 3D animation ranges and their windows, and the reader of anim3d.bin.
#include "framework/AnimationManager3D.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/ResourceManager.h"
#include "runtime/io/InputStream.h"

namespace {

// An animation record is three big-endian shorts: first frame, last frame and window count. Its
// windows follow it directly, so records do not sit at fixed offsets and must be read in order.
constexpr int RECORD_BYTES = 6;
constexpr int WINDOW_BYTES = 5;
// N is a signed 16-bit count: at most 32767 records of 6 bytes, with windows of at most 32767 x 5
// bytes each; a larger file has nothing the reader uses past this.
constexpr int FILE_LIMIT = 64 << 20;

// Both bytes go through unsigned char, or a low byte of 0x80 and above would sign-extend over the
// high one. The cast to short then restores the sign: 01 90 gives 400, FF FE gives -2.
int s16(const signed char* p) {
    return static_cast<short>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

}  // namespace

bool AnimationManager3D::readAnimFile(const signed char* bytes, int length, const char* name) {
    // A refusal also clears whatever an earlier read had put in the tables.
    auto refuse = [&](const char* why) {
        std::printf("%s: %s; not used\n", name, why);
        *this = AnimationManager3D();
        return false;
    };
    if (length < 2) return refuse("shorter than its count");
    int count = s16(bytes);
    int pos = 2;
    // A count of zero or less is a valid empty table, not a refusal.
    if (count <= 0) {
        *this = AnimationManager3D();
        return true;
    }
    // Dividing the remaining bytes bounds count before anything is allocated from it. This covers
    // only the fixed records; windows take further bytes, so the loop checks again. With 20 bytes
    // and 3 animations, 18 / 6 passes, but one window in the first leaves 1 byte for the third.
    if (count > (length - pos) / RECORD_BYTES) return refuse("shorter than its animations");
    midp::array<short> start(count);
    midp::array<short> end(count);
    midp::array<midp::array<short>> windowStart(count);
    midp::array<midp::array<short>> windowEnd(count);
    midp::array<midp::array<signed char>> windowFlags(count);
    for (int a = 0; a < count; ++a) {
        if (length - pos < RECORD_BYTES) return refuse("ends inside an animation");
        start[a] = static_cast<short>(s16(bytes + pos));
        end[a] = static_cast<short>(s16(bytes + pos + 2));
        int windows = s16(bytes + pos + 4);
        pos += RECORD_BYTES;
        if (windows <= 0) continue;
        if (windows > (length - pos) / WINDOW_BYTES) return refuse("ends inside the windows of an animation");
        windowStart[a] = midp::array<short>(windows);
        windowEnd[a] = midp::array<short>(windows);
        windowFlags[a] = midp::array<signed char>(windows);
        for (int w = 0; w < windows; ++w, pos += WINDOW_BYTES) {
            windowStart[a][w] = static_cast<short>(s16(bytes + pos));
            windowEnd[a][w] = static_cast<short>(s16(bytes + pos + 2));
            windowFlags[a][w] = bytes[pos + 4];
        }
    }
    // The members are assigned only once the whole file has parsed, so a file that breaks off
    // midway never leaves some tables filled and others not.
    m_startFrame = start;
    m_endFrame = end;
    m_windowStart = windowStart;
    m_windowEnd = windowEnd;
    m_windowFlags = windowFlags;
    return true;
}

bool AnimationManager3D::loadAnimFile(ResourceManager& resources) {
    const char* name = ResourceManager::getFileName(RES_ANIM3D);
    midp::InputStream* stream = resources.loadBinaryFile(RES_ANIM3D);
    midp::INCREF(stream);
    std::vector<signed char> bytes;
    signed char chunk[4096];
    int n = 0;
    // The limit is tested before each read, so the buffer can pass it by less than one chunk, and
    // its size still fits an int.
    while (stream && static_cast<int>(bytes.size()) < FILE_LIMIT &&
           (n = stream->read(chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // Asked while the reference is still held, and kept as a string because the stream is closed
    // and released before the message is printed.
    const std::string problem = ResourceManager::fileProblem(stream);
    if (stream) stream->close();
    midp::DECREF(stream);
    if (!problem.empty()) {
        std::printf("%s: %s; not used\n", name, problem.c_str());
        *this = AnimationManager3D();
        return false;
    }
    return readAnimFile(bytes.data(), static_cast<int>(bytes.size()), name);
}

int AnimationManager3D::getAnimationDuration(int anim) const {
    if (anim < 0 || anim >= m_startFrame.length) return 0;
    int start = m_startFrame[anim];
    int end = m_endFrame[anim];
    // Frames 10 to 35 give 25 x 40 = 1000 ms.
    if (start == 0 || end == 0 || end <= start) return 0;
    return (end - start) * FRAME_MS;
}

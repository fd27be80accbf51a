// libFuzzer target: the renderer's state, status and metadata objects as the music and video
// players read them, over arbitrary bytes: reads stay within their buffer, and a value read is a
// bounded number.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "media/RendererObjects.h"
#include "platform/mmr/Mmr.h"
#include "platform/pps/Pps.h"
#include "tests/support/TempDir.h"

namespace pps = platform::pps;

namespace {

const char* const kObjects[] = {"state", "status", "metadata"};

// A PPS root of its own with the three objects' folder.
struct Root {
    testsupport::TempDir folder{"renderer-objects-fuzz"};
    Root() {
        if (!folder.made()) std::abort();
        pps::setRoot(folder.path());
        pps::publish(platform::mmr::objectPath("Ctx", "state"), "");
    }
};

void checkNumbers(const char* text) {
    for (const char* name : {"position", "md_title_duration"}) {
        int64_t value = -1;
        if (midp::readRendererNumber(text, name, midp::kMaxRendererMillis, &value) &&
            (value < 0 || value > midp::kMaxRendererMillis)) {
            std::abort();
        }
    }
    midp::rendererStateIsPlaying(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    // The text as it is, unbounded.
    std::string text(reinterpret_cast<const char*>(data), size);
    checkNumbers(text.c_str());
    // The same bytes as each object's file, read through a player's buffer.
    for (const char* object : kObjects) {
        const std::string file = pps::hostPath(platform::mmr::objectPath("Ctx", object).c_str());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(text.data(), static_cast<std::streamsize>(size));
        midp::RendererObject reader;
        if (!reader.open("Ctx", object)) std::abort();
        const char* read = reader.read();
        if (std::strlen(read) >= midp::RendererObject::BUFFER_SIZE) std::abort();
        checkNumbers(read);
    }
    return 0;
}

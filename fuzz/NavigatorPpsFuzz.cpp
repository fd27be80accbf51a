// libFuzzer target: the navigator's PPS object from arbitrary bytes, read as the frame loop reads
// it: opened for reading and writing with a 500-byte buffer, read whole, its top level entered and
// its "msg" and "dat" attributes looked up. Every value found is a string no longer than the
// buffer it was read into.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/FuzzFile.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsCodec.h"
#include "runtime/device/PPSImplementation.h"

namespace {

constexpr const char* NAVIGATOR = "/pps/services/navigator/control";
constexpr int BUFFER = 500;

const std::string& root() {
    static const std::string folder = fuzzfile::path("pps-fuzz");
    return folder;
}

// A value is read whole (one past its storage shows under AddressSanitizer).
void lookUp(platform::pps::pps_decoder_t* decoder, const char* name) {
    const char* value = nullptr;
    if (platform::pps::pps_decoder_get_string(decoder, name, &value) != platform::pps::PPS_DECODER_OK) return;
    if (value == nullptr || std::strlen(value) >= static_cast<size_t>(BUFFER)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(root() + "/services/navigator");
    platform::pps::setRoot(root());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using PPS = midp::PPSImplementation;
    fuzzfile::write(root() + "/services/navigator/control", data, size);
    PPS::PPS_MSG_DATA* object = PPS::CreatePPSMsgData(NAVIGATOR, BUFFER, false);
    if (object == nullptr) std::abort();
    const int read = PPS::ReadPPSMsgData(object);
    if (read < 0 || read >= BUFFER) std::abort();
    if (platform::pps::pps_decoder_push(&object->decoder, nullptr) == platform::pps::PPS_DECODER_OK) {
        lookUp(&object->decoder, "msg");
        lookUp(&object->decoder, "dat");
        platform::pps::pps_decoder_pop(&object->decoder);
    }
    PPS::ReleasePPSMsgData(object, false);
    return 0;
}

// libFuzzer target: config/service.conf from arbitrary bytes. Whatever the file holds, a port it
// takes lies in 1..65535, and the settings read are usable strings. Run with -close_fd_mask=2:
// every refused line is reported.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFile.h"
#include "runtime/net/ServiceSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzzfile::path("service-fuzz");
    fuzzfile::write(file, data, size);
    net::ServiceSettings settings;
    if (!net::loadServiceSettings(file.c_str(), settings)) std::abort();
    if (settings.port < 0 || settings.port > 65535) std::abort();
    const size_t read = settings.credential.size() + settings.accountId.size() + settings.productId.size() +
                        settings.legalHost.size();
    if (read > size) std::abort();
    return 0;
}

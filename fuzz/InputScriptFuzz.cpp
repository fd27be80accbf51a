// libFuzzer target: the headless input script from arbitrary bytes. Whatever the file holds, the
// entries come out in order of section and frame, each in a section the script's "after" lines
// opened, at a frame of 0 or more. Run with -close_fd_mask=2: every line that does not parse is
// reported.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "platform/screen/ScreenState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzzfile::path("input-fuzz");
    fuzzfile::write(file, data, size);
    std::vector<std::string> anchors;
    const std::vector<platform::screen::ScriptEntry> entries =
        platform::screen::loadInputScript(file, &anchors);
    for (size_t i = 0; i < entries.size(); ++i) {
        const platform::screen::ScriptEntry& e = entries[i];
        if (e.frame < 0 || e.section < 0 || e.section > static_cast<int>(anchors.size())) std::abort();
        if (i > 0 && (entries[i - 1].section > e.section ||
                      (entries[i - 1].section == e.section && entries[i - 1].frame > e.frame)))
            std::abort();
    }
    return 0;
}

#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// For test programs that keep a GL context for the whole process. The context has to end after
// the last test, so the driver joins its worker threads before exit: the leak checker stops
// every thread at exit, and a driver thread still running then can fail a run whose tests all
// passed. Ending the display would also unload the driver, and what it still holds would then
// be reported as addresses in a module that is gone; pinning it keeps its module name, which
// the leak suppressions match.
namespace testsupport {

// Call once the display is initialised, so the driver modules are loaded.
inline void keepGLDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/dri/") != nullptr) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace testsupport

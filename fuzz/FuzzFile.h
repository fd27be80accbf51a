#pragma once

// What the file-reading fuzz targets share: a path of the process's own under the temporary
// folder, and the input written to it whole before each read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzfile {

inline std::string path(const std::string& stem) {
    return (std::filesystem::temp_directory_path() / ("vosket-" + stem + "-" + std::to_string(getpid())))
        .string();
}

inline void write(const std::string& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzfile

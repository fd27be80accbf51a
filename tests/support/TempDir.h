#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// A new empty folder under the system's temporary folder, "<tmp>/vosket-<what>-XXXXXX", removed with
// everything in it when the object goes. path() is empty when the folder could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& what = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("vosket-" + what + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }
    bool made() const { return !m_path.empty(); }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Gives the folder up: it stays when the object goes, and the object then holds none. Returns
    // its path (for a folder kept on purpose, to look into after the run).
    std::string release() {
        std::string kept;
        kept.swap(m_path);
        return kept;
    }

    // Removes the folder now; the object then holds none.
    void remove() {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        m_path.clear();
    }

private:
    std::string m_path;
};

}  // namespace testsupport

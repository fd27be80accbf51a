/*
 * Reads the file that tells where the online service lives into one settings object shared by the
 * whole process. The first call of serviceSettings() picks the path and loads the file; later
 * calls return the same object without reading again. A bad line does not stop the loading: it is
 * reported, marks the settings refused, and reading goes on.
 */
#include "runtime/net/ServiceSettings.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/storage/LineReader.h"
#include "platform/storage/RegularFile.h"

namespace net {

namespace {

// Longer than any setting (a credential of a few hundred characters at most).
constexpr size_t kMaxSettingLine = 4096;

// Carriage returns go too, so a file with CRLF line ends gives the same values. Text of blanks
// alone comes back empty.
std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

bool loadServiceSettings(const char* path, ServiceSettings& out) {
    // Only a regular file, never waited on; a line longer than any setting is refused as it is read.
    const platform::storage::OpenedFile file = platform::storage::openRegularFile(path);
    // errno must still be the one the open left: a call put before this test could change it and
    // make a missing file print a line.
    if (file.fd < 0) {
        // A missing file is the usual case (no service configured) and says nothing.
        if (errno != ENOENT)
            std::fprintf(stderr, "%s: the service settings %s\n", path, file.refusal.c_str());
        return false;
    }
    platform::storage::LineReader lines(file.fd, kMaxSettingLine);
    std::string line;
    bool tooLong = false;
    for (int number = 1; lines.next(line, tooLong); ++number) {
        if (tooLong) {
            std::fprintf(stderr, "%s:%d: line is longer than %zu bytes, not a setting\n", path, number,
                         kMaxSettingLine);
            out.refused = true;
            continue;
        }
        // The cut comes before the split, so no value can contain a '#'.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (trimmed(line).empty()) continue;
        // Only the first '=' splits, which keeps Base64 padding: "credential = abc=" gives the
        // value "abc=".
        size_t eq = line.find('=');
        std::string key = eq != std::string::npos ? trimmed(line.substr(0, eq)) : "";
        std::string value = eq != std::string::npos ? trimmed(line.substr(eq + 1)) : "";
        // A refused setting is reported and leaves the settings unusable: no request is built
        // to a wrong place.
        auto refuse = [&](const char* why) {
            // With a key, only the key is printed, so a value never reaches the log this way.
            std::fprintf(stderr, "%s:%d: %s \"%s\" %s\n", path, number, key.empty() ? "line" : "key",
                         key.empty() ? trimmed(line).c_str() : key.c_str(), why);
            out.refused = true;
        };
        if (eq == std::string::npos || key.empty()) {
            refuse("is not a key = value setting");
        } else if (key == "credential") {
            out.credential = value;
        } else if (key == "server") {
            in_addr address{};
            if (inet_pton(AF_INET, value.c_str(), &address) == 1) {
                out.serverAddress = static_cast<int>(ntohl(address.s_addr));
            } else {
                refuse("needs an IPv4 address such as 127.0.0.1");
            }
        } else if (key == "port") {
            // strtol sets errno on overflow but never clears it. The test of end refuses "80x"; an
            // empty value also ends at '\0', hence its own test.
            errno = 0;
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (!value.empty() && *end == '\0' && errno == 0 && port >= 1 && port <= 65535) {
                out.port = static_cast<int>(port);
            } else {
                refuse("needs a port from 1 to 65535");
            }
        } else if (key == "account") {
            out.accountId = value;
        } else if (key == "product") {
            out.productId = value;
        } else if (key == "legal_host") {
            out.legalHost = value;
        } else {
            refuse("is unknown (credential, server, port, account, product, legal_host)");
        }
    }
    ::close(file.fd);
    // True even when lines were refused: the caller must look at out.refused as well.
    return true;
}

ServiceSettings& serviceSettings() {
    static ServiceSettings settings = [] {
        ServiceSettings loaded;
        const char* path = std::getenv("VOSKET_SERVICE_CONFIG");
        loadServiceSettings(path && *path ? path : "config/service.conf", loaded);
        return loaded;
    }();
    return settings;
}

}  // namespace net

#include "runtime/net/ServiceSettings.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>

namespace net {

namespace {

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

bool loadServiceSettings(const char* path, ServiceSettings& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, eq));
        std::string value = trimmed(line.substr(eq + 1));
        if (key == "credential") {
            out.credential = value;
        } else if (key == "server") {
            in_addr address{};
            out.serverAddress = inet_pton(AF_INET, value.c_str(), &address) == 1
                                    ? static_cast<int>(ntohl(address.s_addr))
                                    : 0;
        } else if (key == "port") {
            out.port = std::atoi(value.c_str());
        } else if (key == "account") {
            out.accountId = value;
        } else if (key == "product") {
            out.productId = value;
        }
    }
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

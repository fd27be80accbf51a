#pragma once

#include <string>

namespace net {

// Where the online service lives and how requests authenticate. These are settings, never
// constants of the program: they come from a configuration file (README names it), so no
// credential stands in the source or in the built program.
struct ServiceSettings {
    std::string credential;  // Base64 user:password of the Authorization header
    int serverAddress = 0;   // IPv4 address in host order
    int port = 0;
    std::string accountId;
    std::string productId;
};

// The settings of this process, read once from the file named by VOSKET_SERVICE_CONFIG, else
// "config/service.conf" under the working directory. A missing file leaves every entry empty, and
// the request builders then refuse to build. Tests may change the returned settings.
ServiceSettings& serviceSettings();

// Reads "key = value" lines (credential, server, port, account, product; # starts a
// comment) into out. False when the file cannot be read.
bool loadServiceSettings(const char* path, ServiceSettings& out);

}  // namespace net

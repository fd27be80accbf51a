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
    // Scheme and host of the legal-documents server ("https://legal.example.com"), as written;
    // the front end checks it before it builds an address from it.
    std::string legalHost;
    // A line of the file was refused (a bad address or port, an unknown key): no request is built.
    bool refused = false;
};

// The settings of this process, read once from the file named by VOSKET_SERVICE_CONFIG, else
// "config/service.conf" under the working directory. A missing file leaves every entry empty, and
// the request builders then refuse to build. Tests may change the returned settings.
ServiceSettings& serviceSettings();

// Reads "key = value" lines (credential, server, port, account, product, legal_host; # starts a
// comment) into out. A line with an unknown key, a server that is not an IPv4 address or a port
// outside 1..65535 is refused with one printed line naming the key, and marks out refused.
// A line longer than any setting is refused the same way. False when the file cannot be read: a
// missing file says nothing, anything else that is not a regular file is named in one line.
bool loadServiceSettings(const char* path, ServiceSettings& out);

}  // namespace net

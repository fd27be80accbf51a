/*
 * Builds HTTP/1.0 request texts for an online account service and picks values out of its replies.
 * The global request functions call a builder, which returns a new buffer or null, and pass the
 * result to net::send, which hands it to HTTP::get and then frees it. A null buffer becomes -1,
 * while a request that was built yields 0, the value HTTP::get returns. The address, port,
 * credential and ids come from serviceSettings().
 */
#include "runtime/net/OnlineService.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/net/ServiceSettings.h"

int returned = 0;
char* displayName = nullptr;
char* userId = nullptr;

namespace net {

namespace {

// Both capacities include the terminating zero, so the longest log-in request is 199 characters.
constexpr int LOG_IN_CAPACITY = 200;
constexpr int REQUEST_CAPACITY = 300;

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// Query values and path segments are percent-encoded: only unreserved characters pass as they are.
std::string encoded(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so c >> 4 stays inside the hex table.
    // '@' becomes %40, and each byte of a UTF-8 character is encoded on its own.
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct Field {
    std::string name;
    std::string value;
};

// "METHOD path?query HTTP/1.0" and the two service headers, every line ending in CR LF, into a new
// buffer of the given capacity; null when a value holds a line break, the credential setting is
// empty, a setting was refused, or the request does not fit.
char* buildRequest(const char* method, const std::string& path, const std::initializer_list<Field>& query,
                   int capacity, bool printable) {
    const ServiceSettings& settings = serviceSettings();
    // The credential goes into its header line unencoded, where a line break would end the header
    // early.
    if (settings.refused || settings.credential.empty() || hasLineBreak(settings.credential)) return nullptr;
    std::string request = std::string(method) + " " + path + "?";
    bool first = true;
    for (const Field& f : query) {
        if (hasLineBreak(f.value)) return nullptr;
        if (!first) request += "&";
        request += f.name + "=" + encoded(f.value);
        first = false;
    }
    request += " HTTP/1.0\r\n";
    request += "Authorization: Basic " + (printable ? std::string() : settings.credential) + "\r\n";
    request += "Vanto-RequestorId: KQPL-VANTO\r\n";
    request += "\r\n";
    if (request.size() + 1 > static_cast<size_t>(capacity)) return nullptr;
    char* buffer = new char[static_cast<size_t>(capacity)];
    std::memcpy(buffer, request.c_str(), request.size() + 1);
    return buffer;
}

int send(char* request) {
    if (!request) return -1;
    const ServiceSettings& settings = serviceSettings();
    int result =
        HTTP::get(settings.serverAddress, settings.port, request, static_cast<int>(std::strlen(request)));
    // Ownership ends here: the builder's new[] buffer is freed once get returns, so callers must
    // not use it again.
    delete[] request;
    return result;
}

}  // namespace

char* buildLogInRequest(const char* email, const char* password) {
    if (!email || !password) return nullptr;
    return buildRequest("GET", "/VantoAPI/ws/profile/1.0/users", {{"email", email}, {"password", password}},
                        LOG_IN_CAPACITY, false);
}

char* buildEntitlementRequest() {
    const ServiceSettings& settings = serviceSettings();
    // An empty id would leave an empty path segment. Encoding turns a slash inside the id into
    // %2F, so the id stays one segment.
    if (settings.accountId.empty() || hasLineBreak(settings.accountId)) return nullptr;
    std::string path = "/VantoAPI/ws/profile/1.0/users/" + encoded(settings.accountId) + "/entitlements";
    return buildRequest("POST", path,
                        {{"groupName", "ZVTKESTRAVEIL360"},
                         {"status", "ACTIVE"},
                         {"entitlementTag", "KESTRAVEIL360_FIRSTSIGNIN"},
                         {"productId", settings.productId}},
                        REQUEST_CAPACITY, false);
}

char* buildStatsRequest(const char* user, int value, bool printable) {
    if (!user) return nullptr;
    return buildRequest("PUT", "/VantoAPI/ws/game/1.0/zvtkl2-360/stats",
                        {{"periodType", "INDEFINITE"},
                         {"user", user},
                         {"updateType", "ASSIGN"},
                         {"stats", "CEFDBBDA_"},
                         {"statValue", std::to_string(value)}},
                        REQUEST_CAPACITY, printable);
}

}  // namespace net

int authUser(char* email, char* password) {
    return net::send(net::buildLogInRequest(email, password));
}

int createEntitlement() {
    return net::send(net::buildEntitlementRequest());
}

int setPlayerStats(char*, int, int, int value, char*) {
    // The player is named by displayName, and value is the only argument used. While displayName
    // is null the builder returns null and the result is -1.
    char* request = net::buildStatsRequest(displayName, value, false);
    if (!request) return -1;
    // The printed copy carries no credential.
    if (char* shown = net::buildStatsRequest(displayName, value, true)) {
        std::printf("%s\r\n", shown);
        delete[] shown;
    }
    return net::send(request);
}

namespace HTTP {

int get(int, int, char*, int) {
    returned = 0;
    // The transport would run on a detached thread; none is created and nothing is sent.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_destroy(&attributes);
    return returned;
}

int receivedData() {
    // Reading clears the code, so a second call gives 0 until another value is stored.
    int result = returned;
    returned = 0;
    return result;
}

}  // namespace HTTP

int my_indexOf(char* text, char* find, int from) {
    if (!text || !find || from < 0) return -1;
    size_t length = std::strlen(text);
    if (static_cast<size_t>(from) >= length) return -1;
    // An empty find matches at from, but only when from lies inside the text; at or past its end
    // the result is -1.
    if (*find == 0) return from;
    const char* hit = std::strstr(text + from, find);
    return hit ? static_cast<int>(hit - text) : -1;
}

char* my_substring(char* text, int begin, int end) {
    // An end at or before begin gives an empty string, not null. Otherwise the range must lie
    // inside text. The caller frees the copy with delete[].
    int length = end > begin ? end - begin : 0;
    char* copy = new char[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(copy, text + begin, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

// The key is matched as plain text, and the value is what lies between the next ">" and the "<"
// after it. With reply "a>42<" and key "a", open is 1 and close is 4, giving "42". Nothing between
// them gives an empty string; a missing key or bracket gives null.
char* getValue(char* reply, char* key) {
    if (!reply || !key) return nullptr;
    int at = my_indexOf(reply, key, 0);
    if (at < 0) return nullptr;
    int open = my_indexOf(reply, const_cast<char*>(">"), at + static_cast<int>(std::strlen(key)));
    if (open < 0) return nullptr;
    int close = my_indexOf(reply, const_cast<char*>("<"), open);
    if (close < 0) return nullptr;
    return my_substring(reply, open + 1, close);
}

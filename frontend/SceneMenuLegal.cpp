// The about menu's legal documents: their web address, built from the legal-documents host
// setting, handed to the system navigator, which opens it in the browser over the game.
#include <cstdio>
#include <string>

#include "engine/loop/AppEngine.h"
#include "frontend/SceneMenu.h"
#include "platform/pps/Pps.h"
#include "runtime/lang/String.h"
#include "runtime/net/ServiceSettings.h"

namespace {

namespace pps = platform::pps;

// Each document's path after the host and its suffix after the language name, for the about
// menu's buttons 1 (licence agreement), 2 (privacy policy) and 3 (terms of use).
struct LegalDocument {
    const char* path;
    const char* suffix;
};
constexpr LegalDocument LEGAL_DOCUMENTS[] = {
    {"/legalapp/mobileeula/US/", "/blackberry/"},
    {"/legalapp/WEBPRIVACY/US/", "/PC/"},
    {"/legalapp/WEBTERMS/US/", "/PC/"},
};
constexpr int LEGAL_DOCUMENT_COUNT = sizeof LEGAL_DOCUMENTS / sizeof LEGAL_DOCUMENTS[0];

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "https://" and a host name of letters, digits, dots and hyphens, with an optional ":port"
// (1 to 65535): nothing else may reach the address the browser is asked to open.
bool isLegalHost(const std::string& host) {
    static const std::string scheme = "https://";
    if (host.compare(0, scheme.size(), scheme) != 0) return false;
    size_t i = scheme.size();
    const size_t nameStart = i;
    while (i < host.size() && (isAsciiLetterOrDigit(host[i]) || host[i] == '.' || host[i] == '-')) ++i;
    if (i == nameStart) return false;
    if (i == host.size()) return true;
    if (host[i] != ':') return false;
    const std::string port = host.substr(i + 1);
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// A language name is a short code ("EN", "PT-BR"); anything else would change the address.
bool isLanguageName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '_') return false;
    }
    return true;
}

// The value with control characters shown as '?', so that a refusal stays one line.
std::string printable(const std::string& value) {
    std::string out = value;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

}  // namespace

void SceneMenu::openLegalLink(int button) {
    if (button < 1 || button > LEGAL_DOCUMENT_COUNT) return;
    const std::string& host = net::serviceSettings().legalHost;
    if (!isLegalHost(host)) {
        std::printf(
            "legal documents not opened: legal_host \"%s\" is not https:// with a host name and an "
            "optional :port\n",
            printable(host).c_str());
        return;
    }
    midp::String* name = m_engine->getCurrentLanguageName();
    midp::INCREF(name);
    const std::string language = name ? name->c_str() : "";
    midp::DECREF(name);
    if (!isLanguageName(language)) {
        std::printf("legal documents not opened: the language name \"%s\" is not a language code\n",
                    printable(language).c_str());
        return;
    }
    const LegalDocument& document = LEGAL_DOCUMENTS[button - 1];
    const std::string address = host + document.path + language + document.suffix;
    playSoundNavigate();
    initAboutBrowser(address.c_str(), false);
}

void SceneMenu::initAboutBrowser(const char* url, bool quitAfter) {
    midp::PPSImplementation::PPS_MSG_DATA* navigator = m_engine->getNavigatorPPS();
    // Only a record opened for writing has an encoder.
    if (url != nullptr && navigator != nullptr && navigator->fd != -1 && !navigator->forReading) {
        pps::pps_encoder_t* encoder = &navigator->encoder;
        pps::pps_encoder_add_string(encoder, "msg", "invoke");
        pps::pps_encoder_add_string(encoder, "dat", url);
        // The encoder refuses a value with a line end: then nothing is written.
        if (const char* request = pps::pps_encoder_buffer(encoder)) {
            const int length = pps::pps_encoder_length(encoder);
            if (pps::write(navigator->fd, request, static_cast<size_t>(length)) != length)
                std::printf("navigator: the request to open an address could not be written\n");
        }
        pps::pps_encoder_reset(encoder);
    }
    if (quitAfter) m_engine->quit();
}

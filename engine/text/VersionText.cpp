// version.bin: one length byte, then that many characters of the version text.

#include <cstdio>
#include <string>

#include "engine/loop/AppEngine.h"
#include "runtime/io/InputStream.h"

// Turns an open version stream into the version text, holding a reference to the stream while it
// reads. The length byte comes first, then up to that many characters; a reported failure gives an
// empty text.
std::string AppEngine::readVersionText(midp::InputStream* stream) {
    midp::INCREF(stream);
    std::string problem = ResourceManager::fileProblem(stream);
    std::string text;
    if (problem.empty()) {
        const int length = stream->read();
        for (int i = 0; i < length; ++i) {
            const int c = stream->read();
            if (c < 0) break;
            text.push_back(static_cast<char>(c));
        }
        // A negative read ends the loop without telling why, so the stream is asked here: a
        // failure discards the partial text, a plain early end keeps it.
        problem = stream->failure();
        if (!problem.empty()) {
            text.clear();
        } else if (length < 0) {
            std::printf("version.bin: empty; the version text stays empty\n");
        } else if (static_cast<int>(text.size()) < length) {
            std::printf("version.bin: %zu of %d version bytes present; the text keeps them\n", text.size(),
                        length);
        }
    }
    if (!problem.empty()) std::printf("version.bin: %s; the version text stays empty\n", problem.c_str());
    midp::DECREF(stream);
    return text;
}

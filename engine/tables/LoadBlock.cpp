// Reading a whole resource into memory: the data tables and the text header start from its bytes.

#include <cstdio>

#include "engine/loop/AppEngine.h"
#include "runtime/io/InputStream.h"

midp::array<signed char> AppEngine::loadBlock(short resource, std::string* problem) {
    midp::InputStream* stream = m_resourceManager.loadBinaryFile(resource);
    if (problem) *problem = ResourceManager::fileProblem(stream);
    if (!stream) return {};
    midp::INCREF(stream);
    // Sized by the file's size at open. A file that shrank since gives what it still held.
    midp::array<signed char> block(stream->size);
    int length = 0;
    while (length < block.length) {
        const int wanted = block.length - length;
        const int n = stream->read(block.elements() + length, wanted);
        if (n > 0) length += n;
        if (n < wanted) break;
    }
    if (problem) *problem = ResourceManager::fileProblem(stream);
    stream->close();
    midp::DECREF(stream);
    if (length == block.length) return block;
    midp::array<signed char> held(length);
    for (int i = 0; i < length; ++i) held[i] = block[i];
    return held;
}

bool AppEngine::loadRequiredBlock(short resource, midp::array<signed char>& bytes) {
    std::string problem;
    bytes = loadBlock(resource, &problem);
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s: %s\n", ResourceManager::getFileName(resource), problem.c_str());
    return false;
}

// Reading a whole resource into memory: the data tables and the text header start from its bytes.

#include "engine/AppEngine.h"
#include "runtime/io/InputStream.h"

midp::array<signed char> AppEngine::loadBlock(short resource) {
    midp::InputStream* stream = m_resourceManager.loadBinaryFile(resource);
    if (!stream) return {};
    midp::INCREF(stream);
    // Sized by the file's size at open; one read fills it, and bytes it did not deliver stay 0.
    midp::array<signed char> block(stream->size);
    if (block.length > 0) stream->read(block);
    stream->close();
    midp::DECREF(stream);
    return block;
}

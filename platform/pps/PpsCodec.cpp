/*
 * Turns object text into a list of objects with attributes that can be looked up, and builds
 * attribute text in the other direction. Both parsing calls end in pps_decoder_parse_pps_str,
 * which cuts the text at newlines and hands each piece to parseLine. A push then records the index
 * of one object, get_string searches that object alone, and pop forgets the index. The encoder
 * appends to a single string, and a refused attribute sets a flag that withholds the whole message
 * until a reset.
 */
#include "platform/pps/PpsCodec.h"

#include <cstring>

namespace platform::pps {

namespace {

// The line is not NUL-terminated, so the colon searches are bounded by its length. Only the first
// two colons split it: "msg::exit" gives the name msg, an empty encoding and the value exit, while
// "dat::a:b" keeps a:b as its value.
void parseLine(pps_decoder_t* decoder, const char* line, size_t length) {
    if (length == 0) return;
    if (line[0] == '@') {
        decoder->objects.push_back(pps_object{std::string(line + 1, length - 1), {}});
        return;
    }
    const char* end = line + length;
    const char* firstColon = static_cast<const char*>(std::memchr(line, ':', length));
    if (firstColon == nullptr || firstColon == line) return;  // not an attribute line
    const char* secondColon =
        static_cast<const char*>(std::memchr(firstColon + 1, ':', static_cast<size_t>(end - firstColon - 1)));
    if (secondColon == nullptr) return;
    if (decoder->objects.empty()) decoder->objects.push_back(pps_object{});
    decoder->objects.back().attributes.push_back(pps_attribute{std::string(line, firstColon),
                                                               std::string(firstColon + 1, secondColon),
                                                               std::string(secondColon + 1, end)});
}

bool hasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

pps_decoder_error_t pps_decoder_initialize(pps_decoder_t* decoder, const char* text) {
    if (decoder == nullptr) return PPS_DECODER_BAD_ARGUMENT;
    decoder->objects.clear();
    decoder->entered = -1;
    if (text == nullptr) return PPS_DECODER_OK;
    // The parser takes a writable pointer, hence the copy. The decoded strings own their bytes, so
    // the copy can go when this returns.
    std::string copy(text);
    return pps_decoder_parse_pps_str(decoder, copy.data());
}

pps_decoder_error_t pps_decoder_parse_pps_str(pps_decoder_t* decoder, char* text) {
    if (decoder == nullptr || text == nullptr) return PPS_DECODER_BAD_ARGUMENT;
    decoder->objects.clear();
    decoder->entered = -1;
    const char* line = text;
    // A text ending in a newline leaves an empty last piece, which parseLine ignores.
    for (;;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        parseLine(decoder, line, length);
        if (end == nullptr) break;
        line = end + 1;
    }
    return PPS_DECODER_OK;
}

pps_decoder_error_t pps_decoder_push(pps_decoder_t* decoder, const char* name) {
    if (decoder == nullptr) return PPS_DECODER_BAD_ARGUMENT;
    if (decoder->entered >= 0) return PPS_DECODER_NO_SUCH_ELEMENT;  // objects do not nest
    // Among objects of the same name the first one is entered. When nothing matches, or there are
    // no objects at all, the decoder stays at the top level.
    for (size_t i = 0; i < decoder->objects.size(); ++i) {
        if (name == nullptr || decoder->objects[i].name == name) {
            decoder->entered = static_cast<int>(i);
            return PPS_DECODER_OK;
        }
    }
    return PPS_DECODER_NO_SUCH_ELEMENT;
}

pps_decoder_error_t pps_decoder_pop(pps_decoder_t* decoder) {
    if (decoder == nullptr) return PPS_DECODER_BAD_ARGUMENT;
    if (decoder->entered < 0) return PPS_DECODER_POP_AT_ROOT;
    decoder->entered = -1;
    return PPS_DECODER_OK;
}

pps_decoder_error_t pps_decoder_get_string(pps_decoder_t* decoder, const char* name, const char** value) {
    if (decoder == nullptr || name == nullptr || value == nullptr) return PPS_DECODER_BAD_ARGUMENT;
    if (decoder->entered < 0) return PPS_DECODER_NO_SUCH_ELEMENT;
    for (const pps_attribute& attribute :
         decoder->objects[static_cast<size_t>(decoder->entered)].attributes) {
        if (attribute.name != name) continue;
        // The first attribute of that name decides: if it has an encoding, a later plain one is
        // not looked at. *value is written on success only.
        if (!attribute.encoding.empty()) return PPS_DECODER_WRONG_TYPE;
        *value = attribute.value.c_str();
        return PPS_DECODER_OK;
    }
    return PPS_DECODER_NO_SUCH_ELEMENT;
}

void pps_decoder_cleanup(pps_decoder_t* decoder) {
    if (decoder == nullptr) return;
    decoder->objects.clear();
    decoder->objects.shrink_to_fit();
    decoder->entered = -1;
}

void pps_encoder_initialize(pps_encoder_t* encoder, bool) {
    if (encoder == nullptr) return;
    pps_encoder_reset(encoder);
}

pps_encoder_error_t pps_encoder_add_string(pps_encoder_t* encoder, const char* name, const char* value) {
    if (encoder == nullptr) return PPS_ENCODER_BAD_ARGUMENT;
    // A colon in the name would shift the fields: "a:b" with the value x would read back as name
    // a, encoding b and value ":x". A colon in the value is harmless, since parsing stops
    // splitting after the second one.
    if (name == nullptr || value == nullptr || name[0] == '\0' || std::strchr(name, ':') != nullptr ||
        hasLineBreak(name) || hasLineBreak(value)) {
        encoder->failed = true;
        return PPS_ENCODER_BAD_ARGUMENT;
    }
    encoder->text.append(name).append("::").append(value).append("\n");
    return PPS_ENCODER_OK;
}

const char* pps_encoder_buffer(pps_encoder_t* encoder) {
    if (encoder == nullptr || encoder->failed) return nullptr;
    return encoder->text.c_str();
}

// Counts bytes without the final NUL, so "msg::exit\n" gives 10. Zero can mean an empty or a
// refused message; only pps_encoder_buffer tells them apart, by returning null for the refused
// one.
int pps_encoder_length(pps_encoder_t* encoder) {
    if (encoder == nullptr || encoder->failed) return 0;
    return static_cast<int>(encoder->text.size());
}

void pps_encoder_reset(pps_encoder_t* encoder) {
    if (encoder == nullptr) return;
    encoder->text.clear();
    encoder->failed = false;
}

void pps_encoder_cleanup(pps_encoder_t* encoder) {
    if (encoder == nullptr) return;
    pps_encoder_reset(encoder);
    encoder->text.shrink_to_fit();
}

}  // namespace platform::pps

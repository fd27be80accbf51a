#pragma once

#include <string>
#include <vector>

// Decoder and encoder of the PPS object text.
//
// The decoder parses a whole object text: "@name" lines start objects, "name:encoding:value"
// lines are attributes of the object above them (lines before the first "@" line form an object
// without a name). After parsing it stands at the top level: push(nullptr) enters the first
// object, push(name) the object of that name; get_string looks an attribute up in the entered
// object; pop leaves it. Only attributes with an empty encoding are strings.
//
// The encoder builds the text of one message: "name::value\n" per string attribute.
namespace platform::pps {

enum pps_decoder_error_t {
    PPS_DECODER_OK = 0,
    PPS_DECODER_NO_SUCH_ELEMENT,
    PPS_DECODER_WRONG_TYPE,
    PPS_DECODER_BAD_ARGUMENT,
    PPS_DECODER_POP_AT_ROOT,
};

enum pps_encoder_error_t {
    PPS_ENCODER_OK = 0,
    PPS_ENCODER_BAD_ARGUMENT,
};

struct pps_attribute {
    std::string name;
    std::string encoding;
    std::string value;
};

struct pps_object {
    std::string name;
    std::vector<pps_attribute> attributes;
};

struct pps_decoder_t {
    std::vector<pps_object> objects;
    int entered = -1;  // index of the entered object, -1 at the top level
};

struct pps_encoder_t {
    std::string text;
    bool failed = false;  // an attribute could not be encoded: the message is not usable
};

// `text` (may be null) is parsed at once.
pps_decoder_error_t pps_decoder_initialize(pps_decoder_t* decoder, const char* text);
// Parses a NUL-terminated object text, replacing what was parsed before.
pps_decoder_error_t pps_decoder_parse_pps_str(pps_decoder_t* decoder, char* text);
pps_decoder_error_t pps_decoder_push(pps_decoder_t* decoder, const char* name);
pps_decoder_error_t pps_decoder_pop(pps_decoder_t* decoder);
// The value stays valid until the next parse or cleanup.
pps_decoder_error_t pps_decoder_get_string(pps_decoder_t* decoder, const char* name, const char** value);
void pps_decoder_cleanup(pps_decoder_t* decoder);

// Only the text form is written; `json` is accepted and not used.
void pps_encoder_initialize(pps_encoder_t* encoder, bool json);
// Names must be non-empty without ':' or line ends, values without line ends: anything else
// would change the message's lines, so it is refused and the message marked unusable.
pps_encoder_error_t pps_encoder_add_string(pps_encoder_t* encoder, const char* name, const char* value);
// The encoded text, or null when an attribute was refused.
const char* pps_encoder_buffer(pps_encoder_t* encoder);
int pps_encoder_length(pps_encoder_t* encoder);
void pps_encoder_reset(pps_encoder_t* encoder);
void pps_encoder_cleanup(pps_encoder_t* encoder);

}  // namespace platform::pps

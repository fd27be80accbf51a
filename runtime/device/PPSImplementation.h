#pragma once

#include "platform/pps/PpsCodec.h"

namespace midp {

// The game's access to PPS objects: open records with their read buffer, decoder and encoder.
class PPSImplementation {
public:
    // One open PPS object. A record opened for reading has a decoder; one opened for reading and
    // writing (the navigator's control object, which the game both reads and writes) has a
    // decoder and an encoder. The descriptor is -1 whenever the record has no open object.
    struct PPS_MSG_DATA {
        int fd = -1;
        char* buffer = nullptr;
        platform::pps::pps_decoder_t decoder;
        platform::pps::pps_encoder_t encoder;
        int bufferSize = 0;
        bool forReading = true;  // the mode it was opened in: false is read-write
    };

    // Opens `path` read-only (forReading) or read-write with a buffer of `size` bytes (not
    // cleared); null when the object cannot be opened or the size is not positive.
    static PPS_MSG_DATA* CreatePPSMsgData(const char* path, int size, bool forReading);
    // Closes and frees a record (null is allowed). The record's own mode decides what is cleaned
    // up; `forReading` is the caller's note of it.
    static void ReleasePPSMsgData(PPS_MSG_DATA* record, bool forReading);
    // Whether the object can be opened for reading.
    static bool IsPPSMsgDataExist(const char* path);

    // Reads the whole object into the buffer (at most the buffer size less one byte), ends it
    // with a NUL and parses it into the decoder, which then stands at the top level. Returns the
    // bytes read; a failed read counts as none (an empty text is parsed).
    static int ReadPPSMsgData(PPS_MSG_DATA* record);
    // Whether the object changed since it was last read (ionotify in poll mode).
    static bool HasPPSMsgDataInput(PPS_MSG_DATA* record);
};

}  // namespace midp

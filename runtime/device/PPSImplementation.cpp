/*
 * Opens, polls, reads and frees PPS objects through records that bundle a descriptor, a text
 * buffer and codec state. A record comes from CreatePPSMsgData, may be polled and read repeatedly,
 * and must end in ReleasePPSMsgData. The functions share no state beyond the record passed in.
 */
#include "runtime/device/PPSImplementation.h"

#include <fcntl.h>

#include <new>

#include "platform/pps/Pps.h"

namespace midp {

namespace pps = platform::pps;

PPSImplementation::PPS_MSG_DATA* PPSImplementation::CreatePPSMsgData(const char* path, int size,
                                                                     bool forReading) {
    if (size < 1) return nullptr;
    auto* record = new PPS_MSG_DATA();
    record->fd = pps::open(path, forReading ? O_RDONLY : O_RDWR);
    // Buffer and codecs are set up only after a successful open, so deleting the bare record is
    // enough here.
    if (record->fd < 0) {
        delete record;
        return nullptr;
    }
    record->buffer = new char[static_cast<size_t>(size)];
    record->bufferSize = size;
    record->forReading = forReading;
    pps::pps_decoder_initialize(&record->decoder, nullptr);
    if (!forReading) pps::pps_encoder_initialize(&record->encoder, false);
    return record;
}

void PPSImplementation::ReleasePPSMsgData(PPS_MSG_DATA* record, bool) {
    if (record == nullptr) return;
    if (record->fd >= 0) pps::close(record->fd);
    record->fd = -1;
    delete[] record->buffer;
    record->buffer = nullptr;
    pps::pps_decoder_cleanup(&record->decoder);
    // Mirrors creation: the encoder of a read-only record was never initialized.
    if (!record->forReading) pps::pps_encoder_cleanup(&record->encoder);
    delete record;
}

bool PPSImplementation::IsPPSMsgDataExist(const char* path) {
    int fd = pps::open(path, O_RDONLY);
    if (fd < 0) return false;
    pps::close(fd);
    return true;
}

int PPSImplementation::ReadPPSMsgData(PPS_MSG_DATA* record) {
    if (record == nullptr || record->fd < 0 || record->buffer == nullptr) return 0;
    // One byte is held back for the NUL: a 512-byte buffer takes at most 511 bytes.
    ssize_t n = pps::read(record->fd, record->buffer, static_cast<size_t>(record->bufferSize - 1));
    // Without this, a failed read would put the NUL in front of the buffer.
    if (n < 0) n = 0;
    record->buffer[n] = '\0';
    pps::pps_decoder_parse_pps_str(&record->decoder, record->buffer);
    return static_cast<int>(n);
}

bool PPSImplementation::HasPPSMsgDataInput(PPS_MSG_DATA* record) {
    if (record == nullptr || record->fd < 0) return false;
    int met = pps::ionotify(record->fd, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_INPUT, nullptr);
    return met > 0 && (met & pps::NOTIFY_COND_INPUT) != 0;
}

}  // namespace midp

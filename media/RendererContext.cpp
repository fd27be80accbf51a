#include "media/RendererContext.h"

#include <cstdio>
#include <cstring>

#include "media/Manager.h"
#include "media/Player.h"

namespace mmr = platform::mmr;

namespace midp {

mmr::mmr_connection_t* rendererConnection() {
    return static_cast<mmr::mmr_connection_t*>(Manager::GetMMRConnection());
}

void logRendererError(mmr::mmr_context_t* context) {
    if (!context) return;
    // The renderer's own words name the file and what is wrong with it; the error number alone
    // ("No such file or directory" for a folder) would not.
    if (const mmr::mmr_error_info_t* info = mmr::mmr_error_info(context)) {
        if (info->extra_text != nullptr && info->extra_text[0] != '\0') {
            std::printf("%s\n", info->extra_text);
        } else {
            std::printf("%s\n", std::strerror(info->error_code));
        }
    }
}

bool setRendererOutputParameter(mmr::mmr_context_t* context, int outputId, const char* key,
                                const char* value) {
    if (!context || outputId < 0) return false;
    mmr::strm_dict_t* parameters = mmr::strm_dict_new();
    if (parameters) parameters = mmr::strm_dict_set(parameters, key, value);
    if (!parameters) return false;
    return mmr::mmr_output_parameters(context, static_cast<unsigned>(outputId), parameters) == 0;
}

void setRendererVolume(mmr::mmr_context_t* context, int outputId, int level) {
    if (!context || outputId < 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", Player::getQNXVolume(level, 10));
    if (!setRendererOutputParameter(context, outputId, "volume", text)) logRendererError(context);
}

}  // namespace midp

// The sound manager's file names, read from the resource tables.
#include "media/SoundFiles.h"

#include "framework/ResourceManager.h"

namespace media {

const char* soundFileName(int soundId) {
    if (soundId < 0 || soundId >= ResourceManager::SOUND_COUNT) return nullptr;
    int row = ResourceManager::MEDIA_DATA_SETS[soundId];
    if (row < 0 || row >= ResourceManager::RESOURCE_COUNT) return nullptr;
    return ResourceManager::RESOURCE_FILENAMES_LIST[row];
}

}  // namespace media

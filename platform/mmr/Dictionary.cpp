// Dictionaries of string keys and values, in the order their keys were first set.
#include "platform/mmr/Layer.h"

namespace platform::mmr {

// Stores string pairs in a vector searched from front to back. The caller owns the dictionary from
// creation until it is destroyed, or until a set call with a null key or value frees it.
strm_dict_t* strm_dict_new() {
    return new strm_dict;
}

strm_dict_t* strm_dict_set(strm_dict_t* dictionary, const char* key, const char* value) {
    if (dictionary == nullptr) return nullptr;
    // The dictionary is freed here, so the caller's old pointer must not be used after a null
    // return.
    if (key == nullptr || value == nullptr) {
        delete dictionary;
        return nullptr;
    }
    for (auto& entry : dictionary->entries) {
        if (entry.first == key) {
            entry.second = value;
            return dictionary;
        }
    }
    dictionary->entries.emplace_back(key, value);
    return dictionary;
}

const char* strm_dict_find_value(const strm_dict_t* dictionary, const char* key) {
    if (dictionary == nullptr || key == nullptr) return nullptr;
    for (const auto& entry : dictionary->entries) {
        // The pointer refers to the entry's own string, so it holds only until the dictionary is
        // next changed or freed.
        if (entry.first == key) return entry.second.c_str();
    }
    return nullptr;
}

int strm_dict_destroy(strm_dict_t* dictionary) {
    if (dictionary == nullptr) return -1;
    delete dictionary;
    return 0;
}

}  // namespace platform::mmr

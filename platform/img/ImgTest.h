#pragma once

#include <string>

#include "platform/img/Img.h"

// Test controls of the image library layer.
namespace platform::img::test {

// The next call of `call` ("img_lib_attach" or "img_load") fails with `error` (an IMG_ERR_ code).
void failNext(const std::string& call, int error);
// No planned failures; the counts back to 0.
void reset();
// Handles attached and not yet detached.
int attachedHandles();
// Loads started (successful or not) since the last reset.
int loads();

}  // namespace platform::img::test

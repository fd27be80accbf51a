// The navigator's object, as the tablet's system keeps it: made before the game starts, and
// written with the messages of the window, the frame limit and the input script's deadlines.
#include "platform/screen/Screen.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pps/Pps.h"
#include "platform/screen/ScreenState.h"

namespace platform::screen {

bool makeNavigatorObject() {
    int fd = pps::open(kNavigatorObject, O_RDONLY | O_CREAT);
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "screen: the navigator's object %s cannot be made: %s\n",
                     pps::hostPath(kNavigatorObject).c_str(), std::strerror(error));
        errno = error;
        return false;
    }
    pps::close(fd);
    return true;
}

bool postNavigator(const std::string& attributes) {
    return pps::publish(kNavigatorObject, attributes);
}

}  // namespace platform::screen

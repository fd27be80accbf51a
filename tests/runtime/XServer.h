#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// An X server of the test's own on a free display number (Xvfb picks it and reports it).
class XServer {
public:
    // The display name, or "" when Xvfb cannot start.
    std::string start() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return "";
        m_pid = fork();
        if (m_pid < 0) return "";
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(pipeFds[1]);
        std::string number;
        struct pollfd wait = {pipeFds[0], POLLIN, 0};
        while (poll(&wait, 1, 20000) > 0) {
            char c;
            if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(pipeFds[0]);
        if (number.empty()) {
            stop();
            return "";
        }
        return ":" + number;
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    ~XServer() { stop(); }

private:
    pid_t m_pid = -1;
};

#pragma once

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace platform {

// The calls of a service layer that a test has asked to fail: each planned failure is used up by
// the next call of that name, which then sets errno to the planned error.
class FailurePlan {
public:
    void failNext(const std::string& call, int error) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_planned[call] = error;
    }

    // True (with errno set) when a failure was planned for `call`; the plan is used up.
    bool shouldFail(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_planned.find(call);
        if (it == m_planned.end()) return false;
        errno = it->second;
        m_planned.erase(it);
        return true;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_planned.clear();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_planned;
};

}  // namespace platform

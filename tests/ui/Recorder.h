/*
 * Keeps the number and both parameters of each message a window handles, in order of arrival, so
 * that tests can check them afterwards.
 */
#pragma once
// A parent window that records the messages it receives.
#include <vector>

#include "platform/ui/Window.h"

namespace testskin {

class RecordingParent : public platform::Window {
public:
    struct Entry {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Entry> got;
    // Counts from the current list, so clearing `got` restarts it.
    size_t Count(uint32_t message) const {
        size_t n = 0;
        for (const auto& e : got) n += e.message == message;
        return n;
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        got.push_back({m.message, m.wParam, m.lParam});
        return 0;
    }
};

}  // namespace testskin

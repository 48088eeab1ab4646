#pragma once
// A window that records every message it receives (the payload's serial when it carries one).
#include <cstdint>
#include <vector>

#include "platform/Message.h"

namespace testsupport {

class MessageRecorder : public platform::MessageTarget {
public:
    struct Entry {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    MessageRecorder() { CreateHandle(); }
    ~MessageRecorder() override { DestroyHandle(); }
    std::vector<Entry> entries;
    size_t Count(uint32_t message) const {
        size_t n = 0;
        for (const auto& e : entries) n += e.message == message;
        return n;
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        entries.push_back({m.message, m.wParam, m.lParam});
        return 0;
    }
};

}  // namespace testsupport

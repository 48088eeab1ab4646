#pragma once
// Helpers of the CGI tests: Python as the oracle, and an owner window that keeps what it receives.
#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

#include "control/WindowMessages.h"
#include "platform/Message.h"

namespace cgitest {

// Runs `code` with Debian's Python and returns its standard output without the trailing newline.
inline QString Python(const QString& code) {
    QProcess p;
    p.start("/usr/bin/python3", {"-c", code});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Receives WM_CGI_REPLY and keeps each kind with the record it carried.
class Owner : public platform::MessageTarget {
public:
    struct Reply {
        int kind;
        std::unique_ptr<platform::Payload> payload;
    };
    Owner() { CreateHandle(); }
    ~Owner() override { DestroyHandle(); }
    std::vector<Reply> replies;

    size_t Count(int kind) const {
        size_t n = 0;
        for (const auto& r : replies) n += r.kind == kind;
        return n;
    }
    // The record of the last reply of `kind`, or null.
    template <class T>
    const T* Last(int kind) const {
        for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
            if (it->kind != kind) continue;
            auto* b = dynamic_cast<platform::Boxed<T>*>(it->payload.get());
            return b ? &b->value : nullptr;
        }
        return nullptr;
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_CGI_REPLY) replies.push_back({static_cast<int>(m.wParam), std::move(m.payload)});
        return 0;
    }
};

}  // namespace cgitest

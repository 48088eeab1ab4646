#pragma once
// Helpers of the playback page tests.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "ui/LangString.h"

namespace playbacktest {

// Answers every message box with `answer` and keeps the texts and flags.
class Boxes : public platform::IMessageBoxHandler {
public:
    Boxes() { platform::SetMessageBoxHandler(this); }
    ~Boxes() override { platform::SetMessageBoxHandler(nullptr); }
    int answer = platform::IDOK;
    QStringList texts;
    std::vector<uint32_t> flags;
    int Show(QWidget*, const QString& text, const QString&, uint32_t f) override {
        texts << text;
        flags.push_back(f);
        return answer;
    }
};

inline QString Lang(int id) {
    QString s;
    LoadLangString(s, id);
    return s;
}

}  // namespace playbacktest

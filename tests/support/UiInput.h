#pragma once
// What a user does to the widgets under test: keys pressed and text typed (through the application's
// event filters, as real key presses go), and message boxes answered with OK, their texts kept.
#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include "platform/ui/MessageBox.h"

namespace testsupport {

inline void SendKey(QWidget* w, QEvent::Type type, int key, const QString& text = QString()) {
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

// A key press and its release.
inline void PressKey(QWidget* w, int key, const QString& text = QString()) {
    SendKey(w, QEvent::KeyPress, key, text);
    SendKey(w, QEvent::KeyRelease, key, text);
}

// Focuses `w` and types `text` into it key by key.
inline void TypeText(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) PressKey(w, 0, QString(c));
}

// Answers every message box with OK and keeps the texts, while it exists.
class MessageBoxRecorder : public platform::IMessageBoxHandler {
  public:
    MessageBoxRecorder() { platform::SetMessageBoxHandler(this); }
    ~MessageBoxRecorder() override { platform::SetMessageBoxHandler(nullptr); }
    int Show(QWidget*, const QString& text, const QString&, uint32_t flags) override {
        texts << text;
        lastFlags = flags;
        return platform::IDOK;
    }
    QStringList texts;
    uint32_t lastFlags = 0;  // of the last box shown
};

}  // namespace testsupport

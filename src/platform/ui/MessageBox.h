#pragma once
// Modal message boxes behind an interface that tests replace.
#include <QString>
#include <cstdint>

class QWidget;

namespace platform {

// Style flags (the platform's values).
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_YESNOCANCEL = 0x03;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_RETRYCANCEL = 0x05;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint32_t MB_TYPEMASK = 0x0F;
constexpr uint32_t MB_ICONMASK = 0xF0;

// Button ids a message box returns.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxHandler {
public:
    virtual ~IMessageBoxHandler() = default;
    // Shows `text` modally with the buttons and icon of `flags`; returns the id of the button pressed.
    virtual int Show(QWidget* owner, const QString& text, const QString& caption, uint32_t flags) = 0;
};

// Replaces the handler (null brings back the real message box). The caller keeps ownership.
void SetMessageBoxHandler(IMessageBoxHandler* handler);
int ShowMessageBox(QWidget* owner, const QString& text, uint32_t flags, const QString& caption = {});

}  // namespace platform

/*
 * Turns Win32-style message box calls into modal Qt boxes and translates the answer back into a
 * button id. Calls go through ShowMessageBox, which picks the installed handler or, when there is
 * none, the built-in Qt one. The handler pointer is state shared by all callers, so a replacement
 * affects every later call.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

class QtMessageBox final : public IMessageBoxHandler {
public:
    int Show(QWidget* owner, const QString& text, const QString& caption, uint32_t flags) override {
        QMessageBox box(owner);
        box.setWindowTitle(caption);
        box.setTextFormat(Qt::PlainText);
        // Plain text is set explicitly because Qt's default format detection would render text
        // that looks like HTML as markup.
        box.setText(text);
        // Icon and buttons sit in separate nibbles of the flags: 0x24 splits into 0x20, the
        // question icon, and 0x04, Yes and No.
        switch (flags & MB_ICONMASK) {
            case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
            case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
            case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
            case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        struct Choice {
            QMessageBox::StandardButton button;
            int id;
        };
        std::vector<Choice> choices;
        switch (flags & MB_TYPEMASK) {
            case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
            case MB_YESNOCANCEL:
                choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
                break;
            case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
            case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
            // MB_OK and any type value not listed above end here, so there is always at least one
            // choice and front() below is valid.
            default: choices = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons buttons;
        for (const Choice& c : choices) buttons |= c.button;
        box.setStandardButtons(buttons);
        box.setDefaultButton(choices.front().button);
        // A box with No but without Cancel closes as No, as the platform's does; otherwise as Cancel
        // (or OK for a single button).
        int closeId = choices.size() == 1 ? IDOK : IDCANCEL;
        for (const Choice& c : choices)
            if (c.id == IDNO && (flags & MB_TYPEMASK) == MB_YESNO) closeId = IDNO;
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // Pointers are compared, so this must run while the box still exists. A null or unmatched
        // clicked button falls through to closeId.
        for (const Choice& c : choices)
            if (clicked && clicked == box.button(c.button)) return c.id;
        return closeId;
    }
};

QtMessageBox g_qtBox;
// Not owned: an installed handler must stay alive until it is replaced or reset to null.
IMessageBoxHandler* g_handler = nullptr;

}  // namespace

void SetMessageBoxHandler(IMessageBoxHandler* handler) { g_handler = handler; }

int ShowMessageBox(QWidget* owner, const QString& text, uint32_t flags, const QString& caption) {
    IMessageBoxHandler* h = g_handler ? g_handler : &g_qtBox;
    return h->Show(owner, text, caption.isEmpty() ? QStringLiteral("ZelkLivePlayer") : caption, flags);
}

}  // namespace platform

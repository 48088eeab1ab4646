#pragma once
// What a page does when a setter that carries typed text did not queue its request.
#include <QWidget>

#include "cgi/CgiCommand.h"
#include "platform/ui/MessageBox.h"
#include "ui/LangString.h"

// The message for a request that could not be built from what was typed (too long for it).
constexpr int kRequestTooLongText = 2380;

// Nothing was sent, and the page keeps what was typed. While connected the request could only have
// been refused for its length, which the user is told; without a connection every request is dropped
// alike and there is nothing more to say.
inline void ShowRequestNotSent(const CCgiCommand* command, QWidget* page) {
    if (command && command->Connected())
        MessageBoxById(kRequestTooLongText, platform::MB_OK | platform::MB_ICONERROR, page);
}

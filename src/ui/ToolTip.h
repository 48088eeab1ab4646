#pragma once
// A plain popup that shows one line of text near a point; its owner hides it.
#include <QString>

#include "platform/ui/Window.h"

class CToolTip : public platform::Window {
public:
    CToolTip();

    // Creates the hidden popup window for `owner`. Returns 1.
    int Create(QWidget* owner);
    // Shows `text` at (x + 10, y + 10) (screen coordinates), sized to the text plus 10 each way, without
    // taking the focus. Nothing without a window or with an empty text.
    void Show(int x, int y, const QString& text);

    QString text;
    bool created = false;

    static QFont Font();

protected:
    void paintEvent(QPaintEvent*) override;
};

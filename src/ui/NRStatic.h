#pragma once
// A self-drawn label: a page title on the light title gradient, or a read-only value on field slices.
#include <QString>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

class CNRStatic : public platform::Window {
public:
    explicit CNRStatic(QWidget* parent = nullptr);

    bool ready = true;
    int width = 0, height = 0;
    uint32_t format = 0;
    bool titleLook = false;
    platform::Rect textRect;
    platform::COLORREF textColour = 0x32302B;
    QString text;

    void SetText(const QString& text, bool titleLook);
    // Title look with the text of string `id`; a missing string leaves the text as it is.
    void SetTextID(int id);
    void SetWindowText(const QString& t) override { SetText(t, titleLook); }
    QString GetWindowText() const override { return text; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
};

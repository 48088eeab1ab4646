#pragma once
// Skinned push buttons.
//
// CNRBitmapButton: the whole face is one cell of an image list chosen by state; it can forward its
// presses to its parent instead of clicking (press-and-hold buttons).
// CNRBitmapButton2: the common page button: background slices, an icon and a caption.
#include <QAbstractButton>

#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

class CNRBitmapButton : public platform::WindowT<QAbstractButton> {
public:
    explicit CNRBitmapButton(QWidget* parent = nullptr);

    // Creates the button under `parent` with an empty rectangle; WS_VISIBLE and WS_DISABLED of `style`
    // apply. 1 on success, 0 without a parent.
    int Create(uint32_t style, QWidget* parent, int id);

    bool hover = false;
    bool latched = false;       // draw as pressed (set by the owner)
    bool forwardMouse = false;  // post presses and releases to the parent instead of clicking
    const platform::ImageList* imageList = nullptr;
    int baseIndex = 0;

    // The state the face is drawn in.
    int DrawState() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Forward(uint32_t message, QMouseEvent* e);
};

class CNRBitmapButton2 : public platform::WindowT<QAbstractButton> {
public:
    // `text` becomes the caption, as when a template's button is taken over.
    explicit CNRBitmapButton2(QWidget* parent = nullptr, int id = 0, const QString& text = {});

    // Where a left-aligned caption (textAlign 1) starts: right of the icon.
    static constexpr int kCaptionIndent = 31;

    QString caption;
    int textAlign = 0;  // 0 centred, 1 left after kCaptionIndent, 2 right, other: left without indent
    int iconBase = 0;
    const platform::ImageList* iconList;   // default g_IlButtonIcons; null: no icon
    const platform::ImageList* sliceList;  // default g_IlButtonSlices
    bool latched = false;
    bool hover = false;
    int sliceWidth = 2;
    int sliceHeight = 21;

    int DrawState() const;
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override { return caption; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// The state of a drawn button item: disabled 0; pressed or latched 3; hover 2; else 1.
int ButtonItemState(bool enabled, bool pressed, bool latched, bool hover);

#pragma once
// The common ground of the skinned pages: a dialog that lives inside its parent (never a window of
// its own), paints the skin page background once initialised, gives its labels the skin's colours,
// keeps its last client size and ignores Enter and Escape.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/ui/Dialog.h"

class CNRStatic;

class CSkinPageDlg : public platform::Dialog {
public:
    explicit CSkinPageDlg(QWidget* parent = nullptr);
    ~CSkinPageDlg() override;

    // The leading decimal number of a text as the camera pages read typed numbers: blanks and one
    // sign allowed in front, anything after the digits ignored; 0 when there is none.
    static int LeadingDecimal(const QString& text);

protected:
    // Stores the size; a page's override calls this first and then places its controls.
    virtual void OnSize(int cx, int cy);
    // The page title: a label named "CNRStatic" in the title look with the text of `stringId`.
    std::unique_ptr<CNRStatic> MakeTitle(int stringId, uint32_t format);
    // The skin font on every direct child and on the page.
    void SetSkinFonts();

    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

    int initialised_ = 0;
    int width_ = 0, height_ = 0;
};

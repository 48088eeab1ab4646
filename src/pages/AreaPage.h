#pragma once
// What the two area pages (Motion Area, Privacy Area) share: the title, the frame beside which the work
// area shows the live display, the separator, Clear and Apply, the shared font and the page painting.
// Each page adds its own controls and places them.
#include <QFrame>
#include <memory>

#include "pages/PageInterfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CCgiCommand;
class CNRStatic;
class CNRBitmapButton2;

class CAreaPage : public platform::Dialog {
public:
    static constexpr int kIdFrame = 1001;
    static constexpr int kIdSeparator = 1238;
    static constexpr int kIdClear = 1210;

    ~CAreaPage() override;

    CCgiCommand* Command() const { return command_; }
    CNRStatic* Title() const { return title_.get(); }
    CNRBitmapButton2* ClearButton() const { return clear_.get(); }
    CNRBitmapButton2* ApplyButton() const { return apply_.get(); }

protected:
    // The page's constructor calls CreateModeless once it is complete.
    CAreaPage(IDispWndRequestHandler* requests, QWidget* parent, int titleId, int applyId);

    // The page's own controls, created after the frame and the separator and before Clear and Apply.
    virtual void CreateControls() = 0;
    // Places the controls for a page `cx` pixels wide (cx > 0).
    virtual void Layout(int cx) = 0;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

    IDispWndRequestHandler* requests_ = nullptr;
    CCgiCommand* command_ = nullptr;
    int initialised_ = 0;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<platform::GroupBox> frame_;
    std::unique_ptr<QFrame> separator_;
    std::unique_ptr<CNRBitmapButton2> clear_;
    std::unique_ptr<CNRBitmapButton2> apply_;

private:
    int titleId_;
    int applyId_;
    int width_ = 0, height_ = 0;
};

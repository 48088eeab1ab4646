#pragma once
// Set-up page "Privacy Area": the mask rectangle is drawn on the live picture beside the page (the work
// area's display 0 in its privacy-area mode); the page holds the mask colour, Clear and Apply. Apply
// sends the colour and the rectangle; the page never reads the replies.
#include <QFrame>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "workarea/PageInterfaces.h"

class CCgiCommand;
class CNRStatic;
class CNRComboBox;
class CNRBitmapButton2;

class CPrivacyDlg : public platform::Dialog, public IPrivacyPage {
public:
    static constexpr int kIdFrame = 1001;
    static constexpr int kIdSeparator = 1238;
    static constexpr int kIdColourLabel = 1212;
    static constexpr int kIdColour = 1209;
    static constexpr int kIdClear = 1210;
    static constexpr int kIdApply = 1211;

    CPrivacyDlg(IDispWndRequestHandler* requests, QWidget* parent = nullptr);
    ~CPrivacyDlg() override;

    void SetPrivacyInfo(const PrivacyInfo& privacy, CCgiCommand* command) override;

    const PrivacyInfo& Privacy() const { return privacy_; }
    CCgiCommand* Command() const { return command_; }
    CNRStatic* Title() const { return title_.get(); }
    CNRComboBox* ColourList() const { return colour_.get(); }
    CNRBitmapButton2* ClearButton() const { return clear_.get(); }
    CNRBitmapButton2* ApplyButton() const { return apply_.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void OnSize(int cx, int cy);
    void OnApply();
    QString SelectedColour() const;

    IDispWndRequestHandler* requests_ = nullptr;
    CCgiCommand* command_ = nullptr;
    PrivacyInfo privacy_{};
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<platform::GroupBox> frame_;
    std::unique_ptr<QFrame> separator_;
    std::unique_ptr<platform::StaticText> label_;
    std::unique_ptr<CNRComboBox> colour_;
    std::unique_ptr<CNRBitmapButton2> clear_;
    std::unique_ptr<CNRBitmapButton2> apply_;
};

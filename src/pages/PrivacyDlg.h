#pragma once
// Set-up page "Privacy Area": the mask rectangle is drawn on the live picture beside the page (the work
// area's display 0 in its privacy-area mode); the page holds the mask colour, Clear and Apply. Apply
// sends the colour and the rectangle; the page never reads the replies.
#include <memory>

#include "pages/AreaPage.h"
#include "pages/PageInterfaces.h"

class CNRComboBox;

class CPrivacyDlg : public CAreaPage, public IPrivacyPage {
public:
    static constexpr int kIdColourLabel = 1212;
    static constexpr int kIdColour = 1209;
    static constexpr int kIdApply = 1211;

    CPrivacyDlg(IDispWndRequestHandler* requests, QWidget* parent = nullptr);
    ~CPrivacyDlg() override;

    void SetPrivacyInfo(const PrivacyInfo& privacy, CCgiCommand* command) override;

    const PrivacyInfo& Privacy() const { return privacy_; }
    CNRComboBox* ColourList() const { return colour_.get(); }

protected:
    void CreateControls() override;
    void Layout(int cx) override;
    intptr_t OnMessage(platform::Message& msg) override;

private:
    void OnApply();
    QString SelectedColour() const;

    PrivacyInfo privacy_{};
    std::unique_ptr<platform::StaticText> label_;
    std::unique_ptr<CNRComboBox> colour_;
};

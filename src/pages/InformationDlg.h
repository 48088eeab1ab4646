#pragma once
// Set-up page "Information": the camera's device information in eight read-only label rows. The last
// four rows (manufacturer, contact, fax, e-mail) are hidden while all four values are empty.
#include <QString>
#include <memory>

#include "pages/PageInterfaces.h"
#include "pages/SkinPageDlg.h"
#include "platform/ui/Controls.h"

class CNRStatic;

class CInformationDlg : public CSkinPageDlg, public IInformationPage {
public:
    static constexpr int kLabelFirstId = 1188;  // 1188..1195
    static constexpr int kValueFirstId = 1196;  // 1196..1203
    static constexpr int kGroupBoxId = 1001;
    static constexpr int kRowCount = 8;
    static constexpr int kModelNameCount = 2;

    explicit CInformationDlg(QWidget* parent = nullptr);
    ~CInformationDlg() override;

    void SetDeviceInfo(DeviceInfo device) override;

    // The model name of a device name code; empty for a code outside the table.
    static QString ModelName(int code);

    int OptionalRowsShown() const { return optionalRows_; }
    const DeviceInfo& Device() const { return device_; }
    QString ValueText(int row) const;
    platform::StaticText* Label(int row) const { return labels_[row].get(); }
    platform::StaticText* Value(int row) const { return values_[row].get(); }
    platform::GroupBox* Frame() const { return frame_.get(); }
    CNRStatic* Title() const { return title_.get(); }

protected:
    bool OnInitDialog() override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;
    void OnSize(int cx, int cy) override;

private:

    std::unique_ptr<CNRStatic> title_;
    DeviceInfo device_{};
    int optionalRows_ = 1;
    std::unique_ptr<platform::StaticText> labels_[kRowCount];
    std::unique_ptr<platform::StaticText> values_[kRowCount];
    std::unique_ptr<platform::GroupBox> frame_;
};

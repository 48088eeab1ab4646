#pragma once
// Set-up page "Log(s)": the camera's log lines in a five-column list (number, date, time, type,
// contents). The page keeps both logs the camera returns, the event log and the connection log, and
// shows the connection log; the type choice that switches between them is kept hidden.
#include <QString>
#include <QStringList>
#include <memory>

#include "pages/PageInterfaces.h"
#include "pages/SkinPageDlg.h"
#include "platform/ui/Controls.h"

class CNRComboBox;
class CNRListCtrl;
class CNRStatic;

class CLogDlg : public CSkinPageDlg, public ILogPage {
public:
    static constexpr int kFrameId = 1001;
    static constexpr int kListId = 1205;
    static constexpr int kTypeLabelId = 1206;
    static constexpr int kTypeComboId = 1207;
    static constexpr int kEventLog = 1;
    static constexpr int kConnectionLog = 2;
    static constexpr int kListWidth = 573;

    explicit CLogDlg(QWidget* parent = nullptr);
    ~CLogDlg() override;

    void SetLogs(QStringList eventLog, QStringList connectionLog) override;

    // "C0A80001" -> "192.168.  0.  1": two hexadecimal digits a piece, each right-aligned in three
    // places; "0" and texts of more than eight characters give "0.0.0.0".
    static QString HexToDottedIp(const QString& text);

    int ShownType() const { return shownType_; }
    CNRListCtrl* List() const { return list_.get(); }
    CNRComboBox* TypeCombo() const { return typeCombo_.get(); }
    platform::StaticText* TypeLabel() const { return typeLabel_.get(); }
    platform::GroupBox* Frame() const { return frame_.get(); }
    CNRStatic* Title() const { return title_.get(); }

protected:
    bool OnInitDialog() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void OnSize(int cx, int cy) override;

private:
    // Deletes every row and renders the lines of `type`.
    void Render(int type);

    int shownType_ = kConnectionLog;
    QStringList eventLines_;
    QStringList connectionLines_;
    std::unique_ptr<CNRStatic> title_;
    std::unique_ptr<platform::GroupBox> frame_;
    std::unique_ptr<CNRListCtrl> list_;
    std::unique_ptr<platform::StaticText> typeLabel_;
    std::unique_ptr<CNRComboBox> typeCombo_;
};

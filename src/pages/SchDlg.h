#pragma once
// "Set Schedule": the modal dialog in which a schedule range (hour and 20-minute step of its start and
// end) and the days it applies to are set; "Clear" (when editing) asks for the range to be cleared.
#include <QString>
#include <QPoint>
#include <memory>

#include "platform/ui/Dialog.h"

class CNRBitmapButton2;
class CNRCheckButton;
class CNRComboBox;
class CNREdit;
class CNRSpinCtrl;

class CSchDlg : public platform::Dialog {
public:
    static constexpr int kIdStartHour = 1201, kIdStartSpin = 1202, kIdStartMinute = 1203, kIdEndHour = 1204,
                         kIdEndSpin = 1205, kIdEndMinute = 1206, kIdDayBase = 1210, kIdDayLabelBase = 1220,
                         kIdClear = 1229;

    // Start and end in seconds (swapped when reversed); `day` -1 for all days.
    CSchDlg(uint8_t type, int32_t start, int32_t end, int day, int editing, QWidget* parent = nullptr);
    ~CSchDlg() override;

    // Results, read after IDOK.
    uint8_t type;
    int32_t start, end;
    int days[7] = {};

    CNREdit* StartHour() const { return startHour_.get(); }
    CNREdit* EndHour() const { return endHour_.get(); }
    CNRComboBox* StartMinute() const { return startMinute_.get(); }
    CNRComboBox* EndMinute() const { return endMinute_.get(); }
    CNRSpinCtrl* StartSpin() const { return startSpin_.get(); }
    CNRCheckButton* DayBox(int d) const { return dayBoxes_[d].get(); }
    CNRBitmapButton2* ClearButton() const { return clear_.get(); }
    CNRBitmapButton2* OkButton() const { return ok_.get(); }
    // The range the controls show now, "HH:MM-HH:MM".
    QString RangeText() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    int ReadStart() const;
    int ReadEnd() const;
    void ShowStart(int second);
    void ShowEnd(int second);
    void OnStartChanged();
    void OnEndChanged();

    int initialised_ = 0;
    int editing_ = 0;
    int day_ = -1;
    bool writing_ = false;  // the dialog itself is writing the controls
    bool dragging_ = false;
    QPoint dragFrom_;
    QString dayNames_[7];
    std::unique_ptr<CNREdit> startHour_, endHour_;
    std::unique_ptr<CNRSpinCtrl> startSpin_, endSpin_;
    std::unique_ptr<CNRComboBox> startMinute_, endMinute_;
    std::unique_ptr<CNRCheckButton> dayBoxes_[7];
    std::unique_ptr<CNRBitmapButton2> ok_, cancel_, clear_;
};

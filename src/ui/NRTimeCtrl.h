#pragma once
// The skinned time picker (up-down style): a field face, the formatted time with the focused field
// highlighted, and a skinned spin button that steps the focused field. The focused field is always the
// picker's selected field, however it was chosen (a click, the arrow keys, the spin).
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Gdi.h"
#include "ui/NRSpinCtrl.h"

class CNRTimeCtrl : public platform::DateTimePicker {
public:
    explicit CNRTimeCtrl(QWidget* parent = nullptr, int id = 0);

    bool ready = false;
    bool clock24 = false;
    int width = 0, height = 0;
    int focusedField = -1;  // 0 AM/PM, 1 hour, 2 minute, 3 second
    int fieldLength[4] = {0, 0, 0, 0};
    int fieldEnd[4] = {0, 0, 0, 0};
    platform::Rect fieldRects[4];
    QString format;
    CNRSpinCtrl* spin;

    // Stores `format`, lays the fields out and gives it to the picker.
    void SetTimeFormat(const QString& format);
    void UpdateFieldLayout();
    QString GetFieldText(int field) const;

    QFont TextFont() const override;

protected:
    intptr_t OnMessage(platform::Message& m) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void OnValueChanged() override;
    void OnSelectionChanged() override;

private:
    void FocusField(int field);
};

#pragma once
// A progress bar drawn by itself: two frames, the trough, the bar and the percentage.
#include <QString>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

class CNRProgressCtrl : public platform::Window {
public:
    explicit CNRProgressCtrl(QWidget* parent = nullptr, int id = 0);

    platform::COLORREF textColour = 0xFAFAFA;
    platform::COLORREF outerFrameColour = 0x646464;
    platform::COLORREF innerFrameColour = 0xB2B2B2;
    platform::COLORREF troughColour = 0x808080;
    platform::COLORREF barColour = 0x00FF00;

    // The platform's progress operations (the position is kept within the range).
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const {
        lower = lower_;
        upper = upper_;
    }
    int SetPos(int pos);  // returns the previous position
    int GetPos() const { return pos_; }
    int OffsetPos(int delta) { return SetPos(pos_ + delta); }
    int SetStep(int step);
    int StepIt();

    // The percentage and the text drawn for the present range and position.
    double Percent() const;
    QString Text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int lower_ = 0, upper_ = 100, pos_ = 0, step_ = 10;
};

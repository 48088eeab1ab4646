#pragma once
// The IP address field: four CNREdit fields with dark dots between them and a dark frame.
#include <array>

#include "platform/ui/Window.h"
#include "ui/NREdit.h"

class CNRIPAddressCtrl : public platform::Window {
public:
    explicit CNRIPAddressCtrl(QWidget* parent = nullptr, int id = 0);

    bool ready = true;
    int width = 0, height = 0;
    std::array<CNREdit*, 4> fields{};

    // The platform's address operations. GetAddress returns the number of fields that are not blank.
    void SetAddress(int b0, int b1, int b2, int b3);
    void SetAddress(uint32_t address);  // b0 in the high byte
    int GetAddress(int& b0, int& b1, int& b2, int& b3) const;
    int GetAddress(uint32_t& address) const;
    bool IsBlank() const;
    void ClearAddress();
    void SetFieldFocus(int field);

    // Field width and positions for a given size.
    int FieldWidth() const { return (width - 30) / 4; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Layout();
    int FieldValue(int i) const;

    int movedOnTo_ = -1;  // the field that a third digit has just moved the caret to, until the next key
};

#pragma once
// The set-up menu: nine page buttons (ids 900 to 908) on the left of the Setup mode. A click selects
// its page and posts WM_SETUP_MENU_SELECT {previous, current} to the parent. In recovery the menu is
// restricted to Network, Information and Update.
#include <memory>

#include "platform/ui/Window.h"

class CNRBitmapButton2;

class CSetupMenuDlg : public platform::Window {
public:
    static constexpr int kEntryCount = 9;
    static constexpr int kFirstId = 900;

    CSetupMenuDlg();
    ~CSetupMenuDlg() override;

    // Creates the nine buttons under `parent` (hidden and disabled until the first layout).
    bool Create(QWidget* parent);

    void SelectPage(int index);
    void Reset();
    void SetRestricted();
    // Locked: every button disabled, through any layout, until unlocked.
    void SetLocked(bool locked);
    bool Locked() const { return locked_ != 0; }

    int Current() const { return current_; }
    int Previous() const { return previous_; }
    bool Restricted() const { return restricted_ != 0; }
    CNRBitmapButton2* Button(int index) const;

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Layout(int width);
    void Mark(int index);

    std::unique_ptr<CNRBitmapButton2> buttons_[kEntryCount];
    int current_ = 0;
    int previous_ = 0;
    int restricted_ = 0;
    int locked_ = 0;
    int initialised_ = 0;
    int width_ = 0;
    int height_ = 0;
};

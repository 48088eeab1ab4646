#pragma once
// A page slot whose page has not been built: the skinned page background and frame with the page's
// title, and nothing else. It takes no records.
#include <QString>

#include "platform/ui/Window.h"

class CEmptyPage : public platform::Window {
public:
    CEmptyPage(QWidget* parent, const QString& title);
    QString Title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    QString title_;
};

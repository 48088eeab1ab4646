/*
 * Keeps each page a plain child widget that starts hidden, and hands its painting and label
 * colours to shared skin helpers along with initialised_, so they know whether the page is set up.
 * Resize events go through the virtual OnSize, and the width and height stored there are the ones
 * the next paint uses.
 */
#include "pages/SkinPageDlg.h"

#include <QResizeEvent>
#include <algorithm>

#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

CSkinPageDlg::CSkinPageDlg(QWidget* parent) : Dialog(parent) {
    setWindowFlags(Qt::Widget);
    hide();
    LoadSkinResources();
}

CSkinPageDlg::~CSkinPageDlg() = default;

int CSkinPageDlg::LeadingDecimal(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    // Capping after each digit keeps the product inside long long however many digits follow:
    // "99999999999" ends at 2147483647, and with a minus sign in front at -2147483647.
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), INT32_MAX);
    return static_cast<int>(negative ? -value : value);
}

std::unique_ptr<CNRStatic> CSkinPageDlg::MakeTitle(int stringId, uint32_t format) {
    auto title = std::make_unique<CNRStatic>(this);
    title->setObjectName(QStringLiteral("CNRStatic"));
    title->format = format;
    title->SetTextID(stringId);
    return title;
}

void CSkinPageDlg::SetSkinFonts() {
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    setFont(g_SkinFont);
}

void CSkinPageDlg::OnSize(int cx, int cy) {
    width_ = cx;
    height_ = cy;
}

void CSkinPageDlg::resizeEvent(QResizeEvent* e) {
    Dialog::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CSkinPageDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width_, height_); }

const QBrush* CSkinPageDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}

/*
 * Lets the user set a time range in hours and 20-minute steps and tick the days it applies to.
 * OnInitDialog builds the controls and fills them from the constructor's values; later edits reach
 * OnMessage, which reads the controls back and corrects the range so that its end stays after its
 * start. Corrections go back through ShowStart and ShowEnd under the writing_ flag, which keeps
 * the dialog's own writes from being handled as user edits. The caller takes type, start, end and
 * days once the dialog has ended with IDOK.
 */
#include "pages/SchDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "pages/ScheduleTypes.h"
#include "platform/ui/Controls.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRSpinCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr int kWidth = 330, kHeight = 190;
constexpr COLORREF kTicked = RGB(255, 177, 30), kUnticked = RGB(250, 250, 250), kBack = RGB(43, 48, 50);
QString Lang(int id) {
    QString s;
    LoadLangString(s, id);
    return s;
}
}  // namespace

CSchDlg::CSchDlg(uint8_t t, int32_t s, int32_t e, int day, int editing, QWidget* parent)
    : Dialog(parent), type(t), start(std::min(s, e)), end(std::max(s, e)), editing_(editing), day_(day) {}

CSchDlg::~CSchDlg() = default;

bool CSchDlg::OnInitDialog() {
    LoadSkinResources();
    setWindowTitle(Lang(2137));
    resize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    new GroupBox(this, 1240, Lang(2138));
    new GroupBox(this, 1241, Lang(2139));
    // The two boxes are found by type in creation order, so swapping their creation would swap
    // their rectangles. They come before the other controls because later siblings stack on top of
    // them.
    findChild<GroupBox*>()->setGeometry(5, 5, kWidth - 10, 55);
    findChildren<GroupBox*>()[1]->setGeometry(5, 65, kWidth - 10, 85);
    auto hourField = [this](int id, int x, int upper, std::unique_ptr<CNRSpinCtrl>& spin, int spinId) {
        auto edit = std::make_unique<CNREdit>(this, id);
        // Two digits still admit an empty field and hours up to 99; OnStartChanged and
        // OnEndChanged bring those back into the day.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit.get()));
        edit->setGeometry(x, 25, 26, 21);
        spin = std::make_unique<CNRSpinCtrl>(this, spinId);
        spin->SetRange(0, upper);
        spin->setGeometry(x + 26, 25, 15, 21);
        return edit;
    };
    startHour_ = hourField(kIdStartHour, 15, 23, startSpin_, kIdStartSpin);
    // The end is exclusive, so its hour goes up to 24: a range that lasts until midnight ends at
    // 24:00.
    endHour_ = hourField(kIdEndHour, 175, 24, endSpin_, kIdEndSpin);
    auto minuteList = [this](int id, int x) {
        auto list = std::make_unique<CNRComboBox>(this, id);
        // The items must stay in slot order, because ReadStart and ReadEnd multiply the selected
        // index by kScheduleSlotSeconds.
        for (const char* m : {"00", "20", "40"}) list->AddString(QString::fromLatin1(m));
        list->setGeometry(x, 25, 50, 21);
        return list;
    };
    startMinute_ = minuteList(kIdStartMinute, 60);
    endMinute_ = minuteList(kIdEndMinute, 220);
    new StaticText(this, 1242, QStringLiteral("~"));
    findChild<StaticText*>()->setGeometry(135, 25, 30, 21);
    const QStringList names = Lang(2001).split(QLatin1Char(','));
    for (int d = 0; d < 7; ++d) {
        // A language text with fewer than seven names leaves the remaining labels blank instead of
        // reading past the list.
        dayNames_[d] = d < names.size() ? names[d] : QString();
        days[d] = day_ < 0 || day_ == d;
        dayBoxes_[d] = std::make_unique<CNRCheckButton>(this, kIdDayBase + d, BS_AUTOCHECKBOX);
        dayBoxes_[d]->SetCheck(days[d] != 0);
        // Four boxes go in the first row and three in the second: d = 5 gives x = 15 + 77 = 92 and
        // y = 88 + 28 = 116.
        const int x = 15 + (d % 4) * 77, y = 88 + (d / 4) * 28;
        dayBoxes_[d]->setGeometry(x, y, 15, 15);
        auto* label = new StaticText(this, kIdDayLabelBase + d, dayNames_[d]);
        label->setGeometry(x + 18, y - 2, 55, 19);
    }
    auto button = [this](int id, int textId, int icon, int x) {
        auto b = std::make_unique<CNRBitmapButton2>(this, id, Lang(textId));
        b->textAlign = 1;
        b->iconBase = icon;
        b->setGeometry(x, kHeight - 30, 85, 21);
        return b;
    };
    ok_ = button(IDOK, 2035, 0, kWidth - 185);
    cancel_ = button(IDCANCEL, 2036, 4, kWidth - 95);
    clear_ = button(kIdClear, 2034, 4, 3);
    clear_->setVisible(editing_ != 0);
    ShowStart(start);
    ShowEnd(end);
    setFont(g_SkinFont);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    for (StaticText* t : findChildren<StaticText*>(Qt::FindDirectChildrenOnly)) t->setAutoFillBackground(false);
    DisableChildThemes(this);
    // Frameless, with the skin's own caption strip and frame around the client area.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ApplySkinDialogChrome(this, true);
    initialised_ = 1;
    return true;
}

// An hour text that is empty or no number counts as 0, and a negative list index as the first
// item. Hour 7 with index 2 gives 25200 + 2400 = 27600.
int CSchDlg::ReadStart() const {
    return startHour_->text().toInt() * 3600 + std::max(startMinute_->GetCurSel(), 0) * kScheduleSlotSeconds;
}
int CSchDlg::ReadEnd() const {
    return endHour_->text().toInt() * 3600 + std::max(endMinute_->GetCurSel(), 0) * kScheduleSlotSeconds;
}

// Rounds down to a slot: 5000 is shown as hour 1 and index 1400 / 1200 = 1, that is 01:20. The
// flag is raised because writing the hour or the list may send the same notifications as a user's
// edit.
void CSchDlg::ShowStart(int second) {
    writing_ = true;
    startHour_->setText(QString::number(second / 3600));
    startSpin_->SetPos(second / 3600);
    startMinute_->SetCurSel(second % 3600 / kScheduleSlotSeconds);
    writing_ = false;
}

void CSchDlg::ShowEnd(int second) {
    writing_ = true;
    endHour_->setText(QString::number(second / 3600));
    endSpin_->SetPos(second / 3600);
    endMinute_->SetCurSel(second % 3600 / kScheduleSlotSeconds);
    writing_ = false;
}

QString CSchDlg::RangeText() const {
    const int s = ReadStart(), e = ReadEnd();
    return QString::asprintf("%02d:%02d-%02d:%02d", s / 3600, s % 3600 / 60, e / 3600, e % 3600 / 60);
}

// The start is limited first, to 23:40 at the latest, so that pushing the end one slot behind it
// cannot pass 24:00. With an end of 10:00, a start of 12:00 moves the end to 12:20.
void CSchDlg::OnStartChanged() {
    start = ReadStart();
    if (start >= kScheduleDaySeconds) {
        start = kScheduleDaySeconds - kScheduleSlotSeconds;
        ShowStart(start);
    }
    if (start >= end) {
        end = start + kScheduleSlotSeconds;
        ShowEnd(end);
    }
}

void CSchDlg::OnEndChanged() {
    end = ReadEnd();
    // An emptied hour field with minute 00 reads as 0 and becomes 00:20, the earliest end that
    // leaves room for a slot before it. An entry of 24:40 reads as 88800 and is cut to 86400.
    if (end <= 0) {
        end = kScheduleSlotSeconds;
        ShowEnd(end);
    } else if (end > kScheduleDaySeconds) {
        end = kScheduleDaySeconds;
        ShowEnd(end);
    }
    // Keeps the range forward also after the corrections above.
    if (start >= end) {
        start = end - kScheduleSlotSeconds;
        ShowStart(start);
    }
}

void CSchDlg::OnOK() {
    // Both values are read again from the controls, so a range passed in between two slots comes
    // back on slot bounds: a start of 5000 returns as 4800.
    start = ReadStart();
    end = ReadEnd();
    EndDialog(IDOK);
}

intptr_t CSchDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam), code = HIWORD(msg.wParam);
            if (id == IDOK) OnOK();
            else if (id == IDCANCEL) EndDialog(IDCANCEL);
            else if (id == kIdClear) {
                // Clearing also ends with IDOK, so the caller can tell it from a normal result
                // only by the type. The range and the ticked days still say what to clear.
                type = kScheduleClearType;
                OnOK();
            } else if (id >= kIdDayBase && id < kIdDayBase + 7) {
                const int d = id - kIdDayBase;
                // The days array is the master state; the box is then set to match it, and the
                // label is repainted because OnCtlColor picks its colour from the same entry.
                days[d] = !days[d];
                dayBoxes_[d]->SetCheck(days[d] != 0);
                if (QWidget* l = GetDlgItem(this, kIdDayLabelBase + d)) l->update();
            } else if (!writing_ && ((id == kIdStartHour && code == EN_CHANGE) || (id == kIdStartMinute && code == CBN_SELCHANGE))) {
                OnStartChanged();
            } else if (!writing_ && ((id == kIdEndHour && code == EN_CHANGE) || (id == kIdEndMinute && code == CBN_SELCHANGE))) {
                OnEndChanged();
            }
            return 0;
        }
        case WM_VSCROLL: {
            if (LOWORD(msg.wParam) != SB_THUMBPOSITION || writing_) return 0;
            WindowBase* from = FromHandle(static_cast<HWND>(msg.lParam));
            const int pos = HIWORD(msg.wParam);
            if (from == startSpin_.get()) {
                // The flag covers only the text write, so its change notification is skipped and
                // the single call below handles the new hour.
                writing_ = true;
                startHour_->setText(QString::number(pos));
                writing_ = false;
                OnStartChanged();
            } else if (from == endSpin_.get()) {
                writing_ = true;
                endHour_->setText(QString::number(pos));
                writing_ = false;
                OnEndChanged();
            }
            return 0;
        }
        default: return 0;
    }
}

void CSchDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintSkinDialog(p, this, windowTitle());
}

void CSchDlg::mousePressEvent(QMouseEvent* e) {
    // Dragged by its caption strip, as by a window caption.
    if (e->button() == Qt::LeftButton && e->position().y() < SkinDialogMargins(true).top()) {
        dragging_ = true;
        // Keeps the distance from the window's corner to the cursor. With the window at (100, 100)
        // and a press at (150, 110) it is (50, 10), so moving the cursor to (200, 150) puts the
        // window at (150, 140).
        dragFrom_ = e->globalPosition().toPoint() - pos();
    }
    Dialog::mousePressEvent(e);
}

void CSchDlg::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - dragFrom_);
    Dialog::mouseMoveEvent(e);
}

void CSchDlg::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    Dialog::mouseReleaseEvent(e);
}

const QBrush* CSchDlg::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    // Static because its address is returned and must stay valid after the call.
    static const QBrush back(ToQColor(kBack));
    if (kind != CTLCOLOR_STATIC) return nullptr;
    const int id = GetDlgCtrlID(child);
    const bool ticked = id >= kIdDayLabelBase && id < kIdDayLabelBase + 7 && days[id - kIdDayLabelBase];
    dc.SetTextColor(initialised_ && ticked ? kTicked : kUnticked);
    dc.SetBkColor(kBack);
    return &back;
}

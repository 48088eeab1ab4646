/*
 * Shows the camera's recording settings and weekly schedule, and sends the user's edits when Apply
 * is pressed. InitDialog builds the controls once; SetScheduleInfo then stores the records with
 * the command pointer, and ShowScheduleInfo fills the controls and the grid from them. Commands
 * and timer ticks arrive in OnMessage, which passes them to the handlers. Edits live only in the
 * controls and the grid until OnApply reads them. After a successful apply, or on Refresh, the
 * parent window is asked by message to reload.
 */
#include "pages/ScheduleDlg.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "pages/RequestNotSent.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NREdit.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr COLORREF kCautionText = RGB(255, 177, 30);
QString Lang(int id) {
    QString s;
    LoadLangString(s, id);
    return s;
}
// The event mask of grid row `row` (0 Sunday .. 6 Saturday) in the record's Monday-first pairs.
int EventMaskIndex(int row) { return row == 0 ? 13 : 2 * (row - 1) + 1; }
}  // namespace

CScheduleDlg::CScheduleDlg(QWidget* parent) : Window(parent) {
    hide();
    InitDialog();
}

// Defined here because the header only forward-declares several control classes, and unique_ptr
// needs their complete types to delete them.
CScheduleDlg::~CScheduleDlg() = default;

void CScheduleDlg::InitDialog() {
    LoadSkinResources();
    new GroupBox(this, kIdFrame, QString());
    const int typeText[3] = {2327, 2328, 2329};
    for (int t = 0; t < 3; ++t)
        types_[t] = std::make_unique<CNRCheckButton>(this, kIdContinue + t, BS_RADIOBUTTON, Lang(typeText[t]));
    new StaticText(this, kIdMaxLabel, Lang(2315));
    record_ = std::make_unique<CNRCheckButton>(this, kIdRecord, BS_AUTOCHECKBOX, Lang(2135));
    overwrite_ = std::make_unique<CNRCheckButton>(this, kIdOverwrite, BS_AUTOCHECKBOX, Lang(2140));
    h264Sub_ = std::make_unique<CNRCheckButton>(this, kIdH264Sub, BS_AUTOCHECKBOX, Lang(2330));
    capacity_ = new StaticText(this, kIdCapacity);
    caution_ = new StaticText(this, kIdCaution);
    caution_->setWordWrap(true);
    for (StaticText* t : findChildren<StaticText*>(Qt::FindDirectChildrenOnly)) t->setAutoFillBackground(false);
    maxTime_ = std::make_unique<CNREdit>(this, kIdMaxTime);
    maxTime_->filter = true;
    // The validator lets through digits of any length, and an empty field; the 3 to 60 range is
    // enforced only when ReadMaxTime reads the text.
    maxTime_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), maxTime_.get()));

    title_ = std::make_unique<CNRStatic>(this);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(2125);
    title_->show();

    grid_ = std::make_unique<CRecSchCtrl>();
    grid_->Create(this);
    // Must come after the radios, the time field and the grid exist, since SelectType dereferences
    // all three.
    SelectType(1);

    auto button = [this](int id, int textId, int icon, bool enabled) {
        auto b = std::make_unique<CNRBitmapButton2>(this, id, Lang(textId));
        b->textAlign = 1;
        b->iconBase = icon;
        b->setEnabled(enabled);
        return b;
    };
    apply_ = button(kIdApply, 2030, 0, true);
    clear_ = button(kIdClear, 2034, 8, true);
    // Format and Refresh start disabled and wait for EnableSdControls to report a card.
    format_ = button(kIdFormat, 2031, 4, false);
    refresh_ = button(kIdRefresh, 2032, 0, false);

    setFont(g_SkinFont);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    // Set last: until then resizeEvent returns early, so it cannot touch a title or grid that is
    // not built yet.
    initialised_ = 1;
}

CNRBitmapButton2* CScheduleDlg::Button(int id) const {
    switch (id) {
        case kIdApply: return apply_.get();
        case kIdClear: return clear_.get();
        case kIdFormat: return format_.get();
        case kIdRefresh: return refresh_.get();
        default: return nullptr;
    }
}

void CScheduleDlg::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    if (!initialised_ || width_ <= 0) return;
    // All x positions are offsets from the page's centre. At a width of 800, h is 400 and the
    // 714-pixel frame runs from 43 to 757.
    const int h = width_ / 2;
    auto place = [this](int id, int x, int y, int w, int ht) {
        if (QWidget* c = GetDlgItem(this, id)) c->setGeometry(x, y, w, ht);
    };
    title_->setGeometry(h - 85, 40, 200, 21);
    place(kIdFrame, h - 357, 80, 714, 415);
    place(kIdContinue, h - 347, 105, 140, 15);
    place(kIdMotion, h - 192, 105, 100, 15);
    place(kIdSensor, h - 72, 105, 130, 15);
    place(kIdMaxTime, h + 68, 103, 30, 18);
    place(kIdMaxLabel, h + 108, 105, 240, 15);
    place(kIdRecord, h - 347, 135, 144, 15);
    place(kIdOverwrite, h - 193, 135, 120, 15);
    place(kIdH264Sub, h - 73, 135, 200, 15);
    place(kIdCapacity, h - 130, 165, 270, 21);
    place(kIdRefresh, h + 150, 165, 100, 21);
    place(kIdFormat, h + 257, 165, 90, 21);
    grid_->setGeometry(h - 347, 190, 694, 235);
    place(kIdCaution, h - 343, 428, 685, 20);
    place(kIdApply, h - 120, 460, 110, 21);
    place(kIdClear, h, 460, 110, 21);
}

void CScheduleDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width(), height()); }

const QBrush* CScheduleDlg::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    const QBrush* brush = SkinPageCtlColor(dc, kind, initialised_ != 0);
    // The caution line gets its own colour after the skin has set the common one; in the other
    // order the skin's colour could replace it.
    if (brush && child == caution_) dc.SetTextColor(kCautionText);
    return brush;
}

// Keeps recordType_, the three radio marks and the time field in step. Type 0 records
// continuously, so the maximum event time is disabled for it, though OnApply still reads the
// field.
void CScheduleDlg::SelectType(int type) {
    recordType_ = type;
    for (int t = 0; t < 3; ++t) types_[t]->SetCheck(t == type);
    grid_->newSegmentType = 1;
    maxTime_->setEnabled(type != 0);
}

// Without a command object the page keeps its previous records and display. The command is not
// owned and must outlive its use by this page.
void CScheduleDlg::SetScheduleInfo(ScheduleInfo schedule, CmdInfo cmd, CCgiCommand* command) {
    if (!command) return;
    schedule_ = schedule;
    cmd_ = cmd;
    command_ = command;
    ShowScheduleInfo();
}

// This is also what turns Refresh back on after an apply or a refresh has disabled it.
void CScheduleDlg::EnableSdControls(int sdCard) {
    sdPresent_ = sdCard;
    format_->setEnabled(sdCard != 0);
    refresh_->setEnabled(sdCard != 0);
}

void CScheduleDlg::ShowScheduleInfo() {
    if (g_ModelType == 10) {
        types_[2]->setEnabled(false);
        types_[2]->hide();
    }
    // Any type other than 0 or 2 is shown as 1, and a later Apply would then send 1.
    SelectType(schedule_.type == 0 ? 0 : schedule_.type == 2 ? 2 : 1);
    record_->SetCheck(schedule_.record == 1);
    overwrite_->SetCheck(schedule_.overwriteMode != 0);
    h264Sub_->SetCheck(schedule_.h264Sub != 0);
    // Hiding the box does not clear it: its check mark still holds the camera's value, which
    // OnApply sends back.
    h264Sub_->setVisible(g_SubStreamMode != 0);
    maxTime_->setText(QString::number(schedule_.max));
    // The grid shows the camera's schedule alone: ranges it no longer holds must not be written back.
    grid_->ClearSchedule();
    // ClearSchedule frees the ranges but leaves the bitmaps, so they are rebuilt empty before
    // AddDaySegment paints into them.
    grid_->BuildGridBitmaps();
    for (int row = 0; row < 7; ++row) {
        // A day has 72 slots of 20 minutes, so at most 36 separate runs fit, one in every second
        // slot. A mask starting with E0 and otherwise zero gives one run, 0 to 3600 seconds.
        ScheduleSegment runs[kScheduleMaxRuns];
        int n = 0;
        // A mask with an invalid character leaves that day empty; the other days are still filled.
        if (!ScheduleMaskToRanges(schedule_.dayMask[EventMaskIndex(row)].Str(), runs, &n)) continue;
        for (int i = 0; i < n; ++i) grid_->AddDaySegment(runs[i], row);
    }
    grid_->update();
    const bool sd = cmd_.sdCard != 0;
    // The camera's sizes are clamped first (no negative size, no card larger than there are, no more free
    // than there is), so the difference cannot overflow and the text fits its box.
    const int32_t total = std::clamp(cmd_.sdTotalSize, 0, kMaxCardMB);
    const int32_t free = std::clamp(cmd_.sdFreeSize, 0, total);
    // The first number is the used space, not the free space: 4096 MB in total with 1024 MB free
    // shows 3072 MB / 4096 MB. Without a card both are 0.
    capacity_->setText(QString::asprintf("%s : %d MB / %d MB", Lang(2136).toUtf8().constData(),
                                         sd ? total - free : 0, sd ? total : 0));
    caution_->setText(Lang(2306));
}

// Blanks around the number are dropped, then every character must be a digit. "0" gives 3, "45"
// gives 45 and "75" gives 60, while "12a" fails and leaves the output untouched.
bool CScheduleDlg::ReadMaxTime(const QString& text, int* seconds) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return false;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return false;
        // Capping at each step also keeps the sum within int, as the largest intermediate value is
        // 10009.
        value = std::min(value * 10 + (c.unicode() - u'0'), 1000);  // any longer number is above 60 all the same
    }
    *seconds = std::clamp(value, 3, 60);
    return true;
}

void CScheduleDlg::PostReload() {
    if (WindowBase* parent = ParentWindow(this)) PostMessage(parent->Handle(), WM_PAGE_RELOAD, 0, 0);
}

void CScheduleDlg::OnApply() {
    if (!command_) return;
    command_->SetScheduleType(recordType_);
    command_->SetScheduleRecord(record_->checkState ? 1 : 0);
    command_->SetScheduleOverwriteMode(overwrite_->checkState ? 1 : 0);
    command_->SetScheduleH264Sub(h264Sub_->checkState ? 1 : 0);
    int max = 0;
    if (ReadMaxTime(maxTime_->text(), &max)) {
        // Shows the value actually sent, so a typed 75 turns into 60 in the field.
        maxTime_->setText(QString::asprintf("%d", max));
        command_->SetScheduleMax(max);
    } else {
        // Nothing to read: the camera keeps its time, and the field shows it again.
        maxTime_->setText(QString::asprintf("%d", std::clamp(schedule_.max, 3, 60)));
    }
    ScheduleWeekBuffers week;
    grid_->GetSchedule(&week);
    QString masks[7];
    // Only type 1 ranges go into the masks, the same type that the grid gives new ranges and that
    // the camera's masks are read as. Index 0 is Sunday.
    for (int d = 0; d < 7; ++d) masks[d] = RangesToScheduleMask(1, week.count[d], week.days[d]);
    const bool sent =
        command_->SetScheduleEvents(masks[0], masks[1], masks[2], masks[3], masks[4], masks[5], masks[6]);
    // The masks are strings of their own by now, so the exported arrays can go; freeing them
    // before the check covers the early return too.
    week.Free();
    if (!sent) {
        // No reload: the grid keeps what was drawn.
        ShowRequestNotSent(command_, this);
        return;
    }
    refresh_->setEnabled(false);
    PostReload();
}

// Empties only the grid on screen; the camera keeps its schedule until Apply sends the empty
// masks.
void CScheduleDlg::OnClear() {
    grid_->ClearSchedule();
    grid_->BuildGridBitmaps();
    grid_->update();
}

void CScheduleDlg::OnFormat() {
    // The question comes first, so a No, or a page without a command object, sends nothing and
    // starts no wait.
    if (MessageBoxById(2134, MB_YESNO | MB_ICONEXCLAMATION, this) != IDYES || !command_) return;
    command_->FormatSdCard();
    BeginWait(this);
}

intptr_t CScheduleDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            switch (id) {
                case kIdContinue:
                case kIdMotion:
                // The three radio ids are consecutive, so the difference is the type: 1302 - 1300
                // gives 2.
                case kIdSensor: SelectType(id - kIdContinue); break;
                case kIdApply: OnApply(); break;
                case kIdClear: OnClear(); break;
                case kIdFormat: OnFormat(); break;
                case kIdRefresh:
                    refresh_->setEnabled(false);
                    PostReload();
                    break;
                default: break;
            }
            return 0;
        }
        case WM_TIMER:
            // Ends the wait that OnFormat began; other timer ids are ignored.
            if (msg.wParam == kFormatTimer) EndWait(this);
            return 0;
        default: return 0;
    }
}

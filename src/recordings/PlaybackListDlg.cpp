/*
 * Shows the recordings of the camera's SD card and passes the user's choice on to the player or
 * the camera. A reply enters through SetFileList, which fills and sorts recordings_ and sets the
 * span controls; RefillList then filters by time and FillRows builds the rows. Rows hold raw
 * pointers to items owned by recordings_, so rows and recordings have to be cleared or rebuilt
 * together. A search filters what is already here, while a refresh or a change of type empties the
 * list and posts a request to the parent window. selectedRow_ follows the list's notifications and
 * decides what Play, Save and Delete act on.
 */
#include "recordings/PlaybackListDlg.h"

#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <ctime>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "platform/ui/Controls.h"
#include "recordings/PlaybackDlg.h"
#include "recordings/PlaybackHandler.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRDateCtrl.h"
#include "ui/NRListCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
constexpr DialogTextItem kLabelTexts[] = {{1242, 2233}, {1254, 2234}, {1255, 2235}, {2515, 2324}};

// Local time through localtime_r, which fills the caller's own structure instead of a shared
// static one.
std::tm LocalTm(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}
}  // namespace

PlaybackListDlg::PlaybackListDlg(QWidget* parent) : Dialog(parent) {
    setWindowFlags(Qt::Widget);
    hide();
    CreateModeless();
}

PlaybackListDlg::~PlaybackListDlg() = default;

bool PlaybackListDlg::IsValidRecordingName(const QString& name) { return FileNameListItem::IsValidName(name); }

bool PlaybackListDlg::OnInitDialog() {
    LoadSkinResources();
    setFont(g_SkinFont);
    new StaticText(this, kTitleId);
    new StaticText(this, kStartLabelId);
    new StaticText(this, kEndLabelId);
    new StaticText(this, kTypeLabelId);
    LocalizeDialogItems(this, kLabelTexts, 4);

    menu_ = std::make_unique<QMenu>();
    const int texts[3] = {2238, 2239, 2240};
    // Each menu action carries its command id as data, and the notification handler passes that id
    // on to OnCommand.
    const int commands[3] = {kPlayCommand, kSaveCommand, kDeleteCommand};
    for (int i = 0; i < 3; ++i) {
        if (i) menu_->addSeparator();
        QString t;
        LoadLangString(t, texts[i]);
        QAction* a = menu_->addAction(t);
        a->setData(commands[i]);
    }

    list_ = new CNRListCtrl(this, kListId);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QString heading;
    LoadLangString(heading, 2024);
    list_->InsertColumn(0, heading, LVCFMT_LEFT, 300);

    QString text;
    LoadLangString(text, 2032);
    refresh_ = new CNRBitmapButton2(this, kRefreshId, text);
    text.clear();
    LoadLangString(text, 2037);
    search_ = new CNRBitmapButton2(this, kSearchId, text);

    startDate_ = new CNRDateCtrl(this, kStartDateId);
    endDate_ = new CNRDateCtrl(this, kEndDateId);
    auto makeBox = [this](int id, int count) {
        auto* box = new CNRComboBox(this, id);
        box->Setup();
        // The row number equals the value, with 7 shown as 07. SetSpanControls and SearchTime rely
        // on this when they use an hour directly as a selection index.
        for (int v = 0; v < count; ++v) {
            const int row = box->AddString(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
            box->SetItemData(row, v);
        }
        box->SetCurSel(0);
        return box;
    };
    startHour_ = makeBox(kStartHourId, 24);
    startMinute_ = makeBox(kStartMinuteId, 60);
    endHour_ = makeBox(kEndHourId, 24);
    endMinute_ = makeBox(kEndMinuteId, 60);
    // There is no span to choose from until a list arrives; SetSpanControls enables the date and
    // time controls then, and EnableControls can do so as well.
    for (QWidget* w : {static_cast<QWidget*>(search_), static_cast<QWidget*>(startDate_),
                       static_cast<QWidget*>(endDate_), static_cast<QWidget*>(startHour_),
                       static_cast<QWidget*>(startMinute_), static_cast<QWidget*>(endHour_),
                       static_cast<QWidget*>(endMinute_)})
        w->setEnabled(false);

    // The order of the two entries matters: OnTypeChange stores the index as g_PlayMode, where 0
    // is continuous and 1 is event.
    type_ = new CNRComboBox(this, kTypeId);
    type_->Setup();
    type_->AddStringID(2325);  // Continue, index 0
    type_->AddStringID(2326);  // Event, index 1
    type_->SetCurSel(1);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(g_SkinFont);
    initialised_ = 1;
    Layout();
    return true;
}

CNRComboBox* PlaybackListDlg::Combo(int id) const {
    switch (id) {
        case kStartHourId: return startHour_;
        case kStartMinuteId: return startMinute_;
        case kEndHourId: return endHour_;
        case kEndMinuteId: return endMinute_;
        case kTypeId: return type_;
        default: return nullptr;
    }
}

void PlaybackListDlg::Layout() {
    if (!initialised_) return;
    const int cx = width_, cy = height_;
    // The list stays inside the page, its two frames included.
    const LayoutRow rows[] = {
        {kTitleId, 10, 5, 80, 26},           {kRefreshId, 85, 5, 195, 26},       {kSearchId, 200, 5, 294, 26},
        {kStartLabelId, 10, 31, 80, 52},     {kStartDateId, 85, 31, 195, 52},    {kStartHourId, 200, 31, 245, 52},
        {kStartMinuteId, 250, 31, 295, 52},  {kEndLabelId, 10, 57, 80, 78},      {kEndDateId, 85, 57, 195, 78},
        {kEndHourId, 200, 57, 245, 78},      {kEndMinuteId, 250, 57, 295, 78},   {kTypeLabelId, 10, 83, 80, 104},
        {kTypeId, 85, 83, 195, 104},         {kListId, 10, 109, cx - 10, std::max(109, cy - 10)},
    };
    ApplyLayoutTable(this, rows, static_cast<int>(std::size(rows)));
}

void PlaybackListDlg::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    Layout();
}

void PlaybackListDlg::paintEvent(QPaintEvent*) {
    PaintSkinPage(this, initialised_ != 0, width(), height());
    if (!initialised_ || !list_) return;
    QPainter p(this);
    const QRect r = list_->geometry();
    DrawSkinFrame(p, g_IlPanelFrame, 13, 13, r.x() - 2, r.y() - 2, r.width() + 4, r.height() + 4);
    // The outer frame uses up the 10 pixel margin left by Layout: on a page 300 wide the list runs
    // from 10 to 290 and this frame from 0 to 300.
    DrawSkinFrame(p, g_IlPageFrame, 4, 3, r.x() - 10, r.y() - 10, r.width() + 20, r.height() + 20);
}

const QBrush* PlaybackListDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return PlaybackPageCtlColor(dc, kind);
}

// The rows go before the items they point to. The selection and the mark are row numbers, so they
// are dropped with them.
void PlaybackListDlg::ClearList() {
    if (!list_) return;
    list_->DeleteAllItems();
    list_->markedRow = -1;
    recordings_.Clear();
    selectedRow_ = -1;
}

void PlaybackListDlg::EnableControls(int flag) {
    if (!initialised_) return;
    const bool on = flag != 0;
    for (QWidget* w : {static_cast<QWidget*>(refresh_), static_cast<QWidget*>(search_),
                       static_cast<QWidget*>(list_), static_cast<QWidget*>(startDate_),
                       static_cast<QWidget*>(endDate_), static_cast<QWidget*>(startHour_),
                       static_cast<QWidget*>(startMinute_), static_cast<QWidget*>(endHour_),
                       static_cast<QWidget*>(endMinute_), static_cast<QWidget*>(type_)})
        w->setEnabled(on);
    // The type box follows the camera's mode whether the controls go on or off. A mode above 1 has
    // no entry and leaves the box without a selection.
    type_->SetCurSel(g_CameraPlayMode <= 1 ? g_CameraPlayMode : -1);
}

// Limits one date control to the days that have recordings and sets it, with its hour and minute
// boxes, to the given time. Recordings from 5 March 14:20 to 7 March 09:10 allow 5 March 00:00:00
// to 7 March 23:59:59.
void PlaybackListDlg::SetSpanControls(CNRDateCtrl* date, CNRComboBox* hour, CNRComboBox* minute, int64_t value,
                                      int64_t first, int64_t last) {
    date->setEnabled(true);
    const std::time_t lo = GetDateOnly(static_cast<std::time_t>(first));
    const std::time_t hi = GetDateOnly(static_cast<std::time_t>(last));
    date->SetRange(QDateTime::fromSecsSinceEpoch(lo), QDateTime::fromSecsSinceEpoch(hi + 86399));
    date->SetTime(static_cast<std::time_t>(value));
    // The drop-down calendar keeps limits of its own, as the midnights of the first and last day,
    // and has to be given the same span as the control.
    date->calendar.minimum = lo;
    date->calendar.maximum = hi;
    date->calendar.rangeSet = true;
    const std::time_t today = GetDateOnly(std::time(nullptr));
    // This entry is enabled only when today lies within the recorded days.
    date->calendar.navEnabled[4] = today >= lo && today <= hi;
    date->calendar.SetDate(GetDateOnly(static_cast<std::time_t>(value)));
    const std::tm tm = LocalTm(value);
    hour->setEnabled(true);
    minute->setEnabled(true);
    hour->SetCurSel(tm.tm_hour);
    minute->SetCurSel(tm.tm_min);
}

// Replaces the whole list with the camera's reply. The old rows and items go first, so an empty
// reply or one of the wrong type leaves an empty list and not stale names.
void PlaybackListDlg::SetFileList(QStringList files, CCgiCommand* command) {
    if (!initialised_) return;
    selectedRow_ = -1;
    list_->markedRow = -1;
    list_->DeleteAllItems();
    recordings_.Clear();
    // Kept without ownership for later deletes and type changes, so the command object has to
    // outlive its use here. It may be null; those places check it.
    command_ = command;
    // The names are of the type that was asked for; each row keeps it, so that Play, Save and Delete
    // act on the folder the name came from. A list of the other type than the one chosen now (the
    // camera's schedule reply may have changed it meanwhile) is not shown: the chosen type's is asked for.
    const int type = command ? command->FileListType() : (g_PlayMode != 0 ? 1 : 0);
    // OnRefresh posts its request, so this call has returned before the next reply is handled.
    if (type != (g_PlayMode != 0 ? 1 : 0)) {
        OnRefresh();
        return;
    }
    if (files.isEmpty()) {
        MessageBoxById(2025, MB_ICONEXCLAMATION, this);
        return;
    }
    for (const QString& name : files)
        if (FileNameListItem::IsRecordingFileName(name)) recordings_.Add(name, type);
    // Sorting puts the earliest recording in front and the latest at the back, which the span
    // below depends on.
    recordings_.Sort();
    const auto& all = recordings_.All();
    if (all.empty()) {
        // Nothing the camera sent can be shown: the span controls keep what they had.
        RefillList(0, 0);
        return;
    }
    const int64_t first = all.front()->time, last = all.back()->time;
    // The start control is set to the earliest recording and the end control to the latest, both
    // limited to the same days. With a single recording the two show the same time.
    SetSpanControls(startDate_, startHour_, startMinute_, first, first, last);
    SetSpanControls(endDate_, endHour_, endMinute_, last, first, last);
    RefillList(first, last);
    startDate_->update();
    endDate_->update();
}

// Changes which recordings are shown, not which are held, so a later search can bring hidden ones
// back. The mark is a row number and means nothing once the rows are rebuilt.
void PlaybackListDlg::RefillList(int64_t start, int64_t end) {
    list_->markedRow = -1;
    recordings_.Filter(start, end);
    FillRows();
}

void PlaybackListDlg::FillRows() {
    list_->DeleteAllItems();
    selectedRow_ = -1;
    int row = 0;
    for (const FileNameListItem* item : recordings_.Shown()) {
        list_->InsertItem(row, item->name);
        // The row borrows the item; the pointer is good until recordings_ is cleared or the item
        // is removed. The mark is left to the caller, because OnCommand moves it after a delete.
        list_->SetItemData(row, reinterpret_cast<intptr_t>(item));
        ++row;
    }
}

// The bounds cover whole hours: 9 chosen in both boxes searches from 09:00:00 to 09:59:59. With no
// hour selected the start falls back to 00:00:00 and the end to 23:59:59.
int64_t PlaybackListDlg::SearchTime(CNRDateCtrl* date, CNRComboBox* hour, bool end) const {
    const QDate d = date->GetDateTime().date();
    int h = hour->GetCurSel();
    if (h < 0) h = end ? 23 : 0;  // no hour chosen: the whole day
    return LocalTimeToSeconds(d.year(), d.month(), d.day(), h, end ? 59 : 0, end ? 59 : 0);
}

void PlaybackListDlg::OnSearch() {
    const int64_t start = SearchTime(startDate_, startHour_, false);
    const int64_t end = SearchTime(endDate_, endHour_, true);
    // Equal or later ends are accepted. A reversed span brings up a message and leaves the rows as
    // they were.
    if (end >= start)
        RefillList(start, end);
    else
        MessageBoxById(2231, MB_ICONERROR, this);
}

void PlaybackListDlg::OnTypeChange() {
    const int sel = type_->GetCurSel();
    if (sel < 0) return;
    // The new type is stored before the refresh, because SetFileList compares the reply's type
    // with g_PlayMode and drops a list that does not match.
    g_PlayMode = static_cast<uint32_t>(sel);
    if (command_) command_->SetSchedulePlayMode(0);
    // The names on screen belong to the other type: the list of the new one replaces them.
    OnRefresh();
}

// Empties the list at once and leaves the request to the parent window; the new names arrive later
// through SetFileList. Without a parent window the list just stays empty.
void PlaybackListDlg::OnRefresh() {
    list_->markedRow = -1;
    list_->DeleteAllItems();
    recordings_.Clear();
    selectedRow_ = -1;
    if (WindowBase* area = ParentWindow(this)) PostMessage(area->Handle(), WM_PLAYBACK_LIST_REFRESH, 0, 0);
}

// Null when nothing is selected or the remembered row is past the end of the list, so callers need
// no range check of their own.
const FileNameListItem* PlaybackListDlg::SelectedItem() const {
    if (selectedRow_ < 0 || selectedRow_ >= list_->GetItemCount()) return nullptr;
    return reinterpret_cast<const FileNameListItem*>(list_->GetItemData(selectedRow_));
}

void PlaybackListDlg::OnCommand(int id) {
    const FileNameListItem* item = SelectedItem();
    if (!item) return;
    // Name and type are copied because the item can be freed before they are last used: by a new
    // list arriving during a download, or by the removal below.
    const QString text = item->name;
    const int type = item->type;
    // The play or save request waits for its download; the page may go meanwhile.
    QPointer<PlaybackListDlg> alive(this);
    if (id == kPlayCommand) {
        // The row is remembered before the request, since the selection can change while the
        // download runs.
        const int row = selectedRow_;
        if (handler_) handler_->RequestAviFile(text, 0, type);
        // If the page was destroyed during the wait, list_ is gone with it, so nothing more may be
        // touched.
        if (!alive) return;
        list_->markedRow = row;
        list_->RedrawItems();
    } else if (id == kSaveCommand) {
        if (handler_) handler_->RequestAviFile(text, 1, type);
    } else if (id == kDeleteCommand) {
        QString question;
        LoadLangString(question, 2232);
        question.replace(QLatin1String("%s"), text);
        // Without a command object nothing is removed, so the list does not lose a recording that
        // the camera was never asked to delete.
        if (ShowMessageBox(this, question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES || !command_) return;
        // The mark follows its recording; every row and item of the deleted one goes.
        const int marked = list_->markedRow;
        const FileNameListItem* markedItem =
            marked >= 0 && marked < list_->GetItemCount()
                ? reinterpret_cast<const FileNameListItem*>(list_->GetItemData(marked))
                : nullptr;
        // Worked out before the removal, because it reads the marked item, which may be the one
        // about to be freed. Afterwards the pointer is only compared. With rows A, B and C and the
        // mark on C at row 2, deleting A moves the mark to row 1; deleting C clears it.
        const bool markedGoes = markedItem && markedItem->name == text && markedItem->type == type;
        recordings_.Remove(text, type);  // frees `item`
        FillRows();
        list_->markedRow = -1;
        for (int r = 0; markedItem && !markedGoes && r < list_->GetItemCount(); ++r)
            if (reinterpret_cast<const FileNameListItem*>(list_->GetItemData(r)) == markedItem) list_->markedRow = r;
        // The type stored with the row picks the delete call, not the type box, which may have
        // changed since the list was fetched.
        if (type != 0)
            command_->DeleteEventFile(text);
        else
            command_->DeleteContinueFile(text);
    }
}

intptr_t PlaybackListDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            const int code = HIWORD(msg.wParam);
            if (id == kRefreshId && code == BN_CLICKED) OnRefresh();
            else if (id == kSearchId && code == BN_CLICKED) OnSearch();
            else if (id == kTypeId && code == CBN_SELCHANGE) OnTypeChange();
            else if (id == kPlayCommand || id == kSaveCommand || id == kDeleteCommand) OnCommand(id);
            return 0;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(msg.lParam);
            if (!hdr) return 0;
            if (hdr->idFrom == static_cast<uintptr_t>(kListId)) {
                // The cast to the larger structure is valid only for the list's notifications,
                // hence the id check first.
                auto* nm = static_cast<NMITEMACTIVATE*>(hdr);
                if (hdr->code == LVN_ITEMCHANGED) {
                    // The double-click and the menu take their row from here and not from their
                    // own notification. An index of -1 means that no row is selected.
                    selectedRow_ = nm->iItem;
                } else if (hdr->code == NM_DBLCLK) {
                    OnCommand(kPlayCommand);
                } else if (hdr->code == NM_RCLICK && selectedRow_ >= 0 && menu_) {
                    // A dismissed menu returns null and nothing happens. OnCommand looks the
                    // selection up again, so a list emptied while the menu was open is handled
                    // too.
                    if (QAction* a = menu_->exec(QCursor::pos())) OnCommand(a->data().toInt());
                }
            } else if ((hdr->idFrom == static_cast<uintptr_t>(kStartDateId) ||
                        hdr->idFrom == static_cast<uintptr_t>(kEndDateId)) &&
                       hdr->code == DTN_DATETIMECHANGE) {
                update();
            }
            return 0;
        }
        default: return 0;
    }
}

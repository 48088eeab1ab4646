/*
 * Turns the camera's raw log lines into list rows, and centres a list of fixed width in the page.
 * SetLogs keeps both logs and calls Render, which splits a line at its underscores, looks its
 * event code up in a table and adds one row. A change of the type choice renders again from the
 * kept lines, so switching asks the camera for nothing. OnInitDialog has to create the controls
 * first: before that Render, OnSize and paintEvent leave early.
 */
#include "pages/LogDlg.h"

#include <QPainter>

#include "ui/LangString.h"
#include "ui/NRComboBox.h"
#include "ui/NRListCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

struct EventCode {
    const char* type;
    const char* contents;
    const char* suffix;  // of the connection log
};
// Codes 10 to 18.
constexpr int kFirstCode = 10;
// The position is the code: entry i belongs to code 10 + i, so 14 finds "NVR Accessed". An entry
// put in the middle would shift every code after it.
constexpr EventCode kCodes[] = {
    {"Motion", "Motion Alarm", ""},
    {"Web", "Web Log In", "Log In"},
    {"Web", "Web Log Out", "Log Out"},
    {"CMS", "CMS Accessed", ""},
    {"NVR", "NVR Accessed", ""},
    {"Network", "Network Connected", "Log In"},
    {"Network", "Network Disconnected", "Log Out"},
    {"RTSP", "RTSP Connected", "RTSP In"},
    {"RTSP", "RTSP Disconnected", "RTSP Out"},
};

const EventCode* CodeOf(int code) {
    const int i = code - kFirstCode;
    return i >= 0 && i < static_cast<int>(std::size(kCodes)) ? &kCodes[i] : nullptr;
}

// The leading hexadecimal number of a text; 0 when there is none.
int HexValue(const QString& text) {
    int value = 0;
    for (QChar c : text) {
        const int d = c.isDigit() ? c.unicode() - u'0'
                      : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
                      : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                                                 : -1;
        // The first character that is no hexadecimal digit ends the number: "C0" gives 12 * 16 + 0
        // = 192, "1G" gives 1.
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

// Inserts `c` at `at`; a text too short for that position stays as it is (an empty field stays empty).
void InsertAt(QString& text, int at, QChar c) {
    if (at <= text.size()) text.insert(at, c);
}

}  // namespace

CLogDlg::CLogDlg(QWidget* parent) : CSkinPageDlg(parent) {
    CreateModeless();
}

// Defined here because the header only declares the control classes, and unique_ptr needs the
// complete types to delete them.
CLogDlg::~CLogDlg() = default;

bool CLogDlg::OnInitDialog() {
    title_ = MakeTitle(2131, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    frame_ = std::make_unique<GroupBox>(this, kFrameId);
    frame_->lower();
    list_ = std::make_unique<CNRListCtrl>(this, kListId);
    list_->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    struct Column {
        int stringId, width, format;
    };
    // The widths add up to 550, which leaves 23 of the list's 573 pixels free.
    constexpr Column kColumns[] = {{2202, 50, LVCFMT_LEFT},
                                   {2026, 90, LVCFMT_CENTER},
                                   {2027, 90, LVCFMT_CENTER},
                                   {2018, 80, LVCFMT_CENTER},
                                   {2006, 240, LVCFMT_LEFT}};
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        QString heading;
        LoadLangString(heading, kColumns[c].stringId);
        list_->InsertColumn(c, heading, kColumns[c].format, kColumns[c].width);
    }
    typeLabel_ = std::make_unique<StaticText>(this, kTypeLabelId, QStringLiteral("Event Type"));
    typeCombo_ = std::make_unique<CNRComboBox>(this, kTypeComboId);
    typeCombo_->AddStringID(2003);
    typeCombo_->AddStringID(2004);
    shownType_ = kConnectionLog;
    // The choice agrees with the log shown, should it ever be made visible.
    typeCombo_->SetCurSel(shownType_ - 1);
    typeLabel_->hide();
    typeCombo_->hide();
    SetSkinFonts();
    // Has to be set before the call below, since OnSize places nothing while it is 0.
    initialised_ = 1;
    OnSize(width(), height());
    return true;
}

QString CLogDlg::HexToDottedIp(const QString& text) {
    if (text == u"0" || text.size() > 8) return QStringLiteral("0.0.0.0");
    QString out;
    const int n = static_cast<int>(text.size());
    // "C0A80001" takes four steps, and the one at i = 6 adds no dot because 6 + 2 is the length.
    // An empty text takes no step and gives an empty result.
    for (int i = 0; i < n; i += 2) {
        out += QStringLiteral("%1").arg(HexValue(text.mid(i, 2)), 3);
        if (i + 2 != n) out += u'.';
    }
    return out;
}

void CLogDlg::SetLogs(QStringList eventLog, QStringList connectionLog) {
    eventLines_ = std::move(eventLog);
    connectionLines_ = std::move(connectionLog);
    Render(shownType_);
}

void CLogDlg::Render(int type) {
    if (!list_) return;
    list_->DeleteAllItems();
    const QStringList& lines = type == kEventLog ? eventLines_ : connectionLines_;
    for (const QString& line : lines) {
        // An empty line ends the log; lines after it are not shown.
        if (line.isEmpty()) break;
        const QStringList fields = line.split(u'_');
        // A line with too few fields gives empty texts instead of an index out of range.
        auto field = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
        QString date = field(0), time = field(1), typeText = field(2);
        const QString text = field(3);
        // Looked up before the type text is replaced, because that text still holds the code.
        const EventCode* code = CodeOf(LeadingDecimal(typeText));
        if (code) typeText = QString::fromLatin1(code->type);
        // The second position counts the separator just inserted: "12345678" becomes "1234-5678",
        // then "1234-56-78". The time works the same way, "093015" becoming "09:30:15".
        InsertAt(date, 4, u'-');
        InsertAt(date, 7, u'-');
        InsertAt(time, 2, u':');
        InsertAt(time, 5, u':');
        const int row = list_->GetItemCount();
        list_->InsertItem(row, QString::number(row + 1));
        list_->SetItemText(row, 1, date);
        list_->SetItemText(row, 2, time);
        list_->SetItemText(row, 3, typeText);
        QString contents;
        // An unknown code shows the raw fourth field in the event log. In the connection log that
        // field is a hexadecimal address, so "C0A80001" with code 12 reads "[ 192.168.  0.  1 ]
        // Log Out", and an unknown code leaves out the ending.
        if (type == kEventLog)
            contents = code ? QString::fromLatin1(code->contents) : text;
        else
            contents = QStringLiteral("  [ ") + HexToDottedIp(text) + QStringLiteral(" ] ") +
                       QString::fromLatin1(code ? code->suffix : "");
        list_->SetItemText(row, 4, contents);
    }
}

intptr_t CLogDlg::OnMessage(Message& msg) {
    if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == kTypeComboId && HIWORD(msg.wParam) == CBN_SELCHANGE) {
        const int sel = typeCombo_->GetCurSel();
        if (sel >= 0) {
            // The choice counts from 0 and the log types from 1.
            shownType_ = sel + 1;
            Render(shownType_);
        }
        return 0;
    }
    return CSkinPageDlg::OnMessage(msg);
}

void CLogDlg::OnSize(int cx, int cy) {
    CSkinPageDlg::OnSize(cx, cy);
    if (!initialised_ || cx <= 0) return;
    // For a page 773 wide the list starts at x = 100; the other items of the list area are placed
    // from this edge, and the type choice ends flush with the list's right side at x0 + 573.
    const int x0 = (cx - kListWidth) / 2;
    title_->setGeometry(cx / 2 - 50, 40, 100, 21);
    frame_->setGeometry(x0 - 20, 75, kListWidth + 40, cy - 160);
    typeLabel_->setGeometry(x0 + 393, 100, 80, 21);
    typeCombo_->setGeometry(x0 + 473, 100, 100, 21);
    list_->setGeometry(x0, 130, kListWidth, cy - 230);
}

void CLogDlg::paintEvent(QPaintEvent* e) {
    CSkinPageDlg::paintEvent(e);
    if (!initialised_ || width_ <= 0) return;
    QPainter p(this);
    // Surrounds the list with a margin of 4 pixels at the sides and 5 above and below, so these
    // numbers must change together with the list's geometry in OnSize.
    DrawSkinFrame(p, g_IlPageFrame, 4, 3, (width_ - kListWidth) / 2 - 4, 125, kListWidth + 8, height_ - 220);
}

#pragma once
// The platform's date and time picker, without a look of its own (the skinned controls paint it): a
// local date and time shown through a picker format, editable field by field with the arrow keys and
// typed digits, kept within an optional range. A user's change goes to the parent as WM_NOTIFY with an
// NMDATETIMECHANGE (DTN_DATETIMECHANGE); a value set by code does not notify.
//
// Formats use the picker's letters: d dd ddd dddd (day, weekday names), M MM MMM MMMM, y yy yyyy,
// h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (AM/PM); text between single quotes is literal ('' is
// a quote); any other character that is not a letter is literal as well.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/ui/Window.h"

namespace platform {

struct SYSTEMTIME {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
             wMilliseconds = 0;
};
constexpr int DTN_DATETIMECHANGE = -759;
constexpr uint32_t GDT_VALID = 0;
struct NMDATETIMECHANGE : NMHDR {
    uint32_t dwFlags = GDT_VALID;
    SYSTEMTIME st;
};
SYSTEMTIME ToSystemTime(const QDateTime& local);
// The locale's AM or PM designator for an hour 0..23 (strftime's %p).
QString AmPmDesignator(int hour);

class DateTimePicker : public Window {
public:
    explicit DateTimePicker(QWidget* parent = nullptr, int id = 0, const QString& format = {});

    struct Token {
        bool field = false;
        QChar letter;   // field letter
        int count = 0;  // number of letters
        QString literal;
    };

    void SetFormat(const QString& format);
    const QString& Format() const { return format_; }
    const std::vector<Token>& Tokens() const { return tokens_; }

    // The value (local time); setting it by code never notifies. False for a value outside the range.
    bool SetTime(const QDateTime& local);
    bool SetTime(std::time_t t) { return SetTime(QDateTime::fromSecsSinceEpoch(t)); }
    const QDateTime& GetDateTime() const { return value_; }
    std::time_t GetTime() const { return value_.toSecsSinceEpoch(); }
    void SetRange(const std::optional<QDateTime>& minimum, const std::optional<QDateTime>& maximum);

    // The formatted value (the window text).
    QString Text() const;
    QString GetWindowText() const override { return Text(); }
    static QString FormatToken(const Token& t, const QDateTime& v);

    // The selected field (an index into Tokens(), -1 none).
    int SelectedToken() const { return selected_; }
    void SelectToken(int index);
    // Selects the first field with `letter` (either case for h/H); false when there is none.
    bool SelectLetter(QChar letter);
    // Changes the selected field by `delta` as the arrow keys do; notifies when the value changed.
    bool StepSelected(int delta);

    // Where the text starts and the font it is drawn in (for finding the field under a click).
    virtual int TextLeft() const { return 0; }
    virtual QFont TextFont() const;
    int TokenAt(int x) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // A user's change: the new value applied and reported.
    void UserSet(const QDateTime& v);
    virtual void OnValueChanged() { update(); }
    // The selected field changed (a key, a click, code).
    virtual void OnSelectionChanged() {}

private:
    QDateTime Clamp(const QDateTime& v) const;
    bool TypeDigit(int digit);
    QString format_;
    std::vector<Token> tokens_;
    QDateTime value_;
    std::optional<QDateTime> min_, max_;
    int selected_ = -1;
    QString pending_;  // digits typed into the selected field so far
};

}  // namespace platform

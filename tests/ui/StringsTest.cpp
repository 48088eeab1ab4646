/*
 * Checks the per-language string tables and the helpers that read them: raw lookup by language and
 * id, loading in the current language, message boxes by string id, and the texts of dialog
 * children. The table tests pass a language id straight to the lookup, while the later ones depend
 * on the global current language, which they set and mostly restore through a scope object.
 * Message boxes are tested first through a recording handler, then with the real Qt box driven
 * from a timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "platform/Message.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "ui/LangString.h"

namespace {

// Finds ids by probing 0 to 3999, so a string numbered 4000 or higher would go unnoticed by the
// tests built on this set.
std::set<int> IdsOf(uint16_t lang) {
    std::set<int> ids;
    QString s;
    for (int id = 0; id < 4000; ++id)
        if (LookUpLangString(lang, id, s)) ids.insert(id);
    return ids;
}

// Keeps the conversions in text order: "Connected : %d" gives {"%d"}. "%%" counts as one too, and
// a length modifier ends the match early, so "%ld" is captured as "%l".
QStringList Conversions(const QString& text) {
    static const QRegularExpression re(QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(0);
    return out;
}

// Drops the lookup's result, so callers can't tell a missing id from an empty text.
QString Text(uint16_t lang, int id) {
    QString s;
    LookUpLangString(lang, id, s);
    return s;
}

// Writes the global directly and puts the old value back on scope exit, so a failed ASSERT that
// leaves the test early can't leak its language into later tests.
class LanguageScope {
public:
    explicit LanguageScope(uint16_t id) : saved_(g_LanguageId) { g_LanguageId = id; }
    ~LanguageScope() { g_LanguageId = saved_; }

private:
    uint16_t saved_;
};

}  // namespace

TEST(StringTables, SameIdsInEveryLanguageButTheStatedExceptions) {
    std::set<int> en = IdsOf(1033), ko = IdsOf(1042), ru = IdsOf(1049);
    // Without a minimum size, empty tables would pass the loop and the comparisons below.
    ASSERT_GT(en.size(), 200u);
    for (int id : en) {
        // From 2338 on: texts the pages add beside the original tables.
        bool inRange = (id >= 100 && id <= 102) || (id >= 1900 && id <= 1903) || (id >= 2001 && id <= 2399);
        EXPECT_TRUE(inRange) << id;
    }
    EXPECT_EQ(en, ru);
    std::set<int> expectedKo = en;
    expectedKo.erase(2308);
    expectedKo.insert(2221);
    expectedKo.insert(2222);
    EXPECT_EQ(ko, expectedKo);
    // Checked separately because inserting into a set hides duplicates: if English gained 2221,
    // the Korean comparison above would still pass.
    EXPECT_FALSE(en.count(2221) || en.count(2222));
}

TEST(StringTables, SameConversionsInEveryLanguage) {
    for (int id : IdsOf(1033)) {
        QStringList c = Conversions(Text(1033, id));
        for (uint16_t lang : {1042, 1049}) {
            QString s;
            // An id may be absent from one language, as 2308 is from Korean; the id sets have
            // their own test.
            if (!LookUpLangString(lang, id, s)) continue;
            // List equality also compares order, which matters because printf-style arguments are
            // matched by position.
            EXPECT_EQ(Conversions(s), c) << id << " in " << lang;
        }
    }
    // Proves the pattern finds something; if it matched nothing, every comparison above would be
    // between empty lists and pass.
    EXPECT_EQ(Conversions(Text(1033, 2232)), QStringList{"%s"});
}

TEST(StringTables, TheSystemsOwnTextsAndTheConnectionCounterVariants) {
    EXPECT_EQ(Text(1033, 2030), "Apply");
    EXPECT_EQ(Text(1033, 2193), " UPDATE SUCCESS ");  // spaces kept
    EXPECT_EQ(Text(1033, 2141), "IP change need to logout, Procceed?");
    EXPECT_EQ(Text(1042, 102), QString::fromUtf8("일반"));
    for (uint16_t lang : {1033, 1042, 1049}) {
        EXPECT_EQ(Text(lang, 2334), "Connected : %d");
        EXPECT_EQ(Text(lang, 2335), Text(1033, 2335));
        EXPECT_EQ(Text(lang, 2336), lang == 1049 ? QString::fromUtf8("Подключено : %d")
                                                 : QString::fromUtf8("Связанный : %d"));
    }
}

TEST(StringTables, NameListsFitTheirSlots) {
    // Comma-terminated lists: 7 weekday names, 12 month names, each at most 15 characters.
    for (uint16_t lang : {1033, 1042, 1049}) {
        for (auto [id, count] : {std::pair{2001, 7}, std::pair{2007, 12}}) {
            QString s = Text(lang, id);
            ASSERT_TRUE(s.endsWith(u',')) << id << " " << lang;
            // The final comma goes first, since split would otherwise yield an empty extra name: 8
            // entries for the weekdays instead of 7.
            QStringList names = s.left(s.size() - 1).split(u',');
            ASSERT_EQ(names.size(), count) << id << " " << lang;
            for (const QString& n : names) {
                EXPECT_FALSE(n.isEmpty());
                EXPECT_LE(n.size(), 15) << n.toStdString();
            }
        }
    }
    EXPECT_EQ(Text(1033, 2001), "Sun.,Mon.,Tue.,Wed.,Thu.,Fri.,Sat.,");
}

TEST(LoadLangString, CurrentLanguageOnlyAndTargetKeptOnFailure) {
    QString s = "before";
    {
        LanguageScope l(1042);
        EXPECT_EQ(LoadLangString(s, 2308), 0);
        EXPECT_EQ(s, "before");
        EXPECT_EQ(LoadLangString(s, 2221), 1);
        EXPECT_FALSE(s.isEmpty());
    }
    {
        LanguageScope l(1033);
        EXPECT_EQ(LoadLangString(s, 2221), 0);
        EXPECT_EQ(LoadLangString(s, 2015), 1);
        EXPECT_EQ(s, "Live");  // whole content replaced
    }
    {
        LanguageScope l(1049);
        EXPECT_EQ(LoadLangString(s, 2308), 1);
    }
    {
        LanguageScope l(1041);  // no tables for this language: every lookup fails
        s = "x";
        EXPECT_EQ(LoadLangString(s, 2030), 0);
        EXPECT_EQ(s, "x");
    }
    EXPECT_EQ(LanguageIndexOf(1042), 1);
    EXPECT_EQ(LanguageIndexOf(1049), 2);
    EXPECT_EQ(LanguageIndexOf(1033), 0);
    // An unknown language gets index 0, the same as English, so the index alone doesn't show that
    // a language has tables.
    EXPECT_EQ(LanguageIndexOf(7), 0);
}

namespace {
// Stands in for the real box without blocking: it records the latest text and flags, counts calls
// and returns the preset answer.
struct FakeBox : platform::IMessageBoxHandler {
    QString text;
    uint32_t flags = 0xFFFF;
    int calls = 0;
    int answer = platform::IDYES;
    int Show(QWidget*, const QString& t, const QString&, uint32_t f) override {
        text = t, flags = f, ++calls;
        return answer;
    }
};
}  // namespace

TEST(MessageBoxById, ShowsTheLoadedTextWithTheFlagsAndReturnsTheButton) {
    FakeBox box;
    platform::SetMessageBoxHandler(&box);
    LanguageScope l(1033);
    EXPECT_EQ(MessageBoxById(2134, platform::MB_YESNO | platform::MB_ICONEXCLAMATION), platform::IDYES);
    EXPECT_EQ(box.text, "SD card will be clear, Proceed?");
    // 0x34 is MB_YESNO (0x04) combined with MB_ICONEXCLAMATION (0x30).
    EXPECT_EQ(box.flags, 0x34u);
    box.answer = platform::IDOK;
    EXPECT_EQ(MessageBoxById(2221, platform::MB_OK), platform::IDOK);  // missing: empty text
    EXPECT_TRUE(box.text.isEmpty());
    EXPECT_EQ(box.calls, 2);
    // The handler points at a local object, so it must be unregistered before the test returns.
    // The checks above are EXPECTs, which don't return early, so this line is reached even when
    // one fails.
    platform::SetMessageBoxHandler(nullptr);
}

// The platform's own message box speaks the current language: its buttons come from Qt's translations,
// installed when the language is set and replaced when it changes.
TEST(MessageBoxById, ThePlatformsButtonsReadTheCurrentLanguage) {
    struct Case {
        uint16_t language;
        const char* ok;
        const char* cancel;
    } cases[] = {{1042, "\xED\x99\x95\xEC\x9D\xB8", "\xEC\xB7\xA8\xEC\x86\x8C"},  // 확인, 취소
                 {1049, "OK", "\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0"},  // Отмена
                 {1033, "OK", "Cancel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetCurrentLanguage(c.language);
        QString ok, cancel;
        // Queued before the call below because that call blocks; the timer then fires inside the
        // box's own event loop.
        QTimer::singleShot(0, [&] {
            platform::PumpUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Qt marks a button's shortcut letter with '&', so "&Cancel" has to be stripped before
            // comparing.
            ok = box->button(QMessageBox::Ok)->text().remove(u'&');
            cancel = box->button(QMessageBox::Cancel)->text().remove(u'&');
            // Ends the modal loop, letting MessageBoxById return IDCANCEL.
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(MessageBoxById(2331, platform::MB_OKCANCEL), platform::IDCANCEL);
        EXPECT_EQ(ok, QString::fromUtf8(c.ok));
        EXPECT_EQ(cancel, QString::fromUtf8(c.cancel));
    }
    SetCurrentLanguage(1033);
}

TEST(LocalizeDialogItems, SetsExistingChildrenAndKeepsTextsOfMissingStrings) {
    LanguageScope l(1042);
    QWidget dialog;
    auto* label = new QLabel("old label", &dialog);
    platform::SetDlgCtrlID(label, 1242);
    auto* button = new QPushButton("old button", &dialog);
    platform::SetDlgCtrlID(button, 1243);
    auto* other = new QLabel("untouched", &dialog);
    platform::SetDlgCtrlID(other, 1300);
    // Pairs of control id and string id. With a count of 3, 1242 gets its text, 1999 matches no
    // child, 1243 keeps its text because the string is missing, and 1300 isn't reached.
    const DialogTextItem table[] = {{1242, 2233}, {1999, 2234}, {1243, 2308}, {1300, 2235}};
    EXPECT_EQ(LocalizeDialogItems(&dialog, table, 0), 0);
    EXPECT_EQ(label->text(), "old label");
    EXPECT_EQ(LocalizeDialogItems(&dialog, table, 3), 0);
    EXPECT_EQ(label->text(), QString::fromUtf8("AVI 목록"));
    EXPECT_EQ(button->text(), "old button");  // 2308 is not in the Korean table
    EXPECT_EQ(other->text(), "untouched");    // beyond the count
}

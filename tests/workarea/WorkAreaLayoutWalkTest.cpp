// Every page and panel of every mode at 1024 x 768, with the real pages filled from the simulator, in
// each language: no visible control reaches beyond its parent, no two visible siblings overlap partly,
// and every text fits the room its control gives it; the few places where the layout's own numbers
// decide otherwise are listed with the reason.
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "LayoutWalk.h"
#include "WorkAreaTestSupport.h"
#include "pages/ImgDlg.h"
#include "pages/SchDlg.h"
#include "support/XServer.h"
#include "pages/TwoMotorCtrlDlg.h"
#include "ui/LangString.h"
#include "ui/NRTabCtrl.h"
#include "ui/WaitDlg.h"
#include "workarea/SetupMenuDlg.h"

using namespace watest;

namespace {

// Findings that the layout tables themselves make at this size: the view the finding starts with and
// two parts it contains (a control, and what is wrong or the control it meets).
struct Allowed {
    const char* view;
    const char* a;
    const char* b;
    const char* why;
};
// At every window size: boxes that overlap without their contents meeting.
const Allowed kAtEverySize[] = {
    {"PTZ panel", "#1311", "overlaps", "the One Time Focus label runs to 160, its button starts at 154"},
    {"Setup 7", "#1002", "overlaps", "the motion page sits 12 px further left, on the left frame"},
};
// Below the width the layouts need (about 1190 px), at 1024 x 768.
const Allowed kAllowed[] = {
    {"Live", "(11, 35, 434 x 25)", "#1017", "the stream toggle at x0 + 320 meets the 434-px tab bar below 1048 px"},
    {"Live", "#1004", "overlaps", "Digital Zoom at R - 180 lies on the audio row (L + 275 .. L + 630) below 1190 px"},
    {"Setup 0", "", "beyond", "the schedule page's frame is 714 px (grid 694 px) wide, the page 679 px"},
    {"Setup 1", "", "beyond", "the network page's frames are 700 px wide, the page 679 px"},
    {"Setup 5", "#110", "(264, ", "the update steps start at a - 75 and are cx - 20 wide"},
    {"Setup 5", "#1107", "#1108", "the recovery warnings are 25 px high and 20 px apart"},
    {"Playback", "#1246", "beyond", "play/pause at 663 + 23 in a 679-px page"},
    {"Playback", "#1266", "beyond", "save at 691 + 23 in a 679-px page"},
};

class WorkAreaWalkTest : public WorkAreaTest {
protected:
    // `requests`: how many the start sends for this group and state.
    void Open(uint16_t language, int group = kGroupAdministrator, int status = 0, int requests = 5,
              QSize size = QSize(1024, 768)) {
        g_LanguageId = language;
        for (int s = 0; s < kPageSlotCount; ++s) realPages.insert(static_cast<PageSlot>(s));
        host->resize(size);
        Create(group, status);
        work->setGeometry(QRect(QPoint(0, 0), size));
        work->Start();
        Settle(requests);
    }
    void Select(int mode) {
        work->TabBar()->selected = mode;
        Command(WorkAreaDialog::kIdTab);
        Drain();
    }
    void Menu(int k) {
        platform::Message click;
        click.message = platform::WM_COMMAND;
        click.wParam = platform::MAKEWPARAM(CSetupMenuDlg::kFirstId + k, platform::BN_CLICKED);
        work->SetupMenu()->Deliver(click);
        Drain();
    }
    void Look(const QString& view, QWidget* root, QStringList* out) {
        QCoreApplication::processEvents();
        layoutwalk::CheckInk(root, view, out);
        layoutwalk::Walk(root, view, out);
    }
    // Every view of the three modes; the findings of all.
    QStringList WalkAll() {
        QStringList found;
        for (int i = 0; i < 5; ++i) {
            Command(WorkAreaDialog::kIdPageButton0 + i);
            Drain();
            Look(QStringLiteral("Live %1").arg(i), work.get(), &found);
        }
        Command(WorkAreaDialog::kIdPtz);
        if (work->PtzPanel() && work->PtzPanel()->isVisible()) Look("PTZ panel", work->PtzPanel(), &found);
        Command(WorkAreaDialog::kIdPtz);
        Command(WorkAreaDialog::kIdDigitalZoom);
        if (work->ZoomPanel() && work->ZoomPanel()->isVisible()) Look("Zoom panel", work->ZoomPanel(), &found);
        Command(WorkAreaDialog::kIdDigitalZoom);
        Select(kModeSetup);
        for (int k = 0; k < 9; ++k) {
            Menu(k);
            Look(QStringLiteral("Setup %1").arg(k), work.get(), &found);
        }
        Select(kModePlayback);
        Look("Playback", work.get(), &found);
        // The pop-up dialogs: the schedule segment's (caption strip, radios, fields) and the wait boxes.
        {
            CSchDlg segment(1, 8 * 60, 9 * 60, 0, 1, work.get());
            segment.CreateModeless();
            segment.show();
            Look("Schedule dialog", &segment, &found);
        }
        // The download wait box, and the firmware update's countdown after " UPDATE SUCCESS " with its
        // longest text (the count at 180); both with their Stop button.
        const std::pair<const char*, QString> waits[] = {{"Wait dialog", LangText(2229)},
                                                          {"Countdown dialog", LangText(2192) + QStringLiteral("180")}};
        for (const auto& [view, text] : waits) {
            CWaitDlg wait(work.get());
            wait.SetMessage(text, true);
            wait.CreateModeless();
            wait.show();
            Look(view, &wait, &found);
        }
        return found;
    }
    static QString LangText(int id) {
        QString text;
        LoadLangString(text, id);
        return text;
    }
};

// The findings that no table allows: the window-size ones count below the layouts' width only.
QStringList Unexpected(const QStringList& found, bool belowTheWidth = true) {
    QStringList left;
    auto matches = [](const QString& f, const Allowed& a) {
        return f.startsWith(QLatin1String(a.view)) && f.contains(QLatin1String(a.a)) && f.contains(QLatin1String(a.b));
    };
    for (const QString& f : found) {
        bool allowed = false;
        for (const Allowed& a : kAtEverySize) allowed = allowed || matches(f, a);
        if (belowTheWidth)
            for (const Allowed& a : kAllowed) allowed = allowed || matches(f, a);
        if (!allowed) left << f;
    }
    left.removeDuplicates();
    return left;
}

}  // namespace

class WorkAreaWalkLanguages : public WorkAreaWalkTest, public ::testing::WithParamInterface<int> {};

TEST_P(WorkAreaWalkLanguages, EveryViewFitsItsPlaces) {
    const uint16_t language = static_cast<uint16_t>(GetParam());
    Open(language);
    const QFontInfo font(g_SkinFont);
    EXPECT_TRUE(font.family().startsWith("Helvetica Neue") || font.family().startsWith("Nimbus Sans"))
        << font.family().toStdString();
    const QStringList left = Unexpected(WalkAll());
    EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
    g_LanguageId = 1033;
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkAreaWalkLanguages, ::testing::Values(1033, 1042, 1049));

// At the host's default 1280x800 the layouts fit everywhere: none of the findings of a narrow window.
TEST_P(WorkAreaWalkLanguages, AtTheDefaultSizeNothingIsCutOrCovered) {
    const uint16_t language = static_cast<uint16_t>(GetParam());
    Open(language, kGroupAdministrator, 0, 5, QSize(1280, 800));
    const QStringList left = Unexpected(WalkAll(), false);
    EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
    g_LanguageId = 1033;
}

// The viewer's live view with the empty page, and the recovery state's three set-up pages.
TEST_F(WorkAreaWalkTest, ViewerAndRecoveryViewsFit) {
    QStringList found;
    Open(1049, kGroupViewer, 0, 2);
    Look("Live viewer", work.get(), &found);
    work.reset();
    Open(1049, kGroupAdministrator, 1, 4);
    for (int k : {1, 3, 5}) {
        Menu(k);
        Look(QStringLiteral("Setup %1").arg(k), work.get(), &found);
    }
    const QStringList left = Unexpected(found);
    EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
    g_LanguageId = 1033;
}

namespace {
const char* const kShotsVariable = "ZELK_LAYOUT_SHOTS";
const int kLanguages[] = {1033, 1042, 1049};
// Named as the views of the walk above (the allowed findings name them so).
const char* const kShotViews[] = {"Live 0", "Setup 0", "Setup 1"};

// A picture with text on it: enough pixels of the skin's light text colour.
int LightPixels(const QImage& image) {
    int n = 0;
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < x.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int i = 0; i < x.width(); ++i) n += qRed(row[i]) > 0xE0 && qGreen(row[i]) > 0xE0 && qBlue(row[i]) > 0xE0;
    }
    return n;
}
}  // namespace

// Run by the test below in a program of its own on a real X server: per language the live view, the
// schedule page and the network page, each walked as above and saved from the screen.
TEST_F(WorkAreaWalkTest, OnXServerChild) {
    const QString shots = QString::fromLocal8Bit(qgetenv(kShotsVariable));
    if (shots.isEmpty()) GTEST_SKIP() << "runs under WorkAreaOnX.EachLanguageOnScreen";
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        if (work) work.reset();
        Open(static_cast<uint16_t>(language));
        QStringList found;
        auto shoot = [&](const char* view) {
            Look(QString::fromLatin1(view), work.get(), &found);
            QCoreApplication::processEvents();
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1024, 768).toImage();
            EXPECT_TRUE(screen.save(QStringLiteral("%1/%2 %3.png").arg(shots).arg(language).arg(view)));
        };
        EXPECT_TRUE(QFontInfo(work->SetupMenu()->font()).family().startsWith("Nimbus Sans"));
        shoot(kShotViews[0]);
        // The stream caption over the display reads light on its dark field.
        const QImage caption = QGuiApplication::primaryScreen()->grabWindow(0, 335, 75, 100, 22).toImage();
        EXPECT_GT(LightPixels(caption), 15);
        Select(kModeSetup);
        shoot(kShotViews[1]);
        Menu(1);
        shoot(kShotViews[2]);
        const QStringList left = Unexpected(found);
        EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
    }
    g_LanguageId = 1033;
}

TEST(WorkAreaOnX, EachLanguageOnScreen) {
    if (!qgetenv(kShotsVariable).isEmpty()) GTEST_SKIP();
    QProcess xvfb;
    const QString display = testsupport::StartXServer(&xvfb);
    if (xvfb.state() == QProcess::NotRunning && display.isEmpty()) GTEST_SKIP() << "no Xvfb";
    ASSERT_FALSE(display.isEmpty()) << "Xvfb reported no display";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment shotsTo;
    shotsTo.insert(kShotsVariable, dir.path());
    const testsupport::ChildRun child = testsupport::RunTestsOnXServer(
        &xvfb, display, QStringLiteral("WorkAreaWalkTest.OnXServerChild"), shotsTo, 240000);
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    for (int language : kLanguages) {
        for (const char* view : kShotViews) {
            const QImage shot(QStringLiteral("%1/%2 %3.png").arg(dir.path()).arg(language).arg(view));
            EXPECT_EQ(shot.size(), QSize(1024, 768)) << language << " " << view;
            EXPECT_GT(LightPixels(shot), 500) << language << " " << view << ": the texts on screen";
        }
    }
}

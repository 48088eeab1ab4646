// The SD-card downloader against the camera simulator over real sockets: the exact request bytes,
// the body stored verbatim in the private folder, the scripted failures, cancel and Save As.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#include "cgi/CapabilityGlobals.h"
#include "common/WindowMessages.h"
#include "platform/file/FileDialog.h"
#include "platform/file/FileOps.h"
#include "recordings/SdFileDownloader.h"
#include "support/CamSim.h"

using testsupport::CamSim;

namespace {

// The only file the suite puts under EVENT, with a body of 307200 bytes. Several failure rows cut
// its transfer short.
constexpr char kEventName[] = "20240105-101500.avi";
// The only file under CONT. Its extension is in capitals, so a downloader that accepted or sent
// only lower case would fail here.
constexpr char kContName[] = "20231231-235959.AVI";

// Receives the downloader's finished messages and keeps a copy of each payload, in order of
// arrival. Tests can then read a result long after the message that carried it is gone.
class ResultSink : public platform::MessageTarget {
public:
    ResultSink() { CreateHandle(); }
    ~ResultSink() override { DestroyHandle(); }
    std::vector<SdDownloadResult> results;
    // Counts every result since the sink was made, not just new ones, so a caller waiting for one
    // more passes the old size plus one. The wait has to pump messages, because results grow only
    // through OnMessage on this thread. Returns false when the time runs out.
    bool WaitFor(size_t n, int ms = 30000) {
        return platform::PumpUntil([&] { return results.size() >= n; }, ms);
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        // A message with another number, or one without a payload of this type, is dropped and
        // does not count towards WaitFor.
        if (m.message == WM_AVI_DOWNLOAD_DONE)
            if (auto* r = m.PayloadAs<SdDownloadResult>()) results.push_back(*r);
        return 0;
    }
};

// Stands in for the save dialog: it answers at once and records the options it was given, even
// when it plays a user who cancels. In that case the output path is left untouched.
class FakeSaveDialog : public platform::ISaveFileDialog {
public:
    bool answer = true;
    QString chosen;
    int asked = 0;
    platform::SaveFileDialogOptions seen;
    bool Ask(QWidget*, const platform::SaveFileDialogOptions& options, QString* out) override {
        ++asked;
        seen = options;
        if (answer) *out = chosen;
        return answer;
    }
};

// bounded(256) gives 0 to 255, so the bodies can hold zero and line-break bytes, which a
// text-minded transfer would damage. Random content also makes lost or shifted blocks show up in a
// comparison.
QByteArray RandomBytes(int n) {
    QByteArray b(n, '\0');
    auto* g = QRandomGenerator::global();
    for (int i = 0; i < n; ++i) b[i] = char(g->bounded(256));
    return b;
}

// A file that can't be opened reads as empty, which never equals the non-empty bodies the tests
// compare it with.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Uses lstat, so a link would report its own mode and not that of its target. A missing path gives
// 0, which fails the checks for 0700 and 0600.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::lstat(path.toUtf8().constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The simulator and its card files are shared by the whole suite, while each test gets its own
// downloader and result window. State inside the simulator, such as faults and the request log,
// therefore outlives a test: SetUp clears the faults, and the tests compare request counts with a
// count taken beforehand.
class SdFileDownloaderTest : public ::testing::Test {
protected:
    // The two QFile objects are closed, and so flushed, when this function returns. Both bodies
    // are thus complete on disk before the first test sends a request.
    static void SetUpTestSuite() {
        sdDir_ = new QTemporaryDir;
        QDir(sdDir_->path()).mkpath("EVENT");
        QDir(sdDir_->path()).mkpath("CONT");
        eventBody_ = new QByteArray(RandomBytes(300 * 1024));
        contBody_ = new QByteArray(RandomBytes(777));
        QFile e(sdDir_->filePath(QString("EVENT/") + kEventName));
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write(*eventBody_);
        QFile c(sdDir_->filePath(QString("CONT/") + kContName));
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        c.write(*contBody_);
        sim_ = new CamSim;
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        o.extraArgs = QStringList{"--sd-dir", sdDir_->path()};
        ASSERT_TRUE(sim_->Start(o)) << sim_->Error().toStdString();
    }
    static void TearDownTestSuite() {
        // The simulator ends before the card folder it was started on is removed.
        delete sim_;
        delete sdDir_;
        delete eventBody_;
        delete contBody_;
    }
    // Also called by hand for each row of the failure table, so it must work when a downloader
    // already exists.
    void SetUp() override {
        ASSERT_NE(sim_, nullptr);
        sim_->Control("/_camsim/clear_sd_faults");
        // With play mode 1 the tests expect requests under /SD/EVENT/, with 0 under /SD/CONT/. A
        // test that changes the mode calls Refresh again afterwards.
        g_PlayMode = 1;
        g_CameraHttpPort = sim_->HttpPort();
        // On a repeated call the new downloader is built before the assignment destroys the old
        // one, so both exist for a moment.
        d_ = std::make_unique<SdFileDownloader>();
        d_->SetNotify(sink_.Handle(), WM_AVI_DOWNLOAD_DONE);
        d_->SetHost("127.0.0.1");
        d_->Refresh();
    }
    void TearDown() override {
        // The downloader goes first, while the window it notifies still exists.
        d_.reset();
        // A fake dialog is a local of its test and already destroyed here; the reset keeps later
        // code from reaching it through the stale pointer.
        platform::SetSaveFileDialog(nullptr);
    }
    // Reads the simulator's list of SD requests, oldest first. A failed control call returns an
    // empty body, which parses to an empty list.
    static QStringList Requests() {
        QJsonArray a = QJsonDocument::fromJson(sim_->Control("/_camsim/sd_requests")).array();
        QStringList out;
        for (const auto& v : a) out << v.toString();
        return out;
    }
    static bool Fault(const QByteArray& json) { return sim_->Control("/_camsim/sd_fault", json) == "ok"; }
    // Runs one download to its end and returns its own result: with two results already stored it
    // waits for a third and returns results[2]. After a timeout that element does not exist, so a
    // default result comes back and the failed expectation is recorded.
    SdDownloadResult Download(const QString& name, int mode = 0) {
        size_t before = sink_.results.size();
        d_->Start(name, mode);
        EXPECT_TRUE(sink_.WaitFor(before + 1));
        d_->Cancel(1);  // releases the finished worker, as the page does after its wait dialog
        return sink_.results.size() > before ? sink_.results[before] : SdDownloadResult{};
    }
    // Hidden and system entries are listed too, so a partial file under a dot name would not go
    // unnoticed.
    QStringList FolderEntries() const {
        return QDir(d_->FolderPath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static CamSim* sim_;
    static QTemporaryDir* sdDir_;
    static QByteArray* eventBody_;
    static QByteArray* contBody_;
    ResultSink sink_;
    std::unique_ptr<SdFileDownloader> d_;
};
CamSim* SdFileDownloaderTest::sim_ = nullptr;
QTemporaryDir* SdFileDownloaderTest::sdDir_ = nullptr;
QByteArray* SdFileDownloaderTest::eventBody_ = nullptr;
QByteArray* SdFileDownloaderTest::contBody_ = nullptr;

// Builds the text that is compared byte for byte. The spaces in "HTTP / 1.1" and "text / html"
// belong to it, so tidying them here breaks the match.
QString ExpectedRequest(const QString& path, uint16_t port) {
    return "GET " + path +
           " HTTP / 1.1\r\nAccept: text / html, application / xhtml + xml, */*\r\nAccept-Language: ko-KR\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
           "Accept-Encoding: gzip, deflate\r\nHost: 127.0.0.1:" +
           QString::number(port) + "\r\nDNT: 1\r\nConnection: Keep-Alive\r\n\r\n";
}

TEST_F(SdFileDownloaderTest, ExactRequestAndVerbatimBodyInThePrivateFolder) {
    const int requestsBefore = Requests().size();
    SdDownloadResult r = Download(kEventName, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.cancelled, 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.name, kEventName);
    EXPECT_EQ(r.size, eventBody_->size());
    EXPECT_EQ(ReadFile(r.localPath), *eventBody_);
    QStringList reqs = Requests();
    // Exactly one request per download. Being an ASSERT, it also keeps last() from running on an
    // empty list.
    ASSERT_EQ(reqs.size(), requestsBefore + 1);
    EXPECT_EQ(reqs.last(), ExpectedRequest(QString("/SD/EVENT/") + kEventName, sim_->HttpPort()));

    // The folder: <cache>/zelkliveplayer/{GUID}, both private, the file created for this user alone.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = d_->FolderPath();
    EXPECT_EQ(folder, cache + "/zelkliveplayer/" + d_->FolderName());
    EXPECT_TRUE(d_->FolderName().startsWith('{') && d_->FolderName().endsWith('}'));
    // A GUID has 32 digits and 4 hyphens, 36 characters, and the two braces make 38.
    EXPECT_EQ(d_->FolderName().size(), 38);
    EXPECT_EQ(r.localPath, folder + "/" + kEventName);
    EXPECT_EQ(ModeOf(cache + "/zelkliveplayer"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(r.localPath), 0600u);

    // Continuous recordings, mode 1, the name's extension in capitals; a second download of the
    // same name replaces the first.
    g_PlayMode = 0;
    // The downloader stays the same, so the folder and the event recording in it must survive this
    // call.
    d_->Refresh();
    for (int i = 0; i < 2; ++i) {
        r = Download(kContName, 1);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.mode, 1);
        EXPECT_EQ(ReadFile(r.localPath), *contBody_);
        EXPECT_EQ(Requests().last(), ExpectedRequest(QString("/SD/CONT/") + kContName, sim_->HttpPort()));
    }
    // Three downloads succeeded but two files remain: the event recording and one continuous
    // recording.
    EXPECT_EQ(FolderEntries().size(), 2);

    // Clean-up removes the downloads and the folder.
    d_->Cleanup();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SdFileDownloaderTest, FailuresAreReportedAndLeaveNoFile) {
    // `ok` decides both the expected status and whether the body must match. The size rows sit on
    // either side of their bounds: a limit of 307200 equals the body and passes, 307199 is one
    // byte short and fails. The 18-digit length still fits into 64 bits while the 30-digit one
    // does not, so a parser that wraps around would be caught. The 404 row needs no fault, since
    // its name is simply not on the card.
    struct Case {
        const char* what;
        QByteArray fault;  // empty: none
        QString name;
        bool ok;
        uint64_t limit = SdFileDownloader::kMaxRecordingBytes;
    } cases[] = {
        {"missing file: 404", {}, "20240105-111111.avi", false},
        {"status 500", R"({"fault": "status", "bytes": 500})", kEventName, false},
        {"head of 3000 bytes", R"({"fault": "longhead", "bytes": 3000})", kEventName, true},
        {"head of 3001 bytes", R"({"fault": "longhead", "bytes": 3001})", kEventName, false},
        {"closed before Content-Length", R"({"fault": "early", "bytes": 1000})", kEventName, false},
        {"no Content-Length: ends at close", R"({"fault": "nolength"})", kEventName, true},
        {"stall", R"({"fault": "stall", "bytes": 5000, "ms": 10000})", kEventName, false},
        // A length over the bound fails at once, before anything is written: the camera holds the
        // connection up longer than the result is waited for.
        {"Content-Length of 18 digits", R"({"fault": "length", "length": "100000000000000000", "ms": 60000})",
         kEventName, false},
        {"Content-Length of 30 digits", R"({"fault": "length", "length": "999999999999999999999999999999", "ms": 60000})",
         kEventName, false},
        {"Content-Length one over the AVI bound", R"({"fault": "length", "length": "4294967304", "ms": 60000})",
         kEventName, false},
        // Without a length the body may reach the bound, not pass it.
        {"no Content-Length: at the bound", R"({"fault": "nolength"})", kEventName, true, 300 * 1024},
        {"no Content-Length: past the bound", R"({"fault": "nolength"})", kEventName, false, 300 * 1024 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh downloader and folder for each case
        const bool stall = c.fault.contains("stall");
        // In the stall row the camera pauses for 10000 ms after 5000 bytes; the 300 ms limit runs
        // out long before, so the row ends in a failure and not in a late success. The other rows
        // get 30000 ms so that this limit does not decide them.
        d_->SetTimeouts(10000, stall ? 300 : 30000);
        d_->SetSizeLimit(c.limit);
        if (!c.fault.isEmpty()) {
            // Without the fault the camera would answer normally and the row would test nothing,
            // so the whole test stops here.
            ASSERT_TRUE(Fault(c.fault));
        }
        SdDownloadResult r = Download(c.name);
        EXPECT_EQ(r.status, c.ok ? 0 : -1);
        EXPECT_EQ(r.cancelled, 0);
        if (c.ok) {
            EXPECT_EQ(ReadFile(r.localPath), *eventBody_);
        } else {
            EXPECT_TRUE(r.localPath.isEmpty());
            EXPECT_EQ(r.size, 0);
            // The filter matches parts of names, so a temporary file whose name contains the
            // recording's name counts as a leftover too.
            EXPECT_TRUE(FolderEntries().filter(c.name).isEmpty());
        }
    }
}

TEST_F(SdFileDownloaderTest, NamesHostsAndPortsThatFail) {
    // Names not in the camera's form never reach a request or a path.
    const int before = Requests().size();
    // In turn: a path leading upwards, text after the extension, line breaks that would add a
    // header line, a date of seven digits, another extension, an empty name and an absolute path.
    for (const char* bad : {"../../etc/passwd", "20240105-101500.avi/../x", "20240105-101500.avi\r\nX: y",
                            "2024010-101500.avi", "20240105-101500.mp4", "", "/abs/20240105-101500.avi"}) {
        SCOPED_TRACE(bad);
        // A refused name must still post one result, or this call would wait for its full 30
        // seconds.
        SdDownloadResult r = Download(QString::fromUtf8(bad));
        EXPECT_EQ(r.status, -1);
        EXPECT_TRUE(r.localPath.isEmpty());
    }
    EXPECT_EQ(Requests().size(), before);
    EXPECT_TRUE(SdFileDownloader::IsValidRecordingName("20240105-101500.AvI"));

    d_->SetTimeouts(3000, 3000);
    // Lives to the end of the test, so no other process can start listening on the port during the
    // download.
    testsupport::RefusingPort refusing;
    d_->SetPort(refusing.Port());  // nobody listens
    EXPECT_EQ(Download(kEventName).status, -1);
    // The working port is restored so that the next failure can come only from the host name.
    // Names under .invalid are reserved and do not resolve.
    d_->SetPort(sim_->HttpPort());
    d_->SetHost("no-such-camera.invalid");
    EXPECT_EQ(Download(kEventName).status, -1);
}

TEST_F(SdFileDownloaderTest, CancelAndRestartAbortTheRunningDownload) {
    // The limit of 60000 ms is longer than the stall of 30000 ms, so a timeout can't be mistaken
    // for the cancel. The stall is scripted for two requests: the cancelled run and the replaced
    // run use them up, and the third gets the whole body.
    d_->SetTimeouts(5000, 60000);
    // The camera sends part of the body and then stalls; a cancel ends the wait at once.
    ASSERT_TRUE(Fault(R"({"fault": "stall", "bytes": 20000, "ms": 30000, "count": 2})"));
    int before = Requests().size();
    d_->Start(kEventName, 0);
    // Waits until the camera has logged the request, so that the cancel hits a transfer under way
    // and not one that has yet to connect.
    ASSERT_TRUE(platform::PumpUntil([&] { return Requests().size() > before; }, 20000));
    d_->Cancel(1);
    // Five seconds is far below the 30-second stall, so a result in this time can only come from
    // the cancel.
    ASSERT_TRUE(sink_.WaitFor(1, 5000));
    EXPECT_EQ(sink_.results[0].status, -1);  // never played or saved
    EXPECT_EQ(sink_.results[0].cancelled, 1);
    EXPECT_TRUE(sink_.results[0].localPath.isEmpty());

    // A second Start while the first stalls: the first ends cancelled, the second runs.
    before = Requests().size();
    d_->Start(kEventName, 0);
    ASSERT_TRUE(platform::PumpUntil([&] { return Requests().size() > before; }, 20000));
    // There is no Cancel call in between: Start itself has to end the running download. Mode 1
    // tells this run's result from the first one's.
    d_->Start(kEventName, 1);
    // Three in total: one from the cancel above, then the aborted run and its successor, in that
    // order.
    ASSERT_TRUE(sink_.WaitFor(3));
    EXPECT_EQ(sink_.results[1].status, -1);
    EXPECT_EQ(sink_.results[1].cancelled, 1);
    EXPECT_EQ(sink_.results[2].status, 0);
    EXPECT_EQ(sink_.results[2].cancelled, 0);
    EXPECT_EQ(sink_.results[2].mode, 1);
    EXPECT_EQ(ReadFile(sink_.results[2].localPath), *eventBody_);
    // The aborted runs used the same name, so the list must hold the finished file and nothing
    // else.
    EXPECT_TRUE(FolderEntries() == QStringList{kEventName});
}

TEST_F(SdFileDownloaderTest, SaveAsMovesTheDownload) {
    FakeSaveDialog dialog;
    platform::SetSaveFileDialog(&dialog);
    QTemporaryDir target;
    SdDownloadResult r = Download(kEventName, 1);
    ASSERT_EQ(r.status, 0);

    // Cancelled: nothing moves.
    QString path = r.localPath;
    // `path` goes in as the download's location and is rewritten only when the move succeeds; the
    // two refusals below check that it keeps its value.
    dialog.answer = false;
    EXPECT_EQ(d_->SaveAs(nullptr, r.name, &path), SdFileDownloader::kSaveNotDone);
    EXPECT_EQ(path, r.localPath);
    EXPECT_EQ(dialog.seen.filter, "Avi Files (*.avi)");
    EXPECT_EQ(dialog.seen.defaultSuffix, "avi");
    EXPECT_TRUE(dialog.seen.overwritePrompt);

    // A move that fails is reported, and the download stays.
    dialog.answer = true;
    // The parent folder does not exist, so the dialog is confirmed but the move can't work. This
    // needs a different result from a cancelled dialog.
    dialog.chosen = target.filePath("no such folder/x.avi");
    EXPECT_EQ(d_->SaveAs(nullptr, r.name, &path), SdFileDownloader::kSaveMoveFailed);
    EXPECT_EQ(path, r.localPath);
    EXPECT_TRUE(QFileInfo::exists(r.localPath));

    // Confirmed: the file moves (replacing one that is there) and the path follows it.
    dialog.chosen = target.filePath("saved.avi");
    // An existing file with other content shows that the move replaces it as a whole.
    QFile old(dialog.chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(d_->SaveAs(nullptr, r.name, &path), 0);
    EXPECT_EQ(path, dialog.chosen);
    EXPECT_EQ(ReadFile(path), *eventBody_);
    EXPECT_FALSE(QFileInfo::exists(r.localPath));
}

// The move across file systems copies, flushes, renames into place and only then removes the source.
TEST(FileOps, MoveAcrossFileSystems) {
    QTemporaryDir here;
    const std::string shm = "/dev/shm";
    struct stat a {}, b {};
    // A rename between different devices is refused by the system, which forces the copying path.
    // With the same device number on both sides that path would not run, so the test is skipped.
    if (::stat(here.path().toUtf8().constData(), &a) != 0 || ::stat(shm.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    QTemporaryDir there(QString::fromStdString(shm) + "/zelk-move-XXXXXX");
    ASSERT_TRUE(there.isValid());
    const QByteArray data = RandomBytes(200000);
    const QString from = here.filePath("a.avi");
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    ::chmod(from.toUtf8().constData(), 0600);  // as a download is
    const QString to = there.filePath("b.avi");
    std::string error;
    // With a umask of 0 nothing is masked off, so a copy created with a wider mode would show up
    // in the check for 0600 below.
    const mode_t mask = ::umask(0);  // the copy keeps the source's mode whatever the umask
    // The result is kept in a variable so that the process-wide umask is restored before an ASSERT
    // can leave the test.
    const bool moved = platform::MoveFileReplacing(from.toStdString(), to.toStdString(), &error);
    ::umask(mask);
    ASSERT_TRUE(moved) << error;
    EXPECT_EQ(ReadFile(to), data);
    EXPECT_EQ(ModeOf(to), 0600u);
    EXPECT_FALSE(QFileInfo::exists(from));
    // Only the destination is left; a temporary copy under a visible name would make it two.
    EXPECT_EQ(QDir(there.path()).entryList(QDir::Files).size(), 1);
    // A source that is gone fails and leaves the destination alone.
    EXPECT_FALSE(platform::MoveFileReplacing(from.toStdString(), to.toStdString(), &error));
    EXPECT_EQ(ReadFile(to), data);
}

TEST(FileOps, PrivateFolderRefusesALinkOrAForeignMode) {
    QTemporaryDir dir;
    const std::string real = (dir.path() + "/real").toStdString();
    ASSERT_TRUE(platform::EnsurePrivateFolder(real));
    EXPECT_EQ(ModeOf(QString::fromStdString(real)), 0700u);
    ::chmod(real.c_str(), 0755);
    // A folder already there with mode 0755 is accepted and brought back to 0700.
    EXPECT_TRUE(platform::EnsurePrivateFolder(real));
    EXPECT_EQ(ModeOf(QString::fromStdString(real)), 0700u);
    const std::string link = (dir.path() + "/link").toStdString();
    // The link points to a folder that has just passed, so the refusal can only be due to the link
    // itself.
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    EXPECT_FALSE(platform::EnsurePrivateFolder(link));
    // Exclusive creation does not go through an existing file or link.
    EXPECT_LT(platform::CreateFileExclusive(link), 0);
    int fd = platform::CreateFileExclusive(real + "/f");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_LT(platform::CreateFileExclusive(real + "/f"), 0);
}

}  // namespace

namespace {

// The real dialog behind the interface: Qt's own (non-native) save dialog, answered by the test.
TEST(SaveFileDialog, QtDialogAddsTheDefaultSuffix) {
    QTemporaryDir dir;
    // Clears any installed fake, so that Ask reaches the Qt dialog.
    platform::SetSaveFileDialog(nullptr);
    bool answered = false;
    QTimer poll;  // runs inside the dialog's own event loop until the dialog is up
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ask gives no access to the dialog it opens, so the test looks for it among the top-level
        // windows. `answered` keeps it from being accepted twice.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && !answered) {
                d->setDirectory(dir.path());
                d->selectFile(dir.filePath("recording"));
                // accept() is protected in QFileDialog but public in QDialog. The cast makes the
                // call legal, and being virtual it still runs the file dialog's own version.
                static_cast<QDialog*>(d)->accept();
                answered = true;
                poll.stop();
            }
        }
    });
    // Must start before Ask, which blocks until the dialog closes.
    poll.start();
    platform::SaveFileDialogOptions options;
    options.filter = "Avi Files (*.avi)";
    options.defaultSuffix = "avi";
    QString chosen;
    ASSERT_TRUE(platform::SaveFileDialog().Ask(nullptr, options, &chosen));
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, dir.filePath("recording.avi"));
}

}  // namespace

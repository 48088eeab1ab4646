// The control library as the host uses it: registration, creation, the automation interface from a
// page script, persistence, the event and the shutdown.
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>
#include <functional>

#include "HostFixture.h"
#include "platform/Message.h"
#include "platform/Settings.h"
#include "platform/com/ComRegistry.h"
#include "support/CamSim.h"

using namespace platform;

namespace {

// Tests the control library from outside: some tests call the host's own classes in this process,
// others start zelk-host as a child and read its exit code and output. The fixture registers the
// library in a temporary folder before each of its tests, Host() opens a session on it, and Eval()
// turns a page expression into text, either the value or the number of the error thrown. Err()
// builds the matching text for an HRESULT, so a whole table of calls can be checked by comparing
// strings. Registration and session output gathers in lines_, which also holds what SetUp printed.
// A session must be shut down before a test can ask whether the library has left the process.
QString Err(HRESULT hr) {
    return QStringLiteral("error:%1").arg(hr);
}

// These ids are compared as plain text: as keys in the registration file and against
// Guid::ToString(). Braces and upper-case letters are therefore part of the values.
const QString kProgId = QStringLiteral("ZELKLIVEPLAYER.ZelkLivePlayerCtrl.1");
const QString kClsid = QStringLiteral("{5ED4FE28-18FF-42FD-ACD2-B14851AF3B42}");
const QString kPageClsid = QStringLiteral("{2691E91F-5CB8-4BED-A715-C2AFD53B94EE}");

// Runs zelk-host with its registration folder `registry`, `args` and the environment `env`; gives
// what it printed on its standard output (and on its standard error with `withErrors`) and sets `code`
// to its exit code (-1: it did not end by itself within a minute).
QString RunHostProgram(const QString& registry, const QStringList& args, const QProcessEnvironment& env, int* code,
                       bool withErrors = false) {
    // Putting --registry first on every command line keeps the child on the caller's folder,
    // whatever `args` go on to ask for.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELK_HOST_PROGRAM), QStringList{"--registry", registry} + args);
    // A failed wait must not end the function, because the child still has to be killed below and
    // a value returned; an ASSERT could do neither here.
    EXPECT_TRUE(p.waitForFinished(60000));
    // A killed child ends with CrashExit, so `code` becomes -1 below. The second wait lets
    // QProcess take note of the end before its status is read.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The two streams are joined one after the other, so the order in which the program wrote
    // between them is lost. Callers can look for texts, not for a sequence across both.
    return QString::fromUtf8(p.readAllStandardOutput() + (withErrors ? p.readAllStandardError() : QByteArray()));
}

// A file that cannot be opened or does not hold a JSON object gives an empty object. Lookups in it
// then yield empty strings and zeros, so a test fails on its comparisons instead of crashing.
QJsonObject ReadRegistry() {
    QFile f(ComRegistry::FilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

// The registration under test is the one SetUp made. A missing key at any depth reads as an empty
// object, which makes the value compared at its end come out empty.
TEST_F(HostFixture, RegistrationWritesTheIdentitiesAndUnregistrationRemovesTheFile) {
    QJsonObject root = ReadRegistry();
    QJsonObject control = root["classes"].toObject()[kClsid].toObject();
    EXPECT_EQ(control["name"].toString(), "ZelkLivePlayer Control");
    EXPECT_EQ(control["progId"].toString(), kProgId);
    EXPECT_EQ(control["threadingModel"].toString(), "Apartment");
    // The ObjectSafetyAndEmbeddingAnswers test expects the same number from the running control,
    // so the registered value and the one the object reports have to change together.
    EXPECT_EQ(control["miscStatus"].toInteger(), 0x20191);
    EXPECT_TRUE(control["control"].toBool());
    EXPECT_EQ(control["typeLib"].toString(), "{5ED4FE25-18FF-42FD-ACD2-B14851AF3B42}");
    EXPECT_EQ(control["typeLibVersion"].toString(), "1.0");
    EXPECT_TRUE(control["library"].toString().endsWith("/libzelkliveplayer.so"));
    EXPECT_TRUE(control["toolboxBitmap"].toString().endsWith("libzelkliveplayer.so,103"));
    QJsonObject page = root["classes"].toObject()[kPageClsid].toObject();
    EXPECT_EQ(page["name"].toString(), "ZelkLivePlayer Property Page");
    EXPECT_EQ(page["progId"].toString(), "ZELKLIVEPLAYER.ZelkLivePlayerPropPage.1");
    // The index by name has to lead back to the class entry checked above; the tests create the
    // control by this name as well as by its class id.
    EXPECT_EQ(root["progIds"].toObject()[kProgId].toObject()["clsid"].toString(), kClsid);
    // Type libraries are keyed by id and then by version, so the entry sits one level deeper than
    // a class.
    QJsonObject lib =
        root["typeLibs"].toObject()["{5ED4FE25-18FF-42FD-ACD2-B14851AF3B42}"].toObject()["1.0"].toObject();
    EXPECT_EQ(lib["name"].toString(), "ZelkLivePlayerLib");
    EXPECT_EQ(lib["interfaces"].toObject()["{5ED4FE26-18FF-42FD-ACD2-B14851AF3B42}"].toString(),
              "_DZelkLivePlayer");
    EXPECT_EQ(lib["interfaces"].toObject()["{5ED4FE27-18FF-42FD-ACD2-B14851AF3B42}"].toString(),
              "_DZelkLivePlayerEvents");

    // Registering twice is harmless; unregistering takes everything away, and the file with it.
    ASSERT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), false, Collector()), 0);
    // One unregistration undoes both registrations: they are not counted. TearDown unregisters
    // once more with nothing left, and ignores the result.
    ASSERT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), true, Collector()), 0);
    EXPECT_FALSE(QFile::exists(ComRegistry::FilePath()));
    ControlSite site;
    QWidget w;
    QString error;
    // With the file gone, creation has to fail with a message naming the id as it was asked for,
    // not with a load error.
    EXPECT_FALSE(site.Create(kProgId, &w, QRect(0, 0, 10, 10), nullptr, &error));
    EXPECT_EQ(error, "class not registered: " + kProgId);
    EXPECT_EQ(RegisterLibrary(QStringLiteral("/nonexistent/lib.so"), false, Collector()), 1);
}

TEST_F(HostFixture, RegistrationFailuresGiveTheSelfRegistrationCodes) {
    // A registration folder that cannot be made: below a plain file.
    QFile blocker(registry_.path() + "/file");
    // A plain file in the middle of the path stops the folder from being made even for root, which
    // taking away write permission would not do.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("ZELK_REGISTRY_DIR", (registry_.path() + "/file/registry").toUtf8());
    // SetUp's registration has already printed through the same collector; without clearing, the
    // count of two lines below would include it.
    lines_.clear();
    EXPECT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), false, Collector()), 1);
    EXPECT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), true, Collector()), 1);
    ASSERT_EQ(lines_.size(), 2);
    EXPECT_TRUE(lines_[0].startsWith("registration of ") && lines_[0].endsWith(" failed (0x80040200)"))
        << lines_[0].toStdString();
    EXPECT_TRUE(lines_[1].endsWith(" failed (0x80040200)")) << lines_[1].toStdString();

    // A registration file that cannot be read is not overwritten.
    qputenv("ZELK_REGISTRY_DIR", registry_.path().toUtf8());
    // This overwrites the valid file SetUp left in the folder. The registration that follows has
    // to fail before it writes, so the text must come back byte for byte.
    QFile broken(ComRegistry::FilePath());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{ not json");
    broken.close();
    EXPECT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), false, Collector()), 1);
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    EXPECT_EQ(broken.readAll(), "{ not json");
    broken.close();
    // Takes the unreadable file away so that TearDown's unregistration does not meet it.
    QFile::remove(ComRegistry::FilePath());
}

// What another user could have written is never loaded: the registration folder and file, and the
// library a registration names, must be this user's (or root's) and writable by nobody else.
TEST_F(HostFixture, RegistrationOrLibraryAnotherUserCouldWriteIsRefused) {
    const QString folder = registry_.path();
    const QString file = ComRegistry::FilePath();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Keeps the registration SetUp made, as the starting point for every file written below; the
    // cases differ from it in one thing each.
    const QJsonObject original = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    QTemporaryDir libs;
    // Two folder levels above the library let a case spoil either the nearest folder or the one
    // above it, which shows that the check climbs.
    ASSERT_TRUE(QDir(libs.path()).mkdir("sub"));
    const QString sub = libs.filePath("sub");
    const QString copy = libs.filePath("sub/libcopy.so");
    const QString link = libs.filePath("sub/liblink.so");
    // The cases change mode and owner, so they work on a copy and leave the built library, which
    // the other tests load, as it is.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_CONTROL_LIBRARY), copy));
    ASSERT_TRUE(QFile::link(copy, link));
    auto path = [](const QString& p) { return QFile::encodeName(p); };
    // Writes the registration back with the control's library replaced, or unchanged when
    // `library` is empty. JSON objects are values here, so the edited class has to be stored into
    // `classes` and that into `root`; leaving out either step would write the old path. Truncating
    // an existing file keeps its mode and owner, which is why the loop sets those separately.
    auto writeRegistry = [&](const QString& library) {
        QJsonObject root = original;
        if (!library.isEmpty()) {
            QJsonObject classes = root["classes"].toObject();
            QJsonObject cls = classes[kClsid].toObject();
            cls["library"] = library;
            classes[kClsid] = cls;
            root["classes"] = classes;
        }
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(root).toJson());
    };
    const bool root = ::geteuid() == 0;  // only root can give a file to another user
    // Used only in cases that need root, so it is never the id the test itself runs under.
    const uid_t other = 65534;
    // `make` spoils one thing in an otherwise acceptable set-up, and `reason` is a part of the
    // message Create has to give for it. An ASSERT inside `make` leaves only the lambda; the round
    // then goes on and fails because nothing was spoilt.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
        bool needsRoot;
    } cases[] = {
        {"folder writable by all", [&] { ::chmod(path(folder), 0777); }, "writable by other users", false},
        {"file writable by the group", [&] { ::chmod(path(file), 0664); }, "writable by other users", false},
        {"file of another user", [&] { ASSERT_EQ(::chown(path(file), other, other), 0); }, "owned by another user",
         true},
        {"relative library", [&] { writeRegistry("lib/libzelkliveplayer.so"); }, "not an absolute path", false},
        {"library writable by all",
         [&] {
             // The registration names the copy while its mode and folders are still private, so
             // the mode set next is the one thing left to refuse.
             writeRegistry(copy);
             ::chmod(path(copy), 0777);
         },
         "writable by other users", false},
        {"library of another user",
         [&] {
             // The mode 0755 lets nobody else write, so a refusal can come only from the owner set
             // after it.
             writeRegistry(copy);
             ::chmod(path(copy), 0755);
             ASSERT_EQ(::chown(path(copy), other, other), 0);
         },
         "owned by another user", true},
        // Every folder up to the root counts, not only the library's own: whoever may rename an entry of
        // one of them can put another library in its place between the check and the load.
        {"library in a folder writable by all",
         [&] {
             // The library itself stays as it should be. The expected text starts with the
             // folder's name, which shows that the message points at the folder and not at the
             // file in it.
             writeRegistry(copy);
             ::chmod(path(sub), 0777);
         },
         "sub: folder writable by other users", false},
        {"library below a folder writable by the group",
         [&] {
             // Here both the library and its own folder are in order and only the folder above
             // them is open, to the group alone. A check that stopped at the nearest folder would
             // let this through.
             writeRegistry(copy);
             ::chmod(path(libs.path()), 0770);
         },
         "folder writable by other users", false},
        {"library below a folder of another user",
         [&] {
             writeRegistry(copy);
             ASSERT_EQ(::chown(path(libs.path()), other, other), 0);
         },
         "folder owned by another user", true},
        {"library named through a link", [&] { writeRegistry(link); }, "a symbolic link", false},
    };
    // Each round first undoes what the one before it spoilt and then spoils its own thing. Without
    // the reset an earlier fault could be reported first and hide the one meant.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root these cases are passed over silently, so a run as an ordinary user does not
        // cover the ownership checks on the file, the library or the folders.
        if (c.needsRoot && !root) continue;
        ::chmod(path(folder), 0700);
        // The outer folder is put right before the one inside it. An owner may set a file to the
        // user and group it runs under without being root, so the chown calls also work for an
        // ordinary user.
        for (const QString& d : {libs.path(), sub}) {
            ::chmod(path(d), 0700);
            ASSERT_EQ(::chown(path(d), ::geteuid(), ::getegid()), 0);
        }
        ::chmod(path(copy), 0755);
        ASSERT_EQ(::chown(path(copy), ::geteuid(), ::getegid()), 0);
        writeRegistry(QString());
        // Rewriting the file did not touch its mode or owner, so the group write bit or the
        // foreign owner from an earlier case would still be there without these two calls.
        ASSERT_EQ(::chmod(path(file), 0644), 0);
        ASSERT_EQ(::chown(path(file), ::geteuid(), ::getegid()), 0);
        c.make();
        ControlSite site;
        QWidget w;
        QString error;
        EXPECT_FALSE(site.Create(kProgId, &w, QRect(0, 0, 10, 10), nullptr, &error));
        // The message also carries a path that changes from run to run, so only its fixed part is
        // compared.
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }

    // A folder anybody may write but nobody else may rename in (sticky, as /tmp) is fine.
    {
        // This is also the counterpart to the refusals above: the same copy, named by the same
        // kind of registration, loads when nothing is wrong. It shows that those rounds failed for
        // the fault they made.
        writeRegistry(copy);
        ::chmod(path(sub), 01777);
        ControlSite site;
        QWidget w;
        QString error;
        EXPECT_TRUE(site.Create(kProgId, &w, QRect(0, 0, 10, 10), nullptr, &error)) << error.toStdString();
        // The window `w` is destroyed before `site`, in reverse order of declaration, so the
        // control has to be shut down while its parent still exists.
        site.Shutdown();
        ::chmod(path(sub), 0700);
    }

    // The program's road: --registry names a folder anybody may write.
    ::chmod(path(folder), 0777);
    // The registration names the built library again and belongs to this user, which leaves the
    // open folder as the only thing for the program to refuse.
    writeRegistry(QString());
    ASSERT_EQ(::chown(path(file), ::geteuid(), ::getegid()), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELK_HOST_PROGRAM), {"--registry", folder});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().contains("writable by other users"));

    // Put right again, the control is created as before; a registration written under a umask that
    // lets the group write leaves a file only this user may write.
    ::chmod(path(folder), 0700);
    // The umask bears only on files that are newly made, so the old file has to go before
    // registering again.
    ASSERT_TRUE(QFile::remove(file));
    // The umask belongs to the whole process and is put back right after the one call. Under 0002
    // a file created with the usual 0666 would end as 0664, and 0664 & 0022 is 0020, not the 0
    // asked for below; the registration has to narrow the mode itself.
    const mode_t mask = ::umask(0002);
    EXPECT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), false, Collector()), 0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path(file), &st), 0);
    EXPECT_EQ(st.st_mode & 0022, 0u);
    HostSession& s = Host();
    EXPECT_TRUE(s.Site().Alive());
}

// All three spellings have to lead to the same control. The lower-case one shows that names are
// looked up without regard to case.
TEST_F(HostFixture, CreatesByProgIdAnyCaseAndByClassId) {
    for (const QString& id : {kProgId, kProgId.toLower(), kClsid}) {
        SCOPED_TRACE(id.toStdString());
        HostSession& s = Host(QString(), nullptr, id);
        ASSERT_TRUE(s.Site().Alive());
        EXPECT_EQ(Eval("player.intversion"), "ok:14");
        // Without a name, findChild gives the first child widget it meets, here the control's own
        // window. It has to fill the 640 x 480 client area that the fixture asks for.
        QWidget* controlWindow = s.Window()->findChild<QWidget*>();
        ASSERT_NE(controlWindow, nullptr);
        EXPECT_EQ(controlWindow->geometry(), QRect(0, 0, 640, 480));
        // Each round opens a new session, so this one is ended and its library seen to leave the
        // process before the next load begins.
        s.Shutdown();
        EXPECT_TRUE(s.Site().Unloaded());
    }
    ControlSite site;
    QWidget w;
    QString error;
    // The property page is registered in the same file, so the lookup succeeds and the refusal
    // comes from its not being a control. The message therefore differs from that for an unknown
    // class.
    EXPECT_FALSE(site.Create(kPageClsid, &w, QRect(0, 0, 10, 10), nullptr, &error));
    EXPECT_EQ(error, kPageClsid + " is not a control");
}

TEST_F(HostFixture, MethodsAndPropertiesCoerceAndReportLikeAScriptHost) {
    Host();
    // `expected` is in Eval's form: a string result stands in quotes, so a number 12 reads ok:12
    // and the text "12" reads ok:"12". Errors carry the HRESULT in signed decimal;
    // DISP_E_TYPEMISMATCH, 0x80020005, reads error:-2147352571.
    struct Row {
        const char* expr;
        QString expected;
    };
    // The rows run in order against one control, and later ones read what earlier ones left. After
    // SetUserInfo('admin', null) the user is admin; a null user keeps it; the number 12 turns it
    // into the text "12"; and SetUserID('someone') changes nothing after it has been emptied.
    // Integer arguments accept text with spaces or a fraction, refuse empty text, and overflow
    // just outside 32 bits: -2147483648 passes and '-2147483649' does not.
    const Row rows[] = {
        {"player.intversion", "ok:14"},
        {"player.INTVERSION", "ok:14"},
        {"player.intversion = 5", Err(CTL_E_SETNOTSUPPORTED)},
        {"player.intversion", "ok:14"},
        {"player.SetHttpAddress('cam', '8080')", "ok:0"},
        {"player.sethttpaddress('cam', 81)", "ok:0"},
        {"player.SetHttpAddress('cam', 'x')", Err(DISP_E_TYPEMISMATCH)},
        {"player.SetHttpAddress('cam')", Err(DISP_E_BADPARAMCOUNT)},
        {"player.SetGroup(1)", "ok:undefined"},
        {"player.SetGroup(' 1 ')", "ok:undefined"},
        {"player.SetGroup('1.5')", "ok:undefined"},
        {"player.SetGroup('')", Err(DISP_E_TYPEMISMATCH)},
        {"player.SetGroup(null)", Err(DISP_E_TYPEMISMATCH)},
        {"player.SetGroup('abc')", Err(DISP_E_TYPEMISMATCH)},
        {"player.SetGroup(4294967296)", Err(DISP_E_OVERFLOW)},
        {"player.SetGroup('-2147483649')", Err(DISP_E_OVERFLOW)},
        {"player.SetGroup(-2147483648)", "ok:undefined"},
        {"player.SetGroup({})", Err(DISP_E_TYPEMISMATCH)},
        {"player.SetGroup()", Err(DISP_E_BADPARAMCOUNT)},
        {"player.SetGroup(1, 2)", Err(DISP_E_BADPARAMCOUNT)},
        {"player.SetMaxStreamCounts(99)", "ok:undefined"},
        {"player.SetRtspAddress(3, 'a', 'b')", "ok:undefined"},
        {"player.SetRtspAddress(0, null, 'b')", "ok:undefined"},
        {"player.SetRtspAddress('0', 'H.264', 'rtsp://cam/h264')", "ok:undefined"},
        {"player.SetUserInfo('admin', null)", "ok:undefined"},
        {"player.GetUserID()", "ok:\"admin\""},
        {"player.SetUserInfo(null, 'secret')", "ok:undefined"},
        {"player.GetUserID()", "ok:\"admin\""},
        {"player.SetUserInfo(12, null)", "ok:undefined"},
        {"player.GetUserID()", "ok:\"12\""},
        {"player.SetUserInfo('', '')", "ok:undefined"},
        {"player.GetUserID()", "ok:\"\""},
        {"player.SetUserID('someone')", "ok:undefined"},
        {"player.GetUserID()", "ok:\"\""},
        {"player.GetHttpAddress()", "ok:\"\""},
        {"player.GetStrVersion()", "ok:\"1.0.0.1\""},
        {"player.GetStrVersion(1)", Err(DISP_E_BADPARAMCOUNT)},
        {"player.NeedUpdate('1.0.0.1')", "ok:0"},
        {"player.NeedUpdate('1.0.0.2')", "ok:1"},
        {"player.NeedUpdate('1.1.1')", "ok:1"},
        {"player.NeedUpdate('0.9.9.9')", "ok:1"},
        {"player.NeedUpdate('1.0')", "ok:0"},
        {"player.NeedUpdate('1.0.0.1x')", "ok:0"},
        {"player.NeedUpdate('')", "ok:0"},
        {"player.NeedUpdate(null)", "ok:0"},
        {"player.NeedUpdate(2)", "ok:1"},
        {"player.SetEncrypt('code', '7')", "ok:undefined"},
        {"player.SetEncrypt(null, 7)", "ok:undefined"},
        {"player.SetStreamType(1)", "ok:undefined"},
        {"player.SetRtspMode(1, '0')", "ok:undefined"},
        {"player.SetCameraStatus(true)", "ok:undefined"},
        {"player.SetEnableAddressInput(1)", "ok:undefined"},
        {"player.AboutBox()", "ok:undefined"},
        {"player.use_login_dialog = '1'", "ok:\"1\""},
        {"player.use_login_dialog", "ok:1"},
        {"player.use_login_dialog = 'yes'", Err(DISP_E_TYPEMISMATCH)},
        {"player.use_login_dialog", "ok:1"},
        {"player.Open()", "ok:0"},
        {"player.Open()", "ok:0"},
        {"player.Close()", "ok:0"},
        {"player.NoSuchMethod", "ok:undefined"},
        {"player.NoSuchMethod = 1", "error:-2146827850"},
        {"'SetGroup' in player", "ok:true"},
        {"'NoSuch' in player", "ok:false"},
    };
    for (const Row& r : rows) EXPECT_EQ(Eval(QString::fromUtf8(r.expr)), r.expected) << r.expr;
}

TEST_F(HostFixture, LanguageWritesTheSettingsStoreAtOnce) {
    Host();
    // `value` is script source, so the quoted '2' is passed as a string. `read` is the index the
    // property gives back and `stored` the number kept for it in the settings store.
    struct Row {
        const char* value;
        int read;
        int stored;
    };
    // Indexes 0 to 2 are taken as they are. 5 and -1 fall back to 0 and are stored as 1033,
    // without an error to the script.
    const Row rows[] = {{"2", 2, 1049},   {"1", 1, 1042},  {"5", 0, 1033},
                        {"'2'", 2, 1049}, {"-1", 0, 1033}, {"0", 0, 1033}};
    for (const Row& r : rows) {
        EXPECT_EQ(Eval(QStringLiteral("player.intlanguage = %1").arg(r.value)).left(3), "ok:") << r.value;
        EXPECT_EQ(Eval("player.intlanguage"), QStringLiteral("ok:%1").arg(r.read)) << r.value;
        // The default of -1 matches no row, so an entry that was never written cannot pass for a
        // stored one.
        EXPECT_EQ(Settings::ReadInt("Options", "Language Identify", -1), r.stored) << r.value;
    }
    EXPECT_EQ(Eval("player.intlanguage = null"), Err(DISP_E_TYPEMISMATCH));

    // Texts loaded afterwards come in the new language.
    Eval("player.intlanguage = 1");
    // This reference keeps the control alive, so it is given back below before the test shuts the
    // session down and expects the library to be unloaded.
    ComPtr<IOleObject> ole;
    ASSERT_EQ(ComPtr<IUnknown>::Share(session_->Site().Unknown()).As(IID_IOleObject, &ole), S_OK);
    QString type;
    ole->GetUserType(&type);
    EXPECT_EQ(type, QString::fromUtf8("ZelkLivePlayer 컨트롤"));
    ole.Reset();

    // The next load of the library starts in the stored language.
    Eval("player.intlanguage = 1");
    // Only a real unload proves the point: a library still in memory would answer with the
    // language it already holds and never read the store.
    session_->Shutdown();
    ASSERT_TRUE(session_->Site().Unloaded());
    Host();
    EXPECT_EQ(Eval("player.intlanguage"), "ok:1");
    // The stored language outlives the session, as the reload just showed. Leaving 1 behind would
    // give later tests Korean texts where they compare English ones.
    Eval("player.intlanguage = 0");
}

TEST_F(HostFixture, PersistentPropertiesRoundTrip) {
    // Looks up session_ at each call, so the same lambda serves every session opened below.
    // Strings come out in quotes and numbers without, so the joined line checks types as well as
    // values and order.
    auto saved = [this] {
        std::vector<std::pair<QString, Variant>> values;
        QString error;
        EXPECT_TRUE(session_->Site().SaveProperties(&values, &error)) << error.toStdString();
        QStringList out;
        for (const auto& [name, value] : values) out << name + "=" + value.Describe();
        return out.join(' ');
    };
    // Property names match in any case and unknown ones are dropped: HTTP_PORT is saved as
    // http_port, and "other" does not appear. The text "8080" comes back as a number.
    ControlSite::Params params = {{"http_address", "cam.example"}, {"HTTP_PORT", "8080"}, {"other", "x"}};
    Host(QString(), &params);
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"cam.example\" http_port=8080");
    // Saving writes the current values.
    Eval("player.SetHttpAddress('10.0.0.9', 81)");
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"10.0.0.9\" http_port=81");
    // A null address leaves the old one in place while the port in the same call is still taken.
    Eval("player.SetHttpAddress(null, 82)");
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"10.0.0.9\" http_port=82");

    // A reset and a load without the properties give an empty address and port 0.
    session_->Shutdown();
    Host();
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"\" http_port=0");
    session_->Shutdown();
    // A port that is no number does not stop the page from opening; Host expects Open to succeed,
    // and the port stays 0.
    ControlSite::Params wrong = {{"http_port", "eighty"}};
    Host(QString(), &wrong);
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"\" http_port=0");

    // What was saved loads back as the same values.
    session_->Shutdown();
    // The version entry is passed back too, just as the control wrote it, so this is the whole
    // saved set and not only the two values of interest.
    ControlSite::Params back = {{"_Version", "65536"}, {"http_address", "10.0.0.9"}, {"http_port", "82"}};
    Host(QString(), &back);
    EXPECT_EQ(saved(), "_Version=65536 http_address=\"10.0.0.9\" http_port=82");
}

TEST_F(HostFixture, EventReachesEveryHandlerWhichMayCallBackIntoTheControl) {
    // Three handlers share one event. The second is connected through a lower-case name and throws
    // after noting its call; the third shows that the error stops neither the event nor the
    // handlers after it.
    Host(QStringLiteral(R"JS(
        var seen = [];
        player.SetHttpAddress('127.0.0.1', 9);
        player.ZelkLivePlayerCommand.connect(function (command) {
            seen.push('a' + command + ':' + player.GetStrVersion());
            player.Open();
        });
        player.zelkliveplayercommand.connect(function (command) {
            seen.push('b' + command + ':' + player.NeedUpdate('9'));
            throw new Error('handler failed');
        });
        player.ZelkLivePlayerCommand.connect(function (command) { seen.push('c' + command); });
    )JS"));
    // The event comes from a timer inside the control, so the test has to run the event loop for
    // it to arrive.
    ASSERT_TRUE(PumpUntil([this] { return CountLines("event ZelkLivePlayerCommand(1)") >= 1; }, 10000));
    // The handlers run in the order they were connected, and the results noted by the first two
    // show that calls back into the control work while it is still raising the event.
    EXPECT_EQ(Eval("seen.join(' ')"), "ok:\"a1:1.0.0.1 b1:1 c1\"");
    EXPECT_TRUE(lines_.contains("script error: page.js:10: handler failed"))
        << lines_.join('\n').toStdString();
    // Open stopped the 500 ms event.
    PumpFor(1200);
    // At one event each 500 ms, the 1200 ms waited would have brought two more. A count still at
    // one shows that Open, called from inside the handler, ended the repetition.
    EXPECT_EQ(CountLines("event ZelkLivePlayerCommand(1)"), 1);
}

TEST_F(HostFixture, EventRepeatsUntilCloseAndAHandlerMayCloseThePage) {
    // The handler closes the control and then the page on the second event, while the control is
    // still raising it.
    Host(QStringLiteral(R"JS(
        var n = 0;
        player.ZelkLivePlayerCommand.connect(function (command) {
            if (++n === 2) { player.Close(); window.close(); }
        });
    )JS"));
    ASSERT_TRUE(PumpUntil([this] { return session_->Closed(); }, 10000));
    // Exactly two means that the event did repeat once and that no third came after Close.
    EXPECT_EQ(CountLines("event ZelkLivePlayerCommand(1)"), 2);
    session_->Shutdown();
    EXPECT_TRUE(session_->Site().Unloaded());
}

TEST_F(HostFixture, DefaultPageOpensTheControlAtItsFirstEvent) {
    Host(DefaultPageScript());
    EXPECT_EQ(lines_.value(1), "ZelkLivePlayer 1.0.0.1 (interface 14)") << lines_.join('\n').toStdString();
    ASSERT_TRUE(PumpUntil([this] { return CountLines("event ZelkLivePlayerCommand(1)") >= 1; }, 10000));
    PumpFor(1200);
    // The default page has to call Open at the first event; otherwise the 1200 ms just waited
    // would have added further ones.
    EXPECT_EQ(CountLines("event ZelkLivePlayerCommand(1)"), 1);
    EXPECT_FALSE(lines_.join('\n').contains("script error")) << lines_.join('\n').toStdString();
}

TEST_F(HostFixture, ObjectSafetyAndEmbeddingAnswers) {
    Host();
    ComPtr<IUnknown> unk = ComPtr<IUnknown>::Share(session_->Site().Unknown());
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(unk.As(IID_IObjectSafety, &safety), S_OK);
    uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    // Both are set to 0 again so that the values below must come from this call: the options are
    // filled in even when the interface is refused.
    supported = enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPropertyPage, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    struct Row {
        Guid iid;
        uint32_t mask, enabled;
        HRESULT hr;
    };
    // `mask` selects the options spoken of and `enabled` gives their wanted state. Mask 3 with 1
    // asks for option 2 to be off, which is refused; mask 1 with 3 speaks only of option 1 and
    // passes; 4 is not among the supported 3; and mask 0 asks for nothing and succeeds.
    const Row rows[] = {{IID_IDispatch, 3, 1, E_FAIL},
                        {IID_IDispatch, 1, 3, S_OK},
                        {IID_IDispatch, 3, 3, S_OK},
                        {IID_IDispatch, 4, 4, E_FAIL},
                        {IID_IDispatch, 0, 0, S_OK},
                        {IID_IPersistPropertyBag, 2, 2, S_OK},
                        {IID_IPropertyPage, 1, 1, E_NOINTERFACE}};
    for (const Row& r : rows)
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(r.iid, r.mask, r.enabled), r.hr)
            << r.mask << " " << r.enabled;

    ComPtr<IOleObject> ole;
    ASSERT_EQ(unk.As(IID_IOleObject, &ole), S_OK);
    uint32_t misc = 0;
    ole->GetMiscStatus(&misc);
    EXPECT_EQ(misc, 0x20191u);
    QString type;
    ole->GetUserType(&type);
    EXPECT_EQ(type, "ZelkLivePlayer Control");
    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(unk.As(IID_ISpecifyPropertyPages, &pages), S_OK);
    std::vector<Guid> ids;
    pages->GetPages(&ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].ToString(), kPageClsid);
    unsigned count = 0;
    ComPtr<IDispatch> disp;
    ASSERT_EQ(unk.As(IID_IDispatch, &disp), S_OK);
    disp->GetTypeInfoCount(&count);
    EXPECT_EQ(count, 1u);
    TypeInfo info;
    ASSERT_EQ(disp->GetTypeInfo(0, &info), S_OK);
    EXPECT_EQ(info.name, "_DZelkLivePlayer");
    // The count has to equal the rows of the table below: AboutBox and the ids 1 to 20. A member
    // added to the interface needs a change in both places.
    EXPECT_EQ(info.members.size(), 21u);
    const std::pair<const char*, DISPID> dispids[] = {{"AboutBox", -552},
                                                      {"SetHttpAddress", 1},
                                                      {"SetGroup", 2},
                                                      {"SetCameraStatus", 3},
                                                      {"SetMaxStreamCounts", 4},
                                                      {"SetRtspAddress", 5},
                                                      {"SetRtspMode", 6},
                                                      {"Open", 7},
                                                      {"Close", 8},
                                                      {"SetUserInfo", 9},
                                                      {"GetHttpAddress", 10},
                                                      {"SetEncrypt", 11},
                                                      {"intversion", 12},
                                                      {"intlanguage", 13},
                                                      {"SetStreamType", 14},
                                                      {"GetStrVersion", 15},
                                                      {"NeedUpdate", 16},
                                                      {"SetEnableAddressInput", 17},
                                                      {"GetUserID", 18},
                                                      {"SetUserID", 19},
                                                      {"use_login_dialog", 20}};
    // Names are asked for in capitals to show that case does not matter. `got` starts at 0, which
    // is no id in the table, so a call that sets nothing cannot match.
    for (const auto& [name, id] : dispids) {
        DISPID got = 0;
        EXPECT_EQ(disp->GetIDsOfNames(QString::fromLatin1(name).toUpper(), &got), S_OK) << name;
        EXPECT_EQ(got, id) << name;
    }
    DISPID none = 0;
    EXPECT_EQ(disp->GetIDsOfNames("Play", &none), DISP_E_UNKNOWNNAME);
    Variant result;
    ExcepInfo excep;
    // An id that does not exist and an assignment to a method (7 is Open) are refused alike, as a
    // member not found.
    EXPECT_EQ(disp->Invoke(99, DISPATCH_METHOD, {}, &result, &excep, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(disp->Invoke(7, DISPATCH_PROPERTYPUT, {Variant::Long(1)}, &result, &excep, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // None of these references may outlast the session, which TearDown shuts down next.
    unk.Reset();
    safety.Reset();
    ole.Reset();
    pages.Reset();
    disp.Reset();
}

TEST_F(HostFixture, PropertyPageIsCreatedThroughTheLibrary) {
    QString error;
    // Loads the library directly, with neither site nor registration lookup in between, so its
    // entry points can be asked about unloading.
    std::unique_ptr<ComServer> server = ComServer::Load(QStringLiteral(ZELK_CONTROL_LIBRARY), &error);
    ASSERT_TRUE(server) << error.toStdString();
    {
        // The pointers live in a block of their own: they have to be released before the library
        // can agree to be unloaded after it.
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(server->GetClassObject(Guid::FromString(kPageClsid), IID_IClassFactory, factory.Out()),
                  S_OK);
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, page.Out()), S_OK);
        // The living page and its factory have to hold the library in memory; unloading it now
        // would leave their pointers without code behind them.
        EXPECT_EQ(server->CanUnloadNow(), S_FALSE);
        QString title;
        QSize size;
        ASSERT_EQ(page->GetPageInfo(&title, &size), S_OK);
        EXPECT_EQ(title, "General");
        QWidget parent;
        EXPECT_EQ(page->Activate(&parent, QRect(0, 0, 250, 62)), S_OK);
        EXPECT_EQ(page->Deactivate(), S_OK);
        ComPtr<IUnknown> outer;
        ComPtr<IUnknown> aggregated;
        // COM allows only IUnknown to be asked for when an outer object is given, so the request
        // is otherwise proper and the refusal is about aggregation itself.
        EXPECT_EQ(factory->CreateInstance(page.Get(), IID_IUnknown, aggregated.Out()), CLASS_E_NOAGGREGATION);
        ComPtr<IClassFactory> unknown;
        EXPECT_EQ(server->GetClassObject(Guid::Parse("{00000000-0000-0000-0000-000000000001}"),
                                         IID_IClassFactory, unknown.Out()),
                  CLASS_E_CLASSNOTAVAILABLE);
    }
    EXPECT_EQ(server->CanUnloadNow(), S_OK);
    EXPECT_TRUE(server->Unload());
}

// The program itself: register, host a page that closes itself, report script errors, unregister.
// --login reads the password from the environment once and leaves none there: what the process still
// shows as its environment (to its user and root) no longer holds it while the login runs on.
TEST_F(HostFixture, ProgramWipesTheLoginPasswordFromItsEnvironment) {
    // The process id makes the text distinctive, so finding it in the environment block cannot be
    // a chance match with some other variable.
    const QByteArray password = "pw-" + QByteArray::number(::getpid()) + "-in-the-environment";
    testsupport::RefusingPort camera;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELK_HOST_PASSWORD", QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    // No --registry here: the child inherits ZELK_REGISTRY_DIR from the fixture. Only the user
    // name is on the command line, and the refused port keeps the login from ever showing a
    // picture, so the program runs its full 3 s.
    p.start(QStringLiteral(ZELK_HOST_PROGRAM),
            {"--param", "http_address=127.0.0.1", "--param", QStringLiteral("http_port=%1").arg(camera.Port()),
             "--login", "admin", "--screenshot", registry_.filePath("shot.png"), "--timeout", "3"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The last environment read before the process ended: by then it had waited 3 s after reading
    // the password.
    const QString proc = QStringLiteral("/proc/%1/environ").arg(p.processId());
    // The first reading that is not empty goes into `first` and each later one replaces `last`.
    // Empty readings, as an ending process gives, are skipped, so `last` keeps what was seen while
    // it still ran.
    QByteArray first, last;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        QFile f(proc);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray now = f.readAll();
            if (!now.isEmpty()) (first.isEmpty() ? first : last) = now;
        }
        // This both spaces the readings 20 ms apart and lets QProcess notice the end. No event
        // loop runs here, so without it the state would stay at running until the time limit.
        p.waitForFinished(20);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    EXPECT_TRUE(first.contains("ZELK_HOST_PASSWORD=" + password)) << "handed over";
    // Guards the check after it: an empty `last` would hold no password either and would pass
    // without proving anything.
    EXPECT_TRUE(last.contains("QT_QPA_PLATFORM=offscreen")) << "the environment was read";
    EXPECT_FALSE(last.contains(password));
    EXPECT_TRUE(p.readAllStandardOutput().contains("no live picture within 3 s"));
}

TEST_F(HostFixture, ProgramRegistersHostsAndUnregisters) {
    // The framework calls TearDown again at the end. That is harmless, since it tests for a
    // session first and ignores the result of unregistering. It also takes ZELK_REGISTRY_DIR out
    // of the environment copied below.
    TearDown();  // the program registers on its own
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto run = [&](const QStringList& args, int* code) { return RunHostProgram(dir.path(), args, env, code); };
    int code = -1;
    // With no library named, the program has to find the control library by itself.
    QString out = run({"--register"}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.path() + "/registry.json"));

    QFile script(dir.path() + "/page.js");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The handler is connected before the faulty call on the third line, so the page can still
    // close itself after the error. If the error ended the script's effect, the program would run
    // on until it was killed and `code` would be -1.
    script.write(
        "console.log('version ' + player.GetStrVersion());\n"
        "player.ZelkLivePlayerCommand.connect(function (c) { window.close(); });\n"
        "player.SetGroup('x');\n");
    script.close();
    QFile page2(dir.path() + "/close.js");
    ASSERT_TRUE(page2.open(QIODevice::WriteOnly));
    page2.write("player.ZelkLivePlayerCommand.connect(function (c) { player.Open(); window.close(); });\n");
    page2.close();

    out = run({"--script", dir.path() + "/close.js", "--size", "320x240", "--param", "http_address=127.0.0.1",
               "--param", "http_port=8080"},
              &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.contains("event ZelkLivePlayerCommand(1)\n")) << out.toStdString();

    // A script error is printed and the page goes on.
    out = run({"--script", dir.path() + "/page.js"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.contains("version 1.0.0.1\n")) << out.toStdString();
    // The error names the script's path as given and the line of the SetGroup call, followed by
    // the HRESULT in hexadecimal.
    EXPECT_TRUE(out.contains("script error: " + dir.path() + "/page.js:3: Type mismatch [0x80020005]\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("event ZelkLivePlayerCommand(1)\n")) << out.toStdString();

    out = run({"--script", dir.path() + "/page.js", "--clsid", "{00000000-0000-0000-0000-000000000009}"},
              &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.contains("class not registered")) << out.toStdString();

    out = run({"--unregister"}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.path() + "/registry.json"));
}

// The command line: every option keeps its meaning, bad values and unknown options are refused with a
// message, and the program answers --help and --version.
TEST(HostOptionsTest, ParsesEveryOptionAndRefusesBadOnes) {
    HostOptions o;
    QString error;
    // Each option that takes a value gets one different from its default, so a value that was not
    // taken over would show in the checks below.
    ASSERT_TRUE(ParseHostOptions({"--registry", "/r", "--clsid", "{X}", "--size", "640x480", "--param", "a=b=c",
                                  "--param", "d=", "--script", "p.js", "--login", "admin", "--screenshot", "s.png",
                                  "--timeout", "30"},
                                 &o, &error))
        << error.toStdString();
    EXPECT_EQ(o.mode, HostOptions::Mode::Host);
    EXPECT_EQ(o.registryDir, "/r");
    EXPECT_EQ(o.classId, "{X}");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    // The client size: the layouts' 1280x800 by default, within the screen's free area; a size asked
    // for stands as given.
    HostOptions byDefault;
    ASSERT_TRUE(ParseHostOptions({}, &byDefault, &error));
    // Only the default size is fitted, each side by itself: 1280 x 800 in a free area of 1280 x
    // 776 becomes 1280 x 776. An empty area sets no limit, and the 640 x 480 asked for in `o`
    // stays even on a 320 x 200 screen.
    struct SizeCase {
        const HostOptions* options;
        QRect available;
        QSize expected;
    } sizes[] = {
        {&byDefault, QRect(0, 0, 1920, 1080), QSize(1280, 800)},
        {&byDefault, QRect(0, 24, 1280, 776), QSize(1280, 776)},
        {&byDefault, QRect(0, 0, 1024, 768), QSize(1024, 768)},
        {&byDefault, QRect(), QSize(1280, 800)},
        {&o, QRect(0, 0, 320, 200), QSize(640, 480)},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(HostClientSize(*c.options, c.available), c.expected) << c.available.width() << "x" << c.available.height();
    // A pair is split at its first equals sign, so "a=b=c" gives the value "b=c", and "d=" is a
    // valid pair with an empty value.
    ASSERT_EQ(o.params.size(), 2u);
    EXPECT_EQ(o.params[0].first, "a");
    EXPECT_EQ(o.params[0].second, "b=c");
    EXPECT_EQ(o.params[1].second, "");
    EXPECT_TRUE(o.hasParams);
    EXPECT_EQ(o.scriptFile, "p.js");
    EXPECT_EQ(o.logInUser, "admin");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.timeoutSeconds, 30);

    HostOptions r;
    ASSERT_TRUE(ParseHostOptions({"--register", "/lib/x.so"}, &r, &error));
    EXPECT_EQ(r.mode, HostOptions::Mode::Register);
    EXPECT_EQ(r.library, "/lib/x.so");
    HostOptions u;
    // The library is optional and stays empty when left out. --progid fills the same field as
    // --clsid, so either form of id can follow from there.
    ASSERT_TRUE(ParseHostOptions({"--unregister", "--progid", "P.1"}, &u, &error));
    EXPECT_EQ(u.mode, HostOptions::Mode::Unregister);
    EXPECT_TRUE(u.library.isEmpty());
    EXPECT_EQ(u.classId, "P.1");
    for (auto [args, mode] : {std::pair{QStringList{"--help"}, HostOptions::Mode::Help},
                              {QStringList{"-h"}, HostOptions::Mode::Help},
                              {QStringList{"--help-all"}, HostOptions::Mode::Help},
                              {QStringList{"--version"}, HostOptions::Mode::Version}}) {
        HostOptions h;
        ASSERT_TRUE(ParseHostOptions(args, &h, &error));
        EXPECT_EQ(h.mode, mode) << args.join(' ').toStdString();
    }

    // Covers both ends of the ranges as well as malformed text: a width of 0 and one of 99999, a
    // timeout of 0 and one of 3601 seconds. The others are a pair without a name or without a
    // value, an option lacking its argument, an argument no mode expects, two modes at once and
    // two libraries.
    const QStringList bad[] = {{"--size", "640"},      {"--size", "0x10"},   {"--size", "99999x10"},
                               {"--param", "=v"},      {"--param", "novalue"}, {"--timeout", "0"},
                               {"--timeout", "soon"},  {"--timeout", "3601"}, {"--login"},
                               {"--frobnicate"},       {"stray"},            {"--register", "--unregister"},
                               {"--register", "a", "b"}};
    for (const QStringList& args : bad) {
        HostOptions b;
        // The string is shared by all rounds, so it is emptied first; otherwise a message from an
        // earlier refusal would hide a missing one.
        error.clear();
        EXPECT_FALSE(ParseHostOptions(args, &b, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(HostUsage().contains("--screenshot"));
}

// Help, version, registration and unregistration run on a machine without any display (no X, no
// Wayland, no platform named): the options are read before a window system is needed. --help-all is
// help too, not a page.
TEST(HostProgramTest, AnswersWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three have to go: any one left over from the caller's environment could give the program
    // a window system, and the test would no longer show that it needs none.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    // Standard error is included so that a complaint about a missing display shows up in the
    // failure message.
    auto run = [&](const QStringList& args, int* code) { return RunHostProgram(dir.path(), args, env, code, true); };
    // The cases share one folder and run in order: the registration has to come before the
    // unregistration that removes its file.
    struct Case {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"--help"}, "--screenshot"},
        {{"--help-all"}, "--screenshot"},
        {{"--version"}, "zelk-host 1."},
        {{"--register", ZELK_CONTROL_LIBRARY}, "registered "},
        {{"--unregister", ZELK_CONTROL_LIBRARY}, "unregistered "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        int code = -1;
        const QString out = run(c.args, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
        // The file has to be checked here, inside the loop, because the next case takes it away
        // again.
        if (c.args.first() == "--register") {
            EXPECT_TRUE(QFile::exists(dir.path() + "/registry.json"));
        }
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/registry.json"));
}

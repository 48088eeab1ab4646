// What the automation calls store in the control, the module's language start and exit, and the
// version comparison.
#include <gtest/gtest.h>

#include "control/ZelkLivePlayer.h"
#include "control/ZelkLivePlayerCtrl.h"
#include "control/ZelkLivePlayerIds.h"
#include "platform/Settings.h"
#include "ui/LangString.h"

using namespace platform;

namespace {

// The module is linked into this program: its exit runs before the program's settings folder goes.
class ModuleExit : public ::testing::Environment {
  public:
    void TearDown() override { ZelkLivePlayerApp().ExitInstance(); }
};
// Registration happens while static objects are built, before main can run the tests. The
// framework owns the object and deletes it, so nothing here may do so.
const auto* g_moduleExit = ::testing::AddGlobalTestEnvironment(new ModuleExit);

struct Call {
    DISPID id;
    std::vector<Variant> args;
};

class ControlTest : public ::testing::Test {
  protected:
    // Gets the control through the module's class factory, as a host would, so each test starts
    // with a fresh one. A failed assertion here keeps the test body from running with a null
    // ctrl_.
    void SetUp() override {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(&CLSID_ZelkLivePlayer, &IID_IClassFactory, factory.Out()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, disp_.Out()), S_OK);
        // Both casts are unchecked and depend on the factory making exactly this class. ctrl_ adds
        // no reference of its own, so it is valid only while disp_ holds the object.
        ctrl_ = static_cast<CZelkLivePlayerCtrl*>(static_cast<OleControl*>(disp_.Get()));
    }
    HRESULT Run(const Call& c, uint16_t flags = DISPATCH_METHOD) {
        Variant r;
        ExcepInfo e;
        return disp_->Invoke(c.id, flags, c.args, &r, &e, nullptr);
    }
    ComPtr<IDispatch> disp_;
    CZelkLivePlayerCtrl* ctrl_ = nullptr;
};

Variant S(const char* s) {
    return Variant::String(QString::fromUtf8(s));
}
Variant L(int32_t v) {
    return Variant::Long(v);
}
// Not the same as S(""): in the rows below a null string leaves the stored text alone, while an
// empty one replaces it. For a stream, one null drops the whole call.
const Variant kNull = Variant::NullString();

}  // namespace

TEST_F(ControlTest, ConstructionDefaultsAndResetGiveThePortsTheirValues) {
    EXPECT_EQ(ctrl_->HttpPort(), 80);
    EXPECT_EQ(ctrl_->UserGroup(), 2);
    EXPECT_EQ(ctrl_->MaxStreamCount(), 1);
    EXPECT_EQ(ctrl_->CameraStatus(), 0);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(ComPtr<IDispatch>(disp_).As(IID_IPersistPropertyBag, &persist), S_OK);
    // Stores values other than the defaults first, so the checks after InitNew prove a reset and
    // not merely untouched fields.
    Run({1, {S("cam"), L(8080)}});
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(ctrl_->CameraAddress(), "");
    EXPECT_EQ(ctrl_->HttpPort(), 0);
    // Without the login form a port of 0 reaches the work area as 80.
    EXPECT_EQ(ctrl_->WorkAreaHttpPort(), 80);
    Run({1, {S("cam"), L(8080)}});
    EXPECT_EQ(ctrl_->WorkAreaHttpPort(), 8080);
}

// The rows run in order on one control and build on each other: "stream 3 ignored" expects the
// MJPEG that "stream 2" stored. Moving, removing or adding a row can change what later rows find.
TEST_F(ControlTest, SettersStoreWhatTheirRulesAllow) {
    struct Row {
        const char* what;
        Call call;
        std::function<bool(const CZelkLivePlayerCtrl&)> check;
    };
    const QString longAddress(2000, QLatin1Char('a'));
    const QString longName(300, QLatin1Char('n'));
    // Numbers out of range are treated in two ways. The stream count goes to the nearest end of 0
    // to 3, so 7 gives 3 and -1 gives 0; the user group becomes 2 from either side, so both 5 and
    // -1 give 2.
    const Row rows[] = {
        {"max streams 2", {4, {L(2)}}, [](auto& c) { return c.MaxStreamCount() == 2; }},
        {"max streams 7 clamps", {4, {L(7)}}, [](auto& c) { return c.MaxStreamCount() == 3; }},
        {"max streams -1 clamps", {4, {L(-1)}}, [](auto& c) { return c.MaxStreamCount() == 0; }},
        {"group 1", {2, {L(1)}}, [](auto& c) { return c.UserGroup() == 1; }},
        {"group 0", {2, {L(0)}}, [](auto& c) { return c.UserGroup() == 0; }},
        {"group 5 is a viewer", {2, {L(5)}}, [](auto& c) { return c.UserGroup() == 2; }},
        {"group -1 is a viewer", {2, {L(-1)}}, [](auto& c) { return c.UserGroup() == 2; }},
        {"stream 2",
         {5, {L(2), S("MJPEG"), S("rtsp://cam/jpeg")}},
         [](auto& c) { return c.Stream(2).name == "MJPEG" && c.Stream(2).address == "rtsp://cam/jpeg"; }},
        {"stream 3 ignored",
         {5, {L(3), S("x"), S("y")}},
         [](auto& c) { return c.Stream(2).name == "MJPEG"; }},
        {"stream -1 ignored",
         {5, {L(-1), S("x"), S("y")}},
         [](auto& c) { return c.Stream(0).name.isEmpty() && c.Stream(2).name == "MJPEG"; }},
        {"null name ignored",
         {5, {L(2), kNull, S("y")}},
         [](auto& c) { return c.Stream(2).address == "rtsp://cam/jpeg"; }},
        {"null address ignored",
         {5, {L(2), S("x"), kNull}},
         [](auto& c) { return c.Stream(2).name == "MJPEG"; }},
        {"empty strings stored",
         {5, {L(2), S(""), S("")}},
         [](auto& c) { return c.Stream(2).name.isEmpty() && c.Stream(2).address.isEmpty(); }},
        {"long texts cut",
         {5, {L(1), Variant::String(longName), Variant::String(longAddress)}},
         [](auto& c) { return c.Stream(1).name.size() == 254 && c.Stream(1).address.size() == 1023; }},
        {"address and port",
         {1, {S("10.1.1.1"), L(8080)}},
         [](auto& c) { return c.CameraAddress() == "10.1.1.1" && c.HttpPort() == 8080; }},
        {"null address keeps it, port stored",
         {1, {kNull, L(-5)}},
         [](auto& c) { return c.CameraAddress() == "10.1.1.1" && c.HttpPort() == -5; }},
        {"long address cut",
         {1, {Variant::String(longAddress), L(1)}},
         [](auto& c) { return c.CameraAddress().size() == 1023; }},
        {"user and password",
         {9, {S("admin"), S("pw")}},
         [](auto& c) { return c.UserId() == "admin" && c.Password() == "pw"; }},
        {"null user keeps it",
         {9, {kNull, S("pw2")}},
         [](auto& c) { return c.UserId() == "admin" && c.Password() == "pw2"; }},
        {"null password keeps it",
         {9, {S(""), kNull}},
         [](auto& c) { return c.UserId().isEmpty() && c.Password() == "pw2"; }},
        {"sign-in code",
         {11, {S("otp"), L(3)}},
         [](auto& c) { return c.SignInCode() == "otp" && c.EncryptNumber() == 3; }},
        {"null code keeps it",
         {11, {kNull, L(4)}},
         [](auto& c) { return c.SignInCode() == "otp" && c.EncryptNumber() == 4; }},
        {"rtsp modes",
         {6, {L(1), L(2)}},
         [](auto& c) { return c.RtspModeFirst() == 1 && c.RtspModeOther() == 2; }},
        {"stream type", {14, {L(2)}}, [](auto& c) { return c.StreamType() == 2; }},
        {"camera status", {3, {L(1)}}, [](auto& c) { return c.CameraStatus() == 1; }},
        {"address input", {17, {L(1)}}, [](auto& c) { return c.AddressInputEnabled() == 1; }},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Run(r.call), S_OK) << r.what;
        EXPECT_TRUE(r.check(*ctrl_)) << r.what;
    }
}

TEST_F(ControlTest, PropertyWritesMarkTheControlModified) {
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(ComPtr<IDispatch>(disp_).As(IID_IPersistPropertyBag, &persist), S_OK);
    ComPtr<MemoryPropertyBag> bag = MemoryPropertyBag::Create();
    ASSERT_EQ(persist->Load(bag.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(Run({20, {L(1)}}, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // The first true asks Save to clear the modified flag. Without that the next write would prove
    // nothing, since the flag would still be set by property 20.
    EXPECT_EQ(persist->Save(bag.Get(), true, true), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(Run({13, {L(0)}}, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(Run({12, {L(1)}}, DISPATCH_PROPERTYPUT), DISP_E_EXCEPTION);
}

TEST(ModuleTest, LanguageIsReadAtStartAndWrittenBackAtExit) {
    CZelkLivePlayerApp& app = ZelkLivePlayerApp();
    struct Row {
        int stored;
        uint16_t id;
        int32_t index;
    };
    // Only the low 16 bits of the stored number become the id: 0x10412 gives 0x0412, which is
    // 1042. An id without an index of its own, such as 7, is kept but gets index 0.
    const Row rows[] = {{1042, 1042, 1},    {1049, 1049, 2},    {1033, 1033, 0},
                        {0x10412, 1042, 1}, {0x10419, 1049, 2}, {7, 7, 0}};
    for (const Row& r : rows) {
        // The exit writes g_LanguageId to the same setting, so it must come before WriteInt; the
        // other way round it would overwrite the row's value before InitInstance reads it.
        app.ExitInstance();
        Settings::WriteInt("Options", "Language Identify", r.stored);
        app.InitInstance();
        EXPECT_EQ(g_LanguageId, r.id) << r.stored;
        EXPECT_EQ(g_LanguageIndex, r.index) << r.stored;
    }
    // The index is fixed at start; the id written back at exit is the current one.
    app.ExitInstance();
    Settings::WriteInt("Options", "Language Identify", 1049);
    app.InitInstance();
    g_LanguageId = 1042;
    EXPECT_EQ(g_LanguageIndex, 2);
    app.ExitInstance();
    EXPECT_EQ(Settings::ReadInt("Options", "Language Identify", 0), 1042);
    // Starts the module again for the exit in ModuleExit, which then finds 1033 rather than this
    // test's 1042.
    app.InitInstance();
    g_LanguageId = 1033;
}

TEST(ModuleTest, VersionComparisonLooksForALowerPiece) {
    struct Row {
        const char* mine;
        const char* theirs;
        long expected;
    };
    const Row rows[] = {{"1.1.0.79", "1.1.1", 1},    {"1.1.0.79", "1.0.0.80", 1},
                        {"1.1.0.79", "1.1.0.79", 0}, {"1.1.0.79", "1.1.0.78", 0},
                        {"1.1.0.79", "2", 1},        {"1.1.0.79", "", 0},
                        {"", "0.0.0.1", 1},          {"", "", 0},
                        {"1.0.0.1", "1.0.0.1.9", 0}, {"1.0.0.1", "1.0.x.2", 1},
                        {"1.0.0.1", " 1.0.0.3", 1},  {"1.0.0.1", "1.-1.0.0", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(CZelkLivePlayerCtrl::CompareVersions(r.mine, r.theirs), r.expected)
            << r.mine << " vs " << r.theirs;
    EXPECT_EQ(ModuleFileVersion(), "1.0.0.1");
}

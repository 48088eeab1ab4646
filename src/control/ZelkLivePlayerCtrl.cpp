#include "control/ZelkLivePlayerCtrl.h"

#include <QPainter>
#include <algorithm>
#include <limits>

#include "control/ZelkLivePlayer.h"
#include "control/ZelkLivePlayerIds.h"
#include "platform/Settings.h"
#include "ui/LangString.h"

using namespace platform;

namespace {

OleControl::Identity ControlIdentity() {
    OleControl::Identity id;
    id.clsid = CLSID_ZelkLivePlayer;
    id.className = QStringLiteral("ZelkLivePlayer");
    id.dispatchIid = DIID__DZelkLivePlayer;
    id.dispatchName = QStringLiteral("_DZelkLivePlayer");
    id.eventIid = DIID__DZelkLivePlayerEvents;
    id.eventName = QStringLiteral("_DZelkLivePlayerEvents");
    id.miscStatus = kControlMiscStatus;
    return id;
}

// Texts longer than their field are cut to the field's size.
QString Bounded(const QString& text, int chars) {
    return text.size() > chars ? text.left(chars) : text;
}

QColor FromColorRef(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr uint32_t kSkinBackground = 0x32302B;

// The integer at the start of `piece`: blanks, an optional sign, decimal digits; 0 when there are none.
long LeadingInteger(const QString& piece) {
    int i = 0;
    while (i < piece.size() && piece[i].isSpace()) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == QLatin1Char('+') || piece[i] == QLatin1Char('-'))) {
        negative = piece[i] == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    for (; i < piece.size() && piece[i] >= QLatin1Char('0') && piece[i] <= QLatin1Char('9'); ++i) {
        v = v * 10 + (piece[i].unicode() - '0');
        if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    }
    return static_cast<long>(negative ? -v : v);
}

}  // namespace

CZelkLivePlayerCtrl::CZelkLivePlayerCtrl() : OleControl(ControlIdentity()) {
    BuildDispatchTable();
}

CZelkLivePlayerCtrl::~CZelkLivePlayerCtrl() {
    DestroyControlWindow();
}

void CZelkLivePlayerCtrl::BuildDispatchTable() {
    using V = VarType;
    using Args = const std::vector<Variant>&;
    DispatchTable& t = Dispatch();
    t.AddMethod(DISPID_ABOUTBOX, QStringLiteral("AboutBox"), {}, {}, V::Empty, [this](Args, Variant*) {
        AboutBox();
        return S_OK;
    });
    t.AddMethod(1, QStringLiteral("SetHttpAddress"), {V::BStr, V::I4}, {"http_address", "port"}, V::I4,
                [this](Args a, Variant* r) {
                    *r = Variant::Long(SetHttpAddress(a[0].StringValue(), a[1].LongValue()));
                    return S_OK;
                });
    t.AddMethod(2, QStringLiteral("SetGroup"), {V::I4}, {"group_number"}, V::Empty, [this](Args a, Variant*) {
        SetGroup(a[0].LongValue());
        return S_OK;
    });
    t.AddMethod(3, QStringLiteral("SetCameraStatus"), {V::I4}, {"camera_status"}, V::Empty,
                [this](Args a, Variant*) {
                    SetCameraStatus(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(4, QStringLiteral("SetMaxStreamCounts"), {V::I4}, {"max_stream_counts"}, V::Empty,
                [this](Args a, Variant*) {
                    SetMaxStreamCounts(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(5, QStringLiteral("SetRtspAddress"), {V::I4, V::BStr, V::BStr},
                {"index", "stream_name", "rtsp_address"}, V::Empty, [this](Args a, Variant*) {
                    SetRtspAddress(a[0].LongValue(), a[1].StringValue(), a[2].StringValue());
                    return S_OK;
                });
    t.AddMethod(6, QStringLiteral("SetRtspMode"), {V::I4, V::I4}, {"_lRtspFirst", "_lRtspSecond"}, V::Empty,
                [this](Args a, Variant*) {
                    SetRtspMode(a[0].LongValue(), a[1].LongValue());
                    return S_OK;
                });
    t.AddMethod(7, QStringLiteral("Open"), {}, {}, V::I4, [this](Args, Variant* r) {
        *r = Variant::Long(Open());
        return S_OK;
    });
    t.AddMethod(8, QStringLiteral("Close"), {}, {}, V::I4, [this](Args, Variant* r) {
        *r = Variant::Long(Close());
        return S_OK;
    });
    t.AddMethod(9, QStringLiteral("SetUserInfo"), {V::BStr, V::BStr}, {"user_id", "user_pass"}, V::Empty,
                [this](Args a, Variant*) {
                    SetUserInfo(a[0].StringValue(), a[1].StringValue());
                    return S_OK;
                });
    t.AddMethod(10, QStringLiteral("GetHttpAddress"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetHttpAddress());
        return S_OK;
    });
    t.AddMethod(11, QStringLiteral("SetEncrypt"), {V::BStr, V::I4}, {"otp_code", "encrypt_number"}, V::Empty,
                [this](Args a, Variant*) {
                    SetEncrypt(a[0].StringValue(), a[1].LongValue());
                    return S_OK;
                });
    t.AddProperty(
        12, QStringLiteral("intversion"), V::I4, [this] { return Variant::Long(GetIntVersion()); },
        [](const Variant&) { return CTL_E_SETNOTSUPPORTED; });
    t.AddProperty(
        13, QStringLiteral("intlanguage"), V::I4, [this] { return Variant::Long(GetIntLanguage()); },
        [this](const Variant& v) {
            SetIntLanguage(v.LongValue());
            return S_OK;
        });
    t.AddMethod(14, QStringLiteral("SetStreamType"), {V::I4}, {"_lStreamType"}, V::Empty,
                [this](Args a, Variant*) {
                    SetStreamType(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(15, QStringLiteral("GetStrVersion"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetStrVersion());
        return S_OK;
    });
    t.AddMethod(16, QStringLiteral("NeedUpdate"), {V::BStr}, {"_WebVersion"}, V::I4,
                [this](Args a, Variant* r) {
                    *r = Variant::Long(NeedUpdate(a[0].StringValue()));
                    return S_OK;
                });
    t.AddMethod(17, QStringLiteral("SetEnableAddressInput"), {V::I4}, {"is_address_input_enabled"}, V::Empty,
                [this](Args a, Variant*) {
                    SetEnableAddressInput(a[0].LongValue());
                    return S_OK;
                });
    t.AddMethod(18, QStringLiteral("GetUserID"), {}, {}, V::BStr, [this](Args, Variant* r) {
        *r = Variant::String(GetUserID());
        return S_OK;
    });
    t.AddMethod(19, QStringLiteral("SetUserID"), {V::BStr}, {"_LogInID"}, V::Empty, [this](Args a, Variant*) {
        SetUserID(a[0].StringValue());
        return S_OK;
    });
    t.AddProperty(
        20, QStringLiteral("use_login_dialog"), V::I4, [this] { return Variant::Long(GetUseLoginDialog()); },
        [this](const Variant& v) {
            SetUseLoginDialog(v.LongValue());
            return S_OK;
        });

    Events().AddMethod(1, QStringLiteral("ZelkLivePlayerCommand"), {V::I4}, {"command"}, V::Empty, nullptr);
}

void CZelkLivePlayerCtrl::AboutBox() {
    // The module has no about dialog.
}

long CZelkLivePlayerCtrl::SetHttpAddress(const QString* http_address, long port) {
    if (http_address) m_szCameraAddress = Bounded(*http_address, kAddressChars);
    m_nHttpPort = static_cast<int32_t>(port);
    return 0;
}

void CZelkLivePlayerCtrl::SetGroup(long group_number) {
    // Administrator (0) and operator (1) are kept; anything else is a viewer.
    m_nUserGroup = group_number == 0 || group_number == 1 ? static_cast<int32_t>(group_number) : 2;
}

void CZelkLivePlayerCtrl::SetCameraStatus(long camera_status) {
    m_nCameraStatus = static_cast<int32_t>(camera_status);
}

void CZelkLivePlayerCtrl::SetMaxStreamCounts(long max_stream_counts) {
    // There are three stream addresses: a count beyond them would read past the table.
    m_nMaxStreamCount = static_cast<int32_t>(std::clamp<long>(max_stream_counts, 0, 3));
}

void CZelkLivePlayerCtrl::SetRtspAddress(long index, const QString* stream_name,
                                         const QString* rtsp_address) {
    if (static_cast<unsigned long>(index) > 2 || !stream_name || !rtsp_address) return;
    StreamAddress& s = m_StreamAddress[static_cast<size_t>(index)];
    s.name = Bounded(*stream_name, kNameChars);
    s.address = Bounded(*rtsp_address, kAddressChars);
}

void CZelkLivePlayerCtrl::SetRtspMode(long rtspFirst, long rtspSecond) {
    m_nRtspModeFirst = static_cast<int32_t>(rtspFirst);
    m_nRtspModeOther = static_cast<int32_t>(rtspSecond);
}

long CZelkLivePlayerCtrl::Open() {
    // The event timer stops at the first Open; the login form and the work area come with the
    // control's lifecycle.
    KillTimer(kEventTimerId);
    return 0;
}

long CZelkLivePlayerCtrl::Close() {
    KillTimer(kEventTimerId);
    return 0;
}

void CZelkLivePlayerCtrl::SetUserInfo(const QString* user_id, const QString* user_pass) {
    if (user_id) m_szUserId = Bounded(*user_id, kNameChars);
    if (user_pass) m_szPassword = Bounded(*user_pass, kNameChars);
}

QString CZelkLivePlayerCtrl::GetHttpAddress() {
    // The work area's address; there is none before the work area exists.
    return QString();
}

void CZelkLivePlayerCtrl::SetEncrypt(const QString* otp_code, long encrypt_number) {
    if (otp_code) m_szOtpCode = Bounded(*otp_code, kNameChars);
    m_nEncryptNumber = static_cast<int32_t>(encrypt_number);
}

void CZelkLivePlayerCtrl::SetStreamType(long streamType) {
    m_nStreamType = static_cast<int32_t>(streamType);
}

QString CZelkLivePlayerCtrl::GetStrVersion() {
    return ModuleFileVersion();
}

long CZelkLivePlayerCtrl::CompareVersions(const QString& moduleVersion, const QString& webVersion) {
    QStringList mine = moduleVersion.split(QLatin1Char('.'));
    QStringList theirs = webVersion.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        long a = i < mine.size() ? LeadingInteger(mine[i]) : 0;
        long b = i < theirs.size() ? LeadingInteger(theirs[i]) : 0;
        if (a < b) return 1;
    }
    return 0;
}

long CZelkLivePlayerCtrl::NeedUpdate(const QString* webVersion) {
    return CompareVersions(ModuleFileVersion(), webVersion ? *webVersion : QString());
}

void CZelkLivePlayerCtrl::SetEnableAddressInput(long is_address_input_enabled) {
    m_nAddressInputEnabled = static_cast<int32_t>(is_address_input_enabled);
}

QString CZelkLivePlayerCtrl::GetUserID() {
    return m_szUserId;
}

void CZelkLivePlayerCtrl::SetUserID(const QString*) {
    // Goes into the login form's user-id field; without the form there is nowhere to put it.
}

long CZelkLivePlayerCtrl::GetIntLanguage() const {
    uint16_t id = g_LanguageId;
    return id == 1042 ? 1 : id == 1049 ? 2 : 0;
}

void CZelkLivePlayerCtrl::SetIntLanguage(long value) {
    uint16_t id = value == 1 ? 1042 : value == 2 ? 1049 : 1033;
    g_LanguageId = id;
    Settings::WriteInt(QStringLiteral("Options"), QStringLiteral("Language Identify"), id);
    SetModifiedFlag();
}

void CZelkLivePlayerCtrl::SetUseLoginDialog(long value) {
    m_nUseLogInDialog = static_cast<int32_t>(value);
    SetModifiedFlag();
}

void CZelkLivePlayerCtrl::FireZelkLivePlayerCommand(long command) {
    FireEvent(1, {Variant::Long(static_cast<int32_t>(command))});
}

void CZelkLivePlayerCtrl::DoPropExchange(PropExchange& px) {
    px.ExchangeVersion(kPropVersion);
    // Loading (or a reset) starts from the defaults; saving writes the current values.
    QString address = px.IsLoading() ? QString() : m_szCameraAddress;
    int32_t port = px.IsLoading() ? 0 : m_nHttpPort;
    px.ExchangeString(QStringLiteral("http_address"), address, QString());
    px.ExchangeLong(QStringLiteral("http_port"), port, 0);
    m_szCameraAddress = Bounded(address, kAddressChars);
    m_nHttpPort = port;
}

int CZelkLivePlayerCtrl::OnCreate() {
    SetTimer(kEventTimerId, kEventTimerMs);
    m_bCreated = 1;
    return 0;
}

void CZelkLivePlayerCtrl::OnDestroy() {
    KillTimer(kEventTimerId);
    m_bCreated = 0;
}

void CZelkLivePlayerCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
    if (!m_nUseLogInDialog || m_bOpened)
        painter.fillRect(bounds, FromColorRef(kSkinBackground));
    else
        painter.fillRect(bounds, Qt::black);
}

QString CZelkLivePlayerCtrl::UserTypeName() {
    return ModuleString(IDS_ZELKLIVEPLAYER);
}

std::vector<Guid> CZelkLivePlayerCtrl::PropertyPageIds() {
    return {CLSID_ZelkLivePlayerPropPage};
}

intptr_t CZelkLivePlayerCtrl::OnMessage(Message& msg) {
    if (msg.message == WM_TIMER && msg.wParam == kEventTimerId) {
        FireZelkLivePlayerCommand(1);
        return 0;
    }
    return OleControl::OnMessage(msg);
}

bool CZelkLivePlayerCtrl::InternalQueryInterface(const Guid& iid, void** out) {
    if (iid != IID_IObjectSafety) return false;
    *out = static_cast<IObjectSafety*>(&m_xObjSafe);
    return true;
}

HRESULT CZelkLivePlayerCtrl::XObjSafe::GetInterfaceSafetyOptions(const Guid& iid, uint32_t* supported,
                                                                 uint32_t* enabled) {
    if (!supported || !enabled) return E_POINTER;
    void* p = nullptr;
    HRESULT hr = outer_->QueryInterface(iid, &p);
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (p) static_cast<IUnknown*>(p)->Release();
    return hr;
}

HRESULT CZelkLivePlayerCtrl::XObjSafe::SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask,
                                                                 uint32_t enabled) {
    void* p = nullptr;
    HRESULT hr = outer_->QueryInterface(iid, &p);
    if (p) static_cast<IUnknown*>(p)->Release();
    if (Failed(hr)) return E_NOINTERFACE;
    const uint32_t known = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (mask & ~known) return E_FAIL;
    if ((mask & enabled & known) != mask) return E_FAIL;
    return S_OK;
}

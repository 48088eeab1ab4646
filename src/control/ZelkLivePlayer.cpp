#include "control/ZelkLivePlayer.h"

#include <dlfcn.h>

#include <QFileInfo>

#include "control/ZelkLivePlayerCtrl.h"
#include "control/ZelkLivePlayerIds.h"
#include "control/ZelkLivePlayerPropPage.h"
#include "platform/Settings.h"
#include "platform/com/ComModule.h"
#include "platform/com/ComRegistry.h"
#include "ui/LangString.h"

using namespace platform;

#ifndef ZELK_VERSION
#define ZELK_VERSION ""
#endif

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kLanguageIdentify = QStringLiteral("Language Identify");

CZelkLivePlayerApp theApp;

}  // namespace

bool CZelkLivePlayerApp::InitInstance() {
    // Sockets need no start-up here; the settings store is the application profile "ZelkLivePlayer".
    started_ = true;
    int id = Settings::ReadInt(kOptions, kLanguageIdentify, 1033);
    SetCurrentLanguage(static_cast<uint16_t>(id & 0xFFFF));
    g_LanguageIndex = LanguageIndexOf(g_LanguageId);
    return true;
}

int CZelkLivePlayerApp::ExitInstance() {
    // DllCanUnloadNow and the destructor both lead here; the flag lets only the first call after a
    // start write the setting. A module that was never started has read no language and must not
    // overwrite the stored one.
    if (!started_) return 0;
    started_ = false;
    Settings::WriteInt(kOptions, kLanguageIdentify, g_LanguageId);
    return 0;
}

CZelkLivePlayerApp::~CZelkLivePlayerApp() {
    ExitInstance();
}

CZelkLivePlayerApp& ZelkLivePlayerApp() {
    if (!theApp.Started()) theApp.InitInstance();
    return theApp;
}

QString ModuleFileVersion() {
    return QStringLiteral(ZELK_VERSION);
}

QString ModuleString(int id) {
    QString text;
    LoadLangString(text, id);
    return text;
}

QString ModulePath() {
    Dl_info info{};
    // dladdr finds the loaded file that holds the address of DllGetClassObject, so the result is
    // the file this code was linked into, even when another program loaded it.
    if (!dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) || !info.dli_fname) return QString();
    QFileInfo fi(QString::fromLocal8Bit(info.dli_fname));
    QString canonical = fi.canonicalFilePath();
    // canonicalFilePath resolves symbolic links but is empty for a file that does not exist, hence
    // the fallback.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

namespace {

ClassFactory<CZelkLivePlayerCtrl> g_controlFactory;
ClassFactory<CZelkLivePlayerPropPage> g_pageFactory;

ClassRegistration BaseRegistration(const Guid& clsid, int nameId, const char* progId,
                                   const QString& library) {
    ClassRegistration r;
    r.clsid = clsid;
    r.name = ModuleString(nameId);
    r.progId = QString::fromLatin1(progId);
    r.library = library;
    r.threadingModel = QStringLiteral("Apartment");
    return r;
}

ClassRegistration ControlRegistration(const QString& library) {
    ClassRegistration r = BaseRegistration(CLSID_ZelkLivePlayer, IDS_ZELKLIVEPLAYER, kControlProgId, library);
    r.control = true;
    // Path, comma, resource number: library "/opt/a.so" with number 7 would give "/opt/a.so,7".
    r.toolboxBitmap = library + QStringLiteral(",") + QString::number(IDB_ZELKLIVEPLAYER);
    r.miscStatus = kControlMiscStatus;
    r.typeLib = LIBID_ZelkLivePlayerLib;
    r.typeLibVersion = QString::fromLatin1(kTypeLibVersion);
    return r;
}

ClassRegistration PageRegistration(const QString& library) {
    return BaseRegistration(CLSID_ZelkLivePlayerPropPage, IDS_ZELKLIVEPLAYER_PPG, kPropPageProgId, library);
}

}  // namespace

extern "C" {

HRESULT DllRegisterServer() {
    ZelkLivePlayerApp();
    QString library = ModulePath();
    TypeLibRegistration lib;
    lib.libid = LIBID_ZelkLivePlayerLib;
    lib.version = QString::fromLatin1(kTypeLibVersion);
    lib.name = QString::fromLatin1(kTypeLibName);
    lib.library = library;
    lib.interfaces = {{DIID__DZelkLivePlayer, QStringLiteral("_DZelkLivePlayer")},
                      {DIID__DZelkLivePlayerEvents, QStringLiteral("_DZelkLivePlayerEvents")}};
    // An empty path stops here before anything is registered, since the entries would point to no
    // file.
    if (library.isEmpty() || !ComRegistry::RegisterTypeLib(lib)) return SELFREG_E_TYPELIB;
    if (!ComRegistry::RegisterClass(ControlRegistration(library)) ||
        !ComRegistry::RegisterClass(PageRegistration(library)))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT DllUnregisterServer() {
    ZelkLivePlayerApp();
    if (!ComRegistry::UnregisterTypeLib(LIBID_ZelkLivePlayerLib, QString::fromLatin1(kTypeLibVersion)))
        return SELFREG_E_TYPELIB;
    if (!ComRegistry::UnregisterClass(CLSID_ZelkLivePlayer) ||
        !ComRegistry::UnregisterClass(CLSID_ZelkLivePlayerPropPage))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    // The caller's pointer is already null here, so an unknown class leaves null beside the error
    // code.
    ZelkLivePlayerApp();
    if (*clsid == CLSID_ZelkLivePlayer) return g_controlFactory.QueryInterface(*iid, out);
    if (*clsid == CLSID_ZelkLivePlayerPropPage) return g_pageFactory.QueryInterface(*iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The host asks before it unloads the library; once nothing is in use the module exits here, and its
// next use starts it again.
HRESULT DllCanUnloadNow() {
    HRESULT hr = ComModule::CanUnloadNow();
    if (hr == S_OK) theApp.ExitInstance();
    return hr;
}

}  // extern "C"

#pragma once
// The module: the one application object (start and exit), the module's version and strings, and the
// four exports of the library.
#include <QString>
#include <cstdint>

#include "platform/com/Com.h"

class CZelkLivePlayerApp {
  public:
    // Reads the interface language from the settings store into g_LanguageId and g_LanguageIndex.
    // Runs on the module's first use.
    bool InitInstance();
    // Writes the language back. Runs when the host may unload the library, or at the end of the
    // process, when the module was started.
    int ExitInstance();
    bool Started() const { return started_; }
    ~CZelkLivePlayerApp();

  private:
    bool started_ = false;
};

// The application object, started on first use.
CZelkLivePlayerApp& ZelkLivePlayerApp();

// The module's file version text, as the build names it ("1.0.0.1").
QString ModuleFileVersion();
// A string resource of the module in the current language; empty when missing.
QString ModuleString(int id);
// Absolute path of the library (or program) this code is part of.
QString ModulePath();

extern "C" {
platform::HRESULT DllRegisterServer();
platform::HRESULT DllUnregisterServer();
platform::HRESULT DllGetClassObject(const platform::Guid* clsid, const platform::Guid* iid, void** out);
platform::HRESULT DllCanUnloadNow();
}

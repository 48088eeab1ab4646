#pragma once
// A component library loaded by the host: its four entry points, and unloading once it says it may go.
#include <QString>
#include <memory>

#include "platform/com/Com.h"

class ComServer {
  public:
    // Loads the library at `path`; null with `error` set when it is missing or lacks an entry point.
    static std::unique_ptr<ComServer> Load(const QString& path, QString* error);
    // Loads the library open on `fd` (what was checked is what is loaded) and closes `fd`; `path` names it
    // in messages.
    static std::unique_ptr<ComServer> LoadOpened(int fd, const QString& path, QString* error);
    ~ComServer();

    platform::HRESULT RegisterServer();
    platform::HRESULT UnregisterServer();
    platform::HRESULT GetClassObject(const platform::Guid& clsid, const platform::Guid& iid, void** out);
    platform::HRESULT CanUnloadNow();
    // Unloads when the library answers that nothing of it is in use; true when it was unloaded. The
    // code stays mapped; a later load of the same library starts its module again.
    bool Unload();
    const QString& Path() const { return path_; }

  private:
    ComServer() = default;
    static std::unique_ptr<ComServer> LoadFrom(const QByteArray& file, const QString& path, QString* error);
    QString path_;
    void* handle_ = nullptr;
    platform::DllRegisterServerFn register_ = nullptr;
    platform::DllUnregisterServerFn unregister_ = nullptr;
    platform::DllGetClassObjectFn getClassObject_ = nullptr;
    platform::DllCanUnloadNowFn canUnloadNow_ = nullptr;
};

// The text of a result code, for messages ("0x80040154").
QString HResultText(platform::HRESULT hr);

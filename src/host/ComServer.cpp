/*
 * Opens a component library with dlopen, resolves its four entry points and forwards calls to
 * them. Both loaders go through LoadFrom, which hands out an object only when all four pointers
 * are set, so the forwarding methods test handle_ alone. Unload clears handle_, after which calls
 * are answered here without entering the library.
 */
#include "host/ComServer.h"

#include <dlfcn.h>
#include <unistd.h>

using namespace platform;

QString HResultText(HRESULT hr) {
    // The unsigned cast and zero padding always give eight digits: 1 becomes 0x00000001. Only the
    // digits are upper-cased, so the prefix keeps its small x.
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(static_cast<uint32_t>(hr), 8, 16, QLatin1Char('0')).toUpper();
}

std::unique_ptr<ComServer> ComServer::Load(const QString& path, QString* error) {
    return LoadFrom(path.toLocal8Bit(), path, error);
}

std::unique_ptr<ComServer> ComServer::LoadOpened(int fd, const QString& path, QString* error) {
    // For fd 7 this opens /proc/self/fd/7, the file behind the descriptor, whatever `path` names
    // by now. The descriptor must stay open until dlopen returns.
    std::unique_ptr<ComServer> s = LoadFrom("/proc/self/fd/" + QByteArray::number(fd), path, error);
    ::close(fd);  // the library stays mapped
    return s;
}

std::unique_ptr<ComServer> ComServer::LoadFrom(const QByteArray& file, const QString& path, QString* error) {
    std::unique_ptr<ComServer> s(new ComServer);
    s->path_ = path;
    // The library stays mapped after it is unloaded: Qt keeps references into the code and data of
    // every library that used it (types, events, static texts).
    s->handle_ = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!s->handle_) {
        if (error) *error = QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    s->register_ = reinterpret_cast<DllRegisterServerFn>(dlsym(s->handle_, "DllRegisterServer"));
    s->unregister_ = reinterpret_cast<DllUnregisterServerFn>(dlsym(s->handle_, "DllUnregisterServer"));
    s->getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(dlsym(s->handle_, "DllGetClassObject"));
    s->canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(dlsym(s->handle_, "DllCanUnloadNow"));
    if (!s->register_ || !s->unregister_ || !s->getClassObject_ || !s->canUnloadNow_) {
        if (error) *error = QStringLiteral("%1 is not a component library").arg(path);
        return nullptr;
    }
    return s;
}

ComServer::~ComServer() {
    Unload();
}

HRESULT ComServer::RegisterServer() {
    return handle_ ? register_() : E_UNEXPECTED;
}
HRESULT ComServer::UnregisterServer() {
    return handle_ ? unregister_() : E_UNEXPECTED;
}

HRESULT ComServer::GetClassObject(const Guid& clsid, const Guid& iid, void** out) {
    if (!handle_) return E_UNEXPECTED;
    return getClassObject_(&clsid, &iid, out);
}

HRESULT ComServer::CanUnloadNow() {
    return handle_ ? canUnloadNow_() : S_OK;
}

// Any answer but S_OK leaves the library loaded and usable, so the call can be repeated later.
bool ComServer::Unload() {
    if (!handle_) return true;
    if (canUnloadNow_() != S_OK) return false;
    dlclose(handle_);
    handle_ = nullptr;
    return true;
}

#pragma once
// The registration file (in place of the registry's class, ProgID, type-library and interface keys):
// one JSON document under the user's data folder ($ZELK_REGISTRY_DIR when set). Every change locks the
// file, rewrites it whole and atomically, and removes it once nothing is registered any more.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "platform/com/Com.h"

namespace platform {

struct ClassRegistration {
    Guid clsid;
    QString name;  // the user type name
    QString progId;
    QString library;         // absolute path of the shared library that serves the class
    QString threadingModel;  // "Apartment"
    bool control = false;    // an embeddable control (else, e.g., a property page)
    QString toolboxBitmap;   // "library,resource id"
    uint32_t miscStatus = 0;
    Guid typeLib;
    QString typeLibVersion;
};

struct TypeLibRegistration {
    Guid libid;
    QString version;  // "1.0"
    QString name;
    QString library;
    std::vector<std::pair<Guid, QString>> interfaces;  // id and name of each interface it describes
};

namespace ComRegistry {

QString Folder();
QString FilePath();

// Another user must not be able to choose what this user loads: a registration folder, file or
// library is trusted only when it is owned by this user or by root and nobody else may write it.
// False (with the reason in *why when given) when `path` is missing, of the wrong kind or not trusted.
bool IsTrustedPath(const QString& path, bool directory, QString* why = nullptr);
// The registration folder and file (when they exist) are trusted; a missing one is fine.
bool IsTrusted(QString* why = nullptr);
// A library named by a registration, opened for loading: an absolute path to a regular file that is
// trusted as above, not a symbolic link, in folders that are each, up to the root, owned by this user or
// by root and writable by nobody else (unless sticky, so that nobody else can rename what is in them).
// The checks are made on the open file, so what is loaded (through /proc/self/fd/N) is what was checked,
// whatever happens to the path meanwhile. The descriptor (close-on-exec) is the caller's to close; -1
// with the reason in *why when refused.
int OpenTrustedLibrary(const QString& path, QString* why = nullptr);

// False when the file cannot be locked, read or written.
bool RegisterClass(const ClassRegistration& reg);
bool UnregisterClass(const Guid& clsid);  // also removes the class's ProgID; absent is fine
bool RegisterTypeLib(const TypeLibRegistration& reg);
bool UnregisterTypeLib(const Guid& libid, const QString& version);

std::optional<ClassRegistration> FindClass(const Guid& clsid);
// The class a ProgID names (without regard to case); the null id when unknown.
Guid ClsidFromProgId(const QString& progId);
std::optional<TypeLibRegistration> FindTypeLib(const Guid& libid, const QString& version);

}  // namespace ComRegistry
}  // namespace platform

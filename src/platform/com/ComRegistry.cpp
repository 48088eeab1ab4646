/*
 * Keeps the registrations of component classes, ProgIDs, type libraries and interfaces in one JSON
 * file that several processes may share. Changes go through Modify, which reads the document, lets
 * a callback edit it and writes it back, all under a mutex and a lock file. Lookups take a
 * Snapshot and read from that copy. Reading is refused when the folder or the file fails the
 * ownership and permission checks, so both lookups and changes then fail. OpenTrustedLibrary
 * applies similar checks to a library and to the folders above it, and hands back an open
 * descriptor.
 */
#include "platform/com/ComRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>
#include <mutex>

namespace platform {
namespace ComRegistry {
namespace {

// Serialises threads of this process; the lock file in Modify does so between processes. It is not
// recursive, so a callback given to Modify must not call a lookup or Modify itself, or it would
// deadlock.
std::mutex g_fileMutex;

// The four top-level sections. Classes and interfaces are keyed by id text, progIds by name, and
// typeLibs by library id and then by version.
const QString kClasses = QStringLiteral("classes");
const QString kProgIds = QStringLiteral("progIds");
const QString kTypeLibs = QStringLiteral("typeLibs");
const QString kInterfaces = QStringLiteral("interfaces");

// The caller holds g_fileMutex. `root` is set only on success.
bool ReadDocument(QJsonObject* root) {
    if (!IsTrusted()) return false;
    QFile f(FilePath());
    // No file yet means nothing is registered, which is a success. A file that exists but can't be
    // read or parsed is a failure instead, so Modify never replaces a damaged document with a
    // nearly empty one.
    if (!f.exists()) {
        *root = QJsonObject();
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    *root = doc.object();
    return true;
}

// A section that is absent counts as empty, since a missing value converts to an empty object.
bool IsEmptyDocument(const QJsonObject& root) {
    for (const QString& k : {kClasses, kProgIds, kTypeLibs, kInterfaces})
        if (!root.value(k).toObject().isEmpty()) return false;
    return true;
}

bool WriteDocument(const QJsonObject& root) {
    // When the last registration goes, the file goes too; if there was none, that is a success as
    // well.
    if (IsEmptyDocument(root)) {
        QFile f(FilePath());
        return !f.exists() || f.remove();
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a reader without the file
    // lock sees the old document or the new one, never half of one. A failed write makes commit
    // fail, so the write's own result needs no check.
    QSaveFile f(FilePath());
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!f.commit()) return false;
    // Whatever the umask, only this user may write the file (or it would no longer be trusted).
    const QByteArray path = QFile::encodeName(FilePath());
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return false;
    const mode_t mode = st.st_mode & 0777;
    // Clears just the two write bits and leaves the rest: 0664 becomes 0644, while 0644 needs no
    // chmod.
    return !(mode & (S_IWGRP | S_IWOTH)) || ::chmod(path.constData(), mode & ~mode_t(S_IWGRP | S_IWOTH)) == 0;
}

bool MakeFolder() {
    const QString folder = Folder();
    if (QFileInfo::exists(folder)) return true;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())) return false;
    // The last folder is made with an explicit mode, from which the umask can only take bits away,
    // so group and others get no write access. EEXIST means that another process created it since
    // the check above, which is just as good.
    return ::mkdir(QFile::encodeName(folder).constData(), 0755) == 0 || errno == EEXIST;
}

// Runs `change` on the document under the file lock and writes it back when it returns true.
bool Modify(const std::function<bool(QJsonObject&)>& change) {
    std::lock_guard<std::mutex> guard(g_fileMutex);
    // The folder must exist before the lock file can be created in it.
    if (!MakeFolder()) return false;
    QLockFile lock(FilePath() + QStringLiteral(".lock"));
    // Waits up to five seconds for another process. The read below must happen under this lock, or
    // a change written in between would be lost. The lock is released on return, after the write.
    if (!lock.tryLock(5000)) return false;
    QJsonObject root;
    if (!ReadDocument(&root)) return false;
    // Nothing to change is a success, so unregistering something that isn't registered returns
    // true and leaves the file alone.
    if (!change(root)) return true;
    return WriteDocument(root);
}

// Takes no file lock: writers replace the file in one step, so the mutex is enough here.
bool Snapshot(QJsonObject* root) {
    std::lock_guard<std::mutex> guard(g_fileMutex);
    return ReadDocument(root);
}

// Returns the key as it is stored, since QJsonObject's own lookups are case-sensitive, or a null
// string when none matches.
QString FindKey(const QJsonObject& obj, const QString& key) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.key();
    return QString();
}

// What keeps a file or folder with these attributes from being trusted: not of the kind asked for, owned
// by another user than this one or root, or writable by other users (a folder may be when
// `sharedIfSticky` and it is sticky, so that nobody else can rename what is in it). Empty when trusted.
QString Distrust(const struct stat& st, bool directory, bool sharedIfSticky) {
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return directory ? QStringLiteral("not a folder") : QStringLiteral("not a file");
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return QStringLiteral("owned by another user");
    // For example, a root-owned folder of mode 1777 passes with `sharedIfSticky` and fails without
    // it; mode 0775 fails either way, having no sticky bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(sharedIfSticky && (st.st_mode & S_ISVTX)))
        return QStringLiteral("writable by other users");
    return {};
}

}  // namespace

QString Folder() {
    // The variable names the folder itself; no subfolder is appended to it.
    QByteArray dir = qgetenv("ZELK_REGISTRY_DIR");
    if (!dir.isEmpty()) return QString::fromUtf8(dir);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ZelkLivePlayer");
}

QString FilePath() {
    return Folder() + QStringLiteral("/registry.json");
}

// stat follows links, so the attributes judged are those of the final target. The folders above
// `path` are not looked at. `why` may be null and is left untouched on success.
bool IsTrustedPath(const QString& path, bool directory, QString* why) {
    auto refuse = [&](const QString& reason) {
        if (why) *why = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return refuse(QStringLiteral("not found"));
    const QString reason = Distrust(st, directory, false);
    if (!reason.isEmpty()) return refuse(reason);
    return true;
}

bool IsTrusted(QString* why) {
    // A folder or file that doesn't exist yet passes, or the first registration could never create
    // them.
    if (QFileInfo::exists(Folder()) && !IsTrustedPath(Folder(), true, why)) return false;
    return !QFileInfo::exists(FilePath()) || IsTrustedPath(FilePath(), false, why);
}

// Returns a read-only descriptor that the caller must close, or -1 with the reason in `why`.
int OpenTrustedLibrary(const QString& path, QString* why) {
    auto refuse = [&](const QString& where, const QString& reason) {
        if (why) *why = QStringLiteral("%1: %2").arg(where, reason);
        return -1;
    };
    if (!QDir::isAbsolutePath(path)) return refuse(path, QStringLiteral("not an absolute path"));
    const QFileInfo info(path);
    // The folders as they really are (no link among them), each checked from the root down.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return refuse(path, QStringLiteral("not found"));
    // Builds each prefix of the folder in turn: /usr/lib/x gives /, /usr, /usr/lib and /usr/lib/x.
    QStringList walk{QStringLiteral("/")};
    QString below;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        walk.append(below += QLatin1Char('/') + part);
    for (const QString& walked : walk) {
        // Zeroed so that after a failed lstat the S_ISDIR test below is false and the reason
        // stands without the "folder" prefix.
        struct stat st {};
        // The path is already canonical, so a link found here appeared since then; lstat doesn't
        // follow it and it is refused as not a folder.
        const QString reason = ::lstat(QFile::encodeName(walked).constData(), &st) == 0
                                   ? Distrust(st, true, true)
                                   : QStringLiteral("not a folder");
        if (!reason.isEmpty())
            return refuse(walked, S_ISDIR(st.st_mode) ? QStringLiteral("folder ") + reason : reason);
    }
    // Only the folder was resolved. The file name stays as given, so that O_NOFOLLOW can refuse a
    // link in the last place.
    const QString file = folder + QLatin1Char('/') + info.fileName();
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the file check below then refuses.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // ELOOP is how O_NOFOLLOW reports a link; other errors, a denied permission included, read as
    // "not found".
    if (fd < 0)
        return refuse(path, errno == ELOOP ? QStringLiteral("a symbolic link") : QStringLiteral("not found"));
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file judged is the very one
    // returned, even if the name is replaced meanwhile.
    const QString reason = ::fstat(fd, &st) == 0 ? Distrust(st, false, false) : QStringLiteral("not a file");
    if (!reason.isEmpty()) {
        ::close(fd);
        return refuse(path, reason);
    }
    return fd;
}

bool RegisterClass(const ClassRegistration& reg) {
    return Modify([&](QJsonObject& root) {
        // Built from scratch, so registering again replaces the whole entry; an optional value
        // that is no longer set disappears instead of lingering.
        QJsonObject cls;
        cls[QStringLiteral("name")] = reg.name;
        cls[QStringLiteral("progId")] = reg.progId;
        cls[QStringLiteral("library")] = reg.library;
        cls[QStringLiteral("threadingModel")] = reg.threadingModel;
        cls[QStringLiteral("control")] = reg.control;
        if (!reg.toolboxBitmap.isEmpty()) cls[QStringLiteral("toolboxBitmap")] = reg.toolboxBitmap;
        // QJsonValue has no unsigned constructor; qint64 holds the full 32-bit range.
        if (reg.miscStatus) cls[QStringLiteral("miscStatus")] = static_cast<qint64>(reg.miscStatus);
        if (!reg.typeLib.IsNull()) {
            cls[QStringLiteral("typeLib")] = reg.typeLib.ToString();
            cls[QStringLiteral("typeLibVersion")] = reg.typeLibVersion;
        }
        // toObject gives a copy, so the edited section has to be stored back into the root.
        QJsonObject classes = root.value(kClasses).toObject();
        classes[reg.clsid.ToString()] = cls;
        root[kClasses] = classes;
        if (!reg.progId.isEmpty()) {
            QJsonObject progIds = root.value(kProgIds).toObject();
            // Drops an earlier spelling: after "Foo.Bar", registering "foo.bar" leaves one entry,
            // not two that differ in case.
            QString old = FindKey(progIds, reg.progId);
            if (!old.isEmpty()) progIds.remove(old);
            QJsonObject p;
            p[QStringLiteral("name")] = reg.name;
            p[QStringLiteral("clsid")] = reg.clsid.ToString();
            progIds[reg.progId] = p;
            root[kProgIds] = progIds;
        }
        return true;
    });
}

bool UnregisterClass(const Guid& clsid) {
    return Modify([&](QJsonObject& root) {
        QJsonObject classes = root.value(kClasses).toObject();
        QString key = clsid.ToString();
        // Read before the class entry is removed, as the loop below still needs it.
        QString progId = classes.value(key).toObject().value(QStringLiteral("progId")).toString();
        bool changed = classes.contains(key);
        classes.remove(key);
        root[kClasses] = classes;
        QJsonObject progIds = root.value(kProgIds).toObject();
        // keys() returns a separate list, so entries can be removed during the loop. An entry goes
        // if it bears the class's ProgID or points at this class id, which also catches ProgIDs
        // left from earlier registrations.
        for (const QString& k : progIds.keys()) {
            bool names = !progId.isEmpty() && k.compare(progId, Qt::CaseInsensitive) == 0;
            if (names || progIds.value(k).toObject().value(QStringLiteral("clsid")).toString() == key) {
                progIds.remove(k);
                changed = true;
            }
        }
        root[kProgIds] = progIds;
        return changed;
    });
}

// Each interface is recorded twice: under the library version, so that UnregisterTypeLib knows
// what to remove, and in the top-level section, which leads from an interface id to its library.
// Other versions of the library keep their entries.
bool RegisterTypeLib(const TypeLibRegistration& reg) {
    return Modify([&](QJsonObject& root) {
        QJsonObject lib;
        lib[QStringLiteral("name")] = reg.name;
        lib[QStringLiteral("library")] = reg.library;
        QJsonObject libIfaces;
        QJsonObject interfaces = root.value(kInterfaces).toObject();
        for (const auto& [iid, name] : reg.interfaces) {
            libIfaces[iid.ToString()] = name;
            QJsonObject i;
            i[QStringLiteral("name")] = name;
            i[QStringLiteral("typeLib")] = reg.libid.ToString();
            i[QStringLiteral("version")] = reg.version;
            interfaces[iid.ToString()] = i;
        }
        lib[QStringLiteral("interfaces")] = libIfaces;
        QJsonObject libs = root.value(kTypeLibs).toObject();
        QJsonObject versions = libs.value(reg.libid.ToString()).toObject();
        versions[reg.version] = lib;
        libs[reg.libid.ToString()] = versions;
        root[kTypeLibs] = libs;
        root[kInterfaces] = interfaces;
        return true;
    });
}

bool UnregisterTypeLib(const Guid& libid, const QString& version) {
    return Modify([&](QJsonObject& root) {
        QJsonObject libs = root.value(kTypeLibs).toObject();
        QString key = libid.ToString();
        QJsonObject versions = libs.value(key).toObject();
        if (!versions.contains(version)) return false;
        QJsonObject lib = versions.value(version).toObject();
        QJsonObject interfaces = root.value(kInterfaces).toObject();
        for (const QString& iid : lib.value(QStringLiteral("interfaces")).toObject().keys())
            interfaces.remove(iid);
        versions.remove(version);
        // An id without versions is dropped, so that the section can become empty and
        // WriteDocument can remove the file.
        if (versions.isEmpty())
            libs.remove(key);
        else
            libs[key] = versions;
        root[kTypeLibs] = libs;
        root[kInterfaces] = interfaces;
        return true;
    });
}

// An unreadable registry and an unknown class both give nullopt; the caller can't tell them apart.
std::optional<ClassRegistration> FindClass(const Guid& clsid) {
    QJsonObject root;
    if (!Snapshot(&root)) return std::nullopt;
    QJsonObject classes = root.value(kClasses).toObject();
    QString key = clsid.ToString();
    if (!classes.contains(key)) return std::nullopt;
    QJsonObject c = classes.value(key).toObject();
    ClassRegistration r;
    r.clsid = clsid;
    r.name = c.value(QStringLiteral("name")).toString();
    r.progId = c.value(QStringLiteral("progId")).toString();
    r.library = c.value(QStringLiteral("library")).toString();
    r.threadingModel = c.value(QStringLiteral("threadingModel")).toString();
    r.control = c.value(QStringLiteral("control")).toBool();
    r.toolboxBitmap = c.value(QStringLiteral("toolboxBitmap")).toString();
    // Reads as 0 when absent, matching RegisterClass, which leaves a zero out.
    r.miscStatus = static_cast<uint32_t>(c.value(QStringLiteral("miscStatus")).toInteger());
    r.typeLib = Guid::FromString(c.value(QStringLiteral("typeLib")).toString());
    r.typeLibVersion = c.value(QStringLiteral("typeLibVersion")).toString();
    return r;
}

// Ignores case. The null id stands for an unknown ProgID as well as an unreadable registry.
Guid ClsidFromProgId(const QString& progId) {
    QJsonObject root;
    if (!Snapshot(&root)) return Guid{};
    QJsonObject progIds = root.value(kProgIds).toObject();
    QString key = FindKey(progIds, progId);
    if (key.isEmpty()) return Guid{};
    return Guid::FromString(progIds.value(key).toObject().value(QStringLiteral("clsid")).toString());
}

std::optional<TypeLibRegistration> FindTypeLib(const Guid& libid, const QString& version) {
    QJsonObject root;
    if (!Snapshot(&root)) return std::nullopt;
    QJsonObject versions = root.value(kTypeLibs).toObject().value(libid.ToString()).toObject();
    // The version is matched as exact text; no nearest or newer version is tried.
    if (!versions.contains(version)) return std::nullopt;
    QJsonObject lib = versions.value(version).toObject();
    TypeLibRegistration r;
    r.libid = libid;
    r.version = version;
    r.name = lib.value(QStringLiteral("name")).toString();
    r.library = lib.value(QStringLiteral("library")).toString();
    QJsonObject ifaces = lib.value(QStringLiteral("interfaces")).toObject();
    // The interfaces come back in the JSON object's key order, which need not be the order in
    // which they were registered.
    for (auto it = ifaces.begin(); it != ifaces.end(); ++it)
        r.interfaces.emplace_back(Guid::FromString(it.key()), it.value().toString());
    return r;
}

}  // namespace ComRegistry
}  // namespace platform

/*
 * Creates private folders and files, and moves or removes them, with plain POSIX calls. A move
 * tries an atomic rename first and falls back to a copy when the two paths lie on different file
 * systems. The copy is built under a temporary name, so the destination name never shows a
 * half-written file.
 */
#include "platform/file/FileOps.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Describes the current errno, so the text depends on which system call failed last.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// write may take less than it was offered: if 40000 of 65536 bytes go out, p moves on by 40000 and
// 25536 remain. EINTR means nothing was written, so the same range is tried again.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Copies `from` into a new file beside `to` and renames it over `to`.
bool CopyReplacing(const std::string& from, const std::string& to, std::string* error) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error) *error = Reason("open source");
        return false;
    }
    // The copy keeps the source's mode, as a rename on one file system does (a download is private).
    struct stat st {};
    const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0600;
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int out = -1;
    // O_EXCL refuses a name that is taken, so each attempt draws a new counter value. Errors other
    // than EEXIST would only repeat, and end the loop at once.
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
        temp = to + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (out < 0 && errno != EEXIST) break;
    }
    // open reduces the mode by the umask, for example 0664 to 0644 under 022; fchmod puts the full
    // mode back.
    if (out >= 0 && ::fchmod(out, mode) != 0) {
        ::close(out);
        ::unlink(temp.c_str());
        out = -1;
    }
    if (out < 0) {
        if (error) *error = Reason("create destination");
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            if (error) *error = Reason("read source");
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            if (error) *error = Reason("write destination");
            break;
        }
    }
    ::close(in);
    // The data has to reach the disk before the rename, or a crash could leave the destination
    // name on an incomplete file.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        if (error) *error = Reason("flush destination");
    }
    // close can still report a delayed write error, so it counts as a failure, but it must not
    // replace an earlier reason.
    if (::close(out) != 0 && ok) {
        ok = false;
        if (error) *error = Reason("close destination");
    }
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
        ok = false;
        if (error) *error = Reason("rename destination");
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st {};
    // EEXIST also comes back for a file or a link. lstat looks at the entry itself, so a link to a
    // folder fails the S_ISDIR test.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string PrivateCacheFolder() {
    // The generic location carries no application name, which is why a subfolder is appended
    // below.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return {};
    std::string base = cache.toStdString();
    // The cache folder itself may not exist yet on a fresh account.
    if (!QDir().mkpath(cache)) return {};
    std::string folder = base + "/zelkliveplayer";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

int CreateFileExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool MoveFileReplacing(const std::string& from, const std::string& to, std::string* error) {
    // Equal paths count as done without a look at the disk, so this is true even when the file
    // does not exist.
    if (from == to) return true;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // EXDEV is the one error that a copy gets round; others are reported as they are.
    if (errno != EXDEV) {
        if (error) *error = Reason("rename");
        return false;
    }
    return CopyReplacing(from, to, error);
}

void RemoveFolderAndFiles(const std::string& folder) {
    if (folder.empty()) return;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = folder + "/" + name;
            struct stat st {};
            // A link is removed itself, not its target. Subfolders stay, and then the final rmdir
            // fails silently because the folder is not empty.
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

}  // namespace platform

#pragma once
// File operations for downloaded files: the private cache folder, exclusive creation, a move that also
// works across file systems, and removing a folder of downloads.
#include <string>

namespace platform {

// Creates `path` as a folder only this user can enter (mode 0700), or accepts an existing one that is a
// real folder (no symbolic link) owned by this user, whose mode is then set to 0700.
bool EnsurePrivateFolder(const std::string& path);

// The application's private folder under the user's cache folder ($XDG_CACHE_HOME or ~/.cache),
// created on demand with mode 0700; empty when it cannot be had.
std::string PrivateCacheFolder();

// Creates `path` for writing, exclusively (never through an existing file or link), mode 0600. A file
// descriptor, or -1 with errno set.
int CreateFileExclusive(const std::string& path);

// Moves `from` to `to`, replacing `to`. Across file systems the data is copied to a new file beside
// `to`, flushed, renamed into place, and only then is `from` removed. False (with a reason in *error
// when given) when the file could not be moved; `from` is then left as it was.
bool MoveFileReplacing(const std::string& from, const std::string& to, std::string* error = nullptr);

// Removes every entry of `folder` that is not a folder, then the folder itself (also when the listing
// failed).
void RemoveFolderAndFiles(const std::string& folder);

}  // namespace platform

/*
 * Works on folders through open descriptors rather than paths, so that a folder renamed or
 * replaced meanwhile is still the one meant. A Folder owns one descriptor, or holds -1, and the
 * functions ending in "In" name files relative to it. PrivateFolder makes such a folder, checks it
 * and can leave it registered for removal on a stop until remove or release withdraws that.
 * putProgramInPlace carries a finished file from a folder to its output path.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/interrupt.h"

namespace platform {
namespace {

// Takes the code by value, so errno is read before any later call can change it.
bool failWith(int code) {
  setLastError(code);
  return false;
}

// An inode number is unique only within its file system, so the device is compared too.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// One write may take only part: of 65536 bytes, 40000 written leave 25536 for the next round.
bool writeAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failWith(errno);
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// All of `from` into `to`, from the start of each.
bool copyFile(int from, int to) {
  // Emptying `to` keeps the tail of a longer earlier content from staying behind the copy.
  if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0 || ::ftruncate(to, 0) != 0)
    return failWith(errno);
  // Static keeps 64 KiB off the stack; all calls share it, so only one copy may run at a time.
  static char block[1 << 16];
  while (true) {
    ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failWith(errno);
    if (n == 0) return true;
    if (!writeAll(to, block, static_cast<size_t>(n))) return false;
  }
}

}  // namespace

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this test, assigning a folder to itself would leave it holding a descriptor just
  // closed.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

// Descriptor 5 gives "/proc/self/fd/5", which holds only in this process and while the folder
// stays open.
std::string Folder::path() const { return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_); }

FileId Folder::id() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

Folder openFolder(const std::string& path, bool followLinks) {
  Folder folder;
  // O_NOFOLLOW refuses a link only as the last part of the path; links before it are still
  // followed.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    failWith(errno);
    return folder;
  }
  folder.fd_ = fd;
  return folder;
}

bool isRegularFileIn(const Folder& folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder.descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

void removeFileIn(const Folder& folder, const std::string& name) { ::unlinkat(folder.descriptor(), name.c_str(), 0); }

void removeFilesIn(const Folder& folder) {
  // A descriptor of its own to read the entries by, so that the folder's
  // own keeps its place for a stop that removes it meanwhile.
  int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // On success the stream owns `fd`, and closedir closes it; only a failure leaves it to be closed
  // here.
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    std::string_view name = entry->d_name;
    // With flags 0 unlinkat removes no directory, so subfolders stay.
    if (name != "." && name != "..") ::unlinkat(folder.descriptor(), entry->d_name, 0);
  }
  ::closedir(entries);
}

std::string readFileIn(const Folder& folder, const std::string& name) {
  // O_NONBLOCK keeps the open from waiting where the name is a pipe without a writer.
  int fd = ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string text;
  char block[8192];
  while (true) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the text like the end of the file does: the caller gets what came before
    // it.
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

int createFileIn(const Folder& folder, const std::string& name) {
  // The mode counts only for a new file; an existing one is emptied and keeps its own. The caller
  // must close the descriptor.
  int fd = ::openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    0600);
  if (fd < 0) failWith(errno);
  return fd;
}

void closeDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

long long fileBytesIn(const Folder& folder, const std::string& name) {
  struct stat info;
  if (::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return -1;
  return static_cast<long long>(info.st_size);
}

long long freeBytesIn(const Folder& folder) {
  struct statvfs info;
  if (::fstatvfs(folder.descriptor(), &info) != 0) return -1;
  // Counts the blocks open to unprivileged users: 1000 blocks of 4096 bytes give 4096000.
  return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
}

bool putProgramInPlace(const Folder& from, const std::string& name, TemporaryFile& temporary,
                       const std::string& output) {
  int fd = ::openat(from.descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failWith(errno);
  struct stat program;
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 makes the
  // program 0755.
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool done = false;
  if (::fstat(fd, &program) != 0 || ::fchmod(fd, 0777 & ~mask) != 0) {
    failWith(errno);
  } else if (!S_ISREG(program.st_mode)) {
    failWith(EINVAL);
  } else if (::renameat(from.descriptor(), name.c_str(), AT_FDCWD, output.c_str()) == 0) {
    // Nobody else may enter `from`: what was renamed is the file opened.
    temporary.remove();
    done = true;
  } else if (errno != EXDEV) {
    // Only EXDEV, a rename across file systems, goes on to the copy; any other error is final.
    failWith(errno);
  } else if (copyFile(fd, temporary.fd_)) {
    // From another file system the program is copied beside `output`,
    // through the temporary's descriptor, and that name renamed, once it is
    // known to lead to that file still; and checked again after.
    struct stat copy, named;
    if (::fchmod(temporary.fd_, 0777 & ~mask) != 0 || ::fstat(temporary.fd_, &copy) != 0) {
      failWith(errno);
    } else if (::lstat(temporary.path_.c_str(), &named) != 0 || !sameFile(copy, named)) {
      failWith(EBUSY);
    } else if (::rename(temporary.path_.c_str(), output.c_str()) != 0) {
      failWith(errno);
    } else {
      temporary.release();
      // The name could have changed hands between the lstat and the rename, so success needs
      // `output` to be the very file copied.
      done = ::lstat(output.c_str(), &named) == 0 && sameFile(copy, named);
      if (!done) failWith(EBUSY);
    }
  }
  ::close(fd);
  return done;
}

void removeFolder(Folder& folder) {
  if (!folder.isOpen()) return;
  removeFolderThrough(folder.descriptor());
  // Closes the descriptor only after the removal that works through it; a second call then finds
  // the folder closed.
  folder = Folder();
}

std::string temporaryBase() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base != nullptr && *base != '\0' ? base : "/tmp";
  if (folder.front() == '/') return folder;
  std::error_code error;
  // Made absolute so that a later change of working directory does not move it: "work/../t" under
  // "/srv" becomes "/srv/t".
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? "/tmp" : absolute.lexically_normal().string();
}

// Any failure returns with path_ still empty, which is how a caller tells that there is no folder.
PrivateFolder::PrivateFolder(std::string_view prefix, bool removedOnStop, std::string_view base) {
  std::string pattern = base.empty() ? temporaryBase() : std::string(base);
  if (!pattern.ends_with('/')) pattern.append("/");
  pattern.append(prefix).append(".XXXXXX");
  // Held until the constructor ends, so that no stop falls between making the folder and
  // registering it.
  StopSignalsHeld held;
  if (::mkdtemp(pattern.data()) == nullptr) {
    failWith(errno);
    return;
  }
  // What lies under that name now may be another's folder, or a link to
  // one, put there since: it is taken only if it is a folder of this user's
  // that only this user may enter, as mkdtemp made it.
  Folder folder = openFolder(pattern, false);
  struct stat st;
  if (!folder.isOpen()) return;
  if (::fstat(folder.descriptor(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 07777) != 0700) {
    failWith(EEXIST);
    return;
  }
  path_ = std::move(pattern);
  folder_ = std::move(folder);
  removedOnStop_ = removedOnStop;
  if (removedOnStop_) removeFolderOnInterrupt(folder_.descriptor());
}

void PrivateFolder::remove() {
  if (path_.empty()) return;
  // Withdrawn before the descriptor closes, since its number may soon belong to another file.
  if (removedOnStop_) removeFolderOnInterrupt(-1);
  removeFolder(folder_);
  path_.clear();
}

// Unlike remove, leaves the folder and its files on disk.
void PrivateFolder::release() {
  if (path_.empty()) return;
  if (removedOnStop_) removeFolderOnInterrupt(-1);
  folder_ = Folder();
  path_.clear();
}

}  // namespace platform

#include "platform/platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/interrupt.h"

namespace platform {
namespace {

int gLastError = 0;

// Every file the process holds, by device and inode: POSIX has no share
// modes, so "no sharing" inside one process is kept here, and across
// processes by a lock on the open file, a read lock for a file read and a
// write lock for one written. Only one who may write a file can put a
// write lock on it: anyone who may read a source could flock it, but no
// reader's lock keeps a run from reading it.
std::set<std::pair<dev_t, ino_t>>& heldFiles() {
  static std::set<std::pair<dev_t, ino_t>> held;
  return held;
}

// Files read and let go that must still not be written, by device and inode;
// a multiset, as two guards may keep the same file.
std::multiset<std::pair<dev_t, ino_t>>& keptFiles() {
  static std::multiset<std::pair<dev_t, ino_t>> kept;
  return kept;
}

int gWritesBeforeFailure = -1;
int gWriteFailureCode = 0;

int failWith(int code) {
  gLastError = code;
  return -1;
}

// Registers and locks an open descriptor; on refusal closes it and sets EBUSY.
bool hold(int fd, dev_t& dev, ino_t& ino, bool forWriting, mode_t* mode = nullptr) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    failWith(errno);
    ::close(fd);
    return false;
  }
  auto key = std::make_pair(st.st_dev, st.st_ino);
  if (heldFiles().count(key) != 0 || (forWriting && keptFiles().count(key) != 0)) {
    failWith(EBUSY);
    ::close(fd);
    return false;
  }
  // Readers share the file with other readers, a writer with nobody: a
  // source may be read by many runs at once, and written by none of them.
  // Some systems lock no pipes or devices (EINVAL): such a file is still
  // held within this process, by the registry alone.
  struct flock lock = {};
  lock.l_type = forWriting ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0 &&
      (S_ISREG(st.st_mode) || (errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF))) {
    failWith(errno == EAGAIN || errno == EACCES ? EBUSY : errno);
    ::close(fd);
    return false;
  }
  heldFiles().insert(key);
  dev = st.st_dev;
  ino = st.st_ino;
  if (mode != nullptr) *mode = st.st_mode;
  return true;
}

bool clearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

int lastError() { return gLastError; }
void setLastError(int code) { gLastError = code; }

KeepUnwritten::KeepUnwritten(FileId id) : id_(id) { keptFiles().insert({id.dev, id.ino}); }

KeepUnwritten::~KeepUnwritten() {
  auto& kept = keptFiles();
  if (auto at = kept.find({id_.dev, id_.ino}); at != kept.end()) kept.erase(at);
}

bool isKeptUnwritten(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && keptFiles().count({st.st_dev, st.st_ino}) != 0;
}

bool isHeldByOthers(const std::string& path) {
  struct stat st;
  // Only a regular file is opened to try: opening a device may act on it.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  // Asked, not taken: a write lock needs a file open for writing.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

void openStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one.
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
}

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    dev_ = other.dev_;
    ino_ = other.ino_;
    stream_ = other.stream_;
    writeBuffer_ = std::move(other.writeBuffer_);
    buffered_ = std::exchange(other.buffered_, 0);
  }
  return *this;
}

File::~File() { close(); }

bool File::close() {
  if (fd_ < 0) return true;
  bool flushed = flushWrites();
  writeBuffer_.reset();
  heldFiles().erase(std::make_pair(dev_, ino_));
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    failWith(errno);
    return false;
  }
  return flushed;
}

namespace {
bool writeAll(int fd, const char* in, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(errno), false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

bool File::flushWrites() {
  size_t count = std::exchange(buffered_, 0);
  return count == 0 || writeAll(fd_, writeBuffer_.get(), count);
}

File openForReading(const std::string& path) {
  File file;
  // O_NONBLOCK so that a FIFO with no writer does not hang the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    failWith(errno);
    return file;
  }
  mode_t mode = 0;
  if (!hold(fd, file.dev_, file.ino_, false, &mode)) return file;
  file.fd_ = fd;
  // A stream is read to its end: its reads wait for the bytes to come, and
  // a FIFO whose writer is gone, or never came, ends at once.
  file.stream_ = S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode);
  if (file.stream_ && !clearNonBlocking(fd)) {
    failWith(errno);
    file.close();
  }
  return file;
}

namespace {
bool isHeldOrKept(const struct stat& st) {
  auto key = std::make_pair(st.st_dev, st.st_ino);
  return heldFiles().count(key) != 0 || keptFiles().count(key) != 0;
}

// What stands at `path` and cannot be a file of its own that this run
// writes: the error to refuse it with, or 0. A link would carry the writes
// to another file (one outside the folder, for a link that a shipped folder
// brought along), and a FIFO or a device is no file that is written whole.
int refusalOf(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return ENXIO;
  if (st.st_nlink > 1) return EMLINK;
  return 0;
}
}  // namespace

File createForWriting(const std::string& path) {
  File file;
  // A name that leads to a file this run holds or keeps, through links too,
  // is told as held (the source as A.CPP), before what the name is.
  struct stat st;
  int refusal = ::stat(path.c_str(), &st) == 0 && isHeldOrKept(st) ? EBUSY
                : ::lstat(path.c_str(), &st) == 0                  ? refusalOf(st)
                                                                   : 0;
  if (refusal != 0) {
    failWith(refusal);
    return file;
  }
  // No O_TRUNC: nothing may be cut before the file is known to be free.
  // O_NOFOLLOW, and the checks again on what was opened, for a name
  // replaced since it was looked at. O_NONBLOCK so that a FIFO put there
  // meanwhile does not hang the open.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    failWith(errno);
    return file;
  }
  if (!hold(fd, file.dev_, file.ino_, true)) return file;
  file.fd_ = fd;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0) {
    failWith(errno);
    file.close();
  } else if ((refusal = refusalOf(st)) != 0) {
    failWith(refusal);
    file.close();
  } else if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0) {
    failWith(errno);
    file.close();
  }
  return file;
}

void discardFile(File& file, const std::string& path) {
  if (!file.isOpen()) return;
  struct stat st;
  // Unlinked while still held, so that no other run takes the name between.
  if (::lstat(path.c_str(), &st) == 0 && st.st_dev == file.dev_ && st.st_ino == file.ino_)
    ::unlink(path.c_str());
  int code = gLastError;
  file.writeBuffer_.reset();
  file.buffered_ = 0;
  file.close();
  gLastError = code;
}

namespace {

// The file's size in bytes as a 32-bit count; a larger file fails with EFBIG.
bool fileSize(int fd, uint32_t& size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return failWith(errno), false;
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > UINT32_MAX)
    return failWith(EFBIG), false;
  size = static_cast<uint32_t>(st.st_size);
  return true;
}

// Short reads are looped over, so `read` is below `count` only at the end.
bool readFile(int fd, void* buffer, uint32_t count, uint32_t& read) {
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(errno), false;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  read = done;
  return true;
}

uint32_t gStreamLimit = UINT32_MAX;
// The first block of a stream: most sources are far smaller.
constexpr size_t kFirstStreamBlock = 64 * 1024;

bool readStream(int fd, void*& block, size_t& blockBytes, uint32_t& read, std::string_view mark) {
  const size_t limit = gStreamLimit;
  // Room for one byte over the limit, which tells a stream that is too long.
  const size_t mostBytes = (limit / 2 + 1) * 2;
  size_t capacity = std::min(kFirstStreamBlock, mostBytes);
  char* data = static_cast<char*>(allocateBlock(capacity));
  if (data == nullptr) return failWith(ENOMEM), false;
  auto giveUp = [&](int code) {
    releaseBlock(data, capacity);
    return failWith(code), false;
  };
  size_t done = 0;
  for (;;) {
    if (done == capacity) {
      // The block doubles, so the bytes are copied about once in all.
      size_t larger = std::min(capacity * 2, mostBytes);
      char* grown = static_cast<char*>(allocateBlock(larger));
      if (grown == nullptr) return giveUp(ENOMEM);
      std::memcpy(grown, data, done);
      releaseBlock(data, capacity);
      data = grown;
      capacity = larger;
    }
    ssize_t n = ::read(fd, data + done, capacity - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return giveUp(errno);
    }
    if (n == 0) break;
    bool markUnknown = done < mark.size();
    done += static_cast<size_t>(n);
    if (done > limit) return giveUp(EFBIG);
    // What does not begin with the mark is refused: the rest of it (all of
    // /dev/zero) is not waited for.
    if (markUnknown && done >= mark.size() && std::string_view(data, mark.size()) != mark) break;
  }
  block = data;
  blockBytes = capacity;
  read = static_cast<uint32_t>(done);
  return true;
}

}  // namespace

bool isStream(const File& file) { return file.stream_; }

void limitStreamsTo(uint32_t bytes) { gStreamLimit = bytes == 0 ? UINT32_MAX : bytes; }

bool readWhole(const File& file, void*& block, size_t& blockBytes, uint32_t& read, std::string_view mark) {
  if (file.stream_) return readStream(file.fd_, block, blockBytes, read, mark);
  uint32_t size = 0;
  if (!fileSize(file.fd_, size)) return false;
  size_t bytes = (size_t{size} / 2 + 1) * 2;
  void* data = allocateBlock(bytes);
  if (data == nullptr) return failWith(ENOMEM), false;
  if (!readFile(file.fd_, data, size, read)) {
    releaseBlock(data, bytes);
    return false;
  }
  block = data;
  blockBytes = bytes;
  return true;
}

bool writeFile(File& file, const void* data, size_t count) {
  if (gWritesBeforeFailure == 0) return failWith(gWriteFailureCode), false;
  if (gWritesBeforeFailure > 0) --gWritesBeforeFailure;
  const auto* in = static_cast<const char*>(data);
  if (count > File::kWriteBufferSize - file.buffered_ && !file.flushWrites()) return false;
  if (count >= File::kWriteBufferSize) return writeAll(file.fd_, in, count);
  if (!file.writeBuffer_) file.writeBuffer_ = std::make_unique_for_overwrite<char[]>(File::kWriteBufferSize);
  std::memcpy(file.writeBuffer_.get() + file.buffered_, in, count);
  file.buffered_ += count;
  return true;
}

void failWritesAfter(int okWrites, int code) {
  gWritesBeforeFailure = code == 0 ? -1 : okWrites;
  gWriteFailureCode = code;
}

// Under AddressSanitizer blocks come from malloc, which it watches.
#if defined(__SANITIZE_ADDRESS__)
#define QUENTHAL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENTHAL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QUENTHAL_ADDRESS_SANITIZER
void* allocateBlock(size_t bytes) { return std::malloc(bytes); }
void releaseBlock(void* block, size_t) { std::free(block); }
#else
namespace {
constexpr size_t kHugePage = 2 * 1024 * 1024;
}

void* allocateBlock(size_t bytes) {
  if (bytes < kHugePage) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  // Huge pages need a block that starts on a huge-page boundary: map a
  // little more and give back the ends.
  size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  if (uintptr_t end = aligned + size, mappedEnd = start + size + kHugePage; end != mappedEnd)
    munmap(reinterpret_cast<void*>(end), mappedEnd - end);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void releaseBlock(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes >= kHugePage) bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  munmap(block, bytes);
}
#endif

TemporaryFile::TemporaryFile(std::string_view name) : TemporaryFile(name, std::string()) {}

TemporaryFile::TemporaryFile(std::string_view name, const std::string& given) {
  StopSignalsHeld held;
  std::string pattern = given;
  int fd = -1;
  if (given.empty()) {
    pattern.assign(name).append(".tmp.XXXXXX");
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      failWith(errno);
      return;
    }
  } else {
    fd = ::open(given.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      failWith(errno);
      return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
        st.st_size != 0) {
      failWith(EINVAL);
      ::close(fd);
      return;
    }
  }
  fd_ = fd;
  path_ = std::move(pattern);
  removeOnInterrupt(path_.c_str());
}

void TemporaryFile::closeDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TemporaryFile::remove() {
  if (path_.empty()) return;
  removeOnInterrupt(nullptr);
  // Only the file made here: the name may lead elsewhere by now.
  struct stat held, named;
  if (fd_ >= 0 && fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino)
    ::unlink(path_.c_str());
  closeDescriptor();
  path_.clear();
}

void TemporaryFile::release() {
  if (path_.empty()) return;
  removeOnInterrupt(nullptr);
  closeDescriptor();
  path_.clear();
}

WorkingFolderChange::WorkingFolderChange(const std::string& folder) {
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0) {
    failWith(errno);
    return;
  }
  if (::chdir(folder.c_str()) != 0) {
    failWith(errno);
    return;
  }
  changed_ = true;
}

WorkingFolderChange::~WorkingFolderChange() {
  if (previous_ < 0) return;
  if (changed_ && ::fchdir(previous_) != 0) {
    // With no way back, relative names would reach into the caller's folder.
    std::fputs("cannot return to the working folder\n", stderr);
    std::abort();
  }
  ::close(previous_);
}

bool writeNewFile(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return failWith(errno), false;
  bool written = writeAll(fd, text.data(), text.size());
  if (::close(fd) != 0) return failWith(errno), false;
  return written;
}

std::string executableFolder() {
  std::string path(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) return failWith(errno), std::string();
  // A path that fills the buffer may have been cut.
  if (n == 0 || static_cast<size_t>(n) >= path.size()) return failWith(ENAMETOOLONG), std::string();
  path.resize(static_cast<size_t>(n));
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return failWith(ENOENT), std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void releaseFreeMemory() { malloc_trim(0); }

}  // namespace platform

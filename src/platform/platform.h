#pragma once
// The Linux layer under QUENTHAL: files held and written, large memory
// blocks, the last-error code, temporary files and where the running
// program lies. Beside it: folders held open (folder.h), starting other
// programs (process.h) and a pool of them (jobs.h), stop signals
// (interrupt.h), the console (console.h) and texts (text.h). Apart from the
// generated program's own runtime, nothing above this layer calls POSIX.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The layer's own last-error code, as the Windows one: a failing call sets it
// from errno, a successful call leaves it alone. It starts at 0.
int lastError();
void setLastError(int code);

// A file's identity: its device and inode, whatever name or link reaches it.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// A file the process holds. Within the process files are held "with no
// sharing": while one is open, no other open of the same file (same device
// and inode) succeeds. Across processes a file open for reading is shared
// with other readers only, and one open for writing with nobody; the locks
// that hold them are such that only a process that may write the file can
// keep a reader out (a reader's flock or read lock never does).
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  bool isOpen() const { return fd_ >= 0; }
  FileId id() const { return {dev_, ino_}; }
  // Writes what is still buffered, closes the file and gives up its hold;
  // returns false if either fails.
  bool close();
  // Writes what is still buffered; returns false if that fails.
  bool flushWrites();

 private:
  friend File openForReading(const std::string& path);
  friend File createForWriting(const std::string& path);
  friend void discardFile(File& file, const std::string& path);
  friend bool isStream(const File& file);
  friend bool readWhole(const File& file, void*& block, size_t& blockBytes, uint32_t& read,
                        std::string_view mark);
  friend bool writeFile(File& file, const void* data, size_t count);
  // Small writes are gathered here and go to the file in large ones: one
  // system call per chunk of generated text would cost more than the rest of
  // the generation.
  static constexpr size_t kWriteBufferSize = 256 * 1024;

  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool stream_ = false;
  std::unique_ptr<char[]> writeBuffer_;
  size_t buffered_ = 0;
};

// Opens an existing file for reading only. On failure the File is not open
// and lastError() tells why (EBUSY when the file is held in this process, or
// by another for writing). A FIFO without a
// writer does not hang the open; reading it then gives no bytes.
File openForReading(const std::string& path);

// Whether the file is a stream: a pipe, FIFO, socket or character device,
// which has no size to ask for ahead and is read to its end instead.
bool isStream(const File& file);

// Reads the whole file into a block from allocateBlock: a file with a size
// in one read of that size, which must fit a 32-bit count (EFBIG otherwise);
// a stream to its end, in a block that grows as the bytes come, up to the
// same count: a longer stream fails with EFBIG once one byte more has come,
// so it never fills the memory. A block the system cannot give fails with
// ENOMEM. On success `block` holds `read` bytes, with room behind them
// (`blockBytes` is even and more than `read`), and belongs to the caller, who
// gives it back with releaseBlock; on failure nothing is held. A stream whose
// first bytes are not `mark` is read no further than the read that shows it.
bool readWhole(const File& file, void*& block, size_t& blockBytes, uint32_t& read,
               std::string_view mark = {});

// Makes readWhole take at most `bytes` of a stream (0: the 32-bit count again). Only
// tests use it, to try the limit without four gigabytes.
void limitStreamsTo(uint32_t bytes);

// Creates or truncates a file for writing only: a regular file with no other
// link, which the writes reach and nothing else. It refuses before anything
// is truncated: with EBUSY when the name leads to a file this process holds
// or keeps unwritten, or that another process holds locked; with ELOOP for
// a symbolic link (dangling or not), EISDIR for a folder, ENXIO for a FIFO,
// socket or device, and EMLINK for a file with a second hard link.
File createForWriting(const std::string& path);

// Closes a file made by createForWriting and removes it under `path` when
// the name still leads to it: a file whose writes failed must not pass for
// a whole one. The last error stays as it was.
void discardFile(File& file, const std::string& path);

// While it lives, the file `id` is one that this process must not write
// although it no longer holds it (a source that has been read):
// createForWriting refuses it with EBUSY, as a held file.
class KeepUnwritten {
 public:
  explicit KeepUnwritten(FileId id);
  KeepUnwritten(const KeepUnwritten&) = delete;
  KeepUnwritten& operator=(const KeepUnwritten&) = delete;
  ~KeepUnwritten();

 private:
  FileId id_;
};

// True when `path` (links followed) names a file kept unwritten.
bool isKeptUnwritten(const std::string& path);

// True when `path` (links followed) names a regular file that another
// process holds with a lock, as another run holds its source while it runs.
bool isHeldByOthers(const std::string& path);

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so
// that no file opened later takes its number: what is meant for standard
// error would go into it. Called before anything else is opened.
void openStandardStreams();

// One write of `count` bytes; fails (setting the last error) unless every
// byte was written. The bytes may wait in the File's buffer until a later
// write or close, which then reports a failure to put them in the file.
bool writeFile(File& file, const void* data, size_t count);

// Makes writeFile fail with `code` after `okWrites` more successful writes;
// code 0 turns it off. Only tests use it.
void failWritesAfter(int okWrites, int code);

// Memory for large blocks (the load buffer, the blocks of the model), asked of
// the system directly; blocks of 2 MiB and more are marked for huge pages,
// which spares a page fault for every 4 KiB touched. Null when the system
// has no memory to give; releaseBlock takes the same size back.
void* allocateBlock(size_t bytes);
void releaseBlock(void* block, size_t bytes);

// "<name>.tmp.XXXXXX", a new file in the working directory for its owner
// alone, which a stop signal takes away; made and named for that with the
// stop signals held. It stays open: what is written into it goes through
// the descriptor, never again through the name.
class Folder;

class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view name);
  // Takes over `given`, one that the run that started this process made
  // for it (quenthal makes it for quenthal-cl, so that it can take it away
  // should quenthal-cl be killed): opened without following links, and
  // refused unless it is an empty regular file of this user with no other
  // link, with EINVAL (a name swapped for something else).
  TemporaryFile(std::string_view name, const std::string& given);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { remove(); }
  // Empty when the file could not be made (lastError() tells why).
  const std::string& path() const { return path_; }
  // Takes the file away now, if its name still leads to it.
  void remove();
  // The file went elsewhere under another name: nothing to take away.
  void release();

 private:
  friend bool putProgramInPlace(const Folder& from, const std::string& name, TemporaryFile& temporary,
                                const std::string& output);
  void closeDescriptor();
  std::string path_;
  int fd_ = -1;
};

// Creates the file `path`, which must not exist yet, for its owner alone, and
// writes all of `text` to it; false, setting the last error, otherwise. A file
// left half written lies where it was made, for its folder to take away.
bool writeNewFile(const std::string& path, std::string_view text);

// While it lives, the working folder is `folder`; the one before is the
// working folder again when it goes, even if its name has been taken away.
class WorkingFolderChange {
 public:
  explicit WorkingFolderChange(const std::string& folder);
  WorkingFolderChange(const WorkingFolderChange&) = delete;
  WorkingFolderChange& operator=(const WorkingFolderChange&) = delete;
  ~WorkingFolderChange();
  // False when the folder could not be entered (lastError() tells why).
  bool changed() const { return changed_; }

 private:
  int previous_ = -1;
  bool changed_ = false;
};

// The folder that holds the running executable, without a trailing slash,
// symbolic links resolved; empty when the system does not tell it.
std::string executableFolder();

// Gives the memory freed on the heap back to the system, where the C library
// would keep it for later: for a process that lives long and whose largest
// work is done now and again (the language server after a large text).
void releaseFreeMemory();

}  // namespace platform

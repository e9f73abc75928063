#pragma once
// A folder held open: once opened, its files are reached through the
// descriptor alone, so that a name swapped meanwhile (in a temporary folder
// that others may write) never carries a read, a write or a removal
// elsewhere. And the built program put in place from such a folder.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  ~Folder();

  bool isOpen() const { return fd_ >= 0; }
  // A path that leads to this very folder, through the descriptor, for as
  // long as it is open: "/proc/self/fd/N".
  std::string path() const;
  // The descriptor, for starting a program in the folder (process.h).
  int descriptor() const { return fd_; }
  FileId id() const;

 private:
  friend Folder openFolder(const std::string& path, bool followLinks);
  int fd_ = -1;
};

// Opens the folder `path` (a link as the last part is followed only with
// `followLinks`). Not open on failure, with lastError() telling why.
Folder openFolder(const std::string& path, bool followLinks = true);

// Whether `name` in `folder` is a regular file (links not followed).
bool isRegularFileIn(const Folder& folder, const std::string& name);

// Removes the file `name` from `folder`, if it is there.
void removeFileIn(const Folder& folder, const std::string& name);

// Removes every file in `folder` (none of its subfolders).
void removeFilesIn(const Folder& folder);

// The whole of the file `name` in `folder`, or "" when it cannot be read.
std::string readFileIn(const Folder& folder, const std::string& name);

// Creates or truncates `name` in `folder` for writing, for its owner
// alone; the descriptor, or -1 with lastError() set. The caller closes it
// with closeDescriptor.
int createFileIn(const Folder& folder, const std::string& name);
void closeDescriptor(int fd);

// The size of the regular file `name` in `folder` (links not followed);
// -1 when there is none.
long long fileBytesIn(const Folder& folder, const std::string& name);

// The bytes free for this user on the file system of `folder`; -1 when
// the system does not tell.
long long freeBytesIn(const Folder& folder);

// Puts the file `name` of `from`, which another program made there, in
// place as `output` in the working folder: opened without following links,
// given through that descriptor the mode that a linker gives a new program
// (0777 less the umask), then renamed there, or, from another file system,
// copied through `temporary` (made beside `output`) and renamed. A name
// that no longer leads to the very file opened is not renamed, and one
// that turns out to have changed between the check and the rename fails
// with EBUSY. False, with lastError() set, when it fails.
bool putProgramInPlace(const Folder& from, const std::string& name, TemporaryFile& temporary,
                       const std::string& output);

// Takes `folder` away with the files in it, and closes it: its files
// through the descriptor, then the folder itself under the name it has
// now, should that still lead to it.
void removeFolder(Folder& folder);

// Where temporary folders go: TMPDIR, or /tmp where it is not set or
// empty, made absolute against the working folder, so that no part of a
// relative one is read as anything else (an option, for a folder named "-o").
std::string temporaryBase();

// A folder only this user may enter, made under temporaryBase() with a
// name that starts with `prefix`, and removed with all it holds when this
// goes. Once made it is opened without following links and checked to be
// the user's own folder, and reached from then on through that descriptor
// alone: in a shared TMPDIR without the sticky bit anyone may rename the
// name aside and put another folder or a link in its place.
class PrivateFolder {
 public:
  // With `removedOnStop`, a stop signal (see interrupt.h) takes it away
  // too, files and all; it is made and named for that with the stop
  // signals held, so that no signal comes between.
  // Made in `base`, or in temporaryBase() when it is empty.
  explicit PrivateFolder(std::string_view prefix, bool removedOnStop = false, std::string_view base = {});
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder() { remove(); }
  // The name it was made under, for messages; empty when the folder could
  // not be made (lastError() tells why).
  const std::string& path() const { return path_; }
  // The path to reach it by, through its descriptor.
  std::string reach() const { return folder_.path(); }
  const Folder& folder() const { return folder_; }
  // Takes the folder and everything in it away now.
  void remove();
  // The folder went elsewhere under another name, to stay: nothing to take
  // away, not even on a stop.
  void release();

 private:
  std::string path_;
  Folder folder_;
  bool removedOnStop_ = false;
};

}  // namespace platform

/*
 * Turns the error code of a failed open, read or write into one line of words for standard error.
 * Both public functions choose a cause by the code, fall back on the system's own text for codes
 * they don't list, and pass the cause to told(), which adds the program's name and the newline.
 * They look at the file system again while doing so, after the failure, so the answer describes
 * the folder as it is by then.
 */
#include "driver/file_failures.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frontend/messages.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace driver {
namespace {

namespace fs = std::filesystem;

std::string told(std::string_view format, const std::string& file, const std::string& why) {
  return "quenthal: " + platform::formatMessage(format, {file, why}) + "\n";
}

std::string told(std::string_view format, const std::string& file, const std::string& folder, const std::string& why) {
  return "quenthal: " + platform::formatMessage(format, {file, folder, why}) + "\n";
}

// The working folder by its absolute name; "." where it has none (removed).
std::string workingFolder() {
  // The error_code form reports a removed folder instead of throwing, so the message still gets
  // written.
  std::error_code error;
  fs::path folder = fs::current_path(error);
  return error ? std::string(".") : folder.string();
}

// The folder that a relative name is looked up in.
std::string folderOf(const std::string& fileName) {
  // With /home/u as the working folder, "a.qnt" gives /home/u, "src/a.qnt" gives /home/u/src, and
  // "/tmp/a.qnt" gives /tmp.
  fs::path parent = fs::path(fileName).parent_path();
  if (fs::path(fileName).is_absolute()) return parent.string();
  std::string folder = workingFolder();
  return parent.empty() ? folder : (fs::path(folder) / parent).string();
}

// The copy into a string matters: strerror may reuse its buffer on the next call.
std::string systemWords(int code) { return std::strerror(code); }

}  // namespace

std::string sourceFailureText(const std::string& fileName, int code, bool opening) {
  std::string name = fs::path(fileName).filename().string();
  std::string why;
  switch (code) {
    case ENOENT: {
      // ENOENT is the same for a missing file and a missing folder on the way to it, so the folder
      // is tested to tell which.
      std::string folder = folderOf(fileName);
      std::error_code error;
      why = fs::is_directory(folder, error) ? platform::formatMessage(frontend::kNoSuchSource, {name, folder})
                                            : platform::formatMessage(frontend::kNoSuchFolder, {folder});
      break;
    }
    case EBUSY:
      why = std::string(frontend::kSourceWrittenByOther);
      break;
    case EISDIR:
      why = platform::formatMessage(frontend::kIsFolder, {fileName});
      break;
    case EFBIG:
      why = std::string(frontend::kSourceTooLarge);
      break;
    default:
      // The console's number alone says little; the system's words say it.
      why = systemWords(code);
      break;
  }
  return told(opening ? frontend::kCannotOpenSource : frontend::kCannotReadSource, fileName, why);
}

std::string outputFailureText(const codegen::OutputFailure& failure) {
  std::string name(failure.file);
  std::string folder = workingFolder();
  std::string why;
  if (!failure.opening) {
    // While writing, EFBIG means the output hit a size limit; for a source it means the input is
    // too large.
    why = failure.code == EFBIG ? std::string(frontend::kFileSizeLimit) : systemWords(failure.code);
    return told(frontend::kCannotWriteOutput, name, folder, why);
  }
  std::error_code error;
  // symlink_status doesn't follow a link, so a dangling one counts as existing.
  bool exists = fs::symlink_status(name, error).type() != fs::file_type::not_found && !error;
  switch (failure.code) {
    case EBUSY:
      // The source of this run, or a file that another run holds.
      why = platform::isKeptUnwritten(name) ? platform::formatMessage(frontend::kOutputIsSource, {name})
                                            : platform::formatMessage(frontend::kOutputHeldByOther, {name, name});
      break;
    case EISDIR:
      why = platform::formatMessage(frontend::kIsFolder, {name});
      break;
    case ELOOP:
      why = platform::formatMessage(frontend::kOutputIsLink, {name, name});
      break;
    case ENXIO:
      why = platform::formatMessage(frontend::kOutputIsSpecial, {name});
      break;
    case EMLINK:
      why = platform::formatMessage(frontend::kOutputHardLinked, {name});
      break;
    case EACCES:
    case EPERM:
      // A file already there refuses by its own permissions; otherwise the folder refused the new
      // entry.
      why = exists ? platform::formatMessage(frontend::kOutputNotWritable, {name})
                   : std::string(frontend::kFolderNotWritable);
      break;
    case EROFS:
      why = std::string(frontend::kFolderReadOnly);
      break;
    // Creating a file doesn't need it to exist, so here ENOENT points to the folder.
    case ENOENT:
      why = std::string(frontend::kFolderGone);
      break;
    default:
      why = systemWords(failure.code);
      break;
  }
  return told(frontend::kCannotCreateOutput, name, folder, why);
}

}  // namespace driver

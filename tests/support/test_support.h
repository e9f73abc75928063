#pragma once
// Helpers shared by the tests: source texts in UTF-16LE, scratch folders and
// running the built programs as a user would.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The UTF-16LE bytes of a UTF-8 text, with the mark FF FE in front unless
// `withMark` is false.
std::string utf16le(std::string_view utf8, bool withMark = true);
// The UTF-16 units of a UTF-8 text.
std::u16string utf16(std::string_view utf8);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets environment variables (nothing: unset) for its lifetime; the programs
// that run() starts inherit them.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `folder`, feeding `input` on standard input.
// No shell is involved.
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder, std::string_view input = {});

// What else a run may be given.
struct RunSetup {
  std::string_view input;
  // The environment, "NAME=value" each; empty: ours.
  std::optional<std::vector<std::string>> environment;
  // RLIMIT_FSIZE in bytes; 0: none set.
  unsigned long long fileSizeLimit = 0;
  // A file that standard output goes to instead of the pipe (out stays empty).
  std::string stdoutPath;
};
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder, const RunSetup& setup);

// The built executables.
std::filesystem::path quenthalExe();

// Where the programs lie below an install prefix, and so below the build
// folder, which mirrors that layout.
struct Layout {
  std::filesystem::path quenthal;
  std::filesystem::path compileStep;
  std::filesystem::path runtimeObject;
};
Layout layoutUnder(const std::filesystem::path& prefix);
std::filesystem::path buildDir();
// The source folder of the tests (fixtures live under it).
std::filesystem::path testsDir();

// A.CPP made standard C++ by the least change, for the host compiler to
// judge it as cl would: the line of <windows.h> left empty, each bare entry
// of a func_ table named as `&CLASS::func_X`, and a subtraction of a
// negative literal ("_=X--N") spaced so that it does not read as X-- N.
// Line for line, so that the compiler's messages name A.CPP's lines.
std::string standardCpp(std::string_view acpp);

}  // namespace testing_support

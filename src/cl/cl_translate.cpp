#include "cl/cl_translate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "build_config.h"
#include "cl/cl_build.h"
#include "codegen/templates.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"

extern char** environ;

namespace clstep {
namespace {

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

namespace t = codegen::templates;
using std::string_view;

// The lines that the translation changes are recognised by the very
// templates that write them, so that a change of template cannot leave the
// translation behind unnoticed.
constexpr string_view kTemplateLineEnd = "\r\n";
constexpr string_view kHole = "%ls";

constexpr size_t countOf(string_view text, string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != string_view::npos; at = text.find(piece, at + piece.size()))
    ++count;
  return count;
}

// The line of `text` that holds position `at`, without its line end.
constexpr string_view lineAround(string_view text, size_t at) {
  size_t start = text.rfind(kTemplateLineEnd, at);
  start = start == string_view::npos ? 0 : start + kTemplateLineEnd.size();
  return text.substr(start, text.find(kTemplateLineEnd, at) - start);
}

// Piece `n` (from 0) of `text` cut at `separator`.
constexpr string_view pieceOf(string_view text, string_view separator, size_t n) {
  for (; n > 0; --n) {
    size_t at = text.find(separator);
    if (at == string_view::npos) return {};
    text.remove_prefix(at + separator.size());
  }
  return text.substr(0, text.find(separator));
}

static_assert(t::kHeader.find("<windows.h>") != string_view::npos, "the header includes <windows.h>");
constexpr string_view kWindowsInclude = lineAround(t::kHeader, t::kHeader.find("<windows.h>"));
static_assert(kWindowsInclude.starts_with("#include") && kWindowsInclude.ends_with("<windows.h>"),
              "the header includes <windows.h> on a line of its own");

// A func_ table is its head line "NAME_Function::f* NAME_Function::func_LABEL()",
// a line "{", then the line of entries "func_X,".
static_assert(countOf(t::kFuncTableHead, kTemplateLineEnd) == 2, "the entries follow on the third line");
constexpr string_view kTableHead = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 0);
constexpr string_view kTableOpen = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 1);
constexpr string_view kTableLineStart = pieceOf(t::kFuncTableHead, kTemplateLineEnd, 2);
static_assert(countOf(kTableHead, kHole) == 3 && pieceOf(kTableHead, kHole, 0).empty(),
              "the table head is NAME, the class part, NAME again and the label");
constexpr string_view kTableHeadMiddle = pieceOf(kTableHead, kHole, 1);
constexpr string_view kTableHeadMethod = pieceOf(kTableHead, kHole, 2);
constexpr string_view kTableHeadEnd = pieceOf(kTableHead, kHole, 3);
constexpr string_view kClassSuffix = kTableHeadMiddle.substr(0, kTableHeadMiddle.find("::"));
static_assert(pieceOf(pieceOf(t::kClassHead, kTemplateLineEnd, 0), kHole, 1) == kClassSuffix,
              "the table head names the function's class");
static_assert(kTableHeadMethod.starts_with(kClassSuffix), "the table is a member of that class");
constexpr string_view kEntry = pieceOf(t::kFuncTableEntry, kHole, 0);
static_assert(!kEntry.empty() && countOf(t::kFuncTableEntry, kHole) == 1, "an entry is a member's name");

// "NAME_Function::f* NAME_Function::func_LABEL()" gives NAME_Function.
std::optional<string_view> tableHeadClass(string_view line) {
  size_t middle = line.find(kTableHeadMiddle);
  if (middle == string_view::npos) return std::nullopt;
  std::string expected = std::string(line.substr(0, middle)) + std::string(kTableHeadMethod);
  string_view rest = line.substr(middle + kTableHeadMiddle.size());
  if (!rest.starts_with(expected) || !rest.ends_with(kTableHeadEnd)) return std::nullopt;
  return line.substr(0, middle + kClassSuffix.size());
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the compiler stopped reading; its status tells the rest
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// The project's own program runtime, which quenthal-cl links into every
// program, where the install layout puts it relative to quenthal-cl; empty
// when the running executable's folder is not known.
std::string runtimeObject() {
  std::string folder = platform::executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_RUNTIME_FROM_COMPILE_STEP;
}

namespace {

enum class SourceRead { Whole, HeldByAnotherRun, Failed };

// Reads the source whole. A file that a QUENTHAL run holds (an exclusive
// flock, as it holds A.CPP while writing it and while its compile step runs)
// may be half written: it is read only when our standard input is that very
// file, as the run that holds it hands it down to its own compile step.
SourceRead readSource(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SourceRead::Failed;
  // Where the file system has no locks, nobody holds the file either.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    struct stat ours, given;
    bool handedDown = fstat(fd, &ours) == 0 && fstat(STDIN_FILENO, &given) == 0 &&
                      ours.st_dev == given.st_dev && ours.st_ino == given.st_ino;
    if (!handedDown) {
      ::close(fd);
      return SourceRead::HeldByAnotherRun;
    }
  }
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return SourceRead::Failed;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return SourceRead::Whole;
}

// The program is built under a name of its own in its folder and renamed
// into place once whole, so that a failed or stopped build never leaves a
// half-written program, nor takes away the one that stood there.
class ProgramUnderConstruction {
 public:
  // Reserves "<output>.tmp.XXXXXX" beside `output`; empty when it cannot.
  explicit ProgramUnderConstruction(const std::string& output) : output_(output) {
    std::string pattern = output + ".tmp.XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    temporary_ = pattern;
    platform::removeOnInterrupt(temporary_.c_str());
  }
  ProgramUnderConstruction(const ProgramUnderConstruction&) = delete;
  ProgramUnderConstruction& operator=(const ProgramUnderConstruction&) = delete;
  ~ProgramUnderConstruction() {
    platform::removeOnInterrupt(nullptr);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }

  const std::string& temporary() const { return temporary_; }

  // Gives the built program the mode that a linker gives a new one and
  // renames it into place; false, with errno set, when that fails.
  bool finish() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temporary_.c_str(), 0777 & ~mask) != 0 || ::rename(temporary_.c_str(), output_.c_str()) != 0)
      return false;
    platform::removeOnInterrupt(nullptr);
    temporary_.clear();
    return true;
  }

 private:
  std::string output_;
  std::string temporary_;
};

int finishProgram(ProgramUnderConstruction& program, const std::string& output) {
  if (program.finish()) return 0;
  std::fprintf(stderr, "quenthal-cl: cannot put the program in place as '%s': %s\n", output.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace

std::optional<std::string> findSource(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  std::string wanted = upper(name);
  while (dirent* entry = readdir(dir))
    if (upper(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
  closedir(dir);
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  for (const std::string& preferred : {wanted, name})
    if (std::find(matches.begin(), matches.end(), preferred) != matches.end()) return preferred;
  return matches.front();
}

std::string translate(std::string_view source, std::string_view fileName) {
  std::string out = "#line 1 \"";
  for (char c : fileName) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\"\n";
  out.reserve(out.size() + source.size() + source.size() / 4);

  // A func_ table is its head line, a line "{", then the line of entries.
  std::string_view tableClass;
  int linesIntoTable = 0;
  while (!source.empty()) {
    size_t end = source.find('\n');
    std::string_view line = source.substr(0, end == std::string_view::npos ? source.size() : end);
    std::string_view ending;
    if (end != std::string_view::npos) ending = source.substr(end, 1);
    source.remove_prefix(line.size() + ending.size());
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      ending = std::string_view(line.data() + line.size(), ending.size() + 1);
    }

    if (linesIntoTable == 2 && line.substr(0, kTableLineStart.size()) == kTableLineStart) {
      out += kTableLineStart;
      std::string_view entries = line.substr(kTableLineStart.size());
      for (size_t at; (at = entries.find(kEntry)) != std::string_view::npos;) {
        out += entries.substr(0, at);
        out += '&';
        out += tableClass;
        out += "::";
        out += kEntry;
        entries.remove_prefix(at + kEntry.size());
      }
      out += entries;
      linesIntoTable = 0;
    } else if (line == kWindowsInclude) {
      linesIntoTable = 0;
    } else {
      out += line;
      if (auto name = tableHeadClass(line)) {
        tableClass = *name;
        linesIntoTable = 1;
      } else if (linesIntoTable == 1 && line == kTableOpen) {
        linesIntoTable = 2;
      } else {
        linesIntoTable = 0;
      }
    }
    out += ending;
  }
  return out;
}

std::vector<std::string> compilerEnvironment(const char* const* environment) {
  static constexpr std::string_view kKeptOut[] = {
      "CPATH",           "C_INCLUDE_PATH",      "CPLUS_INCLUDE_PATH",  "OBJC_INCLUDE_PATH",
      "OBJCPLUS_INCLUDE_PATH", "LIBRARY_PATH",  "COMPILER_PATH",       "GCC_EXEC_PREFIX",
      "DEPENDENCIES_OUTPUT",   "SUNPRO_DEPENDENCIES", "LD_RUN_PATH",   "CCC_OVERRIDE_OPTIONS",
  };
  constexpr std::string_view kStandardPath = "PATH=/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> out;
  bool hasPath = false;
  for (const char* const* e = environment; e && *e; ++e) {
    std::string_view entry = *e;
    std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(std::begin(kKeptOut), std::end(kKeptOut), name) != std::end(kKeptOut)) continue;
    if (name == "PATH") {
      if (hasPath || entry.size() == name.size() + 1 || entry.size() == name.size()) continue;
      hasPath = true;
    }
    out.emplace_back(entry);
  }
  if (!hasPath) out.emplace_back(kStandardPath);
  return out;
}

std::vector<std::string> hostFlags() {
  // signed-integer-overflow adds INT_MIN / -1 and INT_MIN % -1 to the
  // checked divisions; under -fwrapv it leaves the wrapping +, - and * alone.
  return {"-O2", "-fwrapv", "-fsanitize=bounds,integer-divide-by-zero,signed-integer-overflow",
          "-fno-sanitize-recover=all"};
}

std::vector<std::string> compilerArguments(const std::string& output) {
  std::vector<std::string> args{QUENTHAL_HOST_CXX};
  for (std::string& flag : hostFlags()) args.push_back(std::move(flag));
  for (const char* rest : {"-x", "c++", "-", "-x", "none"}) args.push_back(rest);
  args.push_back(runtimeObject());
  args.push_back("-o");
  args.push_back(output);
  return args;
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quenthal-cl FILE.cpp\n", stderr);
    return 2;
  }
  std::string name = argv[1];
  std::optional<std::string> found = findSource(".", name);
  if (!found) {
    std::fprintf(stderr, "quenthal-cl: cannot open source file '%s'\n", name.c_str());
    return 2;
  }
  // As cl makes a.exe of a.cpp: the name without its extension, which must
  // not be the source file itself.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    std::fprintf(stderr, "quenthal-cl: '%s' has no extension, so the executable would overwrite it\n",
                 name.c_str());
    return 2;
  }
  std::string output = name.substr(0, dot);
  std::error_code ignored;
  if (std::filesystem::equivalent(output, *found, ignored)) {
    std::fprintf(stderr, "quenthal-cl: the executable '%s' would overwrite the source file '%s'\n",
                 output.c_str(), found->c_str());
    return 2;
  }
  if (runtimeObject().empty()) {
    std::fputs("quenthal-cl: cannot find the folder of its own executable, so not the program runtime\n",
               stderr);
    return 2;
  }
  std::string text;
  switch (readSource(*found, text)) {
    case SourceRead::Whole:
      break;
    case SourceRead::HeldByAnotherRun:
      std::fprintf(stderr, "quenthal-cl: '%s' is held by another run\n", found->c_str());
      return 2;
    case SourceRead::Failed:
      std::fprintf(stderr, "quenthal-cl: cannot read '%s'\n", found->c_str());
      return 2;
  }
  std::string translated = translate(text, *found);
  std::optional<BuildSettings> settings = readSettings();
  if (!settings) return 2;

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("quenthal-cl: pipe");
    return 2;
  }
  // A compiler that stops reading ends the writes, not this process.
  std::signal(SIGPIPE, SIG_IGN);
  // The compiler runs in a process group of its own, which an interruption
  // stops whole; quenthal says that it was interrupted. Away from the
  // terminal's foreground group, its messages must still reach the
  // terminal, under "stty tostop" too: SIGTTOU stays ignored in it.
  platform::stopOnInterrupt(nullptr);
  std::signal(SIGTTOU, SIG_IGN);
  ProgramUnderConstruction program(output);
  if (program.temporary().empty()) {
    std::fprintf(stderr, "quenthal-cl: cannot create a temporary file beside '%s': %s\n", output.c_str(),
                 std::strerror(errno));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return 2;
  }
  std::vector<std::string> environment = compilerEnvironment(environ);
  if (std::optional<int> status =
          buildUnits(translated, *found, program.temporary(), environment, *settings)) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return *status != 0 ? *status : finishProgram(program, output);
  }
  std::vector<std::string> args = compilerArguments(program.temporary());
  platform::ProgramHandle compiler = platform::spawnProgram(
      args, {.stdinFd = pipeFds[0], .environment = &environment, .ownProcessGroup = true});
  ::close(pipeFds[0]);
  if (!compiler.running()) {
    ::close(pipeFds[1]);
    std::fprintf(stderr, "quenthal-cl: cannot run %s: %s\n", args[0].c_str(),
                 std::strerror(platform::lastError()));
    return 127;
  }
  writeAll(pipeFds[1], translated);
  ::close(pipeFds[1]);
  int status = platform::waitProgram(compiler);
  if (status != 0) return status < 0 ? 1 : status;
  return finishProgram(program, output);
}

}  // namespace clstep

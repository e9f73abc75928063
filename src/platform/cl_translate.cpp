/*
 * Compiles one C++ source with the host compiler after small edits to its text. run finds the
 * source whatever the case of its name, reads it whole and has translate rewrite it, then offers
 * the result to buildUnits. Only when that gives no status does run start a single compiler
 * itself, with the arguments from compilerArguments, and feed it the text through a pipe.
 * translate works line by line and keeps the line count, so that the compiler's messages point at
 * the source's own lines.
 */
#include "platform/cl_translate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "build_config.h"
#include "platform/cl_build.h"
#include "platform/platform.h"

namespace clstep {
namespace {

// Only ASCII letters change, so the other bytes of a UTF-8 name stay as they are.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

constexpr std::string_view kWindowsInclude = "#include <windows.h>";
constexpr std::string_view kTableHeadMiddle = "_Function::f* ";
constexpr std::string_view kTableLineStart = "    static f c[] = { ";
constexpr std::string_view kEntry = "func_";

// "NAME_Function::f* NAME_Function::func_LABEL()" gives NAME.
std::optional<std::string_view> tableHeadClass(std::string_view line) {
  size_t middle = line.find(kTableHeadMiddle);
  if (middle == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, middle);
  // The same name must stand again before func_; a line that names another class there is no table
  // head.
  std::string expected = std::string(name) + "_Function::func_";
  std::string_view rest = line.substr(middle + kTableHeadMiddle.size());
  if (rest.substr(0, expected.size()) != expected || rest.size() < 2 ||
      rest.substr(rest.size() - 2) != "()")
    return std::nullopt;
  // The view runs through "_Function", so that translate can put it straight before "::func_". It
  // points into the caller's text and copies nothing.
  return line.substr(0, middle + std::string_view("_Function").size());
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

std::string runtimeObject() { return platform::executableFolder() + "/quenthal-runtime.o"; }

// Matches without regard to case. Where several files match, the all-capitals name wins, then the
// name as given, then the first in byte order, so the choice does not hang on the order readdir
// gives: for "a.cpp", A.CPP is taken before a.cpp, and a.cpp before A.cpp.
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
    // The name goes into a quoted string, where a bare quote or backslash would change its
    // meaning.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\"\n";
  out.reserve(out.size() + source.size() + source.size() / 4);

  // A func_ table is its head line, a line "{", then the line of entries.
  std::string_view tableClass;
  // 0 is outside a table, 1 just after a head line, 2 after its "{". A line that does not fit the
  // next step sets it back to 0, so an entry line is rewritten only directly below its own head.
  int linesIntoTable = 0;
  while (!source.empty()) {
    size_t end = source.find('\n');
    std::string_view line = source.substr(0, end == std::string_view::npos ? source.size() : end);
    std::string_view ending;
    if (end != std::string_view::npos) ending = source.substr(end, 1);
    source.remove_prefix(line.size() + ending.size());
    // With CRLF line ends the '\r' moves from the line to its ending: the comparisons below see
    // the bare text, and the output keeps the bytes it came with.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      ending = std::string_view(line.data() + line.size(), ending.size() + 1);
    }

    if (linesIntoTable == 2 && line.substr(0, kTableLineStart.size()) == kTableLineStart) {
      out += kTableLineStart;
      std::string_view entries = line.substr(kTableLineStart.size());
      // Each entry becomes a qualified member address: under A_Function, "func_1, func_2" turns
      // into "&A_Function::func_1, &A_Function::func_2". The search goes on behind the prefix just
      // written, so no entry is found twice.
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
      // The include is dropped but its line ending still goes out below, which keeps later line
      // numbers right.
      linesIntoTable = 0;
    } else {
      out += line;
      if (auto name = tableHeadClass(line)) {
        tableClass = *name;
        linesIntoTable = 1;
      } else if (linesIntoTable == 1 && line == "{") {
        linesIntoTable = 2;
      } else {
        linesIntoTable = 0;
      }
    }
    out += ending;
  }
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
  // Standard input has no suffix to tell its language, so it is named as C++. "-x none" ends that
  // before the runtime object, which would otherwise be read as C++ source too.
  for (const char* rest : {"-x", "c++", "-", "-x", "none"}) args.push_back(rest);
  args.push_back(runtimeObject());
  args.push_back("-o");
  args.push_back(output);
  return args;
}

// Returns 2 where this step itself fails before a compiler runs.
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
  std::ifstream in(*found, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "quenthal-cl: cannot read '%s'\n", found->c_str());
    return 2;
  }
  // As cl makes a.exe of a.cpp: the name without its extension.
  std::string output = name.substr(0, name.rfind('.'));
  // The output is named after the argument, but the #line name is that of the file found: "a.cpp"
  // may give the program "a" and messages about "A.CPP".
  std::string translated = translate(text.str(), *found);
  std::optional<BuildSettings> settings = readSettings();
  if (!settings) return 2;
  if (std::optional<int> status = buildUnits(translated, *found, output, *settings)) return *status;

  std::vector<std::string> args = compilerArguments(output);
  std::vector<char*> argvOut;
  // These pointers lead into the strings of `args`, which must stay unchanged until execv.
  for (std::string& a : args) argvOut.push_back(a.data());
  argvOut.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec drops the child's copy of the write end; if the compiler kept it, its input
  // would never end. The copy that dup2 makes on standard input does not carry the flag and stays
  // open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("quenthal-cl: pipe");
    return 2;
  }
  // A compiler that quits early then makes the write fail with EPIPE, which writeAll takes as its
  // end, instead of killing this process before it can collect the status.
  std::signal(SIGPIPE, SIG_IGN);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("quenthal-cl: fork");
    return 2;
  }
  if (child == 0) {
    dup2(pipeFds[0], STDIN_FILENO);
    execv(argvOut[0], argvOut.data());
    std::fprintf(stderr, "quenthal-cl: cannot run %s: %s\n", argvOut[0], std::strerror(errno));
    _exit(127);
  }
  ::close(pipeFds[0]);
  // The parent's read end must be closed by now, or a write to a full pipe could block for good
  // after the compiler has gone. The write end is closed before the wait, since the compiler reads
  // until its input ends.
  writeAll(pipeFds[1], translated);
  ::close(pipeFds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The compiler's own exit status is passed on, as is 127 when execv failed; an end by a signal
  // becomes 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace clstep

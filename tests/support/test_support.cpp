/*
 * Connects the tests with the system: text encodings, files, scratch folders, environment
 * variables, child programs and the paths set by the build. The run overload that takes an input
 * text wraps it in a RunSetup for the other one, which forks the program, serves its pipes until
 * both outputs end and then collects the exit status. ScratchDir and ScopedEnv undo their effect
 * in their destructors, so it lasts as long as the object. standardCpp stands apart and only
 * rewrites text.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

// The lead byte alone fixes the length, and the input has to be valid UTF-8, as errors are not
// reported. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
std::u16string utf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    // Code points from 0x10000 take two units: U+1F600 leaves 0xF600, whose upper bits 0x3D give
    // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string utf16le(std::string_view utf8, bool withMark) {
  std::string out = withMark ? std::string("\xFF\xFE") : std::string();
  // The low byte goes first whatever the host's byte order: U+20AC becomes AC 20.
  for (char16_t u : utf16(utf8)) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "quenthal-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code, remove_all does not throw on file errors; an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv can invalidate getenv's pointer. nullopt records a
    // variable that was not set, as opposed to an empty one.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // Going backwards matters when a name is given twice: with A at 0, then set to 1 and 2, the
  // saved values are 0 and 1, and 0 must be restored last.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
    else unsetenv(it->first.c_str());
  }
}

RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder, std::string_view input) {
  RunSetup setup;
  setup.input = input;
  return run(program, args, folder, setup);
}

RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder, const RunSetup& setup) {
  std::string_view input = setup.input;
  std::vector<std::string> environment = setup.environment.value_or(std::vector<std::string>());
  std::vector<char*> envp;
  // The pointers lead into the strings of environment, which must not change or go away before
  // exec. argv below depends on argvStrings in the same way.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  int in[2], out[2], err[2];
  // O_CLOEXEC closes these ends at exec, while the dup2 copies on 0, 1 and 2 stay open. A child
  // that kept in[1] would not see the end of its own input.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::vector<std::string> argvStrings{program.string()};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!setup.stdoutPath.empty()) {
      // Opened before chdir, so a relative stdoutPath counts from the caller's folder. The file
      // takes the place of the pipe, and result.out stays empty.
      int fd = open(setup.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    }
    if (setup.fileSizeLimit != 0) {
      rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // A relative program path is looked up from this folder, because exec comes after the change.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // A given environment replaces the inherited one entirely, even when its list is empty.
    if (setup.environment)
      execve(argv[0], argv.data(), envp.data());
    else
      execv(argv[0], argv.data());
    // Reached only when exec fails. _exit leaves the exit handlers and stdio buffers copied from
    // the test process alone.
    _exit(127);
  }
  // The parent must drop the child's ends, since out and err report their end only after the last
  // writer has closed.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a child that has closed its input then returns an error instead of killing the test
  // process. The setting stays in force after run returns.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  size_t written = 0;
  if (input.empty()) close(in[1]);
  bool inOpen = !input.empty(), outOpen = true, errOpen = true;
  // Only the outputs decide when the loop ends, so a child may finish without reading all its
  // input.
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    int outAt = -1, errAt = -1, inAt = -1;
    // Closed pipes are left out of fds and keep the index -1: with out closed and err open, errAt
    // is 0.
    if (outOpen) fds[outAt = n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[errAt = n++] = {err[0], POLLIN, 0};
    if (inOpen) fds[inAt = n++] = {in[1], POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[65536];
    auto drain = [&](int at, int fd, std::string& into, bool& open) {
      // POLLHUP counts too, because a finished pipe may report it without POLLIN; the read then
      // returns 0 and closes the stream. Otherwise poll would keep returning at once.
      if (at < 0 || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got <= 0)
        open = false;
      else
        into.append(buf, static_cast<size_t>(got));
    };
    drain(outAt, out[0], result.out, outOpen);
    drain(errAt, err[0], result.err, errOpen);
    if (inAt >= 0 && (fds[inAt].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in[1], input.data() + written, input.size() - written);
      // An error means the child no longer reads, and the rest of the input is dropped. Closing
      // in[1] tells the child that its input has ended.
      if (put <= 0 || (written += static_cast<size_t>(put)) == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A signal is reported as shells do it: SIGKILL, number 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::filesystem::path quenthalExe() { return QUENTHAL_EXE; }

// The folder macros must be relative, as operator/ drops the prefix before an absolute path.
Layout layoutUnder(const std::filesystem::path& prefix) {
  return {prefix / QUENTHAL_BIN_DIR / "quenthal", prefix / QUENTHAL_HELPER_DIR / "quenthal-cl",
          prefix / QUENTHAL_RUNTIME_DIR / "quenthal-runtime.o"};
}

std::filesystem::path buildDir() { return QUENTHAL_BUILD_DIR; }
std::filesystem::path testsDir() { return QUENTHAL_TESTS_DIR; }

// Rewrites, line by line, the constructs that a standard compiler would not take, and passes other
// lines through unchanged.
std::string standardCpp(std::string_view acpp) {
  constexpr std::string_view kWindows = "#include <windows.h>";
  constexpr std::string_view kTableHead = "::f* ";
  constexpr std::string_view kEntries = "    static f c[] = { ";
  constexpr std::string_view kOperatorBody = "    return _=";
  std::string out;
  out.reserve(acpp.size() + acpp.size() / 8);
  std::string cls;  // the class of the func_ table being read
  while (!acpp.empty()) {
    size_t end = acpp.find('\n');
    std::string_view line = acpp.substr(0, end == std::string_view::npos ? acpp.size() : end + 1);
    acpp.remove_prefix(line.size());
    if (line.starts_with(kWindows)) {
      // The rest of the line, with its line feed, is kept, so later lines keep their numbers.
      out += line.substr(kWindows.size());
      continue;
    }
    size_t head = line.find(kTableHead);
    // Fits a definition such as "C::f* C::func_A()" and sets cls to "C"; the declaration "f*
    // func_A();" has no "::f* ".
    if (head != std::string_view::npos && line.find("::func_", head) != std::string_view::npos) {
      cls = std::string(line.substr(0, head));
      out += line;
      continue;
    }
    if (!cls.empty() && line.starts_with(kEntries)) {
      out += kEntries;
      std::string_view entries = line.substr(kEntries.size());
      // Standard C++ forms a member pointer only from & and a qualified name, so "func_A,0"
      // becomes "&C::func_A,0". The search resumes behind each "func_" and does not see the
      // inserted text.
      for (size_t at; (at = entries.find("func_")) != std::string_view::npos;) {
        out += entries.substr(0, at);
        out += "&" + cls + "::";
        out += "func_";
        entries.remove_prefix(at + 5);
      }
      out += entries;
      cls.clear();
      continue;
    }
    if (line.starts_with(kOperatorBody)) {
      std::string text(line);
      // "--" would be read as a decrement, so "lv[0]--5" becomes "lv[0]- -5". The search goes on
      // behind the three characters "- -".
      for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 3)) text.insert(at + 1, " ");
      out += text;
      continue;
    }
    out += line;
  }
  return out;
}

}  // namespace testing_support

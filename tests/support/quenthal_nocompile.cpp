// QUENTHAL with the compile step replaced by a marker line, for the tests
// that look at A.CPP, the console and the exit status only. Options that
// only tests use come first, before QUENTHAL's own arguments:
//   --fail-writes-after N CODE  the writes after the first N fail with CODE
//   --file-size-limit BYTES     files cannot grow beyond BYTES (EFBIG)
//   --tmpfs BYTES DIR           run in a fresh tmpfs of BYTES mounted on DIR;
//                               exits 77 when the machine does not allow it
//   --memory-limit BYTES        RLIMIT_AS: allocations beyond it fail
//   --stream-limit BYTES        a source read from a pipe or device may
//                               hold at most BYTES (EFBIG beyond)
//   --keep-host DIR             copies the host program's units (u0.cpp,
//                               u1.cpp, ...) into the folder DIR
//   --stating-tables            the host program has its STATINGs as tables
//                               wherever they would be functions of their own
//   --peak-memory FILE          writes the peak resident size in KiB to FILE
//                               (VmHWM: unlike ru_maxrss, it does not count
//                               the test process that forked us)
//   --draws=N,N,...             the numbers that the random draws return, in
//                               order. Without it there are none: a draw
//                               beyond the list, or a number left over, is
//                               reported and ends the run with status 3, so
//                               every run checks how many draws were made.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "platform/platform.h"

namespace {

constexpr int kNotPossible = 77;

bool writeText(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A mount namespace of our own (in a user namespace when not privileged),
// so that the mount is gone when the process ends.
bool mountTmpfs(const std::string& bytes, const char* dir) {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", dir, "tmpfs", 0, ("size=" + bytes).c_str()) == 0 && chdir(dir) == 0;
}

void writePeakMemory(const char* path) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  if (std::FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%ld\n", kib);
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const char* peakMemoryFile = nullptr;
  std::string keepHost;
  bool tables = false;
  constexpr std::string_view kDraws = "--draws=";
  std::vector<int> draws;
  for (; first < argc; ++first) {
    std::string option = argv[first];
    if (option.starts_with(kDraws)) {
      std::string list = option.substr(kDraws.size());
      for (size_t at = 0; at < list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        draws.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
    } else if (option == "--fail-writes-after" && first + 2 < argc) {
      platform::failWritesAfter(std::atoi(argv[first + 1]), std::atoi(argv[first + 2]));
      first += 2;
    } else if (option == "--file-size-limit" && first + 1 < argc) {
      rlim_t bytes = std::strtoull(argv[++first], nullptr, 10);
      rlimit limit{bytes, bytes};
      std::signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNotPossible;
    } else if (option == "--tmpfs" && first + 2 < argc) {
      if (!mountTmpfs(argv[first + 1], argv[first + 2])) return kNotPossible;
      first += 2;
    } else if (option == "--memory-limit" && first + 1 < argc) {
      rlim_t bytes = std::strtoull(argv[++first], nullptr, 10);
      rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) return kNotPossible;
    } else if (option == "--stream-limit" && first + 1 < argc) {
      platform::limitStreamsTo(static_cast<uint32_t>(std::strtoul(argv[++first], nullptr, 10)));
    } else if (option == "--keep-host" && first + 1 < argc) {
      keepHost = argv[++first];
    } else if (option == "--stating-tables") {
      tables = true;
    } else if (option == "--peak-memory" && first + 1 < argc) {
      peakMemoryFile = argv[++first];
    } else {
      break;
    }
  }
  // QUENTHAL sees its own name, then its arguments.
  argv[first - 1] = argv[0];
  size_t next = 0;
  size_t beyond = 0;
  driver::Hooks hooks;
  hooks.statingTables = tables;
  hooks.drawRandom = [&] {
    if (next < draws.size()) return draws[next++];
    ++beyond;
    return 0;
  };
  hooks.compileStep = [&](const std::string& folder) {
    std::fputs("(compile step)\n", stdout);
    // The host program's units, for the tests to read or build.
    if (!keepHost.empty()) {
      for (size_t unit = 0;; ++unit) {
        std::string name = "/u" + std::to_string(unit) + ".cpp";
        std::ifstream in(folder + name, std::ios::binary);
        if (!in) break;
        std::ofstream out(keepHost + name, std::ios::binary);
        out << in.rdbuf();
      }
    }
    return 0;
  };
  int status = driver::runQuenthal(argc - first + 1, argv + first - 1, hooks);
  if (peakMemoryFile) writePeakMemory(peakMemoryFile);
  if (beyond != 0 || next != draws.size()) {
    std::fprintf(stderr, "quenthal-nocompile: %zu draws made, %zu given\n", next + beyond,
                 draws.size());
    return 3;
  }
  return status;
}

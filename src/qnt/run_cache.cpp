#include "qnt/run_cache.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "build_config.h"
#include "driver/build_step.h"
#include "driver/driver.h"
#include "qnt/digest.h"

namespace qnt {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kProgram = "program";
constexpr std::string_view kDigest = "digest";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A file's name (links resolved), size and time of change: a rebuilt or
// upgraded tool changes them.
std::string fileStamp(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return "missing " + path.string();
  auto size = fs::file_size(real, error);
  auto time = fs::last_write_time(real, error).time_since_epoch().count();
  return real.string() + " " + std::to_string(size) + " " + std::to_string(time);
}

// The host compiler as the build runner would find it.
fs::path hostCompiler() {
  std::string named = environment("QUENTHAL_CXX");
  if (named.empty()) named = QUENTHAL_HOST_CXX;
  if (named.find('/') != std::string::npos) return named;
  std::stringstream path(environment("PATH"));
  for (std::string folder; std::getline(path, folder, ':');) {
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / named;
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return named;
}

bool ownerOnly(const fs::path& folder) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(folder, error);
  if (error || status.type() != fs::file_type::directory) return false;
  return (status.permissions() & (fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

bool makeOwnFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::create_directory(folder, error))
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return !error && ownerOnly(folder);
}

}  // namespace

std::optional<std::string> readBytes(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

std::string cacheFolder() {
  fs::path base = environment("XDG_CACHE_HOME");
  if (!base.is_absolute()) {
    fs::path home = environment("HOME");
    if (!home.is_absolute()) return {};
    base = home / ".cache";
  }
  std::error_code error;
  fs::create_directories(base, error);
  // Every program of ours in it runs: a folder that others may write into
  // would let them choose what runs.
  if (!makeOwnFolder(base / "quenthal") || !makeOwnFolder(base / "quenthal" / "run")) return {};
  return (base / "quenthal" / "run").string();
}

std::string toolchainStamp() {
  std::string stamp = "quenthal run cache 1\n";
  stamp += std::string(driver::version()) + "\n";
  std::error_code error;
  stamp += fileStamp(fs::read_symlink("/proc/self/exe", error)) + "\n";
  std::string runner = driver::buildRunnerPath();
  stamp += fileStamp(runner) + "\n";
  stamp += fileStamp(fs::path(runner).parent_path() / QUENTHAL_RUNTIME_FROM_COMPILE_STEP) + "\n";
  stamp += fileStamp(hostCompiler()) + "\n";
  for (const char* name : {"QUENTHAL_CXX", "QUENTHAL_CXXFLAGS", "QUENTHAL_LDFLAGS"})
    stamp += std::string(name) + "=" + environment(name) + "\n";
  return stamp;
}

std::string cacheKey(std::string_view stamp, std::string_view source) {
  Digest digest;
  digest.addField(stamp);
  digest.addField(source);
  return digest.hex();
}

std::optional<std::string> cachedProgram(const std::string& folder, const std::string& key) {
  fs::path entry = fs::path(folder) / key;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(entry, error))) return std::nullopt;
  std::optional<std::string> expected = readBytes((entry / kDigest).string());
  std::optional<std::string> program = readBytes((entry / kProgram).string());
  if (ownerOnly(entry) && expected && program && *expected == digestOf(*program) + "\n")
    return (entry / kProgram).string();
  // Damaged: moved aside whole (a rename is one step, which no other run
  // sees half done), then taken away.
  // A name of its own: rand() is unseeded here and gives every run the same,
  // which a leftover of an earlier run would hold for ever.
  static std::random_device seed;
  fs::path aside = fs::path(folder) / ("damaged." + key + "." + std::to_string(seed()) + std::to_string(seed()));
  fs::rename(entry, aside, error);
  if (!error) fs::remove_all(aside, error);
  return std::nullopt;
}

bool storeProgram(const std::string& folder, const std::string& key, const std::string& buildFolder,
                  const std::string& built) {
  fs::path build = buildFolder;
  std::optional<std::string> program = readBytes(built);
  if (!program) return false;
  std::error_code error;
  // Only the program and its digest go into the entry.
  for (const fs::directory_entry& file : fs::directory_iterator(build, error))
    if (file.path() != fs::path(built)) fs::remove_all(file.path(), error);
  fs::rename(built, build / kProgram, error);
  if (error) return false;
  {
    std::ofstream digest(build / kDigest, std::ios::binary);
    digest << digestOf(*program) << "\n";
    if (!digest.flush()) return false;
  }
  fs::permissions(build, fs::perms::owner_all, fs::perm_options::replace, error);
  fs::rename(build, fs::path(folder) / key, error);
  if (!error) return true;
  // Another run put it there first.
  return cachedProgram(folder, key).has_value();
}

}  // namespace qnt

#include "build_runner/build_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "build_config.h"
#include "build_runner/runner_messages.h"
#include "platform/build_settings.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/jobs.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/text.h"
#include "target/program_facts.h"

namespace build_runner {
namespace {

namespace m = messages;

std::string unitName(size_t unit) { return "u" + std::to_string(unit); }

// The program as the link writes it, in the units' folder, where nobody
// else may reach it; put in place from there.
constexpr std::string_view kLinked = "a.linked";
constexpr std::string_view kLinkErrors = "link.err";

void tell(std::string_view format, std::initializer_list<platform::FormatArg> args) {
  platform::errorWrite(platform::formatMessage(format, args));
}

std::string reason(int code) { return std::strerror(code); }

// A program named without a slash, looked up in the absolute entries of
// PATH (the jobs start by path, never by a search that could end in the
// working folder); not found, its name, which then fails to start.
std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string found = platform::findInPath(name);
  return found.empty() ? name : found;
}

struct Step {
  std::string what;     // "the compile of u0.cpp", "the link"
  std::string program;  // the program it starts
  std::string words;    // what it wrote on standard error
  platform::JobEnd end;
  bool failed() const { return end.status != 0; }
};

// Under so little room a compile or a link that fails has most likely
// failed to write: its words, if any, then name files the user never made,
// or are cut short, as its error file lies in the same full folder.
constexpr long long kNearlyFull = 1024 * 1024;

bool temporaryFull(const Step& step, const platform::Folder& folder) {
  if (step.words.find(std::strerror(ENOSPC)) != std::string::npos) return true;
  long long free = platform::freeBytesIn(folder);
  return free >= 0 && free < kNearlyFull;
}

// A failed step told in our words where its own say nothing, or would
// speak of files the user never made; the compiler's own words otherwise.
void tellFailure(const Step& step, const platform::Folder& folder) {
  if (step.end.startError == ENOSPC) {
    // Not even its error file could be made.
    tell(m::kTemporaryFull, {step.what, platform::temporaryBase()});
  } else if (step.end.startError != 0) {
    tell(m::kCannotRun, {step.program, reason(step.end.startError)});
  } else if (step.end.signal != 0) {
    std::string name = platform::signalName(step.end.signal);
    tell(platform::isOutrightKill(step.end.signal) ? m::kKilledForMemory : m::kKilled, {step.what, name});
  } else if (temporaryFull(step, folder)) {
    tell(m::kTemporaryFull, {step.what, platform::temporaryBase()});
    // A nearly full folder may still have seen a real error: its words,
    // whatever is left of them, follow ours.
    if (step.words.find(std::strerror(ENOSPC)) == std::string::npos) platform::errorWrite(step.words);
  } else if (step.words.empty()) {
    tell(m::kFailedSilently, {step.what, std::to_string(step.end.status)});
  } else {
    platform::errorWrite(step.words);
  }
}

struct Outcome {
  int status = 0;
  int stop = 0;  // the stop signal that ended it, or 0
};

class Build {
 public:
  Build(const platform::Folder& folder, size_t units, const std::vector<std::string>& environment,
        const BuildSettings& settings)
      : folder_(folder), units_(units), environment_(environment), settings_(settings) {}

  Outcome run() {
    std::vector<Step> steps;
    if (oneCall()) {
      platform::Job job{compileAndLinkArguments(unitName(0) + ".cpp", std::string(kLinked), firstLink(0)),
                        unitName(0) + ".err"};
      job.argv[0] = programPath(job.argv[0]);
      if (int stop = runSteps({job}, 1, steps)) return {0, stop};
      // A full temporary folder fails the two apart as well: told at once.
      if (!steps[0].failed() || steps[0].end.startError != 0 || temporaryFull(steps[0], folder_))
        return {told(steps), 0};
      // Its words, about a compile or a link, are dropped: the two apart
      // tell which failed, as for any other program.
      platform::removeFileIn(folder_, std::string(kLinked));
    }
    return compileThenLink(steps);
  }

  // What the build wrote into the folder beside the units.
  void removeBuildFiles() {
    for (size_t u = 0; u < units_; ++u)
      for (const char* end : {".o", ".err"}) platform::removeFileIn(folder_, unitName(u) + end);
    platform::removeFileIn(folder_, std::string(kLinkErrors));
  }

  void restoreSignals() { pool_.restore(); }

 private:
  // A launcher (ccache, distcc) takes compiles alone, so it gets them apart.
  bool oneCall() const {
    if (units_ != 1 || !settings_.launcher.empty()) return false;
    long long bytes = platform::fileBytesIn(folder_, unitName(0) + ".cpp");
    return bytes >= 0 && bytes < kOneCallBelow;
  }

  Outcome compileThenLink(std::vector<Step>& steps) {
    std::vector<platform::Job> compiles;
    std::vector<std::string> objects;
    for (size_t u = 0; u < units_; ++u) {
      // Relative names in the folder: the cache key of a launcher such as
      // ccache must not hold the folder's name, which changes every run.
      std::string name = unitName(u);
      platform::Job job{settings_.launcher, name + ".err"};
      for (std::string& arg : compileArguments(name + ".cpp", name + ".o")) job.argv.push_back(std::move(arg));
      job.argv[0] = programPath(job.argv[0]);
      compiles.push_back(std::move(job));
      objects.push_back(name + ".o");
    }
    if (int stop = runSteps(compiles, settings_.jobs, steps)) return {0, stop};
    if (int status = told(steps)) return {status, 0};

    // The link runs where the compiles ran, on names in that folder: no
    // program of the working folder is found, and no folder's name is read
    // as an option.
    long long bytes = 0;
    for (const std::string& object : objects) bytes += std::max(0ll, platform::fileBytesIn(folder_, object));
    LinkChoice first = firstLink(bytes);
    platform::Job link{linkArguments(objects, std::string(kLinked), first), std::string(kLinkErrors)};
    link.argv[0] = programPath(link.argv[0]);
    if (int stop = runSteps({link}, 1, steps)) return {0, stop};
    if (first != LinkChoice{} && steps[0].failed() && steps[0].end.startError == 0) {
      // The chosen linker may die where the default one does not (a thread
      // for each processor under a memory limit, a write past a file-size
      // limit), and a lean link may lack what the whole one brings: its
      // words, a crash dump or a missing symbol, are dropped, and the
      // compiler's whole default link tries.
      platform::removeFileIn(folder_, std::string(kLinked));
      link.argv = linkArguments(objects, std::string(kLinked), LinkChoice{});
      link.argv[0] = programPath(link.argv[0]);
      if (int stop = runSteps({link}, 1, steps)) return {0, stop};
    }
    return {told(steps), 0};
  }

  // Runs the jobs; `steps` gets how each went. Gives the stop signal that
  // ended them early, or 0.
  int runSteps(const std::vector<platform::Job>& jobs, size_t limit, std::vector<Step>& steps) {
    std::vector<platform::JobEnd> ends;
    int stop = pool_.run(jobs, folder_, environment_, limit, ends);
    steps.clear();
    for (size_t j = 0; j < jobs.size() && stop == 0; ++j) {
      bool isLink = jobs[j].errorFile == kLinkErrors;
      std::string what = isLink ? std::string(m::kTheLink)
                                : platform::formatMessage(m::kTheCompileOf, {unitName(j) + ".cpp"});
      steps.push_back({what, jobs[j].argv[0], platform::readFileIn(folder_, jobs[j].errorFile), ends[j]});
    }
    return stop;
  }

  // Tells what the steps say, in their order; gives the exit status of the
  // first that failed, or 0.
  int told(const std::vector<Step>& steps) {
    unsigned long long limit = platform::fileSizeLimit();
    int status = 0;
    for (const Step& step : steps) {
      if (!step.failed()) {
        platform::errorWrite(step.words);
        continue;
      }
      if (status == 0) status = step.end.startError != 0 ? 127 : step.end.status > 0 ? step.end.status : 1;
      // Under a file-size limit the failure is most likely a file that
      // could not be written past it: said in our words alone.
      if (limit == 0 || step.end.startError != 0) tellFailure(step, folder_);
    }
    if (status != 0 && limit != 0) tell(m::kFileSizeLimit, {std::to_string(limit)});
    return status;
  }

  const platform::Folder& folder_;
  size_t units_;
  const std::vector<std::string>& environment_;
  const BuildSettings& settings_;
  platform::JobPool pool_;
};

}  // namespace

std::vector<std::string> parseLauncher(std::string_view text) {
  std::vector<std::string> items;
  while (true) {
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

std::optional<BuildSettings> readSettings() {
  std::optional<platform::BuildCounts> counts = platform::readBuildCounts("quenthal-cl");
  if (!counts) return std::nullopt;
  BuildSettings settings;
  settings.jobs = counts->jobs;
  // Set, even to nothing, the variable overrides the configured launcher.
  const char* launcher = std::getenv("QUENTHAL_CXX_LAUNCHER");
  settings.launcher = parseLauncher(launcher ? launcher : QUENTHAL_CXX_LAUNCHER);
  if (settings.launcher.empty()) return settings;
  std::string& program = settings.launcher[0];
  if (program.find('/') == std::string::npos) {
    program = programPath(program);
  } else if (program[0] != '/') {
    // The compiles run in the units' folder: a relative path means the
    // working folder, where the user named it.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(program, error);
    if (!error) program = absolute.string();
  }
  return settings;
}

size_t unitsIn(const platform::Folder& folder) {
  size_t units = 0;
  while (platform::isRegularFileIn(folder, unitName(units) + ".cpp")) ++units;
  return units;
}

// No -fwrapv: the host program wraps the language's arithmetic itself.
// -pipe: the assembly goes to the assembler through a pipe, not a file.
// -fno-exceptions -fno-rtti: the host program throws nothing and asks no
// type; the compiler then has less to make of each function.
std::vector<std::string> hostFlags() { return {"-O2", "-w", "-pipe", "-fno-exceptions", "-fno-rtti"}; }

std::string hostCompiler() {
  const char* named = std::getenv("QUENTHAL_CXX");
  if (named == nullptr || *named == '\0') return QUENTHAL_HOST_CXX;
  // The jobs run in the units' folder: a relative path means the working
  // folder, where the user named it. A bare name is looked up in PATH.
  std::string compiler = named;
  if (compiler.find('/') != std::string::npos && compiler[0] != '/') {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(compiler, error);
    if (!error) compiler = absolute.string();
  }
  return compiler;
}

std::vector<std::string> environmentFlags(const char* name) {
  std::vector<std::string> flags;
  const char* value = std::getenv(name);
  std::istringstream words(value ? value : "");
  for (std::string word; words >> word;) flags.push_back(word);
  return flags;
}

std::string fastLinker() {
  if (!platform::findInPath("ld.mold").empty()) return "-fuse-ld=mold";
  if (!platform::findInPath("ld.lld").empty()) return "-fuse-ld=lld";
  return QUENTHAL_FAST_LINKER;
}

std::string smallLinker() { return platform::findInPath("ld.gold").empty() ? "" : "-fuse-ld=gold"; }

LinkChoice firstLink(long long objectBytes) {
  LinkChoice choice;
  choice.linker = objectBytes >= kFastLinkFrom ? fastLinker() : smallLinker();
  choice.lean = environmentFlags("QUENTHAL_CXXFLAGS").empty() && environmentFlags("QUENTHAL_LDFLAGS").empty();
  return choice;
}

std::vector<std::string> compileArguments(const std::string& unit, const std::string& object) {
  std::vector<std::string> args{hostCompiler()};
  for (std::string& flag : hostFlags()) args.push_back(std::move(flag));
  for (std::string& flag : environmentFlags("QUENTHAL_CXXFLAGS")) args.push_back(std::move(flag));
  if (unit == "-") args.insert(args.end(), {"-x", "c++"});
  args.insert(args.end(), {"-c", unit, "-o", object});
  return args;
}

namespace {

// The link's part of a command line, after the compiler and what it
// compiles with: the linker, the user's flags, `inputs` and the libraries.
void addLinkArguments(std::vector<std::string>& args, const std::vector<std::string>& inputs,
                      const std::string& output, const LinkChoice& choice) {
  if (!choice.linker.empty()) args.push_back(choice.linker);
  if (choice.lean) args.push_back("-nodefaultlibs");
  for (const char* name : {"QUENTHAL_CXXFLAGS", "QUENTHAL_LDFLAGS"})
    for (std::string& flag : environmentFlags(name)) args.push_back(std::move(flag));
  args.insert(args.end(), inputs.begin(), inputs.end());
  args.push_back(runtimeObject());
  if (choice.lean) args.insert(args.end(), {"-lc", "-lgcc"});
  args.insert(args.end(), {"-o", output});
}

}  // namespace

std::vector<std::string> compileAndLinkArguments(const std::string& unit, const std::string& output,
                                                 const LinkChoice& choice) {
  std::vector<std::string> args{hostCompiler()};
  for (std::string& flag : hostFlags()) args.push_back(std::move(flag));
  addLinkArguments(args, {unit}, output, choice);
  return args;
}

std::vector<std::string> linkArguments(const std::vector<std::string>& objects, const std::string& output,
                                       const LinkChoice& choice) {
  std::vector<std::string> args{hostCompiler()};
  addLinkArguments(args, objects, output, choice);
  return args;
}

// The project's own program runtime, which quenthal-cl links into every
// program, where the install layout puts it relative to quenthal-cl; empty
// when the running executable's folder is not known.
std::string runtimeObject() {
  std::string folder = platform::executableFolder();
  if (folder.empty()) return folder;
  return folder + "/" + QUENTHAL_RUNTIME_FROM_COMPILE_STEP;
}

int run(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    platform::errorWrite(m::kUsage);
    return 2;
  }
  std::string name = argv[1];
  std::string given = argc == 3 ? argv[2] : "";
  // Opened once: from here on the units' folder is reached through this
  // descriptor, whatever becomes of its name.
  platform::Folder folder = platform::openFolder(name);
  if (!folder.isOpen()) {
    tell(m::kNoFolder, {name, reason(platform::lastError())});
    return 2;
  }
  size_t units = unitsIn(folder);
  if (units == 0) {
    tell(m::kNoUnit, {name});
    return 2;
  }
  if (runtimeObject().empty()) {
    platform::errorWrite(m::kNoRuntime);
    return 2;
  }
  std::optional<BuildSettings> settings = readSettings();
  if (!settings) return 2;

  // The compiles run in process groups of their own, which an interruption
  // stops whole; quenthal says that it was interrupted. Away from the
  // terminal's foreground group, their messages must still reach the
  // terminal, under "stty tostop" too.
  platform::stopOnInterrupt(nullptr);
  // Should quenthal be killed, nothing else takes its folder away.
  platform::removeFolderWhenOrphaned(folder.descriptor());
  platform::ignoreTerminalOutputStop();
  const std::string output(target::kProgramName);
  platform::TemporaryFile temporary(output, given);
  if (temporary.path().empty()) {
    tell(m::kNoTemporary, {output, reason(platform::lastError())});
    return 2;
  }
  std::vector<std::string> environment = platform::compilerEnvironment(
      platform::processEnvironment(), settings->launcher.empty() ? "" : settings->launcher[0]);
  Build build(folder, units, environment, *settings);
  Outcome outcome = build.run();
  build.removeBuildFiles();
  if (outcome.stop != 0 || outcome.status != 0) {
    platform::removeFileIn(folder, std::string(kLinked));
    if (outcome.stop != 0) {
      // Raised again with the handler that was there before, which takes
      // away what else is half made and ends the process by the signal.
      build.restoreSignals();
      return platform::raiseAgain(outcome.stop);
    }
    return outcome.status;
  }
  if (platform::putProgramInPlace(folder, std::string(kLinked), temporary, output)) return 0;
  tell(m::kNotInPlace, {output, reason(platform::lastError())});
  platform::removeFileIn(folder, std::string(kLinked));
  return 1;
}

}  // namespace build_runner

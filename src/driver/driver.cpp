#include "driver/driver.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "build_config.h"
#include "codegen/generator.h"
#include "codegen/host_program.h"
#include "driver/build_step.h"
#include "driver/encoding_hint.h"
#include "driver/file_failures.h"
#include "frontend/analysis.h"
#include "frontend/diagnostics.h"
#include "frontend/messages.h"
#include "frontend/parser.h"
#include "frontend/source_check.h"
#include "platform/build_settings.h"
#include "platform/console.h"
#include "platform/folder.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/text.h"

namespace driver {
namespace {

constexpr std::string_view kCheerOption = "/O";
constexpr std::string_view kUsage = "USAGE: QUENTHAL [/O] FILENAME";
constexpr std::string_view kOpenError = "ERROR %d, unable to open file '%s'\n";
constexpr std::string_view kReadError = "ERROR %d, unable to read file '%s'\n";
constexpr std::string_view kNotUtf16 = "ERROR %d, '%s' is not UTF-16LE encoded\n";
constexpr std::string_view kNoMemory = "ERROR %d, not enough memory\n";
// The byte-order mark of UTF-16LE, which every source begins with.
constexpr std::string_view kMark = "\xFF\xFE";

// The file name, or a text that holds it, as the source's text is shown:
// on a terminal its control characters as their pictures or escapes, so
// that a name cannot drive the terminal; elsewhere the very bytes.
std::string shown(const std::string& text, bool terminal) {
  return terminal ? platform::withControlsShown(text) : text;
}

bool fail(std::string_view format, const std::string& fileName) {
  int code = platform::lastError();
  platform::consoleWrite(platform::formatMessage(format, {code, shown(fileName, platform::consoleIsTerminal())}));
  return false;
}

// The console's load error, and on standard error the file and its cause.
bool failLoad(std::string_view format, const std::string& fileName, bool opening) {
  int code = platform::lastError();
  fail(format, fileName);
  platform::errorWrite(shown(sourceFailureText(fileName, code, opening), platform::errorIsTerminal()));
  return false;
}

// The loaded source. The file stays held, shared with other runs that read
// it, and kept unwritten until the run ends, so that neither A.CPP nor the
// program of this run or another can take its place.
struct Source {
  struct Release {
    size_t bytes;
    void operator()(char16_t* units) const { platform::releaseBlock(units, bytes); }
  };
  platform::File file;
  std::optional<platform::KeepUnwritten> kept;
  std::unique_ptr<char16_t[], Release> buffer;
  std::u16string_view text;  // the units after the mark
  // An odd last byte, which belongs to no unit: the end was cut off.
  std::optional<unsigned char> cutOffByte;
};

// The "not UTF-16LE encoded" error, and on standard error what the bytes
// look like instead and how to convert them.
bool failNotUtf16(const std::string& fileName, std::string_view bytes, bool isStream) {
  fail(kNotUtf16, fileName);
  platform::errorWrite(shown(encodingHint(fileName, bytes, isStream), platform::errorIsTerminal()));
  return false;
}

// Opens and reads the file and checks its mark; false once the failure has
// been reported.
bool loadSource(const std::string& fileName, Source& source) {
  source.file = platform::openForReading(fileName);
  platform::File& file = source.file;
  if (!file.isOpen()) return failLoad(kOpenError, fileName, true);
  source.kept.emplace(file.id());

  // The bytes are read straight into 16-bit units, so that the text needs no
  // copy of its own: behind the mark they are the units in little-endian
  // order. Without memory for the whole file the load counts as a failed read.
  // Read, not mapped: the model and every writer hold views into the text,
  // and a mapped file that an editor rewrites or cuts short in place as the
  // run goes on would change under them, or end the run by SIGBUS.
  void* block = nullptr;
  size_t blockBytes = 0;
  uint32_t read = 0;
  if (!platform::readWhole(file, block, blockBytes, read, kMark)) return failLoad(kReadError, fileName, false);
  source.buffer = {static_cast<char16_t*>(block), Source::Release{blockBytes}};
  bool isStream = platform::isStream(file);

  std::string_view bytes(reinterpret_cast<const char*>(source.buffer.get()), read);
  if (!bytes.starts_with(kMark)) return failNotUtf16(fileName, bytes, isStream);

  // The units after the mark; an odd last byte belongs to none.
  size_t length = (read - 2) / 2;
  if (read % 2 != 0) source.cutOffByte = static_cast<unsigned char>(bytes[read - 1]);
  char16_t* text = source.buffer.get() + 1;
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>((text[i] << 8) | (text[i] >> 8));
  source.text = std::u16string_view(text, length);
  return true;
}

// Standard output that could not be written is told last, on standard
// error, and fails the run: its caller would otherwise take a lost report
// for a whole one.
int withOutputFailure(int status) {
  platform::consoleFlush();
  int code = platform::consoleOutputError();
  if (code == 0) return status;
  platform::errorWrite(std::string("quenthal: cannot write to standard output: ") + std::strerror(code) + "\n");
  return 1;
}

constexpr std::string_view kHelp =
    "USAGE: QUENTHAL [/O] FILENAME\n"
    "\n"
    "Compiles FILENAME, a UTF-16LE source with its mark, into A.CPP and the\n"
    "program a in the working folder. /O adds the cheer lines.\n"
    "  quenthal --version   shows the version\n"
    "  qnt --help           runs, builds, checks and converts sources\n"
    "See quenthal(1) and qnt(1).\n";

bool isOwnOption(std::string_view argument, std::string_view option) {
  if (argument != option) return false;
  std::error_code error;
  return !std::filesystem::exists(std::filesystem::symlink_status(std::string(argument), error));
}

}  // namespace

int runQuenthal(int argc, char** argv, const Hooks& hooks) {
  platform::openStandardStreams();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  platform::ignoreFileSizeSignal();
  platform::stopOnInterrupt("quenthal");
  bool cheerLinesEnabled = false;
  const char* fileName = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == kCheerOption)
      cheerLinesEnabled = true;
    else
      fileName = argv[i];
  }
  if (fileName == nullptr) {
    platform::consoleWrite(kUsage);
    return withOutputFailure(0);
  }
  // Every other argument is a file name: these two only where no file has
  // that name.
  if (isOwnOption(fileName, "--help")) {
    platform::consoleWrite(kHelp);
    return withOutputFailure(0);
  }
  if (isOwnOption(fileName, "--version")) {
    platform::consoleWrite("quenthal " + std::string(version()) + "\n");
    return withOutputFailure(0);
  }
  int status = 1;
  try {
    status = compileFile(fileName, cheerLinesEnabled, hooks);
  } catch (const std::bad_alloc&) {
    // The model or the generation ran out of memory: told, not a crash. The
    // files are closed on the way out, and nothing is compiled.
    platform::setLastError(ENOMEM);
    platform::consoleWrite(platform::formatMessage(kNoMemory, {platform::lastError()}));
  }
  return withOutputFailure(status);
}

int compileFile(const std::string& fileName, bool cheerLinesEnabled, const Hooks& hooks) {
  CompileOptions options;
  options.cheerLinesEnabled = cheerLinesEnabled;
  return compileFile(fileName, options, hooks);
}

std::string_view version() { return QUENTHAL_VERSION; }

int compileFile(const std::string& fileName, const CompileOptions& options, const Hooks& hooks) {
  bool cheerLinesEnabled = options.cheerLinesEnabled;
  Source source;
  if (!loadSource(fileName, source)) return 1;
  // The source is read; all that is written from here on goes into the
  // caller's folder (best named by its descriptor), whose files an
  // interruption takes away with it.
  std::optional<platform::WorkingFolderChange> moved;
  // A host compiler named by a relative path means the user's working
  // folder, which the build runner no longer stands in: named absolutely for
  // this build, and as it was for the caller's next.
  struct CompilerNamed {
    std::optional<std::string> before = platform::environmentValue("QUENTHAL_CXX");
    ~CompilerNamed() { platform::setEnvironmentValue("QUENTHAL_CXX", before); }
  };
  std::optional<CompilerNamed> named;
  if (!options.outputFolder.empty()) {
    named.emplace();
    const std::optional<std::string>& cxx = named->before;
    std::error_code error;
    if (cxx && cxx->find('/') != std::string::npos && !cxx->starts_with('/')) {
      std::filesystem::path absolute = std::filesystem::absolute(*cxx, error);
      if (!error) platform::setEnvironmentValue("QUENTHAL_CXX", absolute.string());
    }
    moved.emplace(options.outputFolder);
    if (!moved->changed()) {
      platform::errorWrite("quenthal: cannot enter " + options.outputFolder + ": " +
                           std::strerror(platform::lastError()) + "\n");
      return 1;
    }
  }

  // The model's names, labels and texts are views into the loaded units:
  // `source` outlives `check`. The report line comes out as soon as the
  // parse has stopped, before the messages are looked for.
  // Callers of a file or a pipe rely on the very bytes; a terminal is shown
  // the source's control characters, which could otherwise drive it.
  // (Not by ?:, whose result would be a copy of a report as large as the rest.)
  frontend::SourceCheck check(source.text, nullptr, [&](size_t restOffset) {
    if (!options.report) return;
    std::string report = frontend::reportLine(source.text.substr(restOffset));
    if (platform::consoleIsTerminal())
      platform::consoleWrite(platform::withControlsShown(report));
    else
      platform::consoleWrite(report);
  });
  // Where the parse stopped before the end, the findings are of every item
  // read on past it, and A.CPP is made from what the parse read; what
  // decides whether it is written is what is told.
  const frontend::Program& program = check.program;
  frontend::DispatchIndexes& indexes = check.indexes;
  const frontend::Analysis& messages = check.analysis;

  // Source order, then what is about the whole file. Each is written as it
  // is made: thousands of them need not be held at once.
  // A cut-off end is told at the end, after what is told in the text.
  bool cutOff = source.cutOffByte.has_value();
  if (!messages.findings.empty() || cutOff) {
    std::string name = shown(fileName, platform::errorIsTerminal());
    frontend::SourceLines lines(source.text);
    for (const frontend::Finding& finding : messages.findings)
      if (!finding.wholeFile) platform::errorWrite(frontend::findingText(name, lines, finding));
    if (cutOff) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      std::string byte = {'0', 'x', kDigits[*source.cutOffByte >> 4], kDigits[*source.cutOffByte & 0xF]};
      platform::errorWrite(frontend::messageAt(name, lines, source.text.size(), "error",
                                               platform::formatMessage(frontend::kCutOff, {byte})));
    }
    for (const frontend::Finding& finding : messages.findings)
      if (finding.wholeFile) platform::errorWrite(frontend::findingText(name, lines, finding));
    platform::errorWrite(messages.notShownLine(name));
  }

  // Past a size limit A.CPP would be giant: nothing is written. Other errors
  // leave A.CPP as it would be, for the user to look into, but not compiled.
  if (messages.beyondLimits()) return 1;
  // The report comes out before A.CPP is written, whatever stops the run.
  platform::consoleFlush();
  // A.CPP stays held until the build is done: a second run in this folder
  // is refused rather than rewriting it under the first one's build.
  platform::File output;
  // Drawn once, in A.CPP's order, for both writers.
  codegen::CheerLines cheers;
  if (cheerLinesEnabled) {
    std::function<int()> draw = hooks.drawRandom ? hooks.drawRandom : [] { return std::rand(); };
    cheers = codegen::CheerLines::draw(program, draw);
  }
  codegen::OutputFailure failure;
  auto explained = [&failure] {
    platform::errorWrite(shown(outputFailureText(failure), platform::errorIsTerminal()));
    return 1;
  };
  // A file cut off short may have lost what the program needs: A.CPP shows
  // what was read, and nothing is built from it.
  if (messages.hasErrors() || cutOff) {
    if (!codegen::generateCode(program, indexes, cheers, hooks, output, &failure)) return explained();
    return 1;
  }
  std::optional<platform::BuildCounts> counts = platform::readBuildCounts("quenthal");
  if (!counts) return 1;
  // The host program goes into a folder only we may enter, never the
  // working directory, and is taken away with it.
  // An interruption takes it away too, with everything in it.
  // A caller's folder holds them beside A.CPP, flat, so that an
  // interruption that takes its files takes them all.
  std::optional<platform::PrivateFolder> own;
  if (options.outputFolder.empty()) own.emplace("quenthal", true);
  const std::string& hostFolder = own ? own->path() : options.outputFolder;
  if (hostFolder.empty()) {
    platform::errorWrite("quenthal: cannot create a temporary folder in " + platform::temporaryBase() + ": " +
                         std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  if (!codegen::generateCode(program, indexes, cheers, hooks, output, &failure)) return explained();
  // Its units are reached through the folder's descriptor, never its name;
  // the caller's folder is the working folder by now.
  std::string hostReach = own ? own->reach() : ".";
  codegen::HostSettings settings = options.host;
  settings.statingTables = settings.statingTables || hooks.statingTables;
  codegen::HostProgram host(program, indexes, cheers, source.text, fileName, hostReach, counts->jobs, counts->units,
                            settings);
  host.writeFunctions();
  if (!host.finish()) {
    platform::errorWrite("quenthal: cannot write the program's units into " + hostFolder + ": " +
                         std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  int status = hooks.compileStep ? hooks.compileStep(hostReach) : runBuildRunner(hostReach);
  output.close();
  return status == 0 ? 0 : 1;
}

}  // namespace driver

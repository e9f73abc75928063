#include "driver/driver.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "codegen/generator.h"
#include "frontend/analysis.h"
#include "frontend/parser.h"
#include "frontend/stop_warning.h"
#include "platform/compile_command.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace driver {
namespace {

constexpr std::string_view kCheerOption = "/O";
constexpr std::string_view kUsage = "USAGE: QUENTHAL [/O] FILENAME";
constexpr std::string_view kOpenError = "ERROR %d, unable to open file '%s'\n";
constexpr std::string_view kReadError = "ERROR %d, unable to read file '%s'\n";
constexpr std::string_view kNotUtf16 = "ERROR %d, '%s' is not UTF-16LE encoded\n";
constexpr std::string_view kNoMemory = "ERROR %d, not enough memory\n";

bool fail(std::string_view format, const std::string& fileName) {
  platform::consoleWrite(platform::formatMessage(format, {platform::lastError(), fileName}));
  return false;
}

// The loaded source. The file stays open, and so held, until the run ends:
// A.CPP can never take its place.
struct Source {
  struct Release {
    size_t bytes;
    void operator()(char16_t* units) const { platform::releaseBlock(units, bytes); }
  };
  platform::File file;
  std::unique_ptr<char16_t[], Release> buffer;
  std::u16string_view text;  // the units after the mark
};

// Opens and reads the file and checks its mark; false once the failure has
// been reported.
bool loadSource(const std::string& fileName, Source& source) {
  source.file = platform::openForReading(fileName);
  if (!source.file.isOpen()) return fail(kOpenError, fileName);

  uint32_t size = 0;
  if (!platform::fileSize(source.file, size)) return fail(kReadError, fileName);
  // The bytes are read straight into 16-bit units, so that the text needs no
  // copy of its own: behind the mark they are the units in little-endian
  // order. Without memory for the whole file the load counts as a failed read.
  size_t bufferBytes = (size / 2 + 1) * sizeof(char16_t);
  source.buffer = std::unique_ptr<char16_t[], Source::Release>(
      static_cast<char16_t*>(platform::allocateBlock(bufferBytes)), Source::Release{bufferBytes});
  if (!source.buffer) {
    platform::setLastError(ENOMEM);
    return fail(kReadError, fileName);
  }
  uint32_t read = 0;
  if (!platform::readFile(source.file, source.buffer.get(), size, read)) return fail(kReadError, fileName);

  const auto* bytes = reinterpret_cast<const unsigned char*>(source.buffer.get());
  if (read < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return fail(kNotUtf16, fileName);

  // The units after the mark; an odd last byte belongs to none.
  size_t length = (read - 2) / 2;
  char16_t* text = source.buffer.get() + 1;
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>((text[i] << 8) | (text[i] >> 8));
  source.text = std::u16string_view(text, length);
  return true;
}

}  // namespace

int runQuenthal(int argc, char** argv, const Hooks& hooks) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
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
    platform::consoleFlush();
    return 0;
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
  platform::consoleFlush();
  return status;
}

int compileFile(const std::string& fileName, bool cheerLinesEnabled, const Hooks& hooks) {
  Source source;
  if (!loadSource(fileName, source)) return 1;

  frontend::Program program;
  size_t restOffset = 0;
  platform::consoleWrite(frontend::parseProgram(program, source.text.data(), source.text.size(), &restOffset));
  frontend::Analysis analysis = frontend::analyze(program, source.text);

  // Source order: the findings, where the parse stopped (behind every item
  // parsed), then what is about the whole file. Each is written as it is
  // made: thousands of them need not be held at once.
  if (!analysis.findings.empty()) {
    frontend::SourceLines lines(source.text);
    for (const frontend::Finding& finding : analysis.findings)
      if (!finding.wholeFile) platform::errorWrite(frontend::findingText(fileName, lines, finding));
    platform::errorWrite(frontend::stopWarning(fileName, source.text, restOffset));
    for (const frontend::Finding& finding : analysis.findings)
      if (finding.wholeFile) platform::errorWrite(frontend::findingText(fileName, lines, finding));
    platform::errorWrite(analysis.untoldLine(fileName));
  } else {
    platform::errorWrite(frontend::stopWarning(fileName, source.text, restOffset));
  }

  // Past a size limit A.CPP would be giant: nothing is written. Other errors
  // leave A.CPP as it would be, for the user to look into, but not compiled.
  if (analysis.beyondLimits()) return 1;
  if (!codegen::generateCode(program, cheerLinesEnabled, hooks)) return 1;
  if (analysis.hasErrors()) return 1;

  // The compile step's lines come after ours.
  platform::consoleFlush();
  int status = hooks.compileStep ? hooks.compileStep() : platform::runCompileCommand();
  return status == 0 ? 0 : 1;
}

}  // namespace driver

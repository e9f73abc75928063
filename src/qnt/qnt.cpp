/*
 * Runs the qnt command line: runQnt picks a command by the first argument and hands the others to
 * its function, which parses them, does the work and returns the exit status. Wrong usage gives 2
 * and failed work 1, while run and debug otherwise pass on the status of the program or the gdb
 * they started. Commands that compile do so into a private folder through quietInto and take the
 * program from there under the name a; check and graph analyse the text that readSource decodes,
 * and convert works on the bytes. Failures are told through tell, and output written to standard
 * output is followed by toldOutputFailure, which flushes it and turns a failed write into status
 * 1.
 */
#include "qnt/qnt.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "driver/encoding_hint.h"
#include "frontend/source_check.h"
#include "graph/dispatch_graph.h"
#include "graph/render.h"
#include "platform/console.h"
#include "platform/folder.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/text.h"
#include "qnt/convert.h"
#include "qnt/messages.h"
#include "qnt/run_cache.h"

namespace qnt {
namespace fs = std::filesystem;
namespace {

// Shown whole: on standard error with status 2 when the command is missing or unknown, on standard
// output with status 0 when help is asked for.
constexpr std::string_view kUsage =
    "usage: qnt COMMAND [ARGUMENTS]\n"
    "\n"
    "  run FILE [ARGS...]     build the program in a private folder and run it\n"
    "  run --trace [--trace-limit N] FILE [ARGS...]\n"
    "                         run it telling every statement that runs\n"
    "  build FILE [-o PROGRAM] build the program under a name of your choice\n"
    "  debug FILE [GDB ARGUMENTS...]\n"
    "                         build the program for gdb and start gdb on it\n"
    "  check FILE... [--format text|json|sarif]\n"
    "                         tell every message about the sources, building nothing\n"
    "  convert FILE [--to utf16|utf8] [-o OUT]\n"
    "                         convert a source between UTF-8 and UTF-16LE\n"
    "  graph FILE [--dot|--svg] [--function NAME]\n"
    "                         draw each function's dispatch table\n"
    "  new NAME               write NAME.qnt, a small program that greets\n"
    "  version                show the version\n"
    "\n"
    "'qnt COMMAND --help' tells more about each.\n";

// The synopsis has to stay on the first line of this and the other help texts, because usageError
// shows a text only up to its first line break.
constexpr std::string_view kRunHelp =
    "usage: qnt run [--trace] [--trace-limit N] [--] FILE [ARGS...]\n"
    "\n"
    "Builds the program of FILE in a private folder and runs it with ARGS, on\n"
    "this terminal's standard streams, in the working folder, which is left as\n"
    "it was. The exit status is the program's, or 1 when the source has errors\n"
    "(they are told on standard error). The program is kept in the cache\n"
    "($XDG_CACHE_HOME/quenthal/run, or ~/.cache/quenthal/run): run again on the\n"
    "same bytes, with the same compiler and QUENTHAL_CXX, QUENTHAL_CXXFLAGS and\n"
    "QUENTHAL_LDFLAGS, it starts without a build. Removing that folder empties\n"
    "the cache.\n"
    "\n"
    "With --trace it builds a traced program (never cached) whose every\n"
    "statement, as it runs, writes one line on standard error: its place\n"
    "FILE:LINE:COLUMN, its function and label, and the value it yields; a\n"
    "STATING's statements come under it, indented, a dispatch entry tells\n"
    "where the table goes on, and a call's statements are indented by its\n"
    "depth between its begin and its end. A run-time stop is the trace's\n"
    "last line. After N lines (--trace-limit, 100000 by default, 0 for no\n"
    "limit) the trace says that it stops, and the program goes on untraced.\n";

constexpr std::string_view kBuildHelp =
    "usage: qnt build FILE [-o PROGRAM]\n"
    "\n"
    "Builds the program of FILE as PROGRAM (by default the file's name without\n"
    ".qnt, in the working folder), writing nothing else. Exit status 1 when the\n"
    "source has errors or the program cannot be built.\n";

constexpr std::string_view kDebugHelp =
    "usage: qnt debug FILE [GDB ARGUMENTS...]\n"
    "\n"
    "Builds the program of FILE for a debugger in a private folder (-O0 -g, its\n"
    "lines the source's) and starts gdb on it with GDB ARGUMENTS, in the working\n"
    "folder, which is left as it was; the folder goes when gdb ends. In gdb the\n"
    "source is FILE's name: 'break NAME.qnt:LINE' stops at the statement of that\n"
    "line, 'next' goes on statement by statement as they run, 'bt' shows the\n"
    "source functions (u_NAME) and their lines, and 'info locals' the slots as\n"
    "NOT (NOT[3] is NOT 3) and the accumulator as IGNORED. A stop at run time\n"
    "breaks at its statement; 'continue' tells why and ends the program.\n"
    "Breakpoints 1 to 6 are those stops. The exit status is gdb's.\n";

constexpr std::string_view kCheckHelp =
    "usage: qnt check FILE... [--format text|json|sarif]\n"
    "\n"
    "Tells every message about each source without building anything; exit\n"
    "status 1 when one has an error. text (the default) gives them as the\n"
    "compiler does, on standard error; json, on standard output, an array with\n"
    "one object per message (file, line, column, end, severity, message, notes\n"
    "with their places, fixes: the edits that mend it, applied together); sarif\n"
    "a SARIF 2.1.0 log. Lines count from 1, columns from 1 in UTF-16 units,\n"
    "and end is the place just past the word (of a fix, of the text replaced);\n"
    "a message about the whole file has null places.\n";

constexpr std::string_view kConvertHelp =
    "usage: qnt convert FILE [--to utf16|utf8] [-o OUT | --in-place]\n"
    "\n"
    "Converts a source between UTF-8 (with or without its mark) and UTF-16LE\n"
    "with its mark, which the compiler reads; by default into the encoding it\n"
    "is not in. Anything else is refused. The text goes to OUT, or to standard\n"
    "output; the input itself is replaced only with --in-place.\n";

constexpr std::string_view kGraphHelp =
    "usage: qnt graph FILE [--dot | --svg] [--function NAME]\n"
    "\n"
    "Draws the dispatch table of each function of FILE, MAIN first: its entries\n"
    "in order, each with the statement it runs (a STATING's list in run order),\n"
    "an edge for a zero value (on to the next entry) and one for a non-zero\n"
    "value (to the entry its TO names), the end, and an edge to each function\n"
    "an entry calls. An endless dispatch, an entry that no walk from entry 0\n"
    "reaches and a jump outside the table are marked in red or grey. The\n"
    "picture goes to standard output: as Graphviz's DOT (--dot, the default), or\n"
    "as SVG drawn by Graphviz's dot (--svg), which must be installed. With\n"
    "--function NAME only that function is drawn, and the functions it calls as\n"
    "boxes. A source with errors is drawn too, with exit status 0; qnt check\n"
    "tells every message about it.\n";

constexpr std::string_view kNewHelp =
    "usage: qnt new NAME\n"
    "\n"
    "Writes NAME.qnt (NAME as given when it ends in .qnt), a small program in\n"
    "UTF-16LE with its mark that prints a greeting. An existing file is never\n"
    "overwritten.\n";

constexpr std::string_view kVersionHelp =
    "usage: qnt version\n"
    "\n"
    "Shows the version of qnt, which is that of quenthal and quenthal-lsp.\n";

// The greeting that qnt new writes.
constexpr std::u16string_view kGreeting =
    u"MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"
    u"THE STATEMENT SAYING \"Hello, world!\" IS LABELED HELLO.\n"
    u"THE STATEMENT SAYING 10 AS CHAR IS LABELED NEWLINE.\n"
    u"THE STATEMENT THAT RETURNS 0 IS LABELED DONE.\n"
    u"THE STATEMENT STATING DONE, NEWLINE, HELLO IS LABELED GREET.\n"
    u"THE STATEMENT GOING FROM GREET TO 0 IS LABELED ENTRY0.\n"
    u"THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\n";

// On a terminal a file name's control characters are shown as their
// pictures or escapes, as the compiler shows them, so that a name cannot
// drive it; elsewhere the very bytes.
void tell(std::string_view message) {
  platform::errorWrite(platform::errorIsTerminal() ? platform::withControlsShown(message) : std::string(message));
}

// Tells what is wrong and then only the synopsis: find gives the place of the first line break,
// and the 1 added keeps that break in the output. Returns 2, so that a caller can return the call
// itself.
int usageError(std::string_view message, std::string_view usage) {
  tell("qnt: " + std::string(message) + "\n" + std::string(usage.substr(0, usage.find('\n') + 1)));
  return 2;
}

// Looks through the arguments before the command parses them, so help is given even when another
// argument is wrong. A -- ends the search: in 'build -- --help' the last word is a file name.
bool wantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// The flush has to come before the question: bytes still in the buffer have not failed yet, and a
// full disk or a closed pipe would go unseen. A write error replaces the status given, even a 0,
// by 1.
int toldOutputFailure(int status) {
  platform::consoleFlush();
  int code = platform::consoleOutputError();
  if (code == 0) return status;
  tell(std::string("qnt: cannot write to standard output: ") + std::strerror(code) + "\n");
  return 1;
}

// The units of a source behind its mark; told on standard error otherwise.
std::optional<std::u16string> readSource(const std::string& file) {
  platform::File handle = platform::openForReading(file);
  if (!handle.isOpen()) {
    tell("qnt: cannot open '" + file + "': " + std::strerror(platform::lastError()) + "\n");
    return std::nullopt;
  }
  void* block = nullptr;
  size_t blockBytes = 0;
  uint32_t read = 0;
  if (!platform::readWhole(handle, block, blockBytes, read)) {
    tell("qnt: cannot read '" + file + "': " + std::strerror(platform::lastError()) + "\n");
    return std::nullopt;
  }
  // The bytes are copied out before the block is released, since all that follows works on the
  // copy.
  std::string bytes(static_cast<const char*>(block), read);
  platform::releaseBlock(block, blockBytes);
  // The mark FF FE is required, so past this test the size is at least 2 and the subtraction below
  // cannot wrap. The handle is still open here because the hint also depends on whether the source
  // is a stream.
  if (!bytes.starts_with("\xFF\xFE")) {
    tell("qnt: '" + file + "' is not UTF-16LE encoded\n" +
                         driver::encodingHint(file, bytes, platform::isStream(handle)));
    return std::nullopt;
  }
  // Two bytes make a unit once the mark is taken off, and the division leaves out an odd last
  // byte: 7 bytes give (7 - 2) / 2 = 2 units.
  std::u16string text((bytes.size() - 2) / 2, u'\0');
  // The low byte comes first: 41 00 becomes 0x0041. Both bytes go through unsigned char, because a
  // plain char of 0x80 or more may be negative and would set the upper bits of the unit.
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                    static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
  return text;
}

// Options for a build whose program is for qnt's own use: no report, and the output in the folder
// given. Callers add host options for tracing or debugging before they compile.
driver::CompileOptions quietInto(const std::string& folder) {
  driver::CompileOptions options;
  options.report = false;
  options.outputFolder = folder;
  return options;
}

// The program as its child: for a build that has no cache to go into.
int runChild(const std::vector<std::string>& argv) {
  // argv[0] is both the program started and the name it sees as its own, so callers put the
  // program's path in front of the user's arguments.
  platform::ProgramHandle child = platform::spawnProgram(argv);
  if (!child.running()) {
    tell("qnt: cannot run '" + argv[0] + "': " + std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  // Stays 0 unless a signal ended the child. A program killed by signal 9 gives 128 + 9 = 137, one
  // that ends by itself its own status.
  int signal = 0;
  int status = platform::waitProgram(child, &signal);
  // As a shell tells a program that a signal ended.
  return signal != 0 ? 128 + signal : status;
}

// The traced program of `file`, built in a private folder and run there
// as our child.
int runTraced(const std::string& file, std::vector<std::string> programArgs, size_t limit) {
  // The folder has to outlive the child, which runs from it: it is a local of this function, and
  // runChild returns only after the program has ended.
  platform::PrivateFolder build("trace", true);
  if (build.path().empty()) {
    tell("qnt: cannot create a private folder in " + platform::temporaryBase() + ": " +
         std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  driver::CompileOptions options = quietInto(build.reach());
  options.host.trace = true;
  options.host.traceLimit = limit;
  // As the program's own messages give the name.
  options.host.traceFile = platform::errorIsTerminal() ? platform::withControlsShown(file) : file;
  // The compiler's own status is not passed on: whatever it is, a failed build ends with 1, as in
  // the other commands that build.
  if (driver::compileFile(file, options) != 0) return 1;
  programArgs.insert(programArgs.begin(), build.reach() + "/a");
  return runChild(programArgs);
}

// The number also stands in words in kRunHelp, so a change has to be made in both places.
constexpr size_t kTraceLimit = 100000;

// Goes one of three ways: a traced build run as a child, a cached program that takes the place of
// this process, or a fresh build that is put into the cache first where that is possible. The
// cache is reached only without tracing, with a source that readBytes can give and with a cache
// folder.
int commandRun(const std::vector<std::string>& args) {
  // The options come before the source: what follows it is the program's.
  size_t first = 0;
  bool trace = false;
  size_t limit = kTraceLimit;
  // The loop moves first past the options and leaves it at the first word that is none of them.
  for (; first < args.size(); ++first) {
    const std::string& arg = args[first];
    if (arg == "--help" || arg == "-h") {
      platform::consoleWrite(kRunHelp);
      return toldOutputFailure(0);
    }
    if (arg == "--trace") {
      trace = true;
    } else if (arg == "--trace-limit" || arg.starts_with("--trace-limit=")) {
      // The step to the value is part of the test, so a missing one is found before it is read.
      // arg is bound to the option's element and not to the index, so it still holds --trace-limit
      // on the next line, where args[first] is the value.
      if (arg == "--trace-limit" && ++first == args.size()) return usageError("--trace-limit needs a number", kRunHelp);
      // 14 is the length of '--trace-limit=': '--trace-limit=500' leaves 500.
      std::string value = arg == "--trace-limit" ? args[first] : arg.substr(14);
      // Digits only, because std::stoull would take a sign and turn -1 into a huge number. At most
      // 18 of them, because the largest such number, 10^18 - 1, is below 2^64: the conversion
      // cannot throw, and runQnt catches nothing but std::bad_alloc.
      if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
        return usageError("--trace-limit needs a whole number, not '" + value + "'", kRunHelp);
      limit = std::stoull(value);
      // A limit asks for tracing by itself, without --trace.
      trace = true;
    } else {
      // An unknown option ends the options too and is taken as the source's name; there is no
      // message about it here.
      break;
    }
  }
  // One -- is passed over, so that a source whose name begins with a dash or equals an option can
  // be given.
  if (first < args.size() && args[first] == "--") ++first;
  if (first >= args.size()) return usageError("run needs a source file", kRunHelp);
  const std::string& file = args[first];
  // What follows the source goes to the program untouched, even words such as --trace or --help.
  std::vector<std::string> programArgs(args.begin() + first + 1, args.end());
  if (trace) return runTraced(file, programArgs, limit);

  // The key needs the source's bytes, which a pipe gives only once: a
  // source that is no regular file is built each time.
  std::optional<std::string> before = readBytes(file);
  // An empty folder means no caching for the rest of the function: no key is made, nothing is
  // looked up and nothing stored.
  std::string folder = before ? cacheFolder() : "";
  std::string key;
  if (!folder.empty()) {
    // The stamp stands for the compiler and its settings in the key, beside the source's bytes, so
    // that a change of either leads to another entry.
    std::string stamp = toolchainStamp();
    key = cacheKey(stamp, *before);
    if (std::optional<std::string> program = cachedProgram(folder, key)) {
      programArgs.insert(programArgs.begin(), *program);
      // On success this does not return: the program takes over this process, and its exit status
      // reaches the caller directly. The lines below it are therefore reached only when the start
      // failed.
      platform::replaceProcess(programArgs);
      tell("qnt: cannot run '" + *program + "': " + std::strerror(platform::lastError()) + "\n");
      return 1;
    }
  }

  // With caching the private folder is made inside the cache's folder, so that the finished build
  // can go to its place by a rename within one file system. An empty folder name means the
  // temporary base, as the message below tells.
  platform::PrivateFolder build("build", true, folder);
  if (build.path().empty()) {
    tell("qnt: cannot create a private folder in " + (folder.empty() ? platform::temporaryBase() : folder) +
                         ": " + std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  int status = driver::compileFile(file, quietInto(build.reach()));
  if (status != 0) return 1;
  // Kept only when the bytes built are the bytes of the key. The cache's
  // folder is its owner's alone: there it is reached by name.
  if (!folder.empty() && readBytes(file) == before) {
    // The path is taken before release() and made absolute, since from here on the folder is
    // handled by name alone and has to be removed by hand on each way out.
    std::string built = fs::absolute(build.path()).string();
    // Renamed into the cache, or given up for the entry another run put
    // there first: either way not ours to take away through its descriptor.
    build.release();
    std::error_code ignored;
    // True means that the cache has an entry for the key, from this build or from another run.
    // What is left under our name is removed then; if the folder itself was renamed away, there is
    // nothing to remove, and the error is of no interest.
    if (storeProgram(folder, key, built, built + "/a")) {
      fs::remove_all(built, ignored);
      // Looked up again instead of built from known names, because the entry may be the other
      // run's, and because it can have been removed in the meantime.
      if (std::optional<std::string> cached = cachedProgram(folder, key)) {
        programArgs.insert(programArgs.begin(), *cached);
        platform::replaceProcess(programArgs);
        tell("qnt: cannot run '" + *cached + "': " + std::strerror(platform::lastError()) + "\n");
        return 1;
      }
      tell("qnt: the program built went missing from the cache\n");
      return 1;
    }
    // The entry was not stored, but the program is built and can still run. It may lie in the
    // folder under either name, so the one it was built under is tried first.
    std::string program = fs::exists(built + "/a") ? built + "/a" : built + "/program";
    programArgs.insert(programArgs.begin(), program);
    // Run as a child and not in place of this process, because someone has to remove the folder
    // after the program has ended.
    int ended = runChild(programArgs);
    fs::remove_all(built, ignored);
    return ended;
  }
  // Reached without a cache folder, for a source that cannot be read twice, or when the file's
  // bytes changed during the build: the program then runs once and is not kept.
  programArgs.insert(programArgs.begin(), build.reach() + "/a");
  return runChild(programArgs);
}

// The run-time stops, where gdb breaks and shows the statement.
constexpr std::string_view kStops[] = {"q_stop_memory", "q_stop_local",    "q_stop_divide",
                                       "q_stop_jump",   "q_stop_overflow", "q_stop_parameters"};

// Builds with the lines of a UTF-8 copy of the source, writes a settings script for gdb, and waits
// for gdb. The build and the copy lie in two private folders that are locals here, so both stay
// until gdb has ended.
int commandDebug(const std::vector<std::string>& args) {
  // Only the first argument can ask for help, since those after the source are gdb's: 'debug FILE
  // --help' hands --help on. The min keeps the range valid when there are no arguments.
  if (wantsHelp(std::vector<std::string>(args.begin(), args.begin() + std::min<size_t>(args.size(), 1)))) {
    platform::consoleWrite(kDebugHelp);
    return toldOutputFailure(0);
  }
  size_t first = !args.empty() && args[0] == "--" ? 1 : 0;
  if (first >= args.size()) return usageError("debug needs a source file", kDebugHelp);
  const std::string& file = args[first];
  // Looked for before anything is built, so that a missing gdb costs no build.
  std::string gdb = platform::findInPath("gdb");
  if (gdb.empty()) {
    tell("qnt: gdb is not installed (on Debian: apt-get install gdb)\n");
    return 1;
  }
  // The bytes built are the bytes copied; the compiler tells what is wrong
  // with them first.
  std::optional<std::string> bytes = readBytes(file);

  // The source's copy has a folder of its own, where no file of the build
  // can take its name.
  platform::PrivateFolder build("debug", true);
  platform::PrivateFolder copied("debug-source", true);
  if (build.path().empty() || copied.path().empty()) {
    tell("qnt: cannot create a private folder in " + platform::temporaryBase() + ": " +
         std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  // The copy needs a plain file name: a path that ends in a slash has an empty one, and . or ..
  // would name a folder.
  std::string name = fs::path(file).filename().string();
  if (name.empty() || name == "." || name == "..") name = "source.qnt";
  driver::CompileOptions options = quietInto(build.reach());
  options.host.debugLines = true;
  // This one path has to be the same in three places: in the program's line information, as the
  // place of the copy written below, and in the gdb function that looks for a frame of the source.
  // Hence it is made from path(), the name under which gdb opens the file.
  options.host.lineFile = copied.path() + "/" + name;
  // After the user's own flags, so that they win.
  std::optional<std::string> flags = platform::environmentValue("QUENTHAL_CXXFLAGS");
  // With -Wall set by the user this gives '-Wall -O0 -g': of several -O options the last one
  // counts. An unset variable adds no leading space.
  platform::setEnvironmentValue("QUENTHAL_CXXFLAGS", (flags ? *flags + " " : "") + "-O0 -g");
  int status = driver::compileFile(file, options);
  // Put back before the status is looked at, so that each way out has the user's own value again,
  // and gdb and the program, which are started later, do not inherit the added flags.
  platform::setEnvironmentValue("QUENTHAL_CXXFLAGS", flags);
  if (status != 0) return 1;
  // The error text is the one sign of failure from here on: bytes that could not be read get one
  // at once, a failed conversion brings its own, and a failed write sets it below.
  Conversion copy = bytes ? convertText(*bytes, Encoding::Utf8) : Conversion{std::nullopt, "", "it cannot be read"};
  if (copy.error.empty() && !platform::writeNewFile(copied.reach() + "/" + name, copy.bytes))
    copy.error = std::strerror(platform::lastError());
  if (!copy.error.empty()) {
    tell("qnt: cannot write a UTF-8 copy of '" + file + "' for gdb: " + copy.error + "\n");
    return 1;
  }

  // Written through reach() but given to gdb through path(); both name the same file in the
  // build's folder.
  std::string setup = build.reach() + "/setup.gdb";
  // The copy's folder is a temporary name: the source's own shows. A stop
  // selects the innermost frame in the source (below it may lie a check of
  // the host program's own); its name goes to gdb as hexadecimal, which no
  // byte of it can break out of. The stops' breakpoints are set without a
  // word.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each byte gives two digits, the upper half first: 2F becomes 2f. The loop variable is
  // unsigned, since a negative char would index before the start of kHex.
  for (unsigned char c : options.host.lineFile) hex += {kHex[c >> 4], kHex[c & 15]};
  // The function goes from the innermost frame outwards and selects the first whose file is the
  // source: when frame 0 is the stop itself and frame 1 the statement, it runs 'frame 1'. Without
  // such a frame the selection stays as it is. surrogateescape keeps path bytes that are not
  // UTF-8, as Python does in file names. The last line sends gdb's words about the new breakpoints
  // to /dev/null.
  std::string script =
      "set filename-display basename\n"
      "python\n"
      "def qnt_statement_frame(source=bytes.fromhex('" + hex + "').decode('utf-8', 'surrogateescape')):\n"
      "    frame, depth = gdb.newest_frame(), 0\n"
      "    while frame is not None:\n"
      "        symtab = frame.find_sal().symtab\n"
      "        if symtab is not None and symtab.fullname() == source:\n"
      "            gdb.execute('frame %d' % depth)\n"
      "            return\n"
      "        frame, depth = frame.older(), depth + 1\n"
      "end\n"
      "set logging file /dev/null\nset logging redirect on\nset logging enabled on\n";
  // gdb numbers breakpoints in the order they are set, and these are the script's only ones, so
  // kStops gives the numbers 1 to 6 that kDebugHelp promises; a stop added there changes that text
  // and the first number free for the user. In the echo line the doubled backslash leaves a \n for
  // gdb to print, while the plain one ends the line of the script.
  for (std::string_view stop : kStops)
    script += "break " + std::string(stop) +
              "\ncommands\nsilent\necho The program stops at run time at this statement; continue tells why.\\n\n"
              "python qnt_statement_frame()\nend\n";
  // The redirection has to end with the script, or the output of the user's session would go to
  // /dev/null as well.
  script += "set logging enabled off\nset logging redirect off\n";
  if (!platform::writeNewFile(setup, script)) {
    tell("qnt: cannot write gdb's settings into " + build.path() + "\n");
    return 1;
  }
  const std::string& folder = build.path();
  // The user's arguments come after our settings and before the program, so gdb can read them as
  // its own options. The paths use path(), since another process opens them.
  std::vector<std::string> argv{gdb, "-q", "-x", folder + "/setup.gdb"};
  argv.insert(argv.end(), args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end());
  argv.push_back(folder + "/a");
  // Started before this process begins to ignore the terminal's interrupts: an ignored signal
  // stays ignored across an exec, and this order keeps gdb from starting that way.
  platform::ProgramHandle child = platform::spawnProgram(argv);
  if (!child.running()) {
    tell("qnt: cannot run '" + gdb + "': " + std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  // Ctrl-C is gdb's, which stops the program with it; we wait for gdb.
  platform::ignoreTerminalInterrupts();
  int signal = 0;
  int ended = platform::waitProgram(child, &signal);
  return signal != 0 ? 128 + signal : ended;
}

// Checks the names first, then builds in a private folder and moves the program to its place as
// the last step, so a failed build leaves an earlier program of that name as it was.
int commandBuild(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kBuildHelp);
    return toldOutputFailure(0);
  }
  std::string file, output;
  bool ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // After -- every word is a name, so a source may begin with a dash. A single - counts as a
    // name even before it.
    if (!ended && args[i] == "--") {
      ended = true;
    } else if (!ended && args[i] == "-o") {
      if (++i == args.size()) return usageError("-o needs a program name", kBuildHelp);
      output = args[i];
    } else if (!ended && args[i].starts_with("-") && args[i] != "-") {
      return usageError("no option " + args[i], kBuildHelp);
    } else if (file.empty()) {
      file = args[i];
    } else {
      return usageError("build takes one source file", kBuildHelp);
    }
  }
  if (file.empty()) return usageError("build needs a source file", kBuildHelp);
  if (output.empty()) {
    // 'src/hello.qnt' gives hello, in the working folder and not beside the source. For a file
    // called just .qnt, std::filesystem sees a name without an extension, so it is refused as
    // well.
    fs::path name = fs::path(file).filename();
    if (name.extension() != ".qnt" || name.stem().empty())
      return usageError("give the program's name with -o: '" + file + "' does not end in .qnt", kBuildHelp);
    output = name.stem().string();
  }
  std::error_code error;
  // Compares the files and not the spelling, so ./x and x, or two links to one file, are found to
  // be the same. When the output does not exist yet, the form with an error code gives false
  // instead of throwing.
  if (fs::equivalent(file, output, error)) {
    tell("qnt: the program '" + output + "' would replace its source\n");
    return 1;
  }
  if (fs::is_directory(output, error)) {
    tell("qnt: '" + output + "' is a folder\n");
    return 1;
  }
  // Built beside its place, so that it goes there whole, by a rename.
  fs::path parent = fs::path(output).parent_path();
  // 'bin/hello' is built in a folder within bin; for a bare hello the parent is empty, and the
  // working folder stands in for it. A rename works only within one file system.
  platform::PrivateFolder build(".qnt-build", true, parent.empty() ? "." : parent.string());
  if (build.path().empty()) {
    tell("qnt: cannot create a private folder beside '" + output + "': " +
                         std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  if (driver::compileFile(file, quietInto(build.reach())) != 0) return 1;
  // Replaces an earlier program of that name. A successful rename clears the error code, so what
  // the calls above left in it does not matter to the test below.
  fs::rename(build.reach() + "/a", output, error);
  if (error) {
    tell("qnt: cannot put the program in place as '" + output + "': " + error.message() + "\n");
    return 1;
  }
  return 0;
}

// Goes through all the files even when one fails, and remembers the failure for the exit status.
// Text is told file by file, while JSON and SARIF are one document for all files and so are
// collected and written at the end.
int commandCheck(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kCheckHelp);
    return toldOutputFailure(0);
  }
  std::string format = "text";
  std::vector<std::string> files;
  bool ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!ended && args[i] == "--") {
      ended = true;
    } else if (!ended && (args[i] == "--format" || args[i].starts_with("--format="))) {
      // The step to the value happens inside the test, so the next line finds in args[i] either
      // the value itself or the whole '--format=json', from which it cuts the first 9 characters.
      if (args[i] == "--format" && ++i == args.size()) return usageError("--format needs text, json or sarif", kCheckHelp);
      format = args[i].starts_with("--format=") ? args[i].substr(9) : args[i];
      if (format != "text" && format != "json" && format != "sarif")
        return usageError("no format " + format + ": text, json or sarif", kCheckHelp);
    } else if (!ended && args[i].starts_with("-") && args[i] != "-") {
      return usageError("no option " + args[i], kCheckHelp);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty()) return usageError("check needs a source file", kCheckHelp);
  bool failed = false;
  std::vector<FileMessages> told;
  for (const std::string& file : files) {
    std::optional<std::u16string> text = readSource(file);
    if (!text) {
      // A source that cannot be read has been told about on standard error; it has no entry in the
      // JSON or SARIF report and shows there only through the exit status 1.
      failed = true;
      continue;
    }
    frontend::SourceWords words;
    // The check fills words while it parses, and messagesOf needs them with the same text. All
    // three live for one round of the loop, so what is kept in told has to stand on its own.
    frontend::SourceCheck check(*text, &words);
    failed = failed || check.analysis.hasErrors();
    if (format == "text") {
      frontend::SourceLines lines(*text);
      // Two passes over the same findings: those with a place first, then those about the whole
      // file, each group in its own order. The line about what is not shown closes the file's
      // messages.
      for (const frontend::Finding& finding : check.analysis.findings)
        if (!finding.wholeFile) tell(frontend::findingText(file, lines, finding));
      for (const frontend::Finding& finding : check.analysis.findings)
        if (finding.wholeFile) tell(frontend::findingText(file, lines, finding));
      tell(check.analysis.notShownLine(file));
    } else {
      told.push_back({file, messagesOf(*text, words, check.analysis)});
    }
  }
  // Written even when files failed or nothing was found, so that a script gets a whole document
  // each time.
  if (format == "json") platform::consoleWrite(jsonReport(told));
  if (format == "sarif") platform::consoleWrite(sarifReport(told, driver::version()));
  return toldOutputFailure(failed ? 1 : 0);
}

// Reads and converts the whole input before anything is written, so a refused input leaves every
// file as it was. The result goes to standard output unless -o or --in-place names a file.
int commandConvert(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kConvertHelp);
    return toldOutputFailure(0);
  }
  std::string file, output;
  // Stays empty without --to, which leaves the choice to convertText: the encoding that the input
  // is not in.
  std::optional<Encoding> to;
  bool inPlace = false, ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!ended && args[i] == "--") {
      ended = true;
    } else if (!ended && args[i] == "--to") {
      if (++i == args.size()) return usageError("--to needs utf16 or utf8", kConvertHelp);
      if (args[i] == "utf16" || args[i] == "utf-16" || args[i] == "utf16le")
        to = Encoding::Utf16;
      else if (args[i] == "utf8" || args[i] == "utf-8")
        to = Encoding::Utf8;
      else
        return usageError("no encoding " + args[i] + ": utf16 or utf8", kConvertHelp);
    } else if (!ended && args[i] == "-o") {
      if (++i == args.size()) return usageError("-o needs a file name", kConvertHelp);
      output = args[i];
    } else if (!ended && args[i] == "--in-place") {
      inPlace = true;
    } else if (!ended && args[i].starts_with("-") && args[i] != "-") {
      return usageError("no option " + args[i], kConvertHelp);
    } else if (file.empty()) {
      file = args[i];
    } else {
      return usageError("convert takes one file", kConvertHelp);
    }
  }
  if (file.empty()) return usageError("convert needs a file", kConvertHelp);
  if (inPlace && !output.empty()) return usageError("-o and --in-place exclude each other", kConvertHelp);
  std::error_code error;
  // Asked by identity, so another spelling of the input or a link to it counts too. Without -o
  // there is no name to compare.
  if (!output.empty() && fs::equivalent(file, output, error)) {
    tell("qnt: '" + output + "' is the input; --in-place replaces it\n");
    return 1;
  }
  std::optional<std::string> bytes = readBytes(file);
  if (!bytes) {
    tell("qnt: cannot read '" + file + "'\n");
    return 1;
  }
  Conversion converted = convertText(*bytes, to);
  if (!converted.error.empty()) {
    tell("qnt: '" + file + "' is not converted: " + converted.error + "\n");
    return 1;
  }
  if (output.empty() && !inPlace) {
    platform::consoleWrite(converted.bytes);
    return toldOutputFailure(0);
  }
  // Written whole beside its place, then renamed over it: an input replaced
  // is never left half written.
  std::string target = inPlace ? file : output;
  // The name is the target's with an ending added, so the file lies in the same folder, as the
  // rename needs.
  std::string temporary = target + ".qnt-convert";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << converted.bytes;
    // The flush brings out a full disk before the old file is touched, and the stream also tests
    // as failed here when the file could not be opened. The block around it closes the file before
    // the rename.
    if (!out.flush()) {
      fs::remove(temporary, error);
      tell("qnt: cannot write '" + temporary + "'\n");
      return 1;
    }
  }
  // A new file gets the default permissions, while an input replaced should keep its own: a source
  // with mode 0600 stays private. It has to be done before the rename, after which the old file's
  // mode is gone.
  if (inPlace) fs::permissions(temporary, fs::status(file, error).permissions(), error);
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    tell("qnt: cannot write '" + target + "': " + error.message() + "\n");
    return 1;
  }
  return 0;
}

// Makes the picture as DOT in either case; --svg only sends that text through Graphviz afterwards.
// Errors in the source do not stop it, since check.analysis is handed on to the drawing and not
// tested here.
int commandGraph(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kGraphHelp);
    return toldOutputFailure(0);
  }
  std::string file, function;
  // functionGiven tells '--function=' with nothing after it from no option at all. Both leave the
  // name empty, and an empty name further down means that every function is drawn.
  bool svg = false, ended = false, functionGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!ended && args[i] == "--") {
      ended = true;
    } else if (!ended && (args[i] == "--dot" || args[i] == "--svg")) {
      // The last of the two options wins.
      svg = args[i] == "--svg";
    } else if (!ended && (args[i] == "--function" || args[i].starts_with("--function="))) {
      if (args[i] == "--function" && ++i == args.size()) return usageError("--function needs a name", kGraphHelp);
      function = args[i].starts_with("--function=") ? args[i].substr(11) : args[i];
      functionGiven = true;
    } else if (!ended && args[i].starts_with("-") && args[i] != "-") {
      return usageError("no option " + args[i], kGraphHelp);
    } else if (file.empty()) {
      file = args[i];
    } else {
      return usageError("graph takes one source file", kGraphHelp);
    }
  }
  if (file.empty()) return usageError("graph needs a source file", kGraphHelp);
  if (functionGiven && function.empty()) return usageError("--function needs a name", kGraphHelp);
  // Looked up before the source is read: without dot there is nothing to draw with.
  std::string dot = svg ? graph::findDot() : "";
  if (svg && dot.empty()) {
    tell("qnt: " + std::string(graph::kDotMissing) + "\n");
    return 1;
  }
  std::optional<std::u16string> text = readSource(file);
  if (!text) return 1;
  frontend::SourceCheck check(*text);
  // A name is letters and digits: one with other bytes names no function.
  std::u16string name;
  // Each byte from 0x80 on becomes the unit 0, which no name contains; widened as it is, it could
  // turn into a letter. The message below still shows the name as the user typed it.
  for (char c : function) name += static_cast<char16_t>(static_cast<unsigned char>(c) < 0x80 ? c : 0);
  graph::GraphOptions options;
  options.title = file;
  options.function = name;
  std::optional<std::string> picture = graph::dispatchGraph(check.program, check.indexes, check.analysis, options);
  if (!picture) {
    tell("qnt: '" + file + "' declares no function " + function + "\n");
    return 1;
  }
  if (!svg) {
    platform::consoleWrite(*picture);
    return toldOutputFailure(0);
  }
  graph::Rendered drawn = graph::renderSvg(*picture, dot);
  if (!drawn.ok) {
    tell("qnt: " + drawn.error + "\n");
    return 1;
  }
  platform::consoleWrite(drawn.svg);
  return toldOutputFailure(0);
}

int commandNew(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kNewHelp);
    return toldOutputFailure(0);
  }
  // Exactly one word is taken, and -- has no meaning here: a second word is an error and not part
  // of the name.
  if (args.size() != 1 || args[0].empty()) return usageError("new takes one name", kNewHelp);
  // Both hello and hello.qnt give hello.qnt.
  std::string file = args[0].ends_with(".qnt") ? args[0] : args[0] + ".qnt";
  std::string bytes = "\xFF\xFE";
  // Low byte first, to match the mark FF FE: M, 0x004D, is written as 4D 00. The same layout is
  // read back by readSource.
  for (char16_t unit : kGreeting) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  if (!platform::writeNewFile(file, bytes)) {
    tell("qnt: cannot write '" + file + "': " + std::strerror(platform::lastError()) + "\n");
    return 1;
  }
  // The name is quoted for the shell, so that the command shown can be copied even when the name
  // has a space in it.
  platform::consoleWrite("wrote " + file + "; run it with: qnt run " + driver::shellWord(file) + "\n");
  return toldOutputFailure(0);
}

// Arguments other than a request for help are passed over. runQnt also comes here for --version.
int commandVersion(const std::vector<std::string>& args) {
  if (wantsHelp(args)) {
    platform::consoleWrite(kVersionHelp);
    return toldOutputFailure(0);
  }
  platform::consoleWrite("qnt " + std::string(driver::version()) + "\n");
  return toldOutputFailure(0);
}

}  // namespace

int runQnt(int argc, char** argv) {
  platform::openStandardStreams();
  platform::ignoreFileSizeSignal();
  platform::stopOnInterrupt("qnt");
  // Also guards the range below: argv + 2 lies within the array's bounds only with at least two
  // entries.
  if (argc < 2) {
    tell(kUsage);
    return 2;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "run") return commandRun(args);
    if (command == "build") return commandBuild(args);
    if (command == "debug") return commandDebug(args);
    if (command == "check") return commandCheck(args);
    if (command == "convert") return commandConvert(args);
    if (command == "graph") return commandGraph(args);
    if (command == "new") return commandNew(args);
    if (command == "version" || command == "--version") return commandVersion(args);
    if (command == "help" || command == "--help" || command == "-h") {
      if (args.empty()) {
        platform::consoleWrite(kUsage);
        return toldOutputFailure(0);
      }
      // The first element is spelled as a std::pair so that the type of the list can be deduced
      // from it. The names are C strings, but the comparison with args[0], a std::string, goes by
      // content. A new command needs an entry here, a line in kUsage and a branch above.
      for (auto [name, help] : {std::pair{"run", kRunHelp}, {"build", kBuildHelp}, {"debug", kDebugHelp},
                                {"check", kCheckHelp}, {"convert", kConvertHelp}, {"graph", kGraphHelp},
                                {"new", kNewHelp}, {"version", kVersionHelp}})
        if (args[0] == name) {
          platform::consoleWrite(help);
          return toldOutputFailure(0);
        }
    }
  } catch (const std::bad_alloc&) {
    tell("qnt: not enough memory\n");
    return 1;
  }
  tell("qnt: no command " + command + "\n\n" + std::string(kUsage));
  return 2;
}

}  // namespace qnt

#include "frontend/reserved_names.h"

#include <algorithm>

namespace frontend {
namespace {

// The C++20 keywords and alternative tokens, those with "_" included though
// no source name can hold one.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await",
    "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval",
    "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};

// What A.CPP declares or calls by a name a source could choose (see
// codegen/templates.h): the memory array m, main, and the members that a
// call inside a statement method would find before any function: execute,
// the method-pointer type f and the local variables lv. The C library
// functions that the program calls are in the header list.
constexpr std::string_view kGenerated[] = {"execute", "f", "lv", "m", "main"};

// Made by scripts/header-names with g++ 12 and glibc 2.36 on Debian 12: the
// names that <stdio.h> and <stdlib.h> declare at file scope, with the macros
// they define or the compiler predefines (_GNU_SOURCE among them, so
// "linux" and "unix" too). tests/reserved_names_test.cpp makes it again and
// shows the difference.
constexpr std::string_view kHeaderNames[] = {
    "BUFSIZ", "EOF", "FILE", "NFDBITS", "NULL", "WCONTINUED",
    "WEXITED", "WEXITSTATUS", "WIFCONTINUED", "WIFEXITED", "WIFSIGNALED", "WIFSTOPPED",
    "WNOHANG", "WNOWAIT", "WSTOPPED", "WSTOPSIG", "WTERMSIG", "WUNTRACED",
    "a64l", "abort", "abs", "alloca", "arc4random", "asprintf",
    "atexit", "atof", "atoi", "atol", "atoll", "be16toh",
    "be32toh", "be64toh", "bsearch", "calloc", "clearenv", "clearerr",
    "ctermid", "cuserid", "div", "dprintf", "drand48", "ecvt",
    "erand48", "exit", "fclose", "fcloseall", "fcvt", "fdopen",
    "feof", "ferror", "fflush", "fgetc", "fgetpos", "fgetpos64",
    "fgets", "fileno", "flockfile", "fmemopen", "fopen", "fopen64",
    "fopencookie", "fprintf", "fputc", "fputs", "fread", "free",
    "freopen", "freopen64", "fscanf", "fseek", "fseeko", "fseeko64",
    "fsetpos", "fsetpos64", "ftell", "ftello", "ftello64", "ftrylockfile",
    "funlockfile", "fwrite", "gcvt", "getc", "getchar", "getdelim",
    "getenv", "getline", "getloadavg", "getpt", "getsubopt", "getw",
    "grantpt", "htobe16", "htobe32", "htobe64", "htole16", "htole32",
    "htole64", "initstate", "jrand48", "l64a", "labs", "lcong48",
    "ldiv", "le16toh", "le32toh", "le64toh", "linux", "llabs",
    "lldiv", "lrand48", "malloc", "mblen", "mbstowcs", "mbtowc",
    "mkdtemp", "mkostemp", "mkostemp64", "mkostemps", "mkostemps64", "mkstemp",
    "mkstemp64", "mkstemps", "mkstemps64", "mktemp", "mrand48", "nrand48",
    "obstack", "pclose", "perror", "popen", "printf", "pselect",
    "ptsname", "putc", "putchar", "putenv", "puts", "putw",
    "qecvt", "qfcvt", "qgcvt", "qsort", "rand", "random",
    "realloc", "reallocarray", "realpath", "remove", "rename", "renameat",
    "renameat2", "rewind", "rpmatch", "scanf", "seed48", "select",
    "setbuf", "setbuffer", "setenv", "setlinebuf", "setstate", "setvbuf",
    "snprintf", "sprintf", "srand", "srand48", "srandom", "sscanf",
    "std", "stderr", "stdin", "stdout", "strfromd", "strfromf",
    "strfromf128", "strfromf32", "strfromf32x", "strfromf64", "strfromf64x", "strfroml",
    "strtod", "strtof", "strtof128", "strtof32", "strtof32x", "strtof64",
    "strtof64x", "strtol", "strtold", "strtoll", "strtoq", "strtoul",
    "strtoull", "strtouq", "system", "tempnam", "timespec", "timeval",
    "tmpfile", "tmpfile64", "tmpnam", "uint", "ulong", "ungetc",
    "unix", "unlockpt", "unsetenv", "ushort", "valloc", "vasprintf",
    "vdprintf", "vfprintf", "vfscanf", "vprintf", "vscanf", "vsnprintf",
    "vsprintf", "vsscanf", "wcstombs", "wctomb",
};

template <size_t N>
bool holds(const std::string_view (&table)[N], std::string_view name) {
  return std::binary_search(std::begin(table), std::end(table), name);
}

}  // namespace

ReservedKind reservedKind(std::u16string_view name) {
  // Every table's names are ASCII; a longer or non-ASCII name is in none.
  char bytes[32];
  if (name.size() > sizeof bytes) return ReservedKind::None;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] > 0x7F) return ReservedKind::None;
    bytes[i] = static_cast<char>(name[i]);
  }
  std::string_view ascii(bytes, name.size());
  if (holds(kKeywords, ascii)) return ReservedKind::Keyword;
  if (holds(kGenerated, ascii)) return ReservedKind::Generated;
  if (holds(kHeaderNames, ascii)) return ReservedKind::Header;
  return ReservedKind::None;
}

std::span<const std::string_view> keywordNames() { return kKeywords; }
std::span<const std::string_view> generatedNames() { return kGenerated; }
std::span<const std::string_view> headerNames() { return kHeaderNames; }

}  // namespace frontend

#pragma once
// Every message that the build runner quenthal-cl tells, in one place. "%s"
// takes bytes: a name, a number or the system's reason.

#include <string_view>

namespace build_runner::messages {

inline constexpr std::string_view kUsage = "usage: quenthal-cl FOLDER [TEMPORARY]\n";
inline constexpr std::string_view kNoFolder = "quenthal-cl: cannot open the folder '%s': %s\n";
inline constexpr std::string_view kNoUnit = "quenthal-cl: no unit u0.cpp in '%s'\n";
inline constexpr std::string_view kNoRuntime =
    "quenthal-cl: cannot find the folder of its own executable, so not the program runtime\n";
inline constexpr std::string_view kNoTemporary = "quenthal-cl: cannot create a temporary file beside '%s': %s\n";
inline constexpr std::string_view kNotInPlace = "quenthal-cl: cannot put the program in place as '%s': %s\n";
inline constexpr std::string_view kCannotRun = "quenthal-cl: cannot run %s: %s\n";
inline constexpr std::string_view kFileSizeLimit =
    "quenthal-cl: cannot write the program within the file-size limit (ulimit -f) of %s bytes\n";

// What failed: a compile of one unit, or the link.
inline constexpr std::string_view kTheCompileOf = "the compile of %s";
inline constexpr std::string_view kTheLink = "the link";
// How it failed, after "quenthal-cl: " and what failed.
inline constexpr std::string_view kKilled = "quenthal-cl: %s was killed by %s\n";
inline constexpr std::string_view kKilledForMemory = "quenthal-cl: %s was killed by %s, perhaps for lack of memory\n";
inline constexpr std::string_view kFailedSilently = "quenthal-cl: %s failed with status %s and no message\n";
inline constexpr std::string_view kTemporaryFull = "quenthal-cl: %s failed: the temporary folder %s is full\n";

}  // namespace build_runner::messages

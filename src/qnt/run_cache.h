#pragma once
// The programs that qnt run built, kept under XDG_CACHE_HOME (or
// ~/.cache) by a key made of the source's bytes, the compiler that built
// them and its flags, so that a source run again starts at once.
//
// An entry is a folder KEY holding `program` and `digest` (the program's
// SHA-256). It is made whole in a private folder beside it and renamed
// into place, so that a run sees an entry whole or not at all; two runs at
// once each build, and the first to rename wins. A program whose bytes no
// longer match its digest is taken for missing and built again.

#include <optional>
#include <string>
#include <string_view>

namespace qnt {

// The cache's folder, made for its owner alone where missing; empty when
// neither XDG_CACHE_HOME nor HOME gives an absolute path, or the folder
// cannot be made.
std::string cacheFolder();

// What goes into the key besides the source: the compiler (the files of
// this toolchain and the host compiler, by name, size and time) and the
// host compiler's flags from the environment.
std::string toolchainStamp();

std::string cacheKey(std::string_view stamp, std::string_view source);

// The entry's program when it is whole; none otherwise (a damaged one is
// moved out of the way for a new one).
std::optional<std::string> cachedProgram(const std::string& folder, const std::string& key);

// Puts the program built as `built` (in `buildFolder`, a private folder in
// the cache's folder) into the entry `key`: true when the entry holds a
// whole program afterwards, ours or one that another run put there first.
bool storeProgram(const std::string& folder, const std::string& key, const std::string& buildFolder,
                  const std::string& built);

// The whole of a regular file; none when it cannot be read.
std::optional<std::string> readBytes(const std::string& path);

}  // namespace qnt

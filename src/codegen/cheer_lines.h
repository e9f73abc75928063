#pragma once
// The cheer lines of "/O": which statement methods get one, and which line.
// Drawn once, in A.CPP's order, before either writer runs, and handed to
// both, so that the host program prints what A.CPP does.

#include <functional>
#include <unordered_map>

#include "frontend/model.h"

namespace codegen {

class CheerLines {
 public:
  // No statement gets a line.
  CheerLines() = default;
  // For each statement method of A.CPP in its order (function after
  // function, the statements of each in list order; a COMING FROM has no
  // method), one draw in fifty gives a line, and only then a second draw
  // chooses it.
  static CheerLines draw(const frontend::Program& program, const std::function<int()>& drawRandom);

  // The index in templates::kCheerLines of the line that `statement` got,
  // or -1.
  int of(const frontend::Statement& statement) const {
    if (lines_.empty()) return -1;
    auto found = lines_.find(&statement);
    return found == lines_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<const frontend::Statement*, int> lines_;
};

}  // namespace codegen

#pragma once
// The host program: the second rendering of the model, beside A.CPP and
// apart from its writer. Standard C++ that does what A.CPP says, shaped for speed:
// each source function is one C++ function whose dispatch table is a chain
// of its entries, each entry's statements written out in the order they
// run (a STATING expanded; a larger statement listed in several places a
// function of its own, written once; where a program would have many such
// STATINGs, rows of a table that one loop runs), jumps direct, calls direct, the
// local variables in its frame. Every run-time check stays, with its source place as C
// data. The program is cut into units by size, one file each, which the
// build runner compiles at the same time.
//
// Every name of its own begins with "q_" (or is `lv`, `_`, `a0`...);
// a source function F is `u_F`. Source names have no "_", so no name of
// the source meets one of these.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/cheer_lines.h"
#include "codegen/host_settings.h"
#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace codegen {

class HostProgram {
 public:
  // The units go into `folder` as u0.cpp, u1.cpp, ...: as many as the
  // program's size pays for with `jobs` compiles at a time, or as many as
  // `askedUnits` when it is not 0 (never more than the functions).
  // `fileName` is the source's name, as the messages give it; `source` its
  // text, for the places. The statements print the cheer lines of `cheers`
  // as A.CPP's methods do; the labels and functions come from `indexes`,
  // which the analysis built. `settings` asks for a variant (a debugger's,
  // a trace's).
  HostProgram(const frontend::Program& program, frontend::DispatchIndexes& indexes, const CheerLines& cheers,
              std::u16string_view source, std::string_view fileName, std::string folder, size_t jobs,
              size_t askedUnits, const HostSettings& settings = {});
  ~HostProgram();
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

  // Writes every source function into its unit.
  void writeFunctions();
  // Ends the units and closes their files; false, with platform's last
  // error set, when one could not be written.
  bool finish();

  size_t unitCount() const;

  // The units to make of a program of `statements` statements, as the
  // split pays: one below a size, never more than `jobs`; `asked` (not 0)
  // wins.
  static size_t plannedUnits(size_t statements, size_t jobs, size_t asked);

  // What every unit begins with, the same in every program.
  static std::string unitHead();

  struct State;  // the units and what the functions' writers share

 private:
  std::unique_ptr<State> state_;
};

}  // namespace codegen

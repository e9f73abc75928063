#pragma once
// The code generator: writes the program model to A.CPP.

#include <functional>
#include <string_view>

#include "codegen/chunk_buffer.h"
#include "codegen/host_program.h"
#include "codegen/pipeline_hooks.h"
#include "frontend/dispatch_index.h"
#include "frontend/model.h"

namespace codegen {

// What stopped generateCode: the file it could not make or write, and the
// error code its console line told.
struct OutputFailure {
  std::string_view file;  // A.CPP, or the program that would replace the source
  int code = 0;
  bool opening = false;   // refused before a byte was written
};

// Writes A.CPP in the working directory; with `cheerLinesEnabled` ("/O")
// statement methods may get a cheer line, drawn from hooks.drawRandom.
// A.CPP is handed back in `output` written whole and still held, for the
// caller to let go once the compile step is done with it. Returns false when
// A.CPP cannot be created or written, or when the program built from it
// would take the place of a file kept unwritten (the source); the failure
// has been reported on the console.
// The dispatch tables' entries come from `indexes`, shared with the
// analysis. With `host`, the same walk writes the host program too, each
// function right after its definitions in A.CPP, with the same cheer lines.
// With `failure`, a failure is also described there, for the caller to
// explain.
bool generateCode(const frontend::Program& program, frontend::DispatchIndexes& indexes,
                  bool cheerLinesEnabled, const PipelineHooks& hooks, platform::File& output,
                  HostProgram* host = nullptr, OutputFailure* failure = nullptr);

// What the per-function writers share.
struct Generator {
  ChunkBuffer& out;
  bool cheerLinesEnabled;
  const std::function<int()>& drawRandom;
  frontend::DispatchIndexes& indexes;
  // The cheer lines of the function being written, for the host program.
  std::vector<CheerOf> cheers;
};

void writeDeclarations(Generator& gen, const frontend::FunctionDecl& function);
void writeDefinitions(Generator& gen, const frontend::FunctionDecl& function);
void writeStatementMethod(Generator& gen, const frontend::FunctionDecl& function,
                          const frontend::Statement& statement);
void appendOperandText(Generator& gen, const frontend::Operand& operand);
void appendCheerLine(Generator& gen, const frontend::Statement& statement);

}  // namespace codegen

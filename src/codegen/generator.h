#pragma once
// The code generator: writes the program model to A.CPP.

#include <string_view>

#include "codegen/cheer_lines.h"
#include "codegen/chunk_buffer.h"
#include "codegen/pipeline_hooks.h"
#include "frontend/dispatch_index.h"
#include "frontend/model.h"
#include "platform/platform.h"

namespace codegen {

// What stopped generateCode: the file it could not make or write, and the
// error code its console line told.
struct OutputFailure {
  std::string_view file;  // A.CPP, or the program that would replace the source
  int code = 0;
  bool opening = false;   // refused before a byte was written
};

// Writes A.CPP in the working directory, the statement methods with the
// cheer lines of `cheers`. A.CPP is handed back in `output` written whole
// and still held, for the caller to let go once the compile step is done
// with it. Returns false when A.CPP cannot be created or written, or when
// the program built from it would take the place of a file kept unwritten
// (the source); the failure has been reported on the console.
// The dispatch tables' entries come from `indexes`, shared with the
// analysis and the host program. With `failure`, a failure is also
// described there, for the caller to explain.
bool generateCode(const frontend::Program& program, frontend::DispatchIndexes& indexes, const CheerLines& cheers,
                  const PipelineHooks& hooks, platform::File& output, OutputFailure* failure = nullptr);

// What the writers of A.CPP's parts share.
struct AcppWriter {
  ChunkBuffer& out;
  const CheerLines& cheers;
  frontend::DispatchIndexes& indexes;
};

void writeDeclarations(AcppWriter& gen, const frontend::FunctionDecl& function);
void writeDefinitions(AcppWriter& gen, const frontend::FunctionDecl& function);
void writeStatementMethod(AcppWriter& gen, const frontend::FunctionDecl& function,
                          const frontend::Statement& statement);
void appendOperandText(AcppWriter& gen, const frontend::Operand& operand);
void appendCheerLine(AcppWriter& gen, const frontend::Statement& statement);

}  // namespace codegen

#pragma once
// The code generator: writes the program model to A.CPP and then runs the
// compile step on it.

#include <functional>

#include "codegen/chunk_buffer.h"
#include "frontend/model.h"

namespace codegen {

struct GeneratorOptions {
  // "/O": statement methods may get a cheer line.
  bool cheerLinesEnabled = false;
  // The random source of the cheer lines.
  std::function<int()> drawRandom;
  // Runs once A.CPP is closed and returns its exit status; when empty, the
  // cl-compatible compile step runs.
  std::function<int()> compileStep;
};

// Writes A.CPP in the working directory and compiles it. Returns 0 on
// success and 1 when A.CPP cannot be created or written or the compile fails;
// the failure has been reported on the console.
int generateCode(const frontend::Program& program, const GeneratorOptions& options);

// What the per-function writers share.
struct Generator {
  ChunkBuffer& out;
  bool cheerLinesEnabled;
  const std::function<int()>& drawRandom;
};

void writeDeclarations(Generator& gen, const frontend::FunctionDecl& function);
void writeDefinitions(Generator& gen, const frontend::FunctionDecl& function);
void writeStatementMethod(Generator& gen, const frontend::FunctionDecl& function,
                          const frontend::Statement& statement);
void appendOperandText(Generator& gen, const frontend::Operand& operand);
void appendCheerLine(Generator& gen);

}  // namespace codegen

#include "codegen/generator.h"

#include <cerrno>
#include <utility>
#include <string>

#include "codegen/dispatch_table.h"
#include "codegen/templates.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "target/program_facts.h"

namespace codegen {

namespace t = templates;
using frontend::FunctionDecl;
using frontend::Statement;
using frontend::StatementKind;

namespace {

// For i from 0 to parameterCount - 1: "," unless i is 0, then `piece` with i.
// The count is the source's own and may be huge; after a failed write the
// rest would go nowhere, so the walk stops there.
template <const Format& piece>
void appendList(ChunkBuffer& out, const FunctionDecl& function) {
  for (int32_t i = 0; i < function.parameterCount && !out.failed(); ++i) {
    if (i != 0) out.append(t::kListSeparator);
    out.fill<piece>(i);
  }
}

void report(std::string_view format, std::string_view file, int code, bool opening, OutputFailure* failure) {
  platform::consoleWrite(platform::formatMessage(format, {code}));
  if (failure) *failure = {file, code, opening};
}

}  // namespace

bool generateCode(const frontend::Program& program, frontend::DispatchIndexes& indexes, const CheerLines& cheers,
                  const PipelineHooks& hooks, platform::File& output, OutputFailure* failure) {
  // The program would replace the source, of this run or of another one
  // that holds it: refused as A.CPP is, before anything is written.
  std::string programName(t::kProgramName);
  if (platform::isKeptUnwritten(programName) || platform::isHeldByOthers(programName)) {
    report(t::kOpenError, t::kProgramName, EBUSY, true, failure);
    return false;
  }
  platform::File file = platform::createForWriting(std::string(t::kOutputName));
  if (!file.isOpen()) {
    report(t::kOpenError, t::kOutputName, platform::lastError(), true, failure);
    return false;
  }
  // Until it is whole, an interruption takes it away rather than leave a
  // half-written A.CPP that passes for a whole one.
  platform::removeOnInterrupt(t::kOutputName.data());
  ChunkBuffer out(file);
  AcppWriter gen{out, cheers, indexes};

  out.append(t::kHeader);
  for (const FunctionDecl* f = program.functions(); f && !out.failed(); f = f->nextFunction)
    writeDeclarations(gen, *f);
  for (const FunctionDecl* f = program.functions(); f && !out.failed(); f = f->nextFunction) {
    writeDefinitions(gen, *f);
    if (hooks.functionWritten) hooks.functionWritten();
  }
  out.append(t::kMain);
  out.flush();

  int code = out.failureCode();
  bool flushed = !out.failed() && file.flushWrites();
  if (!flushed) {
    // Half written, it would pass for whole, as after an interruption.
    platform::discardFile(file, std::string(t::kOutputName));
    platform::removeOnInterrupt(nullptr);
    report(t::kWriteError, t::kOutputName, out.failed() ? code : platform::lastError(), false, failure);
    return false;
  }
  platform::removeOnInterrupt(nullptr);
  output = std::move(file);
  return true;
}

void writeDeclarations(AcppWriter& gen, const FunctionDecl& function) {
  ChunkBuffer& out = gen.out;
  // The slot count wraps as the number read did; "%d" writes what it gives.
  int32_t slots = target::writtenSlotCount(function.localCount);
  out.fill<t::kClassHead>(function.name.view(), function.name.view(), slots);
  appendList<t::kParameter>(out, function);
  out.append(t::kClassHeadEnd);

  for (const Statement* s = function.statements(); s && !out.failed(); s = s->nextStatement()) {
    if (s->kind() == StatementKind::ComingFrom)
      out.fill<t::kTableMembers>(s->label().view(), s->label().view());
    else
      out.fill<t::kMethodMember>(s->label().view());
  }

  out.append(t::kClassEnd);

  out.fill<t::kPrototype>(function.name.view());
  appendList<t::kParameter>(out, function);
  out.append(t::kPrototypeEnd);
}

void writeDefinitions(AcppWriter& gen, const FunctionDecl& function) {
  ChunkBuffer& out = gen.out;
  out.fill<t::kWrapperHead>(function.name.view());
  appendList<t::kParameter>(out, function);
  out.fill<t::kWrapperBody>(function.name.view(), function.name.view());
  appendList<t::kArgument>(out, function);
  out.append(t::kWrapperEnd);

  out.fill<t::kExecuteHead>(function.name.view());
  appendList<t::kParameter>(out, function);
  out.append(t::kExecuteHeadEnd);

  for (int32_t i = 0; i < function.parameterCount && !out.failed(); ++i)
    out.fill<t::kParameterCopy>(i, i);
  std::u16string_view label = function.implementingLabel.view();
  out.fill<t::kDispatchLoop>(label, label, label);

  // The index is built only for a function that has a dispatch table.
  const frontend::GoingFromIndex* index = nullptr;
  for (const Statement* s = function.statements(); s && !out.failed(); s = s->nextStatement()) {
    if (s->kind() == StatementKind::ComingFrom) {
      if (!index) index = &gen.indexes.of(function);
      writeDispatchTable(gen, function, *s, *index);
    } else {
      writeStatementMethod(gen, function, *s);
    }
  }
}

}  // namespace codegen

#pragma once
// The backtracking recursive-descent parser. Every rule returns a success
// flag; when it fails, it has set the SourceCursor back to where it began and
// left the model unchanged, so the caller can try its next alternative.

#include <string>

#include "frontend/model.h"
#include "frontend/scanner.h"

namespace frontend {

// Parses the whole text into `program` and returns the report line,
// "END OF CODE: \"...\"\r\n", with the unparsed rest. `restOffset`, when
// given, receives where the rest begins, in units from the start.
std::string parseProgram(Program& program, const char16_t* text, size_t length,
                         size_t* restOffset = nullptr);

// The line shown for the rest of the text from `rest` on: up to textEnd, or
// the first U+0000 before it.
std::string reportLine(const SourceCursor& rest);

class Parser {
 public:
  Parser(SourceCursor& cursor, Program& program) : cursor_(cursor), program_(program) {}

  bool parseItem();
  bool parseFunctionDecl();
  bool parseLocalVariables();
  bool parseLabeledStatement();

  // The rules inside a labeled statement; public so that tests can run them.
  bool parseStatement(ParsedStatement& statement);
  bool parseNamedOperand(Operand& operand);
  bool parseOperand(Operand& operand);
  bool parseLiteral(Operand& operand);

 private:
  bool parseOperatorForm(ParsedStatement& statement);
  bool parseOperator(ParsedStatement& statement);
  bool parseStating(ParsedStatement& statement);
  bool parseLabelList(ParsedStatement& statement);
  bool parseCalling(ParsedStatement& statement);
  bool parseComingFrom(ParsedStatement& statement);
  bool parseGoingFrom(ParsedStatement& statement);
  bool parseReturns(ParsedStatement& statement);
  bool parseReading(ParsedStatement& statement);
  bool parseSayOperand(ParsedStatement& statement);
  bool parseSayText(ParsedStatement& statement);
  // "NO" gives 0, otherwise a number.
  bool parseCount(int32_t& count);

  // Where a rule that failed at `at` stands for all its alternatives there:
  // what they expected at `at` since `mark` is told as `what` instead.
  struct FailureMark {
    const char16_t* at = nullptr;
    size_t count = 0;
  };
  FailureMark mark() const {
    return cursor_.failure ? FailureMark{cursor_.failure->at, cursor_.failure->count} : FailureMark{};
  }
  bool describe(const FailureMark& mark, const char16_t* at, const Expectation& what) {
    FurthestFailure* failure = cursor_.failure;
    if (failure == nullptr || failure->at > at) return false;
    failure->at = at;
    failure->count = mark.at == at ? mark.count : 0;
    failure->add(at, what);
    return false;
  }

  // Sets the cursor back to `start` and fails.
  bool fail(const char16_t* start) {
    cursor_.position = start;
    return false;
  }

  SourceCursor& cursor_;
  Program& program_;
};

}  // namespace frontend

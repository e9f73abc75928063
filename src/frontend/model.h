#pragma once
// The program model: functions made of labeled statements. Every list of
// the model runs in the reverse of the source order, from the entry parsed
// last (the function list, each function's statements and each statement's
// item list); the code generator and the generated program depend on that
// order.
//
// Records are as small as their fields allow, and read through accessors
// named as the fields they stand for. A function's statements lie side by
// side in the order parsed, and so do a statement's items: the walk from
// the last one to the first goes down through memory.
//
// Every record lives in the Program's storage until the Program ends. Names,
// labels and texts are views into the parsed source text, which is not
// copied: whoever parses keeps the text alive as long as the Program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace frontend {

enum class StatementKind : uint8_t {
  Assign = 0,
  Less = 1,
  LessEqual = 2,
  GreaterEqual = 3,
  Greater = 4,
  NotEqual = 5,
  Equal = 6,
  Add = 7,
  Subtract = 8,
  Multiply = 9,
  Divide = 10,
  Remainder = 11,
  SayNumber = 12,
  SayChar = 13,
  SayText = 14,
  Returns = 15,
  Calling = 16,
  Stating = 17,
  GoingFrom = 18,
  ComingFrom = 19,
  Reading = 20,
};
// The kinds' codes run from 0 to the last, Reading: a new kind comes after
// it, and this count with it (frontend/statement_kinds.h holds its row).
inline constexpr size_t kStatementKindCount = static_cast<size_t>(StatementKind::Reading) + 1;

enum class OperandKind : uint8_t {
  LocalVariable = 0,
  Accumulator = 1,
  Literal = 2,
  Memory = 3,
  Random = 4,
};

// A UTF-16 text of the model: a view into the source text.
struct Text {
  const char16_t* data = nullptr;
  size_t length = 0;
  std::u16string_view view() const { return {data, length}; }
};

// The number of a LocalVariable or Literal, or the text of a name, label or
// SayText; which one depends on the use (see Statement).
struct Payload {
  int32_t number = 0;
  Text text;
};

struct Operand {
  OperandKind kind = OperandKind::LocalVariable;
  Payload payload;
};

// One entry of a statement's item list: a label (payload.text) or an
// argument (a named operand or Literal).
class Item {
 public:
  OperandKind kind() const { return kind_; }
  Payload payload() const {
    return isText_ ? Payload{0, Text{text_, value_}} : Payload{static_cast<int32_t>(value_), Text{}};
  }
  Operand operand() const { return {kind(), payload()}; }
  // The entry parsed before this one, or none.
  const Item* nextItem() const { return first_ ? nullptr : this - 1; }

 private:
  friend class Program;
  const char16_t* text_ = nullptr;
  uint32_t value_ = 0;  // the text's length, or the number
  OperandKind kind_ = OperandKind::LocalVariable;
  bool isText_ = false;
  bool first_ = false;
};

// One labeled statement. What its operands and item list hold, by kind
// ("-": nothing reads the field; "text" means only payload.text counts and
// the operand's kind carries nothing):
//
//   kind                       operandA             operandB          itemList
//   Assign, Less to Remainder  named operand (the   named operand     -
//                              left side)           or Literal
//   SayNumber, SayChar,        named operand or     -                 -
//   Returns                    Literal
//   SayText                    text: the text       -                 -
//                              between the quotes
//   Calling                    text: the called     -                 the arguments, named operands
//                              function's name                        or Literals; may be empty
//   Stating, ComingFrom        -                    -                 the labels (text); at least one
//   GoingFrom                  text: the label      Literal: the      -
//                              after FROM           number after TO
//   Reading                    named operand        -                 -
//
// Item lists, like every list of the model, run from the last parsed item.
// The parser fills in a ParsedStatement; the model keeps it as a Statement.
struct ParsedStatement {
  Text label;
  Operand operandA;
  Operand operandB;
  StatementKind kind = StatementKind::Assign;
  // Where the item begins in the source (its "THE", behind the blanks), in
  // UTF-16 units from the start of the text: what a message points at.
  uint32_t sourceOffset = 0;
  // The items so far, side by side in the order parsed (Program::addItem).
  Item* items = nullptr;
  uint32_t itemCount = 0;
};

class Statement {
 public:
  StatementKind kind() const { return kind_; }
  Text label() const { return {label_, labelLength_}; }
  // A text in operandA (SayText, Calling, GoingFrom) comes with kind
  // LocalVariable and number 0, a number with no text, as parsed.
  Operand operandA() const {
    return aIsText_ ? Operand{kindA_, Payload{0, Text{textA_, valueA_}}}
                    : Operand{kindA_, Payload{static_cast<int32_t>(valueA_), Text{}}};
  }
  Operand operandB() const { return {kindB_, Payload{numberB_, Text{}}}; }
  // The item parsed last, or none.
  const Item* itemList() const { return items_; }
  // The statement of the same function parsed before this one, or none.
  const Statement* nextStatement() const { return first_ ? nullptr : this - 1; }

 private:
  friend class Program;
  const char16_t* label_ = nullptr;
  const char16_t* textA_ = nullptr;
  const Item* items_ = nullptr;
  uint32_t labelLength_ = 0;
  uint32_t valueA_ = 0;  // the text's length, or the number
  int32_t numberB_ = 0;

 public:
  // As ParsedStatement::sourceOffset.
  uint32_t sourceOffset = 0;

 private:
  StatementKind kind_ = StatementKind::Assign;
  OperandKind kindA_ = OperandKind::LocalVariable;
  OperandKind kindB_ = OperandKind::LocalVariable;
  bool aIsText_ = false;
  bool first_ = false;
};

struct FunctionDecl {
  FunctionDecl* nextFunction = nullptr;
  Text name;
  Text implementingLabel;
  int32_t parameterCount = 0;
  int32_t localCount = 0;
  // Where the declaration item begins (its name), as Statement::sourceOffset.
  uint32_t sourceOffset = 0;
  // Where the parameter count begins (its digits, or NO), and its length.
  uint32_t parameterCountOffset = 0;
  uint32_t parameterCountLength = 0;
  // Where the count of the local-variable declaration that holds begins (the
  // last one of the function), and its length; the declaration's place and
  // 0 when there is none.
  uint32_t localCountOffset = 0;
  uint32_t localCountLength = 0;
  // The statement parsed last, or none.
  const Statement* statements() const { return statementCount_ ? first_ + statementCount_ - 1 : nullptr; }
  uint32_t statementCount() const { return statementCount_; }

 private:
  friend class Program;
  Statement* first_ = nullptr;
  uint32_t statementCount_ = 0;
};

// Bump allocation for the model's records. A mark taken before a
// rule lets a failed rule give back everything it made.
class Arena {
 public:
  struct Mark {
    size_t block = 0;
    size_t used = 0;
  };

  Arena() = default;
  // The first block is `firstBlock` bytes (at least the usual first size).
  explicit Arena(size_t firstBlock) : firstBlock_(firstBlock) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(size_t bytes, size_t alignment);
  // Grows the run of `used` bytes at `start`, the last thing allocated, by
  // `bytes`; where the block has no room, the run moves to a new one with
  // room to grow as much again. Returns where the run lies now.
  void* extend(void* start, size_t used, size_t bytes, size_t alignment);
  Mark mark() const { return {blocks_.size(), used_}; }
  void release(Mark mark);

 private:
  struct Block {
    Block(std::byte* data, size_t size) : data(data), size(size) {}
    Block(Block&& other) noexcept : data(std::exchange(other.data, nullptr)), size(other.size) {}
    Block& operator=(Block&& other) noexcept {
      std::swap(data, other.data);
      std::swap(size, other.size);
      return *this;
    }
    ~Block();
    std::byte* data;
    size_t size;
  };
  std::vector<Block> blocks_;
  size_t used_ = 0;  // bytes used in the last block
  size_t firstBlock_ = 0;
};

// The function list and everything it holds.
class Program {
 public:
  // The current function: the head of the function list, or none.
  FunctionDecl* currentFunction() const { return functions_; }
  const FunctionDecl* functions() const { return functions_; }

  Program() = default;
  // `sourceUnits`, the length of the text to be parsed, sizes the first
  // blocks, so that the statements never move and the items rarely do.
  explicit Program(size_t sourceUnits);

  // Makes a FunctionDecl and links it in at the head of the function list;
  // its name and label are views of the texts given (see viewText).
  FunctionDecl* declareFunction(std::u16string_view name, int32_t parameterCount,
                                std::u16string_view implementingLabel, uint32_t sourceOffset = 0);

  // The units as they stand, without a copy: they must outlive the Program.
  static Text viewText(std::u16string_view text) { return Text{text.data(), text.size()}; }
  // Appends a label or an argument to the statement's items.
  void addLabel(ParsedStatement& statement, std::u16string_view label);
  void addArgument(ParsedStatement& statement, const Operand& argument);
  // Keeps the statement as the last of `function`'s statements.
  const Statement* addStatement(FunctionDecl& function, const ParsedStatement& statement);

  Arena& arena() { return arena_; }

  // What the model holds at one moment, as far as reading on changes it:
  // the function then current, its statements and its count. Past a
  // function's last statement nothing but its count changes, and that only
  // in the current one.
  struct Extent {
    FunctionDecl* current = nullptr;
    uint32_t statementCount = 0;
    int32_t localCount = 0;
    uint32_t localCountOffset = 0;
    uint32_t localCountLength = 0;
  };
  Extent extent() const;
  // Makes the model what it was at `extent`: what was read since is left
  // out (its storage stays until the Program ends).
  void cutBack(const Extent& extent);

 private:
  template <typename T>
  T* make(const T& value) {
    return new (arena_.allocate(sizeof(T), alignof(T))) T(value);
  }

  void addItem(ParsedStatement& statement, const Item& item);

  Arena arena_;       // functions and items
  Arena statements_;  // the statements, each function's side by side
  FunctionDecl* functions_ = nullptr;
};

}  // namespace frontend

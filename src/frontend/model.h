#pragma once
// The program model: functions made of labeled statements. Records are plain
// structures in singly linked lists that grow at their head, so every list
// holds its entries in the reverse of the source order; the code generator
// and the generated program depend on that order.
//
// Every record lives in the Program's arena until the Program ends. Names,
// labels and texts are views into the parsed source text, which is not
// copied: whoever parses keeps the text alive as long as the Program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace frontend {

enum class StatementKind : int32_t {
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

enum class OperandKind : int32_t {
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
  Operand* nextItem = nullptr;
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
struct Statement {
  Statement* nextStatement = nullptr;
  Text label;
  Operand operandA;
  Operand operandB;
  StatementKind kind = StatementKind::Assign;
  // Where the item begins in the source (its "THE", behind the blanks), in
  // UTF-16 units from the start of the text: what a message points at.
  uint32_t sourceOffset = 0;
  Operand* itemList = nullptr;
};

struct FunctionDecl {
  FunctionDecl* nextFunction = nullptr;
  Text name;
  Text implementingLabel;
  int32_t parameterCount = 0;
  int32_t localCount = 0;
  Statement* statements = nullptr;
  // Where the declaration item begins (its name), as Statement::sourceOffset.
  uint32_t sourceOffset = 0;
};

// Bump allocation for the model's records and texts. A mark taken before a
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
  // `sourceUnits`, the length of the text to be parsed, sizes the arena's
  // first block, so that a model of the usual size never grows it.
  explicit Program(size_t sourceUnits);

  // Makes a FunctionDecl and links it in at the head of the function list;
  // its name and label are views of the texts given (see viewText).
  FunctionDecl* declareFunction(std::u16string_view name, int32_t parameterCount,
                                std::u16string_view implementingLabel, uint32_t sourceOffset = 0);

  // The units as they stand, without a copy: they must outlive the Program.
  static Text viewText(std::u16string_view text) { return Text{text.data(), text.size()}; }
  Operand* newOperand(const Operand& value);
  Statement* newStatement(const Statement& value);

  Arena& arena() { return arena_; }

 private:
  template <typename T>
  T* make(const T& value) {
    return new (arena_.allocate(sizeof(T), alignof(T))) T(value);
  }

  Arena arena_;
  FunctionDecl* functions_ = nullptr;
};

}  // namespace frontend

#include "frontend/model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace frontend {

namespace {
// Blocks grow from 64 KiB to 4 MiB, so that a small program takes little and
// a large one takes its memory in few, large pieces.
constexpr size_t kFirstBlockSize = 64 * 1024;
constexpr size_t kLargestBlockSize = 4 * 1024 * 1024;
}  // namespace

Arena::Block::~Block() { platform::releaseBlock(data, size); }

void* Arena::allocate(size_t bytes, size_t alignment) {
  if (!blocks_.empty()) {
    size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (start + bytes <= blocks_.back().size) {
      used_ = start + bytes;
      return blocks_.back().data + start;
    }
  }
  // A large run gets a block of its own size; the blocks that a release
  // gives back are not kept.
  size_t size = blocks_.empty() ? std::max(firstBlock_, kFirstBlockSize)
                                : std::min(blocks_.back().size * 2, kLargestBlockSize);
  size = std::max(size, bytes);
  auto* data = static_cast<std::byte*>(platform::allocateBlock(size));
  if (data == nullptr) throw std::bad_alloc();
  blocks_.emplace_back(data, size);
  used_ = bytes;
  return data;
}

void* Arena::extend(void* start, size_t used, size_t bytes, size_t alignment) {
  if (used == 0) return allocate(bytes, alignment);
  auto* run = static_cast<std::byte*>(start);
  Block& last = blocks_.back();
  if (run + used == last.data + used_ && bytes <= last.size - used_) {
    used_ += bytes;
    return start;
  }
  // Room for as much again, so that a long run moves O(log n) times; what
  // it does not fill is given back to the block.
  size_t room = 2 * (used + bytes);
  auto* moved = static_cast<std::byte*>(allocate(room, alignment));
  std::memcpy(moved, run, used);
  used_ -= room - used - bytes;
  return moved;
}

void Arena::release(Mark mark) {
  if (mark.block == 0) {
    blocks_.clear();
    used_ = 0;
    return;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(mark.block), blocks_.end());
  used_ = mark.used;
}

// The shortest labeled statement takes 30 units ("THESTATEMENTSAYING1ISLABELEDA"
// and the "."), so the statements of any source fit the first block. Items
// take a unit or more each, though few sources have one in every 32 units;
// functions are fewer still. Only the pages touched cost memory.
namespace {
constexpr size_t kShortestStatement = 30;
// What the layout gives on the 64-bit targets: a statement in one cache
// line and a half, an item in a quarter.
static_assert(sizeof(void*) != 8 || (sizeof(Statement) == 48 && sizeof(Item) == 16));
}

Program::Program(size_t sourceUnits)
    : arena_(sourceUnits / 32 * sizeof(Item) + sizeof(FunctionDecl) * 64),
      statements_((sourceUnits / kShortestStatement + 1) * sizeof(Statement)) {}

FunctionDecl* Program::declareFunction(std::u16string_view name, int32_t parameterCount,
                                       std::u16string_view implementingLabel,
                                       uint32_t sourceOffset) {
  FunctionDecl function;
  function.sourceOffset = sourceOffset;
  function.parameterCountOffset = sourceOffset;
  function.localCountOffset = sourceOffset;
  function.nextFunction = functions_;
  function.name = viewText(name);
  function.parameterCount = parameterCount;
  function.implementingLabel = viewText(implementingLabel);
  functions_ = make(function);
  return functions_;
}

void Program::addItem(ParsedStatement& statement, const Item& item) {
  size_t used = statement.itemCount * sizeof(Item);
  statement.items = static_cast<Item*>(arena_.extend(statement.items, used, sizeof(Item), alignof(Item)));
  Item* added = new (statement.items + statement.itemCount) Item(item);
  added->first_ = statement.itemCount == 0;
  ++statement.itemCount;
}

void Program::addLabel(ParsedStatement& statement, std::u16string_view label) {
  Item item;
  item.text_ = label.data();
  item.value_ = static_cast<uint32_t>(label.size());
  item.isText_ = true;
  addItem(statement, item);
}

void Program::addArgument(ParsedStatement& statement, const Operand& argument) {
  Item item;
  item.kind_ = argument.kind;
  item.value_ = static_cast<uint32_t>(argument.payload.number);
  addItem(statement, item);
}

const Statement* Program::addStatement(FunctionDecl& function, const ParsedStatement& parsed) {
  Statement s;
  s.sourceOffset = parsed.sourceOffset;
  s.kind_ = parsed.kind;
  s.label_ = parsed.label.data;
  s.labelLength_ = static_cast<uint32_t>(parsed.label.length);
  const Operand& a = parsed.operandA;
  s.kindA_ = a.kind;
  // Only the kinds whose operandA is a text have one there.
  s.aIsText_ = a.payload.text.data != nullptr;
  if (s.aIsText_) {
    s.textA_ = a.payload.text.data;
    s.valueA_ = static_cast<uint32_t>(a.payload.text.length);
  } else {
    s.valueA_ = static_cast<uint32_t>(a.payload.number);
  }
  s.kindB_ = parsed.operandB.kind;
  s.numberB_ = parsed.operandB.payload.number;
  s.items_ = parsed.itemCount ? parsed.items + parsed.itemCount - 1 : nullptr;

  size_t used = function.statementCount_ * sizeof(Statement);
  function.first_ = static_cast<Statement*>(
      statements_.extend(function.first_, used, sizeof(Statement), alignof(Statement)));
  Statement* added = new (function.first_ + function.statementCount_) Statement(s);
  added->first_ = function.statementCount_ == 0;
  ++function.statementCount_;
  return added;
}

Program::Extent Program::extent() const {
  Extent extent;
  extent.current = functions_;
  if (functions_) {
    extent.statementCount = functions_->statementCount_;
    extent.localCount = functions_->localCount;
    extent.localCountOffset = functions_->localCountOffset;
    extent.localCountLength = functions_->localCountLength;
  }
  return extent;
}

void Program::cutBack(const Extent& extent) {
  functions_ = extent.current;
  if (!functions_) return;
  functions_->statementCount_ = extent.statementCount;
  functions_->localCount = extent.localCount;
  functions_->localCountOffset = extent.localCountOffset;
  functions_->localCountLength = extent.localCountLength;
}

}  // namespace frontend

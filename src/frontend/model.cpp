#include "frontend/model.h"

#include <algorithm>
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
  // A large text gets a block of its own size; the blocks that a release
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

void Arena::release(Mark mark) {
  if (mark.block == 0) {
    blocks_.clear();
    used_ = 0;
    return;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(mark.block), blocks_.end());
  used_ = mark.used;
}

// The model takes up to about two bytes per unit of the source (records of
// the statements and their items; the texts are views). Only the pages it
// touches cost memory, so the block may well be larger than needed.
Program::Program(size_t sourceUnits) : arena_(sourceUnits * 2 + sourceUnits / 2) {}

FunctionDecl* Program::declareFunction(std::u16string_view name, int32_t parameterCount,
                                       std::u16string_view implementingLabel,
                                       uint32_t sourceOffset) {
  FunctionDecl function;
  function.sourceOffset = sourceOffset;
  function.nextFunction = functions_;
  function.name = viewText(name);
  function.parameterCount = parameterCount;
  function.implementingLabel = viewText(implementingLabel);
  functions_ = make(function);
  return functions_;
}

Operand* Program::newOperand(const Operand& value) { return make(value); }

Statement* Program::newStatement(const Statement& value) { return make(value); }

}  // namespace frontend

#pragma once
// SHA-256, for the run cache's keys and for telling a whole cached program
// from a damaged one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnt {

class Digest {
 public:
  Digest();
  void add(std::string_view bytes);
  // Adds the length first, so that consecutive fields cannot run into each
  // other ("ab","c" and "a","bc" differ).
  void addField(std::string_view bytes);
  // The digest in 64 lowercase hexadecimal digits; the object is spent.
  std::string hex();

 private:
  void block(const uint8_t* data);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;
};

std::string digestOf(std::string_view bytes);

}  // namespace qnt

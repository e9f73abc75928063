#pragma once
// A format text split into its pieces when QUENTHAL is compiled: the literal
// runs and, between them, the holes "%ls" (a text), "%d" (a number) and "%s"
// (bytes). Filling one in is then copying bytes and converting numbers; no
// format text is read at run time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codegen {

class Format {
 public:
  enum class Hole : uint8_t { Text, Number, Bytes };
  // The most holes of any template.
  static constexpr size_t kMaxHoles = 3;

  // The placeholders are found as platform::walkFormat finds them; any other
  // "%" is literal. A text with more holes does not compile.
  consteval Format(const char* text) : Format(std::string_view(text)) {}
  consteval Format(std::string_view text) : text_(text) {
    size_t run = 0;
    for (size_t i = 0; (i = text.find('%', i)) != std::string_view::npos;) {
      size_t rest = text.size() - i;
      Hole hole = Hole::Text;
      size_t width = 0;
      if (rest >= 3 && text[i + 1] == 'l' && text[i + 2] == 's') {
        width = 3;
      } else if (rest >= 2 && (text[i + 1] == 'd' || text[i + 1] == 's')) {
        width = 2;
        hole = text[i + 1] == 'd' ? Hole::Number : Hole::Bytes;
      }
      if (width == 0) {
        ++i;
        continue;
      }
      if (holeCount_ == kMaxHoles) throw "too many holes in a format text";
      literals_[holeCount_] = text.substr(run, i - run);
      holes_[holeCount_++] = hole;
      i += width;
      run = i;
    }
    literals_[holeCount_] = text.substr(run);
    for (size_t n = 0; n <= holeCount_; ++n) literalBytes_ += literals_[n].size();
  }

  // The text as written, for whoever reads the templates as texts.
  constexpr std::string_view text() const { return text_; }
  constexpr operator std::string_view() const { return text_; }

  constexpr size_t holeCount() const { return holeCount_; }
  constexpr Hole hole(size_t n) const { return holes_[n]; }
  // The literal run before hole n; literal(holeCount()) is the one after the last.
  constexpr std::string_view literal(size_t n) const { return literals_[n]; }
  constexpr size_t literalBytes() const { return literalBytes_; }

 private:
  std::string_view text_;
  std::array<std::string_view, kMaxHoles + 1> literals_{};
  std::array<Hole, kMaxHoles> holes_{};
  size_t holeCount_ = 0;
  size_t literalBytes_ = 0;
};

}  // namespace codegen

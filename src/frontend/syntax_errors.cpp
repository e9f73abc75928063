#include "frontend/syntax_errors.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "frontend/keywords.h"
#include "frontend/messages.h"
#include "frontend/parser.h"
#include "platform/text.h"

namespace frontend {

namespace k = keyword;

namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }
bool isWordUnit(char16_t c) { return isLetter(c) || isDigit(c); }

// A word as a message quotes it: a word of a million letters would make the
// message a megabyte, so a long one is shown by its start.
std::string quotedWord(std::u16string_view word) {
  constexpr size_t kShown = 64;
  if (word.size() <= kShown) return platform::toUtf8(word);
  return platform::toUtf8(word.substr(0, kShown)) + "...";
}

// Characters that look like a blank, a quote or a dash but are none.
struct NamedCharacter {
  char32_t code;
  std::string_view name;
};
constexpr NamedCharacter kNamedCharacters[] = {
    {0x0000, "the character"},
    {0x000B, "vertical tab"},
    {0x000C, "form feed"},
    {0x00A0, "no-break space"},
    {0x00AB, "left-pointing double angle quotation mark"},
    {0x00AD, "soft hyphen"},
    {0x00BB, "right-pointing double angle quotation mark"},
    {0x2002, "en space"},
    {0x2003, "em space"},
    {0x2009, "thin space"},
    {0x200B, "zero width space"},
    {0x2013, "en dash"},
    {0x2014, "em dash"},
    {0x2018, "left single quotation mark"},
    {0x2019, "right single quotation mark"},
    {0x201C, "left double quotation mark"},
    {0x201D, "right double quotation mark"},
    {0x202F, "narrow no-break space"},
    {0x2212, "minus sign"},
    {0x3000, "ideographic space"},
    {0xFEFF, "zero width no-break space"},
};

std::string codeOf(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

char32_t codePointAt(std::u16string_view text, size_t at) {
  char16_t c = text[at];
  if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  return c;
}

// The word that ends at `end` (blanks in front of `end` passed over): a
// name or number, or one character; empty at the start of the text.
size_t wordBeforeStart(std::u16string_view text, size_t end) {
  while (end > 0 && isBlank(text[end - 1])) --end;
  if (end == 0) return end;
  size_t start = end - 1;
  if (isWordUnit(text[start]))
    while (start > 0 && isWordUnit(text[start - 1])) --start;
  return start;
}

std::string wordBefore(std::u16string_view text, size_t end) {
  size_t start = wordBeforeStart(text, end);
  while (end > start && isBlank(text[end - 1])) --end;
  if (start == end) return {};
  // A keyword may end inside a word (NOT of NOTHING): only its part counts.
  if (isWordUnit(text[start])) return quotedWord(text.substr(start, end - start));
  return wordAt(text, start);
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i != 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

bool hasWord(std::u16string_view text, std::u16string_view word) {
  for (size_t i = 0; i < text.size();) {
    if (!isWordUnit(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && isWordUnit(text[i])) ++i;
    if (mistypingDistance(text.substr(start, i - start), word) <= 1) return true;
  }
  return false;
}

// A line that begins an item: reading can go on there. A line of blanks
// begins none, the line after it is looked at in its turn: a run of blank
// lines is then read once, not once for every line in front of its end.
bool beginsItem(std::u16string_view text, size_t at) {
  for (size_t i = at; i < text.size() && isBlank(text[i]); ++i)
    if (text[i] == u'\n') return false;
  SourceCursor c(text.data(), text.size());
  c.position = text.data() + at;
  if (c.matchKeywords({k::THE, k::STATEMENT}) || c.matchKeywords({k::IT, k::USES})) return true;
  return !c.scanIdentifier().empty() && c.matchKeywords({k::IS, k::A, k::FUNCTION});
}

// The next "." (or line feed) from an offset on. Reading goes on at
// offsets that mostly grow, so the search is kept: a source whose items have
// no "." left, or a line of many items, would otherwise be searched to its
// end once for every item. An offset in front of the last search has only
// the part in front searched.
class NextUnit {
 public:
  NextUnit(std::u16string_view text, char16_t unit) : text_(text), unit_(unit) {}
  size_t from(size_t at) {
    if (at < searchedFrom_) {
      // Only the part in front of the last search is new.
      size_t dot = text_.substr(0, searchedFrom_).find(unit_, at);
      if (dot != std::u16string_view::npos) found_ = dot;
      searchedFrom_ = at;
    } else if (found_ != std::u16string_view::npos && at > found_) {
      searchedFrom_ = at;
      found_ = text_.find(unit_, at);
    }
    return found_;
  }

 private:
  std::u16string_view text_;
  char16_t unit_;
  size_t searchedFrom_ = std::u16string_view::npos;
  size_t found_ = std::u16string_view::npos;
};

// Behind the next "." from `from` on, or the next line that begins an
// item, whichever comes first; behind the text when neither comes.
size_t resumeAt(std::u16string_view text, size_t from, bool inText, NextUnit& dots, NextUnit& feeds) {
  size_t dot = inText ? std::u16string_view::npos : dots.from(from);
  for (size_t line = feeds.from(from); line != std::u16string_view::npos && line < dot; line = feeds.from(line + 1))
    if (beginsItem(text, line + 1)) return line + 1;
  return dot == std::u16string_view::npos ? text.size() : dot + 1;
}

class Reader {
 public:
  Reader(Program& program, std::u16string_view text, SourceWords* words, const std::function<void(size_t)>& atStop)
      : text_(text),
        cursor_(text.data(), text.size()),
        parser_(cursor_, program),
        program_(program),
        atStop_(atStop),
        dots_(text, u'.'),
        feeds_(text, u'\n') {
    parser_.reportWordsTo(words);
  }

  SourceReading run() {
    SourceReading reading;
    for (;;) {
      const char16_t* itemStart = cursor_.position;
      if (!stopped_) {
        // Up to where the plain parse stops, this is the plain parse.
        bool read = parser_.parseItem();
        if (read && parser_.parseItemEnd()) continue;
        reading.restOffset = offset(cursor_.position);
        // The last item needs no "." behind it: the parse takes it all the same.
        if (cursor_.afterBlanks() == cursor_.textEnd) break;
        stop(reading);
        functionSeen_ = program_.currentFunction() != nullptr;
        if (read) {
          size_t resume = 0;
          itemStart = tellUnended(resume);
          keepWords(offset(itemStart), resume);
          cursor_.position = text_.data() + resume;
          continue;
        }
        // Items in front of the first function declaration go to a function
        // of no name, so that they are read; each is told. The item is read
        // again below, as every item after it is.
        if (!functionSeen_) program_.declareFunction(u"", 0, u"", 0);
      }
      if (cursor_.afterBlanks() == cursor_.textEnd) break;
      size_t resume = 0;
      size_t itemAt = offset(cursor_.afterBlanks());
      if (parser_.parseItem()) {
        functionSeen_ = functionSeen_ || program_.currentFunction()->name.length != 0;
        if (!functionSeen_ && telling()) out_.errors.push_back(error(itemAt, std::string(kBeforeFunction)));
        if (cursor_.matchKeyword(k::END)) continue;
        if (cursor_.afterBlanks() == cursor_.textEnd) break;
        itemStart = tellUnended(resume);
      } else {
        resume = tellUnreadable(itemStart);
      }
      keepWords(offset(itemStart), resume);
      cursor_.position = text_.data() + resume;
    }
    if (!stopped_) {
      reading.atStop = program_.extent();
      if (atStop_) atStop_(reading.restOffset);
    }
    reading.unread = std::move(out_);
    return reading;
  }

 private:
  size_t offset(const char16_t* p) const { return static_cast<size_t>(p - text_.data()); }

  // Where the plain parse stops: the model as it stands is the program, and
  // the words of what follows are none of its.
  void stop(SourceReading& reading) {
    stopped_ = true;
    reading.stopped = true;
    reading.atStop = program_.extent();
    parser_.reportWordsTo(nullptr);
    if (atStop_) atStop_(reading.restOffset);
  }

  // Tells the "." missing behind the item read up to the cursor, and gives
  // where reading goes on (`resume`) and where the words passed over begin.
  const char16_t* tellUnended(size_t& resume) {
    size_t itemEnd = offset(cursor_.position);
    tellMissingEnd(itemEnd);
    resume = resumeAt(text_, itemEnd, false, dots_, feeds_);
    // The item was read: what follows it is passed over, and its last word
    // may be the first part of a word (WOR_LD).
    return text_.data() + wordBeforeStart(text_, itemEnd);
  }

  // Whether an error is told; past the cap it is only counted, and its
  // message is not made.
  bool telling() {
    if (out_.errors.size() < kMaxErrorsShown) return true;
    ++out_.errorsNotShown;
    return false;
  }

  void tellMissingEnd(size_t itemEnd) {
    if (!telling()) return;
    size_t found = offset(cursor_.afterBlanks());
    Finding f = error(itemEnd, platform::formatMessage(kExpectedAfter, {std::string_view("."), wordBefore(text_, itemEnd),
                                                                         wordAt(text_, found)}));
    f.note = hintAt(found, itemEnd, {});
    out_.errors.push_back(std::move(f));
  }

  enum class Rule { Statement, LocalVariables, Declaration };
  struct RuleFailure {
    Rule rule;
    FurthestFailure failure;
  };

  RuleFailure failureOf(Rule rule, const char16_t* itemStart) {
    RuleFailure a{rule, {}};
    cursor_.failure = &a.failure;
    cursor_.position = itemStart;
    if (rule == Rule::Statement) parser_.parseLabeledStatement();
    if (rule == Rule::LocalVariables) parser_.parseLocalVariables();
    if (rule == Rule::Declaration) parser_.parseFunctionDecl();
    cursor_.failure = nullptr;
    cursor_.position = itemStart;
    if (a.failure.at == nullptr) a.failure.at = cursor_.afterBlanks();
    return a;
  }

  // Tells the item at `itemStart` that none of the three rules reads, at
  // the furthest place where the likeliest of them failed, and returns
  // where reading goes on.
  size_t tellUnreadable(const char16_t* itemStart) {
    size_t itemAt = offset(cursor_.afterBlanks());
    SourceCursor first = cursor_;
    std::u16string_view firstWord = first.scanIdentifier();
    size_t afterFirst = offset(first.afterBlanks());

    RuleFailure failures[] = {failureOf(Rule::Statement, itemStart), failureOf(Rule::LocalVariables, itemStart),
                              failureOf(Rule::Declaration, itemStart)};
    // A declaration that fails at its IS after a word like THE or IT was
    // meant as one of the other items.
    bool declarationMeant = !(offset(failures[2].failure.at) <= afterFirst &&
                              (mistypingDistance(firstWord, k::THE) <= 1 || mistypingDistance(firstWord, k::IT) <= 1));
    const RuleFailure* chosen = &failures[0];
    for (const RuleFailure& a : failures) {
      if (a.rule == Rule::Declaration && !declarationMeant) continue;
      if (a.failure.at > chosen->failure.at) chosen = &a;
    }
    size_t at = offset(chosen->failure.at);
    std::vector<Expectation> expected(chosen->failure.expected, chosen->failure.expected + chosen->failure.count);
    if (at <= itemAt) {
      at = itemAt;
      expected = {kExpectItem};
    }

    bool unclosed = std::any_of(expected.begin(), expected.end(),
                                [](const Expectation& e) { return e.shown == kExpectClosingQuote.shown; });
    if (telling()) tellExpected(at, expected, unclosed);

    size_t resume = resumeAt(text_, at, unclosed, dots_, feeds_);
    if (resume <= itemAt) resume = text_.size();
    std::u16string_view unread = text_.substr(itemAt, resume - itemAt);
    // Statements after a declaration that could not be read belong to a
    // function the analysis cannot know.
    if (hasWord(unread, k::FUNCTION) || hasWord(unread, k::IMPLEMENTS)) {
      program_.declareFunction(u"", 0, u"", static_cast<uint32_t>(itemAt));
      functionSeen_ = true;
    } else if (chosen->rule == Rule::LocalVariables && program_.currentFunction())
      out_.localsUnread.insert(program_.currentFunction());
    return resume;
  }

  // "expected ... after ..., found ..." at `at`, with its hint.
  void tellExpected(size_t at, const std::vector<Expectation>& expected, bool unclosed) {
    Finding f;
    if (unclosed) {
      f = error(at, std::string(kTextUnclosed));
    } else {
      std::vector<std::string> shown;
      for (const Expectation& e : expected) shown.push_back(platform::toUtf8(e.shown));
      std::string before = wordBefore(text_, at);
      f = before.empty() ? error(at, platform::formatMessage(kExpectedAtStart, {joined(shown), wordAt(text_, at)}))
                         : error(at, platform::formatMessage(kExpectedAfter, {joined(shown), before, wordAt(text_, at)}));
      f.note = hintAt(at, at, expected);
    }
    out_.errors.push_back(std::move(f));
  }

  // A note for the word found at `at`: what is wrong with a character, or
  // the keyword meant. `place` is where the error points.
  std::optional<Finding::Note> hintAt(size_t at, size_t place, const std::vector<Expectation>& expected) {
    auto note = [&](std::string message, std::optional<size_t> elsewhere = {}) {
      Finding::Note n;
      n.sourceOffset = static_cast<uint32_t>(elsewhere.value_or(place));
      n.message = std::move(message);
      n.lineOnly = !elsewhere;
      return std::optional<Finding::Note>(std::move(n));
    };
    if (at < text_.size()) {
      char32_t c = codePointAt(text_, at);
      std::string before = wordBefore(text_, at);
      switch (c) {
        case U'_':
          return note(std::string(kHintUnderscore));
        case U'#':
          return note(std::string(kHintComment));
        case U'\'':
          return note(std::string(kHintSingleQuote));
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x00AB:
        case 0x00BB:
          return note(std::string(kHintTypographicQuote));
        case 0x00A0:
        case 0x2002:
        case 0x2003:
        case 0x2009:
        case 0x200B:
        case 0x202F:
        case 0x3000:
        case 0x000B:
        case 0x000C:
          return note(std::string(kHintNoBlank));
        case 0xFEFF:
          return note(std::string(kHintMarkInside));
        case U'-':
        case 0x2212:
          if (at + 1 < text_.size() && isDigit(text_[at + 1])) return note(std::string(kHintSign));
          break;
        case U'=':
          if (before == "<" || before == ">" || before == "!" || before == "=")
            return note(platform::formatMessage(kHintSplitOperator, {before + "="}));
          return note(std::string(kHintAssign));
        default:
          if (isDigit(text_[at]) && std::any_of(expected.begin(), expected.end(), [](const Expectation& e) {
                return e.shown == kExpectStatement.shown;
              }))
            return note(std::string(kHintNumberLeft));
          break;
      }
      // IS read as one more label behind a list's last ",".
      size_t previous = wordBeforeStart(text_, at);
      if (before == "IS" && previous > 0) {
        size_t comma = wordBeforeStart(text_, previous);
        if (comma < previous && text_[comma] == u',') return note(std::string(kHintTrailingComma), comma);
      }
      // A text that swallowed a line break and the items after it.
      if (before == "\"") {
        size_t close = wordBeforeStart(text_, at);
        size_t open = text_.rfind(u'"', close == 0 ? 0 : close - 1);
        if (close > 0 && open != std::u16string_view::npos && open < close &&
            text_.substr(open, close - open).find(u'\n') != std::u16string_view::npos)
          return note(std::string(kHintTextRuns), open);
      }
    }
    // The keyword meant, by the word written.
    size_t end = at;
    while (end < text_.size() && isWordUnit(text_[end])) ++end;
    if (end == at || !isLetter(text_[at])) return {};
    std::u16string_view word = text_.substr(at, end - at);
    std::u16string_view best;
    size_t bestDistance = kNotClose;
    auto consider = [&](std::u16string_view candidate) {
      size_t d = mistypingDistance(word, candidate);
      if (d < bestDistance && candidate != word) {
        best = candidate;
        bestDistance = d;
      }
    };
    for (const Expectation& e : expected) {
      if (e.isKeyword) consider(e.shown);
      for (std::u16string_view keyword : e.keywords) consider(keyword);
    }
    if (bestDistance == kNotClose) return {};
    return note(platform::formatMessage(kDidYouMean, {best}));
  }

  Finding error(size_t at, std::string message) const {
    Finding f;
    f.severity = Finding::Severity::Error;
    f.sourceOffset = static_cast<uint32_t>(at);
    f.message = std::move(message);
    return f;
  }

  // Every word from `from` to `to`, and the words joined across a "_"
  // (WOR_LD as WORLD too), which is what such a word was meant to be.
  void keepWords(size_t from, size_t to) {
    for (size_t i = from; i < to;) {
      if (!isLetter(text_[i])) {
        ++i;
        continue;
      }
      size_t start = i;
      while (i < to && isWordUnit(text_[i])) ++i;
      out_.words.insert(text_.substr(start, i - start));
      if (i + 1 < to && text_[i] == u'_' && isWordUnit(text_[i + 1])) {
        std::u16string joined;
        size_t j = start;
        for (; j < to && (isWordUnit(text_[j]) || text_[j] == u'_'); ++j)
          if (text_[j] != u'_') joined += text_[j];
        out_.joinedWords.push_back(std::move(joined));
        out_.words.insert(out_.joinedWords.back());
        i = j;
      }
    }
  }

  std::u16string_view text_;
  SourceCursor cursor_;
  Parser parser_;
  Program& program_;
  const std::function<void(size_t)>& atStop_;
  UnreadItems out_;
  NextUnit dots_;
  NextUnit feeds_;
  bool functionSeen_ = false;
  bool stopped_ = false;
};

}  // namespace

size_t mistypingDistance(std::u16string_view written, std::u16string_view meant) {
  if (written.size() == meant.size() &&
      std::equal(written.begin(), written.end(), meant.begin(),
                 [](char16_t a, char16_t b) { return upper(a) == upper(b); }))
    return 0;
  // Short words are close only in case: one edit makes any other short word.
  size_t shorter = std::min(written.size(), meant.size());
  size_t allowed = shorter >= 8 ? 2 : shorter >= 4 ? 1 : 0;
  size_t longer = std::max(written.size(), meant.size());
  if (longer - shorter > allowed || allowed == 0) return kNotClose;
  // Edit distance with swaps of neighbours; case does not count. Only the
  // band of `allowed` around the diagonal can stay close, so only it is
  // computed: a cell off the band counts as too far. A row is held by its
  // band, cell (i, j) at k = j - i + allowed, so that two names of 40,000
  // letters cost 5 cells a letter, not 40,000. Once a whole band is past
  // `allowed`, nothing after it can come back.
  constexpr size_t kFar = 3;  // past any `allowed`
  constexpr size_t kBand = 5;  // 2 * the largest `allowed` + 1
  size_t band = 2 * allowed + 1;
  size_t rows[3][kBand];
  size_t* before2 = rows[0];
  size_t* before = rows[1];
  size_t* row = rows[2];
  auto cellOf = [&](const size_t* r, size_t i, ptrdiff_t k) -> size_t {
    if (k < 0 || k >= static_cast<ptrdiff_t>(band)) return kFar;
    ptrdiff_t j = static_cast<ptrdiff_t>(i) + k - static_cast<ptrdiff_t>(allowed);
    if (j < 0 || j > static_cast<ptrdiff_t>(meant.size())) return kFar;
    return r[k];
  };
  for (size_t k = 0; k < band; ++k) {
    ptrdiff_t j = static_cast<ptrdiff_t>(k) - static_cast<ptrdiff_t>(allowed);
    before[k] = j < 0 ? kFar : std::min(static_cast<size_t>(j), kFar);
    before2[k] = kFar;
  }
  for (size_t i = 1; i <= written.size(); ++i) {
    size_t least = kFar;
    for (size_t k = 0; k < band; ++k) {
      ptrdiff_t signedJ = static_cast<ptrdiff_t>(i + k) - static_cast<ptrdiff_t>(allowed);
      if (signedJ < 0 || signedJ > static_cast<ptrdiff_t>(meant.size())) {
        row[k] = kFar;
        continue;
      }
      size_t j = static_cast<size_t>(signedJ);
      ptrdiff_t at = static_cast<ptrdiff_t>(k);
      size_t d;
      if (j == 0) {
        d = std::min(i, kFar);
      } else {
        size_t cost = upper(written[i - 1]) == upper(meant[j - 1]) ? 0 : 1;
        d = std::min({cellOf(before, i - 1, at + 1) + 1, cellOf(row, i, at - 1) + 1, cellOf(before, i - 1, at) + cost});
        if (i > 1 && j > 1 && upper(written[i - 1]) == upper(meant[j - 2]) &&
            upper(written[i - 2]) == upper(meant[j - 1]))
          d = std::min(d, cellOf(before2, i - 2, at) + 1);
      }
      row[k] = std::min(d, kFar);
      least = std::min(least, row[k]);
    }
    if (least > allowed) return kNotClose;
    size_t* oldest = before2;
    before2 = before;
    before = row;
    row = oldest;
  }
  // Cell (n, m) lies on the band: |n - m| <= allowed.
  size_t d = before[meant.size() + allowed - written.size()];
  return d == 0 ? 0 : d <= allowed ? d : kNotClose;
}

size_t mistypingCells(std::u16string_view written, std::u16string_view meant) {
  size_t shorter = std::min(written.size(), meant.size());
  size_t longer = std::max(written.size(), meant.size());
  // The comparison in case, and a band of five cells a letter.
  return longer - shorter > 2 ? 0 : 6 * shorter;
}

std::string wordAt(std::u16string_view text, size_t offset) {
  if (offset >= text.size()) return "the end of the source";
  if (isWordUnit(text[offset])) {
    size_t end = offset;
    while (end < text.size() && isWordUnit(text[end])) ++end;
    return quotedWord(text.substr(offset, end - offset));
  }
  char32_t c = codePointAt(text, offset);
  for (const NamedCharacter& named : kNamedCharacters)
    if (named.code == c) return std::string(named.name) + " " + codeOf(c);
  if (c < 0x20 || c == 0x7F) return "control character " + codeOf(c);
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return "character " + codeOf(c);
}

SourceReading readSource(Program& program, std::u16string_view text, SourceWords* words,
                         const std::function<void(size_t)>& atStop) {
  return Reader(program, text, words, atStop).run();
}

UnreadItems parseForMessages(Program& program, std::u16string_view text) {
  return readSource(program, text).unread;
}

}  // namespace frontend

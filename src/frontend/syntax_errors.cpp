#include "frontend/syntax_errors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>

#include "frontend/keywords.h"
#include "frontend/messages.h"
#include "frontend/parser.h"
#include "platform/text.h"

namespace frontend {

namespace k = keyword;

namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }
bool isWordUnit(char16_t c) { return isLetter(c) || isDigit(c); }
bool sameButCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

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

bool isNamedCharacter(char32_t c) {
  return std::any_of(std::begin(kNamedCharacters), std::end(kNamedCharacters),
                     [c](const NamedCharacter& named) { return named.code == c; });
}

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

// The ASCII letter that a Latin-1 letter is written for without its mark
// (É for E), or 0: a label so written was meant with it.
char16_t withoutMark(char32_t c) {
  constexpr char kLatin1[] = "AAAAAA0CEEEEIIIIDNOOOOO0OUUUUY00aaaaaa0ceeeeiiiidnooooo0ouuuuy0y";
  if (c < 0xC0 || c > 0xFF) return 0;
  char letter = kLatin1[c - 0xC0];
  return letter == '0' ? 0 : static_cast<char16_t>(letter);
}

// A character that could stand for a letter of a word, but is none: past
// ASCII, and no blank, punctuation, symbol or sign.
bool isForeignLetter(char32_t c) {
  if (c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x0D00 && c <= 0x0D7F)) return false;
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || c == 0xFEFF) return false;
  return !isNamedCharacter(c);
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
    resume = resumeAt(text_, itemEnd, false, dots_, feeds_);
    tellMissingEnd(itemEnd);
    keepJoined(wordBeforeStart(text_, itemEnd), resume);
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
    // Where the next item begins, only the "." between them is missing.
    if (!f.note && beginsItem(text_, found)) f.fix = {edit(itemEnd, itemEnd, u".")};
    out_.errors.push_back(std::move(f));
  }

  // The label that ends at `labelEnd` and the word at `found` on the same
  // line, as one word, where a label of two words (NEW LINE) was meant as
  // one; empty where the word in front is no label, or the word found is
  // a keyword or is not followed by what follows a label.
  std::u16string labelGoingOn(size_t labelEnd, size_t found) const {
    size_t last = wordBeforeStart(text_, labelEnd);
    if (last >= labelEnd || !isLetter(text_[last]) || found >= text_.size() || !isLetter(text_[found])) return {};
    if (text_.substr(labelEnd, found - labelEnd).find(u'\n') != std::u16string_view::npos) return {};
    if (beginsItem(text_, found)) return {};
    std::string before = wordBefore(text_, last);
    if (before != "LABELED" && before != "IMPLEMENTS" && before != "FROM" && before != "STATING" && before != ",")
      return {};
    // A keyword there begins something else.
    std::u16string_view next = text_.substr(found, wordEndFrom(found) - found);
    for (std::u16string_view k : k::kWords)
      if (next == k) return {};
    // And what the label is followed by follows it.
    size_t after = skipBlanksFrom(found + next.size()), unused = 0;
    if (after < text_.size() && text_[after] != u'.' && text_[after] != u',' && !wordIs(after, k::TO, unused) &&
        !wordIs(after, k::IS, unused))
      return {};
    return std::u16string(text_.substr(last, labelEnd - last)) + std::u16string(next);
  }

  // The words from `from` on, up to what is neither a letter, a digit nor
  // a blank within the line, joined as one, with each Latin-1 letter as
  // the letter without its mark: a label of two words (NEW LINE) or with a
  // letter past ASCII (HÉLLO) is what a later NEWLINE or HELLO names.
  void keepJoined(size_t from, size_t to, bool acrossBlanks = true) {
    constexpr size_t kLongest = 256;
    std::u16string joined, unmarked;
    bool foreign = false, parted = false;
    for (size_t i = from; i < to && i - from < kLongest; ++i) {
      char16_t c = text_[i];
      if (isWordUnit(c)) {
        parted = parted || (i > from && isBlank(text_[i - 1]));
        joined += c;
        unmarked += c;
      } else if (acrossBlanks && isBlank(c) && c != u'\n') {
        continue;
      } else if (isForeignLetter(codePointAt(text_, i))) {
        foreign = true;
        if (char16_t plain = withoutMark(codePointAt(text_, i))) unmarked += plain;
        if (c >= 0xD800 && c <= 0xDBFF) ++i;
      } else {
        break;
      }
    }
    auto keep = [&](std::u16string word) {
      if (word.empty() || !isLetter(word[0]) || out_.words.count(word)) return;
      out_.joinedWords.push_back(std::move(word));
      out_.words.insert(out_.joinedWords.back());
    };
    if (parted) keep(joined);
    if (foreign) keep(unmarked);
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

  // What the rule expected where the text would end at `end`: what it
  // expected in front of the word there.
  RuleFailure failureBefore(Rule rule, const char16_t* itemStart, size_t end) const {
    RuleFailure a{rule, {}};
    SourceCursor cursor(text_.data(), end);
    cursor.position = itemStart;
    cursor.failure = &a.failure;
    Parser parser(cursor, scratch());
    if (rule == Rule::Statement) parser.parseLabeledStatement();
    if (rule == Rule::LocalVariables) parser.parseLocalVariables();
    if (rule == Rule::Declaration) parser.parseFunctionDecl();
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
    // Past the errors shown, only a cause that moves where reading goes on
    // is looked for.
    bool shown = out_.errors.size() < kMaxErrorsShown;
    std::optional<Cause> cause;
    if (!unclosed) cause = shown ? causeOf(itemAt, at, expected, failures) : resumingCause(itemAt, at, expected);
    // A keyword that matched the front of a word (NO of NONE) leaves the
    // rest of the word, which is no word written: the word is told whole,
    // with what was expected in front of it.
    if (shown && !cause && !unclosed && at > itemAt && at < text_.size() && isWordUnit(text_[at - 1]) &&
        isWordUnit(text_[at])) {
      size_t word = wordBeforeStart(text_, at);
      if (word <= itemAt) {
        at = itemAt;
        expected = {kExpectItem};
      } else if (RuleFailure before = failureBefore(chosen->rule, itemStart, word);
                 offset(before.failure.at) == word && before.failure.count != 0) {
        at = word;
        expected.assign(before.failure.expected, before.failure.expected + before.failure.count);
      }
    }
    size_t resume = resumeAt(text_, cause ? cause->resumeFrom : at, unclosed, dots_, feeds_);
    if (resume <= itemAt) resume = text_.size();
    if (telling()) {
      if (cause)
        out_.errors.push_back(error(cause->place, std::move(cause->message)));
      else
        tellExpected(at, expected, unclosed);
      if (!unclosed)
        out_.errors.back().fix = fixFor(itemAt, resume, at, expected, failures, cause ? cause->fix : Fix{});
    }

    // MÄIN: the word as it was meant, which a later MAIN names.
    if (at < text_.size() && isForeignLetter(codePointAt(text_, at))) {
      size_t word = at;
      while (word > 0 && isWordUnit(text_[word - 1])) --word;
      keepJoined(word, resume, false);
    }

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
          // A letter past ASCII in a word (HÉLLO), which ends the word there.
          if (size_t units = c > 0xFFFF ? 2 : 1;
              isForeignLetter(c) &&
              ((at > 0 && isWordUnit(text_[at - 1])) || (at + units < text_.size() && isWordUnit(text_[at + units]))))
            return note(platform::formatMessage(kHintNotAscii, {platform::toUtf8(text_.substr(at, units))}));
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
    std::u16string_view best = keywordMeant(at, expected);
    if (!best.empty()) return note(platform::formatMessage(kDidYouMean, {best}));
    // GOING FROM NEW LINE: a label of two words.
    size_t previous = wordBeforeStart(text_, at);
    if (previous < at && isLetter(text_[previous]))
      if (std::u16string label = labelGoingOn(wordEndFrom(previous), at); !label.empty())
        return note(platform::formatMessage(kHintOneWordLabel, {quotedWord(label)}));
    return {};
  }

  // The keyword meant by the word written at `at`, of those expected; or none.
  std::u16string_view keywordMeant(size_t at, const std::vector<Expectation>& expected) const {
    size_t end = wordEndFrom(at);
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
    return best;
  }

  size_t wordEndFrom(size_t at) const {
    size_t end = at;
    while (end < text_.size() && isWordUnit(text_[end])) ++end;
    return end;
  }

  using Fix = std::vector<Finding::Edit>;
  static Finding::Edit edit(size_t begin, size_t end, std::u16string text) {
    return {static_cast<uint32_t>(begin), static_cast<uint32_t>(end), std::move(text)};
  }

  // The cause of an item that cannot be read, where one is known: where it
  // is told, the sentence told, where reading goes on from (behind the
  // place of the failure, or behind what belongs to the cause), and the
  // edit that may mend it.
  struct Cause {
    size_t place;
    std::string message;
    size_t resumeFrom;
    Fix fix;
  };

  static bool expects(const std::vector<Expectation>& expected, std::u16string_view shown) {
    return std::any_of(expected.begin(), expected.end(), [&](const Expectation& e) { return e.shown == shown; });
  }

  size_t skipBlanksFrom(size_t at) const {
    while (at < text_.size() && isBlank(text_[at])) ++at;
    return at;
  }

  // Whether the keyword stands at `at`, as a word of its own; `end` is then
  // behind it.
  bool wordIs(size_t at, std::u16string_view keyword, size_t& end) const {
    if (text_.substr(at, keyword.size()) != keyword) return false;
    if (isLetter(keyword[0]) && at + keyword.size() < text_.size() && isWordUnit(text_[at + keyword.size()]))
      return false;
    end = skipBlanksFrom(at + keyword.size());
    return true;
  }

  // Whether a statement form begins at `at`, as the parser would read it.
  bool formBeginsAt(size_t at) const {
    for (std::u16string_view k : {k::STATING, k::CALLING, k::COMING, k::GOING, k::THAT, k::READING, k::SAYING})
      if (text_.substr(at, k.size()) == k) return true;
    return false;
  }

  std::optional<Cause> causeOf(size_t itemAt, size_t at, const std::vector<Expectation>& expected,
                               const RuleFailure (&failures)[3]) const {
    if (auto c = missingInFront(itemAt, failures)) return c;
    if (auto c = labelFirst(itemAt, at)) return c;
    if (auto c = numberCause(at)) return c;
    if (auto c = characterCause(at, expected)) return c;
    if (auto c = labelMissingCause(itemAt, at, expected)) return c;
    if (auto c = labelNumberCause(at, expected)) return c;
    if (auto c = operatorCause(at)) return c;
    if (auto c = assignCause(at, expected)) return c;
    if (auto c = callingCause(itemAt, at)) return c;
    if (auto c = sayingCause(itemAt, at)) return c;
    if (auto c = toCause(at, expected)) return c;
    if (auto c = statementWordCause(at, expected)) return c;
    return proseOperandCause(at, expected);
  }

  std::optional<Cause> resumingCause(size_t itemAt, size_t at, const std::vector<Expectation>& expected) const {
    if (auto c = labelFirst(itemAt, at)) return c;
    if (auto c = numberCause(at)) return c;
    return labelMissingCause(itemAt, at, expected);
  }

  // STATEMENT SAYING ..., USES 2 LOCAL VARIABLES: the first word of the
  // frame left out, which makes the next a function's name.
  std::optional<Cause> missingInFront(size_t itemAt, const RuleFailure (&failures)[3]) const {
    size_t afterFirst = 0;
    const struct { std::u16string_view written, missing; } kFrames[] = {{k::STATEMENT, k::THE}, {k::USES, k::IT}};
    for (const auto& frame : kFrames) {
      if (!wordIs(itemAt, frame.written, afterFirst) || offset(failures[2].failure.at) > afterFirst) continue;
      std::string message = platform::formatMessage(kMissingInFront, {frame.missing, frame.written});
      Fix insert{edit(itemAt, itemAt, std::u16string(frame.missing) + u" ")};
      return Cause{itemAt, std::move(message), afterFirst, std::move(insert)};
    }
    return {};
  }

  // HELLO: THE STATEMENT SAYING ..., or THE STATEMENT LABELED HELLO SAYING
  // ...: the label where another word goes first.
  std::optional<Cause> labelFirst(size_t itemAt, size_t at) const {
    auto labelAt = [&](size_t i, size_t& end) {
      size_t e = wordEndFrom(i);
      if (e == i || !isLetter(text_[i])) return std::u16string_view();
      end = skipBlanksFrom(e);
      // A mark between the label and what follows it: HELLO: or HELLO IS.
      size_t after = end;
      if (end < text_.size() && (text_[end] == u':' || text_[end] == u',' || text_[end] == u'-'))
        end = skipBlanksFrom(end + 1);
      else if (wordIs(end, k::IS, after))
        end = after;
      return text_.substr(i, e - i);
    };
    auto told = [&](size_t place, std::u16string_view label) {
      return Cause{place, platform::formatMessage(kLabelAtEnd, {quotedWord(label)}), at, {}};
    };
    size_t i = 0;
    std::u16string_view label = labelAt(itemAt, i);
    size_t statementAt = 0;
    if (!label.empty() && label != k::THE && label != k::IT && wordIs(i, k::THE, statementAt) &&
        wordIs(statementAt, k::STATEMENT, statementAt) && !readsAsStatement(i)) {
      // The statement behind the label is part of this mistake, on this
      // line or the next.
      Cause c = told(itemAt, label);
      c.resumeFrom = statementAt;
      return c;
    }
    if (!wordIs(itemAt, k::THE, i) || !wordIs(i, k::STATEMENT, i) || i != at) return {};
    size_t j = i;
    if (wordIs(j, k::IS, j) && !wordIs(j, k::LABELED, j)) return {};
    if (!wordIs(j, k::LABELED, j)) wordIs(j, u"LABEL", j);
    label = labelAt(j, j);
    if (label.empty() || !formBeginsAt(j)) return {};
    return told(at, label);
  }

  // Whether a labeled statement, whole, begins at `at`.
  bool readsAsStatement(size_t at) const {
    SourceCursor cursor(text_.data(), text_.size());
    cursor.position = text_.data() + at;
    Parser parser(cursor, scratch());
    return parser.parseLabeledStatement();
  }

  struct RadixNumber {
    size_t begin, end;
    uint64_t value;
    bool fits;
  };
  // 0x41, 0b101 or 0o17 at `at`, or at its x, b or o, which is where the
  // number 0 in front of it ends.
  std::optional<RadixNumber> radixNumberAt(size_t at) const {
    auto isMark = [](char16_t c) { return c == u'x' || c == u'X' || c == u'b' || c == u'B' || c == u'o' || c == u'O'; };
    if (at >= text_.size()) return {};
    size_t begin = text_[at] == u'0' && at + 1 < text_.size() && isMark(text_[at + 1]) ? at
                   : isMark(text_[at]) && at > 0 && text_[at - 1] == u'0'              ? at - 1
                                                                                       : text_.size();
    if (begin == text_.size() || (begin > 0 && isWordUnit(text_[begin - 1]))) return {};
    char16_t mark = upper(text_[begin + 1]);
    unsigned radix = mark == u'X' ? 16 : mark == u'B' ? 2 : 8;
    size_t digits = begin + 2, end = wordEndFrom(digits);
    if (end == digits) return {};
    uint64_t value = 0;
    for (size_t i = digits; i < end; ++i) {
      char16_t d = upper(text_[i]);
      unsigned digit = isDigit(d) ? d - u'0' : d >= u'A' && d <= u'F' ? d - u'A' + 10 : radix;
      if (digit >= radix) return {};
      // Past 32 bits it stays past them.
      value = std::min<uint64_t>(value * radix + digit, uint64_t{1} << 40);
    }
    return RadixNumber{begin, end, value, value <= 0xFFFFFFFFu};
  }

  // 0x41 or 1.5: a number as other languages write it.
  std::optional<Cause> numberCause(size_t at) const {
    if (std::optional<RadixNumber> number = radixNumberAt(at)) {
      std::string written = quotedWord(text_.substr(number->begin, number->end - number->begin));
      if (!number->fits) return Cause{number->begin, platform::formatMessage(kNotDecimalPastBits, {written}), at, {}};
      std::string decimal = std::to_string(number->value);
      return Cause{number->begin,
                   platform::formatMessage(kNotDecimal, {decimal}),
                   at,
                   {edit(number->begin, number->end, std::u16string(decimal.begin(), decimal.end()))}};
    }
    if (at == 0 || at + 1 >= text_.size() || !isDigit(text_[at - 1]) || !isDigit(text_[at + 1])) return {};
    size_t begin = at - 1;
    while (begin > 0 && isDigit(text_[begin - 1])) --begin;
    if (begin > 0 && isWordUnit(text_[begin - 1])) return {};
    // 1,000 or 1_000: groups of three digits behind a separator.
    if (text_[at] == u',' || text_[at] == u'_' || text_[at] == u'\'') {
      std::u16string digits(text_.substr(begin, at - begin));
      size_t end = at;
      while (end + 3 < text_.size() && text_[end] == text_[at] && isDigit(text_[end + 1]) && isDigit(text_[end + 2]) &&
             isDigit(text_[end + 3]) && (end + 4 == text_.size() || !isWordUnit(text_[end + 4]))) {
        digits += text_.substr(end + 1, 3);
        end += 4;
      }
      if (end == at) return {};
      return Cause{begin, platform::formatMessage(kNotGrouped, {quotedWord(digits)}), end, {edit(begin, end, digits)}};
    }
    if (text_[at] != u'.') return {};
    size_t end = at + 1;
    while (end < text_.size() && isDigit(text_[end])) ++end;
    // Reading goes on behind the fraction, not at its digits.
    return Cause{begin, platform::formatMessage(kNotWhole, {quotedWord(text_.substr(begin, end - begin))}), end, {}};
  }

  // IGNORED IS 5, IGNORED IS NOTHING: an operand right behind IS, which
  // assigns only with NOT in between. NOT matches the front of NOTHING, so
  // the failure may lie inside the operand's word.
  std::optional<Cause> assignCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at >= text_.size() || !isWordUnit(text_[at])) return {};
    // The operator was expected there, or the operand behind the NOT of NOTHING.
    if (!expects(expected, k::NOT) && !expects(expected, kExpectOperand.shown)) return {};
    size_t word = at > 0 && isWordUnit(text_[at - 1]) ? wordBeforeStart(text_, at) : at;
    if (wordBefore(text_, word) != "IS") return {};
    SourceCursor cursor(text_.data(), text_.size());
    cursor.position = text_.data() + word;
    Parser parser(cursor, scratch());
    Operand operand;
    if (!parser.parseOperand(operand)) return {};
    std::u16string_view written = text_.substr(word, offset(cursor.position) - word);
    return Cause{word,
                 platform::formatMessage(kAssignWithoutNot, {quotedWord(written)}),
                 at,
                 {edit(word, word, std::u16string(k::NOT) + u" ")}};
  }

  // THE STATEMENT SAYING "Hi".: a whole statement, and no IS LABELED. It
  // is told just behind the statement, as a missing "." is; where the next
  // line begins an item, reading goes on there.
  std::optional<Cause> labelMissingCause(size_t itemAt, size_t at, const std::vector<Expectation>& expected) const {
    if (!expects(expected, k::IS)) return {};
    bool nextItem = at < text_.size() && text_[at] != u'.';
    if (nextItem && !beginsItem(text_, at)) return {};
    size_t i = 0;
    if (!wordIs(itemAt, k::THE, i) || !wordIs(i, k::STATEMENT, i)) return {};
    SourceCursor cursor(text_.data(), text_.size());
    cursor.position = text_.data() + i;
    Parser parser(cursor, scratch());
    ParsedStatement statement;
    if (!parser.parseStatement(statement) || offset(cursor.afterBlanks()) != at) return {};
    size_t end = offset(cursor.position);
    if (nextItem && text_.substr(end, at - end).find(u'\n') == std::u16string_view::npos) return {};
    return Cause{end, std::string(kLabelMissing), nextItem ? end : at, {}};
  }

  // 'A' where an operand goes: a character as other languages write it.
  // A SAYING of it without AS CHAR prints a text, which the quotes' fix
  // gives.
  std::optional<Cause> characterCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at + 2 >= text_.size() || !expects(expected, kExpectOperand.shown)) return {};
    char16_t open = text_[at], c = text_[at + 1], close = text_[at + 2];
    bool quoted =
        (open == u'\'' && close == u'\'') || (open == 0x2018 && close == 0x2019) || (open == 0x2019 && close == 0x2019);
    if (!quoted || c < 0x20 || c > 0x7E) return {};
    size_t behind = skipBlanksFrom(at + 3), unused = 0;
    if (expects(expected, kExpectQuote.shown) && !wordIs(behind, k::AS, unused)) return {};
    std::string number = std::to_string(static_cast<int>(c));
    return Cause{at,
                 platform::formatMessage(kCharacterByNumber, {number, platform::toUtf8(text_.substr(at, 3))}),
                 at,
                 {edit(at, at + 3, std::u16string(number.begin(), number.end()))}};
  }

  // GOING FROM 1, COMING FROM 0, 1, IS LABELED 1: a number where a label
  // goes.
  std::optional<Cause> labelNumberCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at >= text_.size() || !isDigit(text_[at]) || !expects(expected, kExpectName.shown)) return {};
    std::string before = wordBefore(text_, at);
    if (before != "FROM" && before != "STATING" && before != "," && before != "LABELED" && before != "IMPLEMENTS")
      return {};
    size_t end = at;
    while (end < text_.size() && isDigit(text_[end])) ++end;
    return Cause{at, platform::formatMessage(kLabelNotNumber, {quotedWord(text_.substr(at, end - at))}), at, {}};
  }

  // <> and the like after IS: an operator of another language.
  std::optional<Cause> operatorCause(size_t at) const {
    if (at >= text_.size()) return {};
    const struct {
      std::u16string_view written, meant;
      std::string_view does;
    } kOthers[] = {
        {u"<>", k::NOT_EQUAL, "compares for not equal"},
        {u"!==", k::NOT_EQUAL, "compares for not equal"},
        {u"\u2260", k::NOT_EQUAL, "compares for not equal"},
        {u"=<", k::LESS_EQUAL, "compares for less or equal"},
        {u"\u2264", k::LESS_EQUAL, "compares for less or equal"},
        {u"=>", k::GREATER_EQUAL, "compares for greater or equal"},
        {u"\u2265", k::GREATER_EQUAL, "compares for greater or equal"},
        {u"===", k::EQUAL, "compares for equal"},
        {u":=", k::NOT, "IS NOT assigns"},
        {u"\u00D7", k::TIMES, "multiplies"},
        {u"\u00F7", k::DIVIDED, "divides"},
        {u"\u2212", k::MINUS, "subtracts"},
        {u"MOD", k::REMAINDER, "takes the remainder"},
        {u"DIV", k::DIVIDED, "divides"},
        // These leave the left operand as it is, unless it is IGNORED: no
        // fix is certain.
        {u"+=", k::PLUS, "adds, into the accumulator"},
        {u"-=", k::MINUS, "subtracts, into the accumulator"},
        {u"*=", k::TIMES, "multiplies, into the accumulator"},
        {u"/=", k::DIVIDED, "divides, into the accumulator"},
        {u"%=", k::REMAINDER, "takes the remainder, into the accumulator"},
    };
    auto isPart = [](char16_t c) {
      return c == u'<' || c == u'>' || c == u'=' || c == u'!' || c == u':' || c == u'+' || c == u'-' || c == u'*' ||
             c == u'/' || c == u'%';
    };
    char16_t c = text_[at];
    size_t begin = at, end = at + 1;
    if (isPart(c)) {
      while (begin > 0 && isPart(text_[begin - 1])) --begin;
      while (end < text_.size() && isPart(text_[end])) ++end;
    } else if (isLetter(c)) {
      end = wordEndFrom(at);
    } else if (c != 0x2260 && c != 0x2264 && c != 0x2265 && c != 0x00D7 && c != 0x00F7 && c != 0x2212) {
      return {};
    }
    std::u16string_view written = text_.substr(begin, end - begin);
    for (const auto& other : kOthers) {
      if (!sameButCase(written, other.written)) continue;
      if (wordBefore(text_, begin) != "IS") return {};
      std::string does = other.meant == k::NOT ? std::string(other.does)
                                               : platform::toUtf8(other.meant) + " " + std::string(other.does);
      Fix fix;
      if (other.written.back() != u'=' || other.written.size() != 2 || other.written[0] == u':')
        fix = {edit(begin, end, std::u16string(other.meant))};
      return Cause{begin, platform::formatMessage(kNoOperator, {platform::toUtf8(written), does}), at, std::move(fix)};
    }
    return {};
  }

  // Where the statement form that begins `itemAt` would stand behind its
  // keyword `form` and what `rest` reads, or npos where it is no such form.
  template <typename Rest>
  size_t behindForm(size_t itemAt, std::u16string_view form, Rest rest) const {
    size_t i = 0;
    if (!wordIs(itemAt, k::THE, i) || !wordIs(i, k::STATEMENT, i) || text_.substr(i, form.size()) != form)
      return std::u16string_view::npos;
    SourceCursor cursor(text_.data(), text_.size());
    cursor.position = text_.data() + i + form.size();
    Parser parser(cursor, scratch());
    if (!rest(cursor, parser)) return std::u16string_view::npos;
    return offset(cursor.afterBlanks());
  }

  // CALLING SHOW(2, 1) or CALLING SHOW 2, 1: arguments as other languages
  // write them.
  std::optional<Cause> callingCause(size_t itemAt, size_t at) const {
    std::u16string_view name;
    size_t behind = behindForm(itemAt, k::CALLING, [&](SourceCursor& cursor, Parser& parser) {
      name = cursor.scanIdentifier();
      Operand operand;
      while (parser.parseOperand(operand)) {
      }
      return !name.empty();
    });
    if (behind != at || at >= text_.size() || (text_[at] != u'(' && text_[at] != u',')) return {};
    if (text_[at] == u',') return Cause{at, std::string(kCallingSeparated), at, {}};
    // The call as it is written: each argument an operand, the last first.
    std::vector<std::u16string_view> arguments;
    size_t i = at + 1;
    for (;;) {
      size_t end = i;
      auto ends = [](char16_t u) { return u == u',' || u == u')' || u == u'\n' || u == u'.'; };
      while (end < text_.size() && !ends(text_[end])) ++end;
      if (end == text_.size() || (text_[end] != u',' && text_[end] != u')'))
        return Cause{at, std::string(kCallingSeparated), at, {}};
      std::u16string_view piece = text_.substr(i, end - i);
      size_t first = 0;
      while (first < piece.size() && isBlank(piece[first])) ++first;
      size_t last = piece.size();
      while (last > first && isBlank(piece[last - 1])) --last;
      piece = piece.substr(first, last - first);
      if (!piece.empty() || text_[end] == u',') {
        SourceCursor cursor(piece.data(), piece.size());
        Parser parser(cursor, scratch());
        Operand operand;
        if (piece.empty() || !parser.parseOperand(operand) || cursor.afterBlanks() != cursor.textEnd)
          return Cause{at, std::string(kCallingSeparated), at, {}};
        arguments.push_back(piece);
      }
      i = end + 1;
      if (text_[end] == u')') break;
    }
    // Only what ends the statement may follow: CALLING F(1)(2) is no call
    // of F with 1.
    size_t after = skipBlanksFrom(i), unused = 0;
    if (after < text_.size() && text_[after] != u'.' && !wordIs(after, k::IS, unused))
      return Cause{at, std::string(kCallingSeparated), at, {}};
    std::u16string call = std::u16string(k::CALLING) + u" " + std::u16string(name);
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) call += u" " + std::u16string(*a);
    // A call too long to quote is told without it.
    constexpr size_t kLongestShown = 80;
    if (call.size() > kLongestShown) return Cause{at, std::string(kCallingSeparated), at, {}};
    return Cause{at, platform::formatMessage(kCallingWritten, {platform::toUtf8(call)}), at, {}};
  }

  // SAYING "Total: " NOT 0, SAYING "a" + "b": two things in one SAYING.
  std::optional<Cause> sayingCause(size_t itemAt, size_t at) const {
    size_t behind = behindForm(itemAt, k::SAYING, [&](SourceCursor& cursor, Parser& parser) {
      cursor.skipBlanks();
      if (cursor.position < cursor.textEnd && *cursor.position == k::QUOTE) {
        const char16_t* close = std::find(cursor.position + 1, cursor.textEnd, k::QUOTE);
        if (close == cursor.textEnd) return false;
        cursor.position = close + 1;
        return true;
      }
      Operand operand;
      if (!parser.parseOperand(operand)) return false;
      cursor.matchKeywords({k::AS, k::CHAR});
      return true;
    });
    if (behind != at || at >= text_.size()) return {};
    char16_t c = text_[at];
    bool joins = c == u',' || c == u'+' || c == u'&' || c == u';' || c == u'<' || c == k::QUOTE;
    if (!joins) {
      // Or a second operand right behind the first.
      SourceCursor cursor(text_.data(), text_.size());
      cursor.position = text_.data() + at;
      Parser parser(cursor, scratch());
      Operand operand;
      joins = parser.parseOperand(operand);
    }
    if (!joins) return {};
    return Cause{at, std::string(kSayingOneThing), at, {}};
  }

  // GOING FROM HELLO TO STEP: a label where the entry number goes.
  std::optional<Cause> toCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at >= text_.size() || !isLetter(text_[at]) || wordBefore(text_, at) != "TO" ||
        !expects(expected, kExpectNumber.shown) || beginsItem(text_, at))
      return {};
    return Cause{
        at, platform::formatMessage(kToTakesNumber, {quotedWord(text_.substr(at, wordEndFrom(at) - at))}), at, {}};
  }

  // PRINT, RETURN, IF: a statement of another language where one begins.
  std::optional<Cause> statementWordCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at >= text_.size() || !isLetter(text_[at]) || !expects(expected, kExpectStatement.shown) ||
        beginsItem(text_, at))
      return {};
    constexpr std::string_view kNoControl =
        "the language has none, since a function's dispatch table decides what runs next";
    const struct {
      std::u16string_view word, keyword;
      std::string_view does;
    } kOthers[] = {
        {u"PRINT", k::SAYING, "SAYING prints"},
        {u"PRINTF", k::SAYING, "SAYING prints"},
        {u"SAY", k::SAYING, "SAYING prints"},
        {u"WRITE", k::SAYING, "SAYING prints"},
        {u"CALL", k::CALLING, "CALLING calls a function"},
        {u"RETURN", u"THAT RETURNS", "THAT RETURNS yields a value"},
        {u"READ", k::READING, "READING reads a byte of input"},
        {u"INPUT", k::READING, "READING reads a byte of input"},
        {u"IF", {}, kNoControl},
        {u"WHILE", {}, kNoControl},
        {u"FOR", {}, kNoControl},
        {u"LOOP", {}, kNoControl},
        {u"GOTO", {}, kNoControl},
    };
    std::u16string_view word = text_.substr(at, wordEndFrom(at) - at);
    // THAT left out in front of RETURNS.
    if (word == k::RETURNS)
      return Cause{at,
                   platform::formatMessage(kMissingInFront, {k::THAT, k::RETURNS}),
                   at,
                   {edit(at, at, std::u16string(k::THAT) + u" ")}};
    for (const auto& other : kOthers) {
      if (!sameButCase(word, other.word)) continue;
      Fix fix;
      if (!other.keyword.empty()) fix = {edit(at, at + word.size(), std::u16string(other.keyword))};
      return Cause{at, platform::formatMessage(kNoStatementWord, {word, other.does}), at, std::move(fix)};
    }
    return {};
  }

  // ACCUMULATOR and the like: what prose calls an operand, written where
  // one goes.
  std::optional<Cause> proseOperandCause(size_t at, const std::vector<Expectation>& expected) const {
    if (at >= text_.size() || !isLetter(text_[at]) || beginsItem(text_, at)) return {};
    if (!expects(expected, kExpectOperand.shown) && !expects(expected, kExpectStatement.shown) &&
        !expects(expected, k::IGNORED))
      return {};
    const struct {
      std::u16string_view word;
      std::string_view what;
      std::u16string_view written, keyword;
    } kProse[] = {
        {u"ACCUMULATOR", "the accumulator", k::IGNORED, k::IGNORED},
        {u"ACC", "the accumulator", k::IGNORED, k::IGNORED},
        {u"RANDOM", "a random number", k::ANYTHING, k::ANYTHING},
        {u"MEMORY", "the memory cell that the accumulator indexes", k::NOTHING, k::NOTHING},
        {u"SLOT", "slot n", u"NOT n", k::NOT},
    };
    std::u16string_view word = text_.substr(at, wordEndFrom(at) - at);
    for (const auto& prose : kProse) {
      if (!sameButCase(word, prose.word)) continue;
      return Cause{at,
                   platform::formatMessage(kProseOperand, {word, prose.what, prose.written}),
                   at,
                   {edit(at, at + word.size(), std::u16string(prose.keyword))}};
    }
    return {};
  }

  // Whether the item from `from` to `to`, with `fix` applied, reads whole:
  // a fix is offered only where it mends the item, not where it trades the
  // mistake for the next one.
  bool mends(size_t from, size_t to, const Fix& fix) const {
    // The item is read again from a copy: a huge one (a word of millions of
    // letters) is offered no fix rather than copied.
    constexpr size_t kMaxMended = size_t{1} << 20;
    if (to - from > kMaxMended) return false;
    Fix shifted;
    for (const Finding::Edit& e : fix) {
      if (e.begin < from || e.end > to) return false;
      shifted.push_back(edit(e.begin - from, e.end - from, e.text));
    }
    std::u16string item = applyFix(text_.substr(from, to - from), shifted);
    // A model of its own: this one's views lead into the mended copy.
    Program scratch;
    scratch.declareFunction(u"", 0, u"", 0);
    SourceCursor cursor(item.data(), item.size());
    Parser parser(cursor, scratch);
    if (!parser.parseItem()) return false;
    // The last item of the source needs no "."; any other does.
    return parser.parseItemEnd() || (to == text_.size() && cursor.afterBlanks() == cursor.textEnd);
  }

  // The edits that mend the item from `itemAt` to `resume` that could not be
  // read at `at`: the keyword meant for the word written, a keyword left
  // out, what other languages write for a quote, an operator or a number.
  Fix fixFor(size_t itemAt, size_t resume, size_t at, const std::vector<Expectation>& expected,
             const RuleFailure (&failures)[3], const Fix& causeFix) const {
    std::vector<Fix> tried;
    if (!causeFix.empty()) tried.push_back(causeFix);
    std::u16string_view meant = keywordMeant(at, expected);
    if (!meant.empty()) tried.push_back({edit(at, wordEndFrom(at), std::u16string(meant))});
    if (at < text_.size()) {
      char16_t c = text_[at];
      auto isQuote = [](char16_t q) {
        return q == u'\'' || q == 0x2018 || q == 0x2019 || q == 0x201C || q == 0x201D || q == 0x00AB || q == 0x00BB;
      };
      if (isQuote(c)) {
        // The closing one too, where it is not plain already.
        Fix quotes{edit(at, at + 1, u"\"")};
        for (size_t i = at + 1; i < text_.size() && text_[i] != u'\n' && text_[i] != u'"'; ++i)
          if (isQuote(text_[i])) {
            quotes.push_back(edit(i, i + 1, u"\""));
            break;
          }
        tried.push_back(std::move(quotes));
      }
      // <>, told at its < or at its >.
      if (c == u'<' && at + 1 < text_.size() && text_[at + 1] == u'>') tried.push_back({edit(at, at + 2, u"!=")});
      if (c == u'>' && at > 0 && text_[at - 1] == u'<') tried.push_back({edit(at - 1, at + 1, u"!=")});
      // An operator split by blanks: < =.
      if (c == u'=' && at > 0 && isBlank(text_[at - 1])) {
        size_t before = wordBeforeStart(text_, at);
        char16_t b = text_[before];
        if (b == u'<' || b == u'>' || b == u'!' || b == u'=') tried.push_back({edit(before + 1, at, u"")});
      }
      // A blank that is none.
      if (c == 0x00A0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x202F || c == 0x3000)
        tried.push_back({edit(at, at + 1, u" ")});
      // IS read as one more label behind a list's last ",".
      size_t previous = wordBeforeStart(text_, at);
      if (previous > 0 && wordBefore(text_, at) == "IS") {
        size_t comma = wordBeforeStart(text_, previous);
        if (comma < previous && text_[comma] == u',') tried.push_back({edit(comma, comma + 1, u"")});
      }
      if (std::optional<RadixNumber> number = radixNumberAt(at); number && number->fits) {
        std::string decimal = std::to_string(number->value);
        tried.push_back({edit(number->begin, number->end, std::u16string(decimal.begin(), decimal.end()))});
      }
    }
    // A keyword left out, where one rule or another stopped; never the
    // keyword in front once more (IS IS would make the first IS a label).
    for (const RuleFailure& failure : failures)
      for (size_t i = 0; i < failure.failure.count; ++i) {
        const Expectation& e = failure.failure.expected[i];
        if (!e.isKeyword || e.shown.empty() || !isLetter(e.shown[0])) continue;
        if (wordBefore(text_, offset(failure.failure.at)) == platform::toUtf8(e.shown)) continue;
        Fix insert{edit(offset(failure.failure.at), offset(failure.failure.at), std::u16string(e.shown) + u" ")};
        if (std::find(tried.begin(), tried.end(), insert) == tried.end()) tried.push_back(std::move(insert));
      }
    for (const Fix& fix : tried)
      if (mends(itemAt, resume, fix)) return fix;
    return {};
  }

  // A model for the reads that only look whether a rule reads: one for
  // all of them, since a model's first record takes a block of memory.
  Program& scratch() const {
    if (!scratch_.currentFunction()) scratch_.declareFunction(u"", 0, u"", 0);
    return scratch_;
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
  mutable Program scratch_;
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

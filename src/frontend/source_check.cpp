#include "frontend/source_check.h"

#include "frontend/syntax_errors.h"

namespace frontend {

SourceCheck::SourceCheck(std::u16string_view text, SourceWords* words,
                         const std::function<void(size_t restOffset)>& parsed)
    : program(text.size()) {
  SourceReading reading = readSource(program, text, words, parsed);
  restOffset = reading.restOffset;
  if (!reading.stopped) {
    analysis = analyze(program, indexes, text);
    return;
  }
  // Where the parse stopped early, reading went on: the findings are those
  // of every item, and nothing follows from one that cannot be read. The
  // program is what was read up to the stop, whose counts are checked too.
  reading.unread.countAtStop = &reading.atStop;
  analysis = analyze(program, indexes, text, &reading.unread);
  program.cutBack(reading.atStop);
  // The tables were indexed with what followed the stop.
  indexes = DispatchIndexes();
}

}  // namespace frontend

#include "lsp/transport.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace lsp {
namespace {

// A header line longer than this is no header; the rest of it is dropped.
constexpr size_t kMaxHeaderLine = 4096;
constexpr std::string_view kLengthField = "content-length:";
// Taken from the input at a time.
constexpr size_t kChunk = 65536;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a length field begins at `at`: 1 yes, 0 no, -1 the text ends
// before it tells.
int lengthFieldAt(std::string_view text, size_t at) {
  size_t i = at;
  for (char f : kLengthField) {
    if (i == text.size()) return -1;
    if (lower(text[i++]) != f) return 0;
  }
  // As readLine keeps a line: blanks past its limit are no field's.
  size_t limit = std::min(text.size(), at + kMaxHeaderLine);
  while (i < limit && isBlank(text[i])) ++i;
  size_t digits = i;
  while (i < limit && isDigit(text[i]) && i - digits <= 18) ++i;
  if (i == limit) return limit == text.size() ? -1 : 0;
  if (i == digits || i - digits > 18) return 0;
  while (i < limit && isBlank(text[i])) ++i;
  if (i < limit && text[i] == '\r') ++i;
  if (i == limit) return limit == text.size() ? -1 : 0;
  return text[i] == '\n' ? 1 : 0;
}

}  // namespace

size_t lengthFieldIn(std::string_view text, size_t from, bool& complete) {
  complete = true;
  for (size_t at = from; at < text.size(); ++at) {
    if (lower(text[at]) != 'c') continue;
    int found = lengthFieldAt(text, at);
    if (found == 1) return at;
    if (found == -1) {
      complete = false;
      return at;
    }
  }
  return std::string_view::npos;
}

bool MessageReader::fill(size_t most) {
  // The room first: where there is none, no byte is taken from the input.
  if (buffer_.capacity() - buffer_.size() < most) buffer_.reserve(buffer_.size() + most);
  int first = in_.sbumpc();
  if (first == std::char_traits<char>::eof()) return false;
  buffer_ += static_cast<char>(first);
  std::streamsize ready = in_.in_avail();
  if (ready > 0 && most > 1) {
    size_t take = std::min(static_cast<size_t>(ready), most - 1);
    size_t had = buffer_.size();
    buffer_.resize(had + take);
    buffer_.resize(had + static_cast<size_t>(in_.sgetn(buffer_.data() + had, static_cast<std::streamsize>(take))));
  }
  return true;
}

bool MessageReader::get(char& c) {
  if (at_ == buffer_.size() && !fill(kMaxHeaderLine)) return false;
  c = buffer_[at_++];
  return true;
}

bool MessageReader::readLine(std::string& line) {
  line.clear();
  char c = 0;
  bool any = false;
  while (get(c)) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Past the limit, characters are still read up to the line's end, but not kept.
    if (line.size() < kMaxHeaderLine) line += c;
  }
  // True for a last line without "\n", false only when nothing was left to read.
  return any;
}

void MessageReader::resumeAt(size_t offset) { at_ = bodyAt_ + std::min(offset, bodySize_); }

void MessageReader::release() {
  buffer_.erase(0, at_);
  at_ = bodyAt_ = bodySize_ = 0;
  if (buffer_.capacity() > 2 * kChunk && buffer_.size() < buffer_.capacity() / 4) buffer_.shrink_to_fit();
}

MessageReader::Status MessageReader::readBody(std::string_view& body, size_t length) {
  bool keep = length <= limit_, outOfMemory = false;
  bodyAt_ = at_;
  size_t seen = 0;     // of the body, looked at for a length field
  size_t dropped = 0;  // of the body, let go of without being kept
  auto held = [&] { return buffer_.size() - bodyAt_; };
  for (;;) {
    size_t have = std::min(held(), length - dropped);
    bool complete = true;
    size_t field = lengthFieldIn(std::string_view(buffer_).substr(bodyAt_, have), seen, complete);
    if (field != std::string_view::npos && complete) {
      // The length lied: what follows begins at the field.
      bodySize_ = field;
      at_ = bodyAt_ + field;
      body = std::string_view(buffer_).substr(bodyAt_, keep ? field : 0);
      return keep ? Status::Cut : outOfMemory ? Status::NoMemory : Status::TooLarge;
    }
    seen = field != std::string_view::npos ? field : have;
    if (dropped + have == length) {
      bodySize_ = have;
      at_ = bodyAt_ + have;
      body = std::string_view(buffer_).substr(bodyAt_, keep ? have : 0);
      return keep ? Status::Message : outOfMemory ? Status::NoMemory : Status::TooLarge;
    }
    if (!keep && seen > kMaxHeaderLine) {
      // Past the limit only the bytes that may begin a field are kept.
      size_t let = seen - kMaxHeaderLine;
      buffer_.erase(bodyAt_, let);
      dropped += let;
      seen -= let;
      have -= let;
    }
    try {
      if (!fill(std::min(kChunk, length - dropped - have))) {
        at_ = buffer_.size();
        return Status::End;
      }
    } catch (const std::bad_alloc&) {
      if (!keep) throw;  // not even the room to look
      // Read past, as a body past the limit is.
      keep = false;
      outOfMemory = true;
    }
  }
}

MessageReader::Status MessageReader::next(std::string_view& body, size_t& length) {
  body = {};
  // What was read is let go of once it is most of what is held, so that
  // each byte is moved a bounded number of times.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
    // Nor is the room of a large body kept once it is read.
    if (buffer_.capacity() > 2 * kChunk && buffer_.size() < buffer_.capacity() / 4) buffer_.shrink_to_fit();
  }
  bodyAt_ = at_;
  bodySize_ = 0;
  bool haveLength = false, lengthValid = false, anyField = false;
  length = 0;
  std::string line;
  for (;;) {
    if (!readLine(line)) return Status::End;
    if (line.empty()) {
      if (anyField) break;
      continue;  // blank lines between messages
    }
    anyField = true;
    // The field may follow the rest of a body cut short by a lying length.
    std::string low(line);
    for (char& c : low) c = lower(c);
    size_t at = low.find(kLengthField);
    if (at == std::string::npos) continue;
    haveLength = true;
    std::string_view digits = std::string_view(line).substr(at + kLengthField.size());
    while (!digits.empty() && isBlank(digits.front())) digits.remove_prefix(1);
    while (!digits.empty() && isBlank(digits.back())) digits.remove_suffix(1);
    lengthValid = !digits.empty() && digits.size() <= 18 && std::all_of(digits.begin(), digits.end(), isDigit);
    if (lengthValid) length = std::stoull(std::string(digits));
  }
  if (!haveLength || !lengthValid) return Status::NoLength;
  return readBody(body, length);
}

BodyShape shapeOf(std::string_view body) {
  BodyShape shape;
  size_t depth = 0;
  bool inString = false, anyValue = false;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++shape.values;
      shape.depth = std::max(shape.depth, ++depth);
      anyValue = true;
    } else if (c == ',') {
      ++shape.values;
    } else if ((c == ']' || c == '}') && depth > 0) {
      if (--depth == 0 && anyValue) {
        size_t rest = i + 1;
        while (rest < body.size() && (isBlank(body[rest]) || body[rest] == '\r' || body[rest] == '\n')) ++rest;
        if (rest < body.size()) shape.endOfFirst = i + 1;
        return shape;
      }
    }
    // Past either limit the body is refused: what follows does not matter.
    if (shape.depth > kMaxNesting || shape.values > kMaxValues) return shape;
  }
  return shape;
}

void writeMessage(std::ostream& out, std::string_view json) {
  // The size counts UTF-8 bytes, as the header requires, not characters.
  out << "Content-Length: " << json.size() << "\r\n\r\n";
  out.write(json.data(), static_cast<std::streamsize>(json.size()));
  // Without the flush an answer could stay in the buffer while the editor waits for it.
  out.flush();
}

}  // namespace lsp

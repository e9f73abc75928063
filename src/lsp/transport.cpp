/*
 * Splits a byte stream into messages framed by a Content-Length header, and writes messages framed
 * the same way. MessageReader takes bytes first from pending_ and then from the stream, through
 * get for header lines and read for bodies. next uses up a whole header before it judges it, so
 * the caller can go on after a refused message.
 */
#include "lsp/transport.h"

#include <algorithm>
#include <cctype>

namespace lsp {
namespace {

// A header line longer than this is no header; the rest of it is dropped.
constexpr size_t kMaxHeaderLine = 4096;
// In lower case, because it is sought in lowered text.
constexpr std::string_view kLengthField = "content-length:";

// Changes no length, so an offset found in the result also fits the original. The cast matters
// because tolower is undefined for negative values.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool MessageReader::get(char& c) {
  if (pendingAt_ < pending_.size()) {
    c = pending_[pendingAt_++];
    if (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
    }
    return true;
  }
  int got = in_.get();
  if (got == std::char_traits<char>::eof()) return false;
  c = static_cast<char>(got);
  return true;
}

// Returns less than `count` only when the stream gives no more.
size_t MessageReader::read(char* into, size_t count) {
  size_t done = 0;
  if (pendingAt_ < pending_.size()) {
    done = std::min(count, pending_.size() - pendingAt_);
    std::copy_n(pending_.data() + pendingAt_, done, into);
    pendingAt_ += done;
    if (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
    }
  }
  if (done < count) {
    in_.read(into + done, static_cast<std::streamsize>(count - done));
    done += static_cast<size_t>(in_.gcount());
  }
  return done;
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

MessageReader::Status MessageReader::next(std::string& body, size_t& length) {
  body.clear();
  {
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
      std::string low = lowered(line);
      size_t at = low.find(kLengthField);
      if (at == std::string::npos) continue;
      haveLength = true;
      std::string_view digits = std::string_view(line).substr(at + kLengthField.size());
      while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
      while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
      // Eighteen digits stay below 2^64, so stoull cannot overflow.
      lengthValid = !digits.empty() && digits.size() <= 18 &&
                    std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; });
      if (lengthValid) length = std::stoull(std::string(digits));
    }
    if (!haveLength || !lengthValid) return Status::NoLength;
    if (length > limit_) {
      // Reads the body away piece by piece without storing it, which leaves the stream at the next
      // header.
      char scratch[65536];
      for (size_t left = length; left > 0;) {
        size_t got = read(scratch, std::min(left, sizeof scratch));
        if (got == 0) return Status::End;
        left -= got;
      }
      return Status::TooLarge;
    }
    body.resize(length);
    size_t got = read(body.data(), length);
    if (got < length) return Status::End;
    return Status::Message;
  }
}

bool nestsDeeper(std::string_view body, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string; brackets inside strings are
      // not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[[" returns true at the third bracket.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

size_t nextHeaderIn(std::string_view body) {
  std::string low = lowered(body);
  // Searching from 1 makes the tail shorter than the body, so giving tails back repeatedly comes
  // to an end.
  return low.find(kLengthField, 1);
}

void writeMessage(std::ostream& out, std::string_view json) {
  // The size counts UTF-8 bytes, as the header requires, not characters.
  out << "Content-Length: " << json.size() << "\r\n\r\n";
  out.write(json.data(), static_cast<std::streamsize>(json.size()));
  // Without the flush an answer could stay in the buffer while the editor waits for it.
  out.flush();
}

}  // namespace lsp

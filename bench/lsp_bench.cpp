// How long the language server takes from an editor's change to the
// diagnostics it publishes: the change message as the editor sends it (the
// range changed, or with --full the whole text, in JSON), parsed, checked
// by the front end and answered.
//
//   quenthal-lsp-bench [--full] FILE.qnt [ROUNDS]
//
// FILE.qnt is a UTF-16LE source with its mark (bench/gen_source.py writes
// them). Each round changes one character of the text, so that every round
// checks a text it has not seen. Past the times it tells the memory the
// process took at its peak and keeps at the end (with the text, the JSON
// messages and the document), which must stay a small multiple of the text.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lsp/positions.h"
#include "lsp/server.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  bool full = argc > 1 && std::string(argv[1]) == "--full";
  if (full) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: quenthal-lsp-bench [--full] FILE.qnt [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  std::ifstream file(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE) {
    std::fprintf(stderr, "quenthal-lsp-bench: %s is no UTF-16LE source with its mark\n", argv[1]);
    return 2;
  }
  std::u16string units((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  std::string text = platform::toUtf8(units);

  using Clock = std::chrono::steady_clock;
  Clock::time_point published;
  size_t diagnostics = 0;
  lsp::Server server([&](const std::string& message) {
    if (message.find("publishDiagnostics") != std::string::npos) {
      published = Clock::now();
      diagnostics = lsp::json::parse(message)["params"]["diagnostics"].size();
    }
  });
  const std::string uri = "file:///bench.qnt";
  server.handleText(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  server.handleText(lsp::json{{"jsonrpc", "2.0"},
                              {"method", "textDocument/didOpen"},
                              {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}}
                        .dump());

  // The last blank becomes a line feed and back: the same program, a text
  // other than the one before.
  size_t blank = units.rfind(u' ');
  if (blank == std::u16string::npos) blank = 0;
  size_t at = text.rfind(' ');
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    if (at != std::string::npos) text[at] = round % 2 ? ' ' : '\n';
    lsp::json changes = {{{"text", text}}};
    if (!full) {
      // The same blank, as a range of the text before the change.
      lsp::LineIndex lines(units);
      lsp::Position from = lines.positionOf(blank);
      lsp::Position to = lines.positionOf(blank + 1);
      units[blank] = round % 2 ? u' ' : u'\n';
      changes = {{{"range", {{"start", {{"line", from.line}, {"character", from.character}}},
                             {"end", {{"line", to.line}, {"character", to.character}}}}},
                  {"text", round % 2 ? " " : "\n"}}};
    }
    std::string change = lsp::json{{"jsonrpc", "2.0"},
                                   {"method", "textDocument/didChange"},
                                   {"params",
                                    {{"textDocument", {{"uri", uri}, {"version", round + 2}}}, {"contentChanges", changes}}}}
                             .dump();
    Clock::time_point start = Clock::now();
    server.handleText(change);
    times.push_back(std::chrono::duration<double, std::milli>(published - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: %zu units, %zu diagnostics; change to diagnostics over %d rounds: "
              "min %.2f ms, median %.2f ms, max %.2f ms\n",
              argv[1], units.size(), diagnostics, rounds, times.front(), times[times.size() / 2], times.back());
  std::ifstream status("/proc/self/status");
  long peak = 0, kept = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0) kept = std::atol(line.c_str() + 6);
  }
  std::printf("memory: peak %.1f MiB, kept %.1f MiB\n", peak / 1024.0, kept / 1024.0);
  return 0;
}

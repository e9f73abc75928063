#include "lsp/server.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "build_config.h"
#include "frontend/keywords.h"
#include "frontend/messages.h"
#include "frontend/reserved_names.h"
#include "frontend/source_words.h"
#include "frontend/statement_kinds.h"
#include "graph/render.h"
#include "lsp/describe.h"
#include "lsp/transport.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace lsp {

using frontend::Finding;
using frontend::FunctionDecl;
using frontend::Statement;

namespace {

// After a message this large the memory freed is given back: a large text
// leaves the room of its JSON and of the model it replaced, and what the
// server holds follows the texts it holds now.
constexpr size_t kReleaseAfter = size_t{1} << 20;

// A request that cannot be answered: told as the protocol's error.
// Its message is kept whole: a name the editor sent may hold U+0000.
struct RequestError : std::exception {
  RequestError(int code, std::string message) : code(code), message(std::move(message)) {}
  const char* what() const noexcept override { return "request error"; }
  int code;
  std::string message;
};

// The semantic token types and modifiers, in the legend's order: WordType's.
const char* const kTokenTypes[] = {"keyword", "operator", "function", "label",
                                   "number",  "string",   "variable", "punctuation"};
// A modifier is sent as the bit of its index here, so "declaration" is bit 0, the 1 that
// semanticTokens writes for a declaring word.
const char* const kTokenModifiers[] = {"declaration"};

// The keywords offered for completion: the words of the forms.
constexpr std::u16string_view kCompletedKeywords[] = {
    frontend::keyword::IS,        frontend::keyword::A,         frontend::keyword::FUNCTION,
    frontend::keyword::OF,        frontend::keyword::NO,        frontend::keyword::PARAMETERS,
    frontend::keyword::PARAMETER, frontend::keyword::THAT,      frontend::keyword::IMPLEMENTS,
    frontend::keyword::IT,        frontend::keyword::USES,      frontend::keyword::LOCAL,
    frontend::keyword::VARIABLES, frontend::keyword::VARIABLE,  frontend::keyword::THE,
    frontend::keyword::STATEMENT, frontend::keyword::LABELED,   frontend::keyword::STATING,
    frontend::keyword::CALLING,   frontend::keyword::COMING,    frontend::keyword::FROM,
    frontend::keyword::GOING,     frontend::keyword::TO,        frontend::keyword::RETURNS,
    frontend::keyword::READING,   frontend::keyword::SAYING,    frontend::keyword::AS,
    frontend::keyword::CHAR,      frontend::keyword::IGNORED,   frontend::keyword::IGNORE,
    frontend::keyword::NOT,       frontend::keyword::ANYTHING,  frontend::keyword::NOTHING,
};

std::string utf8(std::u16string_view text) { return platform::toUtf8(text); }

// 1000000 as "1,000,000", as the compiler writes its counts.
std::string grouped(size_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A whole number of the protocol that must fit `T`. A float is converted
// only where it is one: converting 1e300 to an integer is undefined.
template <typename T>
T wholeNumber(const json& value, const char* what) {
  bool fits = false;
  T result{};
  if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    fits = std::in_range<T>(n);
    if (fits) result = static_cast<T>(n);
  } else if (value.is_number_integer()) {
    int64_t n = value.get<int64_t>();
    fits = std::in_range<T>(n);
    if (fits) result = static_cast<T>(n);
  } else if (value.is_number_float()) {
    double n = value.get<double>();
    // Both bounds are powers of two, so exact as doubles.
    double low = static_cast<double>(std::numeric_limits<T>::min());
    double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
    fits = std::isfinite(n) && n == std::floor(n) && n >= low && n < high;
    if (fits) result = static_cast<T>(n);
  }
  if (!fits)
    throw RequestError(errors::InvalidParams, std::string(what) + " must be a whole number from " +
                                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                                  std::to_string(std::numeric_limits<T>::max()));
  return result;
}

json position(const Document& document, size_t offset) {
  Position p = document.lines().positionOf(offset);
  return {{"line", p.line}, {"character", p.character}};
}

// The range is half open: `end` is the offset just past the last unit, so equal offsets give an
// empty range.
json range(const Document& document, size_t begin, size_t end) {
  return {{"start", position(document, begin)}, {"end", position(document, end)}};
}

json wordRange(const Document& document, const Word& word) {
  return range(document, word.offset, word.offset + word.length);
}

// A null word gives JSON null, the protocol's answer for nothing found, so callers can pass on a
// lookup's result untested.
json location(const std::string& uri, const Document& document, const Word* word) {
  if (!word) return nullptr;
  return {{"uri", uri}, {"range", wordRange(document, *word)}};
}

// Where a finding's word ends: the word read there, else the run of letters
// and digits, else the one unit.
size_t findingEnd(const Document& document, size_t offset) {
  const std::u16string& text = document.text();
  if (offset >= text.size()) return text.size();
  const Word* word = document.wordAt(offset);
  if (word && word->offset == offset && word->length > 0) return offset + word->length;
  return frontend::wordEndAt(text, offset);
}

json findingRange(const Document& document, const Finding& finding, size_t offset) {
  // A finding about the whole file has no place of its own and is put as an empty range at the
  // text's start.
  if (finding.wholeFile) return range(document, 0, 0);
  return range(document, offset, findingEnd(document, offset));
}

int64_t versionOf(const json& item, int64_t otherwise) {
  auto version = item.find("version");
  return version == item.end() ? otherwise : wholeNumber<int64_t>(*version, "a version");
}

// A missing field or a wrong type throws a json exception, which handle answers as InvalidParams
// and handleNotification drops. The reference points into `params` and lasts only as long as they
// do.
const std::string& uriOf(const json& params) { return params.at("textDocument").at("uri").get_ref<const std::string&>(); }

// The name as sent, its control characters shown as U+XXXX, so that a
// message about it says what it holds.
std::string shown(std::string_view name) {
  std::string out;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "U+00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A text whose source would be 4 GiB or more, which the compiler does not
// read: its places would not fit the words' 32 bits.
struct TooLarge : std::exception {};
void checkSize(size_t units) {
  // Two bytes a unit and the mark.
  if (units > (UINT32_MAX - 2) / 2) throw TooLarge();
}
void checkSize(const std::u16string& text) { checkSize(text.size()); }

// A protocol position: its line and its UTF-16 unit in the line.
Position positionOf(const json& p) {
  return {wholeNumber<uint32_t>(p.at("line"), "a line"), wholeNumber<uint32_t>(p.at("character"), "a character")};
}

// The units a protocol range covers, its ends in order.
std::pair<size_t, size_t> rangeOffsets(const Document& document, const json& range) {
  size_t from = document.lines().offsetOf(positionOf(range.at("start")));
  size_t to = document.lines().offsetOf(positionOf(range.at("end")));
  return from <= to ? std::pair{from, to} : std::pair{to, from};
}

// One of a didChange's contentChanges: the whole text, or the units of a
// range replaced.
struct TextChange {
  bool whole = true;
  Position start, end;
  const std::string* text = nullptr;
};

// All of them read before any is made, so that one the server cannot read
// leaves the text as it was.
std::vector<TextChange> textChanges(const json& changes) {
  std::vector<TextChange> read;
  for (const json& change : changes) {
    TextChange edit;
    edit.text = &change.at("text").get_ref<const std::string&>();
    auto range = change.find("range");
    if (range != change.end()) {
      edit.whole = false;
      edit.start = positionOf(range->at("start"));
      edit.end = positionOf(range->at("end"));
    }
    read.push_back(edit);
  }
  return read;
}

// One edit made to the text and its lines. Positions past a line's end
// stand for its end, as everywhere; a range given end first is the same
// range. `before` keeps count of the units at the text's start and end
// that no edit touched.
void applyChange(std::u16string& text, LineIndex& lines, const TextChange& edit, Document::Before& before) {
  std::u16string units = fromUtf8(*edit.text);
  if (edit.whole) {
    text = std::move(units);
    checkSize(text);
    lines = LineIndex(text);
    before.kept = before.keptEnd = 0;
    return;
  }
  size_t begin = lines.offsetOf(edit.start), end = lines.offsetOf(edit.end);
  if (end < begin) std::swap(begin, end);
  before.kept = std::min(before.kept, begin);
  before.keptEnd = std::min(before.keptEnd, text.size() - end);
  size_t size = text.size() - (end - begin) + units.size();
  checkSize(size);
  if (size > text.capacity()) text.reserve(size + size / 64);
  text.replace(begin, end - begin, units);
  lines.edit(text, begin, end, units.size());
}

}  // namespace

// The pointer is borrowed from documents_: a later didOpen, didChange or didClose for the same uri
// frees the Document behind it.
const Document* Server::document(const std::string& uri) const {
  auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : found->second.get();
}

// Throws instead of returning null, so the handlers use the reference without a test and handle
// sends the error.
const Document& Server::openDocument(const json& params) const {
  const std::string& uri = uriOf(params);
  const Document* found = document(uri);
  if (!found) throw RequestError(errors::InvalidParams, "the document " + uri + " is not open");
  return *found;
}

void Server::respond(const json& id, const json& result) {
  // The replace handler puts U+FFFD for bytes that are not UTF-8; with the default one dump would
  // throw and the request would get no result. The -1 keeps the JSON on one line.
  send_(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::respondError(const json& id, int code, const std::string& message) {
  send_(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

// The null id says that the answer belongs to no known request.
void Server::refuse(int code, const std::string& message) { respondError(nullptr, code, message); }

void Server::tellUser(const std::string& message) {
  // This is a notification, so it can be sent at any time and the editor owes no answer.
  notify("window/showMessage", {{"type", 1}, {"message", "quenthal-lsp: " + message}});
}

void Server::notify(const std::string& method, const json& params) {
  send_(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump(-1, ' ', false,
                                                                             json::error_handler_t::replace));
}

void Server::handleText(std::string_view body) {
  {
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) return refuse(errors::ParseError, "the message is no JSON");
    handle(message);
  }
  if (body.size() >= kReleaseAfter) platform::releaseFreeMemory();
}

void Server::handle(json& message) {
  if (!message.is_object()) return refuse(errors::InvalidRequest, "the message is no JSON object");
  json id = message.contains("id") ? message.at("id") : json();
  bool isRequest = message.contains("id") && (id.is_number_integer() || id.is_string());
  if (message.contains("id") && !isRequest) return refuse(errors::InvalidRequest, "the id is neither a number nor a text");
  auto method = message.find("method");
  if (method == message.end() || !method->is_string()) {
    // An answer to a request of ours (the server sends none) or nothing.
    if (isRequest && !message.contains("result") && !message.contains("error"))
      respondError(id, errors::InvalidRequest, "the message names no method");
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  json noParams = json::object();
  json& params = message.contains("params") ? message.at("params") : noParams;
  if (!isRequest) return handleNotification(name, params);
  try {
    if (!initialized_ && name != "initialize")
      throw RequestError(errors::ServerNotInitialized, "the server is not initialized yet");
    if (shutdown_) throw RequestError(errors::InvalidRequest, "the server is shut down");
    respond(id, call(name, params));
  } catch (const RequestError& error) {
    respondError(id, error.code, error.message);
  } catch (const json::exception& error) {
    respondError(id, errors::InvalidParams, std::string("the parameters do not fit ") + name + ": " + error.what());
  } catch (const std::bad_alloc&) {
    // What the answer took is let go of again: the server goes on.
    respondError(id, errors::InternalError, "not enough memory to answer " + name);
  }
}

json Server::call(const std::string& method, const json& params) {
  if (method == "initialize") return initialize(params);
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/definition") return definition(params);
  if (method == "textDocument/references") return references(params);
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/documentSymbol") return documentSymbol(params);
  if (method == "textDocument/completion") return completion(params);
  if (method == "textDocument/prepareRename") return prepareRename(params);
  if (method == "textDocument/rename") return rename(params);
  if (method == "textDocument/semanticTokens/full") return semanticTokens(params);
  if (method == "textDocument/codeAction") return codeAction(params);
  if (method == "textDocument/inlayHint") return inlayHint(params);
  if (method == "workspace/executeCommand") return executeCommand(params);
  throw RequestError(errors::MethodNotFound, "no method " + method);
}

// Notifications have no answer: one that cannot be carried out is dropped.
void Server::handleNotification(const std::string& method, json& params) {
  try {
    if (method == "exit") {
      exited_ = true;
    } else if (method == "initialized" || !initialized_ || shutdown_) {
    } else if (method == "textDocument/didOpen") {
      json& item = params.at("textDocument");
      const std::string& uri = item.at("uri").get_ref<const std::string&>();
      std::u16string text;
      {
        // The text as sent goes before the document is made.
        std::string sent = std::move(item.at("text").get_ref<std::string&>());
        text = fromUtf8(sent);
      }
      checkSize(text);
      auto made = std::make_unique<Document>(std::move(text), versionOf(item, 0));
      publishDiagnostics(uri, *made);
      documents_[uri] = std::move(made);
    } else if (method == "textDocument/didChange") {
      const std::string& uri = uriOf(params);
      auto open = documents_.find(uri);
      const json& changes = params.at("contentChanges");
      if (open == documents_.end() || !changes.is_array() || changes.empty()) return;
      std::vector<TextChange> edits = textChanges(changes);
      int64_t version = versionOf(params.at("textDocument"), open->second->version() + 1);
      Document::Before before = open->second->takeWords();
      std::u16string text = open->second->takeText();
      LineIndex lines = open->second->takeLines();
      // The old model is let go before the new one is made.
      open->second.reset();
      before.kept = before.keptEnd = text.size();
      for (const TextChange& edit : edits) applyChange(text, lines, edit, before);
      open->second = std::make_unique<Document>(std::move(text), version, std::move(lines), std::move(before));
      publishDiagnostics(uri, *open->second);
    } else if (method == "textDocument/didClose") {
      const std::string& uri = uriOf(params);
      if (documents_.erase(uri)) notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    }
  } catch (const json::exception&) {
  } catch (const TooLarge&) {
    // Not kept, as the compiler would not read it; the user is told.
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (documents_.erase(uri)) notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    tellUser("the text of " + uri + " is not checked: " + std::string(frontend::kSourceTooLarge));
  } catch (const RequestError&) {
  } catch (const std::bad_alloc&) {
    // A text too large for the memory left: not kept, and the user is told.
    if (params.is_object() && params.contains("textDocument") && params["textDocument"].is_object() &&
        params["textDocument"].contains("uri") && params["textDocument"]["uri"].is_string())
      documents_.erase(params["textDocument"]["uri"].get<std::string>());
    tellUser("not enough memory for the text of " + method);
  }
}

namespace {

// The finding as the editor shows it. The note's text is in the message
// too: a client that shows no relatedInformation (Neovim 0.7) shows it
// there.
json diagnosticOf(const std::string& uri, const Document& document, const Finding& finding) {
  json diagnostic = {{"range", findingRange(document, finding, finding.sourceOffset)},
                     {"severity", finding.severity == Finding::Severity::Error ? 1 : 2},
                     {"source", "quenthal"},
                     {"message", finding.note ? finding.message + "; " + finding.note->message : finding.message}};
  if (finding.note)
    diagnostic["relatedInformation"] = json::array(
        {{{"location", {{"uri", uri}, {"range", range(document, finding.note->sourceOffset,
                                                            findingEnd(document, finding.note->sourceOffset))}}},
          {"message", finding.note->message}}});
  return diagnostic;
}

}  // namespace

// As many as the compiler tells, each bounded as it bounds them; past them
// a message says how many more there are, so that a text with an error in
// every line costs neither the editor nor the server a message for each.
void Server::publishDiagnostics(const std::string& uri, const Document& document) {
  json diagnostics = json::array();
  const frontend::Analysis& analysis = document.check().analysis;
  for (const Finding& finding : analysis.findings) diagnostics.push_back(diagnosticOf(uri, document, finding));
  // The compiler's last lines, "FILE: note: MESSAGE", without the file.
  for (const std::string& message : analysis.notShownMessages())
    diagnostics.push_back({{"range", range(document, 0, 0)}, {"severity", 3}, {"source", "quenthal"}, {"message", message}});
  json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  params["version"] = document.version();
  notify("textDocument/publishDiagnostics", params);
}

json Server::initialize(const json&) {
  initialized_ = true;
  json legend = {{"tokenTypes", kTokenTypes}, {"tokenModifiers", kTokenModifiers}};
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"hoverProvider", true},
            {"documentSymbolProvider", true},
            {"completionProvider", json::object()},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"inlayHintProvider", true},
            {"executeCommandProvider", {{"commands", {kShowTablesCommand}}}},
            {"renameProvider", {{"prepareProvider", true}}},
            {"semanticTokensProvider", {{"legend", legend}, {"full", true}}}}},
          {"serverInfo", {{"name", "quenthal-lsp"}, {"version", QUENTHAL_VERSION}}}};
}

namespace {

size_t offsetAt(const Document& document, const json& params) {
  return document.lines().offsetOf(positionOf(params.at("position")));
}

}  // namespace

json Server::definition(const json& params) {
  const Document& document = openDocument(params);
  const std::string& uri = uriOf(params);
  const Word* word = document.wordAt(offsetAt(document, params));
  if (!word) return nullptr;
  if (word->role() == frontend::WordRole::JumpTarget) {
    Reach reach = reachOf(document, *word);
    if (reach.reached) return location(uri, document, document.labelWord(*reach.reached));
    if (reach.entry) return location(uri, document, document.labelWord(*reach.entry));
    return nullptr;
  }
  return location(uri, document, document.declarationOf(*word));
}

json Server::references(const json& params) {
  const Document& document = openDocument(params);
  const std::string& uri = uriOf(params);
  const Word* word = document.wordAt(offsetAt(document, params));
  json found = json::array();
  if (!word) return found;
  bool withDeclaration = params.contains("context") && params["context"].value("includeDeclaration", false);
  for (const Word* use : document.uses(*word)) {
    if (frontend::declares(use->role()) && !withDeclaration) continue;
    found.push_back(location(uri, document, use));
  }
  return found;
}

json Server::hover(const json& params) {
  const Document& document = openDocument(params);
  const Word* word = document.wordAt(offsetAt(document, params));
  if (!word) return nullptr;
  std::string text = hoverText(document, *word);
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", wordRange(document, *word)}};
}

json Server::documentSymbol(const json& params) {
  const Document& document = openDocument(params);
  json symbols = json::array();
  json* function = nullptr;
  size_t functionEnd = 0;
  auto close = [&] {
    if (function) (*function)["range"]["end"] = position(document, functionEnd);
  };
  for (const ItemSpan& item : document.items()) {
    if (item.kind() == frontend::ItemKind::FunctionDecl) {
      close();
      const Word* name = document.wordAt(item.begin);
      function = nullptr;
      if (!name) continue;
      symbols.push_back({{"name", utf8(item.declared()->name.view())},
                         {"detail", "FUNCTION OF " + std::to_string(item.declared()->parameterCount) + " PARAMETERS"},
                         {"kind", 12},
                         {"range", range(document, item.begin, item.end)},
                         {"selectionRange", wordRange(document, *name)},
                         {"children", json::array()}});
      function = &symbols.back();
    }
    if (function) functionEnd = item.end;
    const Statement* statement = item.statement();
    if (!statement || !function) continue;
    const Word* label = document.labelWord(*statement);
    if (!label) continue;
    (*function)["children"].push_back({{"name", utf8(statement->label().view())},
                                       {"detail", frontend::formName(statement->kind())},
                                       {"kind", frontend::rowOf(statement->kind()).isTable ? 23 : 6},
                                       {"range", range(document, item.begin, item.end)},
                                       {"selectionRange", wordRange(document, *label)}});
  }
  close();
  return symbols;
}

json Server::completion(const json& params) {
  const Document& document = openDocument(params);
  size_t offset = offsetAt(document, params);
  json items = json::array();
  if (const FunctionDecl* function = document.functionAt(offset)) {
    std::vector<const Statement*> statements;
    for (const Statement* s = function->statements(); s; s = s->nextStatement()) statements.push_back(s);
    std::reverse(statements.begin(), statements.end());
    for (const Statement* s : statements)
      if (document.statementLabeled(*function, s->label().view()) == s)
        items.push_back({{"label", utf8(s->label().view())},
                         {"kind", 18},
                         {"detail", frontend::formName(s->kind()) + " statement of " + utf8(function->name.view())}});
  }
  for (const FunctionDecl* function : document.functions())
    if (document.functionNamed(function->name.view()) == function)
      items.push_back({{"label", utf8(function->name.view())},
                       {"kind", 3},
                       {"detail", "function of " + std::to_string(function->parameterCount) + " parameters"}});
  for (std::u16string_view keyword : kCompletedKeywords)
    items.push_back({{"label", utf8(keyword)}, {"kind", 14}});
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

namespace {
bool renames(const Word& word) { return frontend::namesFunction(word.role()) || frontend::namesLabel(word.role()); }
}  // namespace

json Server::prepareRename(const json& params) {
  const Document& document = openDocument(params);
  const Word* word = document.wordAt(offsetAt(document, params));
  // The null tells the editor that nothing can be renamed here, where rename answers the same case
  // with an error.
  if (!word || !renames(*word)) return nullptr;
  return {{"range", wordRange(document, *word)},
          {"placeholder", utf8(std::u16string_view(document.text()).substr(word->offset, word->length))}};
}

json Server::rename(const json& params) {
  const Document& document = openDocument(params);
  const std::string& uri = uriOf(params);
  const Word* word = document.wordAt(offsetAt(document, params));
  std::string newName = params.at("newName").get<std::string>();
  if (!word || !renames(*word)) throw RequestError(errors::InvalidParams, "only a label or a function can be renamed");
  std::u16string name = fromUtf8(newName);
  if (!frontend::isName(name))
    throw RequestError(errors::InvalidParams,
                       "'" + shown(newName) + "' is no name: a letter followed by letters and digits");
  std::vector<const Word*> uses = document.uses(*word);
  if (frontend::namesFunction(word->role())) {
    // The names the compiler refuses for a function, by its own rules.
    std::u16string_view old = std::u16string_view(document.text()).substr(word->offset, word->length);
    const FunctionDecl* declared = document.functionNamed(old);
    frontend::ReservedKind reserved = frontend::reservedKind(name, declared ? declared->parameterCount : 0);
    // Without a declaration only the names refused at every count count.
    if (!declared && reserved == frontend::ReservedKind::Header) reserved = frontend::ReservedKind::None;
    std::string_view why = reserved == frontend::ReservedKind::Keyword     ? frontend::kReservedKeyword
                           : reserved == frontend::ReservedKind::Generated ? frontend::kReservedGenerated
                           : reserved == frontend::ReservedKind::Header    ? frontend::kReservedHeader
                                                                           : std::string_view();
    if (!why.empty()) throw RequestError(errors::InvalidParams, platform::formatMessage(why, {std::u16string_view(name)}));
    bool called = std::any_of(uses.begin(), uses.end(), [](const Word* use) { return use->role() == frontend::WordRole::FunctionCalled; });
    if (called && frontend::isClassMember(name))
      throw RequestError(errors::InvalidParams,
                         "a function that a CALLING calls cannot be named " + newName +
                             ": in a statement the generated program's own " + newName + " comes first");
  }
  json edits = json::array();
  for (const Word* use : uses) edits.push_back({{"range", wordRange(document, *use)}, {"newText", newName}});
  return {{"changes", {{uri, std::move(edits)}}}};
}

// Each word, relative to the one before: line, column (UTF-16 units),
// length, type, modifiers. A word over several lines (a text) is one token
// per line.
json Server::semanticTokens(const json& params) {
  const Document& document = openDocument(params);
  std::vector<uint32_t> data;
  data.reserve(document.words().size() * 5);
  Position last;
  auto emit = [&](Position at, uint32_t length, const Word& word) {
    if (length == 0) return;
    uint32_t deltaLine = at.line - last.line;
    uint32_t deltaColumn = deltaLine == 0 ? at.character - last.character : at.character;
    data.insert(data.end(), {deltaLine, deltaColumn, length, static_cast<uint32_t>(typeOf(word.role())),
                             frontend::declares(word.role()) ? 1u : 0u});
    last = at;
  };
  for (const Word& word : document.words()) {
    Position begin = document.lines().positionOf(word.offset);
    Position end = document.lines().positionOf(word.offset + word.length);
    for (uint32_t line = begin.line; line <= end.line; ++line) {
      uint32_t from = line == begin.line ? begin.character : 0;
      uint32_t to = line == end.line ? end.character
                                     : static_cast<uint32_t>(document.lines().lineEnd(line) -
                                                             document.lines().offsetOf({line, 0}));
      emit({line, from}, to - from, word);
    }
  }
  return {{"data", std::move(data)}};
}

// The fix of each finding whose word the range touches, as a quick fix tied
// to the diagnostic published for it; only quick fixes are offered.
json Server::codeAction(const json& params) {
  const Document& document = openDocument(params);
  const std::string& uri = uriOf(params);
  json actions = json::array();
  if (params.contains("context") && params["context"].contains("only")) {
    bool wanted = false;
    for (const json& kind : params["context"]["only"])
      if (kind.is_string() && (kind == "quickfix" || kind.get_ref<const std::string&>().starts_with("quickfix.")))
        wanted = true;
    if (!wanted) return actions;
  }
  auto [from, to] = rangeOffsets(document, params.at("range"));
  for (const Finding& finding : document.check().analysis.findings) {
    if (finding.fix.empty()) continue;
    // A finding about the whole file is shown at the text's start.
    size_t begin = finding.wholeFile ? 0 : finding.sourceOffset;
    size_t end = finding.wholeFile ? 0 : findingEnd(document, begin);
    if (end < from || begin > to) continue;
    json edits = json::array();
    for (const Finding::Edit& edit : finding.fix)
      edits.push_back({{"range", range(document, edit.begin, edit.end)}, {"newText", utf8(edit.text)}});
    actions.push_back({{"title", frontend::fixTitle(document.text(), finding.fix)},
                       {"kind", "quickfix"},
                       {"diagnostics", json::array({diagnosticOf(uri, document, finding)})},
                       {"isPreferred", true},
                       {"edit", {{"changes", {{uri, std::move(edits)}}}}}});
  }
  return actions;
}

namespace {

// At most this many hints an answer, however large the range: a document of
// a million list items asks for no million hints at once.
constexpr size_t kMaxHints = 2000;
// A GOING FROM's entries shown per table, and tables per GOING FROM.
constexpr size_t kShownNumbers = 4;
constexpr size_t kShownTables = 3;

std::string numbersText(const std::vector<int64_t>& numbers, bool more) {
  std::string out = numbers.size() == 1 && !more ? "entry " : "entries ";
  for (size_t i = 0; i < numbers.size(); ++i) out += (i ? ", " : "") + std::to_string(numbers[i]);
  return more ? out + ", ..." : out;
}

}  // namespace

json Server::inlayHint(const json& params) {
  const Document& document = openDocument(params);
  auto [from, to] = rangeOffsets(document, params.at("range"));

  // Kept for the answer: each is found by one pass over a list or a function.
  std::unordered_map<const Statement*, std::vector<frontend::ListedEntries>> listed;
  std::unordered_map<const Statement*, size_t> listSizes;
  struct Tables {
    std::vector<const Statement*> tables;  // in source order
    std::unordered_map<const Statement*, int64_t> places;
  };
  std::unordered_map<const frontend::FunctionDecl*, Tables> tables;
  // Of each table, by label: the first entry of each run that the label's
  // places in the list make, ascending, as many as are shown.
  std::unordered_map<const Statement*, std::unordered_map<std::u16string_view, std::vector<int64_t>>> starts;

  json hints = json::array();
  auto hint = [&](const Word& word, std::string label) {
    hints.push_back({{"position", position(document, word.offset + word.length)},
                     {"label", std::move(label)},
                     {"kind", 2},
                     {"paddingLeft", true}});
  };
  const std::deque<Word>& words = document.words();
  auto word = std::lower_bound(words.begin(), words.end(), from,
                               [](const Word& w, size_t offset) { return w.offset < offset; });
  for (; word != words.end() && word->offset < to && hints.size() < kMaxHints; ++word) {
    const Statement* statement = document.statementOf(*word);
    if (!statement) continue;
    const Statement& s = *statement;
    if (word->role() == frontend::WordRole::LabelListed) {
      auto& entries = listed.try_emplace(&s, document.listedEntries(s)).first->second;
      if (word->listIndex >= entries.size()) continue;
      frontend::ListedEntries e = entries[word->listIndex];
      if (e.count == 0) hint(*word, "no entry");
      else if (e.count == 1) hint(*word, "entry " + std::to_string(e.first));
      else hint(*word, "entries " + std::to_string(e.first) + " to " + std::to_string(e.first + e.count - 1));
    } else if (word->role() == frontend::WordRole::LabelStated) {
      auto [size, added] = listSizes.try_emplace(&s, 0);
      if (added)
        for (const frontend::Item* item = s.itemList(); item; item = item->nextItem()) ++size->second;
      if (word->listIndex >= size->second) continue;
      // The list runs from the last label written.
      hint(*word, "run " + std::to_string(size->second - word->listIndex));
    } else if (word->role() == frontend::WordRole::LabelFrom && document.functionOf(*word)) {
      const FunctionDecl* function = document.functionOf(*word);
      auto [found, added] = tables.try_emplace(function);
      if (added) {
        // The entries of a label run in statement-list order, which is
        // from the last written: a GOING FROM's place in that run.
        std::unordered_map<std::u16string_view, int64_t> bearers;
        for (const Statement* t = function->statements(); t; t = t->nextStatement()) {
          if (frontend::rowOf(t->kind()).isTable) found->second.tables.push_back(t);
          if (t->kind() == frontend::StatementKind::GoingFrom) found->second.places[t] = bearers[t->label().view()]++;
        }
        std::reverse(found->second.tables.begin(), found->second.tables.end());
      }
      auto place = found->second.places.find(&s);
      if (place == found->second.places.end()) continue;
      std::string label;
      size_t shown = 0;
      for (const Statement* table : found->second.tables) {
        auto [runs, made] = starts.try_emplace(table);
        if (made) {
          // One pass over the list: where each place of each label begins.
          std::vector<frontend::ListedEntries> entries = document.listedEntries(*table);
          size_t at = entries.size();
          for (const frontend::Item* item = table->itemList(); item && at > 0; item = item->nextItem()) {
            frontend::ListedEntries e = entries[--at];
            std::vector<int64_t>& begins = runs->second[item->payload().text.view()];
            if (e.count > 0 && begins.size() <= kShownNumbers) begins.push_back(static_cast<int64_t>(e.first));
          }
        }
        auto begins = runs->second.find(s.label().view());
        if (begins == runs->second.end() || begins->second.empty()) continue;
        if (shown++ == kShownTables) {
          label += "; ...";
          break;
        }
        std::vector<int64_t> numbers;
        for (int64_t first : begins->second) numbers.push_back(first + place->second);
        bool more = numbers.size() > kShownNumbers;
        if (more) numbers.pop_back();
        label += (label.empty() ? "" : "; ") + numbersText(numbers, more) + " of " + utf8(table->label().view());
      }
      if (!label.empty()) hint(*word, std::move(label));
    }
  }
  return hints;
}

json Server::executeCommand(const json& params) {
  const std::string& command = params.at("command").get_ref<const std::string&>();
  if (command != kShowTablesCommand) throw RequestError(errors::InvalidParams, "no command " + shown(command));
  const json& arguments = params.at("arguments");
  if (!arguments.is_array() || arguments.size() != 1 || !arguments[0].is_string())
    throw RequestError(errors::InvalidParams, std::string(kShowTablesCommand) + " takes the document's URI");
  const Document& document = openDocument({{"textDocument", {{"uri", arguments[0]}}}});
  std::string dot = graph::findDot();
  if (dot.empty()) throw RequestError(errors::RequestFailed, std::string(graph::kDotMissing.substr(0, graph::kDotMissing.find(';'))));
  graph::Rendered drawn = graph::renderSvg(document.dispatchPicture(arguments[0].get<std::string>()), dot);
  if (!drawn.ok) throw RequestError(errors::RequestFailed, drawn.error);
  return {{"svg", std::move(drawn.svg)}};
}

int serve(std::istream& in, std::ostream& out, size_t limit) {
  Server server([&](const std::string& message) { writeMessage(out, message); });
  MessageReader reader(in, limit);
  std::string_view body;
  size_t length = 0;
  while (!server.exited()) {
    try {
      switch (reader.next(body, length)) {
        case MessageReader::Status::End:
          return server.exitStatus();
        case MessageReader::Status::NoLength:
          server.refuse(errors::InvalidRequest, "the header gives no Content-Length");
          break;
        case MessageReader::Status::TooLarge: {
          std::string why = "a message of " + std::to_string(length) + " bytes is past the limit of " +
                            (limit % (size_t{1} << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : grouped(limit) + " bytes") +
                            ", so it was dropped";
          server.refuse(errors::InvalidRequest, why);
          server.tellUser(why);
          break;
        }
        case MessageReader::Status::NoMemory: {
          std::string why = "not enough memory to read a message of " + std::to_string(length) +
                            " bytes, so it was dropped";
          server.refuse(errors::InternalError, why);
          server.tellUser(why);
          break;
        }
        case MessageReader::Status::Cut:
          server.refuse(errors::ParseError, "the message is no JSON");
          break;
        case MessageReader::Status::Message: {
          BodyShape shape = shapeOf(body);
          if (shape.depth > kMaxNesting) {
            server.refuse(errors::InvalidRequest,
                          "the message nests deeper than " + std::to_string(kMaxNesting) + " levels");
            break;
          }
          if (shape.values > kMaxValues) {
            server.refuse(errors::InvalidRequest,
                          "the message holds more than " + grouped(kMaxValues) + " values");
            break;
          }
          // JSON that ends early, where the length claimed more than was
          // sent: the rest may begin the next message.
          if (shape.endOfFirst != std::string_view::npos) {
            server.refuse(errors::ParseError, "the message is no JSON");
            reader.resumeAt(shape.endOfFirst);
            break;
          }
          {
            json message = json::parse(body, nullptr, false);
            if (message.is_discarded()) {
              server.refuse(errors::ParseError, "the message is no JSON");
              break;
            }
            // The body is parsed: its bytes go before what it asks is done.
            reader.release();
            server.handle(message);
          }
          if (length >= kReleaseAfter) platform::releaseFreeMemory();
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      // The message, or what it asked for, was let go of: the memory is
      // there again for the next one.
      server.refuse(errors::InternalError, "not enough memory for a message of " + std::to_string(length) + " bytes");
    }
  }
  return server.exitStatus();
}

}  // namespace lsp

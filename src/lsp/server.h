#pragma once
// The language server: the protocol's requests and notifications about the
// texts an editor holds, answered from the compiler's own front end. It
// keeps one Document per open text and nothing else; it writes nothing but
// its messages.

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "lsp/transport.h"

namespace lsp {

using nlohmann::json;

// The protocol's error codes.
namespace errors {
inline constexpr int ParseError = -32700;
inline constexpr int InvalidRequest = -32600;
inline constexpr int MethodNotFound = -32601;
inline constexpr int InvalidParams = -32602;
inline constexpr int InternalError = -32603;  // among them, memory that ran out
inline constexpr int ServerNotInitialized = -32002;
inline constexpr int RequestFailed = -32803;
}  // namespace errors

class Server {
 public:
  // `send` takes each message the server sends, as JSON text.
  explicit Server(std::function<void(const std::string&)> send) : send_(std::move(send)) {}

  // Handles one message body.
  void handleText(std::string_view body);
  // The message's texts may be taken from it.
  void handle(json& message);
  // Shows the editor's user why something the editor sent is not served.
  void tellUser(const std::string& message);
  // The answer to a message that could not be read: an error with no id.
  void refuse(int code, const std::string& message);

  bool exited() const { return exited_; }
  // 0 after "shutdown" and "exit", 1 after "exit" alone.
  int exitStatus() const { return shutdown_ ? 0 : 1; }

  // The open document at `uri`, or none.
  const Document* document(const std::string& uri) const;

 private:
  json call(const std::string& method, const json& params);
  void handleNotification(const std::string& method, json& params);
  void notify(const std::string& method, const json& params);
  void respond(const json& id, const json& result);
  void respondError(const json& id, int code, const std::string& message);
  void publishDiagnostics(const std::string& uri, const Document& document);

  json initialize(const json& params);
  json definition(const json& params);
  json references(const json& params);
  json hover(const json& params);
  json documentSymbol(const json& params);
  json completion(const json& params);
  json prepareRename(const json& params);
  json rename(const json& params);
  json semanticTokens(const json& params);
  json codeAction(const json& params);
  json inlayHint(const json& params);
  json executeCommand(const json& params);

  const Document& openDocument(const json& params) const;

  std::function<void(const std::string&)> send_;
  std::unordered_map<std::string, std::unique_ptr<Document>> documents_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

// The command that answers with a document's dispatch tables as SVG; its
// argument is the document's URI.
inline constexpr const char* kShowTablesCommand = "quenthal.showTables";

// Reads messages from `in` and answers them on `out` until "exit" or the
// end of the input; returns the exit status. Messages over `limit` bytes
// are dropped.
int serve(std::istream& in, std::ostream& out, size_t limit = kMaxMessageBytes);

}  // namespace lsp

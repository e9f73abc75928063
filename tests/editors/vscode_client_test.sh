#!/usr/bin/env bash
# quenthal-lsp driven as VS Code's language client drives it, with the
# protocol packages that editors/vscode pins (installed there by `npm ci`).
# Exits 77 (skipped) where node, that installation or the server is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
extension="$(cd "$here/../../editors/vscode" && pwd)"
server=${1:-}

if ! command -v node >/dev/null; then
  echo "vscode_client_test: node is not installed, so the language client is not tried"
  exit 77
fi
if [ ! -d "$extension/node_modules/vscode-languageserver-protocol" ]; then
  echo "vscode_client_test: run 'npm ci' in editors/vscode first, so the language client is not tried"
  exit 77
fi
if [ -z "$server" ] || [ ! -x "$server" ]; then
  echo "vscode_client_test: quenthal-lsp is not built (no nlohmann-json), so the language client is not tried"
  exit 77
fi

# The extension's entry is sound JavaScript, and the language client it
# requires is the one installed from the lock file.
node --check "$extension/extension.js"
(cd "$extension" && node -e "require.resolve('vscode-languageclient/node')")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
node "$here/vscode_client_test.js" "$server" "$extension" "$scratch"
# The server writes nothing: its working folder stays empty.
if [ -n "$(ls -A "$scratch")" ]; then
  echo "vscode_client_test: the server left files: $(ls -A "$scratch")"
  exit 1
fi

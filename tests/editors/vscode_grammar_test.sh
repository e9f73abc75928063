#!/usr/bin/env bash
# The TextMate grammar of the VS Code extension against the annotated sources
# in editors/vscode/tests, with vscode-tmgrammar-test as installed there by
# `npm ci`. Exits 77 (skipped) where node or that installation is missing.
set -euo pipefail
extension="$(cd "$(dirname "$0")/../../editors/vscode" && pwd)"
runner="$extension/node_modules/.bin/vscode-tmgrammar-test"

if ! command -v node >/dev/null; then
  echo "vscode_grammar_test: node is not installed, so the TextMate grammar is not checked"
  exit 77
fi
if [ ! -x "$runner" ]; then
  echo "vscode_grammar_test: run 'npm ci' in editors/vscode first, so the TextMate grammar is not checked"
  exit 77
fi

cd "$extension"
"$runner" --compact 'tests/*.qnt-test'

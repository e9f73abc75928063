#!/usr/bin/env bash
# The Emacs mode in batch: its highlighting, UTF-16LE with the mark kept,
# and the language server registered with eglot. Exits 77 (skipped) without
# Emacs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v emacs >/dev/null; then
  echo "emacs_mode_test: emacs is not installed, so the mode is not checked"
  exit 77
fi
# No init file, but the site's start files, which load Debian's elpa-eglot.
HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
export HOME
emacs --batch -q -L "$root/editors/emacs" -l "$root/tests/editors/emacs_mode_test.el" \
  "$root/samples/hello/hello.qnt"
echo "emacs_mode_test: the mode highlights, keeps UTF-16LE with its mark and registers the server"

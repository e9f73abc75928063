#!/usr/bin/env bash
# The Vim syntax file against the language: loads editors/vim as a plugin,
# opens highlight.qnt and checks the groups that vim_syntax_test.vim lists.
# Exits 77 (skipped) where no Vim is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plugin="$here/../../editors/vim"

if ! command -v vim >/dev/null; then
  echo "vim_syntax_test: vim is not installed, so the Vim syntax file is not checked"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A UTF-8 locale, so that Vim holds the UTF-16LE text as it is.
LC_ALL=C.UTF-8 vim -Nu NONE -i NONE -es \
  --cmd "set runtimepath^=$(printf '%q' "$plugin")" --cmd 'filetype plugin on' --cmd 'syntax on' \
  --cmd "let g:result = '$scratch/result'" \
  -c "source $(printf '%q' "$here/vim_syntax_test.vim")" -c 'qall!' "$here/highlight.qnt" </dev/null || true

if [ ! -f "$scratch/result" ]; then
  echo "vim_syntax_test: Vim wrote no result"
  exit 1
fi
if [ -s "$scratch/result" ]; then
  cat "$scratch/result"
  exit 1
fi
echo "vim_syntax_test: every place in the table has its group"

#!/usr/bin/env bash
# Neovim's built-in LSP client, configured by editors/nvim/quenthal.lua,
# opens a UTF-16LE source served by quenthal-lsp: it reads the diagnostics,
# jumps to a definition, renames a label, applies a quick fix and writes the
# file. Exits 77
# (skipped) where Neovim or the server is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root="$here/../.."
server=${1:-}

if ! command -v nvim >/dev/null; then
  echo "nvim_lsp_test: nvim is not installed, so Neovim's LSP client is not tried"
  exit 77
fi
if [ -z "$server" ] || [ ! -x "$server" ]; then
  echo "nvim_lsp_test: quenthal-lsp is not built (no nlohmann-json), so Neovim's LSP client is not tried"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/work"
{
  printf '\xff\xfe'
  printf '%s\n' \
    'MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.' \
    'THE STATEMENT SAYING "Hello" IS LABELED HELLO.' \
    'THE STATEMENT SAYING 10 AS CHAR IS LABELED NEWLINE.' \
    'THE STATEMENT THAT RETURNS 0 IS LABELED DONE.' \
    'THE STATEMENT STATING DONEE, HELLO IS LABELED GREET.' \
    'THE STATEMENT GOING FROM GREET TO 0 IS LABELED ENTRY0.' \
    'THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.' | iconv -f UTF-8 -t UTF-16LE
} >"$scratch/work/prog.qnt"

cat >"$scratch/init.lua" <<LUA
_G.quenthal_test_args = { $(printf '%q' "$server" | sed 's/.*/[[&]]/'), [[$root/editors/vim]], [[$root/editors/nvim/quenthal.lua]], [[$scratch/work/prog.qnt]] }
dofile([[$here/nvim_lsp_test.lua]])
LUA

cd "$scratch/work"
# A home and state of its own: nothing of the user's configuration counts.
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_STATE_HOME="$scratch/home/.local/state" LC_ALL=C.UTF-8 \
  nvim --headless -n -i NONE -u "$scratch/init.lua" </dev/null

# The file is written back UTF-16LE with the rename in it; the server wrote
# nothing beside it.
if [ "$(head -c 2 "$scratch/work/prog.qnt" | od -An -tx1 | tr -d ' ')" != fffe ] ||
  ! iconv -f UTF-16LE -t UTF-8 "$scratch/work/prog.qnt" | grep -qxF 'THE STATEMENT STATING DONE, WELCOME IS LABELED GREET.'; then
  echo "nvim_lsp_test: the written file does not hold the mended line in UTF-16LE"
  exit 1
fi
if [ "$(ls -A "$scratch/work")" != "prog.qnt" ]; then
  echo "nvim_lsp_test: files beside the source: $(ls -A "$scratch/work")"
  exit 1
fi
echo "nvim_lsp_test: diagnostics, definition, rename, quick fix and the tables command work in Neovim $(nvim --version | head -1)"

#!/usr/bin/env bash
# Vim with the plugin in editors/vim opens and writes UTF-16LE sources with
# their byte-order mark byte for byte, gives a new source that encoding, and
# warns where its 'encoding' cannot hold such a file. Exits 77 (skipped)
# where no Vim is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root="$here/../.."
plugin="$root/editors/vim"

if ! command -v vim >/dev/null; then
  echo "vim_encoding_test: vim is not installed, so Vim's handling of sources is not checked"
  exit 77
fi
if ! command -v iconv >/dev/null; then
  echo "vim_encoding_test: iconv is not installed"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# vim_edit FILE COMMAND...: opens FILE as a user with the plugin would, runs
# the commands and quits.
vim_edit() {
  local file=$1
  shift
  local args=()
  for command in "$@"; do args+=(-c "$command"); done
  LC_ALL=C.UTF-8 vim -Nu NONE -i NONE -es \
    --cmd "set runtimepath^=$(printf '%q' "$plugin")" --cmd 'filetype plugin on' --cmd 'syntax on' \
    "${args[@]}" -c 'qall!' "$file" </dev/null || true
}

utf16() { printf '\xff\xfe'; printf '%b' "$1" | iconv -f UTF-8 -t UTF-16LE; }

# Sources as they come: the samples, line ends CR LF, LF and mixed, text
# outside ASCII and outside the Basic Multilingual Plane, no line end at
# the end, an empty file with only its mark.
cases=()
for sample in "$root"/samples/*/*.qnt; do
  cases+=("$sample")
done
utf16 'MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\nTHE STATEMENT SAYING "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80" IS LABELED HELLO.\r\n' >"$scratch/crlf.qnt"
utf16 'MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nTHE STATEMENT SAYING "\xe4\xb8\xad\xe6\x96\x87" IS LABELED HELLO.\n' >"$scratch/lf.qnt"
utf16 'MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\nIT USES NO LOCAL VARIABLES.\nTHE STATEMENT SAYING 1 IS LABELED ONE.' >"$scratch/mixed-no-end.qnt"
utf16 '' >"$scratch/mark-only.qnt"
cases+=("$scratch/crlf.qnt" "$scratch/lf.qnt" "$scratch/mixed-no-end.qnt" "$scratch/mark-only.qnt")

for source in "${cases[@]}"; do
  copy="$scratch/edited.qnt"
  cp "$source" "$copy"
  vim_edit "$copy" 'write'
  if ! cmp -s "$source" "$copy"; then
    echo "vim_encoding_test: writing $(basename "$source") in Vim changed its bytes:"
    cmp "$source" "$copy" || true
    failures=$((failures + 1))
  fi
done

# A new source is written as UTF-16LE with its mark, ready for QUENTHAL.
vim_edit "$scratch/new.qnt" 'call setline(1, "THE STATEMENT SAYING \"\u00e9\" IS LABELED NEW.")' 'write'
expected="$scratch/new-expected.qnt"
utf16 'THE STATEMENT SAYING "\xc3\xa9" IS LABELED NEW.\n' >"$expected"
if ! cmp -s "$expected" "$scratch/new.qnt"; then
  echo "vim_encoding_test: a new source is not written as UTF-16LE with its mark:"
  xxd "$scratch/new.qnt" | head -4 || true
  failures=$((failures + 1))
fi

# Where 'encoding' is not UTF-8 Vim cannot hold the text: the plugin says so.
cp "$scratch/crlf.qnt" "$scratch/latin1.qnt"
LC_ALL=C.UTF-8 vim -Nu NONE -i NONE -es --cmd 'set encoding=latin1' \
  --cmd "set runtimepath^=$(printf '%q' "$plugin")" --cmd 'filetype plugin on' \
  -c "redir! > $(printf '%q' "$scratch/messages")" -c 'messages' -c 'redir END' -c 'qall!' \
  "$scratch/latin1.qnt" </dev/null || true
if ! grep -q "quenthal: 'encoding' is latin1" "$scratch/messages"; then
  echo "vim_encoding_test: no warning where 'encoding' is latin1; the messages were:"
  cat "$scratch/messages"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "vim_encoding_test: ${#cases[@]} sources written back byte for byte, a new one as UTF-16LE, the latin1 warning given"

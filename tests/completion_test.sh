#!/usr/bin/env bash
# qnt's bash completion: commands, the values of its options and source
# files; the zsh completion parses where zsh is at hand.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch prog.qnt notes.txt
# shellcheck source=/dev/null
source "$root/completion/qnt.bash"
failures=0
expect() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _qnt
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$want" ]; then
    echo "completion_test: '$*' completes to '$got', not '$want'"
    failures=$((failures + 1))
  fi
}
expect "check convert" qnt c
expect "run" qnt ru
expect "debug" qnt de
expect "prog.qnt" qnt debug p
expect "--trace --trace-limit" qnt run --tr
expect "prog.qnt" qnt run --trace p
expect "prog.qnt" qnt run --trace-limit 5 p
expect "notes.txt" qnt run --trace prog.qnt n
expect "notes.txt" qnt run -- prog.qnt n
expect "json" qnt check --format j
expect "utf16 utf8" qnt convert prog.qnt --to utf
expect "prog.qnt" qnt run p
expect "prog.qnt" qnt check ""
expect "notes.txt" qnt run prog.qnt n
expect "--in-place" qnt convert prog.qnt --in
expect "graph" qnt g
expect "--svg" qnt graph prog.qnt --s
expect "prog.qnt" qnt graph --svg p
expect "" qnt graph prog.qnt --function ""
[ "$failures" -eq 0 ] || exit 1
if command -v zsh >/dev/null && ! zsh -n "$root/completion/_qnt"; then
  echo "completion_test: zsh cannot parse completion/_qnt"
  exit 1
fi
echo "completion_test: qnt completes in bash"

#!/usr/bin/env bash
# scripts/setup on a machine where it cannot install: it stops at once and
# names every missing package. A PATH that holds only what the script itself
# runs (no cmake, make, g++, apt-get or sudo) stands for that machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
for tool in bash id dirname; do ln -s "$(command -v "$tool")" "$scratch/bin/$tool"; done
status=0
PATH="$scratch/bin" "$scratch/bin/bash" "$root/scripts/setup" >"$scratch/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q "^scripts/setup: missing: cmake make g++" "$scratch/out"; then
  echo "setup_test: scripts/setup did not stop naming cmake, make and g++ (status $status):"
  cat "$scratch/out"
  exit 1
fi
if [ "$(wc -l <"$scratch/out")" -ne 1 ]; then
  echo "setup_test: scripts/setup said more than the one line:"
  cat "$scratch/out"
  exit 1
fi
echo "setup_test: scripts/setup stops and names the packages where it cannot install them"

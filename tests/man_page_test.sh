#!/usr/bin/env bash
# The manual page: groff finds no fault in it, `cmake --install` puts it into
# share/man/man1 of the prefix, and man renders the installed page.
# Usage: man_page_test.sh CMAKE BUILD_DIR. Exits 77 (skipped) without groff.
set -euo pipefail
cmake=$1
build=$2
page="$(cd "$(dirname "$0")/.." && pwd)/docs/quenthal.1"

if ! command -v groff >/dev/null; then
  echo "man_page_test: groff is not installed, so the manual page is not checked"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# groff -ww warns of every fault it knows; the page must draw none.
if ! groff -z -ww -man "$page" 2>"$scratch/warnings" || [ -s "$scratch/warnings" ]; then
  echo "man_page_test: groff finds faults in docs/quenthal.1:"
  cat "$scratch/warnings"
  exit 1
fi

"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
installed="$scratch/prefix/share/man/man1/quenthal.1"
if ! cmp -s "$page" "$installed"; then
  echo "man_page_test: cmake --install did not put the page into share/man/man1:"
  cat "$scratch/install.log"
  exit 1
fi

if ! command -v man >/dev/null; then
  echo "man_page_test: man is not installed, so the installed page is not rendered"
  exit 0
fi
MANWIDTH=80 man -l "$installed" >"$scratch/rendered" 2>"$scratch/man-errors" </dev/null
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES DIAGNOSTICS "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO"; do
  if ! grep -qx "$heading" "$scratch/rendered"; then
    echo "man_page_test: the rendered page has no section $heading:"
    cat "$scratch/rendered" "$scratch/man-errors"
    exit 1
  fi
done
if [ -s "$scratch/man-errors" ]; then
  echo "man_page_test: man reports:"
  cat "$scratch/man-errors"
  exit 1
fi
echo "man_page_test: the page is clean, installed and rendered"

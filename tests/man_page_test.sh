#!/usr/bin/env bash
# The manual pages: groff finds no fault in them, `cmake --install` puts
# them into share/man/man1 of the prefix with the project's version, and man
# renders the installed pages.
# Usage: man_page_test.sh CMAKE BUILD_DIR VERSION. Exits 77 (skipped) without groff.
set -euo pipefail
cmake=$1
build=$2
version=$3
docs="$(cd "$(dirname "$0")/.." && pwd)/docs"

if ! command -v groff >/dev/null; then
  echo "man_page_test: groff is not installed, so the manual page is not checked"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
for name in quenthal qnt; do
  page="$docs/$name.1"
  if [ "$name" = quenthal ]; then
    headings="NAME SYNOPSIS DESCRIPTION OPTIONS FILES DIAGNOSTICS EXIT_STATUS ENVIRONMENT EXAMPLES SEE_ALSO"
  else
    headings="NAME SYNOPSIS DESCRIPTION EXIT_STATUS ENVIRONMENT EXAMPLES SEE_ALSO"
  fi
  # groff -ww warns of every fault it knows; the page must draw none.
  if ! groff -z -ww -man "$page" 2>"$scratch/warnings" || [ -s "$scratch/warnings" ]; then
    echo "man_page_test: groff finds faults in docs/$name.1:"
    cat "$scratch/warnings"
    exit 1
  fi

  # The page as installed: the version in the header's fourth field.
  sed "1s/\"QUENTHAL\"/\"QUENTHAL $version\"/" "$page" >"$scratch/expected"
  installed="$scratch/prefix/share/man/man1/$name.1"
  if ! grep -q "^\.TH [A-Z]* 1 .*\"QUENTHAL $version\"" "$installed" || ! cmp -s "$scratch/expected" "$installed"; then
    echo "man_page_test: cmake --install did not put $name.1 with version $version into share/man/man1:"
    cat "$scratch/install.log"
    exit 1
  fi

  if ! command -v man >/dev/null; then
    echo "man_page_test: man is not installed, so the installed page is not rendered"
    continue
  fi
  MANWIDTH=80 man -l "$installed" >"$scratch/rendered" 2>"$scratch/man-errors" </dev/null
  for heading in $headings; do
    if ! grep -qx "${heading//_/ }" "$scratch/rendered"; then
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
  echo "man_page_test: $name.1 is clean, installed and rendered"
done

#!/usr/bin/env bash
# The Debian package: cpack makes it with the dependencies it needs (a C++
# compiler, no linker); dpkg installs it into a root of its own that holds
# nothing else; its quenthal and qnt build and run the sample there, on a
# PATH without ld.lld and mold; purged, it leaves nothing in that root.
# Usage: package_test.sh CPACK BUILD_DIR. Exits 77 (skipped) without dpkg.
set -euo pipefail
cpack=$1
build=$2
repo="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v dpkg >/dev/null || ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null ||
  [ "$(id -u)" -ne 0 ]; then
  echo "package_test: needs dpkg, dpkg-deb, dpkg-shlibdeps (dpkg-dev) and root, so the package is not checked"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package_test: $*"
  exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$scratch"/package/quenthal_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *"g++ | clang"* ]] || fail "the package does not depend on a C++ compiler: $depends"
if grep -qiE "lld|mold|binutils" <<<"$depends"; then fail "the package depends on a linker: $depends"; fi

# An empty root with dpkg's database alone. The package's dependencies are
# the machine's, which the programs use from there.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
snapshot() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
snapshot >"$scratch/before"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg -i failed"; }
for file in usr/bin/quenthal usr/bin/qnt usr/bin/quenthal-lsp usr/libexec/quenthal/quenthal-cl \
  usr/lib/quenthal/quenthal-runtime.o usr/share/man/man1/quenthal.1 usr/share/man/man1/qnt.1 \
  usr/share/doc/quenthal/language.md usr/share/vim/vimfiles/syntax/quenthal.vim \
  usr/share/nvim/site/lua/quenthal.lua usr/share/emacs/site-lisp/quenthal-mode.el \
  usr/share/bash-completion/completions/qnt usr/share/zsh/vendor-completions/_qnt; do
  [ -f "$root/$file" ] || fail "the package does not install /$file"
done

# A PATH with the assembler and the default linker, and neither ld.lld nor mold.
mkdir "$scratch/bin"
for tool in as ld ld.bfd; do
  [ -x "/usr/bin/$tool" ] && ln -s "/usr/bin/$tool" "$scratch/bin/$tool"
done
mkdir "$scratch/work" "$scratch/cache"
cp "$repo/samples/quicksort/quicksort.qnt" "$scratch/work/"
cd "$scratch/work"
env PATH="$scratch/bin" "$root/usr/bin/quenthal" quicksort.qnt >"$scratch/compiled" 2>&1 ||
  { cat "$scratch/compiled"; fail "the installed quenthal does not build the sample"; }
./a | tr '\r' '\n' | grep -q "^AFTER QUICKSORT:" || fail "the program that quenthal built does not sort"
rm -f A.CPP a
env PATH="$scratch/bin" XDG_CACHE_HOME="$scratch/cache" "$root/usr/bin/qnt" run quicksort.qnt >"$scratch/ran" 2>&1 ||
  { cat "$scratch/ran"; fail "the installed qnt does not run the sample"; }
tr '\r' '\n' <"$scratch/ran" | grep -q "^AFTER QUICKSORT:" || fail "the program that qnt ran does not sort"
[ "$(ls)" = quicksort.qnt ] || fail "qnt run left files in the working folder: $(ls)"
cd "$scratch"

dpkg --root="$root" --purge quenthal >"$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log"; fail "dpkg --purge failed"; }
snapshot >"$scratch/after"
if ! cmp -s "$scratch/before" "$scratch/after"; then
  diff "$scratch/before" "$scratch/after" || true
  fail "the purge left files behind"
fi
if dpkg --root="$root" -s quenthal >/dev/null 2>&1; then fail "dpkg still knows the package after the purge"; fi
echo "package_test: the package installs, builds and runs the sample without ld.lld and mold, and purges clean"

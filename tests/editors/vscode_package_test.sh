#!/usr/bin/env bash
# The VS Code extension packs into a .vsix with the vsce that package-lock.json
# pins, with no warning about its manifest (repository, license), its
# LICENSE and the language client inside. Exits 77 (skipped) where npm ci
# has not installed vsce.
set -euo pipefail
folder="$(cd "$(dirname "$0")/../../editors/vscode" && pwd)"
vsce="$folder/node_modules/.bin/vsce"
if [ ! -x "$vsce" ] || ! command -v node >/dev/null; then
  echo "vscode_package_test: vsce is not installed (npm ci --ignore-scripts in editors/vscode)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$folder"
if ! "$vsce" package -o "$scratch/quenthal.vsix" </dev/null >"$scratch/out" 2>&1; then
  echo "vscode_package_test: vsce package failed:"
  cat "$scratch/out"
  exit 1
fi
if grep -iE "warning.*(repository|license)|LICENSE not found" "$scratch/out"; then
  echo "vscode_package_test: vsce warns about the manifest"
  exit 1
fi
[ "$(head -c 2 "$scratch/quenthal.vsix")" = PK ] || { echo "vscode_package_test: no .vsix written"; exit 1; }
"$vsce" ls >"$scratch/files" </dev/null
for file in LICENSE package.json extension.js syntaxes/quenthal.tmLanguage.json \
  node_modules/vscode-languageclient/package.json; do
  if ! grep -qx "$file" "$scratch/files"; then
    echo "vscode_package_test: the package lacks $file:"
    cat "$scratch/files"
    exit 1
  fi
done
if grep -q "^tests/" "$scratch/files"; then
  echo "vscode_package_test: the package holds the tests"
  exit 1
fi
echo "vscode_package_test: the extension packs into a .vsix with its license and language client"

#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs one installed example from
# another directory, as a user of the installed suite would.
#   install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kz bin/rezirir bin/bastelio bin/quervano bin/vadozed bin/rozedo \
         share/man/man1/kz.1 share/doc/kz/manual.md share/doc/kz/CHANGELOG.md share/kz/examples/malla/malla.json; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The man pages name the guide where this install put it.
grep -q "$prefix/share/doc/kz/manual.md" "$prefix/share/man/man1/kz.1" ||
  { echo "kz.1 does not name $prefix/share/doc/kz/manual.md"; exit 1; }
example="$prefix/share/kz/examples/malla"
cd "$elsewhere"
actual=$("$prefix/bin/kz" malla "$example/malla.json" 2>&1; echo "exit $?")
diff -u "$example/salida" <(printf '%s\n' "$actual")

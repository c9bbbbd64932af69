#!/usr/bin/env bash
# Runs every example study and compares its output with the expected one
# beside it: each folder holds its input files, `orden` (the kz command, one
# line) and `salida` (what the command writes). With KZ_UPDATE_GOLDEN=1 the
# expected outputs are written anew.
#   check.sh KZ_BINARY EXAMPLES_DIR
set -u
kz=$1
dir=$2
failed=0
for example in "$dir"/*/; do
  name=$(basename "$example")
  read -r -a words < "$example/orden"
  [ "${words[0]}" = kz ] || { echo "$name: orden must start with kz"; failed=1; continue; }
  actual=$(cd "$example" && "$kz" "${words[@]:1}" 2>&1; echo "exit $?")
  if [ "${KZ_UPDATE_GOLDEN:-}" = 1 ]; then
    printf '%s\n' "$actual" > "$example/salida"
  elif ! diff -u "$example/salida" <(printf '%s\n' "$actual"); then
    echo "$name: the output differs from $name/salida"
    failed=1
  fi
done
exit $failed

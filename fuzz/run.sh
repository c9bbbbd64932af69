#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ for SECONDS seconds each, on its
# seed corpus in fuzz/corpus/<name> (read only) and a working corpus in
# build-fuzz/corpus/<name> (what the fuzzer finds). A crash, a sanitizer
# report or a hang over 10 s fails the run; its input is kept in
# build-fuzz/artifacts/ and the end of the fuzzer's log is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
mkdir -p "$build/artifacts" "$build/logs"
status=0
for target in fuzz_number fuzz_keys fuzz_three_phase_file fuzz_single_line_file \
    fuzz_three_phase_study fuzz_single_line_study fuzz_equipment_study \
    fuzz_pandapower_study fuzz_design_file fuzz_network_file fuzz_printer_file; do
  name=${target#fuzz_}
  mkdir -p "$build/corpus/$name"
  log="$build/logs/$name.log"
  if "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "fuzz/corpus/$name" \
      >"$log" 2>&1; then
    echo "fuzz $name: ${seconds} s, $(grep -c . "$log" >/dev/null && tail -n 1 "$log" | cut -c1-100)"
  else
    echo "fuzz $name FAILED (log: $log):"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status

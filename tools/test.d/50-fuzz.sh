#!/usr/bin/env bash
# A bounded fuzz run: the fuzz preset (clang, ASan + UBSan) builds the libFuzzer programs of
# tests/fuzz, then all of them run at once for JR_FUZZ_SECONDS (60) each, starting from the seed
# corpora (read only; what they find goes to build/fuzz/found/NAME). A crash, a leak, a time-out
# (10 s for one input) or an uncaught exception fails the step; the input that did it is kept
# in build/fuzz/artifacts/ and printed, ready to be added to tests/fuzz/corpus/NAME with its fix.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${JR_FUZZ_SECONDS:-60}"
names=(reply_dispatch app_events layout config mp3_decoder server_request upload_decoder http_framing)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JR_JOBS:-$(nproc)}" --target "${names[@]/#/fuzz_}"
out=build/fuzz
rm -rf "$out/found" "$out/artifacts" "$out/logs"
mkdir -p "$out/artifacts" "$out/logs"
pids=()
for n in "${names[@]}"; do
  mkdir -p "$out/found/$n"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$out/tests/fuzz/fuzz_$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$n-" "$out/found/$n" "tests/fuzz/corpus/$n" \
    >"$out/logs/$n.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/${names[$i]}.log" | grep -o '[0-9]*$') runs, no fault"
  else
    failed=1
    echo "fuzz ${names[$i]}: FAULT (log: $out/logs/${names[$i]}.log)"
    grep -m3 -E "ERROR|runtime error|Test unit written" "$out/logs/${names[$i]}.log" || true
  fi
done
exit "$failed"

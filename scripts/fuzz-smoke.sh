#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer a few seconds over its seed corpus (fuzz/corpus).
# Installs clang 14 and its runtimes where missing. Usage: scripts/fuzz-smoke.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
scripts/setup.sh fuzz

# New inputs the fuzzers find go to a scratch folder; the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$work/$target"
  if build-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/" "$work/$target" "$corpus" > "$work/$target.log" 2>&1; then
    echo "fuzz-smoke: $target ok: $(grep -E '^#[0-9]+' "$work/$target.log" | tail -1)"
  else
    echo "fuzz-smoke: $target FAILED"
    tail -40 "$work/$target.log"
    mkdir -p build-fuzz/crashes
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build-fuzz/crashes/ 2> /dev/null || true
    failed=1
  fi
done
exit $failed

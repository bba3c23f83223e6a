#!/usr/bin/env bash
# Soak: emberwild-server and bot devices in one room, all built with the address and leak
# sanitizers (asan preset), playing for a long while; every minute the resident memory of the
# server and of each device, so one can see it level off. At the end every program is stopped with
# a signal and must exit cleanly, with no sanitizer report. Not part of CI: 30 minutes of eight
# sanitized game processes wants a quiet machine.
#
#   scripts/soak.sh [minutes (30)] [devices (8)] [fps per device (30)]
#
# The address sanitizer holds freed memory back (up to 256 MB a process) to catch its use after
# free, which reads as growth for the first minutes; ASAN_OPTIONS=quarantine_size_mb=16 (given
# here unless ASAN_OPTIONS is set, with detect_leaks=1 added) keeps that small, so the curve is the programs' own memory.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-30}
devices=${2:-8}
fps=${3:-30}
scripts/setup.sh asan emberwild emberwild-server > /dev/null
bin=build-asan/bin
work=$(mktemp -d)
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1

pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
}
server=
trap 'stop_all; [ -n "$server" ] && kill "$server" 2> /dev/null; echo "soak: logs kept in $work"' EXIT

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2> /dev/null || echo 0; }

# Waits up to $2 seconds for the text $3 in the file $1.
wait_for() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q -- "$3" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  echo "soak: '$3' never came in $1"
  tail -20 "$1"
  exit 1
}

"$bin/emberwild-server" --bind 127.0.0.1 --port 0 --backend-db "$work/backend.db" > "$work/server.log" 2>&1 &
server=$!
wait_for "$work/server.log" 60 "Listening on 127.0.0.1:"
wait_for "$work/server.log" 60 "Game backend on http://127.0.0.1:"
port=$(sed -n 's/.*Listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -1)
backend=$(sed -n 's|.*Game backend on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.log" | head -1)

# Headless, a device's menu enters the room by itself (a room of the menu's full size) and the bot
# plays the island through the on-screen controls.
start_device() {
  "$bin/emberwild" --server "127.0.0.1:$port" --backend "127.0.0.1:$backend" --room Soak --nickname "Soak$1" \
    --headless --fps "$fps" --status-interval 60 --seed "$1" --data-dir "$work/device$1" > "$work/device$1.log" 2>&1 &
  pids+=($!)
}
# The first makes the room, the others join it.
start_device 1
wait_for "$work/server.log" 120 'Room "Soak" created'
for i in $(seq 2 "$devices"); do start_device "$i"; done
echo "soak: $devices devices on 127.0.0.1:$port for $minutes minutes at $fps fps, logs in $work"

for minute in $(seq 0 "$minutes"); do
  [ "$minute" -gt 0 ] && sleep 60
  line="soak: minute=$minute server_kb=$(rss_kb "$server") devices_kb="
  total=0
  for pid in "${pids[@]}"; do
    kb=$(rss_kb "$pid")
    total=$((total + kb))
    line+="$kb,"
  done
  echo "${line%,} devices_total_kb=$total"
  for i in "${!pids[@]}"; do
    kill -0 "${pids[$i]}" 2> /dev/null || { echo "soak: device $((i + 1)) ended early"; tail -30 "$work/device$((i + 1)).log"; exit 1; }
  done
done

# Stopped by a signal, as a player closing the game: each device leaves, prints its summary and
# exits, and the leak checker looks at what is left.
failed=0
stop_all
for i in "${!pids[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  log="$work/device$((i + 1)).log"
  if [ "$code" -ne 0 ] || grep -q "Sanitizer" "$log"; then
    echo "soak: device $((i + 1)) exited with $code"
    grep -A30 "Sanitizer" "$log" | head -60 || tail -30 "$log"
    failed=1
  fi
  grep "summary:" "$log" || true
done
pids=()
kill -INT "$server"
code=0
wait "$server" || code=$?
server=
if [ "$code" -ne 0 ] || grep -q "Sanitizer" "$work/server.log"; then
  echo "soak: the server exited with $code"
  grep -A30 "Sanitizer" "$work/server.log" | head -60 || tail -30 "$work/server.log"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "soak: clean exit, no sanitizer report"
exit $failed

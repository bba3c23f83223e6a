#!/usr/bin/env bash
# Players per core of the room service, side by side: the raw ENet relay, one worker answering each
# packet as it comes (--tick-ms 0), one worker ticking (the default 20 ms, and SCALE_TICK_MS), and 2
# and 4 workers at SCALE_TICK_MS; then memory per room.
# Not part of CI: it takes the machine's cores for several minutes.
#
#   scripts/scale.sh                 # every row: cores 7-14, 10 s of traffic per step
#   SCALE_CORES=0-7 SCALE_SECONDS=20 scripts/scale.sh tick workers2   # only those rows
#
# Every step starts a fresh server (or relay) pinned to the first cores of SCALE_CORES, one per
# worker, and one load process pinned to the rest, one bot thread per core. Rooms of 8 players, each
# player sending 20 stream updates and 2 reliable procedures a second. A step holds when every bot
# got in, no reliable message was lost, at least 99 % of the stream updates reached every other
# player of the room, and the p99 delivery latency of the procedures is under 40 ms. The player count
# doubles while steps hold, then is bisected between the last that held and the first that did not.
# Players per core is the most players that held over the server's processor time share during the
# traffic (read from /proc by the load tool: s_cores, per_core). busy is how busy the server's cores
# were meanwhile, the kernel's network work done there for other processes included, and per_busy
# the players over that. l_cores is the load process's own share; a step whose load used over 85 %
# of its cores is marked "load-bound": the load, not the server, may have been the limit there.
set -euo pipefail
cd "$(dirname "$0")/.."

BIN=${BIN:-build/bin}
CORES=${SCALE_CORES:-7-14}
TRAFFIC_SECONDS=${SCALE_SECONDS:-10}
# The tick of the ticking rows: 30 ms held the most players per core under 40 ms p99 here, since a
# tick's sends are spread over it (20 ms, the server's default, has a row of its own).
TICK_MS=${SCALE_TICK_MS:-30}
PLAYERS=8
PORT=${SCALE_PORT:-28400}
LOG_DIR=${SCALE_LOG_DIR:-$(mktemp -d /tmp/scale.XXXXXX)}
mkdir -p "$LOG_DIR"

first=${CORES%-*}
last=${CORES#*-}
core_count=$((last - first + 1))
if ((core_count < 2)); then
    echo "SCALE_CORES needs at least two cores, e.g. 7-14" >&2
    exit 2
fi
for program in emberwild-server emberwild-loadtest; do
    [[ -x $BIN/$program ]] || { echo "build first: $BIN/$program is missing" >&2; exit 2; }
done

field() { grep -o " $1=[^ ]*" <<<"$2" | head -1 | cut -d= -f2; }

SERVER_PID=
stop_server() {
    if [[ -n $SERVER_PID ]]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
        SERVER_PID=
    fi
}
trap stop_server EXIT

# start_server KIND WORKERS TICK: the relay or a server on the first WORKERS cores.
start_server() {
    local kind=$1 workers=$2 tick=$3 cores log
    cores="$first-$((first + workers - 1))"
    log="$LOG_DIR/server-$kind-$workers-$tick.log"
    if [[ $kind == relay ]]; then
        taskset -c "$cores" "$BIN/emberwild-loadtest" --serve-relay "$PORT" >"$log" 2>&1 &
        SERVER_PID=$!
        for _ in $(seq 50); do grep -q "relay: listening" "$log" && return 0; sleep 0.1; done
    else
        taskset -c "$cores" "$BIN/emberwild-server" --no-backend --bind 127.0.0.1 --port "$PORT" --workers "$workers" \
            --tick-ms "$tick" --max-peers 4095 --stats-interval 5 >"$log" 2>&1 &
        SERVER_PID=$!
        for _ in $(seq 50); do grep -q "Listening on" "$log" && return 0; sleep 0.1; done
    fi
    echo "the $kind did not start: $log" >&2
    exit 1
}

# step KIND WORKERS TICK ROOMS: one fresh run; prints the load tool's summary line.
step() {
    local kind=$1 workers=$2 tick=$3 rooms=$4 load_first threads raw=() line
    load_first=$((first + workers))
    threads=$((last - load_first + 1))
    [[ $kind == relay ]] && raw=(--raw)
    start_server "$kind" "$workers" "$tick"
    line=$(taskset -c "$load_first-$last" "$BIN/emberwild-loadtest" "${raw[@]}" --server "127.0.0.1:$PORT" \
        --rooms "$rooms" --players "$PLAYERS" --threads "$threads" --seconds "$TRAFFIC_SECONDS" \
        --server-pid "$SERVER_PID" --server-cpus "$first-$((load_first - 1))" --connect-rate 2000 --join-seconds 30 \
        2>>"$LOG_DIR/load.err" | grep -E '^(raw|loadtest):' || true)
    stop_server
    echo "$kind workers=$workers tick=$tick rooms=$rooms $line" >>"$LOG_DIR/steps.log"
    echo "$line"
}

holds() {
    local line=$1 players joined
    [[ -n $line ]] || return 1
    awk -v lost="$(field lost_reliable "$line")" -v p99="$(field p99_ms "$line")" \
        -v delivery="$(field stream_delivery "$line")" \
        'BEGIN { exit !(lost == 0 && p99 < 40 && delivery >= 0.99) }' || return 1
    players=$(field players "$line")
    joined=$(field joined "$line")
    [[ -n $players && $joined == "$players" ]]
}

load_bound() {
    awk -v used="$(field load_cores "$1")" -v threads="$(field threads "$1")" 'BEGIN { exit !(used > 0.85 * threads) }'
}

# search LABEL KIND WORKERS TICK: ramps the rooms and prints one row of the table.
search() {
    local label=$1 kind=$2 workers=$3 tick=$4 rooms=64 cap best=0 best_line= fail=0 fail_line= line mid
    cap=$((511 * workers))
    while ((rooms <= cap)); do
        line=$(step "$kind" "$workers" "$tick" "$rooms")
        if holds "$line"; then
            best=$rooms best_line=$line
            load_bound "$line" && break
            ((rooms == cap)) && break
            rooms=$((rooms * 2 > cap ? cap : rooms * 2))
        else
            fail=$rooms fail_line=$line
            break
        fi
    done
    for _ in 1 2; do
        ((fail > 0 && fail - best > 8)) || break
        mid=$(((best + fail) / 2))
        line=$(step "$kind" "$workers" "$tick" "$mid")
        if holds "$line"; then best=$mid best_line=$line; else fail=$mid fail_line=$line; fi
    done
    if ((best == 0)); then
        printf '%-28s %8s  (no step held; the first: %s)\n' "$label" - "$line"
        return
    fi
    local players cores busy p50 p99 load note=""
    players=$(field players "$best_line")
    cores=$(field server_cores "$best_line")
    busy=$(field server_cpus_busy "$best_line")
    p50=$(field p50_ms "$best_line")
    p99=$(field p99_ms "$best_line")
    load=$(field load_cores "$best_line")
    load_bound "$best_line" && note=" load-bound"
    ((fail == 0)) && note="$note at-cap"
    if ((fail > 0)); then
        note="$note next-failed=$((fail * PLAYERS))(p99=$(field p99_ms "$fail_line"),delivery=$(field stream_delivery "$fail_line"))"
        load_bound "$fail_line" && note="$note,load-bound"
    fi
    printf '%-28s %8d %8.3f %9.0f %7.3f %8.0f %7.2f %7.2f %6.2f %s\n' "$label" "$players" "$cores" \
        "$(awk -v p="$players" -v c="$cores" 'BEGIN { print (c > 0 ? p / c : 0) }')" "$busy" \
        "$(awk -v p="$players" -v c="$busy" 'BEGIN { print (c > 0 ? p / c : 0) }')" "$p50" "$p99" "$load" "$note"
}

# Server memory with R rooms of 8 on one ticking worker, minus the same server before any room.
memory() {
    local rooms=$1 out
    start_server server 1 "$TICK_MS"
    out=$(taskset -c "$((first + 1))-$last" "$BIN/emberwild-loadtest" --server "127.0.0.1:$PORT" --rooms "$rooms" \
        --players "$PLAYERS" --threads "$((last - first))" --seconds 3 --server-pid "$SERVER_PID" \
        --connect-rate 2000 --join-seconds 30 2>>"$LOG_DIR/load.err" | grep '^memory:' || true)
    stop_server
    echo "memory: rooms=$rooms players_per_room=$PLAYERS$(sed 's/^memory://' <<<"$out")"
}

rows=("$@")
((${#rows[@]})) || rows=(relay tick0 default tick workers2 workers4 memory)
echo "scale: cores $CORES, $TRAFFIC_SECONDS s of traffic per step, rooms of $PLAYERS, 20 updates/s, tick $TICK_MS ms; logs in $LOG_DIR"
printf '%-28s %8s %8s %9s %7s %8s %7s %7s %6s %s\n' what players s_cores per_core busy per_busy p50_ms p99_ms \
    l_cores notes
for row in "${rows[@]}"; do
    case $row in
    relay) search "raw relay" relay 1 0 ;;
    tick0) search "1 worker, --tick-ms 0" server 1 0 ;;
    default) search "1 worker, --tick-ms 20" server 1 20 ;;
    tick) search "1 worker, --tick-ms $TICK_MS" server 1 "$TICK_MS" ;;
    workers2) search "2 workers, --tick-ms $TICK_MS" server 2 "$TICK_MS" ;;
    workers4) search "4 workers, --tick-ms $TICK_MS" server 4 "$TICK_MS" ;;
    memory) memory 64; memory 256 ;;
    *) echo "unknown row $row: relay tick0 default tick workers2 workers4 memory" >&2; exit 2 ;;
    esac
done

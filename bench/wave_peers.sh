#!/bin/sh
# Scenario W against the general-engine peer, side by side on one core: each round runs the peer, the
# engine (hordes) and the engine with every agent a crowd agent, alternated; the best of the rounds
# counts. Prints one line per N and the ratios the horde is held to (peer / engine, crowd / engine).
#   bench/wave_peers.sh [WAVE_BENCH] [PEER_DIR]     env: NS="200 500" ROUNDS=3 CORE=2
# The peer (a Godot 3.2 project with run.sh, Debian's godot3-server) writes beside itself, so it runs
# from a copy in a temporary folder.
set -eu
BENCH=${1:-build/release/bench/wave_bench}
PEER=${2:-../shared/peers/godot-waves}
NS=${NS:-"50 200 500"}
ROUNDS=${ROUNDS:-3}
CORE=${CORE:-2}
[ -x "$BENCH" ] || { echo "wave_peers: no wave_bench at $BENCH (build the release preset)" >&2; exit 1; }
[ -x "$PEER/run.sh" ] || { echo "wave_peers: no peer at $PEER (its run.sh is missing)" >&2; exit 1; }
command -v godot3-server >/dev/null || { echo "wave_peers: godot3-server is not installed" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$PEER" "$WORK/peer"
chmod -R u+w "$WORK/peer"
BENCH=$(cd "$(dirname "$BENCH")" && pwd)/$(basename "$BENCH")

best() { # the smallest of the numbers on stdin
    sort -g | head -n 1
}
for n in $NS; do
    : >"$WORK/peer.txt"
    : >"$WORK/engine.txt"
    : >"$WORK/crowd.txt"
    round=0
    while [ "$round" -lt "$ROUNDS" ]; do
        (cd "$WORK/peer" && taskset -c "$CORE" ./run.sh "$n") | sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' >>"$WORK/peer.txt"
        taskset -c "$CORE" "$BENCH" 1 "$n" engine | sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' >>"$WORK/engine.txt"
        taskset -c "$CORE" "$BENCH" 1 "$n" engine-crowd | sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' >>"$WORK/crowd.txt"
        round=$((round + 1))
    done
    peer=$(best <"$WORK/peer.txt")
    engine=$(best <"$WORK/engine.txt")
    crowd=$(best <"$WORK/crowd.txt")
    echo "N=$n peer $peer s  engine $engine s  engine-crowd $crowd s  (best of $ROUNDS, core $CORE)" \
        "$(awk -v p="$peer" -v e="$engine" -v c="$crowd" 'BEGIN { printf "peer/engine %.2f crowd/engine %.2f", p / e, c / e }')"
    echo "  runs: peer $(tr '\n' ' ' <"$WORK/peer.txt")| engine $(tr '\n' ' ' <"$WORK/engine.txt")| crowd $(tr '\n' ' ' <"$WORK/crowd.txt")"
done

#!/usr/bin/env bash
# demo.sh <build-dir>: starts the monitor. Without settings it starts a copy of the program in
# <build-dir>/demo against the bundled modem simulator, and stops the simulator afterwards.
set -euo pipefail
build=$1
program="$build/src/tarmon"
if [ -f "$build/src/tarmon.INI" ]; then
    echo "run.sh: starting $program with $build/src/tarmon.INI"
    exec "$program"
fi

demo="$build/demo"
mkdir -p "$demo"
cp "$program" "$build"/src/*.lng "$demo/"
log="$demo/modemsim.out"
"$build/tools/modemsim/modemsim" --port 0 --moving-line --resync-every 600 >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
port=""
for _ in $(seq 50); do
    port=$(sed -n 's/^modemsim listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$log")
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "run.sh: the modem simulator did not start:" >&2
    cat "$log" >&2
    exit 1
fi
[ -f "$demo/tarmon.INI" ] || echo "run.sh: no settings yet, writing a demo $demo/tarmon.INI"
"$build/tools/demo/demoini" "$demo/tarmon.INI" "$port"
echo "run.sh: modem simulator on 127.0.0.1:$port (user root, password admin); its line resyncs every 10 minutes, or at once with: kill -USR1 $sim"
echo "run.sh: starting $demo/tarmon; its logs go to $demo/Logs"
"$demo/tarmon"

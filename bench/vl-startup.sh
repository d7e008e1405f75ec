#!/bin/sh
# Start-up time of the main program: from starting the process to its main window shown, over N runs.
# Each run gets a fresh per-user root with no profiles, past its first run (the first-run mark is set,
# so no modal dialog waits for a user). vl writes the wall-clock time at which start-up was complete
# to the file named by ORVEL_STARTUP_MARKER; the script subtracts the time it started the process.
#
#   bench/vl-startup.sh [build folder] [runs]      (defaults: build, 20)
set -eu

build=${1:-build}
runs=${2:-20}
vl="$build/vl/app/vl"
[ -x "$vl" ] || { echo "no program at $vl: build the vl target first" >&2; exit 1; }

work=$(mktemp -d /tmp/vl-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
results="$work/results"
: >"$results"

i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    run="$work/run$i"
    mkdir -p "$run/root/registry" "$run/home/.config" "$run/home/.local/share" "$run/home/.cache" "$run/runtime"
    chmod 700 "$run/runtime"
    printf 'Orvel registry store 1\r\n\r\n[Software\\Korrindale\\Orvel Submission V7\\Version]\r\n"FirstRunDone"=sz:"1"\r\n' \
        >"$run/root/registry/HKEY_CURRENT_USER.txt"
    # Engine data in place, so that start-up opens no download window.
    mkdir -p "$run/root/windows"
    printf '[General For All Links]\r\nArts=1\r\n' >"$run/root/windows/catovs.dat"
    printf 'Name=A,Category=G\r\n' >"$run/root/windows/vl2eng5.dat"
    marker="$run/started"

    begin=$(date +%s%N)
    ORVEL_ROOT="$run/root" HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" \
        XDG_DATA_HOME="$run/home/.local/share" XDG_CACHE_HOME="$run/home/.cache" XDG_RUNTIME_DIR="$run/runtime" \
        QT_QPA_PLATFORM=offscreen ORVEL_STARTUP_MARKER="$marker" "$vl" >"$run/output" 2>&1 &
    pid=$!

    waited=0
    while [ ! -s "$marker" ]; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 3000 ]; then
            echo "run $i: vl did not finish starting; its output:" >&2
            cat "$run/output" >&2
            kill "$pid" 2>/dev/null || true
            exit 1
        fi
        sleep 0.01
        waited=$((waited + 1))
    done
    end=$(cat "$marker")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(((end - begin) / 1000)) >>"$results"
done

sort -n "$results" | awk -v runs="$runs" '
    { t[NR] = $1; sum += $1 }
    END {
        median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "vl start-up to main window, %d runs: min %.1f ms, median %.1f ms, mean %.1f ms, max %.1f ms\n",
            runs, t[1] / 1000, median / 1000, sum / NR / 1000, t[NR] / 1000
    }'

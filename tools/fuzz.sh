#!/bin/sh
# Builds every fuzz target with clang and libFuzzer into build-fuzz/ and runs
# each for SECONDS (default 60), seeded with fuzz/corpus/<target>. What a run
# finds is left in build-fuzz/trovati/<target>/; once the fault is mended,
# copy the input into fuzz/corpus/<target>/ so the ordinary tests replay it.
# Usage: [FUZZ_INSIEME=N] sh tools/fuzz.sh [SECONDS] [TARGET...]
set -e
cd "$(dirname "$0")/.."
secondi=${1:-60}
[ $# -gt 0 ] && shift
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# clang 16: g++ 12's libstdc++ with the Qt and QPDF of Debian 12.
for p in clang-16 libclang-rt-16-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        $SUDO apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang-16 libclang-rt-16-dev
        break
    fi
done
sh tools/installa-dipendenze.sh
B=${BUILD_DIR:-build-fuzz}
CC=clang-16 CXX=clang++-16 cmake -S . -B "$B" -G Ninja -DATTESTA_FUZZ=ON -DATTESTA_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
bersagli=$*
if [ -z "$bersagli" ]; then
    bersagli=$(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||; s|\.cpp$||')
fi
# The helper too: the .xls target reads through it, as the program does.
cmake --build "$B" --target attesta-aiuto $(for t in $bersagli; do printf 'fuzz_%s ' "$t"; done)

# Each run gets folders of its own, as the tests do.
lavoro=$(mktemp -d "${TMPDIR:-/tmp}/attesta-fuzz.XXXXXX")
trap 'rm -rf "$lavoro"' EXIT
mkdir -p "$lavoro/home" "$lavoro/config" "$lavoro/programma" "$lavoro/tmp" "$lavoro/run"
chmod 700 "$lavoro/run"
cp -R data/. "$lavoro/programma/"
export HOME="$lavoro/home" XDG_CONFIG_HOME="$lavoro/config" ATTESTA_PROGRAM_DIR="$lavoro/programma" \
    TMPDIR="$lavoro/tmp" XDG_RUNTIME_DIR="$lavoro/run" QT_QPA_PLATFORM=offscreen ATTESTA_PDF_VIEWER= \
    ATTESTA_AIUTO="$PWD/$B/bin/attesta-aiuto"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# FUZZ_INSIEME=N runs N targets at once (each is one process), niced so
# that the machine stays usable; the summary keeps the targets' order.
insieme=${FUZZ_INSIEME:-1}
prova_bersaglio() {
    t=$1
    corpo="$B/corpus/$t"
    trovati="$B/trovati/$t"
    mkdir -p "$corpo" "$trovati"
    [ -d "fuzz/corpus/$t" ] && cp -R "fuzz/corpus/$t/." "$corpo/"
    echo "== fuzz_$t per $secondi s"
    if nice -n 10 "$B/bin/fuzz_$t" -max_total_time="$secondi" -timeout=20 -rss_limit_mb=4096 -max_len=262144 \
        -print_final_stats=1 -artifact_prefix="$trovati/" "$corpo" >"$B/fuzz_$t.log" 2>&1; then
        stato=nessuno
    else
        stato=TROVATO
    fi
    esecuzioni=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$B/fuzz_$t.log" | grep -o '[0-9]*$' || echo '?')
    copertura=$(grep -o 'cov: [0-9]*' "$B/fuzz_$t.log" | tail -n 1 | grep -o '[0-9]*' || echo '?')
    echo "fuzz_$t: $secondi s, $esecuzioni esecuzioni, copertura $copertura, problemi: $stato" >"$B/esito_$t.txt"
    cat "$B/esito_$t.txt"
}

riepilogo="$B/riepilogo.txt"
: >"$riepilogo"
in_corso=0
for t in $bersagli; do
    prova_bersaglio "$t" &
    in_corso=$((in_corso + 1))
    if [ "$in_corso" -ge "$insieme" ]; then
        wait
        in_corso=0
    fi
done
wait
esito=0
for t in $bersagli; do
    cat "$B/esito_$t.txt" >>"$riepilogo"
    grep -q 'problemi: nessuno$' "$B/esito_$t.txt" || esito=1
done
echo "== riepilogo"
cat "$riepilogo"
exit $esito

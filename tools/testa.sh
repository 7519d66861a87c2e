#!/bin/sh
# Installs what is missing, builds and runs every test.
# ATTESTA_SANITIZE=1 builds into build-asan with AddressSanitizer and UBSan.
# Our libraries are built shared here, so the hundred test programs do not
# each hold a copy of them (a tenth of the disk, and quicker links).
set -e
cd "$(dirname "$0")/.."
sh tools/installa-dipendenze.sh
if [ -n "$ATTESTA_SANITIZE" ]; then
    BUILD_DIR=${BUILD_DIR:-build-asan} sh tools/compila.sh -DATTESTA_SANITIZE=ON -DATTESTA_BENCH=OFF -DATTESTA_CONDIVISE=ON
    B=${BUILD_DIR:-build-asan}
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
    sh tools/compila.sh -DATTESTA_CONDIVISE=ON
    B=${BUILD_DIR:-build}
fi
ctest --test-dir "$B" --output-on-failure

#!/bin/sh
# Installs what is missing, builds and starts Quarvo Attesta.
set -e
cd "$(dirname "$0")/.."
sh tools/installa-dipendenze.sh
sh tools/compila.sh
exec ./build/bin/QuarvoAttesta

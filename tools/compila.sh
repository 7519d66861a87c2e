#!/bin/sh
# Configures and builds into ${BUILD_DIR:-build}; extra arguments go to cmake.
set -e
cd "$(dirname "$0")/.."
B=${BUILD_DIR:-build}
cmake -S . -B "$B" -G Ninja "$@"
cmake --build "$B"

#!/bin/sh
# Runs one test with folders of its own: nothing touches the real home,
# configuration or temporary folders. $1 is the data folder to copy as the
# program folder, the rest is the command.
set -e
data=$1; shift
t=$(mktemp -d "${TMPDIR:-/tmp}/attesta-test.XXXXXX")
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/home" "$t/config" "$t/program" "$t/tmp" "$t/runtime"
chmod 700 "$t/runtime"
cp -R "$data"/. "$t/program/"
HOME=$t/home XDG_CONFIG_HOME=$t/config ATTESTA_PROGRAM_DIR=$t/program \
TMPDIR=$t/tmp XDG_RUNTIME_DIR=$t/runtime QT_QPA_PLATFORM=offscreen \
ATTESTA_PDF_VIEWER= "$@"

#!/bin/sh
# Renders every page of the document frame at the window's 1045 x 580 into
# docs/schermate/ (one PNG per page), and a report page with a few lines. Run from the project folder after a
# build: sh tools/schermate/schermate.sh [build folder]
set -e
build=${1:-build}
out=$(pwd)/docs/schermate
mkdir -p "$out"
ATTESTA_SCHERMATE=$out sh tests/esegui-test.sh data "$build/tests/bin/editor_tst_schermate"
ATTESTA_SCHERMATE=$out sh tests/esegui-test.sh data "$build/tests/bin/reports_tst_paginerelazione" schermata

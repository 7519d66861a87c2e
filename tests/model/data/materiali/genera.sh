#!/bin/sh
# Regenerates the test workbook from its CSV source (needs gnumeric).
set -e
cd "$(dirname "$0")"
ssconvert -T Gnumeric_Excel:excel_biff8 Materiali.csv Materiali.xls >/dev/null 2>&1

#!/bin/sh
# Regenerates the test workbooks from their CSV sources (needs gnumeric).
set -e
cd "$(dirname "$0")"
ssconvert -T Gnumeric_Excel:excel_biff8 Materiali.csv Materiali.xls >/dev/null 2>&1
ssconvert -T Gnumeric_Excel:excel_biff8 Grossista-xls.csv Grossista.xls >/dev/null 2>&1

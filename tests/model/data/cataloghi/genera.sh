#!/bin/sh
# Regenerates the test workbooks from their CSV sources (needs gnumeric).
set -e
cd "$(dirname "$0")/sorgenti"
for f in *.csv; do
    ssconvert -I Gnumeric_stf:stf_csvtab -T Gnumeric_Excel:excel_biff8 "$f" "../${f%.csv}.xls" >/dev/null 2>&1
done

#!/bin/sh
# Writes the reference outputs again after a change that is meant: the pages of every report
# (tests/reports/reference: the element records of the first page and that page at 50 dpi) and
# the recalculated largest markbook (tests/calc/reference). Review the difference before
# committing it: it is what the teachers' printouts and markbooks will hold.
set -e
cd "$(dirname "$0")/.."
cmake --build build --target test_reports_reference test_calc
QO_UPDATE_REFERENCES=1 QT_QPA_PLATFORM=offscreen build/tests/reports/test_reports_reference
QO_UPDATE_REFERENCES=1 QO_SOURCE_DIR="$PWD" build/tests/calc/test_calc --gtest_filter='LargestMarkbook.*'
git status --short tests/reports/reference tests/calc/reference

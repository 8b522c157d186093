#!/usr/bin/env bash
# Sets up the machine, checks that the sources follow .clang-format and the
# layering (tools/check_layers.sh), builds everything and runs every test:
# the normal build, then the unit tests again under AddressSanitizer +
# UBSan, then the fuzzers of the file readers (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
bash tools/check_format.sh
bash tools/check_layers.sh
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan
if [ -x tools/fuzz.sh ]; then bash tools/fuzz.sh; fi
echo "all tests passed"

#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target tarmolinde
exec build/default/tarmolinde "$@"

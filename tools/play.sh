#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target tarmolinde
# The game keeps its settings beside itself. On the first start it gets a
# config.ini that plays in a window of 800 x 600 on the desktop; later
# starts keep whatever the player chose.
config=build/default/config.ini
if [ ! -e "$config" ]; then
  { printf '\xff\xfe'
    printf '%s\n' "" "Video.WindowMode = on" "Video.ScreenWidth = 800" "Video.ScreenHeight = 600" |
      iconv -f UTF-8 -t UTF-16LE
  } > "$config"
fi
exec build/default/tarmolinde "$@"

#!/usr/bin/env bash
# The layering check passes on the tree and fails on a copy of the layers
# with one include of a layer above (a world file including control), naming
# the file and the line; an include of a layer below passes.
set -euo pipefail
src=$1
bash "$src/tools/check_layers.sh" "$src"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/cmake" "$tree/world" "$tree/control"
cp "$src/cmake/dependencies.cmake" "$tree/cmake/"
printf '#include "graphics/sprites/sprite.h"\n' >"$tree/world/below.cpp"
printf '#include "world/below.h"\n' >"$tree/control/above.cpp"
bash "$src/tools/check_layers.sh" "$tree"
printf '#include "engine/fixed.h"\n#include "control/units/unit_mind.h"\n' >"$tree/world/bad.cpp"
if out=$(bash "$src/tools/check_layers.sh" "$tree" 2>&1); then
  echo "a world file including control passed the check" >&2
  exit 1
fi
grep -q 'world/bad.cpp:2: includes control/units/unit_mind.h' <<<"$out" || { echo "$out" >&2; exit 1; }

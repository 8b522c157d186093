#!/usr/bin/env bash
# Developers' helper: brings the current branch onto main. Merges main in,
# checks the format and the layering, builds and runs the tests, then
# fast-forwards main's checkout. One landing at a time (a lock file
# serialises them).
set -euo pipefail
branch=$(git rev-parse --abbrev-ref HEAD)
[ "$branch" != main ] || { echo "land: run this on a work branch" >&2; exit 2; }
main_dir=$(git worktree list --porcelain | awk '/^worktree /{print $2; exit}')
[ -z "$(git status --porcelain --untracked-files=no)" ] || { echo "land: commit first" >&2; exit 2; }
exec 9>/tmp/tarmo-land.lock
flock 9
git merge --no-edit main
bash tools/check_format.sh
bash tools/check_layers.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
ctest --preset default
git -C "$main_dir" merge --ff-only "$branch"
echo "land: main is now $(git rev-parse --short HEAD)"

#!/usr/bin/env bash
# Fails, naming the file and the line, when a source includes a folder above
# its own layer. The layers are the "# layer:" lines of
# cmake/dependencies.cmake: each folder with the folders it builds on
# directly (and so on everything those build on). It checks every library
# folder, the tools, bench/ and the test folders: tests/<library> may
# include its library and what lies below it, the tests of those, and the
# tools built on nothing above it; a shared helper of tests/testing counts
# as the folders it includes itself.
# `tools/check_layers.sh [folder]` checks the tree at folder (default: this
# checkout).
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
exec python3 - "$root" <<'EOF'
import os
import re
import sys

root = sys.argv[1]
deps_file = os.path.join(root, "cmake", "dependencies.cmake")
layer_line = re.compile(r"^#\s*layer:\s*(\S+)(?:\s*->\s*(.*))?$")
direct = {}
with open(deps_file, encoding="utf-8") as f:
    for line in f:
        m = layer_line.match(line.strip())
        if m:
            direct[m.group(1)] = (m.group(2) or "").split()
if not direct:
    sys.exit(f"check_layers: no '# layer:' lines in {deps_file}")
for name, below in direct.items():
    for b in below:
        if b not in direct:
            sys.exit(f"check_layers: {name} builds on {b}, which has no layer line")


def closure(name, seen=()):
    if name in seen:
        sys.exit("check_layers: the layers go round: " + " -> ".join(seen + (name,)))
    out = {name}
    for b in direct[name]:
        out |= closure(b, seen + (name,))
    return out


reach = {name: closure(name) for name in direct}
# Longest names first, so that tools/level_builder wins over tools.
units = sorted(direct, key=len, reverse=True)


def unit_of(path):
    """The layer a path in the tree belongs to, or None."""
    for u in units:
        if path == u or path.startswith(u + "/"):
            return u
    return None


def test_unit(path):
    """For tests/<x>/...: x."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "tests" else None


sources = []
for top, dirs, files in os.walk(root):
    rel_top = os.path.relpath(top, root)
    dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel_top == "." and d.startswith("build")))
    for name in sorted(files):
        if name.endswith((".cpp", ".h", ".c")):
            sources.append(os.path.normpath(os.path.join(rel_top, name)))
source_set = set(sources)

include_line = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def includes(path):
    """(line number, included path as seen from the root) of every quoted include."""
    out = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = include_line.match(line)
            if not m:
                continue
            target = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
            out.append((n, beside if beside in source_set else target))
    return out


# What each shared test helper reaches: the layers it includes, itself or
# through the helpers it includes.
helper_reach = {}


def reach_of_helper(path, seen=()):
    if path in helper_reach:
        return helper_reach[path]
    got = set()
    if path in source_set and path not in seen:
        for _, target in includes(path):
            if target.startswith("tests/testing/"):
                got |= reach_of_helper(target, seen + (path,))
            else:
                u = unit_of(target)
                if u:
                    got.add(u)
    helper_reach[path] = got
    return got


def allowed_for_test(lib):
    """What tests/<lib> may include."""
    below = reach[lib]
    ok = set(below)
    for u in direct:
        # A tool (or bench) built on nothing above the library.
        if "/" in u and reach[u] - {u} <= below:
            ok.add(u)
    return ok


failures = []
for path in sources:
    t = test_unit(path)
    if t == "testing":
        continue  # checked where it is included
    if t is not None:
        if t in direct:
            ok = allowed_for_test(t)
            owner = "tests/" + t
        elif "tests/" + t in direct:
            ok = reach["tests/" + t]
            owner = "tests/" + t
        else:
            failures.append(f"{path}: tests/{t} has no layer line in cmake/dependencies.cmake")
            continue
    else:
        owner = unit_of(path)
        if owner is None:
            continue  # not a source folder of the layers (data, cmake)
        ok = reach[owner]
    for n, target in includes(path):
        tt = test_unit(target)
        if tt is not None:
            if not (owner.startswith("tests/") or owner == "bench"):
                failures.append(f"{path}:{n}: includes {target}: only tests and benchmarks use the tests' files")
            elif tt == "testing":
                bad = sorted(reach_of_helper(target) - ok)
                if bad:
                    failures.append(f"{path}:{n}: includes {target}, which reaches {', '.join(bad)} above {owner}")
            elif not ("tests/" + tt == owner or tt in direct and tt in ok or "tests/" + tt in ok):
                # Another test folder's fixtures: only those of a layer the owner may use.
                failures.append(f"{path}:{n}: includes {target}, the tests of a layer above {owner}")
            continue
        u = unit_of(target)
        if u is None:
            if target.split("/")[0] in {"tools", "bench"}:
                failures.append(f"{path}:{n}: includes {target}, which has no layer line")
            continue  # a header of the build or of outside the project
        if u not in ok:
            failures.append(f"{path}:{n}: includes {target}: {u} is above {owner}")

if failures:
    print("Includes that break the layering (cmake/dependencies.cmake):", file=sys.stderr)
    for line in failures:
        print("  " + line, file=sys.stderr)
    sys.exit(1)
EOF

#!/usr/bin/env bash
# shell-pack encipher-tree over 5,000 small scripts against a plain copy of the same tree
# (`cp -r`, then one `sync -f`): the copy is the floor of writing that many files, so the ratio
# shows what enciphering and making the outputs durable add. Best of three runs each. The
# work folder sits in the build folder, on disk: on a memory file system syncs cost nothing.
# No goal was set.
# rows: pack/encipher-tree-5000
#   bash bench/pack-encipher-tree.sh BUILD_DIR [ROW]
set -euo pipefail
source "$(dirname "$0")/rows.sh"
build="${1:-build/release}"
case "${2:-}" in
  "" | pack/encipher-tree-5000) ;;
  *) echo "pack-encipher-tree: no row '$2'" >&2; exit 2 ;;
esac
pack="$build/apps/pack/shell-pack"
settings="$(dirname "$0")/../demo/build-settings.json"
if [[ ! -x "$pack" ]]; then echo "pack-encipher-tree: $pack is not built" >&2; exit 1; fi

work="$(mktemp -d "$build/bench-tree.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
body="$(printf 'local value%d = %d\n' $(seq 1 20 | sed 's/.*/& &/'))"
for d in $(seq 0 49); do
  mkdir "$work/src/m$d"
  for i in $(seq 0 99); do
    n=$((d * 100 + i))
    printf '%s\nreturn %d\n' "$body" "$n" >"$work/src/m$d/s$n.lua"
  done
done

# Best wall time of three runs in milliseconds; each run starts with an empty output folder.
best_ms() {
  local best=""
  for _ in 1 2 3; do
    rm -rf "$work/out"
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

copy() { cp -r "$work/src" "$work/out" && sync -f "$work/out"; }
ours=$(best_ms "$pack" encipher-tree --settings "$settings" "$work/src" "$work/out")
count=$(find "$work/out" -name '*.lua.txt' | wc -l)
theirs=$(best_ms copy)
if [[ "$count" -ne 5000 ]]; then echo "  encipher-tree wrote $count scripts, not 5000"; exit 1; fi
bench_row pack/encipher-tree-5000 "$ours" "$theirs" ms "cp -r and one sync -f"

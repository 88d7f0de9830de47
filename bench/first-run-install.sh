#!/usr/bin/env bash
# The first-run install of a package whose script archive holds 50,000 files: the player
# (virtual clock, until the install hands over to the hotfix check) against `unzip` and
# `bsdtar -xf` of the same archive, best of three runs each, side by side.
# rows: install/time install/memory-bsdtar install/memory-unzip
#
# The player's own start (engine, boot screen, Lua) is the same run on a package whose archive
# holds one file; the install's time and peak memory are what the 50,000 files add to it.
# Every row is measured on all cores; a run pinned to one core is printed beside them.
#   bash bench/first-run-install.sh BUILD_DIR [ROW]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/rows.sh"
build="${1:-build/release}"
only="${2:-}"
player="$build/apps/player/shell-player"
if [[ ! -x "$player" ]]; then echo "first-run-install: $player is not built" >&2; exit 1; fi
for tool in unzip bsdtar zip /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then echo "first-run-install: $tool is missing" >&2; exit 1; fi
done
case "$only" in
  "" | install/time | install/memory-bsdtar | install/memory-unzip) ;;
  *) echo "first-run-install: no row '$only'" >&2; exit 2 ;;
esac
wants() { [[ -z "$only" || "$only" == "$1" ]]; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files=50000

# Scripts of 0.2 to 14 KB of Lua-like lines that compress about as well as real ones, in 200
# folders (each line's 32 hex digits are two random numbers, which keeps generating quick).
awk -v root="$work/scripts" -v count="$files" 'BEGIN {
  srand(42);
  for (i = 0; i < count; i++) {
    dir = sprintf("%s/mod%02d/sub%d", root, i % 50, int(i / 50) % 4);
    if (!(dir in made)) { system("mkdir -p " dir); made[dir] = 1 }
    file = sprintf("%s/script%05d.lua.txt", dir, i);
    n = int(200 + rand() * 13800);
    for (j = 0; j < n; j += 64)
      printf "local v%d = \"%08x%08x%08x%08x\"\n", j, rand() * 4294967295, rand() * 4294967295,
        rand() * 4294967295, rand() * 4294967295 > file;
    close(file);
  }
}'

# package DIR ARCHIVE: the demo package (built by shell-pack) with ARCHIVE as its script archive.
"$build/apps/pack/shell-pack" package "$root/demo" "$work/demo" >/dev/null
package() {
  cp -R "$work/demo" "$1"
  cp "$2" "$1/assets/LuaPath.zip"
}
(cd "$work/scripts" && zip -q -r -X "$work/LuaPath.zip" .)
(cd "$work/scripts/mod00/sub0" && zip -q -X "$work/one.zip" script00000.lua.txt)
rm -rf "$work/scripts"
package "$work/big" "$work/LuaPath.zip"
package "$work/small" "$work/one.zip"

# run NAME CMD...: one run from an empty $work/out; appends "MS KIB" (wall time, peak resident
# memory) to $work/NAME.runs.
run() {
  local name="$1"; shift
  rm -rf "$work/out"
  mkdir -p "$work/out"
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -o "$work/rss" -f "%M" "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000000)) $(tail -n 1 "$work/rss")" >>"$work/$name.runs"
}
# best NAME: the best time and the lowest peak of NAME's runs, as "MS KIB".
best() { sort -n -k1,1 "$work/$1.runs" | head -n 1 | cut -d' ' -f1 | tr '\n' ' '; sort -n -k2,2 "$work/$1.runs" | head -n 1 | cut -d' ' -f2; }

run_player=("$player" --data "$work/out" --clock virtual --exit-on-log "start check hotfix files" --package)
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
status=0

# measure LABEL [PREFIX...]: every side three times, interleaved so that a change in the
# machine's load falls on all of them, each command run behind PREFIX (a CPU pinning).
measure() {
  local label="$1"; shift
  rm -f "$work"/*.runs
  local checked=""
  for _ in 1 2 3; do
    run small "$@" "${run_player[@]}" "$work/small"
    run big "$@" "${run_player[@]}" "$work/big"
    if [[ -z "$checked" ]]; then
      checked=1
      local ours
      ours=$(find "$work/out/LuaPath" -type f | wc -l)
      rm -rf "$work/installed"
      mv "$work/out/LuaPath" "$work/installed"
      if [[ "$ours" -ne "$files" ]]; then echo "  $label: the player installed $ours files, not $files"; status=1; fi
    fi
    if wants install/time || wants install/memory-unzip; then
      run unzip "$@" unzip -q -o "$work/LuaPath.zip" -d "$work/out"
      if [[ "$checked" == 1 ]] && ! diff -rq "$work/installed" "$work/out" >/dev/null; then
        echo "  $label: the installed scripts differ from unzip's"; status=1
      fi
    fi
    if wants install/memory-bsdtar; then
      run bsdtar "$@" bsdtar -xf "$work/LuaPath.zip" -C "$work/out"
      if [[ "$checked" == 1 ]] && ! diff -rq "$work/installed" "$work/out" >/dev/null; then
        echo "  $label: the installed scripts differ from bsdtar's"; status=1
      fi
    fi
    checked=2
  done
  rm -rf "$work/installed" "$work/out"
  local base_ms base_kib full_ms full_kib
  read -r base_ms base_kib < <(best small)
  read -r full_ms full_kib < <(best big)
  install_ms=$((full_ms - base_ms)) install_kib=$((full_kib - base_kib))
  echo "  $label:"
  printf '    install: %6d ms, peak +%6s MiB (player %d ms, %s MiB; its start alone %d ms, %s MiB)\n' \
    "$install_ms" "$(mib "$install_kib")" "$full_ms" "$(mib "$full_kib")" "$base_ms" "$(mib "$base_kib")"
  for tool in unzip bsdtar; do
    [[ -s "$work/$tool.runs" ]] || continue
    local ms kib
    read -r ms kib < <(best "$tool")
    eval "${tool}_ms=$ms ${tool}_kib=$kib"
    printf '    %-7s  %6d ms, peak  %6s MiB\n' "$tool:" "$ms" "$(mib "$kib")"
  done
}

printf '  %d files, archive %s MiB\n' "$files" "$(mib $(($(stat -c %s "$work/LuaPath.zip") / 1024)))"
measure "all $(nproc) cores"
if wants install/time; then bench_row install/time "$install_ms" "$unzip_ms" ms "unzip" 1.0; fi
if wants install/memory-bsdtar; then
  bench_row install/memory-bsdtar "$(mib "$install_kib")" "$(mib "$bsdtar_kib")" MiB "bsdtar -xf" 1.5
fi
if wants install/memory-unzip; then
  bench_row install/memory-unzip "$(mib "$install_kib")" "$(mib "$unzip_kib")" MiB "unzip"
fi
if [[ -z "$only" && "$(nproc)" -gt 1 ]] && command -v taskset >/dev/null; then
  measure "one core (for reference, no row)" taskset -c 0
fi
exit $status

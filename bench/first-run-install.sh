#!/usr/bin/env bash
# The first-run install of a package whose script archive holds 5,000 files: the player
# (virtual clock, until the install hands over to the hotfix check) against `unzip` of the
# same archive, best of three runs each, printed as ratios.
#
# The player's own start (engine, boot screen, Lua) is the same run on a package whose archive
# holds one file; the install's time and peak memory are what the 5,000 files add to it.
#   bash bench/first-run-install.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build/release}"
player="$build/apps/player/shell-player"
if [[ ! -x "$player" ]]; then echo "first-run-install: $player is not built" >&2; exit 1; fi
for tool in unzip zip /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then echo "first-run-install: $tool is missing" >&2; exit 1; fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files=5000

# Scripts of 0.2 to 14 KB of Lua-like lines that compress about as well as real ones, in 200 folders.
awk -v root="$work/scripts" -v count="$files" 'BEGIN {
  srand(42); hex = "0123456789abcdef";
  for (i = 0; i < count; i++) {
    dir = sprintf("%s/mod%02d/sub%d", root, i % 50, int(i / 50) % 4);
    if (!(dir in made)) { system("mkdir -p " dir); made[dir] = 1 }
    file = sprintf("%s/script%04d.lua.txt", dir, i);
    n = int(200 + rand() * 13800);
    for (j = 0; j < n; j += 64) {
      line = ""; for (k = 0; k < 32; k++) line = line substr(hex, int(rand() * 16) + 1, 1);
      printf "local v%d = \"%s\"\n", j, line > file;
    }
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
(cd "$work/scripts/mod00/sub0" && zip -q -X "$work/one.zip" script0000.lua.txt)
package "$work/big" "$work/LuaPath.zip"
package "$work/small" "$work/one.zip"

# best CMD...: the best wall time in ms and the lowest peak resident memory in KiB of three
# runs, as "MS KIB"; every run starts from an empty $work/out.
best() {
  local best_ms="" best_kib=""
  for _ in 1 2 3; do
    rm -rf "$work/out"
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -o "$work/rss" -f "%M" "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; return 1; }
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000)) kib
    kib=$(tail -n 1 "$work/rss")
    if [[ -z "$best_ms" || $ms -lt $best_ms ]]; then best_ms=$ms; fi
    if [[ -z "$best_kib" || $kib -lt $best_kib ]]; then best_kib=$kib; fi
  done
  echo "$best_ms $best_kib"
}

run_player=("$player" --data "$work/out" --clock virtual --exit-on-log "start check hotfix files" --package)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
status=0

# measure LABEL [PREFIX...]: both sides, each command run behind PREFIX (a CPU pinning).
measure() {
  local label="$1"; shift
  local base_ms base_kib full_ms full_kib unzip_ms unzip_kib ours
  read -r base_ms base_kib < <(best "$@" "${run_player[@]}" "$work/small")
  read -r full_ms full_kib < <(best "$@" "${run_player[@]}" "$work/big")
  ours=$(find "$work/out/LuaPath" -type f | wc -l)
  rm -rf "$work/installed"
  cp -R "$work/out/LuaPath" "$work/installed"
  read -r unzip_ms unzip_kib < <(best "$@" unzip -q -o "$work/LuaPath.zip" -d "$work/out")
  if [[ "$ours" -ne "$files" ]] || ! diff -rq "$work/installed" "$work/out" >/dev/null; then
    echo "  $label: the installed scripts differ from unzip's ($ours files)"
    status=1
  fi
  local install_ms=$((full_ms - base_ms)) install_kib=$((full_kib - base_kib))
  echo "  $label:"
  printf '    install: %5d ms, peak +%5s MiB (player %d ms, %s MiB; its start alone %d ms, %s MiB)\n' \
    "$install_ms" "$(mib "$install_kib")" "$full_ms" "$(mib "$full_kib")" "$base_ms" "$(mib "$base_kib")"
  printf '    unzip:   %5d ms, peak  %5s MiB\n' "$unzip_ms" "$(mib "$unzip_kib")"
  printf '    install against unzip: %sx the time, %sx the peak memory\n' \
    "$(ratio "$install_ms" "$unzip_ms")" "$(ratio "$install_kib" "$unzip_kib")"
}

printf '  %d files, archive %s MiB\n' "$files" "$(mib $(($(stat -c %s "$work/LuaPath.zip") / 1024)))"
measure "all $(nproc) cores"
if [[ "$(nproc)" -gt 2 ]] && command -v taskset >/dev/null; then measure "2 cores" taskset -c 0,1; fi
exit $status

#!/usr/bin/env bash
# SHA-1 and MD5 of one 256 MiB file: our helpers (through shell-pack digest) against
# `openssl dgst`, best of three runs each. No goal was set for either.
# rows: digests/sha1-256MiB digests/md5-256MiB
#   bash bench/crypto-digests.sh BUILD_DIR [ROW]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/rows.sh"
build="${1:-build/release}"
only="${2:-}"
case "$only" in
  "") algs=(sha1 md5) ;;
  digests/sha1-256MiB) algs=(sha1) ;;
  digests/md5-256MiB) algs=(md5) ;;
  *) echo "crypto-digests: no row '$only'" >&2; exit 2 ;;
esac
pack="$build/apps/pack/shell-pack"
if [[ ! -x "$pack" ]]; then echo "crypto-digests: $pack is not built" >&2; exit 1; fi
if ! command -v openssl >/dev/null; then echo "crypto-digests: the openssl command is missing" >&2; exit 1; fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/data.bin"
head -c $((256 * 1024 * 1024)) /dev/urandom >"$file"

# Best wall time of three runs in milliseconds; the command's output goes to $work/out.
best_ms() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >"$work/out"
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

status=0
for alg in "${algs[@]}"; do
  ours=$(best_ms "$pack" digest -a "$alg" "$file")
  our_hex=$(cut -d' ' -f1 "$work/out")
  theirs=$(best_ms openssl dgst "-$alg" -r "$file")
  their_hex=$(cut -d' ' -f1 "$work/out")
  if [[ "$our_hex" != "$their_hex" ]]; then
    echo "  $alg: digests differ ($our_hex against $their_hex)"
    status=1
    continue
  fi
  bench_row "digests/$alg-256MiB" "$ours" "$theirs" ms "openssl dgst -$alg"
done
exit $status

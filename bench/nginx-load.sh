#!/usr/bin/env bash
# Many players updating at once from nginx on loopback (deploy/nginx.conf over a folder filled by
# shell-pack publish): N headless players (virtual clock, a data directory each) start together
# on the demo package, install, run the hotfix, take the signed hot update to 1.0.1 and start the
# game. Reported per round: how many converged (status 0, in the game on 1.0.1, every file the
# manifest lists with its MD5), time to game start p50/p99, nginx's requests and errors, peak
# memory per player. Side by side: the same players against shell-devserver serving the same
# update (what one would run otherwise: the rows give nginx's times over its, without goals), and
# against nginx behind a fault layer that drops or cuts 10% of the answers (bench/fault_proxy.py),
# where every player must still converge.
# rows: load/50-players-p50 load/50-players-p99 load/100-players-p50 load/100-players-p99 load/200-players-p50 load/200-players-p99
#   bash bench/nginx-load.sh BUILD_DIR [N...]   (default N: 50 100 200, as memory allows)
#   bash bench/nginx-load.sh BUILD_DIR ROW      (that row's N, against nginx and shell-devserver only)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/rows.sh"
build="${1:-build/release}"
shift || true
counts=("$@")
faults=1
if [[ ${#counts[@]} -eq 1 && "${counts[0]}" == */* ]]; then
  if [[ ! "${counts[0]}" =~ ^load/([0-9]+)-players-p(50|99)$ ]]; then
    echo "nginx-load: no row '${counts[0]}'" >&2
    exit 2
  fi
  counts=("${BASH_REMATCH[1]}")
  faults=0
fi
[[ ${#counts[@]} -gt 0 ]] || counts=(50 100 200)
player="$build/apps/player/shell-player" pack="$build/apps/pack/shell-pack" devserver="$build/apps/devserver/shell-devserver"
for tool in "$player" "$pack" "$devserver"; do
  [[ -x "$tool" ]] || { echo "nginx-load: $tool is not built" >&2; exit 1; }
done
nginx=/usr/sbin/nginx module=/usr/lib/nginx/modules/ngx_http_js_module.so
for need in "$nginx" "$module" /usr/bin/time; do
  [[ -e "$need" ]] || { echo "nginx-load: $need is missing (deps/debian-packages.txt)" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -n "${KEEP:-}" ]] && echo "nginx-load: kept $work" || rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The content: the demo's package, the signed update to 1.0.1, published.
"$pack" keygen "$work/content" >/dev/null
"$pack" package "$root/demo" "$work/base" >/dev/null
"$pack" update "$work/base" "$root/demo/1.0.1" "$work/update" --key "$work/content.private.xml" >/dev/null
"$pack" publish "$work/update" "$work/served" >/dev/null
manifest="$work/update/manifest"

# nginx PORT PUBLIC_URL: nginx with deploy/nginx.conf on PORT, {base} set to PUBLIC_URL.
start_nginx() {
  local prefix="$work/nginx-$1"
  mkdir -p "$prefix/logs" "$prefix/tmp"
  ln -sfn "$work/served" "$prefix/content"
  cp "$root/deploy/answers.js" "$prefix/"
  sed -e "s/listen 127.0.0.1:8080;/listen 127.0.0.1:$1;/" -e "s|set \$public_url \"\";|set \$public_url \"$2\";|" \
    -e "s/worker_connections 256;/worker_connections 4096;/" "$root/deploy/nginx.conf" >"$prefix/nginx.conf"
  local user=()
  [[ $(id -u) -eq 0 ]] && user=(-g "user root;")
  "$nginx" -p "$prefix" -c "$prefix/nginx.conf" "${user[@]}" &
  pids+=($!)
  nginx_prefix="$prefix"
}
wait_port() {
  for _ in $(seq 100); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$1),1)" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nginx-load: nothing listens on port $1" >&2
  return 1
}

# package URL DIR: the demo package with its checks at URL, verifying the signed content.
make_package() {
  "$pack" package "$root/demo" "$2" --server "$1" >/dev/null
  python3 - "$2/build-settings.json" "$work/content.public.xml" <<'EOF'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["contentPublicKey"] = open(sys.argv[2]).read()
json.dump(settings, open(sys.argv[1], "w"))
EOF
}

# round NAME N PACKAGE ACCESS_LOG: N players at once; prints one line of figures.
round() {
  local name="$1" n="$2" package="$3" log="$4" dir="$work/round-$1-$2"
  mkdir -p "$dir"
  [[ -n "$log" ]] && : >"$log"
  local start
  start=$(date +%s%N)
  local players=()
  for i in $(seq "$n"); do
    (
      code=0
      /usr/bin/time -o "$dir/$i.mem" -f "%M" "$player" --package "$package" --data "$dir/data-$i" --clock virtual \
        --headless --auto-confirm --exit-after 600 --exit-on-log "[PatchScene] LoadObjects done" >"$dir/$i.log" 2>&1 ||
        code=$?
      echo $code >"$dir/$i.status"
      date +%s%N >"$dir/$i.end"
    ) &
    players+=($!)
  done
  wait "${players[@]}" || true
  python3 - "$dir" "$n" "$start" "$manifest" "$package" "$log" "$name" <<'EOF'
import hashlib, json, os, re, sys
dir, n, start, manifest, package, log, name = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7]
entries = json.load(open(manifest))["assetsList"]
served = open(manifest, "rb").read()
converged, times, mems, problems = 0, [], [], []
for i in range(1, n + 1):
    data = os.path.join(dir, "data-%d" % i)
    status = open(os.path.join(dir, "%d.status" % i)).read().strip()
    times.append((int(open(os.path.join(dir, "%d.end" % i)).read()) - start) / 1e9)
    mems.append(int(open(os.path.join(dir, "%d.mem" % i)).read().split()[-1]))
    out = open(os.path.join(dir, "%d.log" % i), errors="replace").read()
    why = None
    if status != "0": why = "status " + status
    elif "[demo] awake: version 1.0.1" not in out: why = "not in the game on 1.0.1"
    elif open(os.path.join(data, "manifest"), "rb").read() != served: why = "another manifest"
    else:
        owed = set()
        if os.path.exists(os.path.join(data, "manifest_later")):
            owed = {e["path"] for e in json.load(open(os.path.join(data, "manifest_later")))["assetsList"]}
        for e in entries:
            if e["path"] in owed: continue
            f = os.path.join(data, e["path"])
            if not os.path.exists(f): f = os.path.join(package, "assets", e["path"])
            if not os.path.exists(f) or hashlib.md5(open(f, "rb").read()).hexdigest() != e["md5"]:
                why = e["path"] + " is not the manifest's"; break
        if why is None and json.load(open(os.path.join(data, "version")))["version"] != "1.0.1":
            why = "the version file is not 1.0.1"
    if why is None: converged += 1
    else: problems.append("player %d: %s" % (i, why))
times.sort(); mems.sort()
pick = lambda xs, q: xs[min(len(xs) - 1, int(q * len(xs)))]
requests = errors = 0
if log:
    for line in open(log):
        requests += 1
        m = re.search(r'" (\d{3}) ', line)
        if m and not m.group(1).startswith("2"): errors += 1
served_by = ("%d requests, %d not 2xx" % (requests, errors)) if log else "-"
print("%-14s N=%-4d converged %d/%d  game start p50 %.2f s p99 %.2f s  peak memory per player p50 %.1f MiB max %.1f MiB  nginx: %s"
      % (name, n, converged, n, pick(times, 0.5), pick(times, 0.99), pick(mems, 0.5) / 1024, mems[-1] / 1024, served_by))
for p in problems[:5]: print("   ", p)
open(os.path.join(dir, "figures"), "w").write("%d %d %.3f %.3f %d\n" % (converged, n, pick(times, 0.5), pick(times, 0.99), mems[-1]))
EOF
  [[ -n "${KEEP:-}" ]] || rm -rf "$dir"/data-*
}

port=$(free_port)
start_nginx "$port" ""
plain_prefix="$nginx_prefix"
wait_port "$port"
make_package "http://127.0.0.1:$port" "$work/package-nginx"

dev_port=$(free_port)
"$devserver" --content "$work/update" --port "$dev_port" >"$work/devserver.log" 2>&1 &
pids+=($!)
wait_port "$dev_port"
make_package "http://127.0.0.1:$dev_port" "$work/package-devserver"

if ((faults)); then
  proxy_port=$(free_port) fault_origin=$(free_port)
  start_nginx "$fault_origin" "http://127.0.0.1:$proxy_port"
  fault_prefix="$nginx_prefix"
  wait_port "$fault_origin"
  python3 "$root/bench/fault_proxy.py" "$proxy_port" "$fault_origin" 0.10 42 "$work/proxy-counts" >"$work/proxy.log" 2>&1 &
  proxy_pid=$!
  pids+=($proxy_pid)
  wait_port "$proxy_port"
  make_package "http://127.0.0.1:$proxy_port" "$work/package-faults"
fi

mem_kib=$(awk '/MemAvailable/ {print $2}' /proc/meminfo)
echo "nginx-load: $(nproc) cores, $((mem_kib / 1024)) MiB available; the demo's signed update 1.0.0 -> 1.0.1 ($(ls -R "$work/update/files" | wc -l) entries under files/)"
status=0
for n in "${counts[@]}"; do
  # As many as memory allows: half of what is available, by the peak of the last round.
  if [[ -n "${last_peak:-}" ]] && ((n * last_peak > mem_kib / 2)); then
    echo "N=$n: skipped, $n players of $((last_peak / 1024)) MiB would take more than half of the memory available"
    continue
  fi
  round nginx "$n" "$work/package-nginx" "$plain_prefix/logs/access.log"
  round devserver "$n" "$work/package-devserver" ""
  read -r c1 t1 p50n p99n peak <"$work/round-nginx-$n/figures"
  read -r c2 t2 p50d p99d _ <"$work/round-devserver-$n/figures"
  # Times of rounds where a player failed say nothing: no rows for them.
  if ((c1 == t1 && c2 == t2)); then
    bench_row "load/$n-players-p50" "$p50n" "$p50d" s "shell-devserver"
    bench_row "load/$n-players-p99" "$p99n" "$p99d" s "shell-devserver"
  else
    echo "  N=$n: no rows, not every player converged"
  fi
  ((c1 == t1)) || status=1
  if ((faults)); then
    round nginx+faults "$n" "$work/package-faults" "$fault_prefix/logs/access.log"
    read -r c3 t3 _ _ _ <"$work/round-nginx+faults-$n/figures"
    ((c3 == t3)) || status=1
  fi
  last_peak=$peak
done
if ((faults)); then
  kill "$proxy_pid"
  wait "$proxy_pid" 2>/dev/null || true
  echo "fault layer: $(cat "$work/proxy-counts" 2>/dev/null || echo 'no counts')"
  echo "nginx error.log lines: plain $(wc -l <"$plain_prefix/logs/error.log"), behind the faults $(wc -l <"$fault_prefix/logs/error.log")"
else
  echo "nginx error.log lines: $(wc -l <"$plain_prefix/logs/error.log")"
fi
exit $status

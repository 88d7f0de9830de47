# Sourced by the bench scripts. bench_row NAME OURS REFERENCE UNIT REFERENCE_NAME [GOAL] prints
# one row of `./dev bench`'s final table and appends it to $BENCH_ROWS (the line's fields are
# in bench/support/BenchRows.h). GOAL is the most OURS / REFERENCE may be.
bench_row() {
  local tsv
  tsv="$(awk -v n="$1" -v o="$2" -v r="$3" -v u="$4" -v rn="$5" -v g="${6:-}" 'BEGIN {
    ratio = r > 0 ? o / r : 0
    met = g == "" ? "-" : (r > 0 && ratio <= g + 0 ? "met" : "not met")
    printf "%s\t%.3f\t%.3f\t%s\t%s\t%.2f\t%s\t%s\n", n, o, r, u, rn, ratio, (g == "" ? "-" : sprintf("<= %.2f", g)), met
  }')"
  local name ours ref unit refname ratio goal met
  IFS=$'\t' read -r name ours ref unit refname ratio goal met <<<"$tsv"
  printf '  row %-30s ours %11s %-6s %-34s %11s %-6s ratio %6s  goal %-8s %s\n' "$name" "$ours" "$unit" \
    "$refname" "$ref" "$unit" "$ratio" "$goal" "$([[ $met == - ]] || { [[ $met == met ]] && echo met || echo "NOT MET"; })"
  if [[ -n "${BENCH_ROWS:-}" ]]; then printf '%s\n' "$tsv" >>"$BENCH_ROWS"; fi
}

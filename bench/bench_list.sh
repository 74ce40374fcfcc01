#!/usr/bin/env bash
# lystrand-list -r --format list on a tree against find -printf of the same
# fields (relative path, last-write time, size), side by side in one run
# window. Output goes to /dev/null; the page cache is warmed first; both use
# TZ=:/etc/localtime. Run by hand:
#   bench/bench_list.sh TREE [BUILD_DIR] [RUNS]
# (TREE from: python3 /work/shared/bench/mktree.py TREE --preset large)
set -euo pipefail
tree=${1:?usage: bench_list.sh TREE [BUILD_DIR] [RUNS]}
build=${2:-build/release}
runs=${3:-5}
tool="$build/lystrand-list"
[ -x "$tool" ] || { echo "no $tool: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
export TZ=:/etc/localtime

secs() {
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

find "$tree" > /dev/null # warm the cache
rows=$("$tool" -r "$tree" | wc -l)
bytes=$("$tool" -r "$tree" | wc -c)
echo "tree: $tree, $rows rows, list $bytes bytes"
printf '%-6s %-12s %-12s %s\n' run find list ratio
fs=() ls_=()
for i in $(seq 1 "$runs"); do
    f=$(secs find "$tree" -mindepth 1 -type f -printf '%P;%TF %TT;%s\n')
    l=$(secs "$tool" -r --format list "$tree")
    fs+=("$f") ls_+=("$l")
    printf '%-6s %-12.3f %-12.3f %.2fx\n' "$i" "$f" "$l" "$(echo "$l / $f" | bc -l)"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mf=$(median "${fs[@]}")
ml=$(median "${ls_[@]}")
printf 'median find %.3f s, lystrand-list %.3f s: %.2fx (goal <= 1.5x)\n' "$mf" "$ml" \
    "$(echo "$ml / $mf" | bc -l)"

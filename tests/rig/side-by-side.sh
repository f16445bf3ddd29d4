#!/usr/bin/env bash
# side-by-side.sh PROBE DIR: runs two copies of the isolation probe at the same time; each takes the
# same named mutex and writes the same registry value, and meets the other through DIR.
probe=$1 dir=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir" && mkdir -p "$dir"
wintest=$here/../../tools/wintest
QX_RIG_DIR=$dir QX_RIG_ID=a "$wintest" --timeout 40 "$probe" --gtest_filter=Probe.Isolation &
a=$!
QX_RIG_DIR=$dir QX_RIG_ID=b "$wintest" --timeout 40 "$probe" --gtest_filter=Probe.Isolation &
b=$!
wait $a; ra=$?
wait $b; rb=$?
echo "a: $ra, b: $rb"
[[ $ra == 0 && $rb == 0 ]]

#!/bin/sh
# Usage: first_exception_cost.sh PROGRAM
# The first exception a program throws (the trap of a failed rename) must cost no sort of all the
# binary's unwind entries: a static program's stock start file registers them with the unwinder,
# and its first throw then sorts every one of them (about 6M instructions for renfold, where the
# trapped failure costs some 70k). Counts, under callgrind, the instructions of a scripted rename
# and of the same with a failed rename first; the failure may cost at most 1M instructions more.
set -eu
program=$1
limit=1000000
command -v valgrind >/dev/null || { echo "valgrind not found (./tools/install-packages valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Counted on a copy without debugging information, which callgrind does not need and which it
# cannot always read (valgrind 3.19 stops at Clang 14's DWARF 5); a program that loads a library
# from its private folder gets a copy of that folder in the same place beside it.
mkdir -p "$work/bin"
objcopy --strip-debug "$program" "$work/bin/${program##*/}"
private=$(dirname "$program")/../lib/renfold
if [ -d "$private" ]; then
  mkdir -p "$work/lib/renfold"
  for library in "$private"/*; do
    if [ -L "$library" ]; then
      cp -P "$library" "$work/lib/renfold/"
    else
      objcopy --strip-debug "$library" "$work/lib/renfold/${library##*/}"
    fi
  done
fi
program=$work/bin/${program##*/}

# Prints the instructions of one scripted run; its transcript is left in $work/<name>.out.
instructions() { # name replies...
  name=$1
  shift
  rm -rf "$work/drive"
  mkdir -p "$work/drive/games/cards"
  printf '%s\r\n' "$@" >"$work/$name.in"
  (cd "$work/drive" && valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" \
    "$program" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.valgrind") || {
    status=$?
    cat "$work/$name.valgrind" >&2
    echo "$program under callgrind ended with status $status" >&2
    exit 1
  }
  [ -d "$work/drive/games/SOL" ] || { cat "$work/$name.out" >&2; echo "$name: not renamed" >&2; exit 1; }
  sed -n 's/^summary: *\([0-9][0-9]*\)$/\1/p' "$work/$name.callgrind"
}

plain=$(instructions plain 'c:\games\cards' y 'c:\games\sol' y)
failed=$(instructions failed 'c:\games\cards' y 'c:\nothere\x' y 'c:\games\cards' y 'c:\games\sol' y)
[ -n "$plain" ] && [ -n "$failed" ] || { echo "no instruction count in callgrind's output" >&2; exit 1; }
grep -q 'Path not found' "$work/failed.out" ||
  { cat "$work/failed.out" >&2; echo "the first rename did not fail" >&2; exit 1; }
extra=$((failed - plain))
echo "$program: $plain instructions, $failed with a failed rename first ($extra more)"
if [ "$extra" -gt "$limit" ]; then
  echo "the failed rename costs $extra instructions more, over $limit: the first exception sorts the unwind entries" >&2
  exit 1
fi

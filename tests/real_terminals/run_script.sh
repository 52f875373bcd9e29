#!/bin/sh
# Runs one program inside the terminal once the harness has found the window: tells the
# terminal's size while it waits (a window may still be growing to its size), logs the bytes the
# program reads from and writes to the terminal, and writes the program's exit status to a file.
# Usage: run_script.sh WORK_DIR PROGRAM
work=$1
program=$2
cd "$work/tree" || exit 1
tell_size() {
  stty size >"$work/size.tmp" && mv "$work/size.tmp" "$work/size"
}
n=0
while [ ! -e "$work/go" ] && [ "$n" -lt 600 ]; do
  tell_size
  sleep 0.05
  n=$((n + 1))
done
tell_size
PATH="$work/bin:$PATH" strace -o "$work/bytes" -xx -s 65536 -e trace=read,write \
  -P /dev/tty -P "$(tty)" "$program"
echo "$?" >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"

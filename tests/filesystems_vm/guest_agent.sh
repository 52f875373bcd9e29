#!/bin/sh
# The agent of the file-system suite's emulated PC. It reads one command a line from the second
# serial port, "run HEX" with a shell command in hex, runs it in a subshell with the steps of
# guest_steps.sh at hand, and answers with its output and a last line "@@end STATUS".
export PATH=/bin LANG=C.UTF-8
port=/dev/ttyS1
stty -F "$port" 115200 raw -echo
exec <"$port" >"$port" 2>&1
echo "@@ready"
while read -r command hex; do
  case "$command" in
  run) (. /guest_steps.sh && eval "$(echo "$hex" | xxd -r -p)") </dev/null ;;
  *) echo "unknown command $command"; false ;;
  esac
  echo "@@end $?"
done

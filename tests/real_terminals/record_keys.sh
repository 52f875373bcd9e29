#!/bin/sh
# Records the bytes the terminal sends for keys, raw, into WORK_DIR/keys; with "protocol" as
# MODE it first asks the terminal for the kitty keyboard protocol's key events (flags 27).
# Usage: record_keys.sh WORK_DIR MODE
work=$1
stty raw -echo
[ "$2" = protocol ] && printf '\033[>27u'
: >"$work/ready"
exec cat >"$work/keys"

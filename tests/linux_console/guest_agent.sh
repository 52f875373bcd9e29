#!/bin/sh
# The agent of the emulated PC. It reads one command a line from the second serial port and
# answers with its output and a last line "@@end STATUS". Texts that may hold blanks or
# backslashes come in hex. Each case has a folder of its own under /cases.
export PATH=/bin TERM=linux LANG=C.UTF-8
port=/dev/ttyS1
stty -F "$port" 115200 raw -echo
exec <"$port" >"$port" 2>&1
# A console can be switched to only once it has been opened.
exec 4<>/dev/tty2
printed=/run/printed

# Whether the deadline $1 (seconds since the epoch) has not yet passed.
before() {
  [ "$(date +%s)" -lt "$1" ]
}

# The deadline in $1 tenths of a second (rounded up to whole seconds).
deadline_in() {
  echo $(($(date +%s) + ($1 + 9) / 10))
}

# Waits until the state file of case $1 begins with one of the words $2 ("exit|signal"), at most
# $3 tenths of a second; prints the state.
wait_state() {
  deadline=$(deadline_in "$3")
  while :; do
    state=$(cat "/run/$1.state" 2>/dev/null)
    if echo "$state" | grep -qE "^($2)"; then echo "$state"; return 0; fi
    before "$deadline" || break
    usleep 50000
  done
  echo "$state"
  return 1
}

# Bytes the program of case $1 has read so far.
bytes_read() {
  sed -n 's/^rchar: //p' "/proc/$(cat "/run/$1.pid")/io"
}

# Waits until the program of case $1 has read at least $2 bytes and sleeps (in its wait for
# input: the program has one thread), at most $3 tenths of a second.
wait_asleep() {
  pid=$(cat "/run/$1.pid")
  deadline=$(deadline_in "$3")
  while :; do
    state=$(cut -d ' ' -f 3 "/proc/$pid/stat" 2>/dev/null)
    read_so_far=$(bytes_read "$1" 2>/dev/null)
    if [ "$state" = S ] && [ "${read_so_far:-0}" -ge "$2" ]; then return 0; fi
    before "$deadline" || break
    usleep 20000
  done
  echo "state $state, $read_so_far bytes read"
  return 1
}

# Waits until the console's keyboard mode is $1, at most $2 tenths of a second.
wait_mode() {
  deadline=$(deadline_in "$2")
  while :; do
    mode=$(console_probe mode /dev/tty1)
    [ "$mode" = "$1" ] && return 0
    before "$deadline" || break
    usleep 50000
  done
  echo "mode $mode"
  return 1
}

# Starts recording what the console's own translation gives for the next keys, up to Enter;
# returns once the recorder reads. $1: its bound in ms.
record() {
  rm -f /run/record.ready /run/record.out
  console_probe record /dev/tty1 /run/record.ready "$1" >/run/record.out 2>&1 &
  echo $! >/run/record.pid
  deadline=$(deadline_in 100)
  while [ ! -f /run/record.ready ]; do
    before "$deadline" || { echo "the recorder does not start"; return 1; }
    usleep 20000
  done
}

# What the recorder got, once it has ended.
recorded() {
  wait "$(cat /run/record.pid)"
  status=$?
  cat /run/record.out
  return $status
}

# Loads a keymap of the console-data package (its path under /usr/share/keymaps) in Unicode,
# as a console in its Unicode mode is set up; the keymap found at boot is kept first.
load_keymap() {
  [ -f /run/boot.kmap ] || dumpkeys -f -C /dev/tty1 >/run/boot.kmap || return 1
  loadkeys -q -u -C /dev/tty1 "/usr/share/keymaps/$1"
}

# Ends the session of case $1 as a hang-up does: its leader (the session's shell) is killed, and
# the kernel hangs up the console; waits until the program is gone too.
hang_up() {
  pid=$(cat "/run/$1.pid")
  leader=$(cut -d ' ' -f 4 "/proc/$pid/stat")
  kill -KILL "$leader"
  deadline=$(deadline_in 300)
  while [ -d "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
    before "$deadline" || { echo "the program did not end"; return 1; }
    usleep 20000
  done
  echo "hung up" >"/run/$1.state"
}

echo "@@ready"
while read -r command a b c d rest; do
  case "$command" in
  prepare)
    rm -rf "/cases/$a" && mkdir -p "/cases/$a" &&
      for folder in $(echo "$b" | tr , ' '); do mkdir -p "/cases/$a/$folder"; done
    ;;
  start)
    printf '\033[0m\033[H\033[J' >/dev/tty1
    rm -f "/run/$a.state" "/run/$a.pid" "$printed"
    # shellcheck disable=SC2086
    console_probe run /dev/tty1 "/cases/$a" "/run/$a.pid" "/run/$a.state" "$b" /bin/renfold $c $d $rest
    ;;
  screen) console_probe screen /dev/vcsa1 "$a" $b $c $d $rest ;;
  state) cat "/run/$a.state" ;;
  waitend) wait_state "$a" "exit|signal" "$b" ;;
  waitstate) wait_state "$a" "$b" "$c" ;;
  tree) (cd "/cases/$a" && find . | sort) ;;
  mode) console_probe mode /dev/tty1 ;;
  setmode) console_probe setmode /dev/tty1 "$a" ;;
  waitmode) wait_mode "$a" "$b" ;;
  read) bytes_read "$a" ;;
  asleep) wait_asleep "$a" "$b" "$c" ;;
  leds) console_probe leds /dev/tty1 ;;
  active) console_probe active /dev/tty1 ;;
  getkey) console_probe getkey /dev/tty1 "$a" "$b" ;;
  setkey) console_probe setkey /dev/tty1 "$a" "$b" "$c" ;;
  signal) kill "-$b" "$(cat "/run/$a.pid")" ;;
  hangup) hang_up "$a" ;;
  alive) [ -d "/proc/$(cat "/run/$a.pid")" ] && ! grep -q '^State:.*Z' "/proc/$(cat "/run/$a.pid")/status" ;;
  record) record "$a" ;;
  recorded) recorded ;;
  loadkeys) load_keymap "$a" ;;
  bootkeys) [ ! -f /run/boot.kmap ] || loadkeys -q -u -C /dev/tty1 /run/boot.kmap ;;
  queued) console_probe queued /dev/tty1 ;;
  shiftstate) console_probe shiftstate /dev/tty1 ;;
  activate) console_probe activate /dev/tty1 "$a" ;;
  setflags) console_probe setflags /dev/tty1 "$a" ;;
  printed) [ -f "$printed" ] && xxd -p "$printed" | tr -d '\n'; echo ;;
  *) echo "unknown command $command"; false ;;
  esac
  echo "@@end $?"
done

#!/bin/busybox sh
# The first process of the emulated PC: mounts what the agent needs and starts it; then stays
# to collect the processes that end under it.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /run /cases /tmp
/bin/sh /agent.sh &
while :; do wait; done

# Steps of the file-system suite inside the emulated PC, read by the agent before each command.

# Loads the kernel's modules in the order of their dependencies (modules.dep).
load_modules() {
  while read -r module; do
    insmod "/lib/modules/$module" || return 1
  done </lib/modules/load-order
}

# An image of the suite (gzip-compressed in the initramfs) unpacked into /images.
unpack_image() {
  gunzip -c "/images/$1.gz" >"/images/$1" && rm "/images/$1.gz"
}

# The kernel's NFS server exporting /srv/nfs (a loop-mounted ext4 image) to 127.0.0.1. A new
# server waits in a grace period for clients to reclaim their state (new files and renames wait
# until it is over); this one has had no clients, so the grace period is ended at once.
start_nfs_server() {
  mkdir -p /srv/nfs /var/lib/nfs/v4recovery /run/rpcbind /proc/fs/nfsd &&
    unpack_image nfs.img && mount -o loop /images/nfs.img /srv/nfs &&
    mount -t nfsd nfsd /proc/fs/nfsd &&
    rpcbind && exportfs -ra && rpc.mountd && rpc.nfsd 2 && echo Y >/proc/fs/nfsd/v4_end_grace
}

# Waits until `test -e $1` holds, at most $2 seconds.
wait_for() {
  deadline=$(($(date +%s) + $2))
  while [ ! -e "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    usleep 50000
  done
}

# Every entry under folder $1 in order, a file with its content ("./a/b=content").
tree() {
  (cd "$1" && find . | sort | while read -r entry; do
    if [ -f "$entry" ]; then echo "$entry=$(cat "$entry")"; else echo "$entry"; fi
  done)
}

# Runs the static renfold in folder $1 (its drive C:) with the bytes of hex $2 as standard input
# and the other arguments as its command line, in a session of its own, and prints
# "status N" and its standard output in hex.
run_renfold() {
  folder=$1
  echo "$2" | xxd -r -p >/tmp/replies
  shift 2
  (cd "$folder" && setsid renfold "$@" </tmp/replies >/tmp/output 2>/tmp/errors)
  echo "status $?"
  xxd -p /tmp/output | tr -d '\n'
  echo
}

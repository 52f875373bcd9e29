"""The initramfs of the file-system suite's emulated PC: busybox, the static renfold, the FAT
names tool, the kernel's modules with their load order, the NFS server's and client's user-space
programs with their libraries, ext4 images made on the host, and the agent."""
import os
import pathlib
import shutil
import subprocess
import sys

import nfs_userspace

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "linux_console"))
import guest_image  # noqa: E402

# ext4's flag of a folder whose names are compared without case (FS_CASEFOLD_FL), with the flag
# of a folder kept in extents.
CASEFOLD_FLAGS = 0x40000000 | 0x80000
IMAGE_SIZE = "16M"
USERS = "root:x:0:0:root:/:/bin/sh\n_rpc:x:100:65534::/run/rpcbind:/bin/false\n"
GROUPS = "root:x:0:\nnogroup:x:65534:\n"
EXPORTS = "/srv/nfs 127.0.0.1(rw,no_root_squash,no_subtree_check,insecure,fsid=1)\n"


def _ext4_image(path, casefold):
    features = ["-O", "casefold", "-E", "encoding=utf8"] if casefold else []
    subprocess.run(["mkfs.ext4", "-q", "-F", "-b", "1024", *features, str(path), IMAGE_SIZE],
                   check=True, stdout=subprocess.DEVNULL)
    if casefold:
        # A folder of names without case: made empty, then flagged (debugfs, on the image file).
        for request in ("mkdir fold", f"set_inode_field fold flags {CASEFOLD_FLAGS:#x}"):
            subprocess.run(["debugfs", "-w", "-R", request, str(path)], check=True,
                           capture_output=True)
    subprocess.run(["gzip", "-f", str(path)], check=True)


def _text(root, name, text):
    path = root / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def initramfs(build_bin, folder, modules, order, nfs_cache):
    """Builds the initramfs (an uncompressed newc cpio archive) in folder; returns its path."""
    root = folder / "root"
    shutil.rmtree(root, ignore_errors=True)
    for name in ("bin", "proc", "sys", "dev", "run", "tmp", "mnt", "images", "etc"):
        (root / name).mkdir(parents=True)
    guest_image._install(guest_image.BUSYBOX, root, "bin/busybox")
    (root / "bin" / "sh").symlink_to("busybox")
    guest_image._install(build_bin / "renfold", root, "bin/renfold")
    guest_image._install(build_bin / "renfold_fat_names_probe", root, "bin/fat_names_probe")
    guest_image._install(guest_image.HERE / "guest_init.sh", root, "init")
    guest_image._install(HERE / "guest_agent.sh", root, "agent.sh")
    guest_image._install(HERE / "guest_steps.sh", root, "guest_steps.sh", 0o644)
    if os.path.isdir(guest_image.LOCALE):
        shutil.copytree(guest_image.LOCALE, root / guest_image.LOCALE.lstrip("/"))
    shutil.copytree(modules, root / "lib" / "modules")
    _text(root, "lib/modules/load-order", "\n".join(order) + "\n")
    nfs_userspace.install(nfs_cache, root)
    _text(root, "etc/passwd", USERS)
    _text(root, "etc/group", GROUPS)
    _text(root, "etc/exports", EXPORTS)
    _ext4_image(root / "images" / "casefold.img", casefold=True)
    _ext4_image(root / "images" / "nfs.img", casefold=False)
    return guest_image.pack(root, folder / "initramfs.cpio")

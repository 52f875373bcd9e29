"""The emulated PC's kernel (Debian's own, fetched as a package and unpacked, never installed)
and its initramfs (busybox, the program, the agent and its tool, a fake print spooler, and the
keymaps of console-data with loadkeys and dumpkeys from kbd)."""
import glob
import gzip
import os
import pathlib
import shutil
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
BUSYBOX = "/bin/busybox"
# The UTF-8 locale of the C library, so that the program writes the console's UTF-8.
LOCALE = "/usr/lib/locale/C.utf8"


def kernel_package():
    """The kernel package that the running Debian release installs for amd64."""
    out = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        word = line.strip()
        if word.startswith("Depends: linux-image-"):
            return word.split()[1]
    raise RuntimeError("no kernel package found for linux-image-amd64")


def kernel(cache):
    """The path of vmlinuz, fetched into cache on the first run and kept there."""
    found = sorted(glob.glob(str(cache / "unpacked" / "boot" / "vmlinuz-*")))
    if found:
        return pathlib.Path(found[-1])
    cache.mkdir(parents=True, exist_ok=True)
    for old in cache.glob("*.deb"):
        old.unlink()
    fetch = ["apt-get", "download", kernel_package()]
    if subprocess.run(fetch, cwd=cache, stdout=subprocess.DEVNULL).returncode != 0:
        # The package lists may be older than the archive (or missing): read them anew once.
        subprocess.run(["apt-get", "update"], check=True, stdout=subprocess.DEVNULL)
        fetch = ["apt-get", "download", kernel_package()]
        subprocess.run(fetch, cwd=cache, check=True, stdout=subprocess.DEVNULL)
    package = next(cache.glob("*.deb"))
    unpacked = cache / "unpacked.partial"
    shutil.rmtree(unpacked, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", str(package), str(unpacked)], check=True)
    # Only the kernel itself is needed: the keyboard, the serial ports and the VGA text console
    # are built in.
    kept = cache / "unpacked" / "boot"
    kept.mkdir(parents=True)
    for image in (unpacked / "boot").glob("vmlinuz-*"):
        shutil.copy2(image, kept / image.name)
    shutil.rmtree(unpacked)
    package.unlink()
    return next(kept.glob("vmlinuz-*"))


def _install(source, root, target, mode=0o755):
    path = root / target
    path.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(source, path)
    os.chmod(path, mode)


# The keymap tools of the kbd package (dynamic programs: the C library comes along) and the
# keymaps of console-data, unpacked.
KEYMAP_TOOLS = ["/usr/bin/loadkeys", "/usr/bin/dumpkeys"]
KEYMAPS = pathlib.Path("/usr/share/keymaps")


def _libraries(program):
    """The shared objects a program loads, by their paths (ldd)."""
    out = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        words = line.split()
        path = words[2] if "=>" in words and len(words) > 2 else words[0] if words else ""
        if path.startswith("/"):
            found.append(path)
    return found


def _install_keymap_tools(root):
    for program in KEYMAP_TOOLS:
        _install(program, root, "bin/" + os.path.basename(program))
        for library in _libraries(program):
            _install(os.path.realpath(library), root, library.lstrip("/"))
    for source in KEYMAPS.rglob("*"):
        if not source.is_file():
            continue
        relative = source.relative_to(KEYMAPS)
        target = root / "usr/share/keymaps" / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        if source.suffix == ".gz":
            with gzip.open(source, "rb") as packed, open(target.with_suffix(""), "wb") as plain:
                shutil.copyfileobj(packed, plain)
        else:
            shutil.copy2(source, target)


def initramfs(build_bin, folder):
    """Builds the initramfs (an uncompressed newc cpio archive) in folder; returns its path."""
    root = folder / "root"
    shutil.rmtree(root, ignore_errors=True)
    for name in ("bin", "proc", "sys", "dev", "run", "tmp", "cases"):
        (root / name).mkdir(parents=True)
    _install(BUSYBOX, root, "bin/busybox")
    (root / "bin" / "sh").symlink_to("busybox")
    _install(build_bin / "renfold", root, "bin/renfold")
    _install(build_bin / "renfold_console_probe", root, "bin/console_probe")
    _install(HERE / "guest_lp.sh", root, "bin/lp")
    _install(HERE / "guest_init.sh", root, "init")
    _install(HERE / "guest_agent.sh", root, "agent.sh")
    _install_keymap_tools(root)
    if os.path.isdir(LOCALE):
        shutil.copytree(LOCALE, root / LOCALE.lstrip("/"))
    return pack(root, folder / "initramfs.cpio")


def pack(root, archive):
    """The folder `root` as an initramfs archive (cpio, newc) at `archive`."""
    names = subprocess.run(["find", "."], cwd=root, check=True, capture_output=True).stdout
    with open(archive, "wb") as out:
        subprocess.run(["cpio", "--quiet", "-o", "-H", "newc"], cwd=root, input=names,
                       stdout=out, check=True)
    return archive

"""The emulated PC's kernel with the modules of the file systems under test: Debian's own kernel
package (the one the console suite boots), fetched with apt-get download and unpacked, never
installed. The package has no modules.dep (depmod makes it at install): busybox's depmod makes
it here, and only the modules the suite loads are kept, with the order to load them in."""
import glob
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "linux_console"))
import guest_image  # noqa: E402

# What the suite loads: the file systems, their code pages, loop devices, the 9p transport and
# the NFS client and server. Their dependencies come with them.
WANTED = [
    "vfat", "nls_cp437", "nls_ascii", "nls_utf8", "nls_iso8859-1", "loop", "crc32c_generic",
    "ext4", "virtio_pci", "9pnet_virtio", "9p", "nfsd", "nfsv3", "nfsv4",
]
ORDER_FILE = "load-order"


def _fetch(cache):
    cache.mkdir(parents=True, exist_ok=True)
    for old in cache.glob("*.deb"):
        old.unlink()
    fetch = ["apt-get", "download", guest_image.kernel_package()]
    if subprocess.run(fetch, cwd=cache, stdout=subprocess.DEVNULL).returncode != 0:
        # The package lists may be older than the archive (or missing): read them anew once.
        subprocess.run(["apt-get", "update"], check=True, stdout=subprocess.DEVNULL)
        fetch = ["apt-get", "download", guest_image.kernel_package()]
        subprocess.run(fetch, cwd=cache, check=True, stdout=subprocess.DEVNULL)
    return next(cache.glob("*.deb"))


def _dependencies(modules_dep):
    """Each module's name mapped to its path and the paths it needs, from modules.dep."""
    table = {}
    for line in modules_dep.read_text().splitlines():
        path, _, needs = line.partition(":")
        name = pathlib.PurePath(path).name.removesuffix(".ko").replace("-", "_")
        table[name] = (path, needs.split())
    return table


def load_order(table, wanted):
    """The module paths to insmod, every one after those it needs."""
    by_path = {path: needs for path, needs in table.values()}
    order = []

    def visit(path):
        if path in order:
            return
        for needed in by_path[path]:
            visit(needed)
        order.append(path)

    for name in wanted:
        visit(table[name.replace("-", "_")][0])
    return order


def kernel(cache):
    """(vmlinuz, modules folder, the module paths in load order), fetched on the first run."""
    kept = cache / "kept"
    found = sorted(glob.glob(str(kept / "vmlinuz-*")))
    if found and (kept / ORDER_FILE).exists():
        return (pathlib.Path(found[-1]), kept / "modules",
                (kept / ORDER_FILE).read_text().split())
    package = _fetch(cache)
    unpacked = cache / "unpacked.partial"
    shutil.rmtree(unpacked, ignore_errors=True)
    shutil.rmtree(kept, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", str(package), str(unpacked)], check=True)
    version = next((unpacked / "lib" / "modules").iterdir()).name
    subprocess.run(["busybox", "depmod", "-b", str(unpacked), version], check=True)
    modules = unpacked / "lib" / "modules" / version
    order = load_order(_dependencies(modules / "modules.dep"), WANTED)
    for path in order:
        target = kept / "modules" / path
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(modules / path, target)
    image = next((unpacked / "boot").glob("vmlinuz-*"))
    shutil.copy2(image, kept / image.name)
    (kept / ORDER_FILE).write_text("\n".join(order) + "\n")
    shutil.rmtree(unpacked)
    package.unlink()
    return kept / image.name, kept / "modules", order

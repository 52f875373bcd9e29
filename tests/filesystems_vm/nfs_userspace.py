"""The user-space half of the kernel's NFS server and client for the emulated PC: rpcbind,
rpc.mountd, exportfs, rpc.nfsd and mount.nfs with the libraries they load, taken from Debian's
packages (fetched with apt-get download and unpacked, never installed) and kept in a cache."""
import pathlib
import shutil
import subprocess

PACKAGES = ["rpcbind", "nfs-kernel-server", "nfs-common", "netbase", "libtirpc-common"]
PROGRAMS = ["sbin/rpcbind", "usr/sbin/rpc.mountd", "usr/sbin/exportfs", "usr/sbin/rpc.nfsd",
            "sbin/mount.nfs"]
# Files the programs read: the transports of the RPC library, the service and RPC numbers.
FILES = ["etc/netconfig", "etc/services", "etc/protocols", "etc/rpc"]
LIBRARY_FOLDERS = ["lib/x86_64-linux-gnu", "usr/lib/x86_64-linux-gnu", "lib64"]
DONE = "complete"


def _depends(names):
    """The packages that the named packages depend on (the first of alternatives)."""
    out = subprocess.run(["apt-cache", "depends", "--no-recommends", "--no-suggests",
                          "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances",
                          *names], check=True, capture_output=True, text=True).stdout
    found = set()
    alternative = False
    for line in out.splitlines():
        word = line.strip()
        kind, _, package = word.partition(": ")
        if kind.lstrip("|") in ("Depends", "PreDepends") and not alternative:
            if not package.startswith("<"):
                found.add(package.split(":")[0])
        alternative = kind.startswith("|")
    return found


def _packages():
    """The packages of the programs and every library package below them."""
    wanted = set(PACKAGES)
    fresh = set(PACKAGES)
    while fresh:
        found = {name for name in _depends(sorted(fresh)) if name.startswith("lib")}
        fresh = found - wanted
        wanted |= fresh
    return sorted(wanted)


def _fetch(cache):
    debs = cache / "debs"
    shutil.rmtree(debs, ignore_errors=True)
    debs.mkdir(parents=True)
    fetch = ["apt-get", "download", *_packages()]
    if subprocess.run(fetch, cwd=debs, stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["apt-get", "update"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["apt-get", "download", *_packages()], cwd=debs, check=True,
                       stdout=subprocess.DEVNULL)
    unpacked = cache / "unpacked"
    shutil.rmtree(unpacked, ignore_errors=True)
    for package in sorted(debs.glob("*.deb")):
        subprocess.run(["dpkg-deb", "-x", str(package), str(unpacked)], check=True)
    shutil.rmtree(debs)
    (cache / DONE).touch()
    return unpacked


def _needed(elf):
    out = subprocess.run(["readelf", "-d", str(elf)], check=True, capture_output=True,
                         text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def _interpreter(elf):
    out = subprocess.run(["readelf", "-l", str(elf)], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        if "program interpreter:" in line:
            return line.split(":", 1)[1].strip().rstrip("]")
    return None


def _library(unpacked, soname):
    for folder in LIBRARY_FOLDERS:
        path = unpacked / folder / soname
        if path.exists():
            return path.resolve()
    raise RuntimeError(f"no {soname} in the unpacked packages")


def install(cache, root):
    """Puts the programs, their libraries (in /lib/x86_64-linux-gnu) and files into root."""
    unpacked = cache / "unpacked" if (cache / DONE).exists() else _fetch(cache)
    libraries = root / "lib" / "x86_64-linux-gnu"
    libraries.mkdir(parents=True, exist_ok=True)
    pending = []
    for program in PROGRAMS:
        target = root / "bin" / pathlib.PurePath(program).name
        shutil.copy2(unpacked / program, target)
        pending.append(unpacked / program)
        interpreter = _interpreter(unpacked / program)
    copied = set()
    while pending:
        for soname in _needed(pending.pop()):
            if soname in copied:
                continue
            copied.add(soname)
            source = _library(unpacked, soname)
            shutil.copy2(source, libraries / soname)
            pending.append(source)
    loader = root / interpreter.lstrip("/")
    loader.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2((unpacked / interpreter.lstrip("/")).resolve(), loader)
    for name in FILES:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(unpacked / name, root / name)
    (root / "bin" / "mount.nfs4").symlink_to("mount.nfs")

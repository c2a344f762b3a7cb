#!/usr/bin/python3
"""The downloads are reproducible: a second checkout of the same tree, in
another folder and built later, makes the same bytes.

usage: reproducible_test.py --build BUILD_DIR deb
       reproducible_test.py --build BUILD_DIR --zip ZIP zip

deb: the .deb packed (cpack) from the built BUILD_DIR against the one packed
     from the second checkout.
zip: the Windows zip ZIP of BUILD_DIR (a MinGW-w64 cross build) against the
     one the second checkout's cross build makes.

The second checkout is a clone of the first's commit with the first's changes
and new files laid over it, so that both hold the same tree; it is configured
as BUILD_DIR is (build type, toolchain) but builds the program alone, without
the tests. Its folder's path is longer than the first's, so a path that
reaches the program shows. A difference names the files of the two that
differ.
"""

import argparse
import filecmp
import os
import re
import shutil
import sys
import tempfile
import zipfile

from install_test import Failure, check, run

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir))


def git(*args, cwd=SOURCE):
    return run(["git", "-C", cwd, *args])


def second_checkout(scratch):
    """The first checkout's tree, as a clone of its commit with its changes laid over it."""
    copy = os.path.join(scratch, "a-second-checkout-in-a-longer-folder", "udptester")
    commit = git("rev-parse", "HEAD").strip()
    run(["git", "clone", "-q", "--shared", "--no-checkout", SOURCE, copy])
    git("checkout", "-q", "--detach", commit, cwd=copy)
    changed = git("diff", "--name-only", "-z", "HEAD").split("\0")
    new = git("ls-files", "--others", "--exclude-standard", "-z").split("\0")
    for path in filter(None, changed + new):
        there = os.path.join(copy, path)
        if os.path.lexists(os.path.join(SOURCE, path)):
            os.makedirs(os.path.dirname(there), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, path), there)
        elif os.path.lexists(there):
            os.remove(there)
    return copy


def cache(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return dict(re.findall(r"^([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", f.read(), re.M))


def configure_like(build, copy, target):
    """Configures copy/build as BUILD_DIR is configured, without the tests, and builds target there."""
    settings = cache(build)
    out = os.path.join(copy, "build")
    cmd = ["cmake", "-S", copy, "-B", out, "-G", settings["CMAKE_GENERATOR"], "-DUDPTESTER_TESTS=OFF",
           f"-DCMAKE_BUILD_TYPE={settings['CMAKE_BUILD_TYPE']}"]
    if settings.get("CMAKE_TOOLCHAIN_FILE"):
        toolchain = os.path.relpath(settings["CMAKE_TOOLCHAIN_FILE"], SOURCE)
        check(not toolchain.startswith(os.pardir), f"toolchain {toolchain} lies outside the checkout")
        cmd.append(f"-DCMAKE_TOOLCHAIN_FILE={os.path.join(copy, toolchain)}")
    run(cmd)
    run(["cmake", "--build", out, "--target", target])
    return out


def differing_members(first, second, unpack):
    """The names of the members of two archives that differ, unpacked with unpack(archive, folder)."""
    scratch = tempfile.mkdtemp(prefix="udptester-differ-")
    try:
        a, b = os.path.join(scratch, "a"), os.path.join(scratch, "b")
        unpack(first, a)
        unpack(second, b)
        one, two = files_under(a), files_under(b)
        return sorted((one ^ two) | {n for n in one & two
                                     if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False)})
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def files_under(root):
    return {os.path.relpath(os.path.join(d, n), root) for d, _, names in os.walk(root) for n in names}


def unpack_deb(deb, folder):
    os.makedirs(os.path.join(folder, "DEBIAN"))
    run(["dpkg-deb", "-x", deb, folder])
    run(["dpkg-deb", "-e", deb, os.path.join(folder, "DEBIAN")])


def unpack_zip(path, folder):
    with zipfile.ZipFile(path) as z:
        z.extractall(folder)


def compare(first, second, unpack):
    with open(first, "rb") as a, open(second, "rb") as b:
        one, two = a.read(), b.read()
    if one == two:
        return
    at = next((i for i, (x, y) in enumerate(zip(one, two)) if x != y), min(len(one), len(two)))
    members = differing_members(first, second, unpack) or "none: only the archives' headers"
    raise Failure(f"{first} and {second} differ from byte {at} ({len(one)} and {len(two)} bytes); "
                  f"files that differ inside: {members}")


def pack_deb(build, out):
    run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", out], cwd=out)
    debs = [os.path.join(out, n) for n in os.listdir(out) if n.endswith(".deb")]
    check(len(debs) == 1, f"cpack made {debs} in {out}")
    return debs[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--zip", help="zip: the Windows zip of that build")
    parser.add_argument("what", choices=("deb", "zip"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    scratch = tempfile.mkdtemp(prefix=f"udptester-reproducible-{args.what}-")
    try:
        for name, package in (("git", "git"), ("cmake", "cmake")) + ((("dpkg-deb", "dpkg"),) if args.what == "deb" else ()):
            check(shutil.which(name), f"{name} is not installed (Debian package {package})")
        check(os.path.isdir(os.path.join(SOURCE, ".git")) or os.path.isfile(os.path.join(SOURCE, ".git")),
              f"{SOURCE} is not a git checkout")
        if args.what == "deb":
            first_out = os.path.join(scratch, "first")
            os.makedirs(first_out)
            first = pack_deb(build, first_out)
            first_program = os.path.join(build, "udptester")
        else:
            first = os.path.abspath(args.zip)
            first_program = first
        copy = second_checkout(scratch)
        if args.what == "deb":
            second_build = configure_like(build, copy, "udptester")
            second_out = os.path.join(scratch, "second")
            os.makedirs(second_out)
            second = pack_deb(second_build, second_out)
            second_program = os.path.join(second_build, "udptester")
        else:
            second_build = configure_like(build, copy, "windows_zip")
            second = os.path.join(second_build, "data", "windows", os.path.basename(first))
            second_program = second
        # Built at two times: a time that reached the download would show.
        check(abs(os.stat(second_program).st_mtime - os.stat(first_program).st_mtime) >= 1,
              "the two builds were made within the same second")
        compare(first, second, unpack_deb if args.what == "deb" else unpack_zip)
    except Failure as failure:
        print(f"FAILED {args.what}: {failure}", flush=True)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"PASSED {args.what}: {os.path.basename(first)} is the same from both checkouts", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

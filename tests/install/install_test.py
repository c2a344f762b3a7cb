#!/usr/bin/python3
"""Checks of what the build installs and packages.

usage: install_test.py --build BUILD_DIR files
       install_test.py --build BUILD_DIR [--lintian] deb

files: `cmake --install` into a scratch prefix lays out the program, its
       launcher entry, icons, AppStream metadata, manual pages (English and
       Korean), copyright file and changelog; Debian's desktop-file-validate,
       appstreamcli and dpkg-parsechangelog accept them, the copyright file
       is in Debian's machine-readable form with LICENSE's text, and the
       READMEs list the files installed.
deb:   cpack packs the existing build into a .deb with the libraries'
       packages and the Hangul font as dependencies (with --lintian: which
       lintian finds clean); unpacked into a scratch root (dpkg -x), the installed program
       starts under Xvfb with its icon and exits 0 when its window is closed
       (tests/e2e, scenario icon).
"""

import argparse
import configparser
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, os.pardir, os.pardir))
E2E_DRIVER = os.path.join(SOURCE, "tests", "e2e", "udptester_e2e.py")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

LAYOUT = {
    "bin/udptester",
    "share/applications/udptester.desktop",
    "share/metainfo/invalid.udptester.udptester.metainfo.xml",
    "share/man/man1/udptester.1",
    "share/man/ko/man1/udptester.1",
    "share/doc/udptester/copyright",
    "share/doc/udptester/changelog",
    "share/icons/hicolor/scalable/apps/udptester.svg",
} | {f"share/icons/hicolor/{n}x{n}/apps/udptester.png" for n in ICON_SIZES}

# The AppStream id, which names its metadata file, and the launcher that
# metadata starts: named after the program, as Qt names it to Wayland
# compositors (tests/qt/application_test.cpp).
APPSTREAM_ID = "invalid.udptester.udptester"
LAUNCHER = "udptester.desktop"
# What appstreamcli may note about the metadata, each with its reason. The
# project has no domain of its own: its id stands under the reserved
# top-level domain "invalid", which the validator does not know.
APPSTREAM_ACCEPTED = {"cid-maybe-not-rdns"}

DESKTOP_ENTRY = {
    "Type": "Application",
    "Exec": "udptester",
    "Icon": "udptester",
    "Categories": "Network;",
    "StartupWMClass": "udptester",
    "Terminal": "false",
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(cmd, **kwargs):
    done = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    check(done.returncode == 0,
          f"{' '.join(cmd)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def tool(name, package):
    check(shutil.which(name), f"{name} is not installed (Debian package {package}; scripts/setup.sh installs it)")


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        found |= {os.path.relpath(os.path.join(folder, n), root) for n in names}
    return found


def check_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    section = entry["Desktop Entry"]
    for key, value in DESKTOP_ENTRY.items():
        check(section.get(key) == value, f"{path}: {key}={section.get(key)!r}, expected {value!r}")
    for key in ("Name", "Name[ko]", "Comment", "Comment[ko]"):
        check(section.get(key), f"{path}: no {key}")
    check(re.search("[\uac00-\ud7a3]", section["Name[ko]"] + section["Comment[ko]"]),
          f"{path}: the Korean name and comment hold no Hangul")


def check_icons(prefix):
    for n in ICON_SIZES:
        png = os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/udptester.png")
        size = run(["identify", "-format", "%wx%h", png])
        check(size == f"{n}x{n}", f"{png} is {size}")


# The sections each manual page must have: the English one and the Korean
# one installed beside it.
MANUAL_SECTIONS = {
    "man1": ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXAMPLES", "SECURITY", "AUTHOR",
             "REPORTING BUGS"),
    "ko/man1": ("이름", "사용법", "설명", "옵션", "예", "보안", "저자", "버그 알리기"),
}


def check_manual(page, sections):
    done = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"))
    check(done.returncode == 0 and not done.stderr.strip(), f"man -l {page}: {done.stderr}")
    for section in sections:
        check(re.search(rf"^{section}$", done.stdout, re.M), f"{page} has no {section} section")
    check("CP949" in done.stdout, f"{page} does not say that text on the wire is CP949")
    # The examples' peers and the way to find what holds the port are commands a user types.
    for command in ("socat -t 1 - UDP:127.0.0.1:9999", "ncat -u -C 127.0.0.1 9999", "ss -ulpn 'sport = :9999'"):
        check(command in done.stdout, f"{page} does not show {command!r}")


def check_copyright(path):
    """Debian's machine-readable form: one Files paragraph for everything under the Expat
    (MIT) licence, whose text and copyright line are those of LICENSE."""
    with open(path, encoding="utf-8") as f:
        paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
    fields = []
    for paragraph in paragraphs:
        found = {}
        for line in paragraph.splitlines():
            if line.startswith(" "):
                found[key] += "\n" + line
            else:
                key, _, value = line.partition(":")
                found[key] = value.strip()
        fields.append(found)
    check(len(fields) == 3, f"{path}: {len(fields)} paragraphs, expected header, Files and License")
    header, files, licence = fields
    check(header.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
          f"{path}: Format {header.get('Format')!r}")
    check(header.get("Upstream-Name") == "udptester", f"{path}: Upstream-Name {header.get('Upstream-Name')!r}")
    with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
        text = f.read()
    holder = re.search(r"^Copyright \(c\) (.+)$", text, re.M)
    check(files.get("Files") == "*" and files.get("Copyright") == holder.group(1) and
          files.get("License") == "Expat", f"{path}: Files paragraph {files}")
    body = text[holder.end():].strip("\n")
    expected = "\n".join(" " + (line if line else ".") for line in body.splitlines())
    check(licence.get("License") == "Expat\n" + expected,
          f"{path}: the Expat licence's text is not that of LICENSE")


def check_readme_lists(layout):
    """The files each README tells a user to delete after `cmake --install --prefix ~/.local` are
    the files installed."""
    for name in ("README.md", "README.ko.md"):
        with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
            listed = set()
            for line in f:
                m = re.match(r"~/\.local/(\S+)", line)
                if m and "NxN" in m.group(1):
                    listed |= {m.group(1).replace("NxN", f"{n}x{n}") for n in ICON_SIZES}
                elif m:
                    listed.add(m.group(1))
        check(listed == layout, f"{name} lists {sorted(listed - layout)} that are not installed "
                                f"and leaves out {sorted(layout - listed)}")


def check_appstream(prefix):
    """The metadata names the installed launcher, is named after its id, and appstreamcli, pedantic, has
    nothing to say of it or of the installed tree but what APPSTREAM_ACCEPTED allows."""
    metainfo = os.path.join(prefix, f"share/metainfo/{APPSTREAM_ID}.metainfo.xml")
    component = ElementTree.parse(metainfo).getroot()
    check(component.findtext("id") == APPSTREAM_ID, f"{metainfo}: id {component.findtext('id')!r}")
    launchable = component.findtext("launchable[@type='desktop-id']")
    check(launchable == LAUNCHER and os.path.isfile(os.path.join(prefix, "share/applications", launchable)),
          f"{metainfo}: launchable {launchable!r}, expected the installed {LAUNCHER}")
    for cmd in (["validate", metainfo], ["validate-tree", prefix]):
        done = subprocess.run(["appstreamcli", cmd[0], "--pedantic", "--no-net", cmd[1]],
                              capture_output=True, text=True)
        notes = re.findall(r"^\s*([EWIP]): \S+:\s+(\S+)", done.stdout, re.M)
        found = [f"{kind}: {tag}" for kind, tag in notes if tag not in APPSTREAM_ACCEPTED]
        check(done.returncode == 0 and not found,
              f"appstreamcli {cmd[0]} ({done.returncode}): {found}\n{done.stdout}{done.stderr}")


def test_files(build, scratch):
    for name, package in (("desktop-file-validate", "desktop-file-utils"), ("appstreamcli", "appstream"),
                          ("identify", "imagemagick"), ("man", "man-db")):
        tool(name, package)
    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix])
    installed = files_under(prefix)
    check(installed == LAYOUT, f"installed files differ: missing {sorted(LAYOUT - installed)}, "
                               f"unexpected {sorted(installed - LAYOUT)}")
    check(os.access(os.path.join(prefix, "bin/udptester"), os.X_OK), "bin/udptester is not executable")
    entry = os.path.join(prefix, "share/applications", LAUNCHER)
    out = run(["desktop-file-validate", entry])
    check(not out.strip(), f"desktop-file-validate: {out}")
    check_desktop_entry(entry)
    check_appstream(prefix)
    check_icons(prefix)
    for folder, sections in MANUAL_SECTIONS.items():
        check_manual(os.path.join(prefix, "share/man", folder, "udptester.1"), sections)
    check_copyright(os.path.join(prefix, "share/doc/udptester/copyright"))
    check_readme_lists(installed)
    changelog = os.path.join(prefix, "share/doc/udptester/changelog")
    check(changelog_version(changelog) == project_version(build),
          f"the changelog's latest entry is {changelog_version(changelog)}, the project {project_version(build)}")


def check_lintian(deb):
    """Every error, warning, info and pedantic tag of lintian fails the package: none of them is set
    aside, not even those about Debian's archive, since none is raised."""
    done = subprocess.run(["lintian", "--pedantic", "--display-info", "--fail-on", "none",
                           "--tag-display-limit", "0", deb], capture_output=True, text=True)
    check(done.returncode == 0, f"lintian failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    tags = re.findall(r"^([A-Z]): \S+: (\S+)(.*)$", done.stdout, re.M)
    found = [f"{kind}: {tag}{rest}" for kind, tag, rest in tags if kind in "EWIP"]
    check(not found, "lintian: " + "; ".join(found))


def changelog_version(path):
    return run(["dpkg-parsechangelog", "-l", path, "--show-field", "Version"]).strip()


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", f.read(), re.M).group(1)


def control_field(deb, field):
    return run(["dpkg-deb", "--field", deb, field]).strip()


def test_deb(build, scratch, lintian):
    tools = [("cpack", "cmake"), ("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev"), ("file", "file")]
    for name, package in tools + ([("lintian", "lintian")] if lintian else []):
        tool(name, package)
    # Packs what the build folder already holds; nothing is built again.
    out = os.path.join(scratch, "package")
    run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", out], cwd=scratch)
    debs = glob.glob(os.path.join(out, "*.deb"))
    check(len(debs) == 1, f"cpack made {debs}")
    deb = debs[0]

    check(control_field(deb, "Package") == "udptester", "package name")
    depends = [d.split()[0] for d in control_field(deb, "Depends").split(", ")]
    for needed in ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "fonts-nanum-coding",
                   "qt6-translations-l10n"):
        check(needed in depends, f"Depends lacks {needed}: {depends}")
    check(re.fullmatch(r".+ <[^@<>\s]+@[^@<>\s]+>", control_field(deb, "Maintainer")), "no maintainer address")
    description = control_field(deb, "Description").splitlines()
    check(len(description) > 1 and "UDP" in description[0], f"description: {description}")
    if lintian:
        check_lintian(deb)
    else:
        print("lintian not asked: this build is not made with Debian's hardening flags", flush=True)

    root = os.path.join(scratch, "root")
    run(["dpkg", "-x", deb, root])
    check_copyright(os.path.join(root, "usr/share/doc/udptester/copyright"))
    for folder, sections in MANUAL_SECTIONS.items():
        page = os.path.join(root, "usr/share/man", folder, "udptester.1.gz")
        check(os.path.isfile(page), f"no compressed manual page in {folder}")
        check_manual(page, sections)
    changelog = os.path.join(scratch, "changelog")
    with gzip.open(os.path.join(root, "usr/share/doc/udptester/changelog.gz")) as packed, open(changelog, "wb") as f:
        f.write(packed.read())
    check(changelog_version(changelog) == control_field(deb, "Version"),
          f"the changelog's latest entry is {changelog_version(changelog)}, the package {control_field(deb, 'Version')}")
    binary = os.path.join(root, "usr/bin/udptester")
    # The packed program stands alone: no path back into the build folder.
    dynamic = run(["readelf", "--dynamic", binary])
    check("RUNPATH" not in dynamic and "RPATH" not in dynamic, f"{binary} keeps a library search path")
    done = subprocess.run([sys.executable, E2E_DRIVER, "--app", binary,
                           "--artifacts", os.path.join(build, "tests", "install", "failures"), "icon"])
    check(done.returncode == 0, f"the installed program failed its start-up run ({done.returncode})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--lintian", action="store_true", help="deb: lintian must find the package clean")
    parser.add_argument("check", choices=("files", "deb"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    scratch = tempfile.mkdtemp(prefix=f"udptester-{args.check}-")
    try:
        if args.check == "files":
            test_files(build, scratch)
        else:
            test_deb(build, scratch, args.lintian)
    except Failure as failure:
        print(f"FAILED {args.check}: {failure}", flush=True)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"PASSED {args.check}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The Windows download as a user gets it, read on Linux.

usage: package_test.py --zip udptester-VERSION-windows-ARCH.zip --exe udptester.exe
                       --license LICENSE --version VERSION

The zip holds exactly udptester.exe (the built program), LICENSE.txt (the
project's licence with CR LF line ends) and README.txt (Korean and English,
UTF-8 with a byte order mark, CR LF), in name order, of one date, with fixed
modes and no owner or other extra fields. The program is stripped: no debug
sections, no symbol table. Its version resource names the product, the file,
both versions, the company and the copyright of LICENSE, once in Korean
(0x0412) and once in English (0x0409), both in UTF-16 (1200), and lists both
translations; its fixed part gives the project's version.
"""

import argparse
import os
import re
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
from desktop import Failure, check  # noqa: E402

RT_VERSION = 16
RT_GROUP_ICON = 14
HANGUL = re.compile("[\uac00-\ud7a3]")
LANGUAGES = {0x0412: "Korean", 0x0409: "English"}
UNICODE = 1200
STRINGS = ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName", "ProductVersion")


class Pe:
    """The parts of a PE file the checks read: section headers, the COFF symbol table, resources."""

    def __init__(self, data):
        self.data = data
        check(data[:2] == b"MZ", "not a program file (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        check(data[pe:pe + 4] == b"PE\0\0", "no PE header")
        _, sections, _, self.symbol_table, self.symbols, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        check(magic in (0x10B, 0x20B), f"optional header magic {magic:#x}")
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            name = data[header:header + 8].rstrip(b"\0").decode("ascii", "replace")
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((name, rva, max(size, raw_size), raw))

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise Failure(f"address {rva:#x} lies in no section")

    def resources(self, kind):
        """{(name or id, language): bytes} of one resource type."""
        check(self.resource_rva, "the program has no resources")
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = {}
        for key, names in entries(0):
            if key != kind:
                continue
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, leaf in entries(languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    found[(name, language)] = self.data[self.offset(rva):self.offset(rva) + size]
        return found


def version_block(data, at=0):
    """One node of a version resource: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        node = version_block(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, value, children, end


def read_version(resource):
    key, fixed, children, _ = version_block(resource)
    check(key == "VS_VERSION_INFO", f"version resource key {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    check(signature == 0xFEEF04BD, "the version resource has no fixed part")

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    tables, translations = {}, []
    for name, _, blocks, _ in children:
        if name == "StringFileInfo":
            for table, _, values, _ in blocks:
                tables[table.lower()] = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in values}
        elif name == "VarFileInfo":
            for var, value, _, _ in blocks:
                if var == "Translation":
                    translations += [struct.unpack_from("<HH", value, i) for i in range(0, len(value), 4)]
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls), tables, translations


def check_program(exe, version, copyright):
    pe = Pe(exe)
    debug = [name for name, _, _, _ in pe.sections if name.startswith((".debug", "/"))]
    check(not debug, f"the program keeps debug sections {debug}")
    check(pe.symbol_table == 0 and pe.symbols == 0, f"the program keeps {pe.symbols} COFF symbols")
    check(any(name == "MAINICON" for name, _ in pe.resources(RT_GROUP_ICON)), "no MAINICON icon")

    versions = pe.resources(RT_VERSION)
    check(len(versions) == 1, f"version resources {sorted(versions)}")
    file_version, product_version, tables, translations = read_version(next(iter(versions.values())))
    numeric = ".".join((version.split(".") + ["0"] * 4)[:4])
    check(file_version == numeric and product_version == numeric,
          f"fixed versions {file_version} / {product_version}, expected {numeric}")
    check(sorted(translations) == sorted((language, UNICODE) for language in LANGUAGES),
          f"translations {translations}")
    for language, language_name in LANGUAGES.items():
        table = tables.get(f"{language:04x}{UNICODE:04x}")
        check(table is not None, f"no {language_name} string table: {sorted(tables)}")
        missing = [name for name in STRINGS if not table.get(name)]
        check(not missing, f"the {language_name} table lacks {missing}")
        check(table["FileVersion"] == version and table["ProductVersion"] == version,
              f"{language_name}: versions {table['FileVersion']!r} / {table['ProductVersion']!r}, expected {version!r}")
        check(table["LegalCopyright"] == copyright,
              f"{language_name}: LegalCopyright {table['LegalCopyright']!r}, LICENSE says {copyright!r}")
        check(copyright.endswith(" " + table["CompanyName"]),
              f"{language_name}: CompanyName {table['CompanyName']!r} is not the holder in {copyright!r}")
        for name in ("ProductName", "FileDescription"):
            check(bool(HANGUL.search(table[name])) == (language == 0x0412),
                  f"{language_name}: {name} {table[name]!r}")
    print(f"program: stripped, version {version}, {', '.join(LANGUAGES.values())} strings")


def check_text(name, data):
    check(b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n") and data.count(b"\r") == data.count(b"\r\n"),
          f"{name}: not CR LF line ends throughout")
    return data.decode("utf-8-sig").replace("\r\n", "\n")


def check_zip(path, exe, license_text, version):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        check(sorted(names) == ["LICENSE.txt", "README.txt", "udptester.exe"], f"{path} holds {names}")
        check(z.testzip() is None, f"{path} is damaged")
        # The same files make the same zip whoever packs them: one date, fixed modes, no owner.
        entries = z.infolist()
        check(names == sorted(names), f"{path}: entries not in name order: {names}")
        check(len({e.date_time for e in entries}) == 1, f"{path}: entries of several dates")
        for e in entries:
            mode = e.external_attr >> 16
            check(e.create_system == 3 and mode == (0o100755 if e.filename.endswith(".exe") else 0o100644),
                  f"{path}: {e.filename} has the mode {mode:o}")
            check(e.extra == b"", f"{path}: {e.filename} carries extra fields (an owner, times) {e.extra.hex()}")
        check(z.read("udptester.exe") == exe, "the zip's udptester.exe is not the built program")
        check(check_text("LICENSE.txt", z.read("LICENSE.txt")) == license_text, "LICENSE.txt is not LICENSE")
        readme_bytes = z.read("README.txt")
        check(readme_bytes.startswith(b"\xef\xbb\xbf"), "README.txt has no UTF-8 byte order mark")
        readme = check_text("README.txt", readme_bytes)
    check(HANGUL.search(readme) and "A small tool" in readme, "README.txt is not in Korean and English")
    # What a first user of the download asks: in both languages, how to type Korean, what holds the
    # port at "서버 실행 오류", why the title is Form1, what to choose at the firewall's and
    # SmartScreen's questions.
    for fact in ("127.0.0.1:9999", f"UDP Tester {version}", "delete", "지우", "LICENSE.txt",
                 "Typing Korean", "한글 입력", "한/영", "Han/Yeong", "Form1",
                 "netstat -ano -p udp | findstr :9999", "Firewall", "방화벽", "SmartScreen",
                 "Run anyway", "\"실행\"", "Security", "보안"):
        check(fact in readme, f"README.txt does not say {fact!r}")
    check(readme.count("netstat -ano -p udp") == 2, "README.txt does not show netstat in both languages")
    print(f"zip: {', '.join(names)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with open(args.exe, "rb") as f:
        exe = f.read()
    with open(args.license, encoding="utf-8") as f:
        license_text = f.read()
    copyright = next(line for line in license_text.splitlines() if line.startswith("Copyright "))
    try:
        check_program(exe, args.version, copyright)
        check_zip(args.zip, exe, license_text, args.version)
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print("PASSED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

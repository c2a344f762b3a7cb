#!/usr/bin/python3
"""Packs the Windows download: the given files, in name order, into one zip.

usage: PackZip.py ZIP EPOCH FILE...

Every entry is dated EPOCH (seconds since 1970, taken as UTC), marked as
made on Unix with the mode 0644 (0755 for a .exe) and carries no owner and
no extra fields, so that the same files make the same zip whoever packs
them, wherever and whenever.
"""

import os
import sys
import time
import zipfile


def main():
    out, epoch, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    # A zip's times go back no further than 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(out + ".part", "w") as z:
        for path in sorted(files, key=os.path.basename):
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
            entry.create_system = 3
            entry.external_attr = (0o100755 if path.endswith(".exe") else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

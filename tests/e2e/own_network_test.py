#!/usr/bin/python3
"""The fixed-port tests' own network: with UDP port 9999 held here, a command
run through cmake/own-network.sh still binds 127.0.0.1:9999, and its loopback
carries a datagram. Itself run through the launcher by ctest, it holds the
port only in a namespace of its own. Skipped (exit 77) where no namespace can
be made, as the launcher then runs tests in this machine's network.

usage: own_network_test.py LAUNCHER"""

import socket
import subprocess
import sys

PORT = 9999
INNER = r"""
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", %d))
s.settimeout(5)
s.sendto(b"own", ("127.0.0.1", %d))
assert s.recv(16) == b"own"
print("bound and looped back")
""" % (PORT, PORT)


def main():
    launcher = sys.argv[1]
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        print("no network namespace can be made here (it needs root): skipped")
        return 77
    held = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    held.bind(("0.0.0.0", PORT))
    done = subprocess.run([launcher, sys.executable, "-c", INNER], capture_output=True, text=True, timeout=60)
    sys.stdout.write(done.stdout)
    sys.stderr.write(done.stderr)
    if done.returncode != 0:
        print(f"FAILED: with port {PORT} held outside, the launched command ended with {done.returncode}")
        return 1
    print(f"passed: port {PORT} held outside, bound inside")
    return 0


if __name__ == "__main__":
    sys.exit(main())

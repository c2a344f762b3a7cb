"""Datagrams sent to a loopback port as fast as one thread can, for a bounded
time and count, while another thread counts the answers."""

import select
import socket
import threading
import time


class DatagramPour:
    def __init__(self, port, max_seconds=5.0, max_datagrams=5_000_000):
        self._port = port
        self._max_seconds = max_seconds
        self._max_datagrams = max_datagrams
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._socket.bind(("127.0.0.1", 0))
        self._stop = threading.Event()
        self.sent = 0
        self.answers = 0
        self._threads = [threading.Thread(target=self._send), threading.Thread(target=self._count)]
        for thread in self._threads:
            thread.start()

    def _send(self):
        until = time.monotonic() + self._max_seconds
        target = ("127.0.0.1", self._port)
        while not self._stop.is_set() and self.sent < self._max_datagrams:
            if self.sent % 256 == 0 and time.monotonic() > until:
                break
            try:
                self._socket.sendto(b"pour %08d\r\n" % self.sent, target)
            except OSError:
                pass  # refused while nobody listens
            self.sent += 1

    def _count(self):
        self._socket.setblocking(False)
        while not self._stop.is_set():
            if select.select([self._socket], [], [], 0.05)[0]:
                try:
                    while True:
                        self._socket.recv(8192)
                        self.answers += 1
                except (BlockingIOError, OSError):
                    pass

    def stop(self):
        self._stop.set()
        for thread in self._threads:
            thread.join()
        self._socket.close()

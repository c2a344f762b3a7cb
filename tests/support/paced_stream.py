"""A paced stream of datagrams to a loopback port: one every 1/rate seconds
on a fixed schedule, whether or not the answers keep up (as a device that
reports at a fixed rate would send them), each with a text of its own, while
another thread counts the answers. Shared by the Windows end-to-end test and
the benchmark.

The benchmark sends on the schedule alone and counts what was lost. A test
gives in_flight: the stream then never has more datagrams unanswered than
that, so a program that falls behind (a busy machine) is waited for instead
of overrun, and every datagram must be answered; how late the stream ran is
measured, not judged."""

import os
import select
import socket
import threading
import time

QUIET = 1.0  # after the last datagram, how long the answers may pause before the count is final
STALL_LIMIT = 30.0  # with in_flight: how long the stream waits for one answer before it gives up


def payload(index):
    return b"paced %08d\r\n" % index


class PacedStream:
    """`rate` None: a flood, as fast as the sender can, for `seconds`. `cpus`: the CPUs the sending and the
    counting thread run on (a set), else wherever the caller's threads may. `in_flight`: see above."""

    def __init__(self, port, rate, count, cpus=None, seconds=None, payload_of=None, in_flight=None):
        self.port, self.rate, self.count = port, rate, count
        self.cpus, self.seconds = cpus, seconds
        self.payload_of = payload_of or payload
        self.in_flight = in_flight
        self.sent = 0
        self.answers = 0
        self.late = 0  # datagrams sent more than a frame (16 ms) behind their schedule
        self.held = 0  # with in_flight: datagrams held back until an answer came
        self.stalled = False  # with in_flight: no answer came for STALL_LIMIT, and the rest was not sent
        self._answered = threading.Condition()
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._sock.bind(("127.0.0.1", 0))
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
        self._last_answer = time.monotonic()
        self._sending = threading.Thread(target=self._send)
        self._counting = threading.Thread(target=self._count)

    @property
    def last_payload(self):
        return self.payload_of(self.sent - 1)

    def run(self):
        """Sends the whole stream; returns once every answer came or none came for QUIET seconds."""
        self._done = threading.Event()
        self._counting.start()
        self._sending.start()
        self._sending.join()
        self._done.set()
        self._counting.join()
        self._sock.close()
        return self

    def _pin(self):
        if self.cpus:
            os.sched_setaffinity(0, self.cpus)  # this thread only

    def _room(self):
        """With in_flight, waits (bounded) until fewer than that many are unanswered."""
        if self.in_flight is None:
            return True
        with self._answered:
            if self.sent - self.answers < self.in_flight:
                return True
            self.held += 1
            if not self._answered.wait_for(lambda: self.sent - self.answers < self.in_flight, STALL_LIMIT):
                self.stalled = True
                return False
        return True

    def _send(self):
        self._pin()
        target = ("127.0.0.1", self.port)
        start = time.monotonic()
        if self.rate is None:
            end = start + self.seconds
            while time.monotonic() < end:
                for _ in range(64):
                    self._sock.sendto(self.payload_of(self.sent), target)
                    self.sent += 1
            return
        for i in range(self.count):
            if not self._room():
                return
            due = start + i / self.rate
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)  # the schedule itself, not a wait for anything
            elif now - due > 0.016:
                self.late += 1
            self._sock.sendto(self.payload_of(i), target)
            self.sent += 1

    def _count(self):
        self._pin()
        self._sock.setblocking(False)
        while True:
            finished = self._done.is_set()
            # Bounded on either side, the stream waits for its last answers as long as for any.
            quiet = QUIET if self.in_flight is None else STALL_LIMIT
            if finished and (self.answers >= self.sent or time.monotonic() - self._last_answer > quiet):
                return
            if select.select([self._sock], [], [], 0.05)[0]:
                try:
                    while True:
                        self._sock.recv(65536)
                        with self._answered:
                            self.answers += 1
                            self._answered.notify()
                        self._last_answer = time.monotonic()
                except (BlockingIOError, ConnectionRefusedError):
                    pass
            elif not finished:
                self._last_answer = time.monotonic()

#!/usr/bin/env python3
"""Clients that misbehave, for bench/serve_bench.sh: each case prints one
line of key=value figures.

  clients.py never-read PORT PID TARGET COUNT
      COUNT connections ask for TARGET and read nothing (a receive buffer of
      4 KiB) for 5 s; the server's peak resident memory (VmRSS of PID), how
      many got a 503, and a normal request from 127.0.0.2 meanwhile.
  clients.py idle PORT COUNT
      COUNT connections from 127.0.0.1 open and send nothing; then a normal
      request from 127.0.0.2: its status and time, and how many of the idle
      ones the server refused (503) or holds.
"""
import resource
import socket
import sys
import time

NORMAL = "/ean13/400638133393.png"


def request(target):
    return f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def normal_request(port, source="127.0.0.2"):
    """Status and milliseconds of a plain EAN-13 PNG from another address."""
    start = time.monotonic()
    s = socket.socket()
    s.settimeout(10)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(request(NORMAL))
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    status = int(head.split()[1]) if head.startswith(b"HTTP/1.1 ") else 0
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    s.close()
    return status, (time.monotonic() - start) * 1000


def raise_descriptors(count):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < count + 64:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 64), hard))


def never_read(port, pid, target, count):
    raise_descriptors(count)
    base = rss_kib(pid)
    sockets = []
    for _ in range(count):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.connect(("127.0.0.1", port))
        s.sendall(request(target))
        sockets.append(s)
    peak = base
    served = None
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        peak = max(peak, rss_kib(pid))
        if served is None and time.monotonic() > deadline - 3:
            served = normal_request(port)
        time.sleep(0.05)
    refused = 0
    for s in sockets:
        s.settimeout(1)
        try:
            if s.recv(12) == b"HTTP/1.1 503":
                refused += 1
        except OSError:
            pass
        s.close()
    print(f"clients={count} rss_before_mib={base / 1024:.0f} rss_peak_mib={peak / 1024:.0f} "
          f"refused_503={refused} other_status={served[0]} other_ms={served[1]:.1f}")


def idle(port, count):
    raise_descriptors(count)
    sockets = []
    for _ in range(count):
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        try:
            s.connect(("127.0.0.1", port))
        except OSError:
            s.close()
            continue
        sockets.append(s)
    time.sleep(1)  # the server's answers to those over the limit arrive
    status, ms = normal_request(port)
    refused = 0
    for s in sockets:
        s.setblocking(False)
        try:
            if s.recv(12) == b"HTTP/1.1 503":
                refused += 1
        except BlockingIOError:
            pass
        except OSError:
            refused += 1
    held = len(sockets) - refused
    for s in sockets:
        s.close()
    print(f"idle={count} held={held} refused_503={refused} other_status={status} other_ms={ms:.1f}")


def main():
    mode = sys.argv[1]
    if mode == "never-read":
        never_read(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5]))
    elif mode == "idle":
        idle(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

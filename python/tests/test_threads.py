"""Rendering from many threads at once: the same bytes as one thread makes,
and other Python threads run while a label is made and written."""
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import kivbcd

JOBS = [("ean13", "400638133393", {}), ("code128", "AB-1234-cdEF-5678-gh", {"rotate": 90}),
        ("ean128", "(01)09501101530003(10)ABC123", {"height": 120}), ("postnet", "12345", {}),
        ("codabar", "A40156B", {"check": True})]


def make(job):
    symbology, data, options = job
    label = kivbcd.render(symbology, data, **options)
    return label.to_png() + label.to_svg() + label.to_zpl()


def test_threads_render_the_same_bytes_as_one_thread():
    expected = [make(job) for job in JOBS]
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(make, JOBS * 40))
    assert results == expected * 40


def test_the_gil_is_released_while_rendering():
    # With a switch interval this long, a thread holding the GIL keeps it
    # until it lets go itself. The worker renders in a loop; the main thread
    # wakes from its sleep and needs the GIL to stop it. It gets the GIL
    # only if rendering or writing releases it, long before the loop ends.
    rounds = 20000
    stop = threading.Event()
    done = []

    def work():
        n = 0
        while n < rounds and not stop.is_set():
            kivbcd.render("code128", "AB-1234-cdEF-5678-gh", scale=4).to_png()
            n += 1
        done.append(n)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        stop.wait(0.05)
        stop.set()
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert done[0] < rounds

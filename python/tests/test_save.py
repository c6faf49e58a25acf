"""Label.save and Label.write(fp): what lands where a user points them, a
regular file (whole or not at all, its permissions kept), a symbolic link
(its target), a device or a FIFO (a stream through it), a file object."""
import errno
import io
import os
import stat
import subprocess
import sys
import textwrap
import threading
import tty

import pytest

import kivbcd


@pytest.fixture
def label():
    return kivbcd.render("code128", "AB-1234")


class Reader(threading.Thread):
    """Reads a file descriptor until `size` bytes have come or it ends."""

    def __init__(self, fd, size, opener=None):
        super().__init__(daemon=True)
        self.fd, self.size, self.opener, self.got = fd, size, opener, bytearray()

    def run(self):
        if self.opener is not None:
            self.fd = self.opener()
        while len(self.got) < self.size:
            chunk = os.read(self.fd, 65536)
            if not chunk:
                break
            self.got.extend(chunk)


def test_a_symlink_is_followed_and_the_mode_kept(tmp_path, label):
    target = tmp_path / "target.png"
    target.write_bytes(b"old")
    target.chmod(0o600)
    link = tmp_path / "link.png"
    link.symlink_to("target.png")
    label.save(link)
    assert link.is_symlink() and os.readlink(link) == "target.png"
    assert target.read_bytes() == label.to_png()
    assert stat.S_IMODE(target.stat().st_mode) == 0o600
    # A link whose target is not there yet: the target is made.
    (tmp_path / "dangling.svg").symlink_to("made.svg")
    label.save(tmp_path / "dangling.svg")
    assert (tmp_path / "made.svg").read_bytes() == label.to_svg()
    assert sorted(os.listdir(tmp_path)) == ["dangling.svg", "link.png", "made.svg", "target.png"]


@pytest.mark.skipif(not hasattr(os, "geteuid") or os.geteuid() != 0, reason="needs root")
def test_root_keeps_the_owner(tmp_path, label):
    # Where the writer may give the file away (root), the new file is the
    # old one's owner's, as writing in place would have left it.
    old = tmp_path / "theirs.png"
    old.write_bytes(b"old")
    os.chown(old, 4321, 4322)
    label.save(old)
    assert (old.stat().st_uid, old.stat().st_gid) == (4321, 4322)
    assert old.read_bytes() == label.to_png()


def test_a_new_file_takes_the_umask(tmp_path, label):
    old = os.umask(0o027)
    try:
        label.save(tmp_path / "new.pbm")
    finally:
        os.umask(old)
    assert stat.S_IMODE((tmp_path / "new.pbm").stat().st_mode) == 0o640


def test_a_fifo_is_written_as_a_stream(tmp_path, label):
    fifo = tmp_path / "job.zpl"
    os.mkfifo(fifo)
    job = label.to_zpl()
    # Each end's open waits for the other's: the reader opens its end in
    # the thread, the writer in save().
    fd = []
    reader = Reader(None, len(job), opener=lambda: fd.append(os.open(fifo, os.O_RDONLY)) or fd[0])
    reader.start()
    try:
        label.save(fifo)
        reader.join(10)
    finally:
        os.close(fd[0])
    assert bytes(reader.got) == job
    assert stat.S_ISFIFO(fifo.stat().st_mode)
    assert os.listdir(tmp_path) == ["job.zpl"]


def test_a_character_device_is_written_as_a_stream(label):
    # A pseudo-terminal is a character device anybody may open and read
    # back, as a printer at /dev/usb/lp0 would take the job; in raw mode
    # the bytes pass unchanged. Its folder (/dev/pts) takes no new files.
    master, slave = os.openpty()
    try:
        tty.setraw(slave)
        device = os.ttyname(slave)
        assert stat.S_ISCHR(os.stat(device).st_mode)
        for made_for, format in ((label, "zpl"), (kivbcd.render("code128", "AB-1234", printer="epl"), None)):
            job = made_for.write(format or "epl")
            reader = Reader(master, len(job))
            reader.start()
            # Without format= a name with no extension takes the printer the label was made for.
            made_for.save(device, format=format)
            reader.join(10)
            assert bytes(reader.got) == job
    finally:
        os.close(slave)
        os.close(master)


def test_names_up_to_the_systems_limit(tmp_path, label):
    limit = os.pathconf(tmp_path, "PC_NAME_MAX")
    longest = "x" * (limit - 4) + ".png"
    label.save(tmp_path / longest)
    assert (tmp_path / longest).read_bytes() == label.to_png()
    # One more character: the system's refusal, and nothing left behind.
    with pytest.raises(OSError, match="cannot write") as caught:
        label.save(tmp_path / ("x" + longest))
    assert caught.value.errno == errno.ENAMETOOLONG
    assert os.listdir(tmp_path) == [longest]


def test_a_failed_write_keeps_the_old_file(tmp_path, label):
    old = tmp_path / "a.png"
    old.write_bytes(b"old")
    with pytest.raises(kivbcd.OutputError):
        kivbcd.render("code128", "AB-1234", scale=64, width_index=20).save(old)
    with pytest.raises(IsADirectoryError, match="cannot write"):
        label.save(tmp_path, format="png")
    assert old.read_bytes() == b"old" and os.listdir(tmp_path) == ["a.png"]


def test_a_disk_that_fills_leaves_the_old_file(tmp_path):
    # A file size limit makes the write fail part way, as a full disk does
    # (EFBIG in place of ENOSPC), in a child so that the limit stays there.
    old = tmp_path / "a.svg"
    old.write_bytes(b"old")
    child = textwrap.dedent(f"""
        import errno, resource, signal, kivbcd
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
        label = kivbcd.render("code128", "AB-1234-cdEF-5678")
        assert len(label.to_svg()) > 1000
        try:
            label.save({str(old)!r})
        except OSError as error:
            assert error.errno == errno.EFBIG, error
            assert error.strerror.startswith("cannot write"), error
        else:
            raise SystemExit("saved past the limit")
    """)
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(kivbcd.__file__)))
    done = subprocess.run([sys.executable, "-c", child], env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert old.read_bytes() == b"old" and os.listdir(tmp_path) == ["a.svg"]


def test_file_objects(tmp_path, label):
    # As python-barcode's write(fp): the format from format=, else from the
    # file's name, else PNG.
    cases = [(io.BytesIO(), {}, label.to_png()), (io.BytesIO(), {"format": "pdf"}, label.to_pdf())]
    for buffer, options, expected in cases:
        assert label.write(buffer, **options) is None
        assert buffer.getvalue() == expected
        buffer = io.BytesIO()
        label.save(buffer, **options)
        assert buffer.getvalue() == expected
    with open(tmp_path / "f.svg", "wb") as file:
        label.write(file)
    assert (tmp_path / "f.svg").read_bytes() == label.to_svg()
    # A raw file that takes a few bytes a call gets them all.
    class Trickle(io.RawIOBase):
        def __init__(self):
            self.taken = bytearray()

        def writable(self):
            return True

        def write(self, data):
            self.taken.extend(bytes(data[:100]))
            return min(len(data), 100)

    trickle = Trickle()
    label.write(trickle, format="svg")
    assert bytes(trickle.taken) == label.to_svg()
    with pytest.raises(TypeError, match="binary mode"):
        label.write(io.StringIO())
    with pytest.raises(TypeError, match="not both"):
        label.write("png", format="svg")
    assert label.write("zpl") == label.write(format="zpl") == label.to_zpl()

"""python3 -m kivbcd: the kivbcd tool's own command line, run in this process
with Python's sys.stdin, sys.stdout and sys.stderr (what redirect_stdout and
pytest's capture replace)."""
import codecs
import sys

from . import _kivbcd


def _terminal(stream):
    """The file descriptor of a stream that is a terminal, else None: a
    terminal is written directly, so that the tool sees its width."""
    try:
        return stream.fileno() if stream.isatty() else None
    except (AttributeError, OSError, ValueError):
        return None


def _writer(stream):
    """Bytes to `stream`: through its binary buffer where it has one (a
    file, pytest's capture), else as UTF-8 text (io.StringIO), where bytes
    that are not text are a failed write."""
    buffer = getattr(stream, "buffer", None)
    if buffer is not None:
        return buffer.write
    decoder = codecs.getincrementaldecoder("utf-8")()
    return lambda data: stream.write(decoder.decode(data))


def _reader(stream):
    """read(n) -> bytes of `stream`, from its binary buffer or as UTF-8."""
    buffer = getattr(stream, "buffer", None)
    if buffer is not None:
        return lambda n: buffer.read1(n) if hasattr(buffer, "read1") else buffer.read(n)
    return lambda n: stream.read(n).encode("utf-8")


def main(argv=None) -> int:
    args = sys.argv[1:] if argv is None else list(argv)
    out, err = sys.stdout, sys.stderr
    out.flush()
    err.flush()
    streams = [_reader(sys.stdin)]
    for stream in (out, err):
        fd = _terminal(stream)
        streams.append(_writer(stream) if fd is None else fd)
    try:
        return _kivbcd.run_command_line(args, *streams)
    finally:
        for stream in (out, err):
            getattr(stream, "buffer", stream).flush()


if __name__ == "__main__":
    sys.exit(main())

"""python3 -m kivbcd: the kivbcd tool's own command line, run in this process."""
import sys

from . import _kivbcd


def main(argv=None) -> int:
    args = sys.argv[1:] if argv is None else list(argv)
    sys.stdout.flush()
    sys.stderr.flush()
    return _kivbcd.run_tool(["kivbcd", *args])


if __name__ == "__main__":
    sys.exit(main())

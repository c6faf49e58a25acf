"""python3 -m kivbcd runs the tool's own command line: the same files, the
same messages and exit statuses (1 for data, 2 for usage)."""
import os
import subprocess
import sys

import kivbcd

# The child imports the kivbcd under test, wherever it was found.
ENV = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(kivbcd.__file__)))


def run(*args, cwd):
    return subprocess.run([sys.executable, "-m", "kivbcd", *args], cwd=cwd, env=ENV,
                          capture_output=True)


def test_writes_the_file_the_library_makes(tmp_path):
    done = run("ean13", "400638133393", "--width-index", "2", "-o", "x.png", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "x.png").read_bytes() == kivbcd.render("ean13", "400638133393",
                                                              width_index=2).to_png()
    out = run("code128", "AB-1234", "--rotate", "90", "-o", "-", "--format", "svg", cwd=tmp_path)
    assert out.returncode == 0
    assert out.stdout == kivbcd.render("code128", "AB-1234", rotate=90).to_svg()


def test_data_and_usage_errors_write_nothing(tmp_path):
    bad = run("ean13", "4006381x3393", "-o", "x.png", cwd=tmp_path)
    assert bad.returncode == 1
    assert bad.stderr.decode().startswith("kivbcd: ean13: 'x' at position 8")
    usage = run("ean13", "400638133393", "--bogus", cwd=tmp_path)
    assert usage.returncode == 2
    assert usage.stderr.decode() == ("kivbcd: unknown option '--bogus'\n"
                                     "Try 'kivbcd --help' for more information.\n")
    assert list(tmp_path.iterdir()) == []


def test_list_and_version():
    listed = run("--list", cwd=None)
    assert listed.returncode == 0 and listed.stdout.decode() == kivbcd.list_symbologies()
    version = run("--version", cwd=None)
    assert kivbcd.__version__ in version.stdout.decode()

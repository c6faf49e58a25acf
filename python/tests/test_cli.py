"""python3 -m kivbcd runs the tool's own command line: the same files, the
same messages and exit statuses (1 for data, 2 for usage)."""
import contextlib
import io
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


# In this process, through Python's own sys.stdout, sys.stderr and sys.stdin:
# what redirect_stdout, pytest's capsys and a replaced sys.stdin give.
def test_in_process_text_through_sys_streams():
    from kivbcd.__main__ import main
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        assert main(["code128", "AB-1234", "-o", "-", "--format", "svg"]) == 0
        assert main(["--list"]) == 0
        assert main(["ean13", "4006381x3393", "-o", "-", "--format", "svg"]) == 1
    svg = kivbcd.render("code128", "AB-1234").to_svg().decode()
    assert out.getvalue() == svg + kivbcd.list_symbologies()
    assert err.getvalue().startswith("kivbcd: ean13: 'x' at position 8")
    # A picture is bytes: a stream of text alone cannot take them, which the
    # tool reports as any failed write (status 1).
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(err):
        assert main(["ean13", "400638133393", "-o", "-", "--format", "png"]) == 1
    assert "cannot write to standard output" in err.getvalue()


def test_in_process_bytes_through_sys_stdout_buffer(capsysbinary):
    from kivbcd.__main__ import main
    assert main(["ean13", "400638133393", "-o", "-", "--format", "png"]) == 0
    assert main(["ean13", "400638133393", "--bogus"]) == 2
    captured = capsysbinary.readouterr()
    assert captured.out == kivbcd.render("ean13", "400638133393").to_png()
    assert captured.err == (b"kivbcd: unknown option '--bogus'\n"
                            b"Try 'kivbcd --help' for more information.\n")


def test_in_process_batch_reads_sys_stdin(tmp_path, monkeypatch, capsys):
    from kivbcd.__main__ import main
    monkeypatch.setattr(sys, "stdin", io.StringIO("400638133393\n\n590123412345\n"))
    assert main(["ean13", "--batch", "-", "-o", str(tmp_path / "{n}.png")]) == 0
    assert sorted(p.name for p in tmp_path.iterdir()) == ["1.png", "3.png"]
    assert (tmp_path / "3.png").read_bytes() == kivbcd.render("ean13", "590123412345").to_png()
    assert capsys.readouterr().err == "kivbcd: standard input: 1 empty line skipped\n"

"""The contract cases (tests/contract/cases.tsv) through the Python package:
each row's verdict, kind, option and position, and for an accepted row the
bytes of the kivbcd tool's own command line (python -m kivbcd) for the same
request."""
import os
import re
import subprocess
import sys

import pytest

import kivbcd

CASES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "contract", "cases.tsv")
ENV = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(kivbcd.__file__)))
TABLE = {o["name"]: o for o in kivbcd.OPTIONS}
BY_KEYWORD = {o["keyword"]: o["name"] for o in kivbcd.OPTIONS}
ESCAPE = re.compile(r"\\(\\|t|n|0|x[0-9A-Fa-f]{2})")


def unescape(text):
    def one(m):
        e = m.group(1)
        return {"\\": "\\", "t": "\t", "n": "\n", "0": "\0"}.get(e) or chr(int(e[1:], 16))
    return ESCAPE.sub(one, text)


def read_cases():
    cases = []
    with open(CASES, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            symbology, data, options, fmt, verdict, kind, option, position = line.split("\t")
            pairs = [] if options == "-" else [p.split("=", 1) for p in options.split(";")]
            cases.append(dict(line=number, symbology=symbology, data=unescape(data),
                              options=[(n, unescape(v)) for n, v in pairs], format=fmt,
                              ok=verdict == "ok", kind=kind, option=option, position=int(position)))
    return cases


def typed(name, text):
    """The value as the table types it; text that is no such value stays text."""
    kind = TABLE[name]["type"] if name in TABLE else "choice"
    if kind == "flag" and text in ("1", "true", "0", "false"):
        return text in ("1", "true")
    if kind == "int" and re.fullmatch(r"[0-9]+", text):
        return int(text)
    if kind == "decimal" and re.fullmatch(r"[0-9]*\.?[0-9]+", text):
        return float(text)
    return text


def keyword(name):
    return TABLE[name]["keyword"] if name in TABLE else name.replace("-", "_")


CONTRACT = read_cases()


@pytest.mark.parametrize("case", CONTRACT, ids=[f"line{c['line']}" for c in CONTRACT])
def test_contract(case):
    options = {keyword(n): typed(n, v) for n, v in case["options"]}
    try:
        got = kivbcd.render(case["symbology"], case["data"], **options).write(case["format"])
        verdict = ("ok", "-", "-", 0)
    except TypeError as error:
        # A value the table's type cannot hold: the option is refused. An
        # unknown keyword is Python's own TypeError.
        named = next((k for k in options if str(error).startswith(k + " ")), None)
        unknown = "unexpected keyword argument" in str(error)
        assert named is not None or unknown, str(error)
        verdict = ("refused", "option", BY_KEYWORD.get(named, "-"), 0)
    except kivbcd.Error as error:
        kind = {kivbcd.DataError: "data", kivbcd.OptionError: "option",
                kivbcd.OutputError: "output"}[type(error)]
        position = getattr(error, "position", None) or 0
        assert "--" not in str(error), str(error)
        verdict = ("refused", kind, BY_KEYWORD.get(error.option, "-"), position)
    expected = ("ok" if case["ok"] else "refused", case["kind"], case["option"], case["position"])
    assert verdict == expected
    # A NUL cannot be passed in an argument: the service's test holds those
    # rows to the library's bytes.
    if not case["ok"] or "\0" in case["data"]:
        return
    # The same bytes as the tool's command line, typed options as text.
    args = [case["symbology"]] + [f"--{n}={v}" for n, v in case["options"]]
    tool = subprocess.run([sys.executable, "-m", "kivbcd", *args, "-o", "-", "--format", case["format"],
                           "--", case["data"]], env=ENV, capture_output=True)
    assert tool.returncode == 0, tool.stderr
    assert got == tool.stdout

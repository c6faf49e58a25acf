import importlib.machinery
import os
import sys

# The tests import the helper next to them, and kivbcd from where it is
# installed (the virtual environment), never from the source folder: run
# from python/ (`python3 -m pytest` puts the current folder first on the
# path), the folder kivbcd/ there would shadow the installed package, and
# without the built module in it the import fails as a circular import.
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, HERE)
BUILT_HERE = any(os.path.exists(os.path.join(SOURCE, "kivbcd", "_kivbcd" + suffix))
                 for suffix in importlib.machinery.EXTENSION_SUFFIXES)
if not BUILT_HERE:
    sys.path[:] = [p for p in sys.path if os.path.abspath(p or os.curdir) != SOURCE]
    if "kivbcd" not in sys.modules:
        try:
            import kivbcd  # noqa: F401
        except ModuleNotFoundError:
            raise ImportError(f"kivbcd is not installed for {sys.executable}: the tests run "
                              "against the installed package; build the wheel and install it "
                              "(README, Python)") from None

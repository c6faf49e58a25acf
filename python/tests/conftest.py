import os
import sys

# The tests import the helper next to them, and kivbcd from where it is
# installed (the virtual environment), never from the source folder.
sys.path.insert(0, os.path.dirname(__file__))

"""The package as installed: its metadata and licence, and the tests run
from the source folder (where kivbcd/ lies beside them without its module)."""
import os
import subprocess
import sys
from importlib import metadata

import pytest

import kivbcd

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@pytest.fixture
def distribution():
    try:
        return metadata.distribution("kivbcd")
    except metadata.PackageNotFoundError:
        pytest.skip("kivbcd is not installed as a distribution here")


def test_metadata_names_the_project_its_authors_and_licence(distribution):
    fields = distribution.metadata
    assert fields["Version"] == kivbcd.__version__
    assert fields["Home-page"].startswith("https://")
    assert fields["Author"] and fields["License"] == "MIT"
    licence = [f for f in distribution.files if f.name == "LICENSE" and "dist-info" in str(f)]
    assert len(licence) == 1
    assert licence[0].read_text().startswith("MIT License")


def test_pytest_from_the_source_folder_uses_the_installed_package():
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(kivbcd.__file__)))
    done = subprocess.run([sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-q",
                           "--collect-only", os.path.join("tests", "test_record.py")],
                          cwd=SOURCE, env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "circular import" not in done.stdout + done.stderr

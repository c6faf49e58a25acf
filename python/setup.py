"""Builds kivbcd._kivbcd with the project's own CMake build.

The extension is the label library, the core and the tool's command line
linked statically (python/CMakeLists.txt); CMake builds them with the flags
and the embedded OCR-B font that every other front end gets, and setuptools
only places the module in the wheel. The sources are the repository this
folder sits in, or in an sdist the copy of it in cpp/ (the core, the label
library, the tool and the CMake files, the step that builds the OCR-B font
into the library among them; no tests).

Besides Python, pybind11 and setuptools, a build needs CMake 3.20, a C++20
compiler and, as every build of the label library does, the Boost headers,
stb (libstb-dev), the OCR-B font file (fonts-ocr-b, or -DKIVBCD_OCRB_FONT=
in KIVBCD_CMAKE_ARGS) and DejaVu Sans Mono (fonts-dejavu-core, or
-DKIVBCD_SECOND_FONT=).

Environment:
  KIVBCD_CMAKE_ARGS     more arguments for the CMake configure step
                        (CI passes -DKIVBCD_WERROR=ON)
  CMAKE_BUILD_PARALLEL_LEVEL  jobs for the build (default: cores, at most 8)
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# In an unpacked sdist the C++ tree is cpp/; in the repository, the folder
# above this one.
ROOT = HERE / "cpp" if (HERE / "cpp" / "CMakeLists.txt").is_file() else HERE.parent

# What of ROOT a build of the module reads: everything under these but
# the tests (which a wheel's build leaves out: KIVBCD_BUILD_TESTS=OFF).
SOURCE_TREE = ["CMakeLists.txt", "LICENSE", "cmake", "include", "src", "label", "tools"]
LEFT_OUT = {"tests", "__pycache__"}


def version():
    header = (ROOT / "include" / "kivbcd.h").read_text()
    parts = [re.search(rf"#define KIVBCD_VERSION_{p} +(\d+)", header).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        out = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DKIVBCD_BUILD_PYTHON=ON",
            "-DKIVBCD_BUILD_TESTS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DKIVBCD_PYTHON_DIR={HERE}",
            f"-DKIVBCD_PYTHON_OUTPUT_DIR={out}",
        ] + shlex.split(os.environ.get("KIVBCD_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "kivbcd_python", "-j", jobs],
                       check=True)


class SdistWithSources(sdist):
    """The sdist with the C++ tree in cpp/, so that it builds on its own."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        target = Path(base_dir) / "cpp"
        for name in SOURCE_TREE:
            source = ROOT / name
            if source.is_dir():
                shutil.copytree(source, target / name,
                                ignore=lambda _, names: [n for n in names if n in LEFT_OUT])
            else:
                target.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source, target / name)


setup(
    version=version(),
    url="https://kivbcd.invalid/",
    ext_modules=[Extension("kivbcd._kivbcd", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "sdist": SdistWithSources},
    zip_safe=False,
)

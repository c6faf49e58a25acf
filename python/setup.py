"""Builds kivbcd._kivbcd with the project's own CMake build.

The extension is the label library, the core and the tool's command line
linked statically (python/CMakeLists.txt); CMake builds them with the flags
and the embedded OCR-B font that every other front end gets, and setuptools
only places the module in the wheel. The sources are the repository this
folder sits in.

Environment:
  KIVBCD_CMAKE_ARGS     more arguments for the CMake configure step
                        (CI passes -DKIVBCD_WERROR=ON)
  CMAKE_BUILD_PARALLEL_LEVEL  jobs for the build (default: cores, at most 8)
"""
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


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
            f"-DKIVBCD_PYTHON_OUTPUT_DIR={out}",
        ] + shlex.split(os.environ.get("KIVBCD_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "kivbcd_python", "-j", jobs],
                       check=True)


setup(
    version=version(),
    ext_modules=[Extension("kivbcd._kivbcd", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)

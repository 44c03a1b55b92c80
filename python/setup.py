"""Builds the extension veldrim._veldrim with the project's own CMake build.

pip runs this from python/ in the source tree (python3 -m pip install
--no-build-isolation ./python): CMake configures the whole tree in setuptools'
build folder for the interpreter that runs pip, builds libveldrim and the
extension (target veldrim_python), and the extension is copied to where
setuptools packs it. Needs CMake and a C++20 compiler (CXX chooses one), and the
interpreter's numpy and pybind11; nothing is fetched.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent.parent


def project_version():
    """The version of project() in the top CMakeLists.txt, the project's one version."""
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(veldrim VERSION ([0-9.]+)", text)
    if found is None:
        sys.exit("setup.py: no project(veldrim VERSION ...) in " + str(SOURCE / "CMakeLists.txt"))
    return found.group(1)


class CMakeBuild(build_ext):
    """build_ext for an extension that CMake builds."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", "-DVELDRIM_PYTHON=ON",
                     "-DVELDRIM_PYTHON_EXECUTABLE=" + sys.executable]
        if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "veldrim_python",
                        "--parallel", str(os.cpu_count() or 2)], check=True)
        built = build / "python" / "veldrim" / ("_veldrim" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    ext_modules=[Extension("veldrim._veldrim", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)

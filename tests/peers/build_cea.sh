#!/usr/bin/env bash
# Builds the NASA equilibrium program from the shared folder into build/peers/cea, out
# of the tree (the shared folder is read only). Exit 77: skipped, no source or compiler.
set -euo pipefail
shared=$1
build=$2
source_dir="$shared/peers/cea"
if [ ! -f "$source_dir/CMakeLists.txt" ]; then
  echo "SKIP: no peer source at $source_dir"
  exit 77
fi
if ! command -v gfortran >/dev/null 2>&1; then
  echo "SKIP: gfortran is not installed (scripts/ensure-dependencies installs it)"
  exit 77
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCEA_BUILD_TESTING=OFF -DCEA_ENABLE_BIND_C=OFF -DCEA_ENABLE_BIND_CXX=OFF \
    -DCEA_ENABLE_BIND_PYTHON=OFF -DCEA_ENABLE_BIND_MATLAB=OFF -DCEA_ENABLE_BIND_EXCEL=OFF \
    -DCMAKE_Fortran_COMPILER=gfortran \
    -DCMAKE_Fortran_FLAGS="-std=f2008 -fimplicit-none -ffree-line-length-none" >/dev/null
fi
cmake --build "$build" -j 4 >/dev/null
test -x "$build/source/cea"
echo "built $build/source/cea"

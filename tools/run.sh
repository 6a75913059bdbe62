#!/bin/sh
# Installs what is missing, builds in release mode and runs the main job.
set -eu
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing $RUN_PACKAGES
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESSORAN_TESTS=OFF -DTESSORAN_FUZZ=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
exec tools/main-job.sh build-release "$@"

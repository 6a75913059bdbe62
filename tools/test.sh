#!/bin/sh
# Installs what is missing, checks the changed lines' format and every include, builds
# everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -eu
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing $TEST_PACKAGES
ensure_test_locale
tools/check-format.sh
python3 tools/check-includes.py
# Line tables only (-g1): sanitizer reports still name files and lines, and the build is a
# quarter faster.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DTESSORAN_SANITIZE=ON -DTESSORAN_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$(nproc)"

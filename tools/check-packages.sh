#!/bin/sh
# Builds the Debian packages libtessoran, libtessoran-dev, tessoran and tarvex-form-filler with
# CPack into build-deb/packages/, shows their metadata and dependencies, runs lintian (no errors
# allowed), installs them with apt-get, tries the installed tool, manual page, desktop entry and
# library (the README's example built with CMake and with pkg-config against libtessoran-dev),
# and purges them again. Installs the Debian tools it needs; run as root. Not part of the test
# command, since it installs and removes system packages.
set -eu
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing $BUILD_PACKAGES dpkg-dev file lintian desktop-file-utils man-db

build=build-deb
out=$build/packages
packages="libtessoran libtessoran-dev tessoran tarvex-form-filler"

echo "== build (Release with Debian's hardening flags, installing under /usr)"
flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS)
flags="$flags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSORAN_TESTS=OFF -DTESSORAN_FUZZ=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build $build -j"$(nproc)" >$build/build.log 2>&1 || { tail -50 $build/build.log; exit 1; }
rm -rf "$out"
(cd $build && cpack -G DEB -B "$PWD/packages" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls -l "$out"

for deb in "$out"/*.deb; do
  echo "== dpkg -I $(basename "$deb")"
  dpkg -I "$deb"
  echo "   files:"
  dpkg -c "$deb" | awk '$1 !~ /^d/ {print "     " $6 ($7 ? " " $7 " " $8 : "")}'
done

echo "== lintian"
lintian --fail-on error "$out"/*.deb || {
  echo "lintian found errors"
  exit 1
}
echo "lintian: no errors"

purge() {
  echo "== apt-get purge"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $packages >/dev/null
  for p in $packages; do
    ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "still installed: $p"
  done
}
work=$(mktemp -d "${TMPDIR:-/tmp}/tessoran-packages-XXXXXX")
trap 'purge; rm -rf "$work"' EXIT

echo "== apt-get install ./$out/*.deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$out"/*.deb >/dev/null
dpkg-query -W -f='${Package} ${Version} ${Status}\n' $packages

echo "== tessoran --help"
tessoran --help
tessoran --version
QT_QPA_PLATFORM=offscreen tarvex-form-filler --version 2>/dev/null
echo "== manual pages and completion"
man -w tessoran tarvex-form-filler
ls /usr/share/bash-completion/completions/tessoran
echo "== desktop-file-validate"
desktop-file-validate /usr/share/applications/tarvex-form-filler.desktop && echo "tarvex-form-filler.desktop: valid"
grep '^application/pdf=.*tarvex-form-filler.desktop' /usr/share/applications/mimeinfo.cache

echo "== the README's example against libtessoran-dev"
# The C++ and CMake blocks of the README's section on using the library.
readme_block() {
  awk -v lang="$1" '/^## /{inside = ($0 == "## Use the library from C++")} inside && $0 == "```" lang {on = 1; next}
                    on && /^```/ {on = 0} on' README.md
}
mkdir "$work/with-cmake"
readme_block cpp >"$work/with-cmake/fill_form.cpp"
readme_block cmake >"$work/with-cmake/CMakeLists.txt"
cmake -S "$work/with-cmake" -B "$work/with-cmake/build" >/dev/null
cmake --build "$work/with-cmake/build" >/dev/null
c++ -std=c++20 "$work/with-cmake/fill_form.cpp" $(pkg-config --cflags --libs tessoran) -o "$work/fill_form-pkg-config"
echo "pkg-config --cflags --libs tessoran: $(pkg-config --cflags --libs tessoran)"
for exe in "$work/with-cmake/build/fill_form" "$work/fill_form-pkg-config"; do
  "$exe" samples/form.pdf "$work/filled.pdf" Name "Grüße aus Debian"
  value=$(tessoran fields "$work/filled.pdf" | awk '/^  title: Name$/ {f = 1} f && /^  value: / {sub(/^  value: /, ""); print; exit}')
  echo "$(basename "$exe"): ldd: $(ldd "$exe" | grep -o 'libtessoran[^ ]* => [^ ]*'); Name = $value"
  [ "$value" = "Grüße aus Debian" ] || { echo "the filled form holds the wrong value"; exit 1; }
done
echo "== all package checks passed"

# Debian packages the build, the tests and the main job need; sourced by run.sh and test.sh.
# The font libraries draw text in any script; the two font packages give fontconfig faces for
# Latin, Greek, Cyrillic, Arabic and Hebrew (DejaVu) and for Chinese and Japanese (Droid).
# Images are read with libjpeg-turbo, libpng, libtiff and stb; pages are rendered and their text
# read with poppler's C++ interface; printing goes through CUPS (a scheduler and Ghostscript for
# the printing and preview tests, zbar to read drawn barcodes back).
BUILD_PACKAGES="cmake make g++ pkg-config zlib1g-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libxml2-dev qt6-base-dev qt6-qpa-plugins libharfbuzz-dev libfreetype-dev libfontconfig-dev libfribidi-dev fonts-dejavu-core fonts-droid-fallback libjpeg-dev libpng-dev libtiff-dev libstb-dev libpoppler-cpp-dev libcups2-dev"
RUN_PACKAGES="$BUILD_PACKAGES"
TEST_PACKAGES="$BUILD_PACKAGES locales qpdf python3-pypdf python3-pycryptodome python3-pikepdf poppler-utils pdftk-java mupdf-tools desktop-file-utils man-db clang-format cups cups-bsd libgs10 zbar-tools python3-pil fonts-urw-base35"

install_missing() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
}

# The locale case of the number tests needs a comma-decimal locale.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen 2>/dev/null || true
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null 2>&1 || true
  fi
}

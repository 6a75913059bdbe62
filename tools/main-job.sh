#!/bin/sh
# The main job on an already built tree. With a display, starts Tarvex Form Filler on the given
# PDF file (the bundled sample form by default). Without one, shows what tessoran reads from
# the file (samples/sample.pdf by default) and writes it again as a complete file into a new
# temporary folder.
set -eu
build=$1
shift
window="$build/app/tarvex-form-filler"
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x "$window" ]; then
  file=${1:-samples/form.pdf}
  echo "== tarvex-form-filler $file"
  exec "$window" "$file"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "(no display: running the command-line job)"
else
  echo "(the window was not built, Qt 6 missing: running the command-line job)"
fi
file=${1:-samples/sample.pdf}
tool="$build/cli/tessoran"
echo "== tessoran info $file"
"$tool" info "$file"
out_dir=$(mktemp -d "${TMPDIR:-/tmp}/tessoran-XXXXXX")
out="$out_dir/$(basename "$file" .pdf)-saved.pdf"
echo "== tessoran save $file -o $out"
"$tool" save "$file" -o "$out"
echo "written: $out"
"$tool" info "$out"

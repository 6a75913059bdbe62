#!/bin/sh
# The main job on an already built tree. With a display, starts Tarvex Form Filler on the given
# PDF file (the bundled sample form by default). Without one, runs the command-line job: on the
# sample form it fills every kind of field with `tessoran fill`; on a given file it shows what
# tessoran reads and writes the document again. Results go to a new temporary folder.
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
tool="$build/cli/tessoran"
out_dir=$(mktemp -d "${TMPDIR:-/tmp}/tessoran-XXXXXX")
if [ $# -eq 0 ]; then
  file=samples/form.pdf
  out="$out_dir/form-filled.pdf"
  echo "== tessoran fill $file -o $out ..."
  "$tool" fill "$file" -o "$out" "Name=Erika Mustermann" "Address=$(printf '2 Long Road\rLakeside')" \
    "Subscribe=Off" "Size=Large" "Country=Italy" "Colours=b" "Note=$(printf "Gr\303\266\303\237e: 38")"
else
  file=$1
  echo "== tessoran info $file"
  "$tool" info "$file"
  out="$out_dir/$(basename "$file" .pdf)-saved.pdf"
  echo "== tessoran save $file -o $out"
  "$tool" save "$file" -o "$out"
fi
echo "== tessoran fields $out"
"$tool" fields "$out"
echo "written: $out"

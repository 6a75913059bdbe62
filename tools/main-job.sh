#!/bin/sh
# The main job on an already built tree: shows what tessoran reads from a PDF file and writes
# it again as a complete file into a new temporary folder.
set -eu
build=$1
shift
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

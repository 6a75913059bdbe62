#!/bin/sh
# The main job on an already built tree: re-serialises the objects of a PDF file.
set -eu
build=$1
shift
file=${1:-samples/objects-demo.pdf}
exec "$build/cli/tessoran-objects" "$file"

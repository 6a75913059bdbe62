#!/bin/sh
# Checks that the lines changed since the base follow .clang-format (older lines are left as
# they are). The base is $TESSORAN_FORMAT_BASE, else where this branch left main, else the
# previous commit. "tools/check-format.sh --fix" rewrites the changed lines instead.
set -eu
cd "$(dirname "$0")/.."
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing to compare"; exit 0
fi
if ! command -v git-clang-format >/dev/null 2>&1 && ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed" >&2; exit 1
fi
base="${TESSORAN_FORMAT_BASE:-}"
if [ -z "$base" ] && git rev-parse -q --verify main >/dev/null; then
  base=$(git merge-base HEAD main)
  [ "$base" = "$(git rev-parse HEAD)" ] && base=""
fi
if [ -z "$base" ]; then
  base=$(git rev-parse -q --verify HEAD~1) || { echo "check-format: no earlier commit"; exit 0; }
fi
if [ "${1:-}" = "--fix" ]; then
  exec git clang-format --extensions cpp,h "$base"
fi
# git clang-format's exit status does not tell (it is 0 either way): a diff in its output does.
out=$(git clang-format --diff --extensions cpp,h "$base" 2>&1)
if printf '%s\n' "$out" | grep -q '^diff --git'; then
  printf '%s\n' "$out"
  echo "check-format: the lines above differ from .clang-format; tools/check-format.sh --fix rewrites them" >&2
  exit 1
fi
echo "check-format: changed lines follow .clang-format"

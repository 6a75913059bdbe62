#!/bin/sh
# The whole-corpus sweeps behind the quick catalog checks of the test run: the readers of
# document actions, scripts and catalog settings over every corpus file (they must change
# nothing), and "tessoran attachments --extract" against pypdf on every corpus file (minutes).
#
# Usage: bench/catalog_sweep.sh BUILD_DIR [CORPUS_DIR]
set -e
build=${1:?usage: catalog_sweep.sh BUILD_DIR [CORPUS_DIR]}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
here=$(dirname "$0")
TESSORAN_CORPUS_SWEEP=full "$build/tests/facade/tessoran_catalog_tests" --gtest_filter='CatalogCorpusTest.*'
/usr/bin/python3 "$here/../tests/cli/check_cli_attachments.py" "$build/cli/tessoran" "$corpus" --all

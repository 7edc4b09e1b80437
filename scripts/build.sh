#!/usr/bin/env bash
# Configures and builds the Linux tree (program, cv1, simulator, tests) in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default

#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/setup.sh
echo "-- set-up and build took $((SECONDS - started))s"
started=$SECONDS
ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
echo "-- the tests took $((SECONDS - started))s"

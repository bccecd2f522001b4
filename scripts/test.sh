#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh --web
cmake --preset test
cmake --build --preset test
ctest --preset test

#!/usr/bin/env bash
# Installe les dépendances, construit, puis lance tous les tests (sans écran).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900
"$OLDPWD"/scripts/fuzz.sh --regression

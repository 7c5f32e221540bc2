#!/usr/bin/env bash
# Installe les dépendances, vérifie la mise en forme, construit, puis lance tous les tests (sans
# écran) : la suite, le rejeu des corpus de fuzzing, puis la suite encore sous AddressSanitizer +
# UBSan (build-asan/ ; VIVO_SANS_SANITIZERS=1 saute cette dernière étape).
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$PWD
debut=$(date +%s)
etape() { echo "== $1 ($(($(date +%s) - debut)) s depuis le début)"; }
scripts/install-deps.sh
etape "mise en forme"
scripts/mise-en-forme.sh --verifier
etape "construction"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
etape "tests"
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --timeout 900)
etape "rejeu des corpus de fuzzing"
"$racine"/scripts/fuzz.sh --regression
if [ "${VIVO_SANS_SANITIZERS:-0}" != 1 ]; then
  etape "suite sous AddressSanitizer + UBSan"
  "$racine"/scripts/test-sanitizers.sh
fi
etape "fin"

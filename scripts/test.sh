#!/usr/bin/env bash
# Installe les dépendances, vérifie la mise en forme, construit, puis lance tous les tests (sans
# écran) : la suite, le rejeu des corpus de fuzzing, puis la suite encore sous AddressSanitizer +
# UBSan (build-asan/, construit pendant la suite ; VIVO_SANS_SANITIZERS=1 saute cette étape).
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
# La suite attend surtout LibreOffice et les pseudo-terminaux : l'arbre des sanitizers se construit
# pendant ce temps, en priorité basse (la suite garde la main sur les deux cœurs).
if [ "${VIVO_SANS_SANITIZERS:-0}" != 1 ]; then
  journal_asan=${ASAN_BUILD_DIR:-build-asan}/construction.log
  mkdir -p "${ASAN_BUILD_DIR:-build-asan}"
  setsid nice -n 15 scripts/test-sanitizers.sh --construire >"$journal_asan" 2>&1 &
  construction_asan=$!
  trap 'kill -- -"$construction_asan" 2>/dev/null' EXIT
fi
etape "tests"
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --timeout 900)
etape "rejeu des corpus de fuzzing"
"$racine"/scripts/fuzz.sh --regression
if [ "${VIVO_SANS_SANITIZERS:-0}" != 1 ]; then
  etape "construction sous AddressSanitizer + UBSan (commencée avec les tests)"
  wait "$construction_asan" || { tail -n 60 "$journal_asan"; echo "construction sous sanitizers : échec ($journal_asan)"; exit 1; }
  trap - EXIT
  etape "suite sous AddressSanitizer + UBSan"
  "$racine"/scripts/test-sanitizers.sh
fi
etape "fin"

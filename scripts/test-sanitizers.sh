#!/usr/bin/env bash
# Construit les tests avec AddressSanitizer et UndefinedBehaviorSanitizer (gcc) dans build-asan/,
# puis lance toute la suite, fuites comprises (--construire : la construction seulement).
set -euo pipefail
cd "$(dirname "$0")/.."
RACINE=$PWD
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
SAN="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# -O1 -g1 : compilation presque aussi rapide qu'en -O0, tests bien plus rapides, lignes exactes.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVIVO_DOSSIERS="base;timing;link;workbooks;racecontrol;publication;controls;shell;app;tools" >/dev/null
# Les exécutables de test et ce qu'ils lancent, pas les mesures ni la galerie.
CIBLES=(tests_base tests_timing tests_link tests_workbooks tests_racecontrol tests_controls
        tests_shell_ui tests_chronometrage tests_classeurs_fenetres classeur_exemple
        simulateur_decodeur Vivozorozozuv Kelmor demo_automatique verifier_demo rejouer_journal
        tests_publication tests_publication_navigateur resultats_pdf tests_cycle_de_vie
        tests_composition_flux)
# La liste d'abord : grep -q fermerait le tuyau avant la fin (SIGPIPE, échec sous pipefail).
connues=$(cmake --build "$BUILD_DIR" --target help)
for c in tests_workbooks_lo tests_racecontrol_lo tests_classeurs_libreoffice tests_textes \
         tests_publication_classeur; do
  grep -q "^\.\.\. $c\$" <<<"$connues" && CIBLES+=("$c")
done
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target "${CIBLES[@]}"
[ "${1:-}" = --construire ] && exit 0

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$RACINE/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$RACINE/tests/sanitizers/ubsan.supp:print_stacktrace=1"
cd "$BUILD_DIR"
# Le paquet Debian ne se fait pas avec des binaires instrumentés : il reste à scripts/test.sh.
# Les variantes du cycle de vie par le pseudo-terminal et sur LibreOffice attendent surtout la
# ligne et le tableur : sous sanitizers, le cycle de vie en mémoire suffit au même code.
ctest --output-on-failure --timeout 900 -E '^(paquet|cycle_de_vie_terminal|cycle_de_vie_libreoffice)$'

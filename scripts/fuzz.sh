#!/usr/bin/env bash
# Construit les cibles de fuzzing (clang, libFuzzer) dans build-fuzz/ et lance chacune pendant
# le temps donné (60 s par défaut), à partir de son corpus de fuzz/corpus/.
#   scripts/fuzz.sh [secondes]   campagne ; le corpus grandi reste dans build-fuzz/corpus/
#   scripts/fuzz.sh --regression chaque cible sur son corpus enregistré seulement (quelques s)
set -euo pipefail
cd "$(dirname "$0")/.."
RACINE=$PWD
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
DUREE=${1:-60}
CIBLES=(fuzz_reception fuzz_passage fuzz_temps fuzz_nombres fuzz_setup fuzz_cellules fuzz_requete)
cmake -S . -B "$BUILD_DIR" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIVO_FUZZ=ON -DVIVO_DOSSIERS="base;timing;link;workbooks" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target fuzz_cibles
export UBSAN_OPTIONS=print_stacktrace=1
cd "$BUILD_DIR/fuzz"
echec=0
for c in "${CIBLES[@]}"; do
  graines="$RACINE/fuzz/corpus/${c#fuzz_}"
  if [ "$DUREE" = "--regression" ]; then
    "./$c" -runs=0 "$graines" >"$c.log" 2>&1 || { echo "$c : ÉCHEC"; tail -40 "$c.log"; echec=1; }
    continue
  fi
  mkdir -p "corpus/$c" "trouvailles/$c"
  "./$c" -max_total_time="$DUREE" -print_final_stats=1 -artifact_prefix="trouvailles/$c/" \
    "corpus/$c" "$graines" >"$c.log" 2>&1 || echec=1
  printf '%-16s %12s exécutions %s\n' "$c" \
    "$(sed -n 's/^stat::number_of_executed_units: *//p' "$c.log")" \
    "$(ls "trouvailles/$c" | head -3 | tr '\n' ' ')"
done
[ "$echec" -eq 0 ] || { echo "fuzzing : une cible a trouvé un défaut (journaux dans $BUILD_DIR/fuzz)"; exit 1; }

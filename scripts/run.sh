#!/usr/bin/env bash
# Installe ce qui manque, construit le programme et la bibliothèque qu'il charge (pas les tests
# ni les mesures), puis le lance.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

# Sans écran, le programme serait invisible : le dire tout de suite, avant toute construction.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Aucun écran n'est disponible pour afficher le programme : lancez plutôt scripts/demo.sh, qui le fait tourner seul sur un écran virtuel et laisse ses captures et ses classeurs." >&2
  exit 1
fi

scripts/install-deps.sh
debut=$(date +%s)
echo "Construction du programme et de Kelmor dans $BUILD_DIR/ (journal : $BUILD_DIR/construction.log)..."
mkdir -p "$BUILD_DIR"
if ! { cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" &&
       cmake --build "$BUILD_DIR" -j"$(nproc)" --target Vivozorozozuv Kelmor; } \
       >"$BUILD_DIR/construction.log" 2>&1; then
  tail -n 40 "$BUILD_DIR/construction.log" >&2
  echo "La construction a échoué : voir $BUILD_DIR/construction.log" >&2
  exit 1
fi
echo "Construit en $(($(date +%s) - debut)) s ; lancement de $BUILD_DIR/bin/Vivozorozozuv."
exec "$BUILD_DIR/bin/Vivozorozozuv" "$@"

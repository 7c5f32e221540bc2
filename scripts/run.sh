#!/usr/bin/env bash
# Installe les dépendances, construit et lance le programme (sous Xvfb s'il n'y a pas d'écran).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "${BUILD_DIR:-build}/bin/Vivozorozozuv" "$@"
fi
exec "${BUILD_DIR:-build}/bin/Vivozorozozuv" "$@"

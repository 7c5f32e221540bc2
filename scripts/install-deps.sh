#!/usr/bin/env bash
# Installe depuis les paquets Debian tout ce qu'il faut pour construire, lancer et tester.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PAQUETS=(
  cmake g++ make pkg-config dpkg-dev ccache
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  libreoffice-calc-nogui libreoffice-dev
  xvfb xauth socat
  clang libclang-rt-14-dev clang-format
  qt6-websockets-dev chromium poppler-utils
  gnumeric python3-xlrd
  libqrencode-dev zbar-tools fonts-noto-color-emoji fonts-symbola
  rsync openssh-client openssh-server python3
)
manquants=()
for p in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

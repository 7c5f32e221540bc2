#!/usr/bin/env bash
# Démarrages en série : le programme lancé N fois de suite (200 par défaut) sous un écran virtuel
# (Xvfb), puis N fois sans écran (offscreen), un pseudo-terminal (socat) lié comme ports/com1 à côté
# de l'exécutable. Chaque démarrage écrit le temps du lancement à la fenêtre principale peinte
# (VIVO_MESURE_DEMARRAGE) puis se termine par la fin polie. Le script compte les plantages (code de
# sortie, signal, core), les démarrages bloqués, et donne la médiane, le 90e centile et le maximum.
#   bench/demarrages.sh [N] [DOSSIER_DES_PROGRAMMES]    (build/bin par défaut ; build-asan/bin
#                                                        pour les démarrages sous AddressSanitizer)
# Un plantage laisse dans le dossier de travail (gardé) sa sortie d'erreur et, si gdb est là, la
# pile de son core.
set -uo pipefail
N=${1:-200}
BIN=$(realpath "${2:-$(dirname "$0")/../build/bin}")
[ -x "$BIN/Vivozorozozuv" ] || { echo "$BIN/Vivozorozozuv manque : scripts/build.sh d'abord" >&2; exit 2; }
for outil in Xvfb socat; do
  command -v "$outil" >/dev/null || { echo "$outil manque : scripts/install-deps.sh" >&2; exit 2; }
done

travail=$(mktemp -d /tmp/demarrages.XXXXXX)
# Le programme range Setup.ini et ports/ à côté de lui : une copie dans un dossier à lui.
cp "$BIN/Vivozorozozuv" "$travail/"
mkdir -p "$travail/ports"
socat pty,link="$travail/ports/com1",raw,echo=0 pty,raw,echo=0 2>"$travail/socat.log" &
pid_socat=$!
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$travail/affichage" \
  2>"$travail/xvfb.log" &
pid_xvfb=$!
fin() {
  kill "$pid_socat" "$pid_xvfb" 2>/dev/null
  wait "$pid_socat" "$pid_xvfb" 2>/dev/null
}
trap fin EXIT
for _ in $(seq 100); do
  [ -L "$travail/ports/com1" ] && [ -s "$travail/affichage" ] && break
  sleep 0.05
done
affichage=":$(head -1 "$travail/affichage")"
ulimit -c unlimited 2>/dev/null || true

echec=0
# serie MODE : N démarrages ; écrit les temps dans $travail/MODE.temps.
serie() {
  local mode=$1 plantages=0 bloques=0 i rc sortie
  : >"$travail/$mode.temps"
  for ((i = 1; i <= N; i++)); do
    local env_mode=(QT_QPA_PLATFORM=offscreen)
    [ "$mode" = xvfb ] && env_mode=(QT_QPA_PLATFORM=xcb DISPLAY="$affichage")
    rm -f "$travail"/core*
    # Un seul exemplaire par utilisateur : un programme lancé par ailleurs (un autre test) ferait
    # demander s'il faut le détruire ; on attend sa fin (une minute au plus).
    for _ in $(seq 600); do
      pgrep -x -u "$(id -u)" Vivozorozozuv >/dev/null || break
      sleep 0.1
    done
    sortie=$(cd "$travail" && env "${env_mode[@]}" VIVO_MESURE_DEMARRAGE="$EPOCHREALTIME" \
      timeout -k 5 30 ./Vivozorozozuv 2>"$travail/erreur.log")
    rc=$?
    local temps
    temps=$(sed -n 's/^Fenêtre principale montrée en \([0-9.]*\) ms$/\1/p' <<<"$sortie")
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      bloques=$((bloques + 1))
      cp "$travail/erreur.log" "$travail/$mode-bloque-$i.log"
    elif [ "$rc" -ne 0 ] || [ -z "$temps" ] || compgen -G "$travail/core*" >/dev/null; then
      plantages=$((plantages + 1))
      cp "$travail/erreur.log" "$travail/$mode-plantage-$i.log"
      echo "$mode, démarrage $i : code $rc$([ "$rc" -gt 128 ] && echo " (signal $((rc - 128)))")" >&2
      tail -5 "$travail/erreur.log" >&2
      for c in "$travail"/core*; do
        [ -f "$c" ] || continue
        mv "$c" "$travail/$mode-core-$i"
        command -v gdb >/dev/null &&
          gdb -batch -ex "thread apply all bt" "$travail/Vivozorozozuv" "$travail/$mode-core-$i" \
            >"$travail/$mode-pile-$i.txt" 2>&1
      done
    fi
    [ -n "$temps" ] && echo "$temps" >>"$travail/$mode.temps"
  done
  sort -n "$travail/$mode.temps" | awk -v mode="$mode" -v n="$N" -v p="$plantages" -v b="$bloques" '
    { t[NR] = $1 }
    END {
      m = NR ? t[int((NR + 1) / 2)] : 0; q = NR ? t[int((NR * 9 + 9) / 10)] : 0
      printf "%-9s %4d démarrages : %d plantages, %d bloqués ; fenêtre principale montrée en %.1f ms (médiane), %.1f ms (90e centile), %.1f ms (max)\n",
             mode, n, p, b, m, q, NR ? t[NR] : 0
    }'
  [ "$plantages" -eq 0 ] && [ "$bloques" -eq 0 ] || echec=1
}

echo "Démarrages en série (objectif : aucun plantage, fenêtre principale montrée en moins de 300 ms en médiane)"
serie xvfb
serie offscreen
if [ "$echec" -eq 0 ]; then
  rm -rf "$travail"
else
  echo "Journaux des démarrages en échec : $travail" >&2
fi
exit "$echec"

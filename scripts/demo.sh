#!/usr/bin/env bash
# Démonstration sans matériel : un décodeur simulé sur un pseudo-terminal lié comme ports/com1,
# quatre classeurs de course d'exemple dans un dossier de démonstration, puis le programme.
#   scripts/demo.sh           avec un écran : à vous de chronométrer les quatre courses
#   scripts/demo.sh --auto    (et sans écran) : la démonstration se déroule seule sur un écran
#                             virtuel, laisse ses captures et ses quatre classeurs enregistrés,
#                             et vérifie que leurs classements suivent les passages envoyés
# DEMO_DIR : le dossier de démonstration (demo/ par défaut) ; DUREE : secondes de passages (auto).
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$PWD
BUILD_DIR=${BUILD_DIR:-build}
DEMO_DIR=${DEMO_DIR:-$racine/demo}
mkdir -p "$DEMO_DIR"
DEMO_DIR=$(cd "$DEMO_DIR" && pwd)

auto=0
if [ "${1:-}" = "--auto" ] ||
   { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
  auto=1
fi

scripts/install-deps.sh
if [ $auto = 1 ]; then
  cibles=(Kelmor demo_automatique verifier_demo classeur_exemple)
else
  cibles=(Vivozorozozuv Kelmor simulateur_decodeur classeur_exemple)
fi
debut=$(date +%s)
echo "Construction de ${cibles[*]} dans $BUILD_DIR/ (journal : $BUILD_DIR/construction.log)..."
mkdir -p "$BUILD_DIR"
if ! { cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" &&
       cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${cibles[@]}"; } \
       >"$BUILD_DIR/construction.log" 2>&1; then
  tail -n 40 "$BUILD_DIR/construction.log" >&2
  echo "La construction a échoué : voir $BUILD_DIR/construction.log" >&2
  exit 1
fi
echo "Construit en $(($(date +%s) - debut)) s."
bin=$racine/$BUILD_DIR/bin
[ -d "$bin" ] || bin=$BUILD_DIR/bin

if [ $auto = 1 ]; then
  echo "Démonstration automatique sur un écran virtuel (environ trois minutes)..."
  tools/demo/derouler.sh "$bin" "$DEMO_DIR" "${DUREE:-60}"
  echo
  echo "Captures de chaque fenêtre : $DEMO_DIR/captures/"
  echo "Classeurs enregistrés      : $DEMO_DIR/course1.xls à course4.xls"
  echo "Déroulement (passages)     : $DEMO_DIR/deroulement.txt"
  echo "Résultats en direct        : $DEMO_DIR/captures/8-resultats-en-direct.png et 9-annonceur.png"
  echo "Résultats en PDF           : $DEMO_DIR/captures/resultats-course1.pdf à resultats-course4.pdf"
  exit 0
fi

# Avec un écran : quatre classeurs neufs, le décodeur simulé au bout de Com1, puis le programme.
# Le simulateur s'arrête (et retire son lien) quand le programme se ferme.
echo "Fabrication des quatre classeurs d'exemple dans $DEMO_DIR..."
tools/demo/classeurs.sh "$bin" "$DEMO_DIR"
mkdir -p "$bin/ports"
codes=$(for n in 1 2 3 4; do for i in $(seq 1 8); do printf '%06d,' $((n * 1000 + i)); done; done)
"$bin/simulateur_decodeur" --lien "$bin/ports/com1" --codes "${codes%,}" --tour 15 --ecart 2 \
  >"$DEMO_DIR/simulateur.log" 2>&1 &
simulateur=$!
trap 'kill $simulateur 2>/dev/null; wait $simulateur 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -L "$bin/ports/com1" ] && break; sleep 0.1; done
# Les résultats en direct sur ce poste, port 8080 (Publication.ini à côté du programme, gardé
# s'il existe : actif=non l'arrête, adresse=0.0.0.0 ouvre au réseau local).
if [ ! -f "$bin/Publication.ini" ]; then
  printf '[publication]\nactif=oui\nadresse=127.0.0.1\nport=8080\n' >"$bin/Publication.ini"
  echo "Publication des résultats activée : $bin/Publication.ini"
fi
port=$(sed -n 's/^port=//p' "$bin/Publication.ini")
adresse=$(sed -n 's/^adresse=//p' "$bin/Publication.ini")
[ "$adresse" = "0.0.0.0" ] && adresse=127.0.0.1
cat <<EOF

Le décodeur simulé écoute sur Com1 (journal : $DEMO_DIR/simulateur.log). Dans le programme :
  1. « Choix des épreuves » : choisissez $DEMO_DIR/course1.xls à course4.xls, puis Ok ;
  2. « Echange des données » : cochez les quatre courses, « Importation des concurrents depuis Excel » ;
  3. « Chronométrage » : pour chaque course, son bouton puis « Départ » ; les passages arrivent
     toutes les quinze secondes environ ; clic droit sur un concurrent pour corriger ses tours ;
  4. « Arrêt » enregistre chaque course dans son classeur.
Résultats en direct dans un navigateur : http://${adresse:-127.0.0.1}:${port:-8080}/
(clic droit sur le panneau de commande d'une course : ses résultats en PDF, la publication).
EOF
"$bin/Vivozorozozuv" "$@"

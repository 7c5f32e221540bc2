#!/usr/bin/env bash
# Les quatre classeurs neufs de la démonstration : tools/demo/classeurs.sh DOSSIER_DES_PROGRAMMES DOSSIER
# Chaque course a ses transpondeurs (001001 à 001008 pour la course 1, 002001... pour la 2), des
# tours de 100 m (tour minimum : 6 s à la vitesse moyenne par défaut) et 30 tours à faire.
set -euo pipefail
bin=$1
dossier=$2
mkdir -p "$dossier"
rm -f "$dossier"/course[1-4].xls "$dossier"/deroulement.txt
# La course 4 court au temps : 20 s de course, puis un tour ; elle attend l'arrêt de l'opérateur.
for n in 1 2 3 4; do
  arrivee=()
  [ "$n" = 4 ] && arrivee=(--arrivee "Temps 00:00:20 + 1 tour" --cloture Opérateur)
  "$bin/classeur_exemple" "$dossier/course$n.xls" 8 --premier-code $((n * 1000 + 1)) \
    --tours 20,10 --longueur 0.1 "${arrivee[@]}"
done

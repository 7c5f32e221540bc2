#!/usr/bin/env bash
# La démonstration automatique dans un dossier, programmes déjà construits :
#   tools/demo/derouler.sh DOSSIER_DES_PROGRAMMES DOSSIER_DE_DEMONSTRATION [DUREE] [ECART_DEPARTS]
# Fabrique les quatre classeurs, déroule la démonstration sur un écran virtuel (offscreen), puis
# rouvre les classeurs enregistrés et les confronte aux passages envoyés (code de sortie non nul
# s'ils ne les suivent pas).
set -euo pipefail
ici=$(dirname "$0")
bin=$1
dossier=$2
"$ici/classeurs.sh" "$bin" "$dossier"
# La publication des résultats de la démonstration : ce poste seulement, un port libre sauf
# PORT_PUBLICATION (le Publication.ini déjà là est gardé).
[ -f "$dossier/Publication.ini" ] ||
  printf '[publication]\nactif=oui\nadresse=127.0.0.1\nport=%s\n' "${PORT_PUBLICATION:-0}" \
    >"$dossier/Publication.ini"
QT_QPA_PLATFORM=offscreen "$bin/demo_automatique" --dossier "$dossier" --duree "${3:-60}" \
  --ecart-departs "${4:-10}"
echo "Vérification : les classeurs enregistrés sont rouverts et confrontés aux passages envoyés..."
"$bin/verifier_demo" --dossier "$dossier"

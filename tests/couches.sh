#!/usr/bin/env bash
# Règle des couches : un dossier n'inclut que lui-même et les dossiers qu'il a le droit de voir.
# Rend 1 et nomme chaque inclusion qui remonte.
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
declare -A permis=(
  [base]="base"
  [timing]="base timing"
  [link]="base timing link"
  [workbooks]="base timing workbooks"
  [racecontrol]="base timing link workbooks racecontrol"
  [publication]="base timing link workbooks racecontrol publication"
  [controls]="controls"
  [shell]="base timing link workbooks racecontrol publication controls shell"
  [app]="base timing link workbooks racecontrol publication controls shell app"
)
dossiers="base timing link workbooks racecontrol publication controls shell app tools tests bench"
fautes=0
for d in "${!permis[@]}"; do
  [ -d "$d" ] || continue
  while IFS= read -r ligne; do
    fichier=${ligne%%:*}
    cible=$(sed -E 's/.*#include "([^"/]+)\/.*/\1/' <<<"$ligne")
    case " $dossiers " in *" $cible "*) ;; *) continue ;; esac
    case " ${permis[$d]} " in
      *" $cible "*) ;;
      *) echo "$fichier : $d/ inclut $cible/ (${ligne#*:})"; fautes=$((fautes + 1)) ;;
    esac
  done < <(grep -rn -E '^\s*#\s*include\s+"[^"/]+/' "$d" --include='*.h' --include='*.cpp' --include='*.hpp')
done
if [ "$fautes" -gt 0 ]; then
  echo "$fautes inclusion(s) contre la règle des couches"
  exit 1
fi
echo "Couches : aucune inclusion ne remonte"

#!/usr/bin/env bash
# Le paquet Debian : construit par cpack, il contient le programme, Kelmor, rejouer_journal,
# resultats_pdf, l'entrée de menu et l'icône, dépend des paquets qu'il faut, et le programme qu'il
# installe démarre.
#   tests/paquet.sh DOSSIER_DE_CONSTRUCTION
set -euo pipefail
construction=$(cd "$1" && pwd)
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
echec() { echo "ÉCHEC : $*" >&2; exit 1; }

cmake --build "$construction" --target Vivozorozozuv Kelmor rejouer_journal resultats_pdf >/dev/null
(cd "$construction" && cpack -G DEB -B "$travail/sortie" >"$travail/cpack.log" 2>&1) ||
  { cat "$travail/cpack.log" >&2; echec "cpack n'a pas construit le paquet"; }
paquet=$(ls "$travail"/sortie/*.deb)
echo "paquet : $(basename "$paquet")"

contenu=$(dpkg-deb -c "$paquet" | awk '{print $6}')
for f in ./usr/bin/Vivozorozozuv ./usr/bin/rejouer_journal ./usr/bin/resultats_pdf \
         ./usr/lib/vivozorozozuv/libKelmor.so \
         ./usr/lib/vivozorozozuv/libKelmor.so.2 \
         ./usr/share/applications/vivozorozozuv.desktop \
         ./usr/share/icons/hicolor/scalable/apps/vivozorozozuv.svg; do
  grep -qxF "$f" <<<"$contenu" || echec "$f manque dans le paquet"
done
# Rien des tests, des mesures ni des outils de développement.
if grep -E 'tests_|bench_|simulateur|captures|classeur_exemple|/include/' <<<"$contenu"; then
  echec "le paquet contient des fichiers de développement"
fi

depends=$(dpkg-deb -f "$paquet" Depends)
echo "dépendances : $depends"
noms=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for d in libqt6widgets6 libqt6serialport6 libqt6core6 libreoffice-calc-nogui \
         qt6-translations-l10n libc6 libstdc++6; do
  grep -qxF "$d" <<<"$noms" || echec "la dépendance $d manque"
done
grep -qE 'gtest|benchmark|-dev( |,|$)' <<<"$depends" && echec "dépendance de développement"

dpkg-deb -x "$paquet" "$travail/racine"
grep -qx 'Exec=Vivozorozozuv' "$travail/racine/usr/share/applications/vivozorozozuv.desktop" ||
  echec "l'entrée de menu ne lance pas Vivozorozozuv"
# Le programme installé trouve toutes ses bibliothèques (Kelmor par son chemin relatif).
# (Sorties gardées dans des variables : grep -q qui sort tôt ferait échouer un tube sous pipefail.)
liens=$(ldd "$travail/racine/usr/bin/Vivozorozozuv")
if grep 'not found' <<<"$liens"; then
  echec "bibliothèques introuvables pour le programme installé"
fi
liensOutil=$(ldd "$travail/racine/usr/bin/rejouer_journal")
if grep 'not found' <<<"$liensOutil"; then
  echec "bibliothèques introuvables pour rejouer_journal"
fi
"$travail/racine/usr/bin/rejouer_journal" --help | grep -q DEPUIS ||
  echec "rejouer_journal installé ne démarre pas"
aideResultats=$("$travail/racine/usr/bin/resultats_pdf" --help)
grep -q CLASSEUR <<<"$aideResultats" || echec "resultats_pdf installé ne démarre pas"
grep -qF "libKelmor.so.2 => $travail/racine/usr/" <<<"$liens" ||
  echec "le programme installé ne charge pas la Kelmor du paquet"

# Il démarre et attend l'opérateur (sans écran réel) : toujours en marche au bout de 5 s, arrêté
# alors par timeout (124, ou 137 s'il a fallu le tuer).
set +e
HOME="$travail/maison" QT_QPA_PLATFORM=offscreen timeout -k 5 5 \
  "$travail/racine/usr/bin/Vivozorozozuv" >"$travail/programme.log" 2>&1
code=$?
set -e
[ "$code" -eq 124 ] || [ "$code" -eq 137 ] ||
  { cat "$travail/programme.log" >&2; echec "le programme installé s'est arrêté (code $code)"; }
echo "paquet conforme"

#!/usr/bin/env bash
# Mise en forme du C++ selon .clang-format, sur tous les fichiers suivis par git.
#   scripts/mise-en-forme.sh             reformate sur place
#   scripts/mise-en-forme.sh --verifier  ne change rien ; échoue en nommant les fichiers à reprendre
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--verifier" ]; then
  if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>/tmp/mise-en-forme.$$; then
    grep -o '^[^:]*\.\(cpp\|h\):' /tmp/mise-en-forme.$$ | sort -u | sed 's/:$//; s/^/  à reformater : /'
    rm -f /tmp/mise-en-forme.$$
    echo "Mise en forme : lancez scripts/mise-en-forme.sh puis relisez le changement." >&2
    exit 1
  fi
  rm -f /tmp/mise-en-forme.$$
else
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
fi

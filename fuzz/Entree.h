#pragma once
// Outils communs des cibles : découpe des octets du fuzzer en textes et nombres, arrêt net
// quand une propriété tombe (libFuzzer garde alors l'entrée).
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

// Texte Latin-1 (un octet par caractère, comme la ligne série et les classeurs .xls).
inline QString TexteLatin1(FuzzedDataProvider& d, size_t max = 64) {
    const std::string s = d.ConsumeRandomLengthString(max);
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Texte choisi dans une liste de formes valides ou arbitraire : les formes valides mènent plus
// loin dans le code que des octets au hasard.
template <size_t N>
inline QString TexteOuForme(FuzzedDataProvider& d, const char* const (&formes)[N]) {
    if (d.ConsumeBool())
        return QString::fromLatin1(formes[d.ConsumeIntegralInRange<size_t>(0, N - 1)]);
    return TexteLatin1(d, 24);
}

[[noreturn]] inline void Echec(const char* quoi, const QString& detail = {}) {
    std::fprintf(stderr, "PROPRIÉTÉ FAUSSE : %s %s\n", quoi, qPrintable(detail));
    std::abort();
}

#pragma once
// Ce que nous écrivons, relu par des lecteurs que nous n'avons pas écrits : python3-xlrd et
// ssconvert (gnumeric) pour les .xls, pdftotext pour les PDF ; et l'empreinte d'un fichier, pour
// dire qu'une action refusée l'a laissé identique octet pour octet.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Les lignes d'une feuille lues par xlrd, cellules séparées par des tabulations ; un nombre entier
// sans ".0". Vide quand xlrd ne lit pas le fichier (l'erreur part sur la sortie d'erreur du test).
inline QStringList LignesXlrd(const QString& chemin, const QString& feuille) {
    static const char* const script = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_name(sys.argv[2])
def texte(v):
    if isinstance(v, float):
        return str(int(v)) if v == int(v) else repr(v)
    return str(v)
for r in range(s.nrows):
    sys.stdout.write("\t".join(texte(v) for v in s.row_values(r)).rstrip("\t") + "\n")
)";
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Le python3 du système : celui qui a python3-xlrd.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(script), chemin, feuille});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QStringList lignes = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
    return lignes;
}

// Les cellules d'une feuille converties en CSV par ssconvert (gnumeric).
inline QString CsvSsconvert(const QString& chemin, const QString& feuille, const QString& dossier) {
    const QString sortie = dossier + QStringLiteral("/ssconvert-%1.csv").arg(feuille);
    QFile::remove(sortie);
    QProcess p;
    p.start(QStringLiteral("ssconvert"),
            {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"),
             QStringLiteral("--export-options=sheet=") + feuille, chemin, sortie});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QFile f(sortie);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Le texte d'un PDF selon pdftotext (mise en page gardée).
inline QString TextePdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QByteArray Empreinte(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

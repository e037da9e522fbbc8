#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The attachment entries of a comparable and their files. The comparable's ALLEGATI holds one line per entry,
// "description TAB number", lines joined by CR LF; an entry's files are named "$MCA$" + the comparable's id +
// the entry's number (each padded to three digits) + "-" + an optional stamp marker + the file's own name.

struct VoceAllegatoMCA {
    QString cDescrizione;
    int nNumero = 0;
};

QList<VoceAllegatoMCA> LeggiVociAllegatiMCA(const QString &cAllegati);
QString ScriviVociAllegatiMCA(const QList<VoceAllegatoMCA> &voci);
// The number of a new entry: the first from the count + 1 upward that no entry uses.
int NuovoNumeroVoceMCA(const QList<VoceAllegatoMCA> &voci);

// "$MCA$007002"; the key of the entry's files is it + "-".
QString PrefissoAllegatoMCA(qint64 nIdMCA, int nVoce);
QString ChiaveAllegatoMCA(qint64 nIdMCA, int nVoce);
// The entry's files in the folder, full paths, matched by the whole key up to its "-".
QStringList FileVoceMCA(const QString &cArchivioPath, qint64 nIdMCA, int nVoce);
// The files of every entry of cAllegati of comparable nIdDa in cDa copied into cA under comparable nIdA, never
// over an existing file. The files written; throws ValtorError when one cannot be copied (none of them kept).
QStringList CopiaFileAllegatiMCA(
    const QString &cDa, qint64 nIdDa, const QString &cA, qint64 nIdA, const QString &cAllegati);
// Copies a file into the folder as a file of the entry, never over an existing one; a picture becomes a one-page
// PDF of the same name. The stored path, empty when nothing was stored.
QString MemorizzaAllegatoMCA(const QString &cFile, const QString &cArchivioPath, qint64 nIdMCA, int nVoce);

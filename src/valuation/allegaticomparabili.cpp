/*
 * Links the entries of a comparable's attachment list to files in an archive folder through the
 * file names alone. The list is text, one entry per line with a description and a number; a key
 * built from the comparable's id and that number begins the name of each of the entry's files.
 * Storing, finding and copying files all go through this key, so a change to its format would
 * leave files already stored unfound.
 */
#include "valuation/allegaticomparabili.h"

#include "common/pdf_immagini.h"
#include "platform/core/valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Pads to at least three digits and never cuts: 7 gives "007", 1234 stays "1234".
QString tre(qint64 n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

QList<VoceAllegatoMCA> LeggiVociAllegatiMCA(const QString &cAllegati)
{
    QList<VoceAllegatoMCA> voci;
    // Empty text gives an empty list. A line without a tab, or with a number that does not parse,
    // gets number 0.
    for (const QString &riga : cAllegati.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList celle = riga.split(u'\t');
        VoceAllegatoMCA v;
        v.cDescrizione = celle.value(0);
        v.nNumero = celle.value(1).trimmed().toInt();
        voci << v;
    }
    return voci;
}

QString ScriviVociAllegatiMCA(const QList<VoceAllegatoMCA> &voci)
{
    QStringList righe;
    for (const VoceAllegatoMCA &v : voci)
        righe << v.cDescrizione + u'\t' + QString::number(v.nNumero);
    return righe.join(QStringLiteral("\r\n"));
}

int NuovoNumeroVoceMCA(const QList<VoceAllegatoMCA> &voci)
{
    // Starting at the count plus one passes over gaps: with 1 and 3 in use it tries 3, then
    // returns 4.
    for (int n = int(voci.size()) + 1;; ++n) {
        if (std::none_of(voci.begin(), voci.end(), [n](const VoceAllegatoMCA &v) { return v.nNumero == n; }))
            return n;
    }
}

QString PrefissoAllegatoMCA(qint64 nIdMCA, int nVoce)
{
    return QStringLiteral("$MCA$") + tre(nIdMCA) + tre(nVoce);
}

QString ChiaveAllegatoMCA(qint64 nIdMCA, int nVoce)
{
    // The dash closes the number: without it, the key of entry 100 would also match the files of
    // entry 1000.
    return PrefissoAllegatoMCA(nIdMCA, nVoce) + u'-';
}

QStringList FileVoceMCA(const QString &cArchivioPath, qint64 nIdMCA, int nVoce)
{
    const QDir cartella(cArchivioPath);
    const QString cChiave = ChiaveAllegatoMCA(nIdMCA, nVoce);
    QStringList l;
    for (const QString &cNome : cartella.entryList(QDir::Files, QDir::Name)) {
        if (cNome.startsWith(cChiave))
            l << cartella.filePath(cNome);
    }
    return l;
}

QStringList CopiaFileAllegatiMCA(
    const QString &cDa, qint64 nIdDa, const QString &cA, qint64 nIdA, const QString &cAllegati)
{
    QStringList scritti;
    for (const VoceAllegatoMCA &v : LeggiVociAllegatiMCA(cAllegati)) {
        const QString cVecchia = ChiaveAllegatoMCA(nIdDa, v.nNumero);
        for (const QString &cFile : FileVoceMCA(cDa, nIdDa, v.nNumero)) {
            // Only the id part changes: from 12 to 15, "$MCA$012003-a.PDF" becomes
            // "$MCA$015003-a.PDF". Entry numbers stay, so the same list text suits the copy.
            const QString cDestinazione = QDir(cA).filePath(
                ChiaveAllegatoMCA(nIdA, v.nNumero) + QFileInfo(cFile).fileName().mid(cVecchia.size()));
            // A file already there is kept and left out of the result, so the rollback below
            // cannot delete it.
            if (QFileInfo::exists(cDestinazione))
                continue;
            if (!QFile::copy(cFile, cDestinazione)) {
                QFile::remove(cDestinazione);
                for (const QString &f : std::as_const(scritti))
                    QFile::remove(f);
                throw ValtorError(QStringLiteral("Impossibile copiare l'allegato \"%1\" del comparabile.")
                                      .arg(QFileInfo(cFile).fileName()));
            }
            // QFile::copy carries over the source's permissions, so a read-only source would give
            // a read-only copy.
            QFile::setPermissions(cDestinazione, QFile::ReadOwner | QFile::WriteOwner);
            scritti << cDestinazione;
        }
    }
    return scritti;
}

QString MemorizzaAllegatoMCA(const QString &cFile, const QString &cArchivioPath, qint64 nIdMCA, int nVoce)
{
    const QFileInfo origine(cFile);
    const QString cDestinazione = QDir(cArchivioPath).filePath(ChiaveAllegatoMCA(nIdMCA, nVoce) + origine.fileName());
    if (QFile::exists(cDestinazione) || !QFile::copy(cFile, cDestinazione))
        return QString();
    QFile::setPermissions(cDestinazione, QFile::ReadOwner | QFile::WriteOwner);
    if (origine.suffix().toUpper() == QLatin1String("PDF"))
        return cDestinazione;
    // Only the last suffix is replaced, so a.jpg and a.png lead to the same PDF name; the second
    // is refused with an empty result.
    const QString cPdf = QFileInfo(cDestinazione).dir().filePath(QFileInfo(cDestinazione).completeBaseName() + ".PDF");
    if (QFile::exists(cPdf)) {
        QFile::remove(cDestinazione);
        return QString();
    }
    try {
        ImmagineInPDF(cDestinazione);
    } catch (...) {
        QFile::remove(cDestinazione);
        throw;
    }
    return QFile::exists(cPdf) ? cPdf : QString();
}

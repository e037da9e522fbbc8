/*
 * Carries out commands on parcels, attachments, the professionals archive and copied property
 * rows. The dataset operations first post a pending edit, so that the user's last typing is
 * included, and mostly work through separate cursors, which leave the page's own position alone.
 * Rows are found again by IDUNICO rather than by position, because writing or appending may change
 * the order. The attachment functions work on files alone: the asking one validates and reports,
 * then hands over to the one that renames.
 */
#include "store/operazioniimmobili.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

const QString cId = QStringLiteral("IDUNICO");
const QString cImmobile = QStringLiteral("IDIMMOBILE");

QString aDestra(const ClientDataSet &t, const char *campo)
{
    // Padding goes up to the field's declared size, so the parts that follow start at the same
    // column in all keys. A longer text is not cut.
    const Field &f = t.fieldByName(QString::fromLatin1(campo));
    return f.asString().leftJustified(f.size(), u' ');
}

QString aSinistra(const ClientDataSet &t, const char *campo, QString valore = QString())
{
    const Field &f = t.fieldByName(QString::fromLatin1(campo));
    // A null text means "read the field"; an empty but non-null one would be padded as it is. Left
    // padding makes text order follow numeric order: in a width of 4, "   9" sorts before "  12".
    if (valore.isNull())
        valore = f.asString();
    return valore.rightJustified(f.size(), u' ');
}

// Every row of nSorgente appended to nDestinazione with ORDINE = its new id.
// The ids of the rows copied: each source row's id with its copy's.
std::vector<std::pair<qint64, qint64>> copiaRighe(ClientDataSet &tabella, qint64 nSorgente, qint64 nDestinazione)
{
    std::vector<std::pair<qint64, qint64>> copiate;
    auto da = CursoreTabella(tabella);
    auto a = CursoreTabella(tabella);
    // The ids are gathered before anything is appended. The copies go into the same table, and a
    // loop that copied while reading could run into its own new rows.
    QList<qint64> righe;
    for (da->first(); !da->eof(); da->next()) {
        if (da->fieldByName(cImmobile).asLargeInt() == nSorgente)
            righe << da->fieldByName(cId).asLargeInt();
    }
    for (qint64 n : std::as_const(righe)) {
        if (!da->locate(cId, {n}))
            continue;
        // The copy leaves the new row open, so the owner can be replaced before the post. Without
        // that line the row would still belong to the source property.
        CopiaCampiRecord(*da, *a, true, false);
        a->fieldByName(cImmobile).setAsInteger(nDestinazione);
        a->post();
        copiate.emplace_back(n, a->fieldByName(cId).asLargeInt());
        // Done after the post, when the row's own id is read, and skipped for tables without
        // ORDINE. It replaces the ORDINE value that came with the source row.
        if (a->findField(QStringLiteral("ORDINE")))
            CopiaValoreCampo(*a, cId, QStringLiteral("ORDINE"));
    }
    return copiate;
}

} // namespace

QString ChiaveOrdineParticella(const ClientDataSet &c)
{
    QString cMappale = c.fieldByName(QStringLiteral("MAPPALE")).asString();
    // The added suffix keeps the numbers in line under left padding. In a width of 8, "12/AB" is "
    // 12/AB"; a bare "500" would be "     500" and sort before it, while "  500/AA" sorts after
    // it.
    if (!cMappale.contains(u'/'))
        cMappale += QStringLiteral("/AA");
    // IDUNICO closes the key, so two parcels with the same cadastral data still get different
    // keys, as the unique index of RiordinaParticelle requires.
    return aDestra(c, "CATASTO") + aDestra(c, "SEZIONE") + aSinistra(c, "ZONA") + aSinistra(c, "FOGLIO")
        + aSinistra(c, "MAPPALE", cMappale) + aSinistra(c, "SUB")
        + c.fieldByName(cId).asString().rightJustified(10, u' ');
}

void RiordinaParticelle(ClientDataSet &catasto)
{
    PostSeInModifica(catasto);
    // The sort table: key and parcel id, unique on the key.
    ClientDataSet ordine;
    ordine.addField(QStringLiteral("STRINGA"), ftWideString, 200);
    ordine.addField(QStringLiteral("IDUNICOIMMOBILE"), ftInteger);
    ordine.createDataSet();
    ordine.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("STRINGA"), IndexOption::Unique);
    ordine.setIndexName(QStringLiteral("PrimaryIndex"));
    ClientDataSet vista;
    // The clone shares the parcels' rows but moves on its own, so the page's current row stays
    // where it is.
    vista.cloneCursor(catasto);
    for (vista.first(); !vista.eof(); vista.next()) {
        ordine.append();
        ordine.fieldByName(QStringLiteral("STRINGA")).setAsString(ChiaveOrdineParticella(vista));
        ordine.fieldByName(QStringLiteral("IDUNICOIMMOBILE")).setAsInteger(vista.fieldByName(cId).asLargeInt());
        ordine.post();
    }
    int n = 0;
    // Numbers are given by walking the sort table, not the parcels: writing ORDINE could move rows
    // under a loop over a view sorted on it.
    for (ordine.first(); !ordine.eof(); ordine.next()) {
        if (!vista.locate(cId, {ordine.fieldByName(QStringLiteral("IDUNICOIMMOBILE")).asLargeInt()}))
            continue;
        vista.edit();
        // The counter grows only for a parcel that was found, so the numbers have no gaps.
        vista.fieldByName(QStringLiteral("ORDINE")).setAsInteger(++n);
        vista.post();
    }
}

void SpostaParticelle(ClientDataSet &catasto, const QList<qint64> &particelle, qint64 nIdImmobile)
{
    PostSeInModifica(catasto);
    auto c = CursoreTabella(catasto);
    for (qint64 n : particelle) {
        // Looking up by id keeps the loop valid even as moved parcels leave a view. Ids not found
        // are passed over.
        if (!c->locate(cId, {n}))
            continue;
        c->edit();
        c->fieldByName(cImmobile).setAsInteger(nIdImmobile);
        c->post();
    }
}

bool NomeAllegatoValido(const QString &cNome)
{
    // Two dots are refused anywhere, so "a..b" fails as well as "../a". A name made of blanks
    // counts as empty.
    if (cNome.trimmed().isEmpty() || cNome.startsWith(u'.') || cNome.contains(QLatin1String("..")))
        return false;
    for (const QChar c : cNome) {
        if (c.unicode() < 32 || c == u'\x7f' || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString RinominaAllegato(const QString &cFile, const QString &cMostrato, const QString &cNome)
{
    // An empty shown name would match at the end of any file name, and the new name would then be
    // appended instead of replacing something.
    if (!NomeAllegatoValido(cNome) || cMostrato.isEmpty())
        return QString();
    const QFileInfo info(cFile);
    const QString cNomeFile = info.fileName();
    // The suffix is what follows the last dot, kept with its dot, or nothing when the file has
    // none.
    const QString cSuffisso = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // The shown name ends the file's name, before its extension: key and marker stay whatever they hold.
    const qsizetype p = cNomeFile.size() - cSuffisso.size() - cMostrato.size();
    // For "7_pianta.pdf" shown as "pianta", p is 12 - 4 - 6 = 2 and the text there matches.
    // Renaming to "facciata" keeps "7_" and gives "7_facciata.pdf". The match is case-sensitive.
    if (p < 0 || QStringView(cNomeFile).mid(p, cMostrato.size()) != cMostrato)
        return QString();
    const QString cNuovo = info.dir().filePath(cNomeFile.left(p) + cNome + cSuffisso);
    // An unchanged path also counts as refused, so callers can read a non-empty result as a rename
    // that took place.
    if (cNuovo == cFile || QFile::exists(cNuovo) || !QFile::rename(cFile, cNuovo))
        return QString();
    return cNuovo;
}

bool RinominaAllegatoChiedendo(const QString &cFile, const QString &cMostrato)
{
    // A dot in first position does not start an extension: "pianta.pdf" is offered as "pianta",
    // while ".pdf" stays whole.
    const qsizetype nPunto = cMostrato.lastIndexOf(u'.');
    const QString cSenzaEstensione = nPunto > 0 ? cMostrato.left(nPunto) : cMostrato;
    const auto risposta = Prompter::current().inputText(
        QStringLiteral("Rinomina"), QStringLiteral("Nome dell'allegato:"), cSenzaEstensione);
    // Cancelling and leaving the name as it was both end here, without a message.
    if (!risposta || *risposta == cSenzaEstensione)
        return false;
    // Checked here as well as in RinominaAllegato(), which refuses with an empty result and gives
    // no reason the user could see.
    if (!NomeAllegatoValido(*risposta)) {
        MessaggioErrore(QStringLiteral("Il nome \"%1\" non può essere usato per un allegato: non deve contenere "
                                       "percorsi, \"..\", caratteri di controllo o i caratteri \\ / : * ? \" < > |, "
                                       "né iniziare con un punto")
                            .arg(*risposta));
        return false;
    }
    return !RinominaAllegato(cFile, cSenzaEstensione, *risposta).isEmpty();
}

bool InserisciProfessionistaInArchivio(
    ClientDataSet &professionista, const QString &cFileArchivio, const std::function<bool()> &conferma)
{
    PostSeInModifica(professionista);
    if (professionista.isEmpty())
        return false;
    ClientDataSet archivio;
    archivio.loadFromFile(cFileArchivio);
    // The key pairs the fiscal code with the id, so the same code may appear again once the user
    // has confirmed it.
    archivio.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("CODFIS;IDUNICO"), IndexOption::Unique);
    archivio.setIndexName(QStringLiteral("PrimaryIndex"));
    const QString cCodice = professionista.fieldByName(QStringLiteral("CODFIS")).asString().trimmed();
    // The question is asked when the code is not blank and is found, ignoring case. A missing
    // conferma counts as a refusal, and the file is then left untouched.
    if (!cCodice.isEmpty() && archivio.locate(QStringLiteral("CODFIS"), {cCodice}, LocateOption::CaseInsensitive)
        && (!conferma || !conferma()))
        return false;
    CopiaCampiRecord(professionista, archivio, true, true);
    // Folds the insertion into the data before saving, so the archive file does not carry it as a
    // pending change.
    archivio.mergeChangeLog();
    archivio.saveToFile(cFileArchivio, PacketFormat::Binary);
    return true;
}

void CopiaCaratteristicheMCA(ClientDataSet &immobili, qint64 nSorgente, qint64 nDestinazione)
{
    PostSeInModifica(immobili);
    auto da = CursoreTabella(immobili);
    auto a = CursoreTabella(immobili);
    // Both rows must exist before anything is written; otherwise the call does nothing.
    if (!da->locate(cId, {nSorgente}) || !a->locate(cId, {nDestinazione}))
        return;
    QStringList campi {QStringLiteral("TIPOCALCOLOPIANO"), QStringLiteral("TIPOCALCOLOMAN"),
        QStringLiteral("TIPOCALCOLOORI"), QStringLiteral("TIPOCALCOLOAFF"), QStringLiteral("TIPOCALCOLOPAN"),
        QStringLiteral("TIPOCALCOLOSER"), QStringLiteral("TIPOCALCOLOIMP")};
    for (int i = 1; i <= 5; ++i)
        campi << QStringLiteral("TIPOCALCOLOLIB%1").arg(i) << QStringLiteral("ETICHETTALIB%1").arg(i);
    a->edit();
    for (const QString &c : std::as_const(campi)) {
        // A field the table does not have is skipped, so the list may name more than a given table
        // holds.
        if (a->findField(c) && da->findField(c))
            a->fieldByName(c).setValue(da->fieldByName(c).value());
    }
    a->post();
}

std::vector<std::pair<qint64, qint64>> CopiaComparabiliMCA(ClientDataSet &mca, qint64 nSorgente, qint64 nDestinazione)
{
    PostSeInModifica(mca);
    // A row that fails leaves the comparables as they were.
    const RowsSnapshot prima = mca.snapshotRows();
    try {
        auto a = CursoreTabella(mca);
        for (a->first(); !a->eof();) {
            // Removing a row brings the next one under the cursor, so next() is called only when
            // the row stays; calling it after a removal would skip a row. The two ids must differ,
            // because the destination's rows go before the source's are read.
            if (a->fieldByName(cImmobile).asLargeInt() == nDestinazione)
                a->remove();
            else
                a->next();
        }
        return copiaRighe(mca, nSorgente, nDestinazione);
    } catch (...) {
        mca.restoreRows(prima);
        throw;
    }
}

void CopiaCoefficienti(ClientDataSet &coefficienti, qint64 nSorgente, qint64 nDestinazione)
{
    PostSeInModifica(coefficienti);
    copiaRighe(coefficienti, nSorgente, nDestinazione);
}

bool AssociaVoce(ClientDataSet &sezione, qint64 nSorgente, qint64 nIdImmobile)
{
    PostSeInModifica(sezione);
    auto da = CursoreTabella(sezione);
    if (!da->locate(cId, {nSorgente}))
        return false;
    // Through the page's own dataset, so that its row becomes current and the page follows.
    CopiaCampiRecord(*da, sezione, true, false);
    // Set after the copy, which brings in the source's own values. A VEDIVOCE above 0 is what
    // AggiornaVociRiferite() later looks for to refresh the row from its source.
    sezione.fieldByName(cImmobile).setAsInteger(nIdImmobile);
    sezione.fieldByName(QStringLiteral("VEDIVOCE")).setAsInteger(nSorgente);
    sezione.post();
    return true;
}

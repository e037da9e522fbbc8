/*
 * Composes the location text of a property, creates properties with their starting values, keeps
 * the membership lists of buildings, orders properties for listing, and refreshes mirrored rows
 * and the print title. The building and listing functions open the archive's files into local
 * datasets, and the membership changes are saved back at once. The others work on datasets the
 * caller holds open, and leave saving to others. Mirrored rows are tied to their source by
 * VEDIVOCE, which holds the source's IDUNICO.
 */
#include "store/operazionipratica.h"

#include "common/dataset_routines.h"
#include "common/testi.h"
#include "platform/dataset/clientdataset.h"
#include "stabili.h"
#include "store/documentopratica.h"

#include <QDir>
#include <QStringList>

QString TestoUbicazione(const ClientDataSet &immobili)
{
    const QString comune = PulisciTitolo(immobili.fieldByName(QStringLiteral("COMUNE")).asString());
    // Without a municipality the generic word is returned, even when an address is filled in.
    if (comune.isEmpty())
        return QStringLiteral("Immobile");
    auto testo = [&](const char *campo) { return immobili.fieldByName(QString::fromLatin1(campo)).asString(); };
    QString frase = comune + TraParentesi(testo("PROVINCIA"));
    // The locality is added for TIPO 2 alone, the value the new-property dialog gives for land.
    if (immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 2 && !testo("FRAZIONE").isEmpty())
        frase += QStringLiteral(", ") + testo("FRAZIONE");
    // Street number, floor and unit depend on the address and are dropped without it. With all
    // filled in, the ending reads like ", Via Roma 5, piano 2, int. 3".
    if (!testo("INDIRIZZO").isEmpty()) {
        frase += QStringLiteral(", ") + testo("INDIRIZZO");
        if (!testo("NCIVICO").isEmpty())
            frase += QStringLiteral(" ") + testo("NCIVICO");
        if (!testo("PIANO").isEmpty())
            frase += QStringLiteral(", piano ") + testo("PIANO");
        if (!testo("INTERNO").isEmpty())
            frase += QStringLiteral(", int. ") + testo("INTERNO");
    }
    return frase;
}

void ValoriDefaultImmobile(ClientDataSet &immobili, int nIdLotto, int nTipo)
{
    auto testo = [&](const QString &campo, const QString &valore) { immobili.fieldByName(campo).setAsString(valore); };
    auto intero = [&](const QString &campo, qint64 valore) { immobili.fieldByName(campo).setAsInteger(valore); };
    auto reale = [&](const QString &campo, double valore) { immobili.fieldByName(campo).setAsFloat(valore); };
    auto flag = [&](const QString &campo, bool valore) { immobili.fieldByName(campo).setAsBoolean(valore); };

    // The row stays open from here to the post below, and the four helpers write to whichever row
    // is current, so nothing in between may move the dataset.
    immobili.append();
    intero(QStringLiteral("IDLOTTO"), nIdLotto);
    intero(QStringLiteral("TIPO"), nTipo);
    flag(QStringLiteral("QUOTEUNIVOCHE"), true);
    reale(QStringLiteral("COEFFGLOBALE"), 1);
    reale(QStringLiteral("SAGGIOCAPITALIZZAZIONE"), 3.5);
    intero(QStringLiteral("QUOTASTIMATADIVENDO"), 1);
    intero(QStringLiteral("QUOTASTIMATADIVORE"), 1);
    testo(QStringLiteral("TIPOLOGIAIMMOBILEMCA"), QStringLiteral("1"));
    // These calculation types, with the free characteristics and their labels, are also the fields
    // CopiaCaratteristicheMCA() carries from one property to another. A characteristic added here
    // must be considered there too.
    testo(QStringLiteral("TIPOCALCOLOPIANO"), QStringLiteral("7"));
    testo(QStringLiteral("TIPOCALCOLOMAN"), QStringLiteral("4"));
    for (const char *campo : {"TIPOCALCOLOORI", "TIPOCALCOLOAFF", "TIPOCALCOLOPAN"})
        testo(QString::fromLatin1(campo), QStringLiteral("0"));
    for (int n = 1; n <= 5; ++n)
        testo(QStringLiteral("TIPOCALCOLOLIB%1").arg(n), QStringLiteral("0"));
    // The number goes into both the field name and its label: ETICHETTALIB3 starts as
    // "Caratteristica libera 3:".
    for (int n = 1; n <= 5; ++n)
        testo(QStringLiteral("ETICHETTALIB%1").arg(n), QStringLiteral("Caratteristica libera %1:").arg(n));
    testo(QStringLiteral("ATTESTAZIONEURBANISTICATESTO"),
        QStringLiteral("L'immobile è conforme ai titoli abilitativi edilizi sopra indicati e non è interessato da "
                       "domande di concessione in sanatoria."));
    testo(QStringLiteral("ATTESTAZIONECATASTALETESTO"),
        QStringLiteral("L'immobile è conforme allo stato di fatto dei dati catastali e delle planimetrie "
                       "dell'immobile come sopra indicato."));
    flag(QStringLiteral("COEFFCOSTOCOSTRUZIONE"), true);
    intero(QStringLiteral("CA_TIPOVALOREAREA"), 1);
    reale(QStringLiteral("CA_PERCVALOREAREA"), 20);
    intero(QStringLiteral("CA_TIPODEPREZZAMENTO"), 0);
    intero(QStringLiteral("CA_TIPOCALCOLO"), 0);
    testo(QStringLiteral("MODALITAVERIFICAMCA"), QStringLiteral("0"));
    for (int n = 1; n <= 5; ++n)
        testo(QStringLiteral("TIPOCALCOLOSUPSEC%1").arg(n), QStringLiteral("0"));
    for (int n = 1; n <= 5; ++n)
        testo(QStringLiteral("ETICHETTASUPSEC%1").arg(n), QStringLiteral("Superficie secondaria %1:").arg(n));
    testo(QStringLiteral("TIPOCALCOLOSUPEXT"), QStringLiteral("0"));
    intero(QStringLiteral("TIPODETRAZIONESUPEXT"), 0);
    testo(QStringLiteral("TIPOCALCOLOSER"), QStringLiteral("0"));
    testo(QStringLiteral("TIPOCALCOLOIMP"), QStringLiteral("0"));
    // Columns are counted from 1, so column 3 with row 10 stands for cell C10.
    intero(QStringLiteral("DEFAULTFOGLIO"), 1);
    // The shipped workbook holds its estimate in C10, as its own text says.
    intero(QStringLiteral("DEFAULTCOLONNA"), 3);
    intero(QStringLiteral("DEFAULTRIGA"), 10);
    immobili.post();
    // Runs after the post, when the new row's id is read. An ORDINE equal to the id gives the
    // property a starting place that can be changed later.
    CopiaValoreCampo(immobili, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
}

namespace {

QString fileStabili(const QString &cArchivioPath)
{
    return QDir(cArchivioPath).filePath(QStringLiteral("STABILI.XML"));
}

} // namespace

void AggiungiImmobileAStabile(const QString &cArchivioPath, int nIdStabile, int nIdImmobile)
{
    ClientDataSet stabili;
    ApriStabili(stabili, cArchivioPath);
    // An unknown building ends the call before anything is written.
    if (!stabili.findKey({nIdStabile}))
        return;
    Field &membri = stabili.fieldByName(QStringLiteral("IDIMMOBILI"));
    stabili.edit();
    // Members are kept as text, each id in angle brackets and closed by a tab: adding 15 to
    // "<12>\t" gives "<12>\t<15>\t". The id is appended without looking whether it is already
    // there.
    membri.setAsString(membri.asString() + QStringLiteral("<%1>\t").arg(nIdImmobile));
    stabili.post();
    stabili.saveToFile(fileStabili(cArchivioPath));
}

void RimuoviImmobileDaStabile(const QString &cArchivioPath, int nIdStabile, int nIdImmobile)
{
    ClientDataSet stabili;
    ApriStabili(stabili, cArchivioPath);
    if (stabili.findKey({nIdStabile})) {
        Field &membri = stabili.fieldByName(QStringLiteral("IDIMMOBILI"));
        QString restanti;
        const QString cercato = QString::number(nIdImmobile);
        // The closing tab would leave an empty last part, which is skipped.
        for (const QString &voce : membri.asString().split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
            const int inizio = voce.indexOf(QLatin1Char('<'));
            const int fine = voce.indexOf(QLatin1Char('>'), inizio + 1);
            // The text between the brackets is taken, or the whole entry when it has none. Whole
            // numbers are then compared, so removing 1 leaves "<12>" in place. From
            // "<12>\t<15>\t", removing 12 leaves "<15>\t".
            const QString numero = inizio >= 0 && fine > inizio ? voce.mid(inizio + 1, fine - inizio - 1) : voce;
            if (numero != cercato)
                restanti += voce + QLatin1Char('\t');
        }
        // A building with no members left is deleted rather than kept with an empty list.
        if (restanti.isEmpty()) {
            stabili.remove();
        } else {
            stabili.edit();
            membri.setAsString(restanti);
            stabili.post();
        }
    }
    // The file is written even when the building was not found, unlike in
    // AggiungiImmobileAStabile().
    stabili.saveToFile(fileStabili(cArchivioPath));
}

void ElencoImmobiliOrdinati(const QString &cArchivioPath, QStringList &lista)
{
    lista.clear();
    ClientDataSet immobili;
    immobili.loadFromFile(QDir(cArchivioPath).filePath(QStringLiteral("IMMOBILI.XML")));
    // Any index that came with the file is dropped first, so the order depends on the one defined
    // here: by lot, then ORDINE, with the id settling ties.
    immobili.clearIndexes();
    immobili.addIndex(QStringLiteral("LottoIndex"), QStringLiteral("IDLOTTO;ORDINE;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    immobili.setIndexName(QStringLiteral("LottoIndex"));
    ClientDataSet membri;
    // A second cursor on the same rows takes the filter, so listing a building's members does not
    // disturb the outer loop. It needs its own index setting to list them in the same order.
    membri.cloneCursor(immobili);
    membri.setIndexName(QStringLiteral("LottoIndex"));
    QList<qint64> stabili;
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        const qint64 stabile = immobili.fieldByName(QStringLiteral("IDSTABILE")).asInteger();
        if (stabile == 0) {
            lista << immobili.fieldByName(QStringLiteral("IDUNICO")).asString();
            continue;
        }
        // A building is listed whole where its first member appears. With rows 5, 6, 7 and 8,
        // where 6 and 8 share a building, the list is 5, 6, 8, 7: row 8 follows 6 and is skipped
        // when the loop reaches it.
        if (stabili.contains(stabile))
            continue;
        stabili << stabile;
        membri.setFilter(QStringLiteral("IDSTABILE=%1").arg(stabile));
        membri.setFiltered(true);
        for (membri.first(); !membri.eof(); membri.next())
            lista << membri.fieldByName(QStringLiteral("IDUNICO")).asString();
    }
}

void AggiornaVociRiferite(DocumentoPratica &d, bool lTutte)
{
    for (DocTable tabella : {DocTable::IPOCATASTALE, DocTable::URBANISTICA, DocTable::ATTI, DocTable::CERTIFICAZIONI,
             DocTable::SOPRALLUOGHI, DocTable::ALTRO, DocTable::STATOPOSSESSO, DocTable::FORMALITA, DocTable::SPESE}) {
        ClientDataSet &t = d.tabella(tabella);
        if (!t.isActive())
            continue;
        ClientDataSet fonti;
        fonti.cloneCursor(t);
        // The source of a mirror belongs to another property, so the search cursor must see the
        // whole table, with neither range nor filter.
        fonti.cancelRange();
        fonti.setFiltered(false);
        fonti.setIndexName(QString());
        // This lifts the range on the document's own dataset, and it is not put back here: a
        // caller passing true must set it again if it needs one.
        if (lTutte)
            t.cancelRange();
        const Bookmark posizione = t.bookmark();
        // The copy of ORDINE moves a row in the index: the mirrors are collected first.
        QList<Bookmark> specchi;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("VEDIVOCE")).asInteger() > 0)
                specchi << t.bookmark();
        for (const Bookmark &specchio : std::as_const(specchi)) {
            // A row that can no longer be reached is passed over, as is a mirror whose source is
            // gone; the latter keeps the contents it has.
            if (!t.gotoBookmark(specchio))
                continue;
            const qint64 vedi = t.fieldByName(QStringLiteral("VEDIVOCE")).asInteger();
            if (!fonti.locate(QStringLiteral("IDUNICO"), {vedi}))
                continue;
            // The copy overwrites the owner and the link, so both are held and written back before
            // the post. A mirror in property 8 pointing to row 3 of property 5 takes that row's
            // data, but stays in property 8 with VEDIVOCE 3.
            const QVariant immobile = t.fieldByName(QStringLiteral("IDIMMOBILE")).value();
            CopiaCampiRecord(fonti, t, false, false);
            t.fieldByName(QStringLiteral("IDIMMOBILE")).setValue(immobile);
            t.fieldByName(QStringLiteral("VEDIVOCE")).setAsInteger(vedi);
            t.post();
        }
        // Returns to the row that was current before the loop, if it can still be reached.
        if (t.bookmarkValid(posizione))
            t.gotoBookmark(posizione);
    }
}

void AggiornaTitoloStampa(DocumentoPratica &d)
{
    ClientDataSet &stampa = d.ClientDataSetIMPOSTAZIONISTAMPA;
    ClientDataSet &dati = d.ClientDataSetDATI;
    if (!stampa.isActive() || stampa.isEmpty() || !dati.isActive() || dati.isEmpty())
        return;
    static const QStringList titoli {QStringLiteral("GIUDIZIO DI STIMA"), QStringLiteral("PERIZIA DI STIMA SOMMARIA"),
        QStringLiteral("PERIZIA DI STIMA ANALITICA")};
    Field &titolo = stampa.fieldByName(QStringLiteral("TITOLOSTAMPA"));
    // A title the user typed is kept: an empty one or an exact match with a standard title may be
    // replaced, and anything else ends the call.
    if (!titolo.asString().isEmpty() && !titoli.contains(titolo.asString()))
        return;
    const qint64 tipo = dati.fieldByName(QStringLiteral("TIPOSTIMA")).asInteger();
    // TIPOSTIMA runs from 1 to 3 and the list from 0 to 2, so 2 picks "PERIZIA DI STIMA SOMMARIA".
    // Other values, such as the 0 of an unset field, leave the title as it is and keep the index
    // below in range.
    if (tipo < 1 || tipo > 3)
        return;
    stampa.edit();
    titolo.setAsString(titoli.at(int(tipo) - 1));
    stampa.post();
}

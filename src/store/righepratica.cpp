/*
 * Creates, moves, duplicates and deletes the rows of an open document: page rows, comparables,
 * properties with their dependent rows and files, lots and report nodes. A page name leads through
 * one static map to its table and new-row defaults, while work on a whole property goes through a
 * list of tables and private cursors that ignore the window's range and filter. Rows are
 * identified by IDUNICO and sorted by ORDINE; an appended page row takes its own id as order, an
 * inserted one takes the place of the current row. Many functions start from the current record,
 * so callers must position the dataset first.
 */
#include "store/righepratica.h"

#include "common/dataset_routines.h"
#include "common/numeri_date.h"
#include "platform/core/clock.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

QString testo(const char *t)
{
    return QString::fromUtf8(t);
}

void scrivi(ClientDataSet &t, const char *campo, const QVariant &valore)
{
    t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
}

// A cursor of its own on all of a table's rows, whatever the window's range and filter.
void cursoreLibero(ClientDataSet &cursore, ClientDataSet &tabella)
{
    cursore.cloneCursor(tabella);
    cursore.cancelRange();
    cursore.setFiltered(false);
}

// A cursor of its own on a table's rows of one property.
void cursoreImmobile(ClientDataSet &cursore, ClientDataSet &tabella, int nIdImmobile)
{
    cursoreLibero(cursore, tabella);
    cursore.setFilter(QStringLiteral("IDIMMOBILE=%1").arg(nIdImmobile));
    cursore.setFiltered(true);
}

// The page's table and the defaults of its new rows.
struct RighePagina {
    DocTable tabella;
    QString codice; // attachment code
    bool lFlagStampa; // STAMPASCHEDAIMMOBILE and STAMPAALLEGATI set
};

const QHash<QString, RighePagina> &righePagine()
{
    // The judgements page works on the regularisation costs, not on GIUDIZICONFORMITA, yet its
    // attachment code is the one CodiceAllegatiTabella gives for GIUDIZICONFORMITA.
    static const QHash<QString, RighePagina> pagine {
        {Elementi::cxTabSheetSOGGETTI, {DocTable::SOGGETTI, QStringLiteral("$SOG$"), false}},
        {Elementi::cxTabSheetIMMOBILI, {DocTable::DATICATASTALI, QString(), false}},
        {Elementi::cxTabSheetIPOCATASTALE, {DocTable::IPOCATASTALE, QStringLiteral("$IPO$"), true}},
        {Elementi::cxTabSheetURBANISTICA, {DocTable::URBANISTICA, QStringLiteral("$URB$"), true}},
        {Elementi::cxTabSheetATTI, {DocTable::ATTI, QStringLiteral("$ATT$"), true}},
        {Elementi::cxTabSheetCERTIFICAZIONI, {DocTable::CERTIFICAZIONI, QStringLiteral("$CER$"), true}},
        {Elementi::cxTabSheetALTRO, {DocTable::ALTRO, QStringLiteral("$ALT$"), true}},
        {Elementi::cxTabSheetSERVITU, {DocTable::SERVITU, QString(), false}},
        {Elementi::cxTabSheetSOPRALLUOGHI, {DocTable::SOPRALLUOGHI, QStringLiteral("$SPL$"), true}},
        {Elementi::cxTabSheetSUPERFICI, {DocTable::SUPERFICI, QString(), false}},
        {Elementi::cxTabSheetVALORIESTIME, {DocTable::COEFFICIENTI, QString(), false}},
        {Elementi::cxTabSheetDOCFOTO, {DocTable::DOCFOTO, QStringLiteral("$DOC$"), false}},
        {Elementi::cxTabSheetVINCOLI, {DocTable::VINCOLI, QString(), false}},
        {Elementi::cxTabSheetSTATOPOSSESSO, {DocTable::STATOPOSSESSO, QStringLiteral("$STA$"), true}},
        {Elementi::cxTabSheetFORMALITA, {DocTable::FORMALITA, QStringLiteral("$FOR$"), true}},
        {Elementi::cxTabSheetGIUDIZI, {DocTable::ONERIREGOLARIZZAZIONE, QStringLiteral("$GIU$"), false}},
        {Elementi::cxTabSheetSPESE, {DocTable::SPESE, QStringLiteral("$SPE$"), true}},
    };
    return pagine;
}

const QStringList &descrizioniIpocatastali()
{
    // Indexed by the zero-based sub-page, in the same order as the deletion questions in
    // DomandeEliminazionePagina; keep the two lists aligned.
    static const QStringList descrizioni {testo("Nuovo estratto di mappa"), testo("Nuova visura catastale"),
        testo("Nuova planimetria"), testo("Nuovo tipo di frazionamento"), testo("Nuova ispezione ipotecaria")};
    return descrizioni;
}

} // namespace

// An unknown page gives nullptr, which callers must test. The dataset remains the document's.
ClientDataSet *TabellaRighePagina(DocumentoPratica &documento, const QString &cPagina)
{
    const auto it = righePagine().constFind(cPagina);
    return it == righePagine().constEnd() ? nullptr : &documento.tabella(it->tabella);
}

// Finds the page's table, makes room in ORDINE when inserting, appends the row with its defaults
// and posts it. A false result means that nothing was appended: the page is unknown, its table is
// closed, or surfaces were asked for on something that is not a building.
bool AppendiRigaPagina(DocumentoPratica &d, const ContestoNuovaRiga &c)
{
    const auto it = righePagine().constFind(c.cPagina);
    if (it == righePagine().constEnd())
        return false;
    const RighePagina &pagina = *it;
    ClientDataSet &t = d.tabella(pagina.tabella);
    if (!t.isActive())
        return false;
    const bool soggetti = pagina.tabella == DocTable::SOGGETTI;
    const bool superfici = pagina.tabella == DocTable::SUPERFICI;
    if (superfici && !c.lFabbricato)
        return false;
    // Subjects are always appended at the end; inserted rows take the current row's order.
    const bool inserisci = c.lInserisci && !soggetti && !t.isEmpty();
    qint64 ordine = 0;
    if (inserisci) {
        // Read before SpostaOrdine runs and left in the document, because the surfaces branch
        // below does not write ORDINE itself.
        if (superfici)
            d.nOrdineSuperfici = int(t.fieldByName(QStringLiteral("ORDINE")).asLargeInt());
        ordine = SpostaOrdine(t, QStringLiteral("ORDINE"), 1);
    }
    if (superfici) {
        // The surfaces' own insert handlers give property and order.
        DisableControlsGuard controlli(t);
        t.last();
        t.append();
        scrivi(t, "COEFFICIENTE", 100);
        t.post();
        return true;
    }

    t.append();
    // Subjects get no property even if their table has the field; the other tables get one when
    // the field exists.
    if (!soggetti && t.findField(QStringLiteral("IDIMMOBILE")))
        scrivi(t, "IDIMMOBILE", c.nIdImmobile);
    if (pagina.lFlagStampa) {
        scrivi(t, "STAMPASCHEDAIMMOBILE", true);
        scrivi(t, "STAMPAALLEGATI", true);
    }
    switch (pagina.tabella) {
    case DocTable::SOGGETTI:
        scrivi(t, "NATURA", testo("PERSONA FISICA"));
        scrivi(t, "COGNOME-RAGSOC", testo("Nuovo soggetto"));
        scrivi(t, "CALCCODICE", true);
        scrivi(t, "NAZIONEDIRES", testo("italiana"));
        break;
    case DocTable::DATICATASTALI:
        // These defaults go to appended rows only; an inserted cadastral row receives none of them
        // here.
        if (!inserisci) {
            scrivi(t, "CATASTO", c.lFabbricato ? testo("CF") : testo("CT"));
            scrivi(t, "DIRITTO", testo("PIENA PROPRIETA'"));
            scrivi(t, "DIVENDO", 1);
            scrivi(t, "DIVORE", 1);
            const ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
            // The shares are taken from the current record of IMMOBILI, so that record must be the
            // property of the new row. They are copied only when QUOTEUNIVOCHE is set and there is
            // a share text.
            if (immobili.fieldByName(QStringLiteral("QUOTEUNIVOCHE")).asBoolean()
                && !immobili.fieldByName(QStringLiteral("QUOTETESTO")).asString().isEmpty()) {
                scrivi(t, "QUOTE", immobili.fieldByName(QStringLiteral("QUOTE")).value());
                scrivi(t, "QUOTETESTO", immobili.fieldByName(QStringLiteral("QUOTETESTO")).value());
            }
            scrivi(t, "CALVALORECATASTALE", true);
        }
        break;
    case DocTable::IPOCATASTALE:
        // TIPO counts from 1 and the sub-page from 0: sub-page 2 gives TIPO 3 and the description
        // "Nuova planimetria". A sub-page outside the list gives an empty description.
        scrivi(t, "TIPO", c.nSottoPagina + 1);
        if (!inserisci)
            scrivi(t, "DATA", Clock::current().today());
        scrivi(t, "DESCRIZIONE", descrizioniIpocatastali().value(c.nSottoPagina));
        break;
    case DocTable::SERVITU:
        // The page map leaves lFlagStampa off for this table because just one of the two flags is
        // set; the same goes for DOCFOTO and VINCOLI.
        scrivi(t, "STAMPASCHEDAIMMOBILE", true);
        if (!inserisci)
            scrivi(t, "TIPOLOGIA", testo("Esistente"));
        break;
    case DocTable::SOPRALLUOGHI:
        if (!inserisci)
            scrivi(t, "DATA", Clock::current().today());
        break;
    case DocTable::DOCFOTO:
        scrivi(t, "STAMPAALLEGATI", true);
        break;
    case DocTable::VINCOLI:
        scrivi(t, "STAMPASCHEDAIMMOBILE", true);
        break;
    case DocTable::STATOPOSSESSO:
        scrivi(t, "STATO", 0);
        scrivi(t, "QUALITA", 0);
        break;
    case DocTable::FORMALITA:
        if (!inserisci) {
            scrivi(t, "TIPO", 0);
            scrivi(t, "FORMALITAPRESSO", 1);
        }
        break;
    case DocTable::ONERIREGOLARIZZAZIONE:
        // IDGIUDIZIO ties the cost to its judgement; copiaRighe follows this link when a property
        // is duplicated.
        scrivi(t, "IDGIUDIZIO", c.nIdGiudizio);
        scrivi(t, "DESCRIZIONE", testo("Nuova regolarizzazione"));
        break;
    case DocTable::SPESE:
        scrivi(t, "TIPO", c.nSottoPagina == 0 ? 1 : 2);
        scrivi(t, "DESCRIZIONE", c.nSottoPagina == 0 ? testo("Nuova spesa") : testo("Nuova informazione"));
        break;
    default:
        break;
    }
    // An inserted row must have its ORDINE before the post, so that it is stored directly in the
    // gap opened above.
    if (inserisci)
        scrivi(t, "ORDINE", ordine);
    t.post();
    // An appended row takes its own IDUNICO as ORDINE, so the copy waits until the row has been
    // posted with its id.
    if (!inserisci && t.findField(QStringLiteral("ORDINE")) && t.findField(QStringLiteral("IDUNICO")))
        CopiaValoreCampo(t, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
    return true;
}

void AppendiComparabile(ClientDataSet &mca, int nIdImmobile)
{
    ClientDataSet righe;
    cursoreImmobile(righe, mca, nIdImmobile);
    // Counted before the append and through a separate cursor, so the range of mca does not
    // matter. With the subject and two comparables already there, n is 3 and the new row becomes
    // "COMPARABLE 3" with ORDINE 3.
    const int n = righe.recordCount();
    mca.append();
    scrivi(mca, "IDIMMOBILE", nIdImmobile);
    scrivi(mca, "ORDINE", n);
    scrivi(mca, "INCLUDI", true);
    scrivi(mca, "DESCRIZIONE", QStringLiteral("COMPARABLE %1").arg(n));
    scrivi(mca, "SUBJECT", 0);
    mca.post();
}

// Numbers the comparables from 1 in their present order, within whatever range and filter mca has;
// rows with a non-zero SUBJECT are left out. Orders 1, 3, 4 become 1, 2, 3. The cursor ends on the
// first row.
void RinumeraComparabili(ClientDataSet &mca)
{
    DisableControlsGuard controlli(mca);
    // The anchors protect titles the user wrote: "COMPARABLE 4" is renumbered, "COMPARABLE 4 bis"
    // is kept.
    static const QRegularExpression numerato(QStringLiteral("^COMPARABLE \\d+$"));
    // The renumbering moves rows within the index: walk by bookmarks taken beforehand.
    QList<Bookmark> righe;
    for (mca.first(); !mca.eof(); mca.next()) {
        if (mca.fieldByName(QStringLiteral("SUBJECT")).asInteger() == 0)
            righe.append(mca.bookmark());
    }
    int i = 1;
    for (const Bookmark &riga : std::as_const(righe)) {
        if (!mca.gotoBookmark(riga))
            continue;
        // A row that already has the right number is not edited, and its description is not looked
        // at either.
        if (mca.fieldByName(QStringLiteral("ORDINE")).asInteger() != i) {
            mca.edit();
            scrivi(mca, "ORDINE", i);
            if (numerato.match(mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString()).hasMatch())
                scrivi(mca, "DESCRIZIONE", QStringLiteral("COMPARABLE %1").arg(i));
            mca.post();
        }
        // The number advances for unchanged rows too; a bookmark that can no longer be reached
        // uses up no number.
        ++i;
    }
    mca.first();
}

QString CodiceAllegatiPagina(const QString &cPagina)
{
    // An unknown page yields a default entry and so an empty code, just like a page without
    // attachments.
    return righePagine().value(cPagina).codice;
}

QString CodiceAllegatiTabella(const QString &cTabella)
{
    // Keyed by table name, for work that runs over tables instead of pages. MCA has a code here
    // though no entry of the page map leads to it. A table not listed gives an empty code, which
    // FileDellaRiga answers with no files.
    static const QHash<QString, QString> codici {{QStringLiteral("SOGGETTI"), QStringLiteral("$SOG$")},
        {QStringLiteral("IPOCATASTALE"), QStringLiteral("$IPO$")},
        {QStringLiteral("URBANISTICA"), QStringLiteral("$URB$")}, {QStringLiteral("ATTI"), QStringLiteral("$ATT$")},
        {QStringLiteral("CERTIFICAZIONI"), QStringLiteral("$CER$")}, {QStringLiteral("ALTRO"), QStringLiteral("$ALT$")},
        {QStringLiteral("SOPRALLUOGHI"), QStringLiteral("$SPL$")}, {QStringLiteral("DOCFOTO"), QStringLiteral("$DOC$")},
        {QStringLiteral("STATOPOSSESSO"), QStringLiteral("$STA$")},
        {QStringLiteral("FORMALITA"), QStringLiteral("$FOR$")},
        {QStringLiteral("GIUDIZICONFORMITA"), QStringLiteral("$GIU$")},
        {QStringLiteral("SPESE"), QStringLiteral("$SPE$")}, {QStringLiteral("MCA"), QStringLiteral("$MCA$")}};
    return codici.value(cTabella);
}

QStringList FileDellaRiga(const QString &cArchivioPath, const QString &cCodice, qint64 nId)
{
    QStringList file;
    // Without this test an empty path would make QDir read the program's current directory.
    if (cArchivioPath.isEmpty() || cCodice.isEmpty())
        return file;
    const QString prefisso = PrefissoAllegati(cCodice, nId);
    const QDir cartella(cArchivioPath);
    // Hidden and system files are listed too, since entryList leaves them out unless asked and a
    // deletion would then miss them.
    for (const QString &nome : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nome.startsWith(prefisso))
            continue;
        // A digit right after the prefix belongs to a longer id: a prefix ending in 1 also starts
        // the files of id 12, which must not be taken for those of id 1. A name equal to the
        // prefix gives a null character and is accepted.
        const QChar dopo = nome.size() > prefisso.size() ? nome.at(prefisso.size()) : QChar();
        if (!dopo.isDigit())
            file << cartella.filePath(nome);
    }
    return file;
}

void EliminaFileDellaRiga(const QString &cArchivioPath, const QString &cCodice, qint64 nId)
{
    for (const QString &file : FileDellaRiga(cArchivioPath, cCodice, nId))
        QFile::remove(file);
}

// Returns the questions for one selected row and for several. The sub-page counts only on the
// IPOCATASTALE page, whose sub-pages hold different kinds of document; an unknown page gets a
// default entry.
DomandeEliminazione DomandeEliminazionePagina(const QString &cPagina, int nSottoPagina)
{
    static const QHash<QString, DomandeEliminazione> domande {
        {Elementi::cxTabSheetSOGGETTI,
            {testo("Eliminare il soggetto selezionato?"), testo("Eliminare i soggetti selezionati?")}},
        {Elementi::cxTabSheetIMMOBILI,
            {testo("Eliminare il dato catastale selezionato?"), testo("Eliminare i dati catastali selezionati?")}},
        {Elementi::cxTabSheetURBANISTICA,
            {testo("Eliminare il record selezionato?"), testo("Eliminare i record selezionati?")}},
        {Elementi::cxTabSheetATTI, {testo("Eliminare l'atto selezionato?"), testo("Eliminare gli atti selezionati?")}},
        {Elementi::cxTabSheetCERTIFICAZIONI,
            {testo("Eliminare la certificazione selezionata?"), testo("Eliminare le certificazioni selezionate?")}},
        {Elementi::cxTabSheetALTRO,
            {testo("Eliminare il documento selezionato?"), testo("Eliminare i documenti selezionati?")}},
        {Elementi::cxTabSheetSERVITU,
            {testo("Eliminare la servitù selezionata?"), testo("Eliminare le servitù selezionate?")}},
        {Elementi::cxTabSheetSOPRALLUOGHI,
            {testo("Eliminare il sopralluogo selezionato?"), testo("Eliminare i sopralluoghi selezionati?")}},
        {Elementi::cxTabSheetSUPERFICI,
            {testo("Eliminare la superficie selezionata?"), testo("Eliminare le superfici selezionate?")}},
        {Elementi::cxTabSheetVALORIESTIME,
            {testo("Eliminare il coefficiente selezionato?"), testo("Eliminare i coefficienti selezionati?")}},
        // Several constraints are asked about like every other deletion.
        {Elementi::cxTabSheetVINCOLI,
            {testo("Eliminare il vincolo selezionato?"), testo("Eliminare i vincoli selezionati?")}},
        {Elementi::cxTabSheetSTATOPOSSESSO,
            {testo("Eliminare lo stato di possesso selezionato?"),
                testo("Eliminare gli stati di possesso selezionati?")}},
        {Elementi::cxTabSheetFORMALITA,
            {testo("Eliminare la formalità selezionata?"), testo("Eliminare le formalità selezionate?")}},
        {Elementi::cxTabSheetGIUDIZI,
            {testo("Eliminare la modalità di regolarizzazione selezionata?"),
                testo("Eliminare le modalità di regolarizzazione selezionate?")}},
        {Elementi::cxTabSheetSPESE,
            {testo("Eliminare il record selezionato?"), testo("Eliminare i record selezionati?")}},
        {Elementi::cxTabSheetDOCFOTO,
            {testo("Eliminare la documentazione fotografica selezionata?"),
                testo("Eliminare le documentazioni fotografiche selezionate?")}},
    };
    if (cPagina == Elementi::cxTabSheetIPOCATASTALE) {
        static const QList<DomandeEliminazione> ipocatastali {
            {testo("Eliminare l'estratto di mappa selezionato?"),
                testo("Eliminare gli estratti di mappa selezionati?")},
            {testo("Eliminare la visura catastale selezionata?"), testo("Eliminare le visure catastali selezionate?")},
            {testo("Eliminare la planimetria selezionata?"), testo("Eliminare le planimetrie selezionate?")},
            {testo("Eliminare il tipo di frazionamento selezionato?"),
                testo("Eliminare i tipi di frazionamento selezionati?")},
            {testo("Eliminare l'ispezione ipotecaria selezionata?"),
                testo("Eliminare le ispezioni ipotecarie selezionate?")},
        };
        // The clamp keeps the lookup inside the list: -1 asks the first question and 7 the last.
        return ipocatastali.value(qBound(0, nSottoPagina, 4));
    }
    return domande.value(cPagina);
}

namespace {

// Deletes the property's rows of one table and their files, through a cursor of its own.
void eliminaRighe(ClientDataSet &tabella, const QString &cArchivioPath, const QString &cCodice, int nIdImmobile)
{
    // A closed table, or one without IDIMMOBILE, is passed over silently.
    if (!tabella.isActive() || !tabella.findField(QStringLiteral("IDIMMOBILE")))
        return;
    ClientDataSet righe;
    cursoreImmobile(righe, tabella, nIdImmobile);
    // Removing a row takes it out of the filtered cursor, so the loop returns to the first row
    // until none is left instead of stepping forward.
    while (!righe.isEmpty()) {
        righe.first();
        // The files go before the row, because their names depend on the IDUNICO of the record
        // still current.
        if (!cCodice.isEmpty())
            EliminaFileDellaRiga(cArchivioPath, cCodice, righe.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
        righe.remove();
    }
}

} // namespace

// Deletes a property from the outside in: dependent rows with their files, building membership,
// valuation workbook and last the property row itself, whose fields are needed until then. An
// unknown id changes nothing.
void EliminaImmobileConCascata(DocumentoPratica &d, int nIdImmobile)
{
    // The regularisation costs are listed here in their own right, unlike in DuplicaImmobili. A
    // new table with an IDIMMOBILE field must be added to both functions if its rows are to follow
    // the property.
    static const DocTable aperte[] = {DocTable::DATICATASTALI, DocTable::IPOCATASTALE, DocTable::URBANISTICA,
        DocTable::ATTI, DocTable::CERTIFICAZIONI, DocTable::ALTRO, DocTable::SERVITU, DocTable::SOPRALLUOGHI,
        DocTable::SUPERFICI, DocTable::COEFFICIENTI, DocTable::DOCFOTO, DocTable::VINCOLI, DocTable::VALORIMEDI,
        DocTable::AGGIUSTAMENTISAGGI, DocTable::MCA, DocTable::COSTAPPROACH, DocTable::STATOPOSSESSO,
        DocTable::FORMALITA, DocTable::GIUDIZICONFORMITA, DocTable::ONERIREGOLARIZZAZIONE, DocTable::SPESE,
        DocTable::ADEGUAMENTI, DocTable::MIGLIORAMENTI, DocTable::SPESESAGGI};
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    if (!immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return;
    CongelamentoGuard congelamento(d, false);
    for (DocTable t : aperte) {
        const TableLayout &layout = layoutOf(t);
        // Tables without a code, such as SUPERFICI, lose their rows but no files are looked for.
        const QString cCodice = CodiceAllegatiTabella(QString::fromLatin1(layout.name));
        const auto elimina
            = [&](ClientDataSet &tabella) { eliminaRighe(tabella, d.cArchivioPath, cCodice, nIdImmobile); };
        // Tables the window has loaded are changed in place; the others are reached through
        // ModificaTabellaLaterale, which receives the same callback.
        if (layout.loadedByWindow())
            elimina(d.tabella(t));
        else
            d.ModificaTabellaLaterale(t, elimina);
    }
    // Located again because the work on the other tables may have moved the cursor, and the lines
    // below read and remove the current record.
    if (!immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return;
    // Read before the row is removed. A null or zero IDSTABILE means the property belongs to no
    // building.
    const int stabile = immobili.fieldByName(QStringLiteral("IDSTABILE")).asInteger();
    if (stabile > 0)
        RimuoviImmobileDaStabile(d.cArchivioPath, stabile, nIdImmobile);
    // A closed or empty DATI table counts as methodology 0.
    const int metodologia = d.ClientDataSetDATI.isActive() && !d.ClientDataSetDATI.isEmpty()
        ? d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).asInteger()
        : 0;
    // The workbook carries the property's id in its name: property 7 has STIMALIBERA7.xlsx.
    if (UsaMetodo(metodologia, MetodoStimaLibera))
        QFile::remove(QDir(d.cArchivioPath).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(nIdImmobile)));
    immobili.remove();
}

namespace {

// Copies the property's rows of one table to the new property; judgements take their costs with them.
void copiaRighe(DocumentoPratica &d, ClientDataSet &tabella, int nVecchio, int nNuovo, bool lGiudizi)
{
    if (!tabella.isActive() || !tabella.findField(QStringLiteral("IDIMMOBILE")))
        return;
    ClientDataSet righe;
    cursoreImmobile(righe, tabella, nVecchio);
    // Bookmarks are taken before the first copy is made, so the walk covers the original rows and
    // never meets copies added along the way.
    QList<Bookmark> originali;
    for (righe.first(); !righe.eof(); righe.next())
        originali << righe.bookmark();
    for (const Bookmark &riga : std::as_const(originali)) {
        if (!righe.gotoBookmark(riga))
            continue;
        const qint64 vecchioId = righe.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        // The copy is made through a second, unfiltered cursor: a row that gets the new property's
        // id no longer matches the filter of righe, which must stay usable for the next bookmark.
        ClientDataSet copia;
        cursoreLibero(copia, tabella);
        copia.locate(QStringLiteral("IDUNICO"), {vecchioId});
        // The lines after this rely on DuplicaRecord leaving the copy as the current record.
        DuplicaRecord(copia);
        copia.edit();
        copia.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nNuovo);
        copia.post();
        if (lGiudizi) {
            // The costs must point to the copied judgement. If judgement 4 was copied as 9, the
            // costs with IDGIUDIZIO 4 are copied with IDGIUDIZIO 9 and the new property's id.
            const qint64 nuovoId = copia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            ClientDataSet costi;
            cursoreImmobile(costi, d.ClientDataSetONERIREGOLARIZZAZIONE, nVecchio);
            // The ids are collected first for the same reason as the bookmarks above: the copies
            // go into the table being read.
            QList<qint64> daCopiare;
            for (costi.first(); !costi.eof(); costi.next()) {
                if (costi.fieldByName(QStringLiteral("IDGIUDIZIO")).asLargeInt() == vecchioId)
                    daCopiare << costi.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            }
            for (qint64 costo : std::as_const(daCopiare)) {
                ClientDataSet c;
                cursoreLibero(c, d.ClientDataSetONERIREGOLARIZZAZIONE);
                c.locate(QStringLiteral("IDUNICO"), {costo});
                DuplicaRecord(c);
                c.edit();
                c.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nNuovo);
                c.fieldByName(QStringLiteral("IDGIUDIZIO")).setAsInteger(nuovoId);
                c.post();
            }
        }
    }
}

} // namespace

// Moves the current row of the page by one place and tells whether its ORDINE changed, so a row
// already at the edge gives false. Subjects and judgements cannot be moved, and surfaces only on a
// building.
bool SpostaRigaPagina(DocumentoPratica &d, const QString &cPagina, bool lSu, bool lFabbricato)
{
    if (cPagina == Elementi::cxTabSheetSOGGETTI || cPagina == Elementi::cxTabSheetGIUDIZI)
        return false;
    if (cPagina == Elementi::cxTabSheetSUPERFICI && !lFabbricato)
        return false;
    ClientDataSet *t = TabellaRighePagina(d, cPagina);
    if (!t || !t->isActive() || t->isEmpty())
        return false;
    const qint64 prima = t->fieldByName(QStringLiteral("ORDINE")).asLargeInt();
    SpostaRecord(*t, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), -1);
    return t->fieldByName(QStringLiteral("ORDINE")).asLargeInt() != prima;
}

// Moves a selection of zero-based rows one place up or down and returns their new positions,
// sorted. If one of them already stands at the edge in that direction nothing moves and the list
// is empty, which keeps the selection's shape. Rows {2, 3} moved up return {1, 2}.
QList<int> SpostaBloccoRighe(ClientDataSet &t, QList<int> righe, bool lSu)
{
    std::sort(righe.begin(), righe.end());
    if (righe.isEmpty() || (lSu && righe.first() == 0) || (!lSu && righe.last() >= t.recordCount() - 1))
        return {};
    QList<qint64> ids;
    for (int riga : std::as_const(righe)) {
        // setRecNo counts from 1. The rows are remembered by id because their positions shift
        // during the moves.
        t.setRecNo(riga + 1);
        ids << t.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    // Going down, the lowest row must move first. With rows 2 and 3, row 3 goes to 4 and then row
    // 2 to 3; in the other order the first move would swap the two and the second would swap them
    // back.
    if (!lSu)
        std::reverse(ids.begin(), ids.end());
    {
        DisableControlsGuard controlli(t);
        for (qint64 id : std::as_const(ids)) {
            if (t.locate(QStringLiteral("IDUNICO"), {id}))
                SpostaRecord(t, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), -1);
        }
    }
    QList<int> nuove;
    for (int riga : std::as_const(righe))
        nuove << riga + (lSu ? -1 : 1);
    return nuove;
}

// Moves the property through a cursor limited to its lot, then compares the ORDINE before and
// after; false also stands for an unknown id or a property at the edge of its lot.
bool SpostaImmobileNelLotto(DocumentoPratica &d, int nIdImmobile, bool lSu)
{
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    if (!immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return false;
    // The neighbour is the previous or next property of the same lot, so the tree and the data agree.
    ClientDataSet lotto;
    lotto.cloneCursor(immobili);
    lotto.cancelRange();
    lotto.setFiltered(false);
    lotto.setFilter(QStringLiteral("IDLOTTO=%1").arg(immobili.fieldByName(QStringLiteral("IDLOTTO")).asInteger()));
    lotto.setFiltered(true);
    if (!lotto.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
        return false;
    const qint64 prima = lotto.fieldByName(QStringLiteral("ORDINE")).asLargeInt();
    SpostaRecord(lotto, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), -1);
    // The move was made on the other cursor, so the main table is put back on the property before
    // its new ORDINE is read; it also stays there for the caller.
    immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile});
    return immobili.fieldByName(QStringLiteral("ORDINE")).asLargeInt() != prima;
}

// Works directly on the table of lots, which is left on the lot asked for. False means that the
// lot is unknown or its ORDINE did not change.
bool SpostaLotto(DocumentoPratica &d, int nIdLotto, bool lSu)
{
    ClientDataSet &lotti = d.ClientDataSetLOTTI;
    if (!lotti.locate(QStringLiteral("IDUNICO"), {nIdLotto}))
        return false;
    const qint64 prima = lotti.fieldByName(QStringLiteral("ORDINE")).asLargeInt();
    SpostaRecord(lotti, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), -1);
    return lotti.fieldByName(QStringLiteral("ORDINE")).asLargeInt() != prima;
}

bool DuplicaRigaPagina(DocumentoPratica &d, const QString &cPagina)
{
    // Surfaces and coefficients cannot be duplicated row by row; they are copied with their
    // property in DuplicaImmobili.
    static const QStringList nessuna {Elementi::cxTabSheetSUPERFICI, Elementi::cxTabSheetVALORIESTIME};
    if (nessuna.contains(cPagina))
        return false;
    ClientDataSet *t = TabellaRighePagina(d, cPagina);
    if (!t || !t->isActive() || t->isEmpty())
        return false;
    return DuplicaRecord(*t);
}

// Copies the properties with their dependent rows, building membership and workbook. With a
// positive nIdLottoNuovo the copies are put in that lot. Returns the id of the last copy, or 0
// when no id in the list was found; unknown ids are skipped.
int DuplicaImmobili(DocumentoPratica &d, const QList<int> &immobili, int nIdLottoNuovo)
{
    // ONERIREGOLARIZZAZIONE is left out on purpose: copiaRighe copies those costs along with their
    // judgements. Listing it here would copy them a second time, still tied to the old judgements.
    static const DocTable tabelle[] = {DocTable::DATICATASTALI, DocTable::IPOCATASTALE, DocTable::URBANISTICA,
        DocTable::ATTI, DocTable::CERTIFICAZIONI, DocTable::ALTRO, DocTable::SERVITU, DocTable::SOPRALLUOGHI,
        DocTable::SUPERFICI, DocTable::COEFFICIENTI, DocTable::DOCFOTO, DocTable::VINCOLI, DocTable::VALORIMEDI,
        DocTable::AGGIUSTAMENTISAGGI, DocTable::MCA, DocTable::COSTAPPROACH, DocTable::STATOPOSSESSO,
        DocTable::FORMALITA, DocTable::GIUDIZICONFORMITA, DocTable::SPESE, DocTable::ADEGUAMENTI,
        DocTable::MIGLIORAMENTI, DocTable::SPESESAGGI};
    ClientDataSet &t = d.ClientDataSetIMMOBILI;
    int ultimo = 0;
    CongelamentoGuard congelamento(d, false);
    for (int vecchio : immobili) {
        if (!t.locate(QStringLiteral("IDUNICO"), {vecchio}))
            continue;
        DuplicaRecord(t);
        if (nIdLottoNuovo > 0) {
            t.edit();
            t.fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(nIdLottoNuovo);
            t.post();
        }
        // Both values come from the copy, which must still be the current record; they are read
        // before the work on other tables can move the cursor.
        const int nuovo = t.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        const int stabile = t.fieldByName(QStringLiteral("IDSTABILE")).asInteger();
        for (DocTable tabella : tabelle) {
            const auto copia = [&](ClientDataSet &righe) {
                copiaRighe(d, righe, vecchio, nuovo, tabella == DocTable::GIUDIZICONFORMITA);
            };
            if (layoutOf(tabella).loadedByWindow())
                copia(d.tabella(tabella));
            else
                d.ModificaTabellaLaterale(tabella, copia);
        }
        // The copy joins the building named in its own IDSTABILE, so the membership file agrees
        // with the new row.
        if (stabile > 0)
            AggiungiImmobileAStabile(d.cArchivioPath, stabile, nuovo);
        const bool stimaLibera = d.ClientDataSetDATI.isActive() && !d.ClientDataSetDATI.isEmpty()
            && UsaMetodo(d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).asInteger(), MetodoStimaLibera);
        const QDir cartella(d.cArchivioPath);
        const QString origine = cartella.filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(vecchio));
        const QString destinazione = cartella.filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(nuovo));
        // A workbook already stored under the new id is kept. The copy is made only when the free
        // valuation method is in use.
        if (stimaLibera && QFile::exists(origine) && !QFile::exists(destinazione))
            QFile::copy(origine, destinazione);
        // Puts the table back on the copy, so the caller finds the last duplicated property
        // current.
        t.locate(QStringLiteral("IDUNICO"), {nuovo});
        ultimo = nuovo;
    }
    return ultimo;
}

int DuplicaLotto(DocumentoPratica &d, int nIdLotto, const QList<int> &immobili)
{
    ClientDataSet &lotti = d.ClientDataSetLOTTI;
    // Taken before the duplication, since NumeroNuovoLotto reads the last lot and the copy could
    // be that one.
    const int numero = NumeroNuovoLotto(lotti);
    if (!lotti.locate(QStringLiteral("IDUNICO"), {nIdLotto}))
        return 0;
    DuplicaRecord(lotti);
    lotti.edit();
    lotti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Lotto %1").arg(numero));
    lotti.post();
    const int nuovo = lotti.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    // The caller chooses which properties follow the lot; an empty list gives a new lot without
    // properties. DuplicaImmobili assigns them the new lot's id.
    DuplicaImmobili(d, immobili, nuovo);
    return nuovo;
}

// Adds a chapter under node 1, or a paragraph under the chapter the user is on. With chapter 5
// current the paragraph gets PADRE 5; with a paragraph of chapter 5 current it takes that same
// PADRE and becomes its sibling.
void AppendiNodoPerizia(ClientDataSet &perizia, bool lParagrafo)
{
    qint64 padre = 1;
    // The parent is worked out before the append, which makes the new record current. An empty
    // table leaves the parent at 1.
    if (lParagrafo && !perizia.isEmpty()) {
        const bool corrente = perizia.fieldByName(QStringLiteral("TIPONODO")).asInteger() == 1;
        padre = corrente ? perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt()
                         : perizia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    DisableControlsGuard controlli(perizia);
    perizia.append();
    scrivi(perizia, "PADRE", padre);
    scrivi(perizia, "TIPONODO", lParagrafo ? 1 : 0);
    scrivi(perizia, "DESCRIZIONE", lParagrafo ? testo("Nuovo paragrafo") : testo("NUOVO CAPITOLO"));
    scrivi(perizia, "DASTAMPARE", true);
    perizia.post();
    CopiaValoreCampo(perizia, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
}

// Puts a node of the same kind and parent in the place of the current one, using the order
// returned by SpostaOrdine. An empty table has no place to take, so a chapter is appended instead.
void InserisciNodoPerizia(ClientDataSet &perizia)
{
    if (perizia.isEmpty())
        return AppendiNodoPerizia(perizia, false);
    // Parent and kind are read first, because the reordering and the append change the current
    // record.
    const qint64 padre = perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt();
    const bool paragrafo = perizia.fieldByName(QStringLiteral("TIPONODO")).asInteger() != 0;
    DisableControlsGuard controlli(perizia);
    const qint64 ordine = SpostaOrdine(perizia, QStringLiteral("ORDINE"), 1);
    perizia.append();
    scrivi(perizia, "PADRE", padre);
    scrivi(perizia, "TIPONODO", paragrafo ? 1 : 0);
    scrivi(perizia, "DESCRIZIONE", paragrafo ? testo("Nuovo paragrafo") : testo("NUOVO CAPITOLO"));
    scrivi(perizia, "DASTAMPARE", true);
    scrivi(perizia, "ORDINE", ordine);
    perizia.post();
}

// Copies the current node with its descendants and makes the copies point to each other instead of
// to the originals. A node without a positive PADRE is refused, so the root cannot be duplicated.
bool DuplicaNodoPerizia(ClientDataSet &perizia)
{
    if (perizia.isEmpty() || perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt() <= 0)
        return false;
    QStringList elenco;
    // The loop below depends on the order of this list: the first id is treated as the top of the
    // branch, and a parent must come before its children to be found in copie.
    ElencoIdDiscendenti(perizia, perizia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), elenco);
    DisableControlsGuard controlli(perizia);
    QHash<qint64, qint64> copie;
    qint64 prima = 0;
    for (const QString &voce : std::as_const(elenco)) {
        const qint64 id = voce.toLongLong();
        if (!perizia.locate(QStringLiteral("IDUNICO"), {id}))
            continue;
        DuplicaRecord(perizia);
        const qint64 copia = perizia.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        copie.insert(id, copia);
        // The first copy keeps the original's parent and so becomes its sibling. If chapter 5
        // under node 1 is copied as 20 and its paragraph 6 as 21, node 20 keeps PADRE 1 while 21
        // is changed from PADRE 5 to 20.
        if (!prima) {
            prima = copia;
            continue;
        }
        const qint64 padre = perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt();
        if (copie.contains(padre)) {
            perizia.edit();
            scrivi(perizia, "PADRE", copie.value(padre));
            perizia.post();
        }
    }
    // Ends on the copy of the top node, not on the last descendant copied.
    perizia.locate(QStringLiteral("IDUNICO"), {prima});
    return true;
}

bool SpostaNodoPerizia(ClientDataSet &perizia, bool lSu)
{
    if (perizia.isEmpty())
        return false;
    const qint64 prima = perizia.fieldByName(QStringLiteral("ORDINE")).asLargeInt();
    // Unlike the other moves, this one names PADRE as the grouping field, since the nodes form a
    // tree and not a flat list.
    SpostaRecord(perizia, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QStringLiteral("PADRE"), 0);
    return perizia.fieldByName(QStringLiteral("ORDINE")).asLargeInt() != prima;
}

// Appends one surface for every row of the scheme file and returns how many were added. The fields
// are matched by name, so the scheme may have columns the table lacks, and the reverse.
int AppendiSchemaSuperfici(ClientDataSet &superfici, const QString &cFileSchema)
{
    ClientDataSet schema;
    schema.loadFromFile(cFileSchema);
    int n = 0;
    DisableControlsGuard controlli(superfici);
    for (schema.first(); !schema.eof(); schema.next()) {
        superfici.append();
        for (int i = 0; i < schema.fieldCount(); ++i) {
            const Field &campo = schema.field(i);
            Field *destinazione = superfici.findField(campo.name());
            // Auto-increment ids, property and order belong to the table the scheme came from;
            // copying them would tie the new rows to the wrong property or place.
            if (destinazione && campo.dataType() != ftAutoInc && destinazione->dataType() != ftAutoInc
                && campo.name() != QLatin1String("IDIMMOBILE") && campo.name() != QLatin1String("ORDINE"))
                destinazione->setValue(campo.value());
        }
        // Runs after the copy, so a VALORE column prevails over a COEFFICIENTE column in the same
        // scheme.
        if (const Field *valore = schema.findField(QStringLiteral("VALORE")))
            superfici.fieldByName(QStringLiteral("COEFFICIENTE")).setValue(valore->value());
        superfici.post();
        ++n;
    }
    return n;
}

// Proposes the number after that of the last lot, read from its description in the current order
// of the table: "Lotto 3" gives 4. A table without lots gives 1. The separate cursor leaves the
// caller's position alone.
int NumeroNuovoLotto(ClientDataSet &lotti)
{
    ClientDataSet ultimo;
    ultimo.cloneCursor(lotti);
    ultimo.last();
    if (ultimo.isEmpty())
        return 1;
    const QString descrizione = ultimo.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    const int posizione = descrizione.indexOf(QStringLiteral("Lotto "));
    // Six is the length of "Lotto " with its space. The word may stand further on in the text:
    // "Nuovo Lotto 7" still leaves "7".
    const QString resto = posizione >= 0 ? descrizione.mid(posizione + 6) : QString();
    // The fraction is dropped before adding one, so 2.5 gives 3.
    return int(std::trunc(NumeroDaTestoTollerante(resto))) + 1;
}

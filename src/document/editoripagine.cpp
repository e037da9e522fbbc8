/*
 * Serves the buttons and memo fields of a document window's pages: long-text dialogs, cadastral
 * rows, urban zones, OMI typologies, trimming of blank rows and the jump to a mirrored record. The
 * editing functions work on the current row of the dataset they receive: they check their
 * precondition, ask the user where a choice is needed, enter edit mode, write, and usually post.
 * Two of them, ScriviEtaUsufruttuario and InvertiFlagStampa, leave the row in edit mode instead.
 * The long-text functions share one constant table that ties a control name to its table, field
 * and title. The searches for an original record and for a zone's values run on cloned cursors, so
 * the row shown in the window does not move.
 */
#include "editoripagine.h"

#include "common/automatismicampi.h"
#include "common/editorrichtext.h"
#include "common/formatbar.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/tparticellegraffateform.h"
#include "common/tqeleditorform.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/scopeguard.h"
#include "store/documentopratica.h"
#include "store/metodologia.h"
#include "testipagine.h"
#include "valuation/valoreomi.h"

#include <QTreeView>
#include <algorithm>

namespace {

using T = DocTable;

// Searched from the top, either by control name or by table and field together, and the first
// match wins, so both keys must stay unique. The field alone is not enough: RIFERITOA appears
// under three tables. Titles are decoded as UTF-8 because of their accents, control names as
// Latin-1.
constexpr EditoreTestoLungo editori[] = {
    {"cxDBBlobEditDATIGENERALI_DATITECNICOINCARICATO", 1, T::DATI, "DATITECNICOINCARICATO", "Dati tecnico incaricato"},
    {"cxDBBlobEditFINALITA", 0, T::DATI, "FINALITA", "Finalità dell'incarico"},
    {"cxDBBlobEditCONFORMEUNI11612DESC", 0, T::DATI, "CONFORMEUNI11612DESC",
        "Dichiarazione di conformità alla norma UNI 11612:2015"},
    {"cxDBBlobEditQUESITOCTU", 1, T::DATI, "QUESITOCTU", "Quesito per il CTU"},
    {"cxDBBlobEditDESCRIZIONE", 1, T::IMMOBILI, "DESCRIZIONE", "Descrizione e confini dell'immobile"},
    {"cxDBBlobEditIMPIANTITECNOLOGICI", 1, T::IMMOBILI, "IMPIANTITECNOLOGICI", "Descrizione impianti tecnologici"},
    {"cxDBBlobEditFINITURE", 1, T::IMMOBILI, "FINITURE", "Descrizione finiture"},
    {"cxDBBlobEditNORMEPRGPUC", 1, T::IMMOBILI, "NORMEPRGPUC", "Descrizione norme PRG/PUC"},
    {"cxDBBlobEditSTATOCONSERVAZIONE", 1, T::IMMOBILI, "STATOCONSERVAZIONE", "Stato di conservazione e manutenzione"},
    {"cxDBBlobEditDOCFOTONOTE", 1, T::DOCFOTO, "NOTE", "Annotazioni"},
    {"cxDBBlobEditSTATO_RIFERITOA", 1, T::STATOPOSSESSO, "RIFERITOA", "Riferimento dello stato di possesso"},
    {"cxDBBlobEditFORMALITARIFERITOA", 1, T::FORMALITA, "RIFERITOA", "Riferimento della formalità"},
    {"cxDBBlobEditGIUDIZI_RIFERITOA", 1, T::GIUDIZICONFORMITA, "RIFERITOA", "Riferimento del giudizio"},
    {"cxDBBlobEditLOTTOGIUDIZIO", 1, T::LOTTI, "GIUDIZIODIVISIBILITA", "Giudizio di divisibilità della quota"},
    // Titled by the subject's nature when it opens (TitoloLegali).
    {"cxDBBlobEditLEGALI", 1, T::SOGGETTI, "LEGALI", "Legali rappresentanti"},
};

// Any state but Browse is posted, so a row being inserted is saved as well as one being edited.
// Callers run it before they move the cursor.
void postaSeInModifica(ClientDataSet &ds)
{
    if (ds.state() != DataSetState::Browse)
        ds.post();
}

// A row already being edited or inserted keeps its state, so the values that follow join the
// pending ones.
void modifica(ClientDataSet &ds)
{
    if (ds.state() == DataSetState::Browse)
        ds.edit();
}

} // namespace

std::span<const EditoreTestoLungo> EditoriTestoLungo()
{
    return editori;
}

QString NomeTestoLungo(DocTable tabella, const char *cCampo)
{
    for (const EditoreTestoLungo &e : editori)
        if (e.tabella == tabella && qstrcmp(e.campo, cCampo) == 0)
            return QString::fromLatin1(e.controllo);
    return {};
}

// The pointer refers to the constant table: it stays valid for the whole run and must not be
// deleted. Null means the control is not listed.
const EditoreTestoLungo *EditoreTestoLungoDi(const QString &cControllo)
{
    for (const EditoreTestoLungo &e : editori)
        if (cControllo == QLatin1String(e.controllo))
            return &e;
    return nullptr;
}

// Returns true only when the text changed and the row was posted; a missing field, a missing row
// and an unchanged text all give false.
bool ModificaTestoLungo(ClientDataSet &tabella, const QString &cCampo, const QString &cTitolo)
{
    Field *campo = tabella.isActive() ? tabella.findField(cCampo) : nullptr;
    // An empty dataset in Browse has no row to write to. An empty one that is inserting does, so
    // it is let through.
    if (!campo || (tabella.isEmpty() && tabella.state() == DataSetState::Browse))
        return false;
    const QString cTesto = campo->asString();
    const QString cRisultato = ModificaTesto(cTitolo, cTesto, true);
    // Comparing before entering edit mode keeps an unchanged text from touching or posting the
    // row.
    if (cRisultato == cTesto)
        return false;
    modifica(tabella);
    campo->setAsString(cRisultato);
    tabella.post();
    return true;
}

// The match on NATURA is exact; a different value or a dataset without that field falls back to
// the representatives' title.
QString TitoloLegali(const ClientDataSet &soggetti)
{
    const Field *natura = soggetti.findField(QStringLiteral("NATURA"));
    return natura && natura->asString() == QLatin1String("PERSONA FISICA") ? QStringLiteral("Qualità")
                                                                           : QStringLiteral("Legali rappresentanti");
}

QString CampoNoteRicerche(int nSchedaAttiva)
{
    // Tabs count from 0 and fields from 1: tab 0 gives NOTEIPOCATASTALI1, tab 2 gives
    // NOTEIPOCATASTALI3. The index is not checked here, so it must be that of an existing tab.
    return QStringLiteral("NOTEIPOCATASTALI") + QString::number(nSchedaAttiva + 1);
}

// An empty name means the table has no notes field known here, so callers must test for it before
// looking the field up.
QString CampoNoteSezione(DocTable tabella)
{
    switch (tabella) {
    case T::ATTI:
        return QStringLiteral("NOTE2");
    case T::IPOCATASTALE:
    case T::URBANISTICA:
    case T::CERTIFICAZIONI:
    case T::ALTRO:
    case T::SOPRALLUOGHI:
    case T::VINCOLI:
    case T::STATOPOSSESSO:
    case T::FORMALITA:
    case T::GIUDIZICONFORMITA:
    case T::SPESE:
        return QStringLiteral("NOTE");
    default:
        return QString();
    }
}

bool ModificaRiferitoA(DataSource *source, DocTable tabella)
{
    ClientDataSet *ds = source ? source->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return false;
    // Only formalities take their title from the row's TIPO; a null TIPO is passed on as -1 so it
    // is not mistaken for type 0.
    const QString cTitolo = tabella == T::FORMALITA
        ? TestoRiferitoA(
            ds->fieldByName(QStringLiteral("TIPO")).isNull() ? -1 : ds->fieldByName(QStringLiteral("TIPO")).asInteger())
        : QStringLiteral("Riferito a");
    return ModificaTestoCampo(cTitolo, QStringLiteral("RIFERITOA"), source, true);
}

bool ModificaGraffatiRiga(ClientDataSet &datiCatastali)
{
    if (!datiCatastali.isActive() || (datiCatastali.isEmpty() && datiCatastali.state() == DataSetState::Browse))
        return false;
    // The dialog works on this local copy, so when it returns false the row has not been touched
    // or put in edit mode.
    QString cGraffati = datiCatastali.fieldByName(QStringLiteral("GRAFFATI")).asString();
    if (!ModificaParticelleGraffate(cGraffati))
        return false;
    modifica(datiCatastali);
    datiCatastali.fieldByName(QStringLiteral("GRAFFATI")).setAsString(cGraffati);
    // GRAFFATITESTO is derived from GRAFFATI. Both are written before the same post so the stored
    // text cannot disagree with the list.
    datiCatastali.fieldByName(QStringLiteral("GRAFFATITESTO")).setAsString(TestoParticelleGraffate(cGraffati));
    datiCatastali.post();
    return true;
}

// The choice has the form id§text: "12§Zona B1" stores 12 in IDZONA and "Zona B1" in ZONATESTO. An
// empty choice sets IDZONA to 0 and does not write ZONATESTO. The row is posted in either case.
void ApplicaZonaUrbanistica(ClientDataSet &datiCatastali, const QString &cScelta)
{
    modifica(datiCatastali);
    Field &idZona = datiCatastali.fieldByName(QStringLiteral("IDZONA"));
    if (cScelta.isEmpty()) {
        idZona.setAsInteger(0);
    } else {
        // Only the first separator splits, so a later one stays in the text. Without a separator
        // the whole choice is read as the id and the text is emptied.
        const int separatore = int(cScelta.indexOf(QChar(u'§')));
        const QString cId = separatore < 0 ? cScelta : cScelta.left(separatore);
        idZona.setAsInteger(InteroDaTestoTollerante(cId));
        datiCatastali.fieldByName(QStringLiteral("ZONATESTO"))
            .setAsString(separatore < 0 ? QString() : cScelta.mid(separatore + 1));
    }
    datiCatastali.post();
}

bool ModificaZonaUrbanistica(ClientDataSet &datiCatastali, const ClientDataSet &immobili, ClientDataSet &comuni,
    const SelettoreZonaUrbanistica &seleziona)
{
    // The selector needs a known municipality, so -1 stops here with a message before any edit
    // begins.
    const int nIdComune = IdComuneImmobile(immobili, comuni);
    if (nIdComune == -1) {
        MessaggioInformazione(
            QStringLiteral("Per proseguire è necessario inserire il comune in cui è sito l'immobile"));
        return false;
    }
    if (!seleziona)
        return false;
    // The municipality found has the property's name and province.
    const QString cComune = immobili.fieldByName(QStringLiteral("COMUNE")).asString() + QStringLiteral(" (")
        + immobili.fieldByName(QStringLiteral("PROVINCIA")).asString() + QStringLiteral(")");
    const int nIdZona = datiCatastali.fieldByName(QStringLiteral("IDZONA")).asInteger();
    // An id below 1 reaches the selector as -1, meaning no zone is chosen yet. Whatever it returns
    // is applied, an empty string included, and the result is true even then.
    ApplicaZonaUrbanistica(datiCatastali, seleziona(nIdComune, cComune, nIdZona < 1 ? -1 : nIdZona));
    return true;
}

// An age of zero or less writes nothing. Otherwise the row stays in edit mode, and the post is
// left to whoever called.
void ScriviEtaUsufruttuario(ClientDataSet &datiCatastali, int nEta)
{
    if (nEta <= 0)
        return;
    modifica(datiCatastali);
    datiCatastali.fieldByName(QStringLiteral("ETA")).setAsInteger(nEta);
}

void CopiaQuoteImmobileNelleRighe(const ClientDataSet &immobili, ClientDataSet &datiCatastali)
{
    const int nIdImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    const QString cQuote = immobili.fieldByName(QStringLiteral("QUOTE")).asString();
    const QString cQuoteTesto = immobili.fieldByName(QStringLiteral("QUOTETESTO")).asString();
    // Pending changes are posted before the bookmark is taken, since the loop below moves the
    // cursor off the current row.
    postaSeInModifica(datiCatastali);
    const Bookmark corrente = datiCatastali.bookmark();
    const DisableControlsGuard fermi(datiCatastali);
    // Guards are released in reverse order: the cursor returns to its row first and the controls
    // are enabled after, so the grid does not show the scan. Keep this one declared after the
    // other.
    const ScopeGuard torna([&] { datiCatastali.gotoBookmark(corrente); });
    for (datiCatastali.first(); !datiCatastali.eof(); datiCatastali.next()) {
        if (datiCatastali.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() != nIdImmobile)
            continue;
        datiCatastali.edit();
        datiCatastali.fieldByName(QStringLiteral("QUOTE")).setAsString(cQuote);
        datiCatastali.fieldByName(QStringLiteral("QUOTETESTO")).setAsString(cQuoteTesto);
        datiCatastali.post();
    }
}

bool EliminaZonaOMI(ClientDataSet &immobili)
{
    const char *campi[] = {"OMISEMESTRE", "OMICODICEZONA", "OMICODICEZONADESC"};
    bool lVuota = true;
    for (const char *c : campi)
        lVuota = lVuota && immobili.fieldByName(QLatin1String(c)).isNull();
    // With all three fields null there is nothing to delete, so the user is not asked. A single
    // filled field is enough to go on.
    if (lVuota)
        return false;
    if (!ConfermaSiNo(QStringLiteral("Eliminare la zona OMI dell'immobile?"), MessageButton::No))
        return false;
    modifica(immobili);
    for (const char *c : campi)
        immobili.fieldByName(QLatin1String(c)).clear();
    immobili.post();
    return true;
}

// Each index from 0 to 4 is one bit of the methodology: index 3 is 8, so unticking it turns 10
// into 2. Indexes outside that range return the value unchanged.
int MetodologiaDopoClic(int nMetodologia, int nIndice, bool lSelezionato)
{
    if (nIndice < 0 || nIndice > 4)
        return nMetodologia;
    const int bit = 1 << nIndice;
    if (!lSelezionato)
        return nMetodologia & ~bit;
    // These three methods exclude one another: ticking one clears the whole group before its own
    // bit is set. Bits outside the group are kept and can be combined with it.
    constexpr int esclusivi = MetodoConfrontoDiretto | MetodoMCA | MetodoStimaLibera;
    if (bit & esclusivi)
        nMetodologia &= ~esclusivi;
    return nMetodologia | bit;
}

namespace {

// Removes rows from the end while both the text is empty and the number is 0, and stops at the
// first that has either. With rows ("Porta", 10), ("", 0), ("Finestra", 0), ("", 0), ("", 0) it
// removes two; the blank row in the middle stays.
int eliminaUltimeVuote(ClientDataSet &righe, const QString &cCampoTesto, const QString &cCampoNumero)
{
    int n = 0;
    righe.last();
    while (!righe.isEmpty() && righe.fieldByName(cCampoTesto).asString().isEmpty()
        && righe.fieldByName(cCampoNumero).asFloat() == 0) {
        righe.remove();
        // Repositions after each removal, so the next test looks at the new last row whatever row
        // the deletion left current.
        righe.last();
        ++n;
    }
    return n;
}

} // namespace

// Works on the table's own cursor, so it sees just the rows its range and filter let through and
// leaves the cursor on the last one remaining.
int EliminaRigheVuoteFinali(ClientDataSet &tabella, const QString &cCampoTesto, const QString &cCampoNumero)
{
    if (!tabella.isActive())
        return 0;
    postaSeInModifica(tabella);
    const DisableControlsGuard fermi(tabella);
    return eliminaUltimeVuote(tabella, cCampoTesto, cCampoNumero);
}

int EliminaRigheVuoteFinali(
    ClientDataSet &tabella, const QString &cCampoTesto, const QString &cCampoNumero, int nIdImmobile)
{
    if (!tabella.isActive())
        return 0;
    postaSeInModifica(tabella);
    const DisableControlsGuard fermi(tabella);
    // The clone shares the table's data, so removals reach the table while its cursor stays in
    // place. The inherited range is cancelled because it could hide the rows of the property asked
    // for; the filter then narrows the clone to that property.
    ClientDataSet righe;
    righe.cloneCursor(tabella);
    righe.cancelRange();
    righe.setFilter(QStringLiteral("IDIMMOBILE=%1").arg(nIdImmobile));
    righe.setFiltered(true);
    return eliminaUltimeVuote(righe, cCampoTesto, cCampoNumero);
}

namespace {

// The row the current row mirrors (VEDIVOCE), 0 when it mirrors none.
int VoceSpecchiata(const ClientDataSet &tabella)
{
    // A table without the VEDIVOCE field, or with no rows, simply mirrors nothing.
    const Field *vedi = tabella.isActive() ? tabella.findField(QStringLiteral("VEDIVOCE")) : nullptr;
    if (!vedi || tabella.isEmpty() || vedi->isNull())
        return 0;
    return std::max(0, int(vedi->asInteger()));
}

} // namespace

// Returns the property that owns the mirrored row. The result is 0 when the current row mirrors
// none, the user declines, or the original is not found.
int ImmobileRecordOriginario(ClientDataSet &tabella)
{
    const int nVedi = VoceSpecchiata(tabella);
    if (nVedi == 0)
        return 0;
    if (!ConfermaSiNo(QStringLiteral("Posizionarsi sul record originario?"), MessageButton::No))
        return 0;
    ClientDataSet copia;
    copia.cloneCursor(tabella);
    // The original may belong to another property, so range and filter are dropped before the
    // search by IDUNICO.
    copia.cancelRange();
    copia.setFiltered(false);
    if (!copia.locate(QStringLiteral("IDUNICO"), {nVedi}))
        return 0;
    return copia.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger();
}

// The numbers are the tree's node types, compared with those of ModelloAlberoImmobili in
// SaltaAlRecordOriginario. 0 means the section has no node to jump to.
int TipoNodoSezione(DocTable tabella)
{
    switch (tabella) {
    case T::IPOCATASTALE:
        return 10;
    case T::URBANISTICA:
        return 11;
    case T::ATTI:
        return 12;
    case T::CERTIFICAZIONI:
        return 14;
    case T::SOPRALLUOGHI:
        return 8;
    case T::ALTRO:
        return 4;
    default:
        return 0;
    }
}

// The result says whether the row is a mirror, not whether the focus moved: it is true even if the
// user declines or no visible node matches.
bool SaltaAlRecordOriginario(TPraticaForm &f, DocTable tabella)
{
    ClientDataSet &t = f.documento().tabella(tabella);
    if (VoceSpecchiata(t) == 0)
        return false;
    const int nImmobile = ImmobileRecordOriginario(t);
    const int nTipo = TipoNodoSezione(tabella);
    if (nImmobile <= 0 || nTipo == 0)
        return true;
    ModelloAlberoImmobili &albero = f.albero();
    for (const QModelIndex &nodo : albero.tuttiINodi()) {
        // Type and id are needed together, because each property has a node per section and all of
        // them carry its id. The parent is expanded before the focus moves so the node can be
        // seen.
        if (albero.tipo(nodo) == nTipo && albero.id(nodo) == nImmobile && albero.visibile(nodo)) {
            f.cxTreeListIMMOBILI->expand(nodo.parent());
            f.focalizzaNodo(nodo);
            break;
        }
    }
    return true;
}

bool InvertiFlagStampa(ClientDataSet &tabella, const QString &cCampo)
{
    Field *flag = tabella.isActive() ? tabella.findField(cCampo) : nullptr;
    if (!flag || (tabella.isEmpty() && tabella.state() == DataSetState::Browse))
        return false;
    // A null flag counts as false, so the first call sets it to true. The row is left in edit mode
    // without a post.
    const bool lValore = !flag->isNull() && flag->asBoolean();
    modifica(tabella);
    flag->setAsBoolean(!lValore);
    return true;
}

// Maps a cadastral category to its OMI typology codes. Class 0 means the codes are offered as they
// are; another class is the one passed to the factor service when the zone has no row for the
// code. "A/10" gives codes 04 and 14 with class 0; an unknown category gives no codes.
CandidatiOMI CandidatiTipologiaOMI(const QString &cCategoria)
{
    static const struct {
        const char *categorie;
        const char *codici;
        int nClasse;
    } tabella[] = {
        {"A/1 A/9", "13", 1},
        {"A/2", "01", 3},
        {"A/3 A/4 A/5 A/6", "06", 4},
        {"A/7 A/8", "05", 2},
        {"A/10", "04 14", 0},
        {"A/11", "19", 3},
        {"C/1", "02", 0},
        {"C/2", "03", 0},
        {"C/3", "10", 0},
        {"C/4", "18", 0},
        {"C/6", "07 08 09 15", 0},
        {"D/1", "12", 0},
        {"D/2", "17", 0},
        {"D/6", "18", 0},
        {"D/7", "11", 0},
        {"D/8", "16", 0},
    };
    for (const auto &riga : tabella) {
        // The list is split and compared item by item because a substring search would find "A/1"
        // inside "A/10" and "A/11".
        if (QString::fromLatin1(riga.categorie).split(QLatin1Char(' ')).contains(cCategoria))
            return {QString::fromLatin1(riga.codici).split(QLatin1Char(' ')), riga.nClasse};
    }
    return {};
}

QStringList ElencoTipologieOMI(
    const ClientDataSet &datiCatastali, ClientDataSet &valori, const ServiziTipologiaOMI &servizi)
{
    QStringList voci;
    const Field &diversa = datiCatastali.fieldByName(QStringLiteral("CATEGORIADIVERSAPEROMI"));
    // Without a category the list is empty, unless the row is flagged as using a different
    // category for OMI.
    if (datiCatastali.fieldByName(QStringLiteral("CATEGORIA")).asString().isEmpty()
        && (diversa.isNull() || !diversa.asBoolean()))
        return voci;
    const CandidatiOMI candidati = CandidatiTipologiaOMI(CategoriaPerOMI(datiCatastali));
    if (candidati.codici.isEmpty() || !servizi.descrizione)
        return voci;

    // The zone's rows of a code: the first one found, read on a cursor of our own.
    ClientDataSet zona;
    if (valori.isActive())
        zona.cloneCursor(valori);
    // On success the cursor stays on the row found, and the reading of MIN below depends on that.
    // If the values are not open every code counts as absent.
    const auto riga = [&](const QString &cCodice) {
        if (!zona.isActive())
            return false;
        for (zona.first(); !zona.eof(); zona.next())
            if (zona.fieldByName(QStringLiteral("IDTIPOLOGIA")).asString().trimmed() == cCodice)
                return true;
        return false;
    };
    for (const QString &cCodice : candidati.codici) {
        // A code of class 0 is listed without looking at the zone. For "A/2", code 01 with class
        // 3, the zone must have a row for 01; otherwise a substitute is sought below.
        if (candidati.nClasse == 0 || riga(cCodice)) {
            voci << servizi.descrizione(cCodice);
            continue;
        }
        if (!servizi.fattore)
            continue;
        QList<double> minimi;
        // The service receives the minimum values by position, so the order of these codes
        // matters. A code absent from the zone contributes 0.0, which keeps the list at five
        // values.
        for (const char *c : {"13", "05", "01", "19", "06"})
            minimi << (riga(QLatin1String(c)) ? zona.fieldByName(QStringLiteral("MIN")).asFloat() : 0.0);
        const QString cRisposta = servizi.fattore(candidati.nClasse, minimi);
        const int aCapo = int(cRisposta.indexOf(QLatin1String("\r\n")));
        // The substitute code follows the first line break: in "0,85\r\n05" the break is at 4 and
        // the text from 6 on gives "05". An answer without a break, or with nothing after it, adds
        // no entry.
        const QString cSostituto = aCapo < 0 ? QString() : cRisposta.mid(aCapo + 2, 100).trimmed();
        if (!cSostituto.isEmpty())
            voci << servizi.descrizione(cSostituto);
    }
    return voci;
}

// False means the user has already been told why, so the caller only has to stop.
bool CalcoloOMIDisponibile(const ClientDataSet &immobili)
{
    if (!immobili.fieldByName(QStringLiteral("OMISEMESTRE")).asString().isEmpty())
        return true;
    MessaggioInformazione(
        QStringLiteral("Calcolo OMI non disponibile (indicare zona, semestre e caratteristiche dei mappali)"));
    return false;
}

QStringList SenzaFontVerticali(QStringList fonts)
{
    // Goes backwards so a removal does not shift the entries still to be checked. Families
    // starting with @ are the vertical variants Windows lists beside the normal ones.
    for (qsizetype i = fonts.size() - 1; i >= 0; --i)
        if (fonts.at(i).startsWith(QLatin1Char('@')))
            fonts.removeAt(i);
    return fonts;
}

QColor ColoreSolaLettura()
{
    return ColoreDaValore(nColoreSolaLettura);
}

bool EseguiEditoreTestoLungo(DocumentoPratica &documento, const QString &cControllo)
{
    const EditoreTestoLungo *e = EditoreTestoLungoDi(cControllo);
    if (!e)
        return false;
    ClientDataSet &tabella = documento.tabella(e->tabella);
    // The subjects' representatives take the title of the subject's nature.
    const QString cTitolo = e->tabella == T::SOGGETTI ? TitoloLegali(tabella) : QString::fromUtf8(e->titolo);
    return ModificaTestoLungo(tabella, QLatin1String(e->campo), cTitolo);
}

// Three routes: a bound rich-text editor not in simple mode edits through its data source, a
// listed control uses the table's entry, and any other bound editor edits its own field as long
// text titled "Annotazioni". An editor neither listed nor bound gives false.
bool ApriEditoreTestoLungo(DocumentoPratica &documento, QWidget &editore, const QString &cControllo)
{
    const EditoreTestoLungo *e = EditoreTestoLungoDi(cControllo);
    FieldBinding *legame = FieldBinding::of(&editore);
    auto *ricco = qobject_cast<EditorRichText *>(&editore);
    const QString cTitolo = e ? QString::fromUtf8(e->titolo) : QStringLiteral("Annotazioni");
    // What the editor holds is the field's before the dialog reads it.
    if (legame)
        legame->commit();
    if (legame && ricco && !ricco->semplice())
        return ModificaTestoCampo(cTitolo, legame->fieldName(), legame->dataSource(), true);
    if (e)
        return EseguiEditoreTestoLungo(documento, cControllo);
    ClientDataSet *tabella = legame && legame->dataSource() ? legame->dataSource()->dataSet() : nullptr;
    return tabella && ModificaTestoLungo(*tabella, legame->fieldName(), cTitolo);
}

/*
 * Declares the property page and the surfaces page as data, and supplies the code behind their
 * buttons, lists and recalculations. immobile() and superfici() list the groups, editors and
 * grids, and each names a function that wires the page once its widgets exist. Both wirings go
 * through DopoRegistrazione, which waits for a posted or deleted row to settle and then runs the
 * valuation services, so totals follow the rows without the editors calling them. The surfaces
 * grid is built by hand because it adds footer sums, a hint for the current cell and formula
 * editing by double click or header click. The handlers work on the current record of the
 * document's shared datasets, so the position of those cursors matters throughout.
 */
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "document/alberopratica.h"
#include "document/editoripagine.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/formarchivi.h"
#include "document/layoutpratica.h"
#include "document/pagine/pagine.h"
#include "document/paginepratica.h"
#include "document/registroelementi.h"
#include "document/servizivalutazionefinestra.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/valtorapplication.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"
#include "valuation/quotediritti.h"
#include "valuation/superficicoefficienti.h"
#include "valuation/valorecatastale.h"
#include "valuation/valoreomi.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The field a grid column shows, whatever its place among the columns.
QString campoColonna(const QTableView &griglia, int colonna)
{
    // Callers compare the field name instead of the column number, so a change in the order of the
    // columns does not break them.
    return griglia.model()
        ? griglia.model()->headerData(colonna, Qt::Horizontal, DataSetTableModel::FieldNameRole).toString()
        : QString();
}

using T = TipoEditore;
using E = DefinizioneEditore;

// immobile() gives the label this name and AggiornaAvvisoEtaMancante looks it up by it, so both
// must use the same constant.
const QString avvisoEtaMancante = QStringLiteral("dxLayoutLabelETAMANCANTE");

// The OMI typologies of the current parcel's category quoted in the property's zone.
QStringList TipologieOMI(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    // The list builder takes its description and factor lookups as functions, filled in here
    // before the call.
    ServiziTipologiaOMI servizi;
    servizi.descrizione = DescrizioneTipologiaOMI;
    servizi.fattore = FattoreTipologiaOMI;
    return ElencoTipologieOMI(d.ClientDataSetDATICATASTALI, d.ClientDataSetVALORI, servizi);
}

// The land qualities of the program's table.
QStringList QualitaTerreni(TPraticaForm &f)
{
    return ElencoQualitaTerreni(f.documento().ambiente());
}

// The OMI states of the current parcel's typology in the property's zone, read each time the list opens.
QStringList StatiOMI(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    // The zone is a field of the property while the typology is a field of the parcel, so the
    // answer depends on the current record of both tables.
    const QString cZona = d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("OMICODICEZONA")).asString();
    return StatiOMIParticella(d.ClientDataSetVALORI, cZona, d.ClientDataSetDATICATASTALI).aStati;
}

// The OMI dependent items follow the register and the category of the current parcel again.
void RiapplicaCatasto(TPraticaForm &f)
{
    // Calls the field change handler by hand for the two fields, as if they had just been edited,
    // because choosing or removing a zone does not touch them.
    ContestoLayout c = f.contestoLayout();
    FieldCATASTOChange(c, QStringLiteral("CATASTO"));
    FieldCATASTOChange(c, QStringLiteral("CATEGORIADIVERSAPEROMI"));
}

void ApriZonaOMI(TPraticaForm &f)
{
    // The layout is applied again whatever the outcome of the dialog, since no result is looked at
    // here; EliminaZona does so only when a zone was in fact removed.
    f.serviziValutazione().ApriZonaOMI();
    RiapplicaCatasto(f);
}

void EliminaZona(TPraticaForm &f)
{
    if (EliminaZonaOMI(f.documento().ClientDataSetIMMOBILI))
        RiapplicaCatasto(f);
}

// The urban zone of the current parcel, from the zones of the property's municipality.
void ModificaZona(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    const AmbienteArchivi ambiente = AmbienteArchiviPratica(f);
    // The municipalities table is a pointer that can be null, and it is dereferenced below.
    if (!ambiente.ClientDataSetCOMUNIFORLOOKUP)
        return;
    // The callback holds ambiente by reference, so it must not be kept beyond this call.
    ModificaZonaUrbanistica(d.ClientDataSetDATICATASTALI, d.ClientDataSetIMMOBILI,
        *ambiente.ClientDataSetCOMUNIFORLOOKUP, [&ambiente](int nIdComune, const QString &cComune, int nIdZona) {
            return SelezionaZonaUrbanistica(ambiente, nIdComune, cComune, nIdZona);
        });
}

void ModificaGraffati(TPraticaForm &f)
{
    ModificaGraffatiRiga(f.documento().ClientDataSetDATICATASTALI);
}

// The usufructuary's age from its dialog; the parcel's cadastral value and the property's total follow.
void ApriEtaUsufruttuario(TPraticaForm &f)
{
    ClientDataSet &catasto = f.documento().ClientDataSetDATICATASTALI;
    // The age is written to the current parcel, so without a row there is nothing to ask for.
    if (!catasto.isActive() || catasto.isEmpty())
        return;
    const int nEta = CalcolaEtaUsufruttuario();
    // An age of zero or less means that none was obtained, and the parcel keeps the one it has.
    if (nEta <= 0)
        return;
    // The order matters: the row's value is computed from the age just written, the total from the
    // rows' values, and the warning is decided last on the new age.
    ScriviEtaUsufruttuario(catasto, nEta);
    CalcolaValoreCatastaleRiga(
        f.principale().configurazione().cSystemPath, QString::fromLatin1(kCampiValoreCatastale), catasto);
    f.serviziValutazione().CalcolaValoreCatastaleTotale();
    AggiornaAvvisoEtaMancante(f);
}

// Runs ricalcola once the table's rows settle after a post or a delete: the notifications of one event are
// taken once, after it, with the table browsing; what ricalcola itself posts does not start it again.
void DopoRegistrazione(DataSource *sorgente, QObject &contesto, std::function<void()> ricalcola)
{
    // Held by a shared pointer because the lambdas are copied into two connections and into the
    // timer, and all the copies must see the same two flags.
    struct Stato {
        bool lInAttesa = false;
        bool lInCorso = false;
    };
    auto stato = std::make_shared<Stato>();
    const auto esegui = [sorgente, stato, ricalcola = std::move(ricalcola)] {
        // Lowered before the checks, so that a run given up here because the table is being edited
        // does not block the next request. Example: an insert asks for a run that finds the table
        // in Insert and leaves; the later post changes the state again and asks for a new one.
        stato->lInAttesa = false;
        const ClientDataSet *righe = sorgente->dataSet();
        if (!righe || !righe->isActive() || righe->state() != DataSetState::Browse)
            return;
        // ricalcola may post to the same table, and the signals of those posts arrive while this
        // flag is up, so richiedi drops them. Without it each run would ask for another. Lowering
        // the flag again relies on runReporting returning normally.
        stato->lInCorso = true;
        runReporting(ricalcola);
        stato->lInCorso = false;
    };
    const auto richiedi = [&contesto, stato, esegui] {
        // One post can send several signals: the first starts the timer and the others stop here,
        // so ricalcola runs once.
        if (stato->lInCorso || stato->lInAttesa)
            return;
        stato->lInAttesa = true;
        // A zero timer runs when control is back in the event loop, after the code that posted has
        // finished. With contesto as its context, a page destroyed in the meantime cancels the
        // run.
        QTimer::singleShot(0, &contesto, esegui);
    };
    QObject::connect(sorgente, &DataSource::stateChanged, &contesto, richiedi);
    QObject::connect(sorgente, &DataSource::rowRemoved, &contesto, richiedi);
}

// The property's cadastral total follows the parcels' values.
// The page's cadastral total follows the parcels; survey PDFs dropped on the parcels grid are imported into the
// property and kept with the document.
void CollegaPaginaImmobile(TPraticaForm &f, QWidget &pagina)
{
    // The page is the context of the connections, so they end with it; f is held by reference and
    // has to outlive the page.
    DopoRegistrazione(f.dataSource(SorgenteTabella(DocTable::DATICATASTALI)), pagina,
        [&f] { f.serviziValutazione().CalcolaValoreCatastaleTotale(); });
    auto *particelle = pagina.findChild<QTableView *>(Elementi::cxGridDATICATASTALI);
    // Without the grid there is nowhere to drop files, but the recalculation wired above stays in
    // place.
    if (!particelle)
        return;
    BersaglioFile::installa(particelle, [&f](const QStringList &aFile) {
        runReporting([&f, &aFile] {
            DocumentoPratica &d = f.documento();
            // The property's IDUNICO is read before the import, so the tree can be filled again
            // for the property that was current when the files were dropped. 0 stands for no
            // property.
            const int nIdImmobile = d.ClientDataSetIMMOBILI.isActive() && !d.ClientDataSetIMMOBILI.isEmpty()
                ? int(d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger())
                : 0;
            int nImportate = 0;
            {
                // The inner braces end the guard's life before the tree is filled below, so the
                // filling runs outside it.
                CongelamentoGuard congelamento(d, false);
                nImportate = DropVisure(aFile, d, &f);
            }
            // When no survey was imported the tree is left alone, which spares a needless refill.
            if (nImportate > 0)
                f.PopolaAlberoImmobili(nIdImmobile, false, 0, false);
        });
    });
}

// The shares of the property (copied into every parcel) or of one parcel, edited in their dialog.
void ModificaQuote(TPraticaForm &f, bool lImmobile)
{
    DocumentoPratica &d = f.documento();
    // The same code serves both levels because the two tables have QUOTE and QUOTETESTO fields
    // with the same names.
    ClientDataSet &ds = lImmobile ? d.ClientDataSetIMMOBILI : d.ClientDataSetDATICATASTALI;
    if (!ds.isActive() || ds.isEmpty())
        return;
    QString cQuote = ds.fieldByName(QStringLiteral("QUOTE")).asString();
    QString cTesto = ds.fieldByName(QStringLiteral("QUOTETESTO")).asString();
    // The dialog lists the subjects as they stand: a name being typed is theirs already.
    PostSeInModifica(d.ClientDataSetSOGGETTI);
    // Both strings go in with the present shares and come out edited. If the dialog is not
    // confirmed, no table is put in edit.
    if (!ApriModificaQuote(d.ClientDataSetSOGGETTI, cQuote, cTesto))
        return;
    // Writes QUOTE and QUOTETESTO in one post, so that the shares and their wording never part.
    const auto scrivi = [&](ClientDataSet &t) {
        InModifica(t);
        t.fieldByName(QStringLiteral("QUOTE")).setAsString(cQuote);
        t.fieldByName(QStringLiteral("QUOTETESTO")).setAsString(cTesto);
        t.post();
    };
    scrivi(ds);
    if (lImmobile) {
        // The loop steps the parcels' own cursor and posts each row. The posts come from one
        // event, so DopoRegistrazione gathers them: with five parcels, five posts lead to a single
        // recalculation of the cadastral total.
        ClientDataSet &catasto = d.ClientDataSetDATICATASTALI;
        for (catasto.first(); !catasto.eof(); catasto.next())
            scrivi(catasto);
    }
}

// A button handler receives just the form, so this function and the next one fix the flag that
// tells the property from the parcel.
void ModificaQuoteImmobile(TPraticaForm &f)
{
    ModificaQuote(f, true);
}

void ModificaQuoteParticella(TPraticaForm &f)
{
    ModificaQuote(f, false);
}

// The two shares buttons have the same caption and differ in name and handler; the name identifies
// the widget, so it must be different for each.
DefinizionePulsante pulsanteQuote(const char *nome, GestorePagina esegui)
{
    return {.nome = QString::fromLatin1(nome), .testo = "Modifica quote ...", .esegui = esegui};
}

// Builds the command string once, a command name followed by its field names with semicolons
// between them, and gives it to the editors whose values enter the cadastral value: register,
// category, income, right, both parts of the share and age. An editor added for another such input
// needs the same comando, or leaving it will not recompute the row.
DefinizionePagina immobile()
{
    // Leaving an input of the cadastral value recomputes it when the row's switch is on.
    const QString valoreCatastale
        = QStringLiteral("CALCOLAVALOREIMMOBILE;") + QString::fromLatin1(kCampiValoreCatastale);
    // The page belongs to IMMOBILI, so the groups about parcels (grid, detail and OMI data) name
    // DATICATASTALI themselves. UBICAZIONE has two editors, address and quality, kept apart by
    // their element names. The lists that depend on the current data are given as functions in
    // vociAlMomento instead of fixed entries. The missing age label starts hidden, and
    // AggiornaAvvisoEtaMancante decides when it is seen.
    return {.nome = Elementi::cxTabSheetIMMOBILI,
        .titolo = "Immobile",
        .tabella = DocTable::IMMOBILI,
        .nodi = {NodoFabbricato, NodoTerreno},
        .layout = Elementi::dxLayoutControlIMMOBILI,
        .gruppi = {{.nome = Elementi::dxLayoutControlIMMOBILIGroupDATIGENERALI,
                       .titolo = "Dati generali dell'immobile",
                       // The municipality is picked from the main window's; its province and postal code follow.
                       .editori = {{.campo = "COMUNE",
                                       .etichetta = "Comune:",
                                       .tipo = T::Lookup,
                                       .campoChiave = "COMUNE",
                                       .campoElenco = "COMUNE",
                                       .elencoDa = "COMUNIFORLOOKUP",
                                       .comando = "TROVAPROVINCIA;COMUNE;PROVINCIA"},
                           {.campo = "PROVINCIA", .etichetta = "Provincia:", .comando = "TROVACAP;COMUNE;CAP"},
                           {.campo = "FRAZIONE", .etichetta = "Frazione:"}, {.campo = "CAP", .etichetta = "C.A.P.:"},
                           {.campo = "INDIRIZZO", .etichetta = "Indirizzo:"},
                           {.campo = "NCIVICO", .etichetta = "Numero civico:"},
                           {.campo = "TIPOLOGIAIMMOBILE", .etichetta = "Tipologia immobile:"},
                           {.campo = "OMICODICEZONADESC",
                               .etichetta = "Zona OMI:",
                               .voce = "OMICODICEZONA",
                               .pulsanti = {{.suggerimento = "Selezione zona OMI", .esegui = ApriZonaOMI},
                                   {.suggerimento = "Elimina la zona OMI",
                                       .esegui = EliminaZona,
                                       .icona = QStyle::SP_DialogResetButton}}},
                           {.campo = "DESCRIZIONE",
                               .etichetta = "Descrizione:",
                               .tipo = T::Memo,
                               .colonne = 2,
                               .testoLungo = NomeTestoLungo(DocTable::IMMOBILI, "DESCRIZIONE")}},
                       .pulsanti = {{.nome = Elementi::cxButtonSTABILE, .testo = "Fabbricato / complesso ..."}},
                       .pulsantiADestra = true},
            {.nome = "dxLayoutControlIMMOBILIGroupPIANO",
                .titolo = "Piano e interno",
                .editori = {{.campo = "PIANO", .etichetta = "Piano:"}, {.campo = "SCALA", .etichetta = "Scala:"},
                    {.campo = "INTERNO", .etichetta = "Interno:"}},
                .colonne = 3},
            {.nome = "dxLayoutControlIMMOBILIGroupCARATTERISTICHE",
                .titolo = "Caratteristiche",
                .editori = {{.campo = "IMPIANTITECNOLOGICI",
                                .etichetta = "Impianti tecnologici:",
                                .tipo = T::Memo,
                                .colonne = 2,
                                .testoLungo = NomeTestoLungo(DocTable::IMMOBILI, "IMPIANTITECNOLOGICI")},
                    {.campo = "FINITURE",
                        .etichetta = "Finiture:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::IMMOBILI, "FINITURE")},
                    {.campo = "STATOCONSERVAZIONE",
                        .etichetta = "Stato di conservazione e manutenzione:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::IMMOBILI, "STATOCONSERVAZIONE")},
                    {.campo = "QUOTEUNIVOCHE",
                        .etichetta = "Quote di proprietà uguali per tutte le particelle",
                        .tipo = T::Spunta,
                        .colonne = 2},
                    {.campo = "QUOTETESTO", .etichetta = "Quote di proprietà:", .tipo = T::Memo, .colonne = 2},
                    {.campo = "VALOREUNISINGOLAPARTICELLA",
                        .etichetta = "Valore unitario per singola particella",
                        .tipo = T::Spunta,
                        .colonne = 2}},
                .pulsanti = {pulsanteQuote("cxButtonQUOTEIMMOBILE", ModificaQuoteImmobile)}},
            {.nome = "dxLayoutControlIMMOBILIGroupGRID",
                .titolo = "Dati catastali",
                .tabella = DocTable::DATICATASTALI,
                .griglia = Elementi::cxGridDATICATASTALI,
                .colonneGriglia = {{"CATASTO", "Catasto", 60}, {"SEZIONE", "Sez.", 50}, {"FOGLIO", "Foglio", 60},
                    {"MAPPALE", "Mappale", 70}, {"SUB", "Sub.", 50}, {"CATEGORIA", "Categoria", 80},
                    {"UBICAZIONE", "Qualità", 110, "QUALITA"}, {"CLASSE", "Classe", 60},
                    {"CONSISTENZA", "Consistenza", 90}, {"SUPCAT", "Sup. m²", 80}, {"RENDITA", "Rendita", 90},
                    {"VALORESTIMATOUNITERRENO", "Valore stimato a m²", 120}, {"VALORECATASTALE", "Valore catastale"}},
                .altezzaGriglia = 120},
            {.nome = "dxLayoutControlDATICATASTALIGroupDETTAGLIO",
                .titolo = "Dettaglio particella",
                .tabella = DocTable::DATICATASTALI,
                .editori = {{.campo = "CATASTO",
                                .etichetta = "Catasto:",
                                .tipo = T::Elenco,
                                .voci = {"CF", "CT"},
                                .comando = valoreCatastale},
                    {.campo = "SEZIONE", .etichetta = "Sezione:"}, {.campo = "FOGLIO", .etichetta = "Foglio:"},
                    {.campo = "MAPPALE", .etichetta = "Mappale:"}, {.campo = "SUB", .etichetta = "Subalterno:"},
                    {.campo = "UBICAZIONE",
                        .etichetta = "Ubicazione:",
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemUBICAZIONE},
                    {.campo = "ZONA", .etichetta = "Zona censuaria:", .elemento = "dxLayoutControlIMMOBILIItemZONA"},
                    {.campo = "ZONATESTO",
                        .etichetta = "Zona urbanistica:",
                        .nomeEditore = Elementi::cxDBLookupComboBoxZONAURBANISTICA,
                        .pulsanti = {{.suggerimento = "Zona urbanistica del comune", .esegui = ModificaZona}}},
                    {.campo = "CATEGORIA",
                        .etichetta = "Categoria:",
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemCATEGORIA,
                        .comando = valoreCatastale},
                    // A land parcel keeps its quality where a building keeps its address.
                    {.campo = "UBICAZIONE",
                        .etichetta = "Qualità:",
                        .tipo = T::ElencoLibero,
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemQUALITA,
                        .nomeEditore = "cxDBDATICATASTALIQUALITA",
                        .vociAlMomento = QualitaTerreni},
                    {.campo = "CLASSE", .etichetta = "Classe:"},
                    {.campo = "CONSISTENZA",
                        .etichetta = "Consistenza:",
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemCONSISTENZA},
                    {.campo = "SUPCAT",
                        .etichetta = "Superficie, m²:",
                        .tipo = T::Numero,
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemSUPERFICIE},
                    {.campo = "RENDITA",
                        .etichetta = "Rendita catastale:",
                        .tipo = T::Numero,
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemRENDITA,
                        .nomeEditore = "cxDBTextEditRENDITA",
                        .comando = valoreCatastale},
                    {.campo = "RAL",
                        .etichetta = "Reddito agrario:",
                        .tipo = T::Numero,
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemREDDITOAGRARIO},
                    {.campo = "DIRITTO", .etichetta = "Diritto:", .comando = valoreCatastale},
                    {.campo = "DIVENDO",
                        .etichetta = "Quota (numeratore):",
                        .tipo = T::Numero,
                        .comando = valoreCatastale},
                    {.campo = "DIVORE",
                        .etichetta = "Quota (denominatore):",
                        .tipo = T::Numero,
                        .comando = valoreCatastale},
                    {.campo = "ETA",
                        .etichetta = "Età usufruttuario:",
                        .tipo = T::Numero,
                        .nomeEditore = "cxDBButtonEditETA",
                        .comando = valoreCatastale,
                        .pulsanti = {{.suggerimento = "Calcola età usufruttuario", .esegui = ApriEtaUsufruttuario}}},
                    {.campo = "VALORECATASTALE",
                        .etichetta = "Valore catastale:",
                        .tipo = T::Numero,
                        .nomeEditore = Elementi::cxDBTextEditVALORECATASTALE},
                    {.campo = "CALVALORECATASTALE",
                        .etichetta = "Calcolo automatico del valore catastale",
                        .tipo = T::Spunta},
                    {.campo = "VALORESTIMATOUNITERRENO",
                        .etichetta = "Valore stimato a m²:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::ValoreUnitarioParticella,
                        .nomeEditore = "cxDBTextEditVALORESTIMATOUNITERRENO"},
                    {.campo = "CATEGORIADIVERSAPEROMI", .etichetta = "Categoria diversa per OMI", .tipo = T::Spunta},
                    {.campo = "CATEGORIAPEROMI",
                        .etichetta = "Categoria catastale:",
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemCATEGORIAPEROMI},
                    {.campo = "GRAFFATITESTO",
                        .etichetta = "Particelle graffate:",
                        .colonne = 2,
                        .elemento = Elementi::dxLayoutControlIMMOBILIItemPARTICELLEGRAFFATE,
                        .nomeEditore = "cxDBButtonEditGRAFFATI",
                        .pulsanti = {{.suggerimento = "Particelle graffate", .esegui = ModificaGraffati}}},
                    {.campo = "QUOTETESTO",
                        .etichetta = "Quote di proprietà:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .voce = "QUOTE"}},
                .etichette = {{.nome = avvisoEtaMancante,
                    .testo = "⚠ Età dell'usufruttuario mancante: il valore catastale è quello della piena proprietà.",
                    .visibile = false}},
                .pulsanti = {pulsanteQuote("cxButtonQUOTEPARTICELLA", ModificaQuoteParticella)}},
            {.nome = Elementi::dxLayoutControlIMMOBILIGroupOMI,
                .titolo = "Dati per calcolo valore OMI",
                .tabella = DocTable::DATICATASTALI,
                .editori = {{.campo = "OMITIPOLOGIA",
                                .etichetta = "Tipologia OMI:",
                                .tipo = T::ElencoLibero,
                                .nomeEditore = "cxDBComboBoxOMITIPOLOGIA",
                                .vociAlMomento = TipologieOMI},
                    {.campo = "OMISTATO",
                        .etichetta = "Stato OMI:",
                        .tipo = T::ElencoLibero,
                        .nomeEditore = Elementi::cxDBComboBoxOMISTATO,
                        .vociAlMomento = StatiOMI},
                    {.campo = "OMIPIANO",
                        .etichetta = "Piano OMI:",
                        .tipo = T::Indice,
                        .voci = {"", "Seminterrato", "Terreno", "Primo", "Intermedio", "Ultimo", "Attico"}},
                    {.campo = "OMINUOVACOSTRUZIONE", .etichetta = "Nuova costruzione", .tipo = T::Spunta},
                    {.campo = "OMISUPMQ", .etichetta = "Superficie OMI, m²:", .tipo = T::Numero},
                    {.campo = "OMIVALORE", .etichetta = "Valore OMI:", .tipo = T::Numero}}},
            {.nome = "dxLayoutControlIMMOBILIGroupTOTALI",
                .titolo = "Totali",
                .editori = {{.campo = "VALORECATASTALETOT",
                    .etichetta = "Valore catastale totale:",
                    .tipo = T::Numero,
                    .nomeEditore = "cxDBTextEditVALORECATASTALETOT"}}}},
        .collega = CollegaPaginaImmobile};
}

// The formula editor of the gross (column 2) or real (column 4) surface of the current row on a double click,
// whether it reaches the grid or the cell editor its first click opened.
class DoppioClicFormula : public QObject {
public:
    // The grid becomes the parent, so Qt deletes this object with it and m_griglia stays valid
    // throughout. The filter goes on the viewport because that is the widget that receives the
    // mouse events over the cells.
    DoppioClicFormula(TPraticaForm &f, QTableView &griglia)
        : QObject(&griglia)
        , m_f(f)
        , m_griglia(griglia)
    {
        griglia.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // A cell editor is created later, as a child of the viewport, and takes the mouse events
        // over its cell. Watching each child as it arrives lets the second click be seen even when
        // the first one has opened an editor.
        if (evento->type() == QEvent::ChildAdded && oggetto == m_griglia.viewport()) {
            if (auto *figlio = qobject_cast<QWidget *>(static_cast<QChildEvent *>(evento)->child()))
                figlio->installEventFilter(this);
            return false;
        }
        if (evento->type() != QEvent::MouseButtonDblClick)
            return false;
        // The first click has already made the cell current, so the current index tells which
        // column was double-clicked, also when the event comes from an editor with coordinates of
        // its own.
        const QString cCampo = campoColonna(m_griglia, m_griglia.currentIndex().column());
        // Other columns get false, which leaves the double click to the grid's usual handling.
        if (cCampo != QLatin1String("SUPLORDA") && cCampo != QLatin1String("SUPREALE"))
            return false;
        // The cell editor goes first, keeping what the cell held.
        if (auto *editore = qobject_cast<QWidget *>(oggetto); editore && oggetto != m_griglia.viewport())
            QMetaObject::invokeMethod(&m_griglia, "closeEditor", Q_ARG(QWidget *, editore),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        // The formula dialog opens from the event loop, not from inside the filter, so the event
        // is fully delivered and the editor that received it can go away first. The field name is
        // copied into the lambda, because the local one is gone by then.
        QTimer::singleShot(0, &m_griglia, [f = &m_f, cCampo] {
            runReporting([f, &cCampo] {
                ClientDataSet &righe = f->documento().ClientDataSetSUPERFICI;
                // Checked when the timer fires and not at the click, since the valuation links or
                // the rows may have changed in between.
                if (LegamiValutazione *legami = f->valutazione().legami();
                    legami && righe.isActive() && !righe.isEmpty())
                    legami->Superfici().ModificaFormulaSuperficie(cCampo);
            });
        });
        // Consuming the event keeps the grid from opening its own cell editor under the dialog.
        return true;
    }

private:
    // Held by reference and used from the delayed call too, so the form must outlive the grid.
    TPraticaForm &m_f;
    QTableView &m_griglia;
};

// The surfaces grid's footer sums and the hint beside it follow the rows and the focused cell.
QWidget *grigliaSuperfici(TPraticaForm &f, CostruttorePagina &c)
{
    // The two columns that can hold a formula, SUPLORDA and SUPREALE, each bring their own
    // highlighting function; these are also the two fields that DoppioClicFormula answers to.
    QTableView *griglia = c.griglia(DocTable::SUPERFICI, Elementi::cxGridSUPERFICI,
        {{"DESCRIZIONE", "Descrizione", 300}, {"DESCRIZIONE", "Particella", 200, "PARTICELLA"},
            {"SUPLORDA", "Sup. lorda m²", 110, {}, nullptr, FormulaSuperficieEvidenziata},
            {"SUPCATASTALE", "Sup. catastale m²", 120},
            {"SUPREALE", "Sup. reale m²", 110, {}, nullptr, FormulaSuperficieRealeEvidenziata},
            {"COEFFICIENTE", "Coefficiente %", 110}, {"SUPCOMM", "Sup. commerciale m²"}});
    // A double click on a gross or real surface opens its formula, also once the first click opened the cell.
    new DoppioClicFormula(f, *griglia);
    griglia->setMinimumHeight(220);
    RegistroElementi &el = c.elementi();
    // Created without a parent and handed back to the caller, which has to place it. The layouts
    // give it the grid, the footer and the hint as children, so they are deleted together.
    auto *contenuto = new QWidget;
    auto *l = new QVBoxLayout(contenuto);
    l->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives spare height to the grid, while the footer and the hint keep to what
    // they need.
    l->addWidget(griglia, 1);
    auto *suggerimento = new QWidget;
    suggerimento->setObjectName(QStringLiteral("dxLayoutControlSUPERFICIItemLAMPADINA"));
    auto *ls = new QHBoxLayout(suggerimento);
    ls->setContentsMargins(0, 0, 0, 0);
    // The hint's sign is a picture: no font is sure to hold a bulb.
    auto *lampadina = new QLabel;
    lampadina->setObjectName(QStringLiteral("cxImageLAMPADINA"));
    lampadina->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    auto *descrizione = new QLabel;
    descrizione->setObjectName(QStringLiteral("cxLabelDESCRIZIONE"));
    descrizione->setWordWrap(true);
    ls->addWidget(lampadina);
    ls->addWidget(descrizione, 1);
    // The widgets are registered under their object names, so setObjectName must come before this
    // loop.
    for (QWidget *w : {static_cast<QWidget *>(lampadina), static_cast<QWidget *>(descrizione), suggerimento})
        el.dichiara(w->objectName(), QString(), w);
    auto *piede = new PiedeGriglia(griglia);
    el.dichiara(piede->objectName(), QString(), piede);
    l->addWidget(piede);
    l->addWidget(suggerimento);

    // The columns are found by their fields: the sums under the surfaces, the hints of four of them.
    static const char *const somme[] = {"SUPLORDA", "SUPCATASTALE", "SUPREALE", "SUPCOMM"};
    // Turns a field into the column code that SuggerimentoSuperfici expects. SUPCATASTALE and
    // SUPCOMM are not listed: looking them up gives -1, and the hint is hidden.
    static const QHash<QString, int> colonneSuggerimento {{QStringLiteral("DESCRIZIONE"), ColonnaDESCRIZIONE},
        {QStringLiteral("SUPLORDA"), ColonnaSUPLORDA}, {QStringLiteral("SUPREALE"), ColonnaSUPREALE},
        {QStringLiteral("COEFFICIENTE"), ColonnaCOEFFICIENTE}};
    ClientDataSet &superfici = f.documento().ClientDataSetSUPERFICI;
    // Searched at each call instead of being remembered, so the footer still finds its columns
    // after the model is reset or its layout changes. -1 means that the grid does not have the
    // field.
    const auto colonnaDi = [griglia](const char *campo) {
        for (int c = 0; griglia->model() && c < griglia->model()->columnCount(); ++c)
            if (campoColonna(*griglia, c) == QLatin1String(campo))
                return c;
        return -1;
    };
    auto aggiornaPiede = [&superfici, piede, colonnaDi] {
        for (const char *campo : somme) {
            const int colonna = colonnaDi(campo);
            if (colonna < 0)
                continue;
            // With the table closed the sum stays 0 and the footer shows that, instead of keeping
            // the figure of the rows that were there before.
            double somma = 0;
            if (superfici.isActive()) {
                const Field &valore = superfici.fieldByName(QLatin1String(campo));
                // valore is fetched once, and each Peek makes it read record i for one turn of the
                // loop, so the dataset is not stepped and the user's row stays current. Example:
                // rows of 80 and 12.5 leave 92.5 in somma.
                for (int i = 0; i < superfici.recordCount(); ++i) {
                    ClientDataSet::Peek riga(superfici, i);
                    somma += valore.asFloat();
                }
            }
            piede->impostaTesto(colonna, TestoPiedeSuperfici(somma));
        }
    };
    auto aggiornaSuggerimento = [&superfici, griglia, descrizione, suggerimento] {
        // The hint of the grid's current cell, read on its row whether or not the dataset has followed yet.
        const QModelIndex cella = griglia->currentIndex();
        const int colonna = colonneSuggerimento.value(campoColonna(*griglia, cella.column()), -1);
        SuggerimentoSuperficie s;
        // The grid's row number is used as the record number, which holds as long as the grid
        // shows the records in dataset order. Without a current cell the row is -1 and the hint
        // stays empty.
        if (superfici.isActive() && colonna >= 0 && cella.row() >= 0 && cella.row() < superfici.recordCount()) {
            const ClientDataSet::Peek riga(superfici, cella.row());
            s = SuggerimentoSuperfici(superfici, colonna);
        }
        descrizione->setText(s.cTesto);
        // Hides the whole item, picture included, when there is no text, so that no lone icon is
        // left under the grid.
        suggerimento->setVisible(!s.cTesto.isEmpty());
    };
    auto aggiorna = [aggiornaPiede, aggiornaSuggerimento] {
        aggiornaPiede();
        aggiornaSuggerimento();
    };
    // The headers open the criteria picker (description) and the formula editor (gross and real surfaces) on
    // the current row.
    QObject::connect(griglia->horizontalHeader(), &QHeaderView::sectionClicked, griglia, [&f, griglia](int colonna) {
        // The field is copied by value into the inner function, so the choice below rests on the
        // column clicked and not on the current cell.
        const QString cCampo = campoColonna(*griglia, colonna);
        runReporting([&f, cCampo] {
            ClientDataSet &righe = f.documento().ClientDataSetSUPERFICI;
            LegamiValutazione *legami = f.valutazione().legami();
            // The picker and the formula editor both work on the current surface row, so nothing
            // opens on an empty or closed table or without the valuation links.
            if (!legami || !righe.isActive() || righe.isEmpty())
                return;
            if (cCampo == QLatin1String("DESCRIZIONE"))
                MostraCriteriSuperfici(AmbienteArchiviPratica(f), &f, false, QString());
            else if (cCampo == QLatin1String("SUPLORDA") || cCampo == QLatin1String("SUPREALE"))
                legami->Superfici().ModificaFormulaSuperficie(cCampo);
        });
    });
    // The connections are made on the model the grid has now; replacing it later would leave the
    // footer and the hint without updates. The footer is the receiver, so they end when it is
    // destroyed.
    QAbstractItemModel *modello = griglia->model();
    QObject::connect(modello, &QAbstractItemModel::dataChanged, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::rowsInserted, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::rowsRemoved, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::modelReset, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::layoutChanged, piede, aggiorna);
    // Moving to another cell changes the hint but not the sums, so only the hint is refreshed. The
    // handler reads the grid's current index, which is already the new one when this signal is
    // sent.
    QObject::connect(griglia->selectionModel(), &QItemSelectionModel::currentChanged, piede, aggiornaSuggerimento);
    // No signal has been received yet, so the sums and the hint are filled once by hand.
    aggiorna();
    return contenuto;
}

// The property's commercial surface, and the valuation that follows it, after each post or delete of a surface
// row; the grid keeps its row.
void CollegaSuperficieCommerciale(TPraticaForm &f, QWidget &pagina)
{
    // Rows of SUPERFICI that the recalculation itself posts do not start it again, because
    // DopoRegistrazione ignores the signals that arrive during a run.
    DopoRegistrazione(f.dataSource(SorgenteTabella(DocTable::SUPERFICI)), pagina, [&f] {
        DocumentoPratica &d = f.documento();
        ClientDataSet &righe = d.ClientDataSetSUPERFICI;
        ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
        // The recalculation is asked for by the property's IDUNICO, which needs a current
        // property.
        if (!immobili.isActive() || immobili.isEmpty())
            return;
        // Taken before the recalculation, which may move the cursor of the surfaces while it reads
        // or writes them. Without it the grid could jump to another row after each post.
        const Bookmark posizione = righe.bookmark();
        f.serviziValutazione().RicalcolaImmobili(
            int(immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger()), false);
        // The row may no longer be there after the recalculation, so the bookmark is tested before
        // it is used.
        if (righe.bookmarkValid(posizione))
            righe.gotoBookmark(posizione);
    });
}

DefinizionePagina superfici()
{
    // The page belongs to SUPERFICI, but the total group is on IMMOBILI: SUPCOMM exists in both
    // tables, as the surface of one row in the grid and as the property's total here. The first
    // group has no list of editors, since grigliaSuperfici builds its content and the group takes
    // the spare height.
    return {.nome = Elementi::cxTabSheetSUPERFICI,
        .titolo = "Calcolo delle superfici",
        .tabella = DocTable::SUPERFICI,
        .nodi = {NodoSuperfici},
        .layout = Elementi::dxLayoutControlSUPERFICI,
        .gruppi = {{.nome = "dxLayoutControlSUPERFICIGroupGRID",
                       .titolo = "Superfici",
                       .fabbrica = grigliaSuperfici,
                       .estensione = 1},
            {.nome = "dxLayoutControlSUPERFICIGroupDETTAGLIO",
                .titolo = "Dettaglio",
                .editori = {{.campo = "NOTEDESCRIZIONE",
                    .etichetta = "Descrizione modalità seguita per il calcolo della superficie:",
                    .tipo = T::Memo,
                    .colonne = 2}}},
            {.nome = "dxLayoutControlSUPERFICIGroupTOTALE",
                .titolo = "Totale",
                .tabella = DocTable::IMMOBILI,
                .editori = {{.campo = "SUPCOMM", .etichetta = "Superficie commerciale, m²:", .tipo = T::Numero},
                    {.campo = "USASUPREALI",
                        .etichetta = "Usa le superfici reali",
                        .tipo = T::Spunta,
                        .elemento = "dxLayoutControlSUPERFICIItemUSASUPREALI"}}}},
        .collega = CollegaSuperficieCommerciale};
}

} // namespace

QList<DefinizionePagina> PagineImmobile()
{
    // The definitions are built afresh at each call, and the list puts the property page before
    // the surfaces page.
    return {immobile(), superfici()};
}

void AggiornaAvvisoEtaMancante(TPraticaForm &finestra)
{
    const ElementoLayout *elemento = finestra.elementi().trova(avvisoEtaMancante);
    // The warning belongs to a page whose widgets may not exist yet, in which case there is
    // nothing to show or hide.
    if (!elemento || !elemento->widget())
        return;
    ClientDataSet &catasto = finestra.documento().ClientDataSetDATICATASTALI;
    // findField gives a pointer that is tested below, so a table without these fields hides the
    // warning instead of failing.
    const Field *diritto = catasto.findField(QStringLiteral("DIRITTO"));
    const Field *eta = catasto.findField(QStringLiteral("ETA"));
    // The order of the conditions matters: the pointers and the presence of a row are checked
    // before the values are read, and && stops at the first that fails. With no parcel the label
    // is therefore hidden, and it is hidden again as soon as an age makes EtaUsufruttoMancante
    // false.
    elemento->widget()->setVisible(diritto && eta && catasto.isActive() && !catasto.isEmpty()
        && EtaUsufruttoMancante(
            finestra.principale().configurazione().cSystemPath, diritto->asString(), int(eta->asInteger())));
}

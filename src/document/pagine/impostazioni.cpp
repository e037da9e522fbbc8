/*
 * Describes two pages of the document window as nested data: the general data with the estimate
 * methods, and the print options with the front page. PagineDatiEStampa hands both over. Where
 * plain editors are not enough, a group names a factory function in fabbrica, which returns the
 * finished widget. The most involved one is the check list over METODOLOGIA: a click first settles
 * the ticks that exclude each other, then the field changes, and that change refreshes the nodes
 * of the tree.
 */
#include "document/editoripagine.h"
#include "document/legamipagina.h"
#include "document/menupagine.h"
#include "document/pagine/pagine.h"
#include "document/registroelementi.h"
#include "document/tpraticaform.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "store/elementipratica.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

using T = TipoEditore;

// The estimate methods as a check list over the bit set METODOLOGIA; its items are elements of their own.
QWidget *listaMetodologia(TPraticaForm &f, CostruttorePagina &)
{
    // Created without a parent and returned as it is, so the caller has to place it in a layout or
    // give it a parent.
    auto *lista = new QListWidget;
    lista->setObjectName(QStringLiteral("cxDBCheckListBoxMETODOLOGIA"));
    // The position in this list is both the bit in METODOLOGIA and the suffix of the element's
    // name: "Stima per capitalizzazione del reddito" is row 2, so bit value 4 and
    // cxDBCheckListBoxMETODOLOGIA2. Reordering the entries would change the meaning of numbers
    // already stored; a new method belongs at the end.
    const QStringList voci {QStringLiteral("Stima per confronto diretto"),
        QStringLiteral("Stima per Market comparison approach"),
        QStringLiteral("Stima per capitalizzazione del reddito"), QStringLiteral("Stima per Cost approach"),
        QStringLiteral("Stima libera")};
    for (int i = 0; i < voci.size(); ++i) {
        auto *voce = new QListWidgetItem(voci.at(i), lista);
        voce->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        voce->setCheckState(Qt::Unchecked);
        // An item is not a widget, so its element is registered without one and gets a callback
        // for its state. The callback holds the raw item pointer, valid only as long as the list
        // exists.
        ElementoLayout &e = f.elementi().dichiara(lista->objectName() + QString::number(i), voci.at(i));
        e.setApplicaStato([voce](const ElementoLayout &stato) {
            // Dropping ItemIsEnabled greys the entry and stops clicks, while its tick is kept and
            // stays visible. setFlags also raises itemChanged, which the handler below has to tell
            // from a click.
            voce->setFlags(stato.abilitato() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
        });
    }
    // Every method in sight, without a scroll bar.
    const int nRiga = qMax(lista->sizeHintForRow(0), lista->fontMetrics().height() + 4);
    // With rows of 20 pixels and a frame of 1 this gives 5 * 20 + 2 * 1 + 4 = 106. A row counts at
    // least the font's height plus 4, even if the size hint is smaller.
    lista->setFixedHeight(nRiga * int(voci.size()) + 2 * lista->frameWidth() + 4);
    lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataSource *dati = f.dataSource(SorgenteTabella(DocTable::DATI));
    // Direct comparison, market comparison and the free valuation exclude each other: a tick clears the other
    // two before the bit set is written.
    QObject::connect(lista, &QListWidget::itemChanged, lista, [lista, dati](QListWidgetItem *voce) {
        // Looked up at each change, because the table can be closed at one time and open at
        // another; without an open table or the field nothing is adjusted.
        const ClientDataSet *tabella = dati->dataSet();
        const Field *campo
            = tabella && tabella->isActive() ? tabella->findField(QStringLiteral("METODOLOGIA")) : nullptr;
        if (!campo)
            return;
        const int nIndice = lista->row(voce);
        const int nPrima = int(campo->asInteger());
        const bool lSpuntata = voce->checkState() == Qt::Checked;
        // Goes on only if the tick differs from the stored bit. With METODOLOGIA = 5, bits 0 and 2
        // are set: row 2 found ticked ends here, row 2 just cleared goes on. Ticks that merely
        // show the field, and setFlags calls that leave the tick alone, therefore clear nothing.
        if (bool(nPrima & (1 << nIndice)) == lSpuntata)
            return;
        const int nDopo = MetodologiaDopoClic(nPrima, nIndice, lSpuntata);
        // Without the blocker, each row altered below would raise itemChanged and run this handler
        // again against the old field value. The signal already being delivered still reaches the
        // slots connected later.
        const QSignalBlocker blocco(lista);
        // Redraws the other rows from the new bit set; the clicked one already shows the user's
        // choice. With row 1 ticked and nDopo = 6, row 2 is ticked and rows 0, 3 and 4 are
        // cleared. The field is not written here.
        for (int i = 0; i < lista->count(); ++i)
            if (i != nIndice)
                lista->item(i)->setCheckState(nDopo & (1 << i) ? Qt::Checked : Qt::Unchecked);
    });
    // Made after the handler above is connected: Qt calls slots in the order of connection, so a
    // slot the binding attaches to itemChanged finds the exclusions already settled.
    new CheckListBinding(lista, dati, QStringLiteral("METODOLOGIA"));
    f.elementi().dichiara(lista->objectName(), QString(), lista);
    // The tree shows the nodes of the methods chosen as soon as they change.
    QObject::connect(dati, &DataSource::fieldChanged, lista, [&f](Field *campo) {
        // Changes of other fields leave the tree alone. The connection ends with the list, its
        // context object; the form is held by reference and has to outlive it.
        if (campo && campo->name() == QLatin1String("METODOLOGIA"))
            f.HideNodesByTipologia();
    });
    return lista;
}

// General data of the valuation, mostly fields of DATI. TRIBUNALE here belongs to that table,
// while stampa() edits a TRIBUNALE of IMPOSTAZIONISTAMPA.
DefinizionePagina dati()
{
    // The oath date sits in a nested group because its table differs from the page's; stampa()
    // edits the same field, so this editor gets a name of its own. The arguments of NomeTestoLungo
    // have to repeat the table and field of their memo. In the list of TIPOSTIMA the three named
    // kinds take positions 1 to 3, so a new kind belongs at the end.
    return {.nome = Elementi::cxTabSheetDATI,
        .titolo = "Dati generali",
        .tabella = DocTable::DATI,
        .gruppi = {{.nome = Elementi::dxLayoutControlDATIGroupTIPOLOGIA,
                       .titolo = "Tipologia",
                       .editori = {{.campo = "TIPOSTIMA",
                           .etichetta = "Tipo di stima:",
                           .tipo = T::Indice,
                           .voci = {"", "Giudizio di stima", "Stima sommaria", "Stima analitica"}}}},
            {.nome = Elementi::dxLayoutControlDATIGroupINCARICO,
                .titolo = "Incarico",
                .editori = {{.campo = "DATAINCARICO", .etichetta = "Data incarico:", .tipo = T::Data},
                    {.campo = "DATAVALOREMERCATO", .etichetta = "Data del valore:", .tipo = T::Data},
                    {.campo = "FINALITA",
                        .etichetta = "Finalità della stima:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::DATI, "FINALITA")},
                    {.campo = "GIURATA", .etichetta = "Perizia giurata", .tipo = T::Spunta}}},
            {.nome = Elementi::dxLayoutControlDATIGroupPERIZIATRIBUNALE,
                .titolo = "Dati relativi alla perizia",
                .editori = {{.campo = "TRIBUNALE", .etichetta = "Tribunale di:"},
                    {.campo = "NUMEROANNOPROCEDURA", .etichetta = "Procedura n./anno:"},
                    {.campo = "QUESITOCTU",
                        .etichetta = "Quesito del giudice:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::DATI, "QUESITOCTU")}},
                // The oath date the report prints, the print settings' own field edited here as well.
                .gruppi = {{.tabella = DocTable::IMPOSTAZIONISTAMPA,
                    .editori = {{.campo = "DATAGIURAMENTO",
                        .etichetta = "Data del giuramento:",
                        .tipo = T::Data,
                        .nomeEditore = "cxDBDateEditDATIDATAGIURAMENTO"}},
                    .riquadro = false}}},
            {.nome = "dxLayoutControlDATIGroupMETODOLOGIA",
                .titolo = "Metodologia",
                .fabbrica = listaMetodologia,
                .editori = {{.campo = "CALCOLAVALORIOMI", .etichetta = "Calcola i valori OMI", .tipo = T::Spunta},
                    {.campo = "SAGGIOVARIAZIONESEMESTRALE",
                        .etichetta = "Saggio di variazione semestrale %:",
                        .tipo = T::Numero},
                    {.campo = "CONFORMEUNI11612",
                        .etichetta = "Stima conforme alla norma UNI 11612",
                        .tipo = T::Spunta,
                        .colonne = 2},
                    {.campo = "CONFORMEUNI11612DESC",
                        .etichetta = "Dichiarazione di conformità:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::DATI, "CONFORMEUNI11612DESC")},
                    {.campo = "DIVIETOTRATTAMENTODATI",
                        .etichetta = "Vietato l'utilizzo della relazione per scopi diversi dall'incarico",
                        .tipo = T::Spunta,
                        .colonne = 2}}},
            {.nome = "dxLayoutControlDATIGroupMETODOLOGIASTIMA",
                .titolo = "Descrizione",
                .editori = {{.campo = "METODOLOGIASTIMA",
                                .etichetta = "Descrizione della metodologia:",
                                .tipo = T::Memo,
                                .colonne = 2},
                    {.campo = "NOTE", .etichetta = "Note:", .tipo = T::Memo, .colonne = 2}},
                .pulsanti = {{.nome = "dxLayoutControlDATIGroupMETODOLOGIASTIMAButton0",
                    .testo = "Archivio",
                    .suggerimento = "Archivio delle metodologie di stima",
                    .menu = MenuOperazioniPulsante}}}}};
}

// The front page's picture, loaded and deleted from its menu or with the window's commands, and viewed.
QWidget *ImmagineFrontespizio(TPraticaForm &f, CostruttorePagina &c)
{
    return ImmagineDellaPagina(
        f, c, DocTable::IMPOSTAZIONISTAMPA, QStringLiteral("IMMAGINEFSPZ"), QStringLiteral("cxDBImageIMMAGINEFSPZ"));
}

// Print options, all of them fields of IMPOSTAZIONISTAMPA. The system's fonts are read as this
// runs, so a QGuiApplication has to exist by then.
DefinizionePagina stampa()
{
    // PagineDocumento keeps the result, so fonts installed later do not appear under FONTNAME
    // while the program runs. Four options name their element through a constant in elemento; the
    // one for STAMPAIDALLEGATOEVERYPAGE ends in PAGINA, so it cannot be derived from the field
    // name.
    return {.nome = Elementi::cxTabSheetIMPOSTAZIONISTAMPA,
        .titolo = "Opzioni di stampa e frontespizi",
        .tabella = DocTable::IMPOSTAZIONISTAMPA,
        .gruppi = {{.nome = "dxLayoutControlIMPOSTAZIONISTAMPAGroupFRONTESPIZIO",
                       .titolo = "Frontespizio",
                       .editori = {{.campo = "TITOLOSTAMPA", .etichetta = "Titolo della stampa:", .colonne = 2},
                           {.campo = "TITOLO1", .etichetta = "Titolo 1:", .colonne = 2},
                           {.campo = "SOTTOTITOLO1", .etichetta = "Sottotitolo:", .colonne = 2},
                           {.campo = "TITOLO2", .etichetta = "Titolo 2:", .colonne = 2},
                           {.campo = "TITOLO3", .etichetta = "Titolo 3:", .colonne = 2},
                           {.campo = "DATASTAMPA", .etichetta = "Data di stampa:", .tipo = T::Data},
                           {.campo = "FONTNAME",
                               .etichetta = "Carattere:",
                               .tipo = T::ElencoLibero,
                               .voci = SenzaFontVerticali(QFontDatabase::families())}},
                       .gruppi = {{.nome = "dxLayoutControlIMPOSTAZIONISTAMPAGroupIMMAGINEFSPZ",
                           .titolo = "Immagine del frontespizio",
                           .fabbrica = ImmagineFrontespizio}}},
            {.nome = "dxLayoutControlIMPOSTAZIONISTAMPAGroupOPZIONI",
                .titolo = "Opzioni",
                .editori
                = {{.campo = "STAMPANUMEROPAGINE", .etichetta = "Stampa i numeri di pagina", .tipo = T::Spunta},
                    {.campo = "PAGINARIEPILOGATIVA", .etichetta = "Stampa la pagina riepilogativa", .tipo = T::Spunta},
                    {.campo = "SHADECAPITOLI", .etichetta = "Evidenzia i capitoli", .tipo = T::Spunta},
                    {.campo = "STAMPAFIRMA", .etichetta = "Stampa la firma", .tipo = T::Spunta},
                    {.campo = "STAMPAIDALLEGATO", .etichetta = "Stampa identificativo allegati", .tipo = T::Spunta},
                    {.campo = "STAMPAIDALLEGATOEVERYPAGE",
                        .etichetta = "Stampa identificativo allegati su ogni pagina",
                        .tipo = T::Spunta,
                        .elemento = Elementi::cxDBCheckBoxSTAMPAIDALLEGATOPAGINA},
                    {.campo = "STAMPADATICONPRIVACY",
                        .etichetta = "Stampa con oscuramento dei dati personali",
                        .tipo = T::Spunta,
                        .elemento = Elementi::cxDBCheckBoxSTAMPADATICONPRIVACY},
                    {.campo = "VALORESTIMATOROUNDED", .etichetta = "Stampa il valore arrotondato", .tipo = T::Spunta},
                    {.campo = "DATAGIURAMENTO",
                        .etichetta = "Data del giuramento:",
                        .tipo = T::Data,
                        .elemento = Elementi::cxDBDateEditDATAGIURAMENTO},
                    {.campo = "TRIBUNALE", .etichetta = "Tribunale:", .elemento = Elementi::cxDBTextEditTRIBUNALE}}},
            // What the sheets, the report and the attachments print.
            {.nome = "dxLayoutControlIMPOSTAZIONISTAMPAGroupCONTENUTO",
                .titolo = "Contenuto delle stampe",
                .editori = {{.campo = "SCHEDEALLBORDERS",
                                .etichetta = "Schede stampate come tabelle (tutti i bordi)",
                                .tipo = T::Spunta},
                    {.campo = "RELAZIONEALLBORDERS",
                        .etichetta = "Relazione stampata come tabelle (tutti i bordi)",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAFIRMAVALUTAZIONE",
                        .etichetta = "Firma su ogni scheda di valutazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPADIVERGENZA",
                        .etichetta = "Divergenza MCA su ogni scheda di valutazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAVALORECAT",
                        .etichetta = "Valore catastale su ogni scheda di valutazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAVALOREOMI",
                        .etichetta = "Valore OMI su ogni scheda di valutazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAVALOREVAM",
                        .etichetta = "Valori agricoli medi su ogni scheda di valutazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAFORMULESUP", .etichetta = "Stampa le formule delle superfici", .tipo = T::Spunta},
                    {.campo = "DETTAGLIODOCFOTO",
                        .etichetta = "Dettaglio delle fotografie in fondo alla relazione",
                        .tipo = T::Spunta},
                    {.campo = "STAMPAFIRMAALLEGATI",
                        .etichetta = "Data e firma sulle copertine degli allegati",
                        .tipo = T::Spunta},
                    {.campo = "ROUNDMETODO", .etichetta = "Arrotondamento (€):"}}}}};
}

} // namespace

QList<DefinizionePagina> PagineDatiEStampa()
{
    // PagineDocumento takes these by position, 0 for the data and 1 for the print options, and
    // puts other pages between them; swapping them here would swap the tabs.
    return {dati(), stampa()};
}

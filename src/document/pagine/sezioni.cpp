/*
 * Describes the section pages of a property as data and turns each description into a page
 * definition. The table in sezioni() holds one Sezione per page, and pagina() expands it into
 * ordered groups: grid, row detail, property fields, attachments and legal references. Every page
 * gets the same hook, CollegaRilascioGriglia, which finds the page's grid by name and makes it
 * accept dropped files. Small text functions translate stored codes and amounts for the grids,
 * using the same word lists as the editors. The picture widgets with their context menus are built
 * here too, and one of those builders is shared with other pages.
 */
#include "composition/testilotto.h"
#include "document/alberopratica.h"
#include "document/comandirighe.h"
#include "document/editoripagine.h"
#include "document/elencoallegati.h"
#include "document/menuimmagine.h"
#include "document/pagine/pagine.h"
#include "document/paginepratica.h"
#include "document/registroelementi.h"
#include "document/testipagine.h"
#include "document/tpraticaform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/valtorapplication.h"
#include "store/elementipratica.h"
#include "store/righepratica.h"

#include <QAbstractItemView>
#include <QAction>

namespace {

using T = TipoEditore;
using E = DefinizioneEditore;
using Ruolo = DefinizioneEtichetta::Ruolo;

// A section of a property: a grid of its rows in a titled group, the detail groups of the current row, the
// attachments and, in court documents, the article text the section answers.
struct Sezione {
    // Names the page and also selects the attachment code under which files dropped on the grid
    // are stored, through CodiceAllegatiPagina.
    QString pagina;
    // The node of the document tree that this page belongs to; pagina() passes it on as the page's
    // single node.
    int nodo;
    // The table behind the grid and the row editors. Its source name also goes into the names of
    // the generated groups, and DOCFOTO makes dropped files become photographs instead of
    // attachments.
    DocTable tabella;
    // Used twice, as the page's title and as the title of the group that holds the grid.
    QString titolo;
    // The grid's object name. CollegaRilascioGriglia looks the widget up by this string, so it
    // must be unique among the sections.
    QString griglia;
    // Empty for a section without attachments, and then pagina() adds no attachments group.
    // Otherwise it also finds the list that is refreshed after a drop.
    QString grigliaAllegati = {};
    // The field that takes the name of a file dropped on the grid, which makes a row of it.
    QString campoRilascio = {};
    // Field, heading and width, then optionally a function that replaces the raw text of the cell.
    // The last column of a grid usually gives no width.
    QList<ColonnaGriglia> colonne = {};
    // Editors of the current row. pagina() appends the two print switches to them unless stampa is
    // false.
    QList<E> dettaglio = {};
    // Further groups of the current row, nested with these editors inside the detail group and not
    // placed beside it.
    QList<DefinizioneGruppo> gruppi = {};
    // The name of the legal references group, not its wording, which is testoArticolo for every
    // section. Empty leaves the group out.
    QString articolo = {};
    // Replaces the default attachments group name, dxLayoutGroupFILE_ followed by the table's
    // source name. It has no effect when grigliaAllegati is empty.
    QString gruppoAllegati = {};
    // Groups of the property's own fields shown on the page.
    QList<DefinizioneGruppo> gruppiImmobile = {};
    // Sub-tabs over the grid and what a change of tab does.
    QList<QPair<QString, QString>> schede = {};
    // A plain function pointer, null for sections without sub-tabs. The sections that list schede
    // also set it.
    void (*schedaCambiata)(TPraticaForm &, int) = nullptr;
    // Groups between the grid and the detail, and after the property's groups.
    QList<DefinizioneGruppo> dopoGriglia = {};
    // Taken over unchanged, so a group here that works on another table has to name it itself, as
    // the property notes of the land registry section do with IMMOBILI. Groups in gruppiImmobile
    // get that table from pagina().
    QList<DefinizioneGruppo> dopo = {};
    // The row's print switches.
    bool stampa = true;
    // Buttons under the row's editors.
    QList<DefinizionePulsante> pulsanti = {};
};

// The photograph of the current row: dropped, or loaded with "Inserisci immagine" of its menu (the window's
// Append command on the focused photograph).
QWidget *FotoDocumentazione(TPraticaForm &f, CostruttorePagina &c)
{
    // Built without a parent and handed to the page builder. The menu and the connections below
    // are tied to this widget.
    auto *foto = new VistaFoto(f.documento());
    foto->setObjectName(Elementi::cxImageDOCFOTO);
    foto->setMinimumHeight(180);
    // Click and Tab can both bring the focus here, which matters because Append and Delete are
    // window commands that act on the focused widget.
    foto->setFocusPolicy(Qt::StrongFocus);
    foto->setSorgente(f.dataSource(SorgenteTabella(DocTable::DOCFOTO)));
    // The same name as the object name above; the drop handler of the photo grid uses it to find
    // this view and reload the picture.
    c.elementi().dichiara(Elementi::cxImageDOCFOTO, QString(), foto);
    auto *menu = new MenuImmagine(foto);
    // The menu is prepared for the photo page once, while the widget is being built, not each time
    // it opens.
    menu->PopupMenuIMMAGINEPopup(Elementi::cxTabSheetDOCFOTO);
    // The focus moves to the photograph before the command runs, since opening the menu may have
    // been the first contact with it and the command would otherwise go to whichever widget had
    // the focus.
    QObject::connect(menu->azioneInserisci(), &QAction::triggered, foto, [&f, foto] {
        foto->setFocus();
        runReporting([&f] { ComandoAppendi(f, false); });
    });
    // Follows the same order as the insertion: focus first, then the window's Delete command.
    QObject::connect(menu->azioneElimina(), &QAction::triggered, foto, [&f, foto] {
        foto->setFocus();
        runReporting([&f] { ComandoElimina(f); });
    });
    // Qt emits customContextMenuRequested only under this policy. The point arrives in the
    // widget's own coordinates, so it is mapped to the screen before the menu opens.
    foto->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(foto, &QWidget::customContextMenuRequested, foto,
        [foto, menu](const QPoint &punto) { menu->exec(foto->mapToGlobal(punto)); });
    return foto;
}

} // namespace

// Builds a picture bound to one field of a table, with its own context menu. It stands outside the
// unnamed namespace because pages defined elsewhere can use it, unlike the photograph above, which
// is tied to DOCFOTO.
QWidget *ImmagineDellaPagina(
    TPraticaForm &f, CostruttorePagina &c, DocTable tabella, const QString &cCampo, const QString &cNome)
{
    // The widget is given the data source and the field name, so the same code serves any table
    // that keeps a picture in a field.
    auto *immagine = new ImmagineCampo(f.dataSource(SorgenteTabella(tabella)), cCampo);
    immagine->setObjectName(cNome);
    immagine->setMinimumHeight(140);
    // cNome is both object name and element name, so two pictures on the form need different
    // names.
    c.elementi().dichiara(cNome, QString(), immagine);
    auto *menu = new MenuImmagine(immagine);
    // The menu is set up for one of two pages: PROFESSIONISTA selects the professional's page, and
    // every other table gets the print settings page. A caller with a third kind of page would
    // therefore get the print settings menu.
    menu->PopupMenuIMMAGINEPopup(tabella == DocTable::PROFESSIONISTA ? Elementi::cxTabSheetPROFESSIONISTA
                                                                     : Elementi::cxTabSheetIMPOSTAZIONISTAMPA);
    // The Append and Delete commands on this picture, as when it has the focus.
    QObject::connect(menu->azioneInserisci(), &QAction::triggered, immagine, [immagine] {
        // The focus is set as in the photograph's menu, but the action then works on this very
        // picture, passed as an argument, and does not go through the window's Append command.
        immagine->setFocus();
        runReporting([immagine] { CaricaImmagineCampo(*immagine); });
    });
    // Deletion likewise receives the picture directly. The picture is the context object as well,
    // so the handler is disconnected when the widget is destroyed.
    QObject::connect(menu->azioneElimina(), &QAction::triggered, immagine, [immagine] {
        immagine->setFocus();
        runReporting([immagine] { EliminaImmagineCampo(*immagine); });
    });
    // Viewing works from the table's data source, not from the widget. The source is looked up at
    // the moment of the click, which is why the handler keeps the form and the table.
    QObject::connect(menu->azioneVisualizza(), &QAction::triggered, immagine, [&f, tabella] {
        runReporting([&f, tabella] { VisualizzaImmagineFrontespizio(f.dataSource(SorgenteTabella(tabella))); });
    });
    // The custom policy is needed for the signal below, and the local point is turned into a
    // screen position for the menu.
    immagine->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(immagine, &QWidget::customContextMenuRequested, immagine,
        [immagine, menu](const QPoint &punto) { menu->exec(immagine->mapToGlobal(punto)); });
    return immagine;
}

namespace {

// The words of codes 0, 1, 2 ... as a list of their positions.
QStringList VociDi(QString (*testo)(int))
{
    // Counts up from 0 until testo returns an empty text. With words for 0, 1 and 2 and nothing
    // for 3, the list has three entries and each index equals its code. The function must
    // therefore return an empty text after its last code, and a gap in the middle would cut off
    // the codes behind it.
    QStringList voci;
    for (int n = 0; !testo(n).isEmpty(); ++n)
        voci << testo(n);
    return voci;
}

// The kinds of a conformity judgement, by their stored position.
QStringList TipiGiudizio()
{
    // The order is part of the stored data: 0 is "Conformità edilizia" and 3 is "Conformità
    // tecnico/impiantistica". A new kind belongs at the end, because inserting one earlier would
    // rename the judgements already saved.
    return {QStringLiteral("Conformità edilizia"), QStringLiteral("Conformità catastale"),
        QStringLiteral("Conformità urbanistica"), QStringLiteral("Conformità tecnico/impiantistica")};
}

// The judgement's kind as the grid shows it: its name, not its position.
QString TipoGiudizioGriglia(const ClientDataSet &riga, const QString &cTesto)
{
    // The field is read from the row being drawn, while cTesto is the text the grid would have
    // shown by itself.
    const Field &tipo = riga.fieldByName(QStringLiteral("TIPO"));
    // A null kind keeps the grid's text, and so does a position outside the list, because value()
    // falls back to its second argument. A stored 1 gives "Conformità catastale", a stored 7 gives
    // cTesto.
    return tipo.isNull() ? cTesto : TipiGiudizio().value(int(tipo.asInteger()), cTesto);
}

// The amount of a regularisation cost or an expense as the grids show it.
QString ImportoCosto(const ClientDataSet &riga, const QString &)
{
    // The grid's own text is ignored and the amount is formatted again from the field. The unused
    // parameter is there because the grid's text functions share one signature.
    return TestoImportoGriglia(riga.fieldByName(QStringLiteral("COSTO")));
}

QString ImportoSpesa(const ClientDataSet &riga, const QString &)
{
    // Same formatting as ImportoCosto on the expense field, so both grids write amounts alike.
    return TestoImportoGriglia(riga.fieldByName(QStringLiteral("IMPORTOSPESA")));
}

// The possession states, by their number.
const QStringList &StatiPossesso()
{
    // Built once and returned by reference. The grid text and the choices of the STATO editor both
    // come from this list, so position and word agree in the two places.
    static const QStringList stati {"Libero", "Occupato", "Altro"};
    return stati;
}

// The possession state's name in place of its number.
QString TestoStatoPossesso(const ClientDataSet &riga, const QString &cTesto)
{
    // The cases run from most to least specific: no value, the user's own wording, a known name
    // and finally the text as it stands.
    const QStringList &stati = StatiPossesso();
    const Field &stato = riga.fieldByName(QStringLiteral("STATO"));
    // With no state stored there is nothing to translate, and asInteger() is not consulted.
    if (stato.isNull())
        return cTesto;
    const qint64 n = stato.asInteger();
    // Position 2 is "Altro", for which the row may carry its own wording. Trimming serves the test
    // alone: a STATOALTRO made of blanks counts as empty and the cell shows "Altro", while real
    // text is shown as it was typed.
    if (n == 2 && !riga.fieldByName(QStringLiteral("STATOALTRO")).asString().trimmed().isEmpty())
        return riga.fieldByName(QStringLiteral("STATOALTRO")).asString();
    // Both bounds are checked on the 64-bit value before it is narrowed to int. So 1 gives
    // "Occupato", while 3 or -1 leaves the grid's text.
    return n >= 0 && n < stati.size() ? stati.at(int(n)) : cTesto;
}

// The "riferito a" text of the current row, in the text editor.
template <DocTable tabella> void RiferitoA(TPraticaForm &f)
{
    // The table is a template argument, which leaves the form as the sole parameter. Each instance
    // can thus be given directly as a button's handler, with nothing to capture.
    ModificaRiferitoA(f.dataSource(SorgenteTabella(tabella)), tabella);
}

// The possession, formality and judgement sections share this button. Its name and handler vary,
// the name because each button is a separate element of the form.
DefinizionePulsante riferitoA(const char *cNome, GestorePagina esegui)
{
    return {.nome = QString::fromLatin1(cNome),
        .testo = "Riferito a ...",
        .suggerimento = "Beni o quote a cui si riferisce la riga",
        .esegui = esegui};
}

// Shared by the deed, possession and formality sections, so each of their tables must have all
// these NOTAIO fields, and a change here shows on all three pages.
const QList<E> notaio {{.campo = "NOTAIONOME", .etichetta = "Notaio:", .voce = "NOTAIO"},
    {.campo = "NOTAIOCOMUNE", .etichetta = "Sede notaio:"},
    {.campo = "NOTAIODATA", .etichetta = "Data atto:", .tipo = T::Data},
    {.campo = "NOTAIOREP", .etichetta = "Repertorio n.:"}, {.campo = "NOTAIORAC", .etichetta = "Raccolta n.:"}};

// Added after the row's editors wherever Sezione::stampa is true, so those tables need both
// fields. It has the same name as that flag: in pagina() s.stampa is the switch and plain stampa
// is this list.
const QList<E> stampa {
    {.campo = "STAMPASCHEDAIMMOBILE", .etichetta = "Stampa nella scheda immobile", .tipo = T::Spunta},
    {.campo = "STAMPAALLEGATI", .etichetta = "Inserisci file nel fascicolo allegati", .tipo = T::Spunta}};

// One wording for every section that names an articolo group.
const QString testoArticolo
    = QStringLiteral("Elementi richiesti dall'art. 173-bis disp. att. c.p.c. e dal quesito del giudice.");

// Returns a new list on each call, so references into it last no longer than the caller keeps the
// list. The order of the entries is the order of the pages. Designated initialisers must follow
// the order in which Sezione declares its members, so moving a member there means reordering the
// entries here.
QList<Sezione> sezioni()
{
    // Offered through ElencoLibero, unlike the Indice lists below. TIPOLOGIA is also the field
    // that takes the name of a dropped file, so it has to hold text that is not among these words.
    const QStringList tipiAtto {"Atto di compravendita", "Atto di donazione", "Atto di divisione", "Atto di permuta",
        "Dichiarazione di successione", "Riunione di usufrutto", "Altro"};
    // The same list that TestoStatoPossesso reads, so the word chosen in the editor is the one the
    // grid shows. Its last entry goes with the separate STATOALTRO field.
    const QStringList &stati = StatiPossesso();
    // Used with T::Indice, so the position matters and not the word: "Proprietario" is 0 and
    // "Altro" is 8. The latter has the QUALITAALTRO field for its wording.
    const QStringList qualita {"Proprietario", "Comproprietario", "Conduttore", "Usufruttuario",
        "Coniuge con diritto di abitazione", "Comodato d'uso gratuito", "Promittente acquirente", "Senza alcun titolo",
        "Altro"};
    // Also stored by position, from 0 for "Iscrizione ipotecaria" to 9 for "Altre limitazioni
    // d'uso". Reordering the list would change the meaning of saved rows, even though the code
    // would still compile and run.
    const QStringList tipiFormalita {"Iscrizione ipotecaria", "Trascrizione pregiudizievole", "Domanda giudiziale",
        "Convenzione matrimoniale", "Provvedimento di assegnazione della casa coniugale",
        "Atto di asservimento urbanistico", "Pignoramento", "Sentenza di fallimento", "Altre trascrizioni",
        "Altre limitazioni d'uso"};
    // Taken from the function that the grid column also uses, so that editor and grid cannot
    // disagree on a kind.
    const QStringList tipiGiudizio = TipiGiudizio();
    // As the report words them.
    const QStringList giudizi {"Conforme", "Non conforme ma regolarizzabile", "Non conforme e non regolarizzabile"};
    // Easements, constraints and photographs set stampa to false and name neither an attachments
    // grid nor a drop field; the other sections have all three. Photographs add the picture
    // between grid and detail, and judgements put a second grid there, on the regularisation costs
    // table. Where an editor names an elemento, nomeEditore or testoLungo, that string is an
    // identifier of the form and not a caption, so it cannot be reworded freely.
    return {
        {.pagina = Elementi::cxTabSheetATTI,
            .nodo = NodoAtti,
            .tabella = DocTable::ATTI,
            .titolo = "Atti di provenienza",
            .griglia = Elementi::cxGridATTI,
            .grigliaAllegati = Elementi::cxGridATTALLEGATI,
            .campoRilascio = "TIPOLOGIA",
            .colonne = {{"TIPOLOGIA", "Tipologia", 200, {}, TestoTipologiaAtto}, {"NOTAIONOME", "Notaio", 160},
                {"NOTAIODATA", "Data atto", 90}, {"NOTAIOREP", "Repertorio", 80},
                {"REGISTRATOPRESSO", "Dati registrazione", 220, {}, TestoDatiRegistrazioneAtto},
                {"TRASCRITTOPRESSO", "Dati trascrizione", 180, {}, TestoDatiTrascrizioneAtto},
                {"DIRITTO", "Diritto", 120}, {"NOTE", "Note"}},
            .dettaglio = {{.campo = "TIPOLOGIA",
                              .etichetta = "Tipologia:",
                              .tipo = T::ElencoLibero,
                              .voci = tipiAtto,
                              .colonne = 2},
                {.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .colonne = 2},
                {.campo = "DIRITTO", .etichetta = "Diritto trasferito:"},
                {.campo = "DIVENDO", .etichetta = "Quota (numeratore):", .tipo = T::Numero},
                {.campo = "DIVORE", .etichetta = "Quota (denominatore):", .tipo = T::Numero},
                {.campo = "NOTE2",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoATTINOTE2,
                    .testoLungo = "cxDBMemoATTINOTE2AVANZATA"}},
            .gruppi
            = {{.nome = Elementi::dxLayoutControlATTIGroupROGITO, .titolo = "Dati del rogito:", .editori = notaio},
                {.nome = Elementi::dxLayoutControlATTIGroupALTRIDATI,
                    .titolo = "Altri dati",
                    .editori = {{.campo = "NOTE", .etichetta = "Estremi:", .tipo = T::Memo, .colonne = 2}}},
                {.nome = "dxLayoutControlATTIGroupREGISTRAZIONE",
                    .titolo = "Registrazione e trascrizione",
                    .editori = {{.campo = "REGISTRATOPRESSO", .etichetta = "Registrato a:"},
                        {.campo = "REGISTRATODATA", .etichetta = "Data registrazione:", .tipo = T::Data},
                        {.campo = "REGISTRATONUM", .etichetta = "Numero:"},
                        {.campo = "REGISTRATOVOLUME", .etichetta = "Volume:"},
                        {.campo = "TRASCRITTOPRESSO", .etichetta = "Trascritto a:"},
                        {.campo = "TRASCRITTODATA", .etichetta = "Data trascrizione:", .tipo = T::Data},
                        {.campo = "TRASCRITTONUM", .etichetta = "Numero trascrizione:"}}}}},
        {.pagina = Elementi::cxTabSheetIPOCATASTALE,
            .nodo = NodoIpocatastale,
            .tabella = DocTable::IPOCATASTALE,
            .titolo = "Situazione ipo-catastale",
            .griglia = Elementi::cxGridIPOCATASTALE,
            .grigliaAllegati = Elementi::cxGridIPOALLEGATI,
            .campoRilascio = "DESCRIZIONE",
            .colonne = {{"DATA", "Data", 90}, {"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Annotazioni"}},
            .dettaglio = {{.campo = "DATA", .etichetta = "Data:", .tipo = T::Data},
                {.campo = "IPOTECAATTIVA",
                    .etichetta = "Attiva",
                    .tipo = T::Spunta,
                    .elemento = Elementi::dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA},
                {.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .colonne = 2},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoIPOCATASTALENOTE,
                    .testoLungo = "cxDBMemoIPOCATASTALENOTEAVANZATA"}},
            .articolo = Elementi::dxLayoutGroupART_IPOCASTALE,
            .gruppiImmobile = {{.nome = Elementi::dxLayoutControlIPOCATASTALEGroupATTESTAZIONE,
                .titolo = "Conformità catastale",
                .editori = {{.campo = "ATTESTAZIONECATASTALE",
                                .etichetta = "Attestazione di conformità catastale:",
                                .tipo = T::Spunta,
                                .colonne = 2},
                    {.campo = "ATTESTAZIONECATASTALETESTO",
                        .etichetta = "Testo dell'attestazione:",
                        .tipo = T::Memo,
                        .colonne = 2}}}},
            .schede = {{"cxTabSheetESTRATTIMAPPA", "Estratti di mappa"}, {"cxTabSheetVISURE", "Visure catastali"},
                {Elementi::cxTabSheetPLANIMETRIE, "Planimetrie"},
                {Elementi::cxTabSheetFRAZIONAMENTI, "Tipi di frazionamento"},
                {Elementi::cxTabSheetISPEZIONIIPOTECARIE, "Ispezioni ipotecarie"}},
            .schedaCambiata = cxPageControlIPOCATASTALEChange,
            .dopo = {{.nome = "dxLayoutControlIPOCATASTALEGroupNOTE",
                .titolo = "Annotazioni dell'immobile",
                .tabella = DocTable::IMMOBILI,
                .editori = {{.campo = "NOTEIPOCATASTALI1",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .nomeEditore = Elementi::cxDBRichEditNOTEIPOCATASTALI,
                    .alias = Elementi::cxDBMemoIMMOBILINOTEIPOCATASTALI,
                    .testoLungo = "cxDBMemoIMMOBILINOTEIPOCATASTALIAVANZATA"}}}}},
        {.pagina = Elementi::cxTabSheetURBANISTICA,
            .nodo = NodoUrbanistica,
            .tabella = DocTable::URBANISTICA,
            .titolo = "Situazione urbanistica",
            .griglia = Elementi::cxGridURBANISTICA,
            .grigliaAllegati = Elementi::cxGridURBALLEGATI,
            .campoRilascio = "TIPOPRATICAEDILIZIA",
            .colonne = {{"TIPOPRATICAEDILIZIA", "Tipo pratica edilizia", 200}, {"NUMEROPRATICAEDILIZIA", "Numero", 80},
                {"DATAPRATICAEDILIZIA", "Data", 90}, {"NUMERODOCAUTORIZZATIVO", "Titolo n.", 80},
                {"DATADOCAUTORIZZATIVO", "Data titolo", 90}, {"NOTE", "Note"}},
            .dettaglio = {{.campo = "TIPOPRATICAEDILIZIA",
                              .etichetta = "Tipo pratica edilizia:",
                              .tipo = T::ElencoLibero,
                              .voci = {"Licenza edilizia", "Concessione edilizia", "Permesso di costruire", "D.I.A.",
                                  "S.C.I.A.", "C.I.L.A.", "Condono edilizio", "Agibilità"},
                              .colonne = 2},
                {.campo = "NUMEROPRATICAEDILIZIA", .etichetta = "Numero pratica:"},
                {.campo = "DATAPRATICAEDILIZIA", .etichetta = "Data pratica:", .tipo = T::Data},
                {.campo = "NUMERODOCAUTORIZZATIVO", .etichetta = "Numero titolo:"},
                {.campo = "DATADOCAUTORIZZATIVO", .etichetta = "Data titolo:", .tipo = T::Data},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoURBANISTICANOTE,
                    .testoLungo = "cxDBMemoURBANISTICANOTEAVANZATA"}},
            .gruppi = {{.nome = Elementi::dxLayoutControlURBANISTICAGroupNOMINATIVI,
                .titolo = "Nominativi",
                .editori = {{.campo = "PROGETTISTA", .etichetta = "Progettista:"},
                    {.campo = "ESECUTORE", .etichetta = "Esecutore:"},
                    {.campo = "INTESTATARIO", .etichetta = "Intestatario:"}}}},
            .articolo = Elementi::dxLayoutGroupART_URBANISTICA,
            .gruppoAllegati = Elementi::dxLayoutGroupFILE_URBALLEGATI,
            .gruppiImmobile = {{.nome = Elementi::dxLayoutAutoCreatedGroupATTESTAZIONEURBANISTICA,
                .titolo = "Conformità urbanistica",
                .editori = {{.campo = "ATTESTAZIONEURBANISTICA",
                                .etichetta = "Attestazione di conformità urbanistica",
                                .tipo = T::Spunta,
                                .colonne = 2},
                    {.campo = "ATTESTAZIONEURBANISTICATESTO",
                        .etichetta = "Testo dell'attestazione:",
                        .tipo = T::Memo,
                        .colonne = 2},
                    {.campo = "NORMEPRGPUC",
                        .etichetta = "Norme di piano:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .testoLungo = NomeTestoLungo(DocTable::IMMOBILI, "NORMEPRGPUC")},
                    {.campo = "NOTEURBANISTICA",
                        .etichetta = "Annotazioni urbanistiche:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .elemento = "dxLayoutControlIMMOBILIItemNOTEURBANISTICA",
                        .nomeEditore = Elementi::cxDBMemoIMMOBILINOTEURBANISTICA,
                        .testoLungo = "cxDBMemoIMMOBILINOTEURBANISTICAAVANZATA"}}}}},
        {.pagina = Elementi::cxTabSheetCERTIFICAZIONI,
            .nodo = NodoCertificazioni,
            .tabella = DocTable::CERTIFICAZIONI,
            .titolo = "Certificazioni",
            .griglia = Elementi::cxGridCERTIFICAZIONI,
            .grigliaAllegati = Elementi::cxGridCERALLEGATI,
            .campoRilascio = "TIPOLOGIA",
            .colonne = {{"TIPOLOGIA", "Tipologia", 220}, {"REDATTORE", "Redattore", 180}, {"DATA", "Data", 90},
                {"NOTE", "Note"}},
            .dettaglio
            = {{.campo = "TIPOLOGIA",
                   .etichetta = "Tipologia:",
                   .tipo = T::ElencoLibero,
                   .voci = {"Certificazione Energetica", "Certificato di agibilità", "Conformità impianto elettrico",
                       "Conformità impianto termico", "Conformità impianto idraulico"},
                   .colonne = 2},
                {.campo = "REDATTORE", .etichetta = "Redattore:"},
                {.campo = "DATA", .etichetta = "Data:", .tipo = T::Data},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoCERTIFICAZIONINOTE,
                    .testoLungo = "cxDBMemoCERTIFICAZIONINOTEAVANZATA"}},
            .gruppi = {{.nome = Elementi::dxLayoutControlCERTIFICAZIONIGroupENERGETICA,
                .titolo = "Dati prestazione energetica",
                .editori = {{.campo = "CLASSEENERGETICA",
                                .etichetta = "Classe energetica:",
                                .tipo = T::Elenco,
                                .voci = {"", "A4", "A3", "A2", "A1", "B", "C", "D", "E", "F", "G"}},
                    {.campo = "EPGLNREN", .etichetta = "EPgl,nren (kWh/m² anno):", .tipo = T::Numero}}}}},
        {.pagina = Elementi::cxTabSheetALTRO,
            .nodo = NodoAltraDocumentazione,
            .tabella = DocTable::ALTRO,
            .titolo = "Altra documentazione",
            .griglia = Elementi::cxGridALTRO,
            .grigliaAllegati = Elementi::cxGridALTALLEGATI,
            .campoRilascio = "DESCRIZIONE",
            .colonne = {{"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Annotazioni"}},
            .dettaglio = {{.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .colonne = 2},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoALTRONOTE,
                    .testoLungo = "cxDBMemoALTRONOTEAVANZATA"}}},
        {.pagina = Elementi::cxTabSheetSOPRALLUOGHI,
            .nodo = NodoSopralluoghi,
            .tabella = DocTable::SOPRALLUOGHI,
            .titolo = "Sopralluoghi e rilievi",
            .griglia = Elementi::cxGridSOPRALLUOGHI,
            .grigliaAllegati = Elementi::cxGridSPLALLEGATI,
            .campoRilascio = "NOTE",
            .colonne = {{"DATA", "Data", 90}, {"NOTE", "Annotazioni"}},
            .dettaglio = {{.campo = "DATA", .etichetta = "Data del sopralluogo:", .tipo = T::Data},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoSOPRALLUOGHINOTE,
                    .testoLungo = "cxDBMemoSOPRALLUOGHINOTEAVANZATA"}}},
        {.pagina = Elementi::cxTabSheetSERVITU,
            .nodo = NodoServitu,
            .tabella = DocTable::SERVITU,
            .titolo = "Servitù",
            .griglia = Elementi::cxGridSERVITU,
            .colonne = {{"TIPOLOGIA", "Tipologia", 160}, {"DESCRIZIONE", "Descrizione"}},
            .dettaglio
            = {{.campo = "TIPOLOGIA", .etichetta = "Tipologia:", .tipo = T::Elenco, .voci = {"Attiva", "Passiva"}},
                {.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .tipo = T::Memo, .colonne = 2},
                {.campo = "MANUTENZIONE", .etichetta = "Manutenzione:", .tipo = T::Memo, .colonne = 2}},
            .stampa = false},
        {.pagina = Elementi::cxTabSheetVINCOLI,
            .nodo = NodoVincoli,
            .tabella = DocTable::VINCOLI,
            .titolo = "Vincoli",
            .griglia = Elementi::cxGridVINCOLI,
            .colonne = {{"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Note"}},
            .dettaglio = {{.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .colonne = 2},
                {.campo = "NOTE", .etichetta = "Note:", .tipo = T::Memo, .colonne = 2}},
            .stampa = false},
        {.pagina = Elementi::cxTabSheetDOCFOTO,
            .nodo = NodoFotografie,
            .tabella = DocTable::DOCFOTO,
            .titolo = "Documentazione fotografica",
            .griglia = Elementi::cxGridDOCFOTO,
            .colonne = {{"DATA", "Data", 90}, {"NOTE", "Didascalia"}},
            .dettaglio = {{.campo = "DATA", .etichetta = "Data:", .tipo = T::Data},
                {.campo = "PAGINAINTERA", .etichetta = "Stampa a pagina intera", .tipo = T::Spunta},
                {.campo = "NOTE",
                    .etichetta = "Didascalia:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .testoLungo = NomeTestoLungo(DocTable::DOCFOTO, "NOTE")}},
            .dopoGriglia = {{.fabbrica = FotoDocumentazione, .riquadro = false}},
            .stampa = false},
        {.pagina = Elementi::cxTabSheetSTATOPOSSESSO,
            .nodo = NodoStatoPossesso,
            .tabella = DocTable::STATOPOSSESSO,
            .titolo = "Stato di possesso",
            .griglia = Elementi::cxGridSTATOPOSSESSO,
            .grigliaAllegati = Elementi::cxGridSTAALLEGATI,
            .campoRilascio = "NOTE",
            .colonne = {{"STATO", "Stato", 110, {}, TestoStatoPossesso}, {"NOMEOCCUPANTE", "Occupante", 200},
                {"CODICEIDENTIFICATIVOCONTRATTO", "Estremi contratto", 300, {}, TestoEstremiContratto},
                {"NOTE", "Note"}},
            .dettaglio = {{.campo = "STATO", .etichetta = "Stato:", .tipo = T::Indice, .voci = stati},
                {.campo = "STATOALTRO",
                    .etichetta = "Altro stato:",
                    .elemento = Elementi::dxLayoutControlSTATOPOSSESSOItemALTROSTATO},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoSTATOPOSSESSONOTE,
                    .testoLungo = "cxDBMemoSTATOPOSSESSONOTEAVANZATA"}},
            .gruppi = {{.nome = Elementi::dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE,
                           .titolo = "Dati occupante",
                           .editori = {{.campo = "NOMEOCCUPANTE", .etichetta = "Nominativo occupante:", .colonne = 2},
                               {.campo = "QUALITA", .etichetta = "In qualità di:", .tipo = T::Indice, .voci = qualita},
                               {.campo = "QUALITAALTRO",
                                   .etichetta = "Altro titolo:",
                                   .elemento = Elementi::dxLayoutControlSTATOPOSSESSOItemALTROTITOLO}}},
                {.nome = Elementi::dxLayoutControlSTATOPOSSESSOGroupROGITO,
                    .titolo = "Dati del rogito",
                    .editori = notaio},
                {.nome = Elementi::dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE,
                    .titolo = "Dati registrazione",
                    .editori = {{.campo = "DATASTIPULA", .etichetta = "Data stipula:", .tipo = T::Data},
                        {.campo = "REGISTRATOPRESSO", .etichetta = "Registrato a:"},
                        {.campo = "REGISTRATODATA", .etichetta = "Data registrazione:", .tipo = T::Data},
                        {.campo = "REGISTRATOSERIE", .etichetta = "Serie:"},
                        {.campo = "REGISTRATONUM", .etichetta = "Numero:"},
                        {.campo = "REGISTRATOVOLUME",
                            .etichetta = "Volume:",
                            .elemento = Elementi::dxLayoutControlSTATOPOSSESSOItemVOLUME},
                        {.campo = "CODICEIDENTIFICATIVOCONTRATTO",
                            .etichetta = "Codice identificativo:",
                            .elemento = Elementi::dxLayoutControlSTATOPOSSESSOItemCODICEIDENTIFICATIVO},
                        {.campo = "ANTECEDENTEPIGNORAMENTO",
                            .etichetta = "Contratto stipulato antecedente al pignoramento o sentenza di fallimento",
                            .tipo = T::Spunta,
                            .colonne = 2,
                            .elemento = Elementi::cxDBCheckBoxANTECEDENTEPIGNORAMENTO}}},
                {.nome = Elementi::dxLayoutControlSTATOPOSSESSOGroupLOCAZIONE,
                    .titolo = "Dati locazione",
                    .editori = {{.campo = "TIPOCONTRATTOLOCAZIONE", .etichetta = "Tipo di contratto:"},
                        {.campo = "IMPORTODICHIARATO", .etichetta = "Canone:", .tipo = T::Numero},
                        {.campo = "INIZIOLOCAZIONE", .etichetta = "Inizio locazione:", .tipo = T::Data},
                        {.campo = "FINELOCAZIONE", .etichetta = "Fine locazione:", .tipo = T::Data}}},
                {.nome = Elementi::dxLayoutControlSTATOPOSSESSOGroupTRASCRIZIONE,
                    .titolo = "Trascrizione",
                    .editori = {{.campo = "TRASCRITTOPRESSO", .etichetta = "Trascritto a:"},
                        {.campo = "TRASCRITTODATA", .etichetta = "Data trascrizione:", .tipo = T::Data},
                        {.campo = "TRASCRITTONUM", .etichetta = "Numero trascrizione:"}}}},
            .articolo = Elementi::dxLayoutGroupART_STATOPOSSESSO,
            .pulsanti = {riferitoA("cxButtonSTATO_RIFERITOA", RiferitoA<DocTable::STATOPOSSESSO>)}},
        {.pagina = Elementi::cxTabSheetFORMALITA,
            .nodo = NodoFormalita,
            .tabella = DocTable::FORMALITA,
            .titolo = "Formalità, vincoli ed oneri",
            .griglia = Elementi::cxGridFORMALITA,
            .grigliaAllegati = Elementi::cxGridFORALLEGATI,
            .campoRilascio = "NOTE",
            .colonne
            = {{"DATA", "Data", 90}, {"AFAVORE", "A favore", 180}, {"CONTRO", "Contro", 180}, {"NOTE", "Note"}},
            .dettaglio = {{.campo = "TIPO", .etichetta = "Tipo:", .tipo = T::Indice, .voci = tipiFormalita},
                {.campo = "TIPOALTRO",
                    .etichetta = "Altro tipo:",
                    .elemento = Elementi::dxLayoutControlFORMALITAItemALTROTIPO},
                {.campo = "DATA", .etichetta = "Data:", .tipo = T::Data},
                {.campo = "DERIVANTEDA", .etichetta = "Derivante da:"},
                {.campo = "AFAVORE", .etichetta = "A favore di:"}, {.campo = "CONTRO", .etichetta = "Contro:"},
                {.campo = "ACARICOACQUIRENTE", .etichetta = "A carico dell'acquirente", .tipo = T::Spunta},
                {.campo = "FORMALITAPRESSO",
                    .etichetta = "Formalità presso:",
                    .tipo = T::Indice,
                    .voci = {"", "Notaio", "Tribunale"}},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoFORMALITANOTE,
                    .testoLungo = "cxDBMemoFORMALITANOTEAVANZATA"}},
            .gruppi = {{.nome = Elementi::dxLayoutControlFORMALITAGroupIPOTECA,
                           .titolo = "Dati dell'ipoteca",
                           // Codes stored as their position in the words the lot's text prints.
                           .editori = {{.campo = "TIPOIPOTECA",
                                           .etichetta = "Tipo di ipoteca:",
                                           .tipo = T::Indice,
                                           .voci = VociDi(TestoTipoIpoteca)},
                               {.campo = "STATOIPOTECA",
                                   .etichetta = "Stato:",
                                   .tipo = T::Indice,
                                   .voci = VociDi(TestoStatoIpoteca)},
                               {.campo = "IMPORTOIPOTECA", .etichetta = "Importo ipoteca:", .tipo = T::Numero},
                               {.campo = "IMPORTOCAPITALE", .etichetta = "Importo capitale:", .tipo = T::Numero},
                               {.campo = "DURATAIPOTECA", .etichetta = "Durata:"}}},
                {.nome = Elementi::dxLayoutControlFORMALITAGroupDESCRIZIONE,
                    .titolo = "Descrizione ",
                    .editori = {{.campo = "DESCRIZIONEFORMALITA",
                        .etichetta = "Descrizione:",
                        .tipo = T::Memo,
                        .colonne = 2,
                        .elemento = "dxLayoutControlFORMALITAItemDESCRIZIONEFORMALITA",
                        .nomeEditore = Elementi::cxDBMemoFORMALITADESCRIZIONE}}},
                {.nome = "dxLayoutControlFORMALITAGroupNOTAIO",
                    .titolo = "Dati del pubblico ufficiale",
                    .editori = notaio},
                {.nome = "dxLayoutControlFORMALITAGroupREGISTRAZIONE",
                    .titolo = "Dati registrazione",
                    .editori = {{.campo = "REGISTRATOPRESSO", .etichetta = "Registrato a:"},
                        {.campo = "REGISTRATODATA", .etichetta = "Data registrazione:", .tipo = T::Data},
                        {.campo = "REGISTRATONUM", .etichetta = "Numero:"},
                        {.campo = "REGISTRATOVOLUME", .etichetta = "Volume:"}}},
                {.nome = "dxLayoutControlFORMALITAGroupTRASCRIZIONE",
                    .titolo = "Trascrizione",
                    .editori = {{.campo = "TRASCRITTOPRESSO", .etichetta = "Trascritto a:"},
                        {.campo = "TRASCRITTODATA", .etichetta = "Data trascrizione:", .tipo = T::Data},
                        {.campo = "TRASCRITTONUM", .etichetta = "Numero trascrizione:"}}}},
            .articolo = Elementi::dxLayoutGroupART_FORMALITA,
            .gruppoAllegati = Elementi::dxLayoutGroupFILE_FORMALITA,
            .pulsanti = {riferitoA("cxButtonFORMALITA_RIFERITOA", RiferitoA<DocTable::FORMALITA>)}},
        {.pagina = Elementi::cxTabSheetGIUDIZI,
            .nodo = NodoGiudizi,
            .tabella = DocTable::GIUDIZICONFORMITA,
            .titolo = "Giudizi di conformità",
            .griglia = Elementi::cxGridGIUDIZI,
            .grigliaAllegati = Elementi::cxGridGIUALLEGATI,
            .campoRilascio = "NOTE",
            .colonne = {{"TIPO", "Tipo", 180, {}, TipoGiudizioGriglia}, {"DATA", "Data", 90},
                {"TEMPIREGOLARIZZAZIONE", "Tempi di regolarizzazione", 180}, {"STAMPASCHEDAIMMOBILE", "Stampa", 60},
                {"NOTE", "Note"}},
            .dettaglio = {{.campo = "TIPO", .etichetta = "Giudizio di:", .tipo = T::Indice, .voci = tipiGiudizio},
                {.campo = "GIUDIZIO", .etichetta = "Esito:", .tipo = T::Indice, .voci = giudizi},
                {.campo = "DATA", .etichetta = "Data:", .tipo = T::Data},
                {.campo = "TEMPIREGOLARIZZAZIONE", .etichetta = "Tempi di regolarizzazione:"},
                {.campo = "STATODIFATTO", .etichetta = "Stato di fatto:", .tipo = T::Memo, .colonne = 2},
                {.campo = "STATOAUTORIZZATO", .etichetta = "Stato autorizzato:", .tipo = T::Memo, .colonne = 2},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoGIUDIZINOTE,
                    .testoLungo = "cxDBMemoGIUDIZINOTEAVANZATA"}},
            .articolo = Elementi::dxLayoutGroupART_GIUDIZI,
            .dopoGriglia = {{.nome = "dxLayoutControlGIUDIZIGroupONERI",
                .titolo = "Costi di regolarizzazione",
                .tabella = DocTable::ONERIREGOLARIZZAZIONE,
                .griglia = Elementi::cxGridONERIREGOLARIZZAZIONE,
                .colonneGriglia
                = {{"DESCRIZIONE", "Onere di regolarizzazione", 420}, {"COSTO", "Costi e oneri", 0, {}, ImportoCosto}},
                .altezzaGriglia = 90}},
            .pulsanti = {riferitoA("cxButtonGIUDIZI_RIFERITOA", RiferitoA<DocTable::GIUDIZICONFORMITA>)}},
        {.pagina = Elementi::cxTabSheetSPESE,
            .nodo = NodoSpese,
            .tabella = DocTable::SPESE,
            .titolo = "Spese",
            .griglia = Elementi::cxGridSPESE,
            .grigliaAllegati = Elementi::cxGridSPEALLEGATI,
            .campoRilascio = "NOTE",
            .colonne
            = {{"DESCRIZIONE", "Descrizione spesa", 380}, {"IMPORTOSPESA", "Importo spesa", 110, {}, ImportoSpesa},
                {"SCADUTA", "Scaduta", 70}, {"VALOREINFORMAZIONE", "Valore"}},
            .dettaglio = {{.campo = "DESCRIZIONE", .etichetta = "Descrizione:", .tipo = T::Memo, .colonne = 2},
                {.campo = "IMPORTOSPESA", .etichetta = "Importo spesa:", .tipo = T::Numero},
                {.campo = "SCADUTA", .etichetta = "Scaduta", .tipo = T::Spunta},
                {.campo = "VALOREINFORMAZIONE", .etichetta = "Informazione:", .tipo = T::Memo, .colonne = 2},
                {.campo = "NOTE",
                    .etichetta = "Annotazioni:",
                    .tipo = T::Memo,
                    .colonne = 2,
                    .elemento = Elementi::cxDBMemoSPESENOTE,
                    .testoLungo = "cxDBMemoSPESENOTEAVANZATA"}},
            .articolo = Elementi::dxLayoutGroupART_SPESE,
            .schede = {{"cxTabSheetSPESESPESE", "Spese"}, {"cxTabSheetSPESEINFORMAZIONI", "Informazioni aggiuntive"}},
            .schedaCambiata = cxPageControlSPESEChange},
    };
}

// Files dropped on a section's grid make a row each, named after the file, with the file's copy attached;
// pictures dropped on the photo grid make a photograph each.
void CollegaRilascioGriglia(TPraticaForm &f, QWidget &pagina)
{
    // The hook receives the built page but not the section it came from, so it goes through all
    // the sections and looks for the one whose grid is on this page.
    for (const Sezione &s : sezioni()) {
        // The search covers all descendants and returns null when the grid belongs to another
        // page, which is the normal case for most of the entries.
        auto *griglia = pagina.findChild<QAbstractItemView *>(s.griglia);
        // A section without a drop field is passed over, because a file's name would have nowhere
        // to go; photographs are the exception. On the easements page the grid is found but
        // campoRilascio is empty, so the loop runs to its end and no drop target is installed.
        if (!griglia || (s.campoRilascio.isEmpty() && s.tabella != DocTable::DOCFOTO))
            continue;
        // The window's Append command on the grid, as the user would give it.
        const auto appendi = [&f, griglia, tabella = s.tabella] {
            // Append follows the focus, and after a drop from another program the focus may be
            // anywhere, so the grid takes it first.
            griglia->setFocus();
            // The table was copied into the closure, since the section it came from is gone by the
            // time a file is dropped.
            ClientDataSet &righe = f.documento().tabella(tabella);
            // Success is judged by counting rows, as the command's outcome is not used. With 4
            // rows before and 5 after, the result is true; if the command adds nothing, 4 is not
            // greater than 4 and the result is false. A closed data set counts as 0.
            const int nPrima = righe.isActive() ? righe.recordCount() : 0;
            ComandoAppendi(f, false);
            // The data set is tested again because the command has run in between, and a row count
            // is read only while it is active.
            return righe.isActive() && righe.recordCount() > nPrima;
        };
        // The section is captured by value, because the list returned by sezioni() is destroyed
        // when this function ends while the handler stays with the grid. The form is held by
        // reference and must outlive the grid.
        BersaglioFile::installa(griglia, [&f, s, appendi](const QStringList &aFile) {
            DocumentoPratica &d = f.documento();
            // Photographs are handled apart from the rest: each file becomes a row of its own and
            // is not attached to one.
            if (s.tabella == DocTable::DOCFOTO) {
                // The append closure is passed along, so that the drop routine can create rows in
                // the same way as the user and learn whether each attempt succeeded.
                DropFotografie(aFile, d, appendi);
                // The picture beside the grid is reloaded after the drop. It is searched from the
                // form by the name FotoDocumentazione gave it, and the step is skipped if it is
                // not there.
                if (auto *foto = f.findChild<VistaFoto *>(Elementi::cxImageDOCFOTO))
                    foto->CaricaFotoCorrente();
                // Ends the handler here, so the files do not also go through the attachments path
                // below.
                return;
            }
            // The routine gets the row's table, the attachment code derived from the page, the
            // field for the file's name and the closure that adds a row.
            DropAllegatiSezione(
                aFile, d, d.tabella(s.tabella), CodiceAllegatiPagina(s.pagina), s.campoRilascio, appendi);
            // The attachments list is a widget of its own, so it is refreshed explicitly once the
            // files are in. As with the photograph, a missing list is no error.
            if (auto *elenco = f.findChild<ElencoAllegati *>(s.grigliaAllegati))
                elenco->AggiornaGrigliaAllegati();
        });
        // A page holds the grid of one section, so the search stops after the first drop target is
        // installed.
        return;
    }
}

// Expands a section into its page. The groups are appended in display order: the grid,
// dopoGriglia, the row's detail, the property's groups, dopo, the attachments and the legal
// references. Moving a statement moves the group on the page.
DefinizionePagina pagina(const Sezione &s)
{
    // Generated group names are made of this prefix and a fixed ending, GroupMAIN or GroupRIGA, so
    // two sections on the same table would produce the same names.
    const QString prefisso = QStringLiteral("dxLayoutControl") + SorgenteTabella(s.tabella);
    // The main group carries the sub-tabs together with the grid, because changing a tab concerns
    // this grid. Sections without tabs pass an empty list and a null handler.
    QList<DefinizioneGruppo> gruppi {{.nome = prefisso + QStringLiteral("GroupMAIN"),
        .titolo = s.titolo,
        .schede = s.schede,
        .schedaCambiata = s.schedaCambiata,
        .griglia = s.griglia,
        .colonneGriglia = s.colonne,
        .altezzaGriglia = 150,
        .estensione = 1}};
    // Added before the detail is, which puts the photograph or the regularisation costs directly
    // under the grid.
    gruppi += s.dopoGriglia;
    // The detail of the current row: the editors of the row, its groups and its print switches.
    QList<DefinizioneGruppo> dettaglio {{.nome = prefisso + QStringLiteral("GroupRIGA"),
        .titolo = "Dettaglio",
        .editori = s.stampa ? s.dettaglio + stampa : s.dettaglio,
        .pulsanti = s.pulsanti}};
    // The row's additional groups follow the editors inside the same list and so become siblings
    // of GroupRIGA.
    dettaglio += s.gruppi;
    // Everything about the current row sits under one parent whose name depends on the table, so
    // it can be addressed as a whole. The parent has no frame, as the groups inside bring their
    // own titles.
    gruppi.append({.nome = NomeGruppoDettaglio(s.tabella), .gruppi = dettaglio, .riquadro = false});
    // Each group is copied because the section is const and the table has to be set. These editors
    // work on the property's record and not on the section's row, so IMMOBILI replaces whatever
    // table the description gave.
    for (DefinizioneGruppo g : s.gruppiImmobile) {
        g.tabella = DocTable::IMMOBILI;
        gruppi.append(g);
    }
    // Unlike the loop above, this leaves the tables of the groups as they were described.
    gruppi += s.dopo;
    // The group appears only for sections with an attachments grid. Its name is the section's own
    // if one is given, as for planning and formalities, and otherwise is built from the table's
    // source name.
    if (!s.grigliaAllegati.isEmpty())
        gruppi.append(
            {.nome = s.gruppoAllegati.isEmpty() ? QStringLiteral("dxLayoutGroupFILE_") + SorgenteTabella(s.tabella)
                                                : s.gruppoAllegati,
                .titolo = "File allegati",
                .allegati = s.grigliaAllegati});
    // The section supplies the element name and the text is common to all, so each page's
    // references can be addressed separately while reading the same.
    if (!s.articolo.isEmpty())
        gruppi.append({.nome = s.articolo, .titolo = "Riferimenti normativi", .etichette = {{.testo = testoArticolo}}});
    // The drop hook is set on every page, including those that take no files; it decides by itself
    // whether there is anything to install.
    return {.nome = s.pagina,
        .titolo = s.titolo,
        .tabella = s.tabella,
        .nodi = {s.nodo},
        .gruppi = gruppi,
        .collega = CollegaRilascioGriglia};
}

} // namespace

// The public entry point: one page per section, in the order of the table above.
QList<DefinizionePagina> PagineSezioni()
{
    QList<DefinizionePagina> pagine;
    // The range-based for keeps the temporary list alive until the loop ends, and pagina() copies
    // what it needs, so the returned definitions do not refer back to it.
    for (const Sezione &s : sezioni())
        pagine.append(pagina(s));
    return pagine;
}

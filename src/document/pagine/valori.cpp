/*
 * Defines the page of values, coefficients and estimates as data: its groups, fields, labels and
 * buttons, with the functions those buttons run. PagineValori gives out the finished definition,
 * and the first group is filled by grigliaValori, which builds its widgets by hand. The actions
 * keep nothing of their own: they take the TPraticaForm, read the current row of the document's
 * tables and write accepted results back. The usual path is to open a dialog on a local copy, stop
 * if it returns false, then edit, post and ask the valuation services to recalculate. That order
 * matters, because a recalculation may post or move the rows still being written.
 */
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "document/alberopratica.h"
#include "document/finestraprincipale.h"
#include "document/fogliostimalibera.h"
#include "document/formarchivi.h"
#include "document/grigliacomparabili.h"
#include "document/pagine/pagine.h"
#include "document/registroelementi.h"
#include "document/servizivalutazionefinestra.h"
#include "document/stimalibera.h"
#include "document/tallegaticomparabiliform.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"
#include "store/archivisistema.h"
#include "store/elementipratica.h"
#include "valuation/comparabilialtrapratica.h"
#include "valuation/finestravalutazione.h"
#include "valuation/legamivalutazione.h"
#include "valuation/listeimmobile.h"
#include "valuation/tcalcolasuperficiform.h"
#include "valuation/testimca.h"
#include "valuation/timpostamcaform.h"
#include "valuation/ttabellavaloricaratteristicheform.h"
#include "valuation/valoriagricolimedi.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

using T = TipoEditore;
using Ruolo = DefinizioneEtichetta::Ruolo;

// Layout name of the page and also the prefix of its group and item names, so v + "GroupMCA" and v
// + "ItemFORMULA" are built from it. Changing it renames all of these together.
const QString v = Elementi::dxLayoutControlVALORIESTIME;

// The surface button of the comparables grid. On a comparable: its commercial surface in the calculator, with
// its main surface and the surfaces of the property's secondary groups. On the subject: the property's
// surfaces page.
void SuperficieComparabile(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    ClientDataSet &mca = d.ClientDataSetMCA;
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    // A non-zero SUBJECT marks the row of the property being valued. That branch only moves the
    // focus in the tree and returns, so nothing is written to the comparables.
    if (mca.fieldByName(QStringLiteral("SUBJECT")).asInteger() != 0) {
        // The market comparison node stands under the values node of its property.
        QModelIndex immobile = f.nodoFocalizzato().parent();
        // Climbs from the focused node until it meets a building or a land node. If there is none,
        // the climb ends on an invalid index.
        while (immobile.isValid() && f.albero().tipo(immobile) != NodoFabbricato
            && f.albero().tipo(immobile) != NodoTerreno)
            immobile = immobile.parent();
        // The validity test belongs in the loop condition: in a Qt model an invalid index stands
        // for the root, so without it the search would run over the top level nodes and could
        // focus the surfaces of another branch.
        for (int r = 0; immobile.isValid() && r < f.albero().rowCount(immobile); ++r) {
            const QModelIndex figlio = f.albero().index(r, 0, immobile);
            if (f.albero().tipo(figlio) == NodoSuperfici) {
                f.focalizzaNodo(figlio);
                return;
            }
        }
        return;
    }
    // Comes before the formula is read and the calculator opens, so that the edit made further
    // down starts afresh and contains just the calculator's results.
    PostSeInModifica(mca);
    // The stored formula goes into the calculator and the same variable brings back the accepted
    // one. The two surfaces start at zero and are filled by the same call.
    QString cFormula = mca.fieldByName(QStringLiteral("FORMULASUPERFICIE")).asString();
    double nSuperficie = 0;
    double nPrincipale = 0;
    TCalcolaSuperficiForm::Servizi servizi;
    // The calculator gets its outside needs as services. This one holds a reference to the window,
    // which therefore has to stay alive as long as the calculator can call it.
    servizi.MostraCriteri = [&f](ClientDataSet &superfici, bool lMultipla) {
        MostraCriteriSuperficiDataset(AmbienteArchiviPratica(f), superfici, lMultipla, QString());
    };
    servizi.cCartellaSchemi = FileInCartella(f.principale().configurazione().cSystemPath, cCartellaSchemiSuperfici);
    // On a false result the comparable keeps its formula and surfaces, because its row has not
    // been put in edit yet.
    if (!CalcolaSuperficieCommerciale(cFormula, nSuperficie, nPrincipale,
            immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), d.ClientDataSetSUPERFICI, std::move(servizi)))
        return;
    // The comparable's surfaces in one edit, then one recalculation: the recalculation posts and moves the
    // comparables, so a write after it would find no edit.
    const qint64 nIdComparabile = mca.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    ServiziValutazioneFinestra &valutazione = f.serviziValutazione();
    {
        // The table's events are off while several fields are written, so that no handler reacts
        // to a half written row. The guard turns them on again at the closing brace, also when a
        // write throws, and the inner block makes this happen before the recalculation below.
        valutazione.SetEventiTabelle(mca, false);
        const ScopeGuard riattiva([&] { valutazione.SetEventiTabelle(mca, true); });
        mca.edit();
        mca.fieldByName(QStringLiteral("FORMULASUPERFICIE")).setAsString(cFormula);
        mca.fieldByName(QStringLiteral("SUPERFICIE")).setAsFloat(nSuperficie);
        // Without a main surface the whole commercial surface stands in for it: with 85 and 0 the
        // field receives 85, with 85 and 70 it receives 70.
        mca.fieldByName(QStringLiteral("SUPERFICIEPRINCIPALE")).setAsFloat(nPrincipale > 0 ? nPrincipale : nSuperficie);
        // Each suffix pairs a field of the property with one of the comparable: GRUPPOSUPSEC1
        // names the group whose surface goes into SUPSEC1, and GRUPPOSUPEXT the one for SUPEXT.
        // Where the property names no group, the comparable's field is left as it is, not set to
        // zero.
        for (const char *gruppo : {"SEC1", "SEC2", "SEC3", "SEC4", "SEC5", "EXT"}) {
            const QString cGruppo
                = immobili.fieldByName(QStringLiteral("GRUPPOSUP") + QLatin1String(gruppo)).asString();
            if (!cGruppo.isEmpty())
                mca.fieldByName(QStringLiteral("SUP") + QLatin1String(gruppo))
                    .setAsFloat(f.valutazione().GetSuperficiSecondarie(cGruppo, int(nIdComparabile)));
        }
        mca.post();
    }
    // The row is found again by its identifier, since posting may have moved the cursor. The
    // recalculation is told that SUPERFICIE is the changed field; if the row is no longer there,
    // it is not started.
    if (mca.locate(QStringLiteral("IDUNICO"), {nIdComparabile}))
        valutazione.ClientDataSetMCAOnChange(&mca.fieldByName(QStringLiteral("SUPERFICIE")));
}

// A double click on a coefficient's description picks it from the archive, as the column's header does; the
// click is taken before the cell's editor can open on it.
class DoppioClicCoefficienti : public QObject {
public:
    // The grid is the parent, so the filter is destroyed together with it. The window is held by
    // reference and must outlive both.
    DoppioClicCoefficienti(TPraticaForm &f, QTableView *griglia)
        : QObject(griglia)
        , m_f(f)
        , m_griglia(griglia)
    {
    }

protected:
    // Returning true consumes the double click, so the view does not see it and opens no editor.
    // Whatever is not handled here goes on to the base class and behaves as usual.
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(oggetto, evento);
        const auto *e = static_cast<QMouseEvent *>(evento);
        // The filter sits on the viewport, so the event's position is already in the coordinates
        // that indexAt expects and needs no mapping.
        const QModelIndex indice = m_griglia->indexAt(e->position().toPoint());
        // Accepts the left button on column 0 or on the empty area below the rows. A double click
        // on the coefficient in column 1 passes through, so that its cell can still be edited.
        if (e->button() != Qt::LeftButton || (indice.isValid() && indice.column() != 0))
            return QObject::eventFilter(oggetto, evento);
        // The archive fills the current row, so the clicked row has to become current first. On
        // the empty area the current row stays what it was.
        if (indice.isValid())
            m_griglia->setCurrentIndex(indice);
        TPraticaForm &f = m_f;
        runReporting([&f] { f.valutazione().ApriArchivioCoefficienti(false); });
        return true;
    }

private:
    TPraticaForm &m_f;
    QTableView *m_griglia;
};

// The coefficients grid, the comparables or the free-valuation workbook, by method, with the formula text.
QWidget *grigliaValori(TPraticaForm &f, CostruttorePagina &c)
{
    RegistroElementi &el = c.elementi();
    // Created without a parent and returned to the caller. The widgets added to its layout become
    // its children and are destroyed with it.
    auto *contenuto = new QWidget;
    auto *lg = new QVBoxLayout(contenuto);
    lg->setContentsMargins(0, 0, 0, 0);
    // The order of the columns matters: the double click filter and the header handler test for
    // column 0, the description, and the change handler for column 1, the coefficient. A column
    // inserted before them would shift all three tests.
    QTableView *griglia = c.griglia(DocTable::COEFFICIENTI, Elementi::cxGridCOEFFICIENTI,
        {{"DESCRIZIONE", "Descrizione", 360}, {"COEFFICIENTE", "Coefficiente"}});
    griglia->setMinimumHeight(140);
    // A coefficient validated in its cell gives the property's global coefficient: once the cell's row is
    // posted (the change is told while the row is still being edited), and never inside its own posts.
    QObject::connect(
        griglia->model(), &QAbstractItemModel::dataChanged, griglia,
        [&f, inCorso = std::make_shared<bool>(false)](const QModelIndex &da, const QModelIndex &a) {
            // Lets through only a changed range that includes column 1: columns 0 to 1 or 1 to 1
            // go on, while 0 to 0 or 2 to 3 are dropped, so a new description alone starts no
            // calculation.
            if (*inCorso || da.column() > 1 || a.column() < 1)
                return;
            *inCorso = true;
            runReporting([&f] { f.valutazione().CalcolaCoeffGlobale(); });
            *inCorso = false;
        },
        Qt::QueuedConnection);
    // The description's header picks one coefficient from the archive into the current row.
    QObject::connect(griglia->horizontalHeader(), &QHeaderView::sectionClicked, griglia, [&f](int colonna) {
        // Only the description's header opens the archive; a click on the coefficient's header
        // does nothing here.
        if (colonna == 0)
            runReporting([&f] { f.valutazione().ApriArchivioCoefficienti(false); });
    });
    // Mouse events of an item view are delivered to its viewport, so a filter installed on the
    // grid itself would not receive the double click.
    griglia->viewport()->installEventFilter(new DoppioClicCoefficienti(f, griglia));
    lg->addWidget(griglia);
    auto *comparabili = new GrigliaComparabili(f.dataSource(SorgenteTabella(DocTable::MCA)));
    // The name is set before the registration because the registry entry takes it from
    // objectName(). The same order holds for the workbook below.
    comparabili->setObjectName(Elementi::cxDBVerticalGridMCA);
    el.dichiara(comparabili->objectName(), QString(), comparabili);
    comparabili->setMinimumHeight(320);
    // The price row's button aligns an asking price; the attachments row opens the comparable's files.
    QObject::connect(comparabili, &GrigliaComparabili::pulsantePremuto, &f, [&f](const QString &cCampo) {
        runReporting([&] {
            ClientDataSet &mca = f.documento().ClientDataSetMCA;
            // The buttons can be pressed with no comparable in the table. Leaving here protects
            // the branches below, which read the current row without a check of their own;
            // SuperficieComparabile relies on this too.
            if (!mca.isActive() || mca.isEmpty())
                return;
            if (cCampo == QLatin1String("SUPERFICIE")) {
                SuperficieComparabile(f);
                return;
            }
            if (cCampo == QLatin1String("PREZZO")) {
                CalcolaPrezzoAllineatoComparabile(mca, &f);
                return;
            }
            // The signal carries the field name of the pressed row. Surface and price have been
            // dealt with above, so a name other than ALLEGATI has no action.
            if (cCampo != QLatin1String("ALLEGATI"))
                return;
            PostSeInModifica(mca);
            // The value before the dialog is kept for comparison, so that opening and closing the
            // attachments without a change neither edits nor posts the comparable.
            const QString cPrima = mca.fieldByName(QStringLiteral("ALLEGATI")).asString();
            QString cAllegati = cPrima;
            ApriAllegatiComparabile(cAllegati, mca.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(),
                f.documento().cArchivioPath, mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString(),
                f.principale().configurazione(), &f);
            if (cAllegati != cPrima) {
                // The edit is opened only after the dialog has closed, so the row is not held in
                // edit while the user works on the files.
                mca.edit();
                mca.fieldByName(QStringLiteral("ALLEGATI")).setAsString(cAllegati);
                mca.post();
            }
        });
    });
    lg->addWidget(comparabili);
    // The window receives the workbook editor before it is linked to the free valuation. The
    // layout, which gives it a parent, takes it last.
    auto *foglio = new FoglioStimaLiberaEditor;
    foglio->setObjectName(Elementi::dxSpreadSheetSTIMALIBERA);
    el.dichiara(foglio->objectName(), QString(), foglio);
    f.setFoglioStimaLibera(foglio);
    CollegaStimaLibera(f, *foglio);
    lg->addWidget(foglio);
    return contenuto;
}

// This and the next two functions open the same kind of list and differ only in the type they
// pass. They are separate because a button's action receives the window and nothing else, which
// leaves no room for the type.
void ApriValoriMedi(TPraticaForm &f)
{
    f.valutazione().ApriLista(TipoListaImmobile::ValoriMedi);
}

void ApriAdeguamenti(TPraticaForm &f)
{
    f.valutazione().ApriLista(TipoListaImmobile::Adeguamenti);
}

void ApriMiglioramenti(TPraticaForm &f)
{
    f.valutazione().ApriLista(TipoListaImmobile::Miglioramenti);
}

// The capitalisation rate wizard.
void RicercaSaggio(TPraticaForm &f)
{
    // The focused node is activated again only when the wizard reports a result. A cancelled
    // wizard leaves the page as it stands.
    if (f.valutazione().RicercaSaggio())
        f.RiattivaNodoFocalizzato();
}

// Opens the comparison settings on the data source of the properties table. What the dialog needs
// from the valuation is passed as two services, so it is not given the window itself.
void ImpostaMCA(TPraticaForm &f)
{
    TImpostaMCAForm::Servizi servizi;
    servizi.ApriWizardSuperficiAccessorie = [&f] { f.valutazione().ApriWizardSuperficiAccessorie(); };
    // The number of active comparables is read each time the dialog asks for the check, not once
    // at the opening, so it follows changes made in the meantime.
    servizi.VerificaSistemaDiStima = [&f] {
        return VerificaSistemaDiStima(f.documento().ClientDataSetIMMOBILI, f.valutazione().stato().nComparabiliAttivi);
    };
    // Recalculates only if the dialog was accepted. The null argument says that no single field is
    // the cause, unlike the surface calculation, which names SUPERFICIE.
    if (ImpostaCaratteristicheMCA(f.dataSource(SorgenteTabella(DocTable::IMMOBILI)), std::move(servizi)))
        f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
}

// The menu of the levels button: the levels editor of a kind on the document's copy of the table, which the
// window then reloads; the comparison is recalculated so that the grid lists the new levels.
void MenuValoriCaratteristiche(TPraticaForm &f, QPushButton &pulsante)
{
    // The button is the parent and so owns the menu; setMenu at the end does not transfer
    // ownership.
    auto *menu = new QMenu(&pulsante);
    // The number is the type of characteristic handed to the editor and does not follow the order
    // of the entries: the maintenance state is shown fourth but is type 2. Reordering the menu
    // must keep each number with its text.
    const std::pair<const char *, int> voci[] = {{"Livello di piano ...", 1}, {"Orientamento prevalente ...", 4},
        {"Panorama ...", 3}, {"Stato di manutenzione ...", 2}, {"Affacci ...", 5}};
    // Each action keeps its own copy of this function, which holds only a reference to the window.
    // The tables are looked up at the click, so the menu can be built before they are open.
    const auto apri = [&f](int nTipo) {
        DocumentoPratica &d = f.documento();
        ClientDataSet &livelli = d.ClientDataSetVALORICARATTERISTICHE;
        const QString cFile = QDir(d.cArchivioPath).filePath(QStringLiteral("VALORICARATTERISTICHE.CDS"));
        // The editor works on the file in the archive folder, not on the table in memory. Saving
        // first makes it start from the current rows; otherwise the reload below would lose
        // changes held only in memory.
        if (livelli.isActive())
            livelli.saveToFile(cFile, PacketFormat::Binary);
        // When the editor reports no change the table stays open as it was, with its index and
        // cursor, and nothing is recalculated.
        if (!ApriTabellaValoriCaratteristiche(nTipo, d.cArchivioPath))
            return;
        livelli.close();
        livelli.loadFromFile(cFile);
        // The index is built anew on the reloaded rows. It is unique on type and identifier
        // together, so identifier 1 may exist under type 1 and again under type 4, but not twice
        // under the same type.
        livelli.clearIndexes();
        livelli.addIndex(
            QStringLiteral("PrimaryIndex"), QStringLiteral("TIPO;IDUNICO"), IndexOption::Primary | IndexOption::Unique);
        livelli.setIndexName(QStringLiteral("PrimaryIndex"));
        // The cursor goes back to the first row in index order, and the recalculation follows once
        // the table is complete and indexed.
        livelli.first();
        f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    };
    for (const auto &[testo, nTipo] : voci) {
        QAction *a = menu->addAction(QString::fromUtf8(testo));
        a->setData(nTipo);
        // The type is copied into the lambda for each entry, so an action triggered long after the
        // loop still passes its own number.
        QObject::connect(a, &QAction::triggered, menu, [apri, n = nTipo] { apri(n); });
    }
    QList<QAction *> libere;
    for (int n = 1; n <= 5; ++n) {
        QAction *a = menu->addAction(QStringLiteral("Caratteristica libera #%1 ...").arg(n));
        a->setData(5 + n);
        // The free characteristics continue after the five fixed types: number 1 opens type 6 and
        // number 5 opens type 10.
        QObject::connect(a, &QAction::triggered, menu, [apri, n] { apri(5 + n); });
        libere << a;
    }
    // The free characteristics take the property's labels.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&f, libere] {
        const ClientDataSet &imm = f.documento().ClientDataSetIMMOBILI;
        for (int n = 1; n <= 5; ++n) {
            // The label is looked up at each opening of the menu, so it follows the current
            // property. A closed table or an absent field gives null and leaves the text alone; a
            // label "Vista" becomes "Vista ...".
            const Field *e = imm.isActive() ? imm.findField(QStringLiteral("ETICHETTALIB%1").arg(n)) : nullptr;
            if (e && !e->asString().isEmpty())
                libere[n - 1]->setText(e->asString() + QStringLiteral(" ..."));
        }
    });
    pulsante.setMenu(menu);
}

// The values per hectare of the land qualities, then the property's total.
void ImpostaVAM(TPraticaForm &f)
{
    ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
    // Without an open table and a current property there is neither a text to read nor a row to
    // write, so the button does nothing.
    if (!immobili.isActive() || immobili.isEmpty())
        return;
    // The stored text is handed to the dialog and the same variable is saved afterwards. The
    // property is not touched until the dialog has been accepted.
    QString cValori = immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).asString();
    if (!ImpostaValoriAgricoliMedi(f.documento().ClientDataSetDATICATASTALI,
            immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(), cValori))
        return;
    // The row is put in edit after the dialog, written and posted, and only then is the total
    // calculated, so that the calculation does not start in the middle of this edit.
    InModifica(immobili);
    immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).setAsString(cValori);
    immobili.post();
    f.serviziValutazione().CalcolaValoreVAMTotale();
}

// The normal value of the OMI total: calculation, workbook, the zone's quotations.
void StampaOMI(TPraticaForm &f)
{
    f.CalcoloValoreNormale(1);
}

// The three actions differ only in the number they pass, which selects what CalcoloValoreNormale
// produces. The numbers must stay matched to the buttons of the OMI group.
void EsportaOMI(TPraticaForm &f)
{
    f.CalcoloValoreNormale(2);
}

// Reached in two ways: from its own button and from a click on the label of the OMI total, which
// names it as clicEtichetta.
void QuotazioniOMI(TPraticaForm &f)
{
    f.CalcoloValoreNormale(3);
}

// The net income estimate.
void StimaRedditoNetto(TPraticaForm &f)
{
    // The links of the valuation may be absent. The pointer is tested on each click and the button
    // then has no effect; the cost actions below use the same test.
    if (LegamiValutazione *legami = f.valutazione().legami())
        legami->Reddito().cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick();
}

// The component list of a cost (the tag is the list's type; 5 the depreciation of the current kind).
template <int nTag> void ApriComponenti(TPraticaForm &f)
{
    // The type is a template argument because a page action receives only the window. Each value
    // gives a distinct plain function, so ApriComponenti<3> can be stored in a button and passes 3
    // when it is run.
    if (LegamiValutazione *legami = f.valutazione().legami())
        legami->Costi().cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(nTag);
}

// The work progress statements.
void ApriStatiAvanzamento(TPraticaForm &f)
{
    if (LegamiValutazione *legami = f.valutazione().legami())
        legami->Costi().cxDBButtonEditCA_TOTALESALPropertiesButtonClick();
}

// A cost of the cost approach: typed, or the total of its component list.
DefinizioneEditore componente(const char *cCampo, const char *cEtichetta, GestorePagina apri, QString cElemento = {})
{
    // The field's name also makes the editor's name: CA_ONERI gives cxDBButtonEditCA_ONERI.
    // Renaming the field therefore renames the editor for whoever looks it up.
    const QString campo = QString::fromLatin1(cCampo);
    // The button's hint is the label without its last character, the colon: "Spese tecniche:"
    // becomes "Componenti: Spese tecniche". A label passed here must not be empty and should end
    // with that one character. Labels are read as UTF-8 because they may hold accented letters.
    return {.campo = campo,
        .etichetta = QString::fromUtf8(cEtichetta),
        .tipo = T::Numero,
        .elemento = cElemento,
        .nomeEditore = QStringLiteral("cxDBButtonEdit") + campo,
        .pulsanti = {{.suggerimento = QStringLiteral("Componenti: ") + QString::fromUtf8(cEtichetta).chopped(1),
            .esegui = apri}}};
}

// Gives a label only its name and its role. No text is set here, so the definition starts with
// whatever default the type has.
DefinizioneEtichetta calcolo(const QString &cNome)
{
    return {.nome = cNome, .ruolo = Ruolo::Calcolo};
}

// One page serves six nodes of the tree, from the general values to the free valuation. The fields
// named in its groups belong to the properties table given as tabella; the coefficients and the
// comparables have tables of their own and enter through grigliaValori.
DefinizionePagina valori()
{
    // Designated initialisers have to follow the order in which the members are declared, and a
    // member left out takes its default, as the type of ROUNDMETODO does. The numbers given to
    // ApriComponenti do not follow the order of the rows: CA_UTILI, the fourth cost, opens list 8,
    // while CA_UTILEPROMOTORE opens list 4. A cost that is moved must keep its number.
    return {.nome = Elementi::cxTabSheetVALORIESTIME,
        .titolo = "Valori, coefficienti e stime",
        .tabella = DocTable::IMMOBILI,
        .nodi = {NodoValori, NodoConfrontoDiretto, NodoMCA, NodoCapitalizzazione, NodoCostApproach, NodoStimaLibera},
        .layout = v,
        .gruppi = {{.nome = v + "GroupGRID",
                       .titolo = "Coefficienti di differenziazione",
                       .fabbrica = grigliaValori,
                       .etichette = {{.nome = v + "ItemFORMULA"}}},
            {.nome = v + "GroupCONFRONTO",
                .titolo = "Confronto diretto",
                .editori = {{.campo = "VALOREMEDIOUNI",
                                .etichetta = "Valore medio di mercato €/m²:",
                                .tipo = T::Numero,
                                .elemento = ElementiValutazione::ValoreUnitario,
                                .nomeEditore = "cxDBButtonEditVALORESTIMATOUNI",
                                .pulsanti = {{.suggerimento = "Calcolo del valore medio di mercato unitario",
                                    .esegui = ApriValoriMedi}}},
                    {.campo = "COEFFGLOBALE",
                        .etichetta = "Coefficiente globale:",
                        .tipo = T::Numero,
                        .elemento = v + "ItemCOEFFGLOBALE"},
                    {.campo = "VALORESTIMATOUNICOEFF",
                        .etichetta = "Valore unitario corretto €/m²:",
                        .tipo = T::Numero},
                    {.campo = "SUPCOMM",
                        .etichetta = "Superficie commerciale m²:",
                        .tipo = T::Numero,
                        .voce = "SUPCOMMCONFRONTO"}}},
            {.nome = v + "GroupMCA",
                .titolo = "Market comparison approach",
                .editori = {{.campo = "MODALITAVERIFICAMCA",
                    .etichetta = "Verifica:",
                    .tipo = T::Indice,
                    .voci = {"Monoparametrica e percentuale assoluta", "Stima monoparametrica", "Percentuale assoluta",
                        "Nessuna"}}},
                .pulsanti
                = {{.nome = "cxButtonTIPOMCA", .testo = "Impostazioni MCA e prezzi marginali", .esegui = ImpostaMCA},
                    {.nome = "cxButtonVALORICARATTERISTICHE",
                        .testo = "Valori delle caratteristiche ...",
                        .menu = MenuValoriCaratteristiche}}},
            {.nome = v + "GroupMONOPARAMETRICO",
                .titolo = "Valore monoparametrico",
                .editori
                = {{.campo = "VALOREMONOPARAMETRICO", .etichetta = "Valore monoparametrico:", .tipo = T::Numero}}},
            {.nome = v + "GroupCAPITALIZZAZIONE",
                .titolo = "Capitalizzazione del reddito",
                .editori = {{.campo = "REDDITOLORDOANNUALE", .etichetta = "Reddito lordo annuo:", .tipo = T::Numero},
                    {.campo = "REDDITONETTOANNUALE",
                        .etichetta = "Reddito netto annuo:",
                        .tipo = T::Numero,
                        .nomeEditore = "cxDBButtonEditREDDITONETTOANNUALE",
                        .pulsanti = {{.suggerimento = "Stima del reddito netto annuo", .esegui = StimaRedditoNetto}}},
                    {.campo = "SAGGIOCAPITALIZZAZIONE",
                        .etichetta = "Saggio di capitalizzazione %:",
                        .tipo = T::Numero,
                        .nomeEditore = Elementi::cxDBButtonEditSAGGIOCAPITALIZZAZIONE,
                        .pulsanti
                        = {{.suggerimento = "Ricerca del saggio di capitalizzazione", .esegui = RicercaSaggio}}}}},
            {.nome = v + "GroupVALORERED",
                .titolo = "Valore di capitalizzazione",
                .editori
                = {{.campo = "VALORESTIMATORED", .etichetta = "Valore di capitalizzazione:", .tipo = T::Numero}},
                .etichette = {calcolo(ElementiValutazione::TestoValoreReddito)}},
            // What the cost chain computes is shown, never typed.
            {.nome = v + "GroupCOSTRUZIONE",
                .titolo = "Cost approach",
                .editori = {{.campo = "CA_TIPOCALCOLO",
                                .etichetta = "Tipologia:",
                                .tipo = T::Indice,
                                .voci = {"Ricostruzione", "Trasformazione"}},
                    componente("COSTOCOSTRUZIONETOT", "Costo di costruzione:", ApriComponenti<1>),
                    componente("CA_SPESETECNICHE", "Spese tecniche:", ApriComponenti<2>),
                    componente("CA_ONERI", "Oneri comunali:", ApriComponenti<3>),
                    componente("CA_UTILI", "Eventuali ricavi:", ApriComponenti<8>, ElementiValutazione::Ricavi),
                    {.campo = "CA_SOMMACOSTO",
                        .etichetta = "Somma costo di costruzione:",
                        .tipo = T::Numero,
                        .solaLettura = true},
                    {.campo = "CA_TIPOVALOREAREA",
                        .etichetta = "Modalità calcolo valore area:",
                        .tipo = T::Indice,
                        .voci = {"Inserimento manuale", "Percentuale del costo di costruzione",
                            "Rapporto complementare", "Rapporto complementare (utile)"},
                        .elemento = ElementiValutazione::ModalitaValoreArea},
                    {.campo = "CA_PERCVALOREAREA",
                        .etichetta = "% area:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::PercentualeArea},
                    {.campo = "CA_PERCUTILE4AREA",
                        .etichetta = "% utile:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::PercentualeUtileArea},
                    {.campo = "VALOREAREAUNI",
                        .etichetta = "Valore area unitario al m²:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::ValoreAreaUnitario},
                    {.campo = "SUPERFICIEAREA",
                        .etichetta = "Superficie area, m²:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::SuperficieArea},
                    // The area value's editor under both names it is addressed by.
                    {.campo = "VALOREAREATOT",
                        .etichetta = "Valore dell'area:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::ValoreArea,
                        .nomeEditore = ElementiValutazione::EditorValoreArea,
                        .alias = "cxDBTextEditVALOREAREATOT"},
                    componente("CA_UTILEPROMOTORE", "Utile promotore:", ApriComponenti<4>),
                    {.campo = "CA_VALORENUOVO",
                        .etichetta = "Valore al nuovo:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::ValoreNuovo,
                        .solaLettura = true},
                    {.campo = "CA_TOTALESAL",
                        .etichetta = "Stato avanzamento lavori:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::StatoAvanzamentoLavori,
                        .nomeEditore = "cxDBButtonEditCA_TOTALESAL",
                        .pulsanti = {{.suggerimento = "Stati di avanzamento lavori", .esegui = ApriStatiAvanzamento}}},
                    {.campo = "CA_VALORECOMMFINALE",
                        .etichetta = "Valore commerciale a fine lavori:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::ValoreFineLavori},
                    {.campo = "CA_LAVORIMANCANTI",
                        .etichetta = "Importo lavori/spese mancanti:",
                        .tipo = T::Numero,
                        .elemento = ElementiValutazione::LavoriMancanti,
                        .solaLettura = true}},
                .etichette = {{.nome = ElementiValutazione::SpazioRicavi}},
                .gruppi = {{.nome = ElementiValutazione::GruppoDeprezzamento,
                    .titolo = "Deprezzamento",
                    .editori
                    = {{.campo = "CA_TIPODEPREZZAMENTO",
                           .etichetta = "Tipo deprezzamento:",
                           .tipo = T::Indice,
                           .voci = {"Deprezzamento lineare", "Deprezzamento UEC", "Deprezzamento per coefficienti"}},
                        componente("CA_DEPREZZAMENTO", "Deprezzamento:", ApriComponenti<5>)}}}},
            {.nome = v + "GroupVALORECOS",
                .titolo = "Valore di costo",
                .editori = {{.campo = "VALORESTIMATOCOS",
                    .etichetta = "Valore di costo:",
                    .tipo = T::Numero,
                    .elemento = ElementiValutazione::ValoreCosto,
                    .solaLettura = true}},
                .etichette = {calcolo(ElementiValutazione::TestoValoreCosto)}},
            {.nome = v + "GroupADEGUAMENTI",
                .titolo = "Adeguamenti e correzioni",
                .editori = {{.campo = "IMPORTOADEGUAMENTI",
                    .etichetta = "Spese per adeguamenti:",
                    .tipo = T::Numero,
                    .nomeEditore = "cxDBButtonEditIMPORTOADEGUAMENTI",
                    .pulsanti = {{.suggerimento = "Spese per adeguamenti", .esegui = ApriAdeguamenti}}}}},
            {.nome = v + "GroupMIGLIORAMENTI",
                .titolo = "Miglioramenti",
                .editori = {{.campo = "IMPORTOMIGLIORAMENTI",
                    .etichetta = "Importi incrementativi:",
                    .tipo = T::Numero,
                    .nomeEditore = "cxDBButtonEditIMPORTOMIGLIORAMENTI",
                    .pulsanti = {{.suggerimento = "Importi incrementativi", .esegui = ApriMiglioramenti}}}}},
            {.nome = v + "GroupRISULTATO",
                .titolo = "Valore di stima",
                .editori = {{.campo = "VALOREMEDIOTOT", .etichetta = "Valore medio totale:", .tipo = T::Numero},
                    {.campo = "VALOREOMITOT",
                        .etichetta = "Valore OMI totale:",
                        .tipo = T::Numero,
                        .elemento = Elementi::dxLayoutLabeledItemOMI,
                        .clicEtichetta = QuotazioniOMI},
                    {.campo = "VALOREVAMTOT",
                        .etichetta = "Valori agricoli medi totali:",
                        .tipo = T::Numero,
                        .elemento = Elementi::dxLayoutLabeledItemVALOREVAMTOT},
                    {.campo = "QUOTASTIMATADIVENDO", .etichetta = "Quota stimata (numeratore):", .tipo = T::Numero},
                    {.campo = "QUOTASTIMATADIVORE", .etichetta = "Quota stimata (denominatore):", .tipo = T::Numero},
                    {.campo = "VALORESTIMATOTOT", .etichetta = "Valore stimato:", .tipo = T::Numero}},
                .etichette = {calcolo(ElementiValutazione::TestoValoreMedio),
                    {.nome = ElementiValutazione::AvvisoValoreStimato,
                        .testo = "⚠",
                        .ruolo = Ruolo::Avviso,
                        .visibile = false},
                    calcolo(ElementiValutazione::TestoValoreStimato)},
                .pulsanti
                = {{.nome = Elementi::cxButtonVAM, .testo = "Imposta Valori Agricoli Medi", .esegui = ImpostaVAM}},
                .gruppi = {{.nome = v + "GroupPULSANTIOMI",
                    .pulsanti = {{.nome = "cxButtonSTAMPAOMI",
                                     .testo = "Calcolo OMI",
                                     .suggerimento = "Stampa calcolo OMI (formato PDF)",
                                     .esegui = StampaOMI},
                        {.nome = "cxButtonESPORTAOMI",
                            .testo = "Esporta OMI",
                            .suggerimento = "Esporta calcolo OMI in formato Excel",
                            .esegui = EsportaOMI},
                        {.nome = "cxButtonQUOTAZIONIOMI",
                            .testo = "Quotazioni OMI",
                            .suggerimento = "Stampa quotazioni OMI",
                            .esegui = QuotazioniOMI}},
                    .riquadro = false}}},
            {.nome = v + "GroupARROTONDAMENTO",
                .titolo = "Arrotondamento",
                .editori
                = {{.campo = "VALORESTIMATOROUNDED", .etichetta = "Arrotonda il valore stimato", .tipo = T::Spunta},
                    {.campo = "ROUNDMETODO", .etichetta = "Arrotondamento:"},
                    {.campo = "VALORESTIMATOTOTROUND", .etichetta = "Valore arrotondato:", .tipo = T::Numero}}}}};
}

} // namespace

// The one function here visible from outside. It builds a new definition at each call and returns
// it in a list of one page. Group names are composed from v at that moment, so it must not be
// called while global objects are still being initialised.
QList<DefinizionePagina> PagineValori()
{
    return {valori()};
}

/*
 * Puts up the dialogs on the program's shared tables, which serve to maintain a table, to pick
 * from it, or both. A constructor loads its table first, builds the grid and the detail editors on
 * its fields, and switches to selection when the dialog has a target. OKClick passes the chosen
 * rows to a document's dataset or leaves a text in cRisultato; the table goes back to its file
 * from OKClick or FormClose, depending on the dialog. The routines at the end build a dialog on
 * the stack, normally run it modally, and return its result if it has one.
 */
#include "document/formarchivi.h"

#include "common/automatismicampi.h"
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/pdf_immagini.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "store/archivisistema.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// An environment without a configuration yields one shared, default-built object, so callers read
// the paths without testing the pointer. The static outlives every call, which keeps the returned
// reference valid in that case as well.
const Configurazione &Config(const AmbienteArchivi &ambiente)
{
    static const Configurazione vuota;
    return ambiente.configurazione ? *ambiente.configurazione : vuota;
}

QString Archivio(const AmbienteArchivi &ambiente, const QString &cFile)
{
    return PercorsoArchivio(Config(ambiente).cSystemPath, cFile);
}

// A detail area of the editors built from the table's fields.
QWidget *AreaDettaglio(TTabellaArchivioForm &form, QGroupBox *gruppo)
{
    auto *area = new QWidget(&form);
    area->setObjectName(QStringLiteral("pannelloDettaglio"));
    auto *l = new QVBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(gruppo);
    return area;
}

// Memo fields shown on one line in the grids.
void MemoSuUnaRiga(ClientDataSet &tabella)
{
    for (int i = 0; i < tabella.fieldCount(); ++i) {
        Field &f = tabella.field(i);
        if (f.dataType() == ftMemo || f.dataType() == ftWideMemo) {
            // Only the display text loses its line breaks. The text for editing is returned as
            // stored; if it were flattened too, posting an edit would wipe the breaks out of the
            // memo.
            f.setOnGetText([](const Field &campo, bool lVisualizza) {
                return lVisualizza ? TestoSenzaACapo(campo.asString()) : campo.asString();
            });
        }
    }
}

// Finds the editor by its object name, "cxDB" plus the field name, and does nothing when the form
// has none. Call it only after the editors have been created and placed inside the form, otherwise
// the hint is silently not set.
void ImpostaHintCampo(QWidget &form, const QString &cCampo, const QString &cHint)
{
    if (QWidget *e = form.findChild<QWidget *>(QStringLiteral("cxDB") + cCampo))
        ImpostaHint(*e, cHint, false);
}

} // namespace

// The result holds pointers to the configuration and lookup tables of the document's environment,
// not copies, so it must not outlive them. RichiediProfessionistiCompagno is not filled in here;
// unless the caller sets it, the import item of the professionals' dialog stays disabled.
AmbienteArchivi AmbienteArchiviPratica(FinestraDocumento &finestra)
{
    const AmbientePratica &p = finestra.documento().ambiente();
    AmbienteArchivi a;
    a.configurazione = &p.configurazione;
    a.ClientDataSetCOMUNIFORLOOKUP = p.ClientDataSetCOMUNIFORLOOKUP;
    a.automatismi.pComuni = p.ClientDataSetCOMUNIFORLOOKUP;
    a.automatismi.pUffici = p.ClientDataSetUFFICI;
    return a;
}

// Gives 0 instead of reading a field when the property table is closed or has no row. The OKClick
// methods that add rows for the focused property hand this value to the picking routines.
qint64 IdImmobileFocalizzato(FinestraDocumento &finestra)
{
    ClientDataSet &immobili = finestra.documento().ClientDataSetIMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty())
        return 0;
    return immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
}

// Easements and other documentation.

TTabellaSelezioneForm::TTabellaSelezioneForm(
    const Definizione &definizione, const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent)
    : TTabellaArchivioForm(definizione.cTitolo, ambiente, parent)
    , m_definizione(definizione)
    , m_finestra(finestra)
    , m_cPercorso(Archivio(ambiente, definizione.cFile))
{
    // Loaded before anything else: the text hook, the grid columns and the editors below all refer
    // to the table's fields by name.
    CaricaArchivio(tabella(), m_cPercorso);
    if (definizione.lNote) {
        // In the grid the description appears together with the row's note. For editing the bare
        // description is returned, since the combined text would otherwise be stored in
        // DESCRIZIONE and the note would end up in both fields.
        tabella().fieldByName(QStringLiteral("DESCRIZIONE")).setOnGetText([](const Field &f, bool lVisualizza) {
            if (!lVisualizza)
                return f.asString();
            return TestoAltraDocumentazione(f.asString(), f.dataSet().fieldByName(QStringLiteral("NOTE")).asString());
        });
    }
    creaGriglia({{QStringLiteral("SELEZIONATO"), QString(), 28},
                    {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}},
        true);
    // The ticks of column 0 live in the table's own SELEZIONATO field, so they travel with the
    // rows and preleva needs no list of ids. The constraints and criteria dialogs differ: their
    // ticks are kept by the grid model and read with idSpuntati.
    modelloGriglia->setColonnaSpuntaCampo(0);
    modelloGriglia->setColonneNonFocalizzabili({1});
    QList<DefinizioneEditore> editori;
    if (definizione.lNote) {
        editori = {{QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione:")},
            {QStringLiteral("NOTE"), QStringLiteral("Note:"), TipoEditore::Memo}};
    } else {
        editori = {{QStringLiteral("DESCRIZIONE"), QString(), TipoEditore::Memo}};
    }
    pannelloDettaglio = AreaDettaglio(*this, gruppoDettaglio(QStringLiteral("dxLayoutGroupDETTAGLIO"), editori));
    m_corpo->addWidget(pannelloDettaglio, 2);
    // Ticks have a meaning only when there is a document to receive the rows; when the table
    // itself is being maintained, the tick column is hidden.
    if (finestra)
        impostaSelezione();
    else
        cxGrid1DBTableView1->setColumnHidden(0, true);
    cxGrid1DBTableView1->resizeRowsToContents();
    resize(760, 440);
}

void TTabellaSelezioneForm::AppendiClick()
{
    // The row is posted at once with the placeholder text of the definition, so it exists in the
    // table even if the user types nothing into it.
    tabella().append();
    tabella().fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(m_definizione.cNuovaDescrizione);
    tabella().post();
}

void TTabellaSelezioneForm::EliminaClick()
{
    if (tabella().isEmpty())
        return;
    if (ConfermaOkAnnulla(m_definizione.cDomandaElimina, MessageButton::Cancel))
        tabella().remove();
}

// With a document, nothing is written here: preleva receives the table, the path of its file, the
// document and the focused property's id. Without one, OK is the step of this class that writes
// the table, whereas the constraints and criteria dialogs do so in FormClose.
void TTabellaSelezioneForm::OKClick()
{
    if (m_finestra) {
        m_definizione.preleva(tabella(), m_cPercorso, m_finestra->documento(), IdImmobileFocalizzato(*m_finestra));
    } else {
        ScriviArchivio(tabella(), m_cPercorso);
    }
    accept();
}

// Passes false for lNote, so the base class gives the description a single unlabelled memo and
// shows its text as stored. The lambda fixes the target, the document's SERVITU table, which is
// looked up only when OK is pressed.
TTabellaServituForm::TTabellaServituForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent)
    : TTabellaSelezioneForm({QStringLiteral("Tabella delle servitù"), fSERVITU, QStringLiteral("Nuova servitù..."),
                                QStringLiteral("Eliminare la servitù selezionata?"), false,
                                [](ClientDataSet &a, const QString &p, DocumentoPratica &d, qint64 id) {
                                    return PrelevaServitu(a, p, d.ClientDataSetSERVITU, id);
                                }},
        ambiente, finestra, parent)
{
    setObjectName(QStringLiteral("TTabellaServituForm"));
}

// Passes true for lNote, so this table must have a NOTE field: the base class reads it for the
// description's display text and gives it an editor of its own. Picked rows are directed to the
// document's ALTRO table.
TTabellaAltraDocumentazioneForm::TTabellaAltraDocumentazioneForm(
    const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent)
    : TTabellaSelezioneForm(
        {QStringLiteral("Tabella altra documentazione"), fALTRADOCUMENTAZIONE,
            QStringLiteral("Nuova documentazione..."), QStringLiteral("Eliminare la documentazione selezionata?"), true,
            [](ClientDataSet &a, const QString &p, DocumentoPratica &d, qint64 id) {
                return PrelevaAltraDocumentazione(a, p, d.ClientDataSetALTRO, id);
            }},
        ambiente, finestra, parent)
{
    setObjectName(QStringLiteral("TTabellaAltraDocumentazioneForm"));
}

// Constraints.

TTabellaVincoliForm::TTabellaVincoliForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella vincoli"), ambiente, parent)
    , m_finestra(finestra)
    , m_cPercorso(Archivio(ambiente, fVINCOLI))
{
    setObjectName(QStringLiteral("TTabellaVincoliForm"));
    m_cDomandaElimina = QStringLiteral("Eliminare il vincolo selezionato?");
    CaricaArchivio(tabella(), m_cPercorso);
    // Descriptions may run over several lines; the hook keeps each grid row to one line while the
    // detail editors still receive the full text.
    MemoSuUnaRiga(tabella());
    creaGriglia(
        {{QStringLiteral("IDUNICO"), QString(), 28}, {QStringLiteral("DESCRIZIONE"), QStringLiteral("Vincolo")}}, true);
    pannelloDettaglio = AreaDettaglio(*this,
        gruppoDettaglio(QStringLiteral("dxLayoutGroupDETTAGLIO"),
            {{QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione:")},
                {QStringLiteral("NOTE"), QStringLiteral("Note:"), TipoEditore::Memo}}));
    m_corpo->addWidget(pannelloDettaglio, 2);
    if (finestra) {
        impostaSelezione();
        // Set after impostaSelezione so that these settings have the last word: column 0 ends up
        // visible for the ticks, and column 1, the description, cannot take the focus.
        m_lSpunteLibere = true;
        cxGrid1DBTableView1->setColumnHidden(0, false);
        modelloGriglia->setColonneNonFocalizzabili({1});
    }
    resize(720, 420);
}

void TTabellaVincoliForm::OKClick()
{
    // The rows are chosen by the ids ticked in the grid model, not by the current row. The archive
    // file is not touched in this branch, and FormClose leaves it alone too.
    if (m_finestra) {
        PrelevaVincoli(tabella(), modelloGriglia->idSpuntati(), m_finestra->documento().ClientDataSetVINCOLI,
            IdImmobileFocalizzato(*m_finestra));
    }
    accept();
}

// The argument is ignored, so in maintenance mode the write does not depend on how the dialog
// ended. With a document the file stays as it was, and edits made in the dialog's table are
// dropped with it.
void TTabellaVincoliForm::FormClose(int)
{
    if (!m_finestra)
        ScriviArchivio(tabella(), m_cPercorso);
}

// Surface weighting criteria.

TTabellaCriteriSuperficiForm::TTabellaCriteriSuperficiForm(
    const AmbienteArchivi &ambiente, ClientDataSet *superfici, bool lMultipla, const QString &cSchema, QWidget *parent)
    : TTabellaArchivioForm(
        QStringLiteral("Rapporti mercantili - Tabella criteri di ponderazione - Superficie commerciale"), ambiente,
        parent)
    , m_superfici(superfici)
    , m_lMultipla(lMultipla)
    , m_cPercorso(cSchema.isEmpty() ? Archivio(ambiente, fCRITERISUPERFICI) : cSchema)
{
    setObjectName(QStringLiteral("TTabellaCriteriSuperficiForm"));
    m_cDomandaElimina = QStringLiteral("Eliminare il criterio selezionato?");
    // m_cPercorso is the schema file when cSchema was given, otherwise the shared criteria table.
    // FormClose writes to the same path, so a schema is maintained in its own file and never mixed
    // into the shared table.
    CaricaArchivio(tabella(), m_cPercorso);
    MemoSuUnaRiga(tabella());
    for (int i = 0; i < tabella().fieldCount(); ++i) {
        Field &f = tabella().field(i);
        if (f.dataType() != ftBCD)
            continue;
        // Of the decimal fields, only the default value and the two limits are percentages; any
        // other ftBCD field is shown as a plain number.
        const bool percento = f.name() == QLatin1String("VALORE") || f.name() == QLatin1String("RANGEDA")
            || f.name() == QLatin1String("RANGEA");
        f.setOnGetText([percento](const Field &campo, bool lVisualizza) {
            // Null and zero both appear as an empty text, in the grid as well as in the editor, so
            // a limit of 0 looks the same as one not filled in.
            if (campo.isNull() || campo.asFloat() == 0)
                return QString();
            // The field's size gives the number of decimals, and a negative size is raised to 0.
            // The percent sign is added to the display text only: a VALORE of 30 is followed by %
            // in the grid, while the editor gets the number alone and can convert it back.
            const QString n = FormattaNumero(campo.asFloat(), qMax(0, campo.size()));
            return lVisualizza && percento ? n + QLatin1Char('%') : n;
        });
    }
    if (Field *range = tabella().findField(QStringLiteral("RANGETEXT"))) {
        // The field's own content is not read: the text is built from RANGEDA and RANGEA of the
        // same row whenever it is asked for, so it follows changes to either limit.
        range->setOnGetText([](const Field &campo, bool) {
            const ClientDataSet &ds = campo.dataSet();
            return TestoRangeCriterio(ds.fieldByName(QStringLiteral("RANGEDA")).asFloat(),
                ds.fieldByName(QStringLiteral("RANGEA")).asFloat());
        });
    }
    creaGriglia({{QStringLiteral("IDUNICO"), QString(), 28},
                    {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"), 210},
                    {QStringLiteral("NOTE"), QStringLiteral("Annotazioni"), 180},
                    {QStringLiteral("VALORE"), QStringLiteral("Valore predefinito"), 125},
                    {QStringLiteral("RANGETEXT"), QStringLiteral("Range di valori")}},
        true);
    lblNota = new QLabel(QStringLiteral(
        "Le quote percentuali indicate possono variare in rapporto alla particolare ubicazione dell'immobile, alle "
        "superfici esterne, le quali possono essere o meno allo stesso livello, alle superfici complessive esterne, "
        "le quali comunque non eccedano il 30% di quella coperta, fatti salvi tutti quei fattori incrementativi o "
        "decrementativi che caratterizzano il loro particolare livello di qualità ambientale."));
    lblNota->setObjectName(QStringLiteral("lblNota"));
    lblNota->setWordWrap(true);
    auto *sinistra = new QVBoxLayout;
    // creaGriglia has already put the grid into m_corpo. It is taken out so that it can share a
    // column with the note below it; the column then goes in at position 0, left of the detail
    // area, and the width is divided 5 to 2.
    m_corpo->removeWidget(cxGrid1DBTableView1);
    sinistra->addWidget(cxGrid1DBTableView1, 1);
    sinistra->addWidget(lblNota);
    m_corpo->insertLayout(0, sinistra, 5);
    pannelloDettaglio = AreaDettaglio(*this,
        gruppoDettaglio(QStringLiteral("dxLayoutGroupDETTAGLIO"),
            {{QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione criterio:")},
                {QStringLiteral("RANGEDA"), QStringLiteral("Valore minimo:"), TipoEditore::Numero},
                {QStringLiteral("VALORE"), QStringLiteral("Valore predefinito:"), TipoEditore::Numero},
                {QStringLiteral("RANGEA"), QStringLiteral("Valore massimo:"), TipoEditore::Numero},
                {QStringLiteral("NOTE"), QStringLiteral("Annotazioni"), TipoEditore::Memo}}));
    m_corpo->addWidget(pannelloDettaglio, 2);
    if (superfici) {
        impostaSelezione();
        // Several criteria are chosen with ticks. Columns 1 to 4, from the description to the
        // range, cannot take the focus, which leaves the tick column as the only one to move to.
        if (lMultipla) {
            m_lSpunteLibere = true;
            cxGrid1DBTableView1->setColumnHidden(0, false);
            modelloGriglia->setColonneNonFocalizzabili({1, 2, 3, 4});
        } else {
            // One criterion is taken from the current row by OKClick. The grid model is read-only
            // here, so choosing a row cannot alter it.
            m_lSceltaSingola = true;
            m_modelloDati->setReadOnly(true);
        }
    }
    // The title shows the bare file name in capitals: a cSchema ending in "/uffici.xml" gives
    // "[UFFICI.XML]". Column 2, the annotations, is hidden for schemas, though the note can still
    // be edited in the detail area.
    if (!cSchema.isEmpty()) {
        setWindowTitle(
            QStringLiteral("Schema calcolo superfici [") + QFileInfo(cSchema).fileName().toUpper() + QLatin1Char(']'));
        cxGrid1DBTableView1->setColumnHidden(2, true);
    }
    resize(1100, 540);
}

void TTabellaCriteriSuperficiForm::OKClick()
{
    // Three cases: ticked criteria go to the surfaces dataset by their ids, a single choice writes
    // the current criterion into that dataset unless the table is empty, and without a dataset
    // nothing happens here because FormClose saves the table.
    if (m_superfici) {
        if (m_lMultipla)
            PrelevaCriteri(tabella(), modelloGriglia->idSpuntati(), *m_superfici);
        else if (!tabella().isEmpty())
            ScriviCriterioInSuperficie(tabella(), *m_superfici, false);
    }
    accept();
}

void TTabellaCriteriSuperficiForm::FormClose(int)
{
    if (!m_superfici)
        ScriviArchivio(tabella(), m_cPercorso);
}

// Professionals and judges.

namespace {

// The empty first entry lets the user take back a choice and leave the sex unset.
const QStringList aSesso = {QString(), QStringLiteral("FEMMINILE"), QStringLiteral("MASCHILE")};
const QStringList aTipoDoc
    = {QStringLiteral("Carta d'identità"), QStringLiteral("Passaporto"), QStringLiteral("Patente auto")};

// Describes a town field. With a municipalities table it becomes a lookup, otherwise a plain text
// editor. Key and shown field are both COMUNE, so the lookup stores the town's name and not an id,
// and the field holds the same kind of value either way.
DefinizioneEditore Luogo(const AmbienteArchivi &a, DataSource *comuni, const char *campo, const char *etichetta)
{
    if (!comuni || !a.ClientDataSetCOMUNIFORLOOKUP)
        return {QLatin1String(campo), QString::fromUtf8(etichetta)};
    return {.campo = QLatin1String(campo),
        .etichetta = QString::fromUtf8(etichetta),
        .tipo = TipoEditore::Lookup,
        .sorgenteElenco = comuni,
        .campoChiave = QStringLiteral("COMUNE"),
        .campoElenco = QStringLiteral("COMUNE")};
}

// Returns a reference to the single registration pointer, so the constructor, the destructor and
// aperto() all work on the same variable. It is null while no professionals' dialog is registered.
TTabellaProfessionistiForm *&ProfessionistiAperto()
{
    static TTabellaProfessionistiForm *form = nullptr;
    return form;
}

} // namespace

TTabellaPersoneForm::TTabellaPersoneForm(const QString &cTitolo, const QString &cFile, const AmbienteArchivi &ambiente,
    FinestraDocumento *finestra, QWidget *parent)
    : TTabellaArchivioForm(cTitolo, ambiente, parent)
    , m_finestra(finestra)
    , m_cPercorso(Archivio(ambiente, cFile))
{
    m_cDomandaElimina = QStringLiteral("Eliminare soggetto selezionato?");
    {
        // The guard covers loading and indexing together, so bound controls do not follow the
        // table through its intermediate states. It ends with the block, before the grid is
        // created.
        DisableControlsGuard controlli(tabella());
        CaricaArchivio(tabella(), m_cPercorso);
        IndicizzaPersone(tabella());
    }
    // The list shows surname and first name in one column; trimming removes the trailing blank
    // when NOME is empty, as for a company. Editing gets the surname alone, otherwise the first
    // name would be stored in the surname field.
    tabella().fieldByName(QStringLiteral("COGNOME-RAGSOC")).setOnGetText([](const Field &f, bool lVisualizza) {
        if (!lVisualizza)
            return f.asString();
        return (f.asString() + QLatin1Char(' ') + f.dataSet().fieldByName(QStringLiteral("NOME")).asString()).trimmed();
    });
    // Searched with findField because the judges' dialog shares this constructor and its table
    // need not have an insurance limit. A null gives an empty text, but a zero is shown, unlike in
    // the criteria table; the euro sign is for display only.
    if (Field *massimale = tabella().findField(QStringLiteral("ASSICURAZIONEMASSIMALE"))) {
        massimale->setOnGetText([](const Field &f, bool lVisualizza) {
            if (f.isNull())
                return QString();
            const QString n = FormattaNumero(f.asFloat(), qMax(0, f.size()));
            return lVisualizza ? QStringLiteral("€ ") + n : n;
        });
    }
    creaGriglia({{QStringLiteral("COGNOME-RAGSOC"), QStringLiteral("Descrizione")}}, false);
}

// Called by the derived constructors once the table is loaded. The tabs are common to
// professionals and judges, except for the professional data, which lProfessionista adds together
// with its hints.
void TTabellaPersoneForm::creaSchede(bool lProfessionista)
{
    // One data source, owned by the form, serves all the town lookups. It stays null without a
    // municipalities table, and Luogo then falls back to text editors.
    DataSource *comuni = m_ambiente.ClientDataSetCOMUNIFORLOOKUP
        ? new DataSource(m_ambiente.ClientDataSetCOMUNIFORLOOKUP, this)
        : nullptr;
    const AmbienteArchivi &a = m_ambiente;
    m_schede = new QTabWidget(this);
    m_schede->setObjectName(QStringLiteral("cxPageControlDETTAGLIO"));
    // Wraps a group of editors in a page of its own. The page is created without a parent because
    // addTab takes ownership of it; the stretch below the group keeps the editors at the top.
    auto scheda = [this](const QString &titolo, QGroupBox *gruppo) {
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        l->addWidget(gruppo);
        l->addStretch(1);
        m_schede->addTab(pagina, titolo);
        return pagina;
    };
    scheda(QStringLiteral("Dati anagrafici"),
        gruppoDettaglio(QStringLiteral("dxLayoutGroupANAGRAFICI"),
            {{QStringLiteral("COGNOME-RAGSOC"), QStringLiteral("Cognome:")},
                {QStringLiteral("NOME"), QStringLiteral("Nome:")}, Luogo(a, comuni, "LDINAS", "Luogo di nascita:"),
                {QStringLiteral("PDINAS"), QStringLiteral("Prov.:")},
                {QStringLiteral("DDINAS"), QStringLiteral("Data di nascita:"), TipoEditore::Data},
                {QStringLiteral("SESSO"), QStringLiteral("Sesso:"), TipoEditore::ElencoLibero, aSesso},
                {QStringLiteral("CALCCODICE"), QStringLiteral("Calcola codice fiscale"), TipoEditore::Spunta},
                {QStringLiteral("CODFIS"), QStringLiteral("Codice fiscale:")}, Luogo(a, comuni, "LDIRES", "Residenza:"),
                {QStringLiteral("PDIRES"), QStringLiteral("Prov.:")},
                {QStringLiteral("CAPDIRES"), QStringLiteral("C.A.P.:")},
                {QStringLiteral("IDIRES"), QStringLiteral("Indirizzo:")},
                {QStringLiteral("NCIVICODIRES"), QStringLiteral("N. civico:")},
                {QStringLiteral("TIPODOC"), QStringLiteral("Documento:"), TipoEditore::ElencoLibero, aTipoDoc},
                {QStringLiteral("NUMDOC"), QStringLiteral("Numero:")},
                {QStringLiteral("AUTDOC"), QStringLiteral("Rilasciato da:")},
                {QStringLiteral("DATADOC"), QStringLiteral("Data rilascio:"), TipoEditore::Data}},
            2));
    if (lProfessionista) {
        scheda(QStringLiteral("Dati professionista"),
            gruppoDettaglio(QStringLiteral("dxLayoutGroupPROFESSIONISTA"),
                {{QStringLiteral("TITOLOPROFESSIONALE"), QStringLiteral("Titolo professionale:"),
                     TipoEditore::ElencoLibero,
                     {QStringLiteral("Agente Immobiliare"), QStringLiteral("Architetto"),
                         QStringLiteral("Dottore Agronomo"), QStringLiteral("Geometra"), QStringLiteral("Ingegnere"),
                         QStringLiteral("Perito Agrario"), QStringLiteral("Perito Edile"),
                         QStringLiteral("Perito Industriale")}},
                    {QStringLiteral("PIVA"), QStringLiteral("Partita IVA:")}, Luogo(a, comuni, "LSEDELEG", "Sede:"),
                    {QStringLiteral("PSEDELEG"), QStringLiteral("Prov.:")},
                    {QStringLiteral("CAPSEDELEG"), QStringLiteral("C.A.P.:")},
                    {QStringLiteral("ISEDELEG"), QStringLiteral("Indirizzo:")},
                    {QStringLiteral("NCIVICOSEDELEG"), QStringLiteral("N. civico:")},
                    {QStringLiteral("ALBO"), QStringLiteral("Albo:"), TipoEditore::ElencoLibero,
                        {QStringLiteral("Albo Professionale dei Geometri e Geometri Laureati della Provincia di"),
                            QStringLiteral("Albo Professionale dei Periti Industriali e dei Periti Industriali "
                                           "Laureati della Provincia di"),
                            QStringLiteral("Ordine degli Architetti della Provincia di"),
                            QStringLiteral("Ordine degli Ingegneri della Provincia di"),
                            QStringLiteral("Ordine dei Dottori Agronomi e Forestali della Provincia di"),
                            QStringLiteral("Sezione degli Agenti Immobiliari del REA presso la Camera di Commercio di"),
                            QStringLiteral("Sezione degli Agenti Immobiliari del Registro delle Imprese di")},
                        2},
                    {QStringLiteral("NUMEROALBO"), QStringLiteral("Numero iscrizione:")},
                    {QStringLiteral("DATAALBO"), QStringLiteral("Data iscrizione:"), TipoEditore::Data},
                    {QStringLiteral("ASSICURAZIONEPRESSO"), QStringLiteral("Assicurazione presso:")},
                    {QStringLiteral("ASSICURAZIONENUMERO"), QStringLiteral("Polizza n.:")},
                    {QStringLiteral("ASSICURAZIONEMASSIMALE"), QStringLiteral("Massimale:"), TipoEditore::Numero},
                    {QStringLiteral("ASSICURAZIONEDATA"), QStringLiteral("Data polizza:"), TipoEditore::Data}},
                2));
    }
    scheda(QStringLiteral("Contatti e recapiti"),
        gruppoDettaglio(QStringLiteral("dxLayoutGroupCONTATTI"),
            {{QStringLiteral("TELEFONO"), QStringLiteral("Telefono:")}, {QStringLiteral("FAX"), QStringLiteral("Fax:")},
                {QStringLiteral("EMAIL"), QStringLiteral("E-mail:")}, {QStringLiteral("PEC"), QStringLiteral("PEC:")},
                {QStringLiteral("SITOWEB"), QStringLiteral("Sito web:")}},
            1));
    // These hints are instructions: the name of an automatism, then the fields it works on,
    // separated by semicolons. "TROVAPROVINCIA;LDINAS;PDINAS" thus ties the birth town to its
    // province. The field names must match those of the table, and the tabs must already exist,
    // since ImpostaHintCampo searches for the editors by name.
    ImpostaHintCampo(*this, QStringLiteral("CODFIS"),
        QStringLiteral("CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE"));
    ImpostaHintCampo(*this, QStringLiteral("LDINAS"), QStringLiteral("TROVAPROVINCIA;LDINAS;PDINAS"));
    ImpostaHintCampo(*this, QStringLiteral("LDIRES"), QStringLiteral("TROVAPROVINCIA;LDIRES;PDIRES"));
    ImpostaHintCampo(*this, QStringLiteral("CAPDIRES"), QStringLiteral("TROVACAP;LDIRES;CAPDIRES"));
    if (lProfessionista) {
        ImpostaHintCampo(*this, QStringLiteral("LSEDELEG"), QStringLiteral("TROVAPROVINCIA;LSEDELEG;PSEDELEG"));
        ImpostaHintCampo(*this, QStringLiteral("CAPSEDELEG"), QStringLiteral("TROVACAP;LSEDELEG;CAPSEDELEG"));
        ImpostaHintCampo(*this, QStringLiteral("PIVA"), QStringLiteral("VERIFICAPIVA;PIVA"));
    }
    // The whole tab widget takes the role of the detail panel, so showing or hiding
    // pannelloDettaglio acts on all tabs at once.
    pannelloDettaglio = m_schede;
    m_corpo->addWidget(m_schede, 3);
    // The list shows surname and first name; the surname's editor shows the surname it edits.
    for (QLineEdit *e : m_schede->findChildren<QLineEdit *>()) {
        if (auto *legame = qobject_cast<LineEditBinding *>(FieldBinding::of(e));
            legame && legame->fieldName() == QLatin1String("COGNOME-RAGSOC")) {
            // Makes this editor show the text for editing even when it is not being edited;
            // otherwise the display hook set in the constructor would put the first name into it
            // as well.
            legame->setShowsEditText(true);
            // Remembered so that appendiSoggetto can move the focus here after adding a row.
            m_cognome = e;
        }
    }
    cxGrid1DBTableView1->setMinimumWidth(220);
    cxGrid1DBTableView1->setMaximumWidth(320);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // With no row to edit, the tabs are hidden, and they come back when a row is added. During
    // selection the visibility is left alone, hence the test on m_lSelezione.
    connect(m_sorgente, &DataSource::stateChanged, this, [this] {
        if (!m_lSelezione)
            pannelloDettaglio->setVisible(tabella().isActive() && !tabella().isEmpty());
    });
}

// Adds a row in one edit: common defaults first, then the caller's values, then the post. As
// valori runs between append and post, it can override the defaults, but it must not post or move
// to another row itself.
void TTabellaPersoneForm::appendiSoggetto(const std::function<void(ClientDataSet &)> &valori)
{
    tabella().append();
    tabella().fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(QStringLiteral("Nuovo soggetto"));
    tabella().fieldByName(QStringLiteral("CALCCODICE")).setAsBoolean(true);
    valori(tabella());
    tabella().post();
    // The grid selection is brought onto the new row before the focus moves, so that list and
    // editors agree on the row being named.
    SelezionaRigaCorrente(cxGrid1DBTableView1);
    // Typing replaces the new row's placeholder name.
    if (m_cognome && m_cognome->isVisible()) {
        m_cognome->setFocus();
        m_cognome->selectAll();
    }
}

void TTabellaPersoneForm::FormClose(int)
{
    // A dialog opened to choose for a document leaves the shared table as it was on disk, whatever
    // was changed or seeded in it meanwhile.
    if (m_finestra)
        return;
    DisableControlsGuard controlli(tabella());
    ScriviArchivio(tabella(), m_cPercorso);
}

TTabellaProfessionistiForm::TTabellaProfessionistiForm(
    const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lSemina, QWidget *parent)
    : TTabellaPersoneForm(QStringLiteral("Tabella professionisti"), fPROFESSIONISTI, ambiente, finestra, parent)
{
    setObjectName(QStringLiteral("TTabellaProfessionistiForm"));
    // Seeding happens only on request and only into an empty table, so existing professionals are
    // never added to or replaced by it. The heading table is loaded into a temporary dataset that
    // serves as the source and is then dropped.
    if (lSemina && tabella().isEmpty()) {
        ClientDataSet intestazione;
        CaricaArchivio(intestazione, Archivio(ambiente, fINTESTAZIONE));
        SeminaProfessionisti(tabella(), intestazione);
    }
    creaSchede(true);
    // The signature.
    auto *firma = new QWidget;
    auto *l = new QVBoxLayout(firma);
    imgFirma = new QLabel(firma);
    imgFirma->setObjectName(QStringLiteral("cxDBImageFIRMA"));
    imgFirma->setMinimumSize(320, 160);
    imgFirma->setAlignment(Qt::AlignCenter);
    imgFirma->setFrameShape(QFrame::StyledPanel);
    l->addWidget(imgFirma, 1);
    auto *pulsanti = new QHBoxLayout;
    auto *inserisci = new QPushButton(QStringLiteral("Inserisci immagine"), firma);
    inserisci->setObjectName(QStringLiteral("btnInserisciImmagine"));
    auto *elimina = new QPushButton(QStringLiteral("Elimina immagine"), firma);
    elimina->setObjectName(QStringLiteral("btnEliminaImmagine"));
    pulsanti->addWidget(inserisci);
    pulsanti->addWidget(elimina);
    pulsanti->addStretch(1);
    l->addLayout(pulsanti);
    m_schede->addTab(firma, QStringLiteral("Firma"));
    connect(inserisci, &QPushButton::clicked, this, [this] { InserisciImmagineClick(); });
    connect(elimina, &QPushButton::clicked, this, [this] { EliminaImmagineClick(); });
    // The label is not bound to the field, so it is redrawn by hand. Moving to another row raises
    // the first signal, a changed field the second; the direct call below covers the row that is
    // already current.
    connect(m_sorgente, &DataSource::currentChanged, this, [this] { mostraFirma(); });
    connect(m_sorgente, &DataSource::fieldChanged, this, [this] { mostraFirma(); });
    mostraFirma();

    auto *importa = PopupMenu1->addAction(QStringLiteral("Importa da LUMA Studio Tecnico ..."));
    importa->setObjectName(QStringLiteral("btnImportaLUMA"));
    // The item remains visible but disabled when the environment provides no function for the
    // request.
    importa->setEnabled(bool(ambiente.RichiediProfessionistiCompagno));
    connect(importa, &QAction::triggered, this, [this] {
        if (m_ambiente.RichiediProfessionistiCompagno)
            m_ambiente.RichiediProfessionistiCompagno();
    });
    // For a document one row is enough, so the dialog opens small and in single-choice mode;
    // maintaining the table needs room for the tabs.
    if (finestra) {
        impostaSelezione();
        m_lSceltaSingola = true;
        resize(500, 300);
    } else {
        resize(900, 520);
    }
    // The dialog built last is the registered one. Registration comes at the end of the
    // constructor, so aperto() never returns a dialog whose tabs are still missing.
    ProfessionistiAperto() = this;
}

TTabellaProfessionistiForm::~TTabellaProfessionistiForm()
{
    // Only the registered dialog clears the pointer. If a second one was opened meanwhile,
    // destroying the first must not unregister it.
    if (ProfessionistiAperto() == this)
        ProfessionistiAperto() = nullptr;
}

// Lets code outside the dialog reach the open instance, for example to call AppendiProfessionisti
// on it. The pointer is not owned by the caller and becomes invalid when the dialog is destroyed,
// so it should be fetched anew each time and tested for null.
TTabellaProfessionistiForm *TTabellaProfessionistiForm::aperto()
{
    return ProfessionistiAperto();
}

void TTabellaProfessionistiForm::AppendiClick()
{
    appendiSoggetto([](ClientDataSet &) {});
}

void TTabellaProfessionistiForm::OKClick()
{
    // Without a document or without a row there is nothing to copy; the method returns before
    // accept, so the dialog stays open.
    if (!m_finestra || tabella().isEmpty())
        return;
    CopiaProfessionista(tabella(), m_finestra->documento().ClientDataSetPROFESSIONISTA);
    accept();
}

void TTabellaProfessionistiForm::InserisciImmagineClick()
{
    if (tabella().isEmpty())
        return;
    CaricaImmagineInCampo(QString(), &tabella().fieldByName(QStringLiteral("FIRMA")));
    mostraFirma();
}

void TTabellaProfessionistiForm::EliminaImmagineClick()
{
    if (tabella().isEmpty())
        return;
    Field &firma = tabella().fieldByName(QStringLiteral("FIRMA"));
    // A null field and one with zero bytes both count as no signature, and then no question is
    // asked.
    if (firma.isNull() || firma.asBytes().isEmpty())
        return;
    if (!ConfermaSiNo(QStringLiteral("Eliminare l'immagine associata alla firma?"), MessageButton::No))
        return;
    // The field is cleared between edit and post, so the removal becomes part of the row; the file
    // on disk follows only when FormClose writes the table.
    tabella().edit();
    firma.clear();
    tabella().post();
    mostraFirma();
}

// Copies all received rows from first to last and leaves the cursor of ricevuti at its end. The
// controls are disabled meanwhile, so the dialog does not follow each single addition.
void TTabellaProfessionistiForm::AppendiProfessionisti(ClientDataSet &ricevuti)
{
    DisableControlsGuard controlli(tabella());
    for (ricevuti.first(); !ricevuti.eof(); ricevuti.next())
        CopiaCampiRecord(ricevuti, tabella(), true, true);
}

void TTabellaProfessionistiForm::mostraFirma()
{
    // The image stays null when the table is closed or empty or the field yields no picture. These
    // cases all end in the same way, with the label cleared so that no signature of a previous row
    // remains.
    QImage immagine;
    if (tabella().isActive() && !tabella().isEmpty())
        CampoImmagineInBitmap(tabella().fieldByName(QStringLiteral("FIRMA")), immagine);
    if (immagine.isNull()) {
        imgFirma->clear();
        return;
    }
    // Scaled to the label's size at the moment of the call, keeping the proportions: in a label of
    // 320 by 160, a square picture of 400 by 400 comes out as 160 by 160.
    imgFirma->setPixmap(
        QPixmap::fromImage(immagine).scaled(imgFirma->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TTabellaGiudiciForm::TTabellaGiudiciForm(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, QWidget *parent)
    : TTabellaPersoneForm(QStringLiteral("Tabella giudici"), fGIUDICI, ambiente, finestra, parent)
{
    setObjectName(QStringLiteral("TTabellaGiudiciForm"));
    creaSchede(false);
    // In selection the text for an empty list is blanked and one row is chosen; in maintenance
    // mode the dialog gets the space its tabs need.
    if (finestra) {
        impostaSelezione();
        m_lSceltaSingola = true;
        lblNessunRecord->setText(QString());
        resize(500, 300);
    } else {
        resize(900, 480);
    }
}

void TTabellaGiudiciForm::AppendiClick()
{
    // The two values are set inside the callback and so belong to the same post as the common
    // defaults: a new judge is never stored without them.
    appendiSoggetto([](ClientDataSet &t) {
        t.fieldByName(QStringLiteral("NATURA")).setAsString(QStringLiteral("PERSONA FISICA"));
        t.fieldByName(QStringLiteral("TIPOSOGGETTOESECUZIONE")).setAsInteger(1);
    });
}

void TTabellaGiudiciForm::OKClick()
{
    // As for professionals, nothing to copy means no accept and the dialog stays open. The chosen
    // judge goes into the document's SOGGETTI table, the general one for subjects, not into a
    // table of judges.
    if (!m_finestra || tabella().isEmpty())
        return;
    AppendiGiudice(tabella(), m_finestra->documento().ClientDataSetSOGGETTI);
    accept();
}

// Court questions.

TTabellaQuesitoCTUForm::TTabellaQuesitoCTUForm(const AmbienteArchivi &ambiente, bool lArchivio, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella quesiti CTU"), ambiente, parent)
    , m_cPercorso(Archivio(ambiente, fQUESITOCTU))
{
    setObjectName(QStringLiteral("TTabellaQuesitoCTUForm"));
    CaricaArchivio(tabella(), m_cPercorso);
    // Connected only once the table is loaded. The call returns the function that undoes the
    // connection, which is kept for the destructor.
    m_scollegaDefault = CollegaDefaultQuesito(tabella());
    creaGriglia({{QStringLiteral("TITOLO"), QStringLiteral("Titolo")}}, false);
    cxGrid1DBTableView1->setMaximumWidth(280);
    pannelloDettaglio = AreaDettaglio(*this,
        gruppoDettaglio(QStringLiteral("dxLayoutGroupDETTAGLIO"),
            {{QStringLiteral("TITOLO"), QStringLiteral("Titolo:")},
                {QStringLiteral("QUESITO"), QString(), TipoEditore::Memo},
                {QStringLiteral("DEFAULT"), QStringLiteral("Quesito di default"), TipoEditore::Spunta}}));
    // Found by the name the editors receive, "cxDB" plus the field name. The result is tested
    // before use, as findChild returns null when there is no match.
    chkDefault = findChild<QCheckBox *>(QStringLiteral("cxDBDEFAULT"));
    m_corpo->addWidget(pannelloDettaglio, 3);
    connect(m_sorgente, &DataSource::stateChanged, this, [this] {
        if (!m_lSelezione)
            pannelloDettaglio->setVisible(tabella().isActive() && !tabella().isEmpty());
    });
    // When a question is being picked, the default flag is of no concern and its box is hidden; it
    // can be set only while maintaining the table.
    if (!lArchivio) {
        impostaSelezione();
        m_lSceltaSingola = true;
        if (chkDefault)
            chkDefault->setVisible(false);
    }
    resize(860, 460);
}

TTabellaQuesitoCTUForm::~TTabellaQuesitoCTUForm()
{
    // Runs while the base class, and with it the table, still exists: a derived destructor's body
    // comes before the destruction of the base. The connection must not be left in place beyond
    // this point.
    if (m_scollegaDefault)
        m_scollegaDefault();
}

void TTabellaQuesitoCTUForm::AppendiClick()
{
    tabella().append();
    tabella().fieldByName(QStringLiteral("TITOLO")).setAsString(QStringLiteral("Nuovo quesito"));
    tabella().fieldByName(QStringLiteral("QUESITO")).setAsString(QStringLiteral("Quesito..."));
    tabella().post();
    SelezionaRigaCorrente(cxGrid1DBTableView1);
}

void TTabellaQuesitoCTUForm::EliminaClick()
{
    if (tabella().isEmpty())
        return;
    // The question is decided before anything is deleted, from the current row's DEFAULT flag, so
    // that removing the default question is announced in stronger words.
    const QString domanda = tabella().fieldByName(QStringLiteral("DEFAULT")).asBoolean()
        ? QStringLiteral("Attenzione! Si sta per eliminare il quesito di DEFAULT, continuare?")
        : QStringLiteral("Eliminare il quesito selezionato?");
    EliminaRigheSelezionate(tabella(), cxGrid1DBTableView1, domanda, domanda);
    // After the last row has gone there is nothing to edit, and the detail area disappears; if
    // rows remain it stays.
    pannelloDettaglio->setVisible(!tabella().isEmpty());
}

void TTabellaQuesitoCTUForm::OKClick()
{
    // The result is the text of the question, not its title or id. With an empty table cRisultato
    // keeps its initial value, yet the dialog is still accepted.
    if (!tabella().isEmpty())
        cRisultato = tabella().fieldByName(QStringLiteral("QUESITO")).asString();
    accept();
}

void TTabellaQuesitoCTUForm::FormClose(int)
{
    // This dialog has no document pointer to test, so the selection flag tells whether it was
    // opened for maintenance and the table has to be written.
    if (!m_lSelezione)
        ScriviArchivio(tabella(), m_cPercorso);
}

// Valuation-method texts.

TTabellaMetodoStimaForm::TTabellaMetodoStimaForm(
    const AmbienteArchivi &ambiente, FinestraDocumento *finestra, int nMetodo, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella descrizioni metodologie di stima"), ambiente, parent)
    , m_cPercorso(Archivio(ambiente, fMETODOSTIMA))
{
    setObjectName(QStringLiteral("TTabellaMetodoStimaForm"));
    CaricaArchivio(tabella(), m_cPercorso);
    creaGriglia(
        {{QStringLiteral("IDUNICO"), QString(), 28}, {QStringLiteral("TITOLO"), QStringLiteral("Metodologia")}}, false);
    cxGrid1DBTableView1->setMaximumWidth(320);
    pannelloDettaglio = AreaDettaglio(*this,
        gruppoDettaglio(
            QStringLiteral("dxLayoutGroupDETTAGLIO"), {{QStringLiteral("DESCRIZIONE"), QString(), TipoEditore::Memo}}));
    m_corpo->addWidget(pannelloDettaglio, 3);
    // The rows stand for the document's methods: none is added or deleted.
    for (QAction *a : {btnAppendi, btnElimina}) {
        removeAction(a);
        a->setVisible(false);
    }
    lblNessunRecord->setText(QString());
    // Either a document or a method number turns the dialog into a selection; with neither of them
    // the texts are being maintained.
    if (finestra || nMetodo > 0) {
        impostaSelezione();
        m_lSpunteLibere = true;
        // The text of the current method stays readable during selection, but the disabled panel
        // prevents changes to it.
        pannelloDettaglio->setVisible(true);
        pannelloDettaglio->setEnabled(false);
        cxGrid1DBTableView1->setColumnHidden(0, false);
        modelloGriglia->setColonneNonFocalizzabili({1});
        if (finestra) {
            ClientDataSet &dati = finestra->documento().ClientDataSetDATI;
            // METODOLOGIA is a bit mask with one bit for each grid row. A closed or empty DATI
            // table counts as 0, that is, no method ticked.
            const qint64 metodi
                = dati.isActive() && !dati.isEmpty() ? dati.fieldByName(QStringLiteral("METODOLOGIA")).asLargeInt() : 0;
            // Bit r stands for row r: a value of 5, binary 101, ticks rows 0 and 2. The position
            // of a row therefore carries meaning. The limit of 62 keeps the shift within the
            // positive range of a 64-bit number; rows from 62 on are never ticked here.
            for (int r = 0; r < modelloGriglia->rowCount(); ++r)
                modelloGriglia->setSpunta(r, r < 62 && (metodi & (qint64(1) << r)));
        } else {
            // Method numbers start at 1 and rows at 0, so method 3 ticks row 2. The condition
            // above guarantees a number of at least 1 here; when a document is given, nMetodo is
            // not looked at.
            modelloGriglia->setSpunta(nMetodo - 1, true);
        }
    }
    resize(860, 420);
}

// Toggles a method through SpuntaMetodoStima instead of directly. The routine receives the ticks
// of all rows, and the whole list is copied back afterwards, so that any other tick it changes
// along with the clicked one reaches the grid as well.
void TTabellaMetodoStimaForm::DoppioClickGriglia(int nRiga)
{
    if (!m_lSelezione)
        return;
    QList<bool> spunte;
    for (int r = 0; r < modelloGriglia->rowCount(); ++r)
        spunte << modelloGriglia->spuntata(r);
    SpuntaMetodoStima(spunte, nRiga, !modelloGriglia->spuntata(nRiga));
    for (int r = 0; r < spunte.size(); ++r)
        modelloGriglia->setSpunta(r, spunte.at(r));
}

void TTabellaMetodoStimaForm::OKClick()
{
    // Collects the texts of the ticked methods, found by their ids. The caller receives them only
    // if the dialog was accepted.
    cRisultato = TestiMetodiStima(tabella(), modelloGriglia->idSpuntati());
    accept();
}

void TTabellaMetodoStimaForm::FormClose(int)
{
    if (!m_lSelezione)
        ScriviArchivio(tabella(), m_cPercorso);
}

// Required documents.

TTabellaDocumentazioneOccorrenteForm::TTabellaDocumentazioneOccorrenteForm(
    const AmbienteArchivi &ambiente, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella documentazione"), ambiente, parent)
    , m_cPercorso(Archivio(ambiente, fDOCUMENTAZIONEOCCORRENTE))
{
    setObjectName(QStringLiteral("TTabellaDocumentazioneOccorrenteForm"));
    m_cDomandaElimina = QStringLiteral("Eliminare il documento selezionato?");
    {
        // Load, index and display hook are set up under one guard, so the bound controls see the
        // table only when it is in its final order.
        DisableControlsGuard controlli(tabella());
        CaricaArchivio(tabella(), m_cPercorso);
        IndicizzaDocumentazione(tabella());
        MemoSuUnaRiga(tabella());
    }
    creaGriglia({{QStringLiteral("DESCRIZIONE"), QStringLiteral("Documento")}}, false);
    pannelloDettaglio = AreaDettaglio(*this,
        gruppoDettaglio(
            QStringLiteral("dxLayoutGroupDETTAGLIO"), {{QStringLiteral("DESCRIZIONE"), QString(), TipoEditore::Memo}}));
    m_corpo->addWidget(pannelloDettaglio, 2);
    btnSpostaSu = PopupMenu1->addAction(QStringLiteral("Sposta su"));
    btnSpostaSu->setObjectName(QStringLiteral("btnSpostaSu"));
    btnSpostaGiu = PopupMenu1->addAction(QStringLiteral("Sposta giù"));
    btnSpostaGiu->setObjectName(QStringLiteral("btnSpostaGiu"));
    connect(btnSpostaSu, &QAction::triggered, this, [this] { SpostaClick(true); });
    connect(btnSpostaGiu, &QAction::triggered, this, [this] { SpostaClick(false); });
    btnStampa = new QPushButton(QStringLiteral("Stampa"), this);
    btnStampa->setObjectName(QStringLiteral("btnStampa"));
    m_pulsanti->insertWidget(0, btnStampa);
    // Printing from the dialog uses the default settings plus the company name from the heading
    // table, read again at each click. Printing from a document passes through the same
    // StampaClick with that document's own settings.
    connect(btnStampa, &QPushButton::clicked, this, [this] {
        ImpostazioniCheckList impostazioni;
        ClientDataSet intestazione;
        CaricaArchivio(intestazione, Archivio(m_ambiente, fINTESTAZIONE));
        impostazioni.cRagioneSociale = intestazione.fieldByName(QStringLiteral("RAGIONESOCIALE")).asString();
        StampaClick(impostazioni);
    });
    resize(760, 440);
}

void TTabellaDocumentazioneOccorrenteForm::AppendiClick()
{
    AppendiDocumentazione(tabella());
}

void TTabellaDocumentazioneOccorrenteForm::SpostaClick(bool lSu)
{
    // The position of a row is kept in ORDINE, while IDUNICO identifies it.
    SpostaRecord(tabella(), lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), 0);
    // Moves are folded into the data straight away, so the change log does not keep growing with
    // each step up or down.
    tabella().mergeChangeLog();
}

// Writes the checklist as a PDF under the temporary folder and opens it. The return value is the
// path of the file, or an empty string when none was produced.
QString TTabellaDocumentazioneOccorrenteForm::StampaClick(const ImpostazioniCheckList &impostazioni)
{
    const QString cFile = NomeFileUscita(
        Config(m_ambiente).cTempPath + QStringLiteral("/DOCUMENTAZIONE OCCORENTE"), QStringLiteral("PDF"), true, true);
    {
        // The block ends the hourglass before the error message or the opening of the file,
        // neither of which should run under a busy cursor.
        HourglassGuard clessidra;
        StampaDocumentazioneOccorrente(tabella(), impostazioni, cFile);
    }
    // The printing routine's outcome is judged by its file: if it is not there, the user is told
    // and nothing is opened.
    if (!QFileInfo::exists(cFile)) {
        MessaggioErrore(
            QStringLiteral("La stampa della documentazione occorrente non ha prodotto il file \"%1\"").arg(cFile));
        return QString();
    }
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

void TTabellaDocumentazioneOccorrenteForm::FormClose(int)
{
    // There is no selection mode in this dialog, so the table is written without any condition.
    // When a document only prints the list, the dialog is never run.
    ScriviArchivio(tabella(), m_cPercorso);
}

// Urban zones.

TTabellaZoneUrbanisticheForm::TTabellaZoneUrbanisticheForm(
    const AmbienteArchivi &ambiente, qint64 nIdComune, const QString &cComune, qint64 nIdZona, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella Zone Urbanistiche"), ambiente, parent)
    , m_nIdComune(nIdComune)
    , m_cPercorso(Archivio(ambiente, fZONEURBANISTICHE))
{
    setObjectName(QStringLiteral("TTabellaZoneUrbanisticheForm"));
    {
        DisableControlsGuard controlli(tabella());
        CaricaArchivio(tabella(), m_cPercorso);
        // Only the zones of one municipality are shown: an id of 15 gives the filter
        // "IDCOMUNE=15". The filter has to be active before first and locate, so that the cursor
        // lands on one of these rows.
        tabella().setFilter(QStringLiteral("IDCOMUNE=") + QString::number(nIdComune));
        tabella().setFiltered(true);
        tabella().first();
        // A negative id means that no zone is to be preselected, and the first one stays current.
        if (nIdZona >= 0)
            tabella().locate(QStringLiteral("IDUNICO"), {nIdZona});
    }
    auto *colonna = new QVBoxLayout;
    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Comune:"), this));
    edtComune = new QLineEdit(QLatin1Char(' ') + cComune, this);
    edtComune->setObjectName(QStringLiteral("edtComune"));
    edtComune->setReadOnly(true);
    riga->addWidget(edtComune, 1);
    colonna->addLayout(riga);
    creaGriglia({{QStringLiteral("ZONA"), QStringLiteral("Zona urbanistica")}}, true);
    // The grid is moved from the body into a column of its own, underneath the line with the
    // municipality's name.
    m_corpo->removeWidget(cxGrid1DBTableView1);
    colonna->addWidget(cxGrid1DBTableView1, 1);
    m_corpo->addLayout(colonna, 1);
    // Editing starts from the keyboard only. Double click is left out because it confirms the
    // dialog through DoppioClickGriglia.
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    btnAppendi->setText(QStringLiteral("Appendi nuova Zona urbanistica"));
    btnElimina->setText(QStringLiteral("Elimina Zona urbanistica"));
    // This dialog always chooses, so the close button becomes a cancel and OK is made visible. The
    // zones edited here are written by OKClick, which makes leaving without OK the way to discard
    // them.
    btnChiudi->setText(QStringLiteral("Annulla"));
    btnOK->setVisible(true);
    btnOK->setDefault(true);
    cxGrid1DBTableView1->setFocus();
    resize(480, 420);
}

void TTabellaZoneUrbanisticheForm::AppendiClick()
{
    tabella().append();
    // The row needs the municipality's id before the post; without it the row would fail the
    // active filter and vanish from the list.
    tabella().fieldByName(QStringLiteral("IDCOMUNE")).setAsInteger(m_nIdComune);
    tabella().fieldByName(QStringLiteral("ZONA")).setAsString(QStringLiteral("Nuova zona..."));
    tabella().post();
}

void TTabellaZoneUrbanisticheForm::EliminaClick()
{
    if (tabella().isEmpty())
        return;
    if (ConfermaOkAnnulla(QStringLiteral("Eliminare la zona urbanistica selezionata?"), MessageButton::Cancel))
        tabella().remove();
}

void TTabellaZoneUrbanisticheForm::OKClick()
{
    // A zone name still being typed is posted first, so that both the result and the file contain
    // it.
    PostSeInModifica(tabella());
    // The result is taken while the filter is on and the cursor is still on the chosen row. An
    // empty list gives "0§", which callers can tell from the empty string returned after a cancel.
    cRisultato = tabella().isEmpty() ? QStringLiteral("0§") : RisultatoZona(tabella());
    {
        // The whole table is written, not the zones of this municipality alone.
        DisableControlsGuard controlli(tabella());
        // Lifting the filter and writing may move the cursor. The bookmark brings it back once the
        // filter is on again, and it is checked first because an empty list has no row to return
        // to.
        const Bookmark riga = tabella().bookmark();
        tabella().setFiltered(false);
        ScriviArchivio(tabella(), m_cPercorso);
        tabella().setFiltered(true);
        if (!riga.isNull() && tabella().bookmarkValid(riga))
            tabella().gotoBookmark(riga);
    }
    accept();
}

// A double click on any row counts as OK: it takes the current zone and writes the table just as
// the button does.
void TTabellaZoneUrbanisticheForm::DoppioClickGriglia(int)
{
    OKClick();
}

// Entry routines.

void MostraTabellaServitu(const AmbienteArchivi &ambiente, FinestraDocumento *finestra)
{
    TTabellaServituForm form(ambiente, finestra);
    // The dialog's return code is not needed: on OK, OKClick has already transferred the rows or
    // written the table.
    ModalRunner::exec(form);
}

void MostraTabellaAltraDocumentazione(const AmbienteArchivi &ambiente, FinestraDocumento *finestra)
{
    TTabellaAltraDocumentazioneForm form(ambiente, finestra);
    ModalRunner::exec(form);
}

void ApriTabellaVincoli(const AmbienteArchivi &ambiente, FinestraDocumento *finestra)
{
    TTabellaVincoliForm form(ambiente, finestra);
    ModalRunner::exec(form);
}

void MostraCriteriSuperfici(
    const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lMultipla, const QString &cSchema)
{
    // The null pointer passed when there is no document is what puts the dialog into maintenance
    // mode; otherwise the criteria go into the document's surfaces.
    TTabellaCriteriSuperficiForm form(
        ambiente, finestra ? &finestra->documento().ClientDataSetSUPERFICI : nullptr, lMultipla, cSchema);
    ModalRunner::exec(form);
}

// For callers with a surfaces dataset of their own. As a dataset is always passed, the dialog
// always selects and never writes the criteria back.
void MostraCriteriSuperficiDataset(
    const AmbienteArchivi &ambiente, ClientDataSet &superfici, bool lMultipla, const QString &cSchema)
{
    TTabellaCriteriSuperficiForm form(ambiente, &superfici, lMultipla, cSchema);
    ModalRunner::exec(form);
}

void ApriTabellaProfessionisti(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, bool lSemina)
{
    TTabellaProfessionistiForm form(ambiente, finestra, lSemina);
    ModalRunner::exec(form);
}

void ApriTabellaGiudici(const AmbienteArchivi &ambiente, FinestraDocumento *finestra)
{
    TTabellaGiudiciForm form(ambiente, finestra);
    ModalRunner::exec(form);
}

QString ApriTabellaQuesitoCTU(const AmbienteArchivi &ambiente, bool lArchivio, bool lNuovaPratica)
{
    // For a new document no dialog appears: the default question is read from the table and
    // returned. This is decided before lArchivio is looked at.
    if (lNuovaPratica) {
        ClientDataSet quesiti;
        CaricaArchivio(quesiti, Archivio(ambiente, fQUESITOCTU));
        return QuesitoDefault(quesiti);
    }
    TTabellaQuesitoCTUForm form(ambiente, lArchivio);
    // An empty string means cancelled or opened for maintenance; in the second case the text left
    // by OKClick is deliberately not returned.
    if (ModalRunner::exec(form) != QDialog::Accepted || lArchivio)
        return QString();
    return form.cRisultato;
}

// Returns the texts of the ticked methods, or an empty string after a cancel. The document's
// METODOLOGIA value is read to set the ticks but is not updated here.
QString ApriTabellaMetodoStima(const AmbienteArchivi &ambiente, FinestraDocumento *finestra, int nMetodo)
{
    TTabellaMetodoStimaForm form(ambiente, finestra, nMetodo);
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return QString();
    return form.cRisultato;
}

void ApriTabellaDocumentazioneOccorrente(const AmbienteArchivi &ambiente, FinestraDocumento *finestra)
{
    // Built even when it will not be shown, because StampaClick prints from the table that the
    // constructor loads and puts in order.
    TTabellaDocumentazioneOccorrenteForm form(ambiente);
    if (!finestra) {
        ModalRunner::exec(form);
        return;
    }
    // From a document: printed at once with its print settings, the table not written back.
    ImpostazioniCheckList impostazioni;
    const QString cImpostazioni
        = FileInCartella(finestra->documento().cArchivioPath, QStringLiteral("IMPOSTAZIONISTAMPA.XML"));
    // The print settings are optional: a document folder without the file prints with the default
    // ones.
    if (EsisteFileSicuro(cImpostazioni)) {
        ClientDataSet stampa;
        stampa.loadFromFile(cImpostazioni);
        impostazioni = ImpostazioniDaStampa(stampa);
    }
    ClientDataSet intestazione;
    CaricaArchivio(intestazione, Archivio(ambiente, fINTESTAZIONE));
    // Set after the settings have been taken over, since that assignment replaces the whole
    // structure and would discard a name filled in earlier.
    impostazioni.cRagioneSociale = intestazione.fieldByName(QStringLiteral("RAGIONESOCIALE")).asString();
    form.StampaClick(impostazioni);
}

// Three outcomes: an empty string after a cancel, "0§" when OK was given with no zone in the list,
// otherwise the text built from the chosen row. Changes to the zones are saved on OK, as part of
// the same step.
QString SelezionaZonaUrbanistica(
    const AmbienteArchivi &ambiente, qint64 nIdComune, const QString &cComune, qint64 nIdZona)
{
    TTabellaZoneUrbanisticheForm form(ambiente, nIdComune, cComune, nIdZona);
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return QString();
    return form.cRisultato;
}

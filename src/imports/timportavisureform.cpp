/*
 * Reads a cadastral survey in PDF or XML into a working table, lets the user tick and complete its
 * rows, and writes them into the open document; with no document it exports them to a spreadsheet
 * instead. That table is the centre: the readers rebuild and fill it, two stacked models show it
 * in the grid, the delegate and the menu commands edit it by record, and Conferma hands it to
 * ScriviRigheVisura. The entry functions set the form's public fields before reading, because the
 * PDF reader consults them, and call PreparaPerDocumento between a successful read and the dialog.
 */
#include "imports/timportavisureform.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "imports/esportavisura.h"
#include "imports/lettori/righevisura.h"
#include "imports/lettori/visuraxml.h"
#include "imports/scritturavisura.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/pdf/testopdf.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"
#include "store/operazionipratica.h"
#include "valuation/quotediritti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown when the file could be read but gave no rows; a file that cannot be read gets the text of
// its error.
const QString cNessunDato = QStringLiteral("Nessun dato disponibile nel file selezionato");

// Sets the column order of the grid. The captions below and the two column constants refer to
// these positions, so all of them must change together.
const QStringList campiGriglia = {QStringLiteral("IMPORT"), QStringLiteral("PROG"), QStringLiteral("IDIMMOBILE"),
    QStringLiteral("CATASTO"), QStringLiteral("COMUNE"), QStringLiteral("FOGLIO"), QStringLiteral("MAPPALE"),
    QStringLiteral("SUB"), QStringLiteral("CATEGORIA"), QStringLiteral("DIRITTO"), QStringLiteral("QUOTA")};
const QStringList didascalieGriglia = {QString(), QStringLiteral("#"), QStringLiteral("Immobile"),
    QStringLiteral("Catasto"), QStringLiteral("Comune"), QStringLiteral("Foglio"), QStringLiteral("Mappale"),
    QStringLiteral("Sub."), QStringLiteral("Categoria"), QStringLiteral("Diritto"), QStringLiteral("Quota")};
// Positions of IMPORT and IDIMMOBILE in campiGriglia.
constexpr int colImport = 0;
constexpr int colImmobile = 2;

} // namespace

// The grid's view of IMMOBILIVISURA: IMPORT as a tick box, the target entry by its description.
class ModelloImmobiliVisura : public QIdentityProxyModel {
public:
    ModelloImmobiliVisura(TImportaVisureForm &form, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_form(form)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The stored boolean becomes the check state. Display and edit text are suppressed, so
        // only the box shows in the cell.
        if (index.column() == colImport) {
            if (role == Qt::CheckStateRole)
                return QIdentityProxyModel::data(index, DataSetTableModel::ValueRole).toBool() ? Qt::Checked
                                                                                               : Qt::Unchecked;
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return {};
        }
        if (index.column() == colImmobile && (role == Qt::DisplayRole || role == Qt::DecorationRole)) {
            // The source holds only the numeric id, so the description and the icon are looked up
            // in the target list at each request, and a change to the list needs no copy kept in
            // step here.
            const QVariant valore = QIdentityProxyModel::data(index, DataSetTableModel::ValueRole);
            if (valore.isNull())
                return {};
            for (const VoceImmobileVisura &voce : m_form.elencoImmobili.voci()) {
                if (voce.nValore == valore.toInt()) {
                    if (role == Qt::DisplayRole)
                        return voce.cDescrizione;
                    return m_form.style()->standardIcon(
                        voce.nImmagine == 0 ? QStyle::SP_ComputerIcon : QStyle::SP_DirHomeIcon);
                }
            }
            // An id without an entry in the list shows as the bare number and without an icon.
            return role == Qt::DisplayRole ? valore : QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The value passed in is ignored: the stored tick is flipped, which comes to the same
        // thing because the view asks for the opposite of the state it shows.
        if (index.column() == colImport && role == Qt::CheckStateRole) {
            m_form.InvertiImport(index.row());
            return true;
        }
        return QIdentityProxyModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Built from scratch rather than from the source model, so the other columns stay
        // read-only whatever that model allows.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == colImport)
            f |= Qt::ItemIsUserCheckable;
        // Without entries the combo would have nothing to offer, so the cell is then not editable.
        if (index.column() == colImmobile && !m_form.elencoImmobili.voci().isEmpty())
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Replaces the source's headers; a column beyond the caption list would fall back to them.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < didascalieGriglia.size())
            return didascalieGriglia.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    TImportaVisureForm &m_form;
};

namespace {

// The "Immobile" column: a choice among the target entries; the chosen kind follows the entry's picture.
class DelegatoImmobile : public QStyledItemDelegate {
public:
    // The form is the parent because a view does not take ownership of the delegate it is given.
    DelegatoImmobile(TImportaVisureForm &form)
        : QStyledItemDelegate(&form)
        , m_form(form)
    {
    }

    // Entries are added in list order; setModelData depends on this when it uses the combo's index
    // on the list.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        for (const VoceImmobileVisura &voce : m_form.elencoImmobili.voci())
            combo->addItem(voce.cDescrizione, voce.nValore);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // An id missing from the list gives index -1, which setModelData then skips, so opening
        // and closing the editor leaves such a row as it was.
        combo->setCurrentIndex(combo->findData(index.data(DataSetTableModel::ValueRole).toInt()));
    }
    // Writes to the table directly instead of through the model, because one choice sets two
    // fields, target and kind, and both must go in the same post.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const int i = combo->currentIndex();
        if (i < 0)
            return;
        const VoceImmobileVisura &voce = m_form.elencoImmobili.voci().at(i);
        ClientDataSet &tab = m_form.DBISAMTableIMMOBILIVISURA;
        // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. This holds as
        // long as the grid shows the table in its own order.
        tab.setRecNo(index.row() + 1);
        tab.edit();
        tab.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(voce.nValore);
        // The kind is the picture plus one: picture 0 means kind 1, picture 1 means kind 2.
        if (tab.fieldByName(QStringLiteral("TIPOIMMOBILE")).asInteger() != voce.nImmagine + 1)
            tab.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(voce.nImmagine + 1);
        tab.post();
    }

private:
    TImportaVisureForm &m_form;
};

} // namespace

// The window may be null when the form serves only for conversion, so nothing here may use it.
TImportaVisureForm::TImportaVisureForm(FinestraDocumento *finestra, const ArchiviVisura &archivi, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(finestra)
    , m_archivi(archivi)
{
    setWindowTitle(QStringLiteral("Importa dati da visura (formato PDF)"));
    setObjectName(QStringLiteral("TImportaVisureForm"));
    resize(980, 560);
    // Comes before the model is attached, so that the fields named in campiGriglia exist by then.
    CreaTabellaImmobiliVisura(DBISAMTableIMMOBILIVISURA);

    m_gruppo = new QGroupBox(QStringLiteral("Selezionare i dati catastali da importare"), this);
    m_griglia = new QTableView(m_gruppo);
    m_griglia->setObjectName(QStringLiteral("cxGridIMMOBILIVISURA"));
    m_modelloTabella = new DataSetTableModel(DBISAMTableIMMOBILIVISURA, this);
    m_modelloTabella->setFieldNames(campiGriglia);
    m_modello = new ModelloImmobiliVisura(*this, this);
    m_modello->setSourceModel(m_modelloTabella);
    m_griglia->setModel(m_modello);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click is left out of the edit triggers because it flips the row's tick below.
    m_griglia->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_griglia->setItemDelegateForColumn(colImmobile, new DelegatoImmobile(*this));
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_griglia->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_griglia, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        // The tick column is excluded: its box already reacts to the clicks, and another flip
        // would undo part of them.
        if (i.column() != colImport)
            InvertiImport(i.row());
    });

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Seleziona tutti"), this, [this] { SelezionaTutti(true); });
    m_menu->addAction(QStringLiteral("Deseleziona tutti"), this, [this] { SelezionaTutti(false); });
    m_menu->addAction(QStringLiteral("Modifica dati per gruppi di immobili"), this, [this] { ModificaGruppo(); });
    m_soloComune = m_menu->addMenu(QStringLiteral("Seleziona solo dati comune di"));
    m_soloComune->addAction(
        QStringLiteral("Catasto fabbricati"), this, [this] { SelezionaSoloComune(QStringLiteral("CF")); });
    m_soloComune->addAction(
        QStringLiteral("Catasto terreni"), this, [this] { SelezionaSoloComune(QStringLiteral("CT")); });
    // Worked out at each opening, because the current property and lNuovaPratica are not settled
    // when the menu is built.
    connect(m_menu, &QMenu::aboutToShow, this,
        [this] { m_soloComune->menuAction()->setVisible(!comuneImmobileCorrente().isEmpty() && !lNuovaPratica); });
    connect(m_griglia, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { m_menu->popup(m_griglia->viewport()->mapToGlobal(p)); });

    m_pulsanteMenu = new QToolButton(m_gruppo);
    m_pulsanteMenu->setArrowType(Qt::DownArrow);
    m_pulsanteMenu->setToolTip(QStringLiteral("Selezione"));
    connect(m_pulsanteMenu, &QToolButton::clicked, this,
        [this] { m_menu->popup(m_pulsanteMenu->mapToGlobal(QPoint(0, m_pulsanteMenu->height()))); });

    auto *testata = new QHBoxLayout;
    testata->addStretch();
    testata->addWidget(m_pulsanteMenu);
    auto *layoutGruppo = new QVBoxLayout(m_gruppo);
    layoutGruppo->addLayout(testata);
    layoutGruppo->addWidget(m_griglia);

    m_immobilePerRiga = new QCheckBox(QStringLiteral("Crea un immobile diverso per ogni mappale/subalterno"), this);
    m_dividiPorzioni = new QCheckBox(QStringLiteral("Dividi particelle in porzioni"), this);
    // The PDF is read before the dialog appears, so the reader gets this starting value; Conferma
    // reads the box again after the user has had a say.
    m_dividiPorzioni->setChecked(true);

    auto *pulsanti = new QDialogButtonBox(this);
    pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &TImportaVisureForm::Conferma);
    connect(pulsanti, &QDialogButtonBox::rejected, this, [this] {
        // lResult is what EseguiImportazioneVisura returns in this mode, so giving up must leave
        // it false.
        if (lNuovaPratica)
            lResult = false;
        reject();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_gruppo, 1);
    layout->addWidget(m_immobilePerRiga);
    layout->addWidget(m_dividiPorzioni);
    layout->addWidget(pulsanti);
}

TImportaVisureForm::~TImportaVisureForm()
{
    // The models look into tables that are members of this form, and members go before the child
    // objects that QObject deletes. View, proxy, source model and tables are therefore released
    // here in that order, so none of them outlives what it reads.
    m_griglia->setModel(nullptr);
    delete m_modello;
    delete m_modelloTabella;
    DBISAMTableIMMOBILIVISURA.close();
    DBISAMTableSOGGETTIVISURA.close();
}

// Gives the comune of the record the document is on. An empty string covers no window, a closed
// table and no properties alike, so callers need to test only for that.
QString TImportaVisureForm::comuneImmobileCorrente() const
{
    if (!fPraticaForm)
        return {};
    const ClientDataSet &imm = fPraticaForm->documento().ClientDataSetIMMOBILI;
    if (!imm.isActive() || imm.isEmpty())
        return {};
    return imm.fieldByName(QStringLiteral("COMUNE")).asString();
}

// Needs a window and does not test for it: showEvent calls it only after comuneImmobileCorrente
// gave a name, which implies one.
QString TImportaVisureForm::ubicazioneImmobileCorrente() const
{
    return TestoUbicazione(fPraticaForm->documento().ClientDataSetIMMOBILI);
}

// The frame shared by both formats: lettura creates and fills the tables and says whether there
// are rows, while this method handles the hourglass, the messages and the clean-up. Only
// ValtorError is handled; other exceptions pass through to the caller.
bool TImportaVisureForm::leggiFile(const std::function<bool()> &lettura)
{
    lDirittiQuoteOK = false;
    bool lRighe = false;
    try {
        HourglassGuard clessidra;
        lRighe = lettura();
    } catch (const ValtorError &e) {
        // a damaged file gives nothing: the rows read so far go with the tables
        CreaTabellaImmobiliVisura(DBISAMTableIMMOBILIVISURA);
        // Recreated only if it was in use: Conferma takes an open subjects table as the sign that
        // there are subjects to write.
        if (DBISAMTableSOGGETTIVISURA.isActive())
            CreaTabellaSoggettiVisura(DBISAMTableSOGGETTIVISURA);
        // The PDF reader is given a pointer to this list, so entries from a failed read are
        // dropped together with the rows.
        elencoImmobili = {};
        MessaggioErrore(e.message());
        return false;
    }
    if (!lRighe) {
        MessaggioInformazione(cNessunDato);
        return false;
    }
    // A good read counts as having its rights and shares in order; ModificaGruppo is what checks
    // them row by row afterwards.
    lDirittiQuoteOK = true;
    return true;
}

bool TImportaVisureForm::LeggiVisuraPDF()
{
    // Declared outside the lambda because the summary needs the count after leggiFile has
    // returned.
    int nSpuntate = 0;
    const bool lRighe = leggiFile([&] {
        // A survey is a few pages of text: anything far larger is refused before it is read.
        const QStringList righe = pdfTextPieces(cFileName, {64 * 1024 * 1024, 1000});
        ContestoRigheVisura ctx;
        ctx.lConFinestra = fPraticaForm != nullptr;
        ctx.lNuovaPratica = lNuovaPratica;
        ctx.lDaAlbero = lDaTree;
        ctx.lDividiPorzioni = m_dividiPorzioni->isChecked();
        // With no window or no property, the comune and kind in the context keep their defaults.
        if (fPraticaForm) {
            const ClientDataSet &imm = fPraticaForm->documento().ClientDataSetIMMOBILI;
            if (imm.isActive() && !imm.isEmpty()) {
                ctx.cComuneImmobile = imm.fieldByName(QStringLiteral("COMUNE")).asString();
                ctx.nTipoImmobile = imm.fieldByName(QStringLiteral("TIPO")).asInteger();
            }
        }
        ctx.provincia = [this](const QString &c) { return m_archivi.provincia(c); };
        ctx.siglaSezione = m_archivi.siglaSezione;
        ctx.elenco = &elencoImmobili;
        // Starts from an empty table, so reading again does not add to the rows of an earlier
        // read.
        CreaTabellaImmobiliVisura(DBISAMTableIMMOBILIVISURA);
        // Stays null unless a new file is being created, and the reader then has nowhere to put
        // subjects.
        ClientDataSet *soggetti = nullptr;
        if (lNuovaPratica) {
            CreaTabellaSoggettiVisura(DBISAMTableSOGGETTIVISURA);
            soggetti = &DBISAMTableSOGGETTIVISURA;
        }
        const EsitoRigheVisura esito = LeggiRigheVisura(righe, ctx, DBISAMTableIMMOBILIVISURA, soggetti);
        nSpuntate = esito.nSpuntate;
        return esito.nRighe > 0;
    });
    if (!lRighe)
        return false;
    const QString c = comuneImmobileCorrente();
    // The count is reported only when the import is aimed at an existing property. It has its own
    // wording for none, one and several; with none ticked the method still returns true, so the
    // dialog opens and rows can be picked by hand.
    if (!lDaTree && !c.isEmpty() && !lNuovaPratica) {
        const QString cSeguito
            = QStringLiteral("\r\n\r\nVerranno ora mostrati i dati rilevati al fine di effettuare il "
                             "controllo, la selezione e l'inserimento delle quote e dei diritti "
                             "trasferiti");
        if (nSpuntate == 0)
            MessaggioInformazione(
                QStringLiteral("La visura selezionata non contiene immobili situati nel comune di ") + c);
        else if (nSpuntate == 1)
            MessaggioInformazione(
                QStringLiteral("Operazione terminata. È stato importato un immobile situato nel comune di ") + c + u'.'
                + cSeguito);
        else
            MessaggioInformazione(QStringLiteral("Operazione terminata. Sono stati importati %1 immobili situati nel "
                                                 "comune di ")
                                      .arg(nSpuntate)
                + c + u'.' + cSeguito);
    }
    return true;
}

bool TImportaVisureForm::LeggiVisuraXML()
{
    // The constructor's title speaks of PDF, so it is replaced before anything is read.
    setWindowTitle(QStringLiteral("Importa dati da visura per soggetto (formato XML)"));
    return leggiFile([&] {
        QFile file(cFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ValtorError(QStringLiteral("Impossibile aprire il file \"%1\"").arg(QFileInfo(cFileName).fileName()));
        // Tested before readAll, so a file over the limit is refused without being loaded.
        if (file.size() > nMassimaDimensioneVisura)
            throw ValtorError(QStringLiteral("Il file della visura è troppo grande per essere una visura catastale"));
        const QByteArray dati = file.readAll();
        CreaTabellaImmobiliVisura(DBISAMTableIMMOBILIVISURA);
        // This path never creates the subjects table, so Conferma passes a null pointer for it.
        return LeggiRigheVisuraXML(dati, DBISAMTableIMMOBILIVISURA, m_archivi.comuneDaCodice) > 0;
    });
}

void TImportaVisureForm::CaricaElencoImmobili()
{
    int nPrimo = 0, nTipo = 0;
    CaricaVociImmobiliDocumento(elencoImmobili, fPraticaForm->documento().ClientDataSetIMMOBILI, nPrimo, nTipo);
    // An id of -1 means none chosen; it is replaced only if the document yielded a property, and
    // otherwise stays -1.
    if (nIDImmobile == -1 && nPrimo > 0)
        nIDImmobile = nPrimo;
}

// To be called after a successful read and before the dialog. For a new file each row has its own
// target, so the column stays and the box for one property per row goes; otherwise it is the
// column that goes.
void TImportaVisureForm::PreparaPerDocumento()
{
    if (lNuovaPratica) {
        m_immobilePerRiga->hide();
        CaricaElencoImmobili();
    } else {
        m_griglia->hideColumn(colImmobile);
    }
}

// The titles depend on fields set after construction, so they are filled in when the dialog
// appears.
void TImportaVisureForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QString c = comuneImmobileCorrente();
    if (!lDaTree && !c.isEmpty() && !lNuovaPratica) {
        const QString cUbicazione = ubicazioneImmobileCorrente();
        m_gruppo->setTitle(
            QStringLiteral("Selezionare i dati catastali da importare per l'immobile sito in ") + cUbicazione);
        m_soloComune->setTitle(QStringLiteral("Seleziona solo dati comune di ") + cUbicazione);
    } else {
        m_gruppo->setTitle(QStringLiteral("Selezionare i dati catastali da importare"));
        m_soloComune->menuAction()->setVisible(false);
    }
    m_griglia->resizeColumnsToContents();
}

// A row outside the table is ignored. Otherwise row 0 is record 1, and the cursor is left on the
// flipped row.
void TImportaVisureForm::InvertiImport(int nRiga)
{
    ClientDataSet &tab = DBISAMTableIMMOBILIVISURA;
    if (nRiga < 0 || nRiga >= tab.recordCount())
        return;
    tab.setRecNo(nRiga + 1);
    tab.edit();
    Field &f = tab.fieldByName(QStringLiteral("IMPORT"));
    f.setAsBoolean(!f.asBoolean());
    tab.post();
}

void TImportaVisureForm::SelezionaTutti(bool lSeleziona)
{
    ClientDataSet &tab = DBISAMTableIMMOBILIVISURA;
    // The loop ends past the last record; the bookmark brings the grid back to the row the user
    // was on.
    const Bookmark posizione = tab.bookmark();
    for (tab.first(); !tab.eof(); tab.next()) {
        tab.edit();
        tab.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(lSeleziona);
        tab.post();
    }
    tab.gotoBookmark(posizione);
}

// Sets each row both ways, so earlier ticks that do not match are lost. With the current comune
// "Roma" and cCatasto "CF", a row ROMA/CF is ticked and ROMA/CT unticked: case is ignored for the
// comune but not for the cadastre code.
void TImportaVisureForm::SelezionaSoloComune(const QString &cCatasto)
{
    const QString c = comuneImmobileCorrente();
    ClientDataSet &tab = DBISAMTableIMMOBILIVISURA;
    const Bookmark posizione = tab.bookmark();
    for (tab.first(); !tab.eof(); tab.next()) {
        tab.edit();
        tab.fieldByName(QStringLiteral("IMPORT"))
            .setAsBoolean(tab.fieldByName(QStringLiteral("COMUNE")).asString().compare(c, Qt::CaseInsensitive) == 0
                && tab.fieldByName(QStringLiteral("CATASTO")).asString() == cCatasto);
        tab.post();
    }
    tab.gotoBookmark(posizione);
}

void TImportaVisureForm::ModificaGruppo()
{
    ClientDataSet &tab = DBISAMTableIMMOBILIVISURA;
    if (!tab.isActive() || tab.isEmpty())
        return;
    // The numbers of the first and last selected rows; fewer than two: the dialog proposes every row.
    QList<int> progressivi;
    for (const QModelIndex &i : m_griglia->selectionModel()->selectedRows()) {
        // Takes the grid's row number from 0, unlike setRecNo, and the field below is read while
        // it is alive.
        const ClientDataSet::Peek riga(tab, i.row());
        progressivi << int(tab.fieldByName(QStringLiteral("PROG")).asInteger());
    }
    // The selection comes in no promised order, so it is sorted first. Only the two ends are
    // passed on: rows 7, 3 and 5 give the range 3 to 7.
    std::sort(progressivi.begin(), progressivi.end());
    const int nPrimo = progressivi.size() < 2 ? 0 : progressivi.first();
    const int nUltimo = progressivi.size() < 2 ? 0 : progressivi.last();
    const AmbientePratica &ambiente = fPraticaForm->documento().ambiente();
    const QStringList qualita = ElencoQualitaTerreni(ambiente);
    const Bookmark posizione = tab.bookmark();
    ModificaDatiGruppoImmobili(tab, nPrimo, nUltimo, nullptr, qualita, ambiente.configurazione.cSystemPath);
    lDirittiQuoteOK = true;
    ClientDataSet righe;
    righe.cloneCursor(tab);
    // Stops at the first incomplete row. A row is complete when DIVENDO is above zero and DIRITTO
    // is not empty, so a dividend of 1 without a right makes Conferma ask for confirmation. Rows
    // without a tick are checked as well.
    for (righe.first(); !righe.eof() && lDirittiQuoteOK; righe.next())
        lDirittiQuoteOK = righe.fieldByName(QStringLiteral("DIVENDO")).asInteger() > 0
            && !righe.fieldByName(QStringLiteral("DIRITTO")).asString().isEmpty();
    tab.gotoBookmark(posizione);
}

void TImportaVisureForm::Conferma()
{
    // Missing rights only raise a question, with No as the default answer; No returns to the
    // dialog with nothing written.
    if (!lDirittiQuoteOK
        && !ConfermaSiNo(QStringLiteral("Non sono stati specificati i diritti e le quote trasferite, che possono "
                                        "essere inseriti tramite la funzione \"Modifica dati per gruppi di "
                                        "immobili\". Proseguire ugualmente?"),
            MessageButton::No))
        return;
    OpzioniScritturaVisura opzioni;
    opzioni.nIDImmobile = nIDImmobile;
    opzioni.lNuovaPratica = lNuovaPratica;
    // The box is hidden for a new file, where targets are chosen row by row, so its state is
    // disregarded there.
    opzioni.lImmobilePerRiga = m_immobilePerRiga->isChecked() && !lNuovaPratica;
    opzioni.lDividiPorzioni = m_dividiPorzioni->isChecked();
    try {
        HourglassGuard clessidra;
        DocumentoPratica &doc = fPraticaForm->documento();
        doc.ClientDataSetDATICATASTALI.disableControls();
        DBISAMTableIMMOBILIVISURA.disableControls();
        // Created after both disableControls calls so that each gets its matching enable, on
        // success and on an exception alike. Moving to the last parcel happens while the views are
        // still off, so they refresh once, on the final position.
        const ScopeGuard riattiva([&doc, this] {
            if (doc.ClientDataSetDATICATASTALI.isActive())
                doc.ClientDataSetDATICATASTALI.last();
            doc.ClientDataSetDATICATASTALI.enableControls();
            DBISAMTableIMMOBILIVISURA.enableControls();
        });
        // The subjects table is open only after a PDF was read for a new file; otherwise null is
        // passed.
        ScriviRigheVisura(doc, DBISAMTableIMMOBILIVISURA,
            DBISAMTableSOGGETTIVISURA.isActive() ? &DBISAMTableSOGGETTIVISURA : nullptr, m_archivi, opzioni);
    } catch (const ValtorError &e) {
        // The write took back what it wrote: the dialog stays open and the caller learns of the failure.
        lScritturaFallita = true;
        MessaggioErrore(e.message());
        return;
    }
    // Clears the mark of an earlier failed attempt in the same dialog, so the caller learns the
    // outcome of the last one.
    lScritturaFallita = false;
    if (lNuovaPratica)
        lResult = true;
    accept();
}

bool ConvertiVisuraInFoglio(const QString &cFileName, const AmbientePratica &ambiente)
{
    // The form serves only as a reader here and is never shown. With no window, the reader is told
    // so through the context and no summary message appears.
    TImportaVisureForm form(nullptr, ArchiviDaAmbiente(ambiente));
    form.cFileName = cFileName;
    form.lXLS = true;
    form.nIDImmobile = -1;
    // On failure leggiFile has already told the user why, and no spreadsheet is made.
    if (!form.LeggiVisuraPDF())
        return false;
    EsportaVisuraXLS(form.DBISAMTableIMMOBILIVISURA, ambiente.configurazione.cTempPath);
    return true;
}

bool EseguiImportazioneVisura(
    const QString &cFileName, FinestraDocumento *finestra, bool lXLS, int nIDImmobile, bool lDaTree, bool lNuovaPratica)
{
    if (!finestra) {
        // Without a window only the conversion runs, and it needs the lookups: ConvertiVisuraInFoglio.
        MessaggioInformazione(QStringLiteral("Aprire una pratica per importarvi la visura catastale"));
        return false;
    }
    // Declared before the form, so the lookups outlive it.
    const ArchiviVisura archivi = ArchiviDaAmbiente(finestra->documento().ambiente());
    TImportaVisureForm form(finestra, archivi);
    // These fields must be set before reading, since they shape both the reader's context and the
    // messages.
    form.cFileName = cFileName;
    form.lXLS = lXLS;
    form.nIDImmobile = nIDImmobile;
    form.lDaTree = lDaTree;
    form.lNuovaPratica = lNuovaPratica;
    // Any extension other than XML, in upper or lower case, is read as PDF.
    const bool lXml = QFileInfo(cFileName).suffix().toUpper() == QLatin1String("XML");
    const bool lLetta = lXml ? form.LeggiVisuraXML() : form.LeggiVisuraPDF();
    if (lLetta) {
        // Comes before exec because it decides which column and box the dialog shows, and loads
        // the targets the user can choose.
        form.PreparaPerDocumento();
        ModalRunner::exec(form);
    }
    // A write that failed and was not done again leaves the document as it was: no success to report.
    return lNuovaPratica ? form.lResult : lLetta && !form.lScritturaFallita;
}

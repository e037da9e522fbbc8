/*
 * Lets the user choose which characteristics of a property take part in the market comparison, how
 * the marginal price of each is calculated and in what order they stand. The property keeps this
 * as groups of fields, one type and one order per characteristic; CaricaCaratteristicheMCA turns
 * them into rows of a working dataset, the grid and buttons change those rows, and
 * SalvaCaratteristicheMCA spreads them back over the fields on OK. The surface options, the check
 * mode and the external area values bypass that list and act on the property's row directly. Both
 * paths share one pending edit of that row, which OK posts and Annulla cancels.
 */
#include "valuation/timpostamcaform.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "valuation/calcoliprezzomca.h"
#include "valuation/mca_modello.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One fixed characteristic: its key, its label in the list, its shorter or equal name in the menu,
// and the property field holding its calculation type. Keys are negative so they cannot meet the
// free characteristics, numbered 1 to 5, or the 0 by which the menu asks for a new free one.
struct Fissa {
    int nTipo;
    const char *etichetta;
    const char *menu;
    const char *campo;
};

const Fissa fisse[] = {{-1, "Livello di piano", "Livello di piano", "TIPOCALCOLOPIANO"},
    {-2, "Stato di manutenzione generale", "Stato di manutenzione", "TIPOCALCOLOMAN"},
    {-3, "Orientamento prevalente", "Orientamento prevalente", "TIPOCALCOLOORI"},
    {-4, "Affacci", "Affacci", "TIPOCALCOLOAFF"}, {-5, "Panorama", "Panorama", "TIPOCALCOLOPAN"},
    {-6, "Servizi", "Servizi", "TIPOCALCOLOSER"}, {-7, "Impianti", "Impianti", "TIPOCALCOLOIMP"}};

// Derives the order field from the type field, so TIPOCALCOLOPIANO gives ORDINECALCOLOPIANO. The
// name passed must contain "TIPO"; the tables and field names used here rely on this convention.
QString ordineDi(const QString &cCampo)
{
    QString c = cCampo;
    return c.replace(c.indexOf(QLatin1String("TIPO")), 4, QStringLiteral("ORDINE"));
}

// The list's labels and types as the grid shows them: the type's description, labels editable on free rows.
class ModelloCaratteristiche : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the displayed text is translated. The edit role still returns the stored code,
        // which the delegate needs to find the matching entry.
        if (index.column() == 1 && role == Qt::DisplayRole)
            return DescrizioneTipoCalcoloMCA(QIdentityProxyModel::data(index, Qt::EditRole).toString());
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // Fixed rows have negative types, so their label is locked while their calculation type
        // stays editable. A type that cannot be found counts as 0 and locks the label as well.
        if (index.column() == 0 && tipo(index.row()) <= 0)
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Caratteristica") : QStringLiteral("Calcolo prezzo marginale");
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // Reads the kind of a row from the TIPO column, which the grid hides but the source model must
    // keep. The cast requires a DataSetTableModel as source, and the row number can be passed on
    // unchanged because an identity proxy keeps the positions.
    int tipo(int riga) const
    {
        auto *s = static_cast<DataSetTableModel *>(sourceModel());
        const int c = s->columnOf(QStringLiteral("TIPO"));
        return c < 0 ? 0 : s->data(s->index(riga, c), DataSetTableModel::ValueRole).toInt();
    }
};

// The type drop-down of a row: the types its kind offers.
class DelegatoTipi : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &index) const override
    {
        if (index.column() != 1)
            return QStyledItemDelegate::createEditor(parent, o, index);
        auto *combo = new QComboBox(parent);
        combo->setMaxVisibleItems(10);
        // The cast holds only while the view uses ModelloCaratteristiche directly; another proxy
        // placed on top would break it.
        const auto *m = static_cast<const ModelloCaratteristiche *>(index.model());
        // The code travels as item data beside the visible description, so reading and writing
        // never depend on the wording.
        for (const auto &[valore, descrizione] : TipiCalcoloMCA(m->tipo(index.row())))
            combo->addItem(descrizione, valore);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findData gives -1 for a code this kind does not offer; the first entry is then
            // selected instead of leaving the box blank, and committing the editor stores that
            // entry's code.
            combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

void CreaListaCaratteristicheMCA(ClientDataSet &lista)
{
    // Closing and clearing first lets the same dataset be rebuilt from any earlier state.
    lista.close();
    lista.clearFields();
    lista.clearIndexes();
    lista.addField(QStringLiteral("ORDINE"), ftInteger);
    lista.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    lista.addField(QStringLiteral("TIPO"), ftInteger);
    lista.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 35);
    lista.addField(QStringLiteral("CAMPO"), ftWideString, 20);
    lista.addField(QStringLiteral("TIPOCALCOLO"), ftWideString, 1);
    lista.createDataSet();
    // IDUNICO breaks ties in ORDINE: characteristics whose order is missing all load with 0, and
    // they then stay in the order in which they were added while the key remains unique.
    lista.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("ORDINE;IDUNICO"), IndexOption::Primary | IndexOption::Unique);
    lista.setIndexName(QStringLiteral("PrimaryIndex"));
}

// Adds one row in either of two ways. An existing characteristic takes its type from the
// property's field and is silently left out if that is excluded or unknown; a new one ignores
// IMMOBILI and starts from a default type.
void AggiungiCaratteristica(ClientDataSet &lista, int nOrdine, const QString &cEtichetta, bool lNuova, int nTipo,
    const QString &cCampo, const ClientDataSet *IMMOBILI)
{
    QString cTipo;
    if (!lNuova) {
        const Field *f = IMMOBILI ? IMMOBILI->findField(cCampo) : nullptr;
        cTipo = f ? f->asString().trimmed() : QString();
        const CalcoloPrezzoMCA calcolo = CalcoloPrezzoMCADaCodice(cTipo);
        if (calcolo == CalcoloPrezzoMCA::Escluso || calcolo == CalcoloPrezzoMCA::Ignoto)
            return;
    }
    // -1 asks for the end of the list. The index sorts by ORDINE, so the last row holds the
    // highest value, and adding 1 to it also works across gaps left by deletions: after 1, 2 and 5
    // the new row gets 6, where a row count would give 4.
    if (nOrdine == -1) {
        lista.last();
        nOrdine = lista.isEmpty() ? 1 : int(lista.fieldByName(QStringLiteral("ORDINE")).asInteger()) + 1;
    }
    QString cDescrizione = cEtichetta;
    if (cDescrizione.endsWith(u':'))
        cDescrizione.chop(1);
    lista.append();
    lista.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
    lista.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
    lista.fieldByName(QStringLiteral("CAMPO")).setAsString(cCampo);
    lista.fieldByName(QStringLiteral("TIPO")).setAsInteger(nTipo);
    // New services (-6) and systems (-7) rows start with PrezzoVetusta, the other new rows with
    // PrezzoAlMq; the user can change it in the grid.
    lista.fieldByName(QStringLiteral("TIPOCALCOLO"))
        .setAsString(!lNuova ? cTipo
                             : CodiceCalcoloPrezzoMCA(nTipo == -6 || nTipo == -7 ? CalcoloPrezzoMCA::PrezzoVetusta
                                                                                 : CalcoloPrezzoMCA::PrezzoAlMq));
    lista.post();
}

void CaricaCaratteristicheMCA(const ClientDataSet &IMMOBILI, ClientDataSet &lista)
{
    CreaListaCaratteristicheMCA(lista);
    // A missing or null order becomes 0 and sorts ahead of the saved ones, which are numbered from
    // 1.
    const auto ordine = [&](const QString &cCampo) {
        const Field *f = IMMOBILI.findField(ordineDi(cCampo));
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    };
    for (const Fissa &c : fisse)
        AggiungiCaratteristica(lista, ordine(QLatin1String(c.campo)), QString::fromUtf8(c.etichetta), false, c.nTipo,
            QLatin1String(c.campo), &IMMOBILI);
    // Free characteristics take their label from the property, since the user can rename them; the
    // fixed ones take it from the table above.
    for (int n = 1; n <= 5; ++n) {
        const QString cCampo = QStringLiteral("TIPOCALCOLOLIB%1").arg(n);
        const Field *e = IMMOBILI.findField(QStringLiteral("ETICHETTALIB%1").arg(n));
        AggiungiCaratteristica(lista, ordine(cCampo), e ? e->asString() : QString(), false, n, cCampo, &IMMOBILI);
    }
    lista.first();
}

// Returns an empty string when the row was added, otherwise the message to show. For nTipo below 0
// that exact characteristic is added, at most once; 0 or more asks for the next free one, whatever
// the number.
QString AppendiCaratteristica(ClientDataSet &lista, int nTipo)
{
    // The searches by type move the list's cursor, so the user's row is remembered and restored
    // when nothing is added.
    const Bookmark segno = lista.bookmark();
    const auto trova = [&](int tipo) { return lista.locate(QStringLiteral("TIPO"), {tipo}); };
    if (nTipo < 0) {
        if (trova(nTipo)) {
            const QString cMessaggio = QStringLiteral("La caratteristica \"")
                + lista.fieldByName(QStringLiteral("DESCRIZIONE")).asString() + QStringLiteral("\" è già presente");
            lista.gotoBookmark(segno);
            return cMessaggio;
        }
        for (const Fissa &c : fisse) {
            if (c.nTipo == nTipo)
                AggiungiCaratteristica(lista, -1, QString::fromUtf8(c.etichetta), true, nTipo, QLatin1String(c.campo));
        }
        return {};
    }
    // The lowest unused number is taken, so a deleted slot is filled again: with 1 and 3 present
    // the new row becomes 2. The number also fixes which TIPOCALCOLOLIB field will store it.
    for (int n = 1; n <= 5; ++n) {
        if (!trova(n)) {
            AggiungiCaratteristica(lista, -1, QStringLiteral("Caratteristica libera %1").arg(n), true, n,
                QStringLiteral("TIPOCALCOLOLIB%1").arg(n));
            return {};
        }
    }
    if (lista.bookmarkValid(segno))
        lista.gotoBookmark(segno);
    return QStringLiteral("Impossibile inserire ulteriori caratteristiche libere (max 5)");
}

// Writes all twelve characteristics, not just those listed, so that one removed from the list does
// not keep its former type in the property. The property is left in edit state on purpose of the
// callers' flow: posting or cancelling is up to them.
void SalvaCaratteristicheMCA(ClientDataSet &IMMOBILI, ClientDataSet &lista)
{
    const Bookmark segno = lista.bookmark();
    // Starts with every type field; each one saved from the list is struck off, and what remains
    // at the end is marked as excluded.
    QStringList campi;
    for (const Fissa &c : fisse)
        campi << QLatin1String(c.campo);
    for (int n = 1; n <= 5; ++n)
        campi << QStringLiteral("TIPOCALCOLOLIB%1").arg(n);
    if (IMMOBILI.state() != DataSetState::Edit && IMMOBILI.state() != DataSetState::Insert)
        IMMOBILI.edit();
    // One counter runs through both loops, so the order values are rebuilt without gaps: three
    // listed rows get 1 to 3 and the nine others 4 to 12.
    int n = 1;
    // Gives the label field of a free characteristic: TIPOCALCOLOLIB1 becomes ETICHETTALIB1. The
    // 11 is the length of "TIPOCALCOLO". Fixed characteristics have no such field, hence the tests
    // before each use.
    const auto etichetta
        = [](QString c) { return c.replace(c.indexOf(QLatin1String("TIPOCALCOLO")), 11, QStringLiteral("ETICHETTA")); };
    for (lista.first(); !lista.eof(); lista.next()) {
        const QString cTipo = lista.fieldByName(QStringLiteral("TIPOCALCOLO")).asString();
        // An excluded row is skipped without striking off its field, so the closing loop handles
        // it like an absent one.
        if (CalcoloPrezzoMCADaCodice(cTipo) == CalcoloPrezzoMCA::Escluso)
            continue;
        const QString cCampo = lista.fieldByName(QStringLiteral("CAMPO")).asString();
        campi.removeAll(cCampo);
        IMMOBILI.fieldByName(cCampo).setAsString(cTipo);
        if (lista.fieldByName(QStringLiteral("TIPO")).asInteger() > 0)
            IMMOBILI.fieldByName(etichetta(cCampo))
                .setAsString(lista.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
        IMMOBILI.fieldByName(ordineDi(cCampo)).setAsInteger(n++);
    }
    for (const QString &cCampo : campi) {
        IMMOBILI.fieldByName(cCampo).setAsString(CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
        // An unused free slot goes back to its default label, built from the last character of the
        // field name, so an old name does not return with it.
        if (cCampo.startsWith(QLatin1String("TIPOCALCOLOLIB")))
            IMMOBILI.fieldByName(etichetta(cCampo))
                .setAsString(QStringLiteral("Caratteristica libera ") + cCampo.right(1));
        IMMOBILI.fieldByName(ordineDi(cCampo)).setAsInteger(n++);
    }
    if (lista.bookmarkValid(segno))
        lista.gotoBookmark(segno);
}

// ---------------------------------------------------------------- dialog

TImpostaMCAForm::TImpostaMCAForm(DataSource *sorgenteImmobili, Servizi servizi, bool lWizard, QWidget *parent)
    : QDialog(parent)
    , lCallFromWizard(lWizard)
    , m_immobili(sorgenteImmobili)
    , m_servizi(std::move(servizi))
{
    setObjectName(QStringLiteral("TImpostaMCAForm"));
    setWindowTitle(QStringLiteral("Metodologia calcolo prezzi marginali"));
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);

    auto *barra = new QHBoxLayout;
    auto *aggiungi = new QToolButton(this);
    aggiungi->setObjectName(QStringLiteral("cxButtonAGGIUNGI"));
    aggiungi->setText(QStringLiteral("Aggiungi"));
    aggiungi->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(aggiungi);
    for (const Fissa &c : fisse) {
        QAction *a = menu->addAction(QStringLiteral("Appendi caratteristica \"") + QString::fromUtf8(c.menu) + u'"');
        // The action carries the characteristic's key, which the triggered handler hands to
        // Appendi; 0 on the last entry stands for a free one.
        a->setData(c.nTipo);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Appendi caratteristica libera"))->setData(0);
    connect(menu, &QMenu::triggered, this, [this](QAction *a) { Appendi(a->data().toInt()); });
    aggiungi->setMenu(menu);
    barra->addWidget(aggiungi);
    for (const auto &[nome, testo, gestore] :
        {std::tuple {"cxButtonELIMINA", "Elimina", std::function<void()>([this] { Elimina(); })},
            std::tuple {"cxButtonSU", "Sposta su", std::function<void()>([this] { Sposta(true); })},
            std::tuple {"cxButtonGIU", "Sposta giù", std::function<void()>([this] { Sposta(false); })}}) {
        auto *b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, gestore);
        barra->addWidget(b);
    }
    barra->addStretch();
    layout->addLayout(barra);

    // Loading also creates the list's fields, so it comes before the table model that refers to
    // them by name.
    CaricaCaratteristicheMCA(immobili(), ClientDataSetCARATTERISTICHE);
    cxGridCARATTERISTICHE = new QTableView(this);
    cxGridCARATTERISTICHE->setObjectName(QStringLiteral("cxGridCARATTERISTICHE"));
    auto *sorgente = new DataSetTableModel(ClientDataSetCARATTERISTICHE, cxGridCARATTERISTICHE);
    sorgente->setFieldNames({QStringLiteral("DESCRIZIONE"), QStringLiteral("TIPOCALCOLO"), QStringLiteral("TIPO")});
    auto *modello = new ModelloCaratteristiche(cxGridCARATTERISTICHE);
    modello->setSourceModel(sorgente);
    cxGridCARATTERISTICHE->setModel(modello);
    cxGridCARATTERISTICHE->setItemDelegate(new DelegatoTipi(cxGridCARATTERISTICHE));
    // TIPO stays in the model, only out of sight, because the label lock and the choice of types
    // for each row read it.
    cxGridCARATTERISTICHE->hideColumn(2);
    cxGridCARATTERISTICHE->verticalHeader()->hide();
    cxGridCARATTERISTICHE->horizontalHeader()->setStretchLastSection(true);
    cxGridCARATTERISTICHE->setColumnWidth(0, 250);
    cxGridCARATTERISTICHE->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridCARATTERISTICHE->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right-click menu is the same one as on the add button, so both offer the same entries
    // and share one handler.
    connect(cxGridCARATTERISTICHE, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint &p) { menu->exec(cxGridCARATTERISTICHE->viewport()->mapToGlobal(p)); });
    layout->addWidget(cxGridCARATTERISTICHE);

    auto *opzioni = new QFormLayout;
    auto *differenzia = new QCheckBox(QStringLiteral("Differenzia superfici principali, secondarie ed esterna"), this);
    differenzia->setObjectName(QStringLiteral("cxDBCheckBoxDIFFERENZIASUPERFICI"));
    new CheckBoxBinding(differenzia, m_immobili, QStringLiteral("DIFFERENZIASUPERFICI"));
    opzioni->addRow(differenzia);
    if (!lCallFromWizard) {
        // clicked reports the user's action and not a programmatic change of the box, so loading
        // the field through the binding does not open the wizard or reset the surfaces.
        connect(differenzia, &QCheckBox::clicked, this, [this](bool lSpuntata) {
            if (lSpuntata) {
                if (m_servizi.ApriWizardSuperficiAccessorie)
                    m_servizi.ApriWizardSuperficiAccessorie();
            } else {
                ClientDataSet &im = this->immobili();
                if (im.state() == DataSetState::Browse)
                    im.edit();
                // Turning the distinction off also excludes the secondary and external surfaces;
                // otherwise their types would stay set while the option says they are not
                // distinguished.
                for (const char *g : {"SEC1", "SEC2", "SEC3", "SEC4", "SEC5", "EXT"})
                    im.fieldByName(QStringLiteral("TIPOCALCOLOSUP") + QLatin1String(g))
                        .setAsString(CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
                im.fieldByName(QStringLiteral("DIFFERENZIASUPERFICI")).setAsBoolean(false);
                im.post();
            }
            // The external surface's type may just have changed, and the visibility of the group
            // below depends on it.
            aggiornaAreaEsterna();
        });
        auto *definisci = new QPushButton(QStringLiteral("Definisci superfici"), this);
        definisci->setObjectName(QStringLiteral("cxButtonDEFINISCISUPERFICI"));
        connect(definisci, &QPushButton::clicked, this, [this] {
            if (m_servizi.ApriWizardSuperficiAccessorie)
                m_servizi.ApriWizardSuperficiAccessorie();
            aggiornaAreaEsterna();
        });
        opzioni->addRow(definisci);
    }
    // Builds a drop-down whose entry positions are the stored codes: choosing the third entry
    // writes "2". Reordering or inserting entries would therefore change the meaning of saved
    // values, including the check modes "0" to "2" that TestoValoreStimatoTotale tests.
    const auto comboCodici = [&](const char *nome, const char *campo, const QStringList &voci) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(voci);
        const Field *f = immobili().findField(QString::fromLatin1(campo));
        // A missing field or a text that is no number selects entry 0, and a number beyond the
        // list is held to the last entry: 7 with four entries selects index 3.
        c->setCurrentIndex(std::clamp(f ? f->asString().toInt() : 0, 0, int(voci.size()) - 1));
        // campo is kept as a bare pointer in a handler that outlives this constructor, so callers
        // must pass string literals. activated reacts to the user's choice and not to the
        // setCurrentIndex above.
        connect(c, &QComboBox::activated, this, [this, campo](int i) {
            ClientDataSet &im = this->immobili();
            if (im.state() == DataSetState::Browse)
                im.edit();
            im.fieldByName(QString::fromLatin1(campo)).setAsString(QString::number(i));
            aggiornaAreaEsterna();
        });
        return c;
    };
    opzioni->addRow(QStringLiteral("Modalità di verifica, divergenza:"),
        comboCodici("cxDBImageComboBoxMODALITAVERIFICAMCA", "MODALITAVERIFICAMCA",
            {QStringLiteral("Monoparametrica e percentuale assoluta"), QStringLiteral("Stima monoparametrica"),
                QStringLiteral("Percentuale assoluta"), QStringLiteral("Nessuna")}));
    layout->addLayout(opzioni);

    auto *esterna = new QGroupBox(
        QStringLiteral("Prezzo marginale della superficie principale in presenza di area esterna"), this);
    m_areaEsterna = esterna;
    auto *fe = new QFormLayout(esterna);
    fe->addRow(QStringLiteral("Modalità di calcolo:"),
        comboCodici("cxDBImageComboBoxTIPODETRAZIONESUPEXT", "TIPODETRAZIONESUPEXT",
            {QStringLiteral("Incidenza area edificata"), QStringLiteral("Prezzo medio area edificata")}));
    auto *ct = new QLineEdit(esterna);
    new NumberEditBinding(ct, m_immobili, QStringLiteral("CTSUPEXT"));
    auto *pt = new QLineEdit(esterna);
    new NumberEditBinding(pt, m_immobili, QStringLiteral("PREZZOMQSUPEXT"));
    fe->addRow(QStringLiteral("C<sub>T</sub> Incidenza area edificata (0..1):"), ct);
    fe->addRow(QStringLiteral("P<sub>T</sub> Prezzo medio area edificata:"), pt);
    // These pointers and m_areaEsterna must be set before aggiornaAreaEsterna runs at the end,
    // since it uses all three.
    m_incidenza = ct;
    m_prezzo = pt;
    layout->addWidget(esterna);

    auto *pulsanti = new QDialogButtonBox(this);
    QPushButton *ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cxButtonOK"));
    QPushButton *annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cxButtonANNULLA"));
    connect(ok, &QPushButton::clicked, this, &TImpostaMCAForm::cxButtonOKClick);
    connect(annulla, &QPushButton::clicked, this, &TImpostaMCAForm::cxButtonANNULLAClick);
    // Inside the wizard the form shows no OK or Annulla of its own.
    pulsanti->setVisible(!lCallFromWizard);
    layout->addWidget(pulsanti);
    aggiornaAreaEsterna();
}

// The data source must have a dataset for as long as the form is in use, because the result is
// dereferenced without a test.
ClientDataSet &TImpostaMCAForm::immobili() const
{
    return *m_immobili->dataSet();
}

// Shows the external area group when the external surface is calculated by price, or in every case
// inside the wizard. Of its two values only the one belonging to the chosen mode appears: 0 the
// incidence, 1 the average price. A missing mode counts as 0, and another number hides both.
void TImpostaMCAForm::aggiornaAreaEsterna()
{
    const ClientDataSet &im = immobili();
    const Field *tipo = im.findField(QStringLiteral("TIPOCALCOLOSUPEXT"));
    m_areaEsterna->setVisible(
        lCallFromWizard || (tipo && CalcoloPrezzoMCADaCodice(tipo->asString()) == CalcoloPrezzoMCA::Prezzo));
    const Field *modo = im.findField(QStringLiteral("TIPODETRAZIONESUPEXT"));
    const int n = modo ? modo->asString().toInt() : 0;
    if (auto *f = qobject_cast<QFormLayout *>(m_areaEsterna->layout())) {
        f->setRowVisible(m_incidenza, n == 0);
        f->setRowVisible(m_prezzo, n == 1);
    }
}

void TImpostaMCAForm::Appendi(int nTipo)
{
    const QString cMessaggio = AppendiCaratteristica(ClientDataSetCARATTERISTICHE, nTipo);
    if (!cMessaggio.isEmpty())
        MessaggioInformazione(cMessaggio);
}

void TImpostaMCAForm::Elimina()
{
    ClientDataSet &l = ClientDataSetCARATTERISTICHE;
    // On an empty list the question is not asked. The answer defaults to No. Deleting touches only
    // the working list; the property's field becomes excluded when the list is saved.
    if (l.isEmpty()
        || !ConfermaSiNo(QStringLiteral("Eliminare la caratteristica \"")
                + l.fieldByName(QStringLiteral("DESCRIZIONE")).asString() + QStringLiteral("\"?"),
            MessageButton::No))
        return;
    l.remove();
}

void TImpostaMCAForm::Sposta(bool lSu)
{
    ClientDataSet &l = ClientDataSetCARATTERISTICHE;
    if (l.isEmpty())
        return;
    // A label or type still being edited is posted first, so the move works on a finished record.
    PostSeInModifica(l);
    SpostaRecord(l, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), 0);
    // The change log is folded in because the list is a working copy: its content reaches the
    // property through SalvaCaratteristicheMCA, not through logged changes.
    l.mergeChangeLog();
}

// The order matters: the open row is posted so that its last edit is included, then the list is
// written to the property, and only then does the optional check run, so that it can see the new
// types. If the check refuses, the form stays open with the property still in edit, and the user
// can correct the list or cancel. lResult is set only after the final post.
void TImpostaMCAForm::cxButtonOKClick()
{
    PostSeInModifica(ClientDataSetCARATTERISTICHE);
    SalvaCaratteristicheMCA(immobili(), ClientDataSetCARATTERISTICHE);
    if (m_servizi.VerificaSistemaDiStima && !m_servizi.VerificaSistemaDiStima())
        return;
    PostSeInModifica(immobili());
    lResult = true;
    accept();
}

void TImpostaMCAForm::cxButtonANNULLAClick()
{
    ClientDataSet &im = immobili();
    // Drops the property's pending edit, including what an OK refused by the check had already
    // written. Without an open edit there is nothing to undo.
    if (im.state() == DataSetState::Edit || im.state() == DataSetState::Insert)
        im.cancel();
    reject();
}

// Runs the form modally and reports whether the settings were confirmed. The result comes from
// lResult, which cxButtonOKClick sets once the check has passed and the property is posted.
bool ImpostaCaratteristicheMCA(DataSource *immobili, TImpostaMCAForm::Servizi servizi)
{
    TImpostaMCAForm form(immobili, std::move(servizi));
    form.exec();
    return form.lResult;
}

/*
 * Fills the comparables of a property in two ways: it works out one comparable's price, from a
 * sale price or from an asking price times a coefficient, or it replaces the property's
 * comparables with rows picked from another saved document. For the second,
 * CopiaComparabiliDaPratica opens the other document into a folder, ComparabiliSorgente reads its
 * tables, TCopiaComparabiliForm collects the picked ids and copia writes the rows and their
 * attachments. Cancelling either dialog writes nothing. The opened folder is deleted at the end,
 * also when the copy failed.
 */
#include "valuation/comparabilialtrapratica.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"
#include "store/routfile.h"
#include "valuation/allegaticomparabili.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

namespace {

const QString cId = QStringLiteral("IDUNICO");
const QString cImmobile = QStringLiteral("IDIMMOBILE");
// A bit of METODOLOGIA, tested with &, so it can be set together with other bits.
constexpr int nMetodoMCA = 2;
constexpr int RuoloId = Qt::UserRole + 1;
// This role holds the choice itself; the check box of the row only displays it.
constexpr int RuoloScelto = Qt::UserRole + 2;

// The range starts at 0, so no negative amount can be entered, and a value set from the table is
// rounded to nDecimali and brought within the limits.
QDoubleSpinBox *importo(QWidget *parent, int nDecimali, double nMassimo)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    s->setDecimals(nDecimali);
    s->setRange(0, nMassimo);
    s->setGroupSeparatorShown(true);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QString importoTesto(double v, int nDecimali)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(v, 'f', nDecimali);
}

// "OK" and "Annulla" at the bottom right; "Annulla" rejects.
QPushButton *pulsantiOkAnnulla(QDialog &d, QVBoxLayout &layout)
{
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), &d);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), &d);
    pulsanti->addWidget(ok);
    pulsanti->addWidget(annulla);
    layout.addLayout(pulsanti);
    QObject::connect(annulla, &QPushButton::clicked, &d, &QDialog::reject);
    // OK is returned unconnected, because each dialog has to store or check its data before it
    // accepts.
    return ok;
}

} // namespace

// ---------------------------------------------------------------- aligned price

TCalcolaPrezzoAllineatoForm::TCalcolaPrezzoAllineatoForm(ClientDataSet &mca, QWidget *parent)
    : QDialog(parent)
    , m_mca(mca)
{
    setWindowTitle(QStringLiteral("Calcola prezzo allineato"));
    auto *layout = new QVBoxLayout(this);
    cxCheckBoxOFFERTA
        = new QCheckBox(QStringLiteral("Prezzo del comparabile ricavato da offerta (asking price)"), this);
    cxCheckBoxOFFERTA->setObjectName(QStringLiteral("cxCheckBoxOFFERTA"));
    layout->addWidget(cxCheckBoxOFFERTA);
    auto *form = new QFormLayout;
    cxDBCurrencyEditPREZZO = importo(this, 2, 1e13);
    cxDBCurrencyEditPREZZOOFFERTA = importo(this, 2, 1e13);
    // Four decimals and a maximum of 1: the coefficient can lower the asking price or leave it as
    // it is, but not raise it.
    cxDBCurrencyEditRAPPORTOSTRUMENTALE = importo(this, 4, 1);
    cxDBCurrencyEditRAPPORTOSTRUMENTALE->setSingleStep(0.01);
    form->addRow(QStringLiteral("Prezzo di vendita, Euro:"), cxDBCurrencyEditPREZZO);
    auto *etichetta
        = new QLabel(QStringLiteral("Prezzo del comparabile (ricavato da offerta, asking price), Euro:"), this);
    etichetta->setWordWrap(true);
    form->addRow(etichetta, cxDBCurrencyEditPREZZOOFFERTA);
    form->addRow(QStringLiteral("Coefficiente di allineamento (0..1):"), cxDBCurrencyEditRAPPORTOSTRUMENTALE);
    layout->addLayout(form);
    cxButtonOK = pulsantiOkAnnulla(*this, *layout);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(cxCheckBoxOFFERTA, &QCheckBox::clicked, this, [this] { cxCheckBoxOFFERTAClick(); });

    cxDBCurrencyEditPREZZO->setValue(NumeroOZero(mca, "PREZZO"));
    cxDBCurrencyEditPREZZOOFFERTA->setValue(NumeroOZero(mca, "PREZZOOFFERTA"));
    cxDBCurrencyEditRAPPORTOSTRUMENTALE->setValue(std::clamp(NumeroOZero(mca, "RAPPORTOSTRUMENTALE"), 0.0, 1.0));
    // Whether the price came from an offer is not stored on its own; it is inferred from both
    // values being above 0, which is why cxButtonOKClick writes zeros when the box is not ticked.
    cxCheckBoxOFFERTA->setChecked(NumeroOZero(mca, "PREZZOOFFERTA") > 0 && NumeroOZero(mca, "RAPPORTOSTRUMENTALE") > 0);
    // setChecked does not emit clicked, so the handler is called by hand to enable the right
    // fields at opening.
    cxCheckBoxOFFERTAClick();
}

// Either the sale price or the pair of offer fields can be edited, matching the one source that
// cxButtonOKClick reads.
void TCalcolaPrezzoAllineatoForm::cxCheckBoxOFFERTAClick()
{
    const bool lOfferta = cxCheckBoxOFFERTA->isChecked();
    cxDBCurrencyEditPREZZOOFFERTA->setEnabled(lOfferta);
    cxDBCurrencyEditRAPPORTOSTRUMENTALE->setEnabled(lOfferta);
    cxDBCurrencyEditPREZZO->setEnabled(!lOfferta);
}

void TCalcolaPrezzoAllineatoForm::cxButtonOKClick()
{
    const double nOfferta = cxCheckBoxOFFERTA->isChecked() ? cxDBCurrencyEditPREZZOOFFERTA->value() : 0.0;
    const double nRapporto = cxCheckBoxOFFERTA->isChecked() ? cxDBCurrencyEditRAPPORTOSTRUMENTALE->value() : 0.0;
    // An asking price of 200000 with coefficient 0.9 gives 180000. If either is 0 the result is 0,
    // which the caller takes as no price to write.
    nResult = cxCheckBoxOFFERTA->isChecked() ? (nOfferta > 0 && nRapporto > 0 ? nOfferta * nRapporto : 0.0)
                                             : cxDBCurrencyEditPREZZO->value();
    // A row already in edit or insert is left in that state, so changes pending on it are posted
    // together with these.
    if (m_mca.state() == DataSetState::Browse)
        m_mca.edit();
    // Only the two offer fields are written here; PREZZO is left to
    // CalcolaPrezzoAllineatoComparabile, which sets it after the dialog has closed.
    m_mca.fieldByName(QStringLiteral("PREZZOOFFERTA")).setAsFloat(nOfferta);
    m_mca.fieldByName(QStringLiteral("RAPPORTOSTRUMENTALE")).setAsFloat(nRapporto);
    m_mca.post();
    accept();
}

// Returns the new price, or 0 when there is no current comparable, the dialog was cancelled or no
// price resulted; in these cases PREZZO keeps its value. After an OK with result 0 the offer
// fields have still been posted.
double CalcolaPrezzoAllineatoComparabile(ClientDataSet &mca, QWidget *parent)
{
    if (!mca.isActive() || mca.isEmpty())
        return 0;
    TCalcolaPrezzoAllineatoForm form(mca, parent);
    form.nResult = 0;
    ModalRunner::exec(form);
    if (form.nResult > 0) {
        if (mca.state() == DataSetState::Browse)
            mca.edit();
        mca.fieldByName(QStringLiteral("PREZZO")).setAsFloat(form.nResult);
        mca.post();
    }
    return form.nResult;
}

// ---------------------------------------------------------------- comparables of another document

struct ComparabiliSorgente::Tabelle {
    QString cCartella;
    ClientDataSet dati, immobili, mca;
};

// Loads the three tables from the folder of an opened document. A table that fails to load throws,
// with its name in the message, so a constructed object has all three loaded.
ComparabiliSorgente::ComparabiliSorgente(const QString &cCartella)
    : m(std::make_unique<Tabelle>())
{
    m->cCartella = cCartella;
    const auto carica = [&](ClientDataSet &t, const char *nome) {
        const QString cFile = QDir(cCartella).filePath(QString::fromLatin1(nome) + QStringLiteral(".XML"));
        try {
            t.loadFromFile(cFile);
        } catch (const std::exception &e) {
            throw ValtorError(QStringLiteral("La tabella \"%1\" della pratica selezionata non è leggibile: %2")
                                  .arg(QString::fromLatin1(nome), QString::fromUtf8(e.what())));
        }
    };
    carica(m->dati, "DATI");
    carica(m->immobili, "IMMOBILI");
    carica(m->mca, "MCA");
    // elenco finds each comparable's property by IDUNICO, and copiaRighe does the same for a
    // picked subject.
    m->immobili.addIndex(QStringLiteral("PrimaryIndex"), cId, IndexOption::Unique);
    m->immobili.setIndexName(QStringLiteral("PrimaryIndex"));
    // IDIMMOBILE leads the key, so the comparables of one property are adjacent; elenco depends on
    // this to group them in a single pass.
    m->mca.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"), IndexOption::Unique);
    m->mca.setIndexName(QStringLiteral("PrimaryIndex"));
}

ComparabiliSorgente::~ComparabiliSorgente() = default;

bool ComparabiliSorgente::lMCA() const
{
    m->dati.first();
    // METODOLOGIA 3 has the bit set (3 & 2 is 2), while 5 does not (5 & 2 is 0). An empty DATI
    // table counts as not set.
    return !m->dati.eof() && (m->dati.fieldByName(QStringLiteral("METODOLOGIA")).asInteger() & nMetodoMCA) != 0;
}

QList<ImmobileSorgente> ComparabiliSorgente::elenco() const
{
    QList<ImmobileSorgente> l;
    ClientDataSet &mca = m->mca;
    ClientDataSet &immobili = m->immobili;
    const int nDecimali = mca.fieldByName(QStringLiteral("PREZZO")).size();
    for (mca.first(); !mca.eof(); mca.next()) {
        const qint64 nImmobile = mca.fieldByName(cImmobile).asLargeInt();
        // A comparable whose property is not in IMMOBILI is skipped. Otherwise the cursor now
        // stands on that property, and the type, the address text and the subject's value below
        // are read from it.
        if (!immobili.locate(cId, {nImmobile}))
            continue;
        // A new group starts when the property id changes: rows with ids 4, 4, 7 give two groups,
        // of two and one comparables. A property without comparables gets no group.
        if (l.isEmpty() || l.last().nIdUnico != nImmobile) {
            ImmobileSorgente i;
            i.nIdUnico = nImmobile;
            i.lFabbricato = immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1;
            i.cTesto = TestoUbicazione(immobili);
            l << i;
        }
        ComparabileSorgente c;
        c.nIdUnico = mca.fieldByName(cId).asLargeInt();
        c.nIdImmobile = nImmobile;
        c.lSubject = mca.fieldByName(QStringLiteral("SUBJECT")).asInteger() != 0;
        const QDate data = mca.fieldByName(QStringLiteral("DATA")).asDate();
        // The subject is the property being valued, so its estimated total is shown in place of a
        // price; copiaRighe takes the same figure when the subject is picked.
        const QString cImporto = c.lSubject ? importoTesto(NumeroOZero(immobili, "VALORESTIMATOTOT"),
                                     immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")).size())
                                            : importoTesto(NumeroOZero(mca, "PREZZO"), nDecimali);
        c.cTesto = mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString() + QStringLiteral(", data del contratto ")
            + (data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + QStringLiteral(", € ")
            + cImporto;
        l.last().comparabili << c;
    }
    return l;
}

int ComparabiliSorgente::copia(
    ClientDataSet &mca, qint64 nIdImmobile, const QList<qint64> &scelti, const QString &cArchivio) const
{
    // This check has to come before anything else: copiaRighe starts by removing the present
    // comparables, so an empty choice would otherwise wipe them out.
    if (scelti.isEmpty())
        return 0;
    // A pending edit is posted before the snapshot, so that a rollback brings it back too.
    PostSeInModifica(mca);
    // Whole or nothing: a row or a file that fails leaves the comparables and the folder as they were.
    const RowsSnapshot prima = mca.snapshotRows();
    QStringList scritti;
    try {
        return copiaRighe(mca, nIdImmobile, scelti, cArchivio, scritti);
    } catch (...) {
        // scritti is filled by copiaRighe as it goes, so after a failure it names the files copied
        // for the earlier rows.
        for (const QString &cFile : std::as_const(scritti))
            QFile::remove(cFile);
        mca.restoreRows(prima);
        throw;
    }
}

// Removes the property's comparables except its subject row, then adds the picks in the order
// given. It undoes nothing itself when something throws; copia does that.
int ComparabiliSorgente::copiaRighe(ClientDataSet &mca, qint64 nIdImmobile, const QList<qint64> &scelti,
    const QString &cArchivio, QStringList &scritti) const
{
    ClientDataSet a;
    a.cloneCursor(mca);
    // Without index, range and filter the clone visits all the rows, and changing IDIMMOBILE or
    // ORDINE cannot shift its position.
    a.setIndexName(QString());
    a.cancelRange();
    a.setFiltered(false);
    for (a.first(); !a.eof();) {
        if (a.fieldByName(cImmobile).asLargeInt() == nIdImmobile
            && a.fieldByName(QStringLiteral("SUBJECT")).asInteger() == 0)
            a.remove();
        else
            a.next();
    }
    ClientDataSet da;
    da.cloneCursor(m->mca);
    da.setIndexName(QString());
    int nCopiati = 0;
    for (qint64 nScelto : scelti) {
        if (!da.locate(cId, {nScelto}))
            continue;
        // The number grows only for rows that are found: with picks 12, 99, 15 and no row 99, the
        // copies are COMPARABLE 1 and COMPARABLE 2, with ORDINE 1 and 2.
        const int n = ++nCopiati;
        CopiaCampiRecord(da, a, true, false);
        // The copied fields still carry the source's property, order and description, so they are
        // overwritten before the post.
        a.fieldByName(cImmobile).setAsInteger(nIdImmobile);
        a.fieldByName(QStringLiteral("ORDINE")).setAsInteger(n);
        a.fieldByName(QStringLiteral("INCLUDI")).setAsBoolean(true);
        a.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("COMPARABLE %1").arg(n));
        // A picked subject turns into an ordinary comparable: its price becomes the estimated
        // total of its source property, or 0 if that property is not found, and the SUBJECT mark
        // is cleared below.
        if (da.fieldByName(QStringLiteral("SUBJECT")).asInteger() != 0) {
            const bool lTrovato = m->immobili.locate(cId, {da.fieldByName(cImmobile).asLargeInt()});
            a.fieldByName(QStringLiteral("PREZZO"))
                .setAsFloat(lTrovato ? NumeroOZero(m->immobili, "VALORESTIMATOTOT") : 0.0);
        }
        a.fieldByName(QStringLiteral("SUBJECT")).setAsInteger(0);
        a.post();
        // The attachments follow the post because they are copied under the IDUNICO of the new
        // row. With an empty cArchivio only the rows are copied.
        if (!cArchivio.isEmpty())
            scritti << CopiaFileAllegatiMCA(m->cCartella, nScelto, cArchivio, a.fieldByName(cId).asLargeInt(),
                a.fieldByName(QStringLiteral("ALLEGATI")).asString());
    }
    mca.first();
    return nCopiati;
}

TCopiaComparabiliForm::TCopiaComparabiliForm(const ComparabiliSorgente &sorgente, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Copia comparabili da altra pratica di Valtor"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    cxTreeListCOMPARABILI = new QTreeWidget(this);
    cxTreeListCOMPARABILI->setObjectName(QStringLiteral("cxTreeListCOMPARABILI"));
    cxTreeListCOMPARABILI->setHeaderHidden(true);
    // Together with expandAll below this keeps the tree fully open, so it reads as a list with
    // headings.
    cxTreeListCOMPARABILI->setItemsExpandable(false);
    cxTreeListCOMPARABILI->setRootIsDecorated(false);
    layout->addWidget(cxTreeListCOMPARABILI, 1);
    for (const ImmobileSorgente &i : sorgente.elenco()) {
        auto *nodo = new QTreeWidgetItem(cxTreeListCOMPARABILI, {i.cTesto});
        // Property rows carry the negated id, which keeps them apart from the comparables'
        // positive ids; having no parent, they cannot be chosen.
        nodo->setData(0, RuoloId, -i.nIdUnico);
        QFont f = nodo->font(0);
        f.setBold(true);
        f.setUnderline(true);
        nodo->setFont(0, f);
        for (const ComparabileSorgente &c : i.comparabili) {
            auto *figlio = new QTreeWidgetItem(nodo, {c.cTesto});
            figlio->setData(0, RuoloId, c.nIdUnico);
            figlio->setData(0, RuoloScelto, false);
            figlio->setCheckState(0, Qt::Unchecked);
            if (c.lSubject) {
                QFont b = figlio->font(0);
                b.setBold(true);
                figlio->setFont(0, b);
            }
        }
    }
    cxTreeListCOMPARABILI->expandAll();
    connect(
        cxTreeListCOMPARABILI, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *nodo) { cambiaScelta(nodo); });
    cxButtonOK = pulsantiOkAnnulla(*this, *layout);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
}

void TCopiaComparabiliForm::cambiaScelta(QTreeWidgetItem *nodo)
{
    if (!nodo || !nodo->parent())
        return;
    // The new state comes from the role, not from the check box: Qt may already have flipped the
    // box when the click landed on it, and reading it here would turn the choice back.
    const bool lScelto = !nodo->data(0, RuoloScelto).toBool();
    nodo->setData(0, RuoloScelto, lScelto);
    nodo->setCheckState(0, lScelto ? Qt::Checked : Qt::Unchecked);
}

// The ids come in tree order, whatever the order of the clicks, and this decides the numbering of
// the copied comparables.
QList<qint64> TCopiaComparabiliForm::scelti() const
{
    QList<qint64> l;
    for (int i = 0; i < cxTreeListCOMPARABILI->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *nodo = cxTreeListCOMPARABILI->topLevelItem(i);
        for (int j = 0; j < nodo->childCount(); ++j) {
            if (nodo->child(j)->data(0, RuoloScelto).toBool())
                l << nodo->child(j)->data(0, RuoloId).toLongLong();
        }
    }
    return l;
}

void TCopiaComparabiliForm::cxButtonOKClick()
{
    if (scelti().isEmpty()) {
        MessaggioInformazione(QStringLiteral("Selezionare uno o più comparabili da importare"));
        return;
    }
    accept();
}

// Returns true only when at least one comparable was copied. Errors raised while opening, reading
// or copying are shown here as a message and do not reach the caller.
bool CopiaComparabiliDaPratica(DocumentoPratica &d, qint64 nIdImmobile,
    const std::function<void(bool)> &eventiComparabili, const std::function<void()> &ricalcola, QWidget *parent)
{
    const Configurazione &config = d.ambiente().configurazione;
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Copia comparabili da altra pratica"),
        QDir(config.cDataPath).exists() ? config.cDataPath : QString(),
        QStringLiteral("Stima immobiliare (*.RI3 *.ri3)"));
    if (cFile.isEmpty())
        return false;
    // The canonical path also recognises the same file reached through another spelling or a
    // symbolic link. It is empty for a file that does not exist, so an empty one is not compared,
    // as two empty paths would look equal.
    const QString cCanonico = QFileInfo(cFile).canonicalFilePath();
    if (cFile == d.cNomeFilePraticaQV
        || (!cCanonico.isEmpty() && cCanonico == QFileInfo(d.cNomeFilePraticaQV).canonicalFilePath())) {
        MessaggioInformazione(QStringLiteral("Selezionare una pratica differente da quella attualmente in uso"));
        return false;
    }
    // Declared outside the try block so that the folder can be removed after an exception as well;
    // it stays empty if opening the document failed.
    QString cArchivioSRC;
    int nCopiati = 0;
    try {
        cArchivioSRC = ApriDocumento(cFile, false, config);
        // Lives inside the try block, so its tables are released before the folder is deleted.
        const ComparabiliSorgente sorgente(cArchivioSRC);
        if (!sorgente.lMCA()) {
            MessaggioInformazione(QStringLiteral("La metodologia di stima della pratica selezionata non prevede il "
                                                 "market comparison approach (MCA)"));
        } else {
            TCopiaComparabiliForm form(sorgente, parent);
            if (ModalRunner::exec(form) == QDialog::Accepted) {
                // The handlers are off while rows are removed and added, so they do not run on a
                // half-replaced set. They are switched on again on both paths, after success and
                // before the exception goes on.
                if (eventiComparabili)
                    eventiComparabili(false);
                try {
                    // If the copy throws, nCopiati stays 0 and the function returns false, in line
                    // with the rows having been restored.
                    nCopiati = sorgente.copia(d.ClientDataSetMCA, nIdImmobile, form.scelti(), d.cArchivioPath);
                } catch (...) {
                    if (eventiComparabili)
                        eventiComparabili(true);
                    throw;
                }
                if (eventiComparabili)
                    eventiComparabili(true);
                // The recalculation runs once, with the handlers attached again and the complete
                // set of comparables in place.
                if (nCopiati > 0 && ricalcola)
                    ricalcola();
            }
        }
    } catch (const std::exception &e) {
        MessaggioErrore(QStringLiteral("Impossibile copiare i comparabili da \"%1\": %2")
                            .arg(QDir::toNativeSeparators(cFile), QString::fromUtf8(e.what())));
    }
    if (!cArchivioSRC.isEmpty())
        EliminaCartella(cArchivioSRC, config);
    return nCopiati > 0;
}

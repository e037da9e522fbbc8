/*
 * Edits who owns which share of a property, and changes right, age, share and land data on many
 * rows at once. In the first path QuoteIniziali turns the stored text into rows, the dialog lets
 * the user change them, and ConfermaQuote turns them back into text and checks that they add up to
 * the whole. In the second a dialog gathers the ticked values into one ValoriGruppo, which is
 * applied to document rows by id or to visura rows by number. Both write through scriviValori, but
 * just the document path recomputes the cadastral value.
 */
#include "quotediritti.h"

#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "platform/core/clock.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "tabellevalutazione.h"
#include "valorecatastale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The connection goes through the virtual accept, so a dialog that overrides it, as
// TModificaQuoteForm does, gets its own check run on OK.
QDialogButtonBox *pulsantiOkAnnulla(QDialog &d)
{
    auto *p = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    p->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    p->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(p, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(p, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return p;
}

// Makes the stored capitals readable: "NUDA PROPRIETA'" becomes "nuda proprietà" and "SERVITU'"
// becomes "servitù". The lower-casing comes first because the replacements look for small letters.
QString dirittoNelTesto(const QString &cDiritto)
{
    if (cDiritto.isEmpty())
        return QStringLiteral("piena proprietà");
    return cDiritto.toLower()
        .replace(QStringLiteral("a'"), QStringLiteral("à"))
        .replace(QStringLiteral("u'"), QStringLiteral("ù"));
}

// The values of a row of either mode.
void scriviValori(ClientDataSet &ds, const ValoriGruppo &v, bool lVisura)
{
    // A value that is not set leaves its field as it was; the same holds for those below.
    if (v.cDiritto)
        ds.fieldByName(QStringLiteral("DIRITTO")).setAsString(*v.cDiritto);
    // The age arrives as typed text; if it is not a number the row keeps its age.
    if (v.cEta && IsNumero(*v.cEta, false))
        ds.fieldByName(QStringLiteral("ETA")).setAsInteger(InteroDaTestoTollerante(*v.cEta));
    if (v.quota) {
        ds.fieldByName(QStringLiteral("DIVENDO")).setAsInteger(v.quota->first);
        ds.fieldByName(QStringLiteral("DIVORE")).setAsInteger(v.quota->second);
        // The visura rows may also carry the share as text, such as "1/2", which has to agree with
        // the two numbers.
        if (lVisura)
            if (Field *q = ds.findField(QStringLiteral("QUOTA")))
                q->setAsString(QStringLiteral("%1/%2").arg(v.quota->first).arg(v.quota->second));
    }
    // Quality and value per square metre apply to land; other rows in the same group skip them
    // without notice.
    if (ds.fieldByName(QStringLiteral("CATASTO")).asString() == QLatin1String("CT")) {
        if (v.cQualita)
            ds.fieldByName(QStringLiteral("UBICAZIONE")).setAsString(*v.cQualita);
        if (v.nValoreMq)
            ds.fieldByName(QStringLiteral("VALORESTIMATOUNITERRENO")).setAsFloat(*v.nValoreMq);
    }
}

} // namespace

// Counts completed years, taking one off when the birthday is still to come in the year of the
// estimate. Someone born on 15/06/1950 is 69 on 14/06/2020 and 70 the day after. A birth date in a
// later year than the estimate gives a negative number.
int EtaAllaData(const QDate &dNascita, const QDate &dStima)
{
    int n = dStima.year() - dNascita.year();
    if (dStima.month() < dNascita.month() || (dStima.month() == dNascita.month() && dStima.day() < dNascita.day()))
        --n;
    return n;
}

// These spellings are stored in the shares text and compared letter by letter in ConfermaQuote, so
// changing one breaks the match with saved data. Full ownership must stay first, because the
// shares dialog falls back to index 0.
const QStringList &DirittiQuote()
{
    static const QStringList diritti {QStringLiteral("PIENA PROPRIETA'"), QStringLiteral("NUDA PROPRIETA'"),
        QStringLiteral("USUFRUTTO"), QStringLiteral("PROPRIETA' SUPERFICIARIA"),
        QStringLiteral("PROPRIETA' PER L'AREA"), QStringLiteral("NUDA PROPRIETA' SUPERFICIARIA"),
        QStringLiteral("NUDA PROPRIETA' PER L'AREA"), QStringLiteral("ABITAZIONE"),
        QStringLiteral("ABITAZIONE SU PROPRIETA' SUPERFICIARIA"), QStringLiteral("DIRITTO DEL CONCEDENTE"),
        QStringLiteral("DIRITTO DELL'ENFITEUTA"), QStringLiteral("SUPERFICIE"), QStringLiteral("USO"),
        QStringLiteral("USO SU PROPRIETA' SUPERFICIARIA"), QStringLiteral("USUFRUTTO SU PROPRIETA' SUPERFICIARIA"),
        QStringLiteral("USUFRUTTO SU PROPRIETA' PER L'AREA"), QStringLiteral("SERVITU'"),
        QStringLiteral("ONERI REALI")};
    return diritti;
}

// Makes one row for each subject, then lays the stored shares over them. Stored lines whose id
// matches no subject are dropped; if an id appears twice the later line wins.
std::vector<QuotaSoggetto> QuoteIniziali(const ClientDataSet &soggetti, const QString &cQuote)
{
    // The walk uses a cursor of its own, so the caller's current row does not move; the cast is
    // there because cloneCursor takes a non-const dataset.
    ClientDataSet s;
    s.cloneCursor(const_cast<ClientDataSet &>(soggetti));
    const int n = s.recordCount();
    std::vector<QuotaSoggetto> righe;
    for (s.first(); !s.eof(); s.next()) {
        QuotaSoggetto q;
        q.nIdSoggetto = s.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        QString cNome = s.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString() + u' '
            + s.fieldByName(QStringLiteral("NOME")).asString();
        // Tabs and line breaks become spaces, which keeps the name on one line in the grid and in
        // the description.
        q.cSoggetto = cNome.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
        q.cDiritto = QStringLiteral("PIENA PROPRIETA'");
        // With nothing stored, the subjects share equally, so three get 1/3 each. With stored
        // shares a subject starts at 0/1, and one added since then stays there until the user
        // gives it a share.
        q.nDivendo = cQuote.isEmpty() ? 1 : 0;
        q.nDivore = cQuote.isEmpty() ? std::max(n, 1) : 1;
        righe.push_back(q);
    }
    for (const QString &riga : cQuote.split(kCrLf, Qt::SkipEmptyParts)) {
        // A line holds id, dividend, divisor and right, separated by tabs. An empty right is
        // skipped by the split and leaves three parts, so the row keeps full ownership.
        const QStringList parti = riga.split(u'\t', Qt::SkipEmptyParts);
        if (parti.size() < 3)
            continue;
        for (QuotaSoggetto &q : righe) {
            if (q.nIdSoggetto != parti.at(0).toLongLong())
                continue;
            q.nDivendo = int(InteroDaTestoTollerante(parti.at(1)));
            q.nDivore = int(InteroDaTestoTollerante(parti.at(2)));
            if (parti.size() == 4)
                q.cDiritto = parti.at(3);
        }
    }
    // Stable, so subjects with the same name stay in dataset order. The rows are confirmed and
    // stored in this order.
    std::stable_sort(righe.begin(), righe.end(),
        [](const QuotaSoggetto &a, const QuotaSoggetto &b) { return a.cSoggetto < b.cSoggetto; });
    return righe;
}

// Builds both texts in one pass while adding up the shares by right: F for full ownership, B for
// bare ownership, U for usufruct. The texts are filled in before the check, so they are ready even
// when the result is a question and the user chooses to go on.
EsitoQuote ConfermaQuote(const std::vector<QuotaSoggetto> &righe)
{
    EsitoQuote e;
    QStringList quote;
    QStringList testo;
    double F = 0, B = 0, U = 0;
    bool lUguali = true;
    bool lSpeciale = false;
    bool lNudaOUsufrutto = false;
    std::optional<double> precedente;
    for (const QuotaSoggetto &q : righe) {
        // Each row is stored, even one with dividend 0, but the readable text names just the
        // holders of a positive share.
        quote << QStringLiteral("%1\t%2\t%3\t%4").arg(q.nIdSoggetto).arg(q.nDivendo).arg(q.nDivore).arg(q.cDiritto);
        if (q.nDivendo > 0)
            testo << q.cSoggetto + QStringLiteral(" (%1/%2 ").arg(q.nDivendo).arg(q.nDivore)
                    + dirittoNelTesto(q.cDiritto) + u')';
        // A divisor of 0 counts as no share instead of dividing by it.
        const double v = q.nDivore > 0 ? double(q.nDivendo) / q.nDivore : 0;
        if (q.cDiritto.isEmpty() || q.cDiritto == QLatin1String("PIENA PROPRIETA'")) {
            F += v;
            // Each full share is compared with the one before it; the tolerance lets 1/2 and 2/4
            // count as equal despite floating-point rounding.
            if (precedente && std::abs(*precedente - v) > 1e-12)
                lUguali = false;
            precedente = v;
        } else if (q.cDiritto == QLatin1String("NUDA PROPRIETA'")) {
            B += v;
            lNudaOUsufrutto = true;
        } else if (q.cDiritto == QLatin1String("USUFRUTTO")) {
            U += v;
            lNudaOUsufrutto = true;
        } else {
            // Other rights cannot be added up with the three above.
            lSpeciale = true;
        }
    }
    e.cQuote = quote.join(kCrLf);
    e.cQuoteTesto = testo.join(QStringLiteral("; "));
    // One row with such a right is enough to accept the shares without a sum check, whatever its
    // dividend; the stored text is kept.
    if (lSpeciale) {
        e.lIntero = true;
        return e;
    }
    const bool lSoloPieneUguali = lUguali && !lNudaOUsufrutto;
    // Bare ownership and usufruct are two halves of the same share, so they must match and count
    // once. Full 1/2, bare 1/2 and usufruct 1/2 give (0.5 + 0.5) / 2 + 0.5 = 1. Rounding to four
    // decimals lets sums of thirds pass, while three shares of 3333/10000 give 0.9999 and do not.
    if (Arrotonda(B, 4) == Arrotonda(U, 4) && Arrotonda((B + U) / 2 + F, 4) == 1) {
        // Equal full shares are stored as an empty text, which QuoteIniziali reads back as 1/n
        // each. They therefore adapt when subjects are added or removed.
        if (lSoloPieneUguali)
            e.cQuote.clear();
        e.lIntero = true;
        return e;
    }
    QString somme;
    if (F > 0)
        somme += QStringLiteral("Piena proprietà = ") + FrazioneDaDecimale(F) + kCrLf;
    if (B > 0)
        somme += QStringLiteral("Nuda proprietà = ") + FrazioneDaDecimale(B) + kCrLf;
    if (U > 0)
        somme += QStringLiteral("Usufrutto = ") + FrazioneDaDecimale(U) + kCrLf;
    // Asks instead of refusing; lIntero is not set here, which is what makes the dialog show the
    // question.
    e.cDomanda = QStringLiteral("Le quote inserite non corrispondono all'intero:") + kCrLf + kCrLf + somme + kCrLf
        + QStringLiteral("Si desidera proseguire?");
    return e;
}

// Applies the values to the rows with the given ids, posting them one at a time.
void ModificaGruppoDocumento(
    ClientDataSet &ds, const QList<qint64> &ids, const ValoriGruppo &valori, const QString &cSystemPath)
{
    ClientDataSet righe;
    righe.cloneCursor(ds);
    // The clone drops the range and the filter, so an id can be found even when the current view
    // of ds does not show its row.
    righe.cancelRange();
    righe.setFiltered(false);
    // Quality and value per square metre do not enter the cadastral value, so a change to them
    // alone leaves it untouched.
    const bool lRicalcola = valori.cDiritto || valori.cEta || valori.quota;
    for (qint64 nId : ids) {
        if (!righe.locate(QStringLiteral("IDUNICO"), {nId}))
            continue;
        righe.edit();
        // Must come before the recalculation, which reads right, share and age back from the
        // record.
        scriviValori(righe, valori, false);
        if (lRicalcola) {
            // The right is valued as the row automation values it.
            const QString cTipo = DirittoValoreCatastale(righe.fieldByName(QStringLiteral("DIRITTO")).asString());
            const bool lFabbricato = righe.fieldByName(QStringLiteral("CATASTO")).asString() == QLatin1String("CF");
            // A right that DirittoValoreCatastale gives no type for gets the value 0. Rows outside
            // CF are computed under the fixed category "TERRENI" instead of their own.
            righe.fieldByName(QStringLiteral("VALORECATASTALE"))
                .setAsFloat(cTipo.isEmpty() ? 0
                                            : CalcolaValoreCatastale(cSystemPath,
                                                lFabbricato ? righe.fieldByName(QStringLiteral("CATEGORIA")).asString()
                                                            : QStringLiteral("TERRENI"),
                                                int(righe.fieldByName(QStringLiteral("DIVENDO")).asInteger()),
                                                righe.fieldByName(QStringLiteral("RENDITA")).asFloat(),
                                                int(righe.fieldByName(QStringLiteral("DIVORE")).asInteger()), cTipo,
                                                int(righe.fieldByName(QStringLiteral("ETA")).asInteger())));
        }
        righe.post();
    }
}

// Works on the rows whose PROG lies from nDa to nA, both included; when nDa is greater than nA no
// row qualifies. The clone keeps the caller's cursor in place.
void ModificaGruppoVisura(ClientDataSet &visura, int nDa, int nA, const ValoriGruppo &valori)
{
    ClientDataSet righe;
    righe.cloneCursor(visura);
    for (righe.first(); !righe.eof(); righe.next()) {
        const int nProg = int(righe.fieldByName(QStringLiteral("PROG")).asInteger());
        if (nProg < nDa || nProg > nA)
            continue;
        righe.edit();
        scriviValori(righe, valori, true);
        // A row changed here is also marked for import, where the dataset has that field.
        if (Field *f = righe.findField(QStringLiteral("IMPORT")))
            f->setAsBoolean(true);
        righe.post();
    }
}

TCalcolaEtaForm::TCalcolaEtaForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calcola età usufruttuario"));
    auto *corpo = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cxDateEditDATA = new QDateEdit(this);
    cxDateEditDATA->setObjectName(QStringLiteral("cxDateEditDATA"));
    cxDateEditDATA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEditDATA->setCalendarPopup(true);
    cxDateEditDATA->setDate(QDate(1950, 1, 1));
    cxDateEditROGITO = new QDateEdit(this);
    cxDateEditROGITO->setObjectName(QStringLiteral("cxDateEditROGITO"));
    cxDateEditROGITO->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEditROGITO->setCalendarPopup(true);
    cxDateEditROGITO->setDate(Clock::current().today());
    campi->addRow(QStringLiteral("Data di nascita usufruttuario:"), cxDateEditDATA);
    campi->addRow(QStringLiteral("Data della stima:"), cxDateEditROGITO);
    corpo->addLayout(campi);
    corpo->addWidget(pulsantiOkAnnulla(*this));
}

// Returns 0 on cancel. An age below one year also comes out as 0 or less, so callers should take
// just a positive result as an answer.
int CalcolaEtaUsufruttuario()
{
    TCalcolaEtaForm form;
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return 0;
    return EtaAllaData(form.cxDateEditDATA->date(), form.cxDateEditROGITO->date());
}

// Lays out one grid row for each share, with editors as cell widgets. righe() reads them back by
// column, so the column order and widget types here must match the casts there.
TModificaQuoteForm::TModificaQuoteForm(std::vector<QuotaSoggetto> righe, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Modifica quote"));
    resize(631, 323);
    auto *corpo = new QVBoxLayout(this);
    cxGridQUOTE = new QTableWidget(int(righe.size()), 4, this);
    cxGridQUOTE->setObjectName(QStringLiteral("cxGridQUOTE"));
    cxGridQUOTE->setHorizontalHeaderLabels({QStringLiteral("Soggetto"), QStringLiteral("Diritto"),
        QStringLiteral("Dividendo"), QStringLiteral("Divisore")});
    cxGridQUOTE->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridQUOTE->setColumnWidth(1, 220);
    cxGridQUOTE->verticalHeader()->setVisible(false);
    for (size_t i = 0; i < righe.size(); ++i) {
        const int r = int(i);
        auto *soggetto = new QTableWidgetItem(righe[i].cSoggetto);
        // Enabled but neither editable nor selectable: the name is for display, and the row is
        // identified by the id stored under UserRole.
        soggetto->setFlags(Qt::ItemIsEnabled);
        soggetto->setData(Qt::UserRole, righe[i].nIdSoggetto);
        cxGridQUOTE->setItem(r, 0, soggetto);
        auto *diritto = new QComboBox;
        diritto->addItems(DirittiQuote());
        diritto->setMaxVisibleItems(20);
        // A stored right that is not in the list gives index -1, which becomes 0, full ownership.
        diritto->setCurrentIndex(std::max(0, int(DirittiQuote().indexOf(righe[i].cDiritto))));
        cxGridQUOTE->setCellWidget(r, 1, diritto);
        auto *dividendo = new QSpinBox;
        // The range comes before the value, since a spin box clamps what it is given to the range
        // in force.
        dividendo->setRange(0, 1000000);
        dividendo->setValue(righe[i].nDivendo);
        cxGridQUOTE->setCellWidget(r, 2, dividendo);
        auto *divisore = new QSpinBox;
        // Starts at 1, so a share from this dialog cannot have a zero divisor.
        divisore->setRange(1, 1000000);
        divisore->setValue(std::max(1, righe[i].nDivore));
        cxGridQUOTE->setCellWidget(r, 3, divisore);
    }
    corpo->addWidget(cxGridQUOTE);
    corpo->addWidget(pulsantiOkAnnulla(*this));
}

// Reads the rows back from the editors. The casts are unchecked and rely on the constructor having
// put a combo box in column 1 and spin boxes in 2 and 3.
std::vector<QuotaSoggetto> TModificaQuoteForm::righe() const
{
    std::vector<QuotaSoggetto> righe;
    for (int r = 0; r < cxGridQUOTE->rowCount(); ++r) {
        QuotaSoggetto q;
        q.nIdSoggetto = cxGridQUOTE->item(r, 0)->data(Qt::UserRole).toLongLong();
        q.cSoggetto = cxGridQUOTE->item(r, 0)->text();
        q.cDiritto = static_cast<QComboBox *>(cxGridQUOTE->cellWidget(r, 1))->currentText();
        q.nDivendo = static_cast<QSpinBox *>(cxGridQUOTE->cellWidget(r, 2))->value();
        q.nDivore = static_cast<QSpinBox *>(cxGridQUOTE->cellWidget(r, 3))->value();
        righe.push_back(q);
    }
    return righe;
}

void TModificaQuoteForm::accept()
{
    // Computed afresh at each OK, so the result matches what the grid shows when the dialog
    // closes.
    esito = ConfermaQuote(righe());
    // Shares that do not make the whole need a yes, with No as the default button; a no leaves the
    // dialog open with the entries intact.
    if (!esito.lIntero && !ConfermaSiNo(esito.cDomanda, MessageButton::No))
        return;
    QDialog::accept();
}

// On cancel both texts stay as the caller passed them. After OK cQuote may come back empty, which
// stands for equal full shares.
bool ApriModificaQuote(const ClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto)
{
    TModificaQuoteForm form(QuoteIniziali(soggetti, cQuote));
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return false;
    cQuote = form.esito.cQuote;
    cQuoteTesto = form.esito.cQuoteTesto;
    return true;
}

// The ids choose the mode: with a list the rows are taken by id and the number range is not shown;
// without one, the range typed in the dialog is matched against PROG.
void ModificaDatiGruppoImmobili(ClientDataSet &dataSet, int nPrimo, int nUltimo, const QList<qint64> *ids,
    const QStringList &aQualita, const QString &cSystemPath)
{
    QDialog d;
    d.setWindowTitle(QStringLiteral("Modifica dati per gruppi di immobili"));
    auto *corpo = new QVBoxLayout(&d);
    auto *campi = new QFormLayout;
    auto *da = new QSpinBox(&d);
    auto *a = new QSpinBox(&d);
    da->setObjectName(QStringLiteral("cxSpinEditDA"));
    a->setObjectName(QStringLiteral("cxSpinEditA"));
    for (QSpinBox *s : {da, a})
        s->setRange(1, 1000000);
    // Two zeros stand for no selection, and the range then covers 1 to the number of rows.
    if (nPrimo == 0 && nUltimo == 0) {
        nPrimo = 1;
        nUltimo = std::max(1, dataSet.recordCount());
    }
    da->setValue(std::max(1, nPrimo));
    a->setValue(std::max(1, nUltimo));
    if (!ids) {
        campi->addRow(QStringLiteral("Dal numero:"), da);
        campi->addRow(QStringLiteral("Al numero:"), a);
    } else {
        // The boxes exist in both modes and belong to the dialog; outside the form layout they
        // have to be hidden, or they would show at its corner.
        da->hide();
        a->hide();
    }
    // Pairs a check box with its editor, which stays disabled until the box is ticked. The box is
    // returned because its state later decides whether the value is applied.
    const auto riga = [&](const QString &cEtichetta, const QString &cNome, QWidget *editore) {
        auto *spunta = new QCheckBox(cEtichetta, &d);
        spunta->setObjectName(cNome);
        editore->setEnabled(false);
        QObject::connect(spunta, &QCheckBox::toggled, editore, &QWidget::setEnabled);
        campi->addRow(spunta, editore);
        return spunta;
    };
    auto *diritto = new QComboBox(&d);
    diritto->setObjectName(QStringLiteral("cxComboBoxDIRITTO"));
    diritto->addItems(
        {QStringLiteral("PIENA PROPRIETA'"), QStringLiteral("NUDA PROPRIETA'"), QStringLiteral("USUFRUTTO")});
    auto *eta = new QLineEdit(&d);
    eta->setObjectName(QStringLiteral("cxButtonEditETA"));
    auto *calcola = eta->addAction(QIcon(), QLineEdit::TrailingPosition);
    calcola->setText(QStringLiteral("..."));
    QObject::connect(calcola, &QAction::triggered, eta, [eta] {
        // Cancelling the age dialog gives 0 and leaves the typed text alone.
        if (const int n = CalcolaEtaUsufruttuario(); n > 0)
            eta->setText(QString::number(n));
    });
    auto *quota = new QWidget(&d);
    auto *lq = new QHBoxLayout(quota);
    lq->setContentsMargins(0, 0, 0, 0);
    auto *dividendo = new QSpinBox(quota);
    auto *divisore = new QSpinBox(quota);
    dividendo->setObjectName(QStringLiteral("cxSpinEditDIVENDO"));
    divisore->setObjectName(QStringLiteral("cxSpinEditDIVORE"));
    for (QSpinBox *s : {dividendo, divisore}) {
        // Both numbers start from 1, so a group cannot be given a zero share here, unlike in the
        // shares grid.
        s->setRange(1, 1000000);
        s->setValue(1);
    }
    lq->addWidget(dividendo);
    lq->addWidget(new QLabel(QStringLiteral("/"), quota));
    lq->addWidget(divisore);
    auto *qualita = new QComboBox(&d);
    qualita->setObjectName(QStringLiteral("cxComboBoxQUALITA"));
    qualita->addItems(aQualita);
    qualita->setMaxVisibleItems(20);
    auto *valore = new QDoubleSpinBox(&d);
    valore->setObjectName(QStringLiteral("cxSpinEditVALORE"));
    valore->setRange(0, 1e9);
    valore->setDecimals(2);
    auto *cDiritto = riga(QStringLiteral("Diritto:"), QStringLiteral("cxCheckBoxDIRITTO"), diritto);
    auto *cEta = riga(QStringLiteral("Età usufruttuario:"), QStringLiteral("cxCheckBoxETA"), eta);
    auto *cQuota = riga(QStringLiteral("Quota:"), QStringLiteral("cxCheckBoxQUOTA"), quota);
    auto *cQualita = riga(QStringLiteral("Qualità (terreni):"), QStringLiteral("cxCheckBoxQUALITA"), qualita);
    auto *cValore = riga(QStringLiteral("Valore mq (terreni):"), QStringLiteral("cxCheckBoxVALORE"), valore);
    corpo->addLayout(campi);
    corpo->addWidget(pulsantiOkAnnulla(d));
    if (ModalRunner::exec(d) != QDialog::Accepted)
        return;
    // Unticked entries stay unset, and that is how scriviValori tells "leave as it is" from a
    // value such as 0.
    ValoriGruppo v;
    if (cDiritto->isChecked())
        v.cDiritto = diritto->currentText();
    if (cEta->isChecked())
        v.cEta = eta->text();
    if (cQuota->isChecked())
        v.quota = std::pair {dividendo->value(), divisore->value()};
    if (cQualita->isChecked())
        v.cQualita = qualita->currentText();
    if (cValore->isChecked())
        v.nValoreMq = valore->value();
    if (ids)
        ModificaGruppoDocumento(dataSet, *ids, v, cSystemPath);
    else
        ModificaGruppoVisura(dataSet, da->value(), a->value(), v);
}

/*
 * Copies chosen parts of another saved document into the open one. The combo boxes and check boxes
 * are built from two tables and found again by object name, so the names in those tables tie
 * together the construction, the enabling of boxes and the OK handler. On OK the widgets are
 * turned into an OpzioniCopiaPratica, overwriting is confirmed, the chosen file is opened into a
 * folder, the copy runs from there and the folder is removed. The outcome travels in lResult,
 * because the dialog closes with accept after a failed copy too.
 */
#include "document/tcopydatidadocri3form.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "document/finestraprincipale.h"
#include "document/tpraticaform.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "store/aggiornapratica.h"
#include "store/copiadatipratica.h"
#include "store/routfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// nome is both the object name and the key in m_combo. The position of a text in voci is cast to
// ModoCopiaPratica by modo, so the texts must follow the order of that enum: leave out, overwrite,
// add.
struct VoceCombo {
    const char *nome;
    const char *etichetta;
    QStringList voci;
};

// The list is built on the first call and shared afterwards, so the constructor and the OK handler
// go through the same entries. Just the owners and the properties have a third choice, adding to
// the data present.
const QList<VoceCombo> &vociCombo()
{
    static const QList<VoceCombo> voci {
        {"cxComboBoxDATI", "Dati generali:",
            {QStringLiteral("NON COPIARE DATI GENERALI"), QStringLiteral("SOVRASCRIVI DATI GENERALI")}},
        {"cxComboBoxCONSULENTE", "Consulente tecnico:",
            {QStringLiteral("NON COPIARE DATI DEL CONSULENTE"), QStringLiteral("SOVRASCRIVI DATI DEL CONSULENTE")}},
        {"cxComboBoxSOGGETTI", "Committenti e proprietari:",
            {QStringLiteral("NON COPIARE DATI DEI PROPRIETARI"), QStringLiteral("SOVRASCRIVI DATI DEI PROPRIETARI"),
                QStringLiteral("AGGIUNGI DATI DEI PROPRIETARI A QUELLI PRESENTI")}},
        {"cxComboBoxTESTO", "Testo documento:",
            {QStringLiteral("NON COPIARE IL TESTO DELLA PERIZIA"),
                QStringLiteral("SOVRASCRIVI IL TESTO DELLA PERIZIA")}},
        {"cxComboBoxIMMOBILI", "Immobili:",
            {QStringLiteral("NON COPIARE DATI DEGLI IMMOBILI"), QStringLiteral("SOVRASCRIVI DATI DEGLI IMMOBILI"),
                QStringLiteral("AGGIUNGI DATI DEGLI IMMOBILI A QUELLI PRESENTI")}},
    };
    return voci;
}

// tabella serves twice: after the prefix "cxCheckBox" it names the widget, as in
// "cxCheckBoxSUPERFICI", and on its own it is the section name handed to the copy.
struct VoceCasella {
    const char *tabella;
    const char *didascalia;
};

// The first eleven follow the properties' mode; the last four are the court sections.
const VoceCasella caselle[] = {
    {"SUPERFICI", "Calcolo delle superfici"},
    {"COEFFICIENTI", "Valori, coefficienti e stime"},
    {"ATTI", "Atti di provenienza"},
    {"IPOCATASTALE", "Situazione ipo-catastale"},
    {"URBANISTICA", "Situazione urbanistica"},
    {"VINCOLI", "Vincoli"},
    {"SERVITU", "Servitù"},
    {"CERTIFICAZIONI", "Certificazioni"},
    {"SOPRALLUOGHI", "Sopralluoghi e rilievi"},
    {"DOCFOTO", "Documentazione fotografica"},
    {"ALTRO", "Altra documentazione"},
    {"STATOPOSSESSO", "Stato di possesso"},
    {"FORMALITA", "Formalità, vincoli e oneri"},
    {"GIUDIZICONFORMITA", "Giudizi  di conformità"},
    {"SPESE", "Spese ed informazioni"},
};
// Counts the entries from SUPERFICI to ALTRO and must change with the table. An entry placed
// before this limit is switched with the properties' mode, one placed after it is not.
constexpr int nCaselleImmobili = 11;

// A combo box without a choice reports -1, which the clamp turns into 0, the first text. A null
// pointer, as combo returns for an unknown name, means not copying.
ModoCopiaPratica modo(const QComboBox *c)
{
    return c ? ModoCopiaPratica(std::clamp(c->currentIndex(), 0, 2)) : ModoCopiaPratica::NonCopiare;
}

// Compares the names first and then the resolved paths, so that a link or a ".." still leads to
// the same file. canonicalFilePath is empty for a file that does not exist; without the isEmpty
// test two missing files would count as one.
bool stessoFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// The window is kept by reference and must outlive the dialog; it also becomes the parent when
// none is given.
TCopyDatidaDocRI3Form::TCopyDatidaDocRI3Form(TPraticaForm &finestra, QWidget *parent)
    : QDialog(parent ? parent : &finestra)
    , fPraticaForm(finestra)
{
    setWindowTitle(QStringLiteral("Copia dati da altra pratica di Valtor"));
    auto *layout = new QVBoxLayout(this);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Pratica di riferimento:"), this));
    cxButtonEditPATHDOCUMENTO = new QLineEdit(this);
    cxButtonEditPATHDOCUMENTO->setObjectName(QStringLiteral("cxButtonEditPATHDOCUMENTO"));
    cxButtonEditPATHDOCUMENTO->setReadOnly(true);
    cxButtonEditPATHDOCUMENTO->setMinimumWidth(380);
    riga->addWidget(cxButtonEditPATHDOCUMENTO, 1);
    auto *sfoglia = new QToolButton(this);
    sfoglia->setText(QStringLiteral("..."));
    riga->addWidget(sfoglia);
    layout->addLayout(riga);
    connect(sfoglia, &QToolButton::clicked, this, [this] { cxButtonEditPATHDOCUMENTOPropertiesButtonClick(); });

    auto *stima = new QGroupBox(QStringLiteral("Dettagli stima"), this);
    auto *form = new QFormLayout(stima);
    for (const VoceCombo &v : vociCombo()) {
        auto *c = new QComboBox(stima);
        c->setObjectName(QString::fromLatin1(v.nome));
        c->addItems(v.voci);
        // Index 1 is the overwrite choice in each of the lists, so overwriting is the default for
        // all parts.
        c->setCurrentIndex(1);
        form->addRow(QString::fromUtf8(v.etichetta), c);
        m_combo[c->objectName()] = c;
    }
    layout->addWidget(stima);
    // Connected after the default index is set, because the handler looks up the check boxes and
    // these do not exist yet.
    connect(combo(QStringLiteral("cxComboBoxIMMOBILI")), &QComboBox::currentIndexChanged, this,
        [this] { cxComboBoxIMMOBILIPropertiesEditValueChanged(); });

    auto *immobili = new QGroupBox(QStringLiteral("Dettagli immobili:"), this);
    auto *griglia = new QGridLayout(immobili);
    const bool lEsecuzione = finestra.documento().lPraticaEsecuzioneImmobiliare;
    int n = 0;
    for (const VoceCasella &v : caselle) {
        auto *c = new QCheckBox(QString::fromUtf8(v.didascalia), immobili);
        c->setObjectName(QStringLiteral("cxCheckBox") + QString::fromLatin1(v.tabella));
        c->setChecked(true);
        // Fills two columns row by row: box 5, VINCOLI, goes to row 5 / 2 = 2 and column 5 % 2 =
        // 1.
        griglia->addWidget(c, n / 2, n % 2);
        m_caselle[c->objectName()] = c;
        ++n;
    }
    // Hiding a box does not clear its check, and cxButtonOKClick reads the check alone, so the
    // section of a hidden box is still among those passed on.
    casella(QStringLiteral("cxCheckBoxVINCOLI"))->setVisible(!lEsecuzione);
    for (const char *nome : {"STATOPOSSESSO", "FORMALITA", "GIUDIZICONFORMITA", "SPESE"})
        casella(QStringLiteral("cxCheckBox") + QString::fromLatin1(nome))->setVisible(lEsecuzione);
    layout->addWidget(immobili);

    cxProgressBar1 = new QProgressBar(this);
    // The copy calls back as it advances and each call adds one, so the range is the number of
    // steps.
    cxProgressBar1->setRange(0, nPassiCopiaPratica);
    cxProgressBar1->setVisible(false);
    layout->addWidget(cxProgressBar1);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonOK->setObjectName(QStringLiteral("cxButtonOK"));
    cxButtonOK->setEnabled(false);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonANNULLA->setObjectName(QStringLiteral("cxButtonANNULLA"));
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // Ties the window to the size its layout asks for, so it grows when the progress bar appears
    // and shrinks when it goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Uses find because operator[] would add a null entry for an unknown name.
QComboBox *TCopyDatidaDocRI3Form::combo(const QString &cNome) const
{
    const auto it = m_combo.find(cNome);
    return it == m_combo.end() ? nullptr : it->second;
}

QCheckBox *TCopyDatidaDocRI3Form::casella(const QString &cNome) const
{
    const auto it = m_caselle.find(cNome);
    return it == m_caselle.end() ? nullptr : it->second;
}

// The dialog opens in the configured data folder if that exists. Cancelling keeps the earlier file
// and the state of the OK button.
void TCopyDatidaDocRI3Form::cxButtonEditPATHDOCUMENTOPropertiesButtonClick()
{
    const QString cCartella = fPraticaForm.principale().configurazione().cDataPath;
    const QString cFile = Prompter::current().openFileName(QStringLiteral("Pratica di riferimento"),
        QDir(cCartella).exists() ? cCartella : QString(), QStringLiteral("Stima immobiliare (*.RI3 *.ri3)"));
    if (cFile.isEmpty())
        return;
    cxButtonEditPATHDOCUMENTO->setText(cFile);
    // The open document itself is never a source, however its name is written.
    cxButtonOK->setEnabled(!stessoFile(cFile, fPraticaForm.documento().cNomeFilePraticaQV));
}

// Choosing not to copy the properties unchecks and disables their eleven boxes. Going back to
// another mode enables them again but leaves them unchecked, so the user has to pick the sections
// anew.
void TCopyDatidaDocRI3Form::cxComboBoxIMMOBILIPropertiesEditValueChanged()
{
    const bool lImmobili = modo(combo(QStringLiteral("cxComboBoxIMMOBILI"))) != ModoCopiaPratica::NonCopiare;
    for (int i = 0; i < nCaselleImmobili; ++i) {
        QCheckBox *c = casella(QStringLiteral("cxCheckBox") + QString::fromLatin1(caselle[i].tabella));
        if (!lImmobili)
            c->setChecked(false);
        c->setEnabled(lImmobili);
    }
}

void TCopyDatidaDocRI3Form::cxButtonOKClick()
{
    const QString cFile = cxButtonEditPATHDOCUMENTO->text();
    // The method is public and does not depend on the button being enabled, so the source is
    // tested again.
    if (cFile.isEmpty() || stessoFile(cFile, fPraticaForm.documento().cNomeFilePraticaQV))
        return;
    OpzioniCopiaPratica o;
    o.dati = modo(combo(QStringLiteral("cxComboBoxDATI")));
    o.consulente = modo(combo(QStringLiteral("cxComboBoxCONSULENTE")));
    o.soggetti = modo(combo(QStringLiteral("cxComboBoxSOGGETTI")));
    o.testo = modo(combo(QStringLiteral("cxComboBoxTESTO")));
    o.immobili = modo(combo(QStringLiteral("cxComboBoxIMMOBILI")));
    for (const VoceCasella &v : caselle) {
        if (casella(QStringLiteral("cxCheckBox") + QString::fromLatin1(v.tabella))->isChecked())
            o.sezioni << QString::fromLatin1(v.tabella);
    }
    QStringList sostituiti;
    for (const VoceCombo &v : vociCombo()) {
        // chopped(1) drops the colon of the label: "Dati generali:" becomes "- dati generali" in
        // the question.
        if (modo(combo(QString::fromLatin1(v.nome))) == ModoCopiaPratica::Sovrascrivi)
            sostituiti << QStringLiteral("- ") + QString::fromUtf8(v.etichetta).chopped(1).toLower();
    }
    // Asked only when some part is overwritten, with No as the default. A refusal returns before
    // anything is opened and leaves the dialog on screen.
    if (!sostituiti.isEmpty()
        && !ConfermaSiNo(QStringLiteral("I dati seguenti della pratica aperta saranno sostituiti da quelli della "
                                        "pratica di riferimento:\n")
                + sostituiti.join(u'\n') + QStringLiteral("\nProseguire?"),
            MessageButton::No))
        return;

    const Configurazione &config = fPraticaForm.principale().configurazione();
    // Declared outside the try block so that the folder can still be removed after a failed copy.
    // If opening itself throws, it stays empty and there is nothing to remove.
    QString cCartella;
    cxProgressBar1->setValue(0);
    cxProgressBar1->setVisible(true);
    try {
        cCartella = ApriDocumento(cFile, false, config);
        AggiornaTabelleEsecuzione(cCartella);
        CopiaDatiPratica(
            fPraticaForm.documento(), cCartella, o, [this] { cxProgressBar1->setValue(cxProgressBar1->value() + 1); });
        // Reached only if opening, table update and copy all went through, so an exception in any
        // of them leaves lResult false.
        lResult = true;
    } catch (const std::exception &e) {
        MessaggioErrore(QStringLiteral("Copia dei dati da \"%1\" non riuscita: %2")
                            .arg(QDir::toNativeSeparators(cFile), QString::fromUtf8(e.what())));
    }
    if (!cCartella.isEmpty())
        EliminaCartella(cCartella, config);
    cxProgressBar1->setValue(0);
    cxProgressBar1->setVisible(false);
    if (lResult)
        MessaggioInformazione(QStringLiteral("Operazione completata"));
    accept();
}

// The return value comes from lResult and not from the dialog code, which would be "accepted"
// after a failure as well.
bool CopiaDatiDaAltraPratica(TPraticaForm &finestra)
{
    TCopyDatidaDocRI3Form form(finestra);
    form.lResult = false;
    ModalRunner::exec(form);
    return form.lResult;
}

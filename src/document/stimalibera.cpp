/*
 * Ties one cell of the property's spreadsheet to the estimated value of the current IMMOBILI
 * record. The dialog stores the cell's sheet, column and row in that record, counted from 1, and
 * the data-changed handler reads the cell back, counting from 0, and writes it to
 * VALORESTIMATOTOT. A second handler turns numbers typed into percentage cells into fractions.
 * Command 53 loads another model into the sheet; command 54 opens the dialog and, after OK, runs
 * the data-changed handler directly.
 */
#include "document/stimalibera.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/pulsantidialogo.h"
#include "common/tstringlistselectionform.h"
#include "document/finestraprincipale.h"
#include "document/fogliostimalibera.h"
#include "document/tpraticaform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/workbookeditor.h"
#include "platform/ui/modalrunner.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "valuation/catenavalutazione.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

} // namespace

TImpostaStimaLiberaForm::TImpostaStimaLiberaForm(TPraticaForm &finestra, const Workbook *cartella, QWidget *parent)
    : QDialog(parent ? parent : &finestra)
    , m_finestra(finestra)
{
    setObjectName(QStringLiteral("TImpostaStimaLiberaForm"));
    setWindowTitle(QStringLiteral("Stima libera"));
    auto *colonna = new QVBoxLayout(this);
    auto *testo = new QLabel(
        QStringLiteral("Specificare foglio, colonna e riga per identificare la cella relativa al valore stimato"));
    testo->setWordWrap(true);
    colonna->addWidget(testo);
    auto *campi = new QFormLayout;
    cxComboBoxFOGLIO = new QComboBox;
    cxComboBoxFOGLIO->setObjectName(QStringLiteral("cxComboBoxFOGLIO"));
    // Each item carries the sheet's 1-based number as its data. Without a workbook the list stays
    // empty, currentData() is then invalid and OK clears DEFAULTFOGLIO.
    if (cartella) {
        for (int i = 0; i < cartella->sheetCount(); ++i)
            cxComboBoxFOGLIO->addItem(cartella->sheetName(i), i + 1);
    }
    cxComboBoxCOLONNA = new QComboBox;
    cxComboBoxCOLONNA->setObjectName(QStringLiteral("cxComboBoxCOLONNA"));
    for (int i = 0; i < 25; ++i)
        cxComboBoxCOLONNA->addItem(QString(QChar(u'A' + i)), i + 1);
    cxSpinEditRIGA = new QSpinBox;
    cxSpinEditRIGA->setObjectName(QStringLiteral("cxSpinEditRIGA"));
    // 1048576 is the last row of an xlsx sheet.
    cxSpinEditRIGA->setRange(1, 1048576);
    campi->addRow(QStringLiteral("Foglio:"), cxComboBoxFOGLIO);
    campi->addRow(QStringLiteral("Colonna:"), cxComboBoxCOLONNA);
    campi->addRow(QStringLiteral("Riga:"), cxSpinEditRIGA);
    colonna->addLayout(campi);
    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this);
    colonna->addLayout(pulsanti.riga);
    connect(pulsanti.ok, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(pulsanti.annulla, &QPushButton::clicked, this, [this] { cxButtonANNULLAClick(); });

    // The combos are positioned by item data, not by index: a stored number that no item carries
    // makes findData return -1, which leaves the combo with no selection. The row is raised to at
    // least 1, the lowest the spin box accepts.
    const ClientDataSet &immobili = m_finestra.documento().ClientDataSetIMMOBILI;
    cxComboBoxFOGLIO->setCurrentIndex(cxComboBoxFOGLIO->findData(int(InteroRichiesto(immobili, "DEFAULTFOGLIO"))));
    cxComboBoxCOLONNA->setCurrentIndex(cxComboBoxCOLONNA->findData(int(InteroRichiesto(immobili, "DEFAULTCOLONNA"))));
    cxSpinEditRIGA->setValue(std::max(1, int(InteroRichiesto(immobili, "DEFAULTRIGA"))));
}

void TImpostaStimaLiberaForm::cxButtonOKClick()
{
    // A record already in edit or insert keeps its state, so the three fields join its pending
    // changes and are posted with them.
    ClientDataSet &immobili = m_finestra.documento().ClientDataSetIMMOBILI;
    if (immobili.state() == DataSetState::Browse)
        immobili.edit();
    auto scrivi = [&](const char *campo, const QVariant &valore) {
        Field &f = immobili.fieldByName(QString::fromLatin1(campo));
        if (valore.isValid())
            f.setAsInteger(valore.toInt());
        else
            f.clear();
    };
    scrivi("DEFAULTFOGLIO", cxComboBoxFOGLIO->currentData());
    scrivi("DEFAULTCOLONNA", cxComboBoxCOLONNA->currentData());
    scrivi("DEFAULTRIGA", cxSpinEditRIGA->value());
    lResult = true;
    PostSeInModifica(immobili);
    accept();
}

// Cancelling drops every pending change of the record, not just the cell's position. Command 54
// therefore posts the record before the dialog opens, so that earlier edits survive.
void TImpostaStimaLiberaForm::cxButtonANNULLAClick()
{
    ClientDataSet &immobili = m_finestra.documento().ClientDataSetIMMOBILI;
    if (immobili.state() == DataSetState::Edit || immobili.state() == DataSetState::Insert)
        immobili.cancel();
    reject();
}

// The answer is lResult, which only the OK handler sets; closing the dialog in any other way
// leaves it false.
bool ImpostaStimaLiberaCella(TPraticaForm &f)
{
    TImpostaStimaLiberaForm dialogo(f, f.foglioStimaLibera().cartella());
    ModalRunner::exec(dialogo);
    return dialogo.lResult;
}

// Runs at each change of the workbook, so it leaves early unless the values page is active and
// there is a current property to write to.
void dxSpreadSheetSTIMALIBERADataChanged(TPraticaForm &f)
{
    ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
    if (f.paginaAttiva() != Elementi::cxTabSheetVALORIESTIME || !immobili.isActive() || immobili.eof())
        return;
    const Workbook *cartella = f.foglioStimaLibera().cartella();
    // The stored position is 1-based and the workbook 0-based: sheet 1, column 3, row 12 is read
    // as sheet 0, row 11, column 2. Note that the row goes before the column. Without a workbook
    // the value is 0.
    const double v = cartella ? cartella->numericValue(InteroRichiesto(immobili, "DEFAULTFOGLIO") - 1,
                         InteroRichiesto(immobili, "DEFAULTRIGA") - 1, InteroRichiesto(immobili, "DEFAULTCOLONNA") - 1)
                              : 0;
    Field &totale = immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT"));
    // Both sides are rounded before the comparison, so a difference below the field's decimals
    // does not touch the record: with 2 decimals, 1000.001 against a stored 1000 writes nothing.
    const int decimali = totale.dataType() == ftBCD ? totale.size() : 2;
    if (Arrotonda(v, decimali) == Arrotonda(totale.asFloat(), decimali))
        return;
    if (immobili.state() == DataSetState::Browse)
        immobili.edit();
    totale.setAsFloat(v);
    // The chain's rounding follows, so the rounded value and the lot's totals are those of this estimate.
    ScriviValoreArrotondato(immobili);
    immobili.post();
}

void dxSpreadSheetSTIMALIBERAEditValueChanged(WorkbookEditor &editor, int nFoglio, int nRiga, int nColonna)
{
    Workbook &cartella = editor.workbook();
    const SpreadsheetCell *cella = cartella.findCell(nFoglio, nRiga, nColonna);
    // Built-in format 10 is 0.00%. A cell that also has a format text of its own passes only if
    // that text is the same format.
    if (!cella || cella->format.builtInFormat != 10
        || (!cella->format.numberFormat.isEmpty() && cella->format.numberFormat != u"0.00%"))
        return;
    const QString testo = editor.lastTypedText();
    if (!IsNumero(testo, false))
        return;
    // The handler stays off while it writes the cell itself.
    const QSignalBlocker blocco(editor);
    // A typed 12.5 is stored as 0.125, which the cell's format shows as 12.50%.
    cartella.setInput(nFoglio, nRiga, nColonna, FormattaGenerale(NumeroDaTestoTollerante(testo) / 100));
}

void CollegaStimaLibera(TPraticaForm &f, WorkbookEditor &editor)
{
    // The window is the context object, so the connections end with it; the editor captured by
    // reference is the sender and thus exists whenever the lambda runs.
    QObject::connect(&editor, &WorkbookEditor::editValueChanged, &f,
        [&editor](int s, int r, int c) { dxSpreadSheetSTIMALIBERAEditValueChanged(editor, s, r, c); });
    QObject::connect(&editor, &WorkbookEditor::dataChanged, &f, [&f] { dxSpreadSheetSTIMALIBERADataChanged(f); });
}

void RegistraComandiStimaLibera(TPraticaForm &f)
{
    f.ImpostaGestore(53, [&f](AzionePratica &) {
        const QString cartella
            = FileInCartella(f.principale().configurazione().cSystemPath, QStringLiteral("SCHEMISTIMALIBERA"));
        QStringList files;
        CercaFile(cartella, QStringLiteral("*.xlsx"), files, false);
        QStringList nomi;
        // Dropping five characters removes ".xlsx". The names keep the order of the files, so the
        // index chosen in the list is also valid in files.
        for (const QString &file : files)
            nomi << QFileInfo(file).fileName().chopped(5);
        const int scelta = SelezionaDaLista(nomi, QStringLiteral("Selezione modello"));
        if (scelta < 0)
            return;
        if (!ConfermaSiNo(QStringLiteral("Attenzione! Tutte le eventuali modifiche apportate al foglio di calcolo "
                                         "verranno sovrascritte. Proseguire con l'operazione?"),
                MessageButton::No))
            return;
        FoglioStimaLibera &foglio = f.foglioStimaLibera();
        foglio.carica(files[scelta]);
        DocumentoPratica &d = f.documento();
        const QString destinazione = FileStimaLibera(
            d.cArchivioPath, d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asString());
        // The model is copied only when the property has no file yet; an existing one is left as
        // it is at this point.
        if (!QFileInfo::exists(destinazione))
            QFile::copy(files[scelta], destinazione);
        foglio.mostraSchede(true);
    });
    f.ImpostaGestore(54, [&f](AzionePratica &) {
        PostSeInModifica(f.documento().ClientDataSetIMMOBILI);
        // Choosing another cell does not change the workbook, so the value is read here instead of
        // waiting for a change event.
        if (ImpostaStimaLiberaCella(f))
            dxSpreadSheetSTIMALIBERADataChanged(f);
    });
}

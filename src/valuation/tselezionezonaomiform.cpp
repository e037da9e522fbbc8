/*
 * Lets the user pick a semester and a zone for the property's current record, then loads that
 * zone's quotations. ApriSelezioneZonaOMI converts new semester files, prepares the form and
 * either loads the quotations silently or runs the dialog, putting the old semester and zone back
 * if it is not accepted. The record itself carries the choice between steps: the combo handlers
 * write to it at once and the loading methods read from it. The flag m_lCarica separates the
 * user's choices from changes made while the lists are being filled.
 */
#include "tselezionezonaomiform.h"

#include "common/messaggi.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"
#include "tabellevalutazione.h"
#include "valoreomi.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSelezioneZonaOMIForm::TSelezioneZonaOMIForm(ContestoZonaOMI &contesto, QWidget *parent)
    : QDialog(parent)
    , m_contesto(contesto)
{
    setWindowTitle(QStringLiteral("Selezione zona OMI"));
    resize(565, 101);
    auto *layout = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cxDBImageComboBoxSEMESTRE = new QComboBox(this);
    cxDBImageComboBoxSEMESTRE->setObjectName(QStringLiteral("cxDBImageComboBoxSEMESTRE"));
    cxDBLookupComboBoxOMICODICEZONA = new QComboBox(this);
    cxDBLookupComboBoxOMICODICEZONA->setObjectName(QStringLiteral("cxDBLookupComboBoxOMICODICEZONA"));
    cxDBLookupComboBoxOMICODICEZONA->setMinimumContentsLength(50);
    campi->addRow(QStringLiteral("Semestre:"), cxDBImageComboBoxSEMESTRE);
    campi->addRow(QStringLiteral("Zona:"), cxDBLookupComboBoxOMICODICEZONA);
    layout->addLayout(campi);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);
    // Both combo boxes also signal when code fills or clears them. The handlers write to the
    // record only while m_lCarica is true, and it starts false, so nothing is stored before
    // PreparaSelezioneZonaOMI has finished filling the semesters.
    connect(cxDBImageComboBoxSEMESTRE, &QComboBox::currentIndexChanged, this,
        [this] { runReporting([this] { semestreScelto(); }); });
    connect(cxDBLookupComboBoxOMICODICEZONA, &QComboBox::currentIndexChanged, this, [this] { zonaScelta(); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, [this] { cxButtonANNULLAClick(); });
}

// An equal value returns early, so choosing the same entry again neither opens nor posts the
// record. A real change is posted at once, which lets later steps read the current choice from the
// record.
void TSelezioneZonaOMIForm::scriviCampo(const char *nome, const QString &valore)
{
    ClientDataSet &immobili = m_contesto.IMMOBILI;
    Field &campo = immobili.fieldByName(QLatin1String(nome));
    if (campo.asString() == valore)
        return;
    InModifica(immobili);
    campo.setAsString(valore);
    immobili.post();
}

// Finds the code of the property's municipality by name and province. The name is compared without
// regard to case, the province exactly, and an empty province accepts the first municipality of
// that name. An absent or closed table, or no match, gives an empty string, which CaricaZoneOMI
// treats as failure.
QString TSelezioneZonaOMIForm::codiceComune() const
{
    ClientDataSet *comuni = m_contesto.COMUNI;
    if (!comuni || !comuni->isActive())
        return {};
    // The search runs on a cloned cursor so that the current record of the shared municipalities
    // table does not move.
    ClientDataSet cursore;
    cursore.cloneCursor(*comuni);
    const QString cComune = m_contesto.IMMOBILI.fieldByName(QStringLiteral("COMUNE")).asString().trimmed();
    const QString cProvincia = m_contesto.IMMOBILI.fieldByName(QStringLiteral("PROVINCIA")).asString().trimmed();
    for (cursore.first(); !cursore.eof(); cursore.next()) {
        if (cursore.fieldByName(QStringLiteral("COMUNE")).asString().compare(cComune, Qt::CaseInsensitive) == 0
            && (cProvincia.isEmpty() || cursore.fieldByName(QStringLiteral("PROVINCIA")).asString() == cProvincia))
            return cursore.fieldByName(QStringLiteral("CODICE")).asString();
    }
    return {};
}

bool TSelezioneZonaOMIForm::PreparaSelezioneZonaOMI()
{
    const ClientDataSet &immobili = m_contesto.IMMOBILI;
    if (immobili.fieldByName(QStringLiteral("COMUNE")).asString().trimmed().isEmpty()) {
        MessaggioInformazione(
            QStringLiteral("Per proseguire è necessario specificare il comune di ubicazione dell'immobile"));
        return false;
    }
    if (immobili.fieldByName(QStringLiteral("PROVINCIA")).asString().trimmed().isEmpty()) {
        MessaggioInformazione(
            QStringLiteral("Per proseguire è necessario specificare la provincia di ubicazione dell'immobile"));
        return false;
    }
    // These are the values ApriSelezioneZonaOMI restores after a cancel, so they must be read
    // before a default semester is written to the record below.
    cSemestre = immobili.fieldByName(QStringLiteral("OMISEMESTRE")).asString();
    cCodice = immobili.fieldByName(QStringLiteral("OMICODICEZONA")).asString();
    m_lCarica = false;
    cxDBImageComboBoxSEMESTRE->clear();
    bool lRisultato = true;
    bool lCaricato = false;
    int nCorrente = -1;
    // The zones are loaded as soon as the property's own semester is met. If that fails the loop
    // stops with a partial list, which is never shown because the caller gives up on false.
    for (const QString &cFile : SemestriOMI(m_contesto.cSystemPath)) {
        cxDBImageComboBoxSEMESTRE->addItem(TestoSemestreOMI(cFile), cFile);
        if (cFile == cSemestre) {
            nCorrente = cxDBImageComboBoxSEMESTRE->count() - 1;
            lRisultato = CaricaZoneOMI(QDir(m_contesto.cSystemPath).filePath(QStringLiteral("OMI/") + cFile));
            lCaricato = true;
            if (!lRisultato)
                break;
        }
    }
    // A property without a semester takes the last one listed: with three files, index 2 is
    // written to the record. cSemestre stays empty, so a cancel brings the empty value back.
    if (cSemestre.isEmpty() && cxDBImageComboBoxSEMESTRE->count() > 0) {
        nCorrente = cxDBImageComboBoxSEMESTRE->count() - 1;
        scriviCampo("OMISEMESTRE", cxDBImageComboBoxSEMESTRE->itemData(nCorrente).toString());
    }
    // The index is set while m_lCarica is still false, otherwise semestreScelto would load the
    // zones a second time. It is -1, meaning no selection, when the property's semester is not
    // among the files.
    cxDBImageComboBoxSEMESTRE->setCurrentIndex(nCorrente);
    m_lCarica = true;
    // The semester preselected lists its zones at once, whether or not a zones table was open before.
    if (lRisultato && nCorrente >= 0 && !lCaricato)
        lRisultato = CaricaZoneOMI(
            QDir(m_contesto.cSystemPath)
                .filePath(QStringLiteral("OMI/") + cxDBImageComboBoxSEMESTRE->itemData(nCorrente).toString()));
    return lRisultato;
}

bool TSelezioneZonaOMIForm::CaricaZoneOMI(const QString &cFile)
{
    const QString cComune = codiceComune();
    if (cComune.isEmpty()) {
        ClientDataSetZONE.close();
        cxDBLookupComboBoxOMICODICEZONA->clear();
        return false;
    }
    const bool lOk = ::CaricaZoneOMI(ClientDataSetZONE, cFile, cComune,
        m_contesto.IMMOBILI.fieldByName(QStringLiteral("PROVINCIA")).asString().trimmed(), m_contesto.cCommonPath,
        m_contesto.servizi);
    // The flag is saved and restored because this method runs both during preparation, when it is
    // false, and after a user's choice, when it is true. Without the guard, adding the first item
    // to the empty combo box would select it and zonaScelta would overwrite the property's zone.
    const bool lCarica = m_lCarica;
    m_lCarica = false;
    cxDBLookupComboBoxOMICODICEZONA->clear();
    const QString cZona = m_contesto.IMMOBILI.fieldByName(QStringLiteral("OMICODICEZONA")).asString();
    // If the property's zone is not in the loaded semester the index stays -1: the combo box shows
    // no selection and OK asks for a zone.
    int nZona = -1;
    if (ClientDataSetZONE.isActive()) {
        for (ClientDataSetZONE.first(); !ClientDataSetZONE.eof(); ClientDataSetZONE.next()) {
            const QString c = ClientDataSetZONE.fieldByName(QStringLiteral("CODICE")).asString();
            cxDBLookupComboBoxOMICODICEZONA->addItem(
                ClientDataSetZONE.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), c);
            if (c == cZona)
                nZona = cxDBLookupComboBoxOMICODICEZONA->count() - 1;
        }
    }
    cxDBLookupComboBoxOMICODICEZONA->setCurrentIndex(nZona);
    m_lCarica = lCarica;
    return lOk;
}

// The combo box data is the semester's file name. It serves both as the value stored in the record
// and as the name looked up in the OMI folder.
void TSelezioneZonaOMIForm::semestreScelto()
{
    if (!m_lCarica)
        return;
    const QString cFile = cxDBImageComboBoxSEMESTRE->currentData().toString();
    scriviCampo("OMISEMESTRE", cFile);
    const QString cPercorso = QDir(m_contesto.cSystemPath).filePath(QStringLiteral("OMI/") + cFile);
    if (!cFile.isEmpty() && QFileInfo::exists(cPercorso))
        CaricaZoneOMI(cPercorso);
}

void TSelezioneZonaOMIForm::zonaScelta()
{
    if (m_lCarica)
        scriviCampo("OMICODICEZONA", cxDBLookupComboBoxOMICODICEZONA->currentData().toString());
}

// Semester and zone are read from the record, not from the combo boxes, so they must have been
// written before this call. It needs the zones dataset open, that is, a successful CaricaZoneOMI
// beforehand.
bool TSelezioneZonaOMIForm::CaricaValoriOMI(bool lSenzaDomanda)
{
    const ClientDataSet &immobili = m_contesto.IMMOBILI;
    if (!ClientDataSetZONE.isActive())
        return false;
    return ::CaricaValoriOMI(m_contesto.VALORI, ClientDataSetZONE, m_contesto.cSystemPath, m_contesto.cCommonPath,
        immobili.fieldByName(QStringLiteral("OMISEMESTRE")).asString(),
        immobili.fieldByName(QStringLiteral("OMICODICEZONA")).asString(), lSenzaDomanda, m_contesto.servizi);
}

void TSelezioneZonaOMIForm::cxButtonOKClick()
{
    if (cxDBLookupComboBoxOMICODICEZONA->currentIndex() < 0) {
        MessaggioInformazione(QStringLiteral("Indicare la zona"));
        return;
    }
    // The zone is stored before CaricaValoriOMI reads it back from the record. Its description is
    // cut to 200 characters.
    scriviCampo("OMICODICEZONA", cxDBLookupComboBoxOMICODICEZONA->currentData().toString());
    scriviCampo("OMICODICEZONADESC", cxDBLookupComboBoxOMICODICEZONA->currentText().left(200));
    CaricaValoriOMI(false);
    lResult = true;
    accept();
}

void TSelezioneZonaOMIForm::cxButtonANNULLAClick()
{
    // The semester and zone are put back by whoever showed the form, however it was closed.
    m_lCarica = false;
    reject();
}

bool ApriSelezioneZonaOMI(ContestoZonaOMI &contesto, bool lSilenzioso)
{
    if (!contesto.IMMOBILI.isActive() || contesto.IMMOBILI.isEmpty())
        return false;
    // A failed conversion is reported but does not end the operation, so semesters already in the
    // system folder can still be chosen. The hourglass guard is destroyed on leaving the try
    // block, before the message appears.
    try {
        const HourglassGuard clessidra;
        ImportaSemestriOMI(contesto.cCommonPath, contesto.cSystemPath);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
    }
    TSelezioneZonaOMIForm form(contesto);
    if (!form.PreparaSelezioneZonaOMI())
        return false;
    // In silent mode the form is never shown. It only prepares the semester and the zones, and the
    // result tells whether the quotations were loaded.
    if (lSilenzioso)
        return form.CaricaValoriOMI(true);
    if (ModalRunner::exec(form) != QDialog::Accepted) {
        // "Annulla", Escape or the window's close: the semester and zone on entry.
        if (contesto.IMMOBILI.fieldByName(QStringLiteral("OMISEMESTRE")).asString() != form.cSemestre
            || contesto.IMMOBILI.fieldByName(QStringLiteral("OMICODICEZONA")).asString() != form.cCodice) {
            // The record is opened only if something differs, and both fields go back in a single
            // post. The zone description needs no restoring because only OK writes it.
            InModifica(contesto.IMMOBILI);
            contesto.IMMOBILI.fieldByName(QStringLiteral("OMISEMESTRE")).setAsString(form.cSemestre);
            contesto.IMMOBILI.fieldByName(QStringLiteral("OMICODICEZONA")).setAsString(form.cCodice);
            contesto.IMMOBILI.post();
        }
        return false;
    }
    return form.lResult;
}

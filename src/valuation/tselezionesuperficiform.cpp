/*
 * Lists candidate surfaces with a check box each and stores the ticked ones as one group text in a
 * field of the property's current record. The constructor collects the candidates and ticks those
 * already named in that field. Confirming composes the group, asks when the percentages differ,
 * posts the text and closes. The outcome stays in public members, which SelezionaSuperfici copies
 * out once the modal loop has ended.
 */
#include "tselezionesuperficiform.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "common/pulsantidialogo.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelezioneSuperficiForm::TSelezioneSuperficiForm(
    const QString &campo, ClientDataSet &immobili, ClientDataSet &superfici, ClientDataSet &mca, QWidget *parent)
    : QDialog(parent)
    , cCampo(campo)
    , ClientDataSetIMMOBILITEMP(immobili)
{
    setWindowTitle(QStringLiteral("Selezione superfici da associare"));
    auto *layout = new QVBoxLayout(this);
    cxCheckListBoxSUPERFICI = new QListWidget(this);
    cxCheckListBoxSUPERFICI->setObjectName(QStringLiteral("cxCheckListBoxSUPERFICI"));
    layout->addWidget(cxCheckListBoxSUPERFICI, 1);
    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this, QStringLiteral("Conferma"));
    cxButtonCONFERMA = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    layout->addLayout(pulsanti.riga);
    connect(
        cxButtonCONFERMA, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonCONFERMAClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);

    // Open edits in both tables are posted before the candidates are collected from them.
    PostSeInModifica(superfici);
    PostSeInModifica(mca);
    Candidati = CandidatiSuperfici(superfici, mca);
    const QString gruppo = immobili.fieldByName(cCampo).asString();
    // List row i stands for Candidati[i]. The confirm handler relies on this match, so the list
    // must not be sorted or filtered on its own.
    for (const CandidatoSuperficie &c : std::as_const(Candidati)) {
        auto *voce = new QListWidgetItem(c.testo(), cxCheckListBoxSUPERFICI);
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(InGruppo(gruppo, c.cDescrizione) ? Qt::Checked : Qt::Unchecked);
    }
    resize(420, 360);
}

void TSelezioneSuperficiForm::cxButtonCONFERMAClick()
{
    QList<CandidatoSuperficie> spuntati;
    for (int i = 0; i < cxCheckListBoxSUPERFICI->count(); ++i)
        if (cxCheckListBoxSUPERFICI->item(i)->checkState() == Qt::Checked)
            spuntati << Candidati.at(i);
    const SceltaGruppo scelta = ComponiGruppo(spuntati);
    // Answering no returns before anything is stored, so the dialog stays open with its ticks as
    // they were.
    if (scelta.lMisto
        && !ConfermaSiNo(QStringLiteral("Le superfici selezionate hanno rapporti mercantili differenti. Continuare?"),
            MessageButton::Yes))
        return;
    cDescrizione = scelta.cDescrizione;
    nRapportoMercantile = scelta.nRapportoMercantile;
    // With an empty group text the field keeps its content and lResult stays false, even though
    // the dialog is accepted.
    if (!scelta.cGruppo.isEmpty()) {
        InModifica(ClientDataSetIMMOBILITEMP);
        ClientDataSetIMMOBILITEMP.fieldByName(cCampo).setAsString(scelta.cGruppo);
        ClientDataSetIMMOBILITEMP.post();
        lResult = true;
    }
    accept();
}

bool SelezionaSuperfici(const QString &cCampo, ClientDataSet &immobili, ClientDataSet &superfici, ClientDataSet &mca,
    QString &cDescrizione, double &nRapportoMercantile)
{
    // The outputs are assigned however the dialog closes: after a cancel the caller's variables
    // hold an empty description and 0, so the return value has to be checked first.
    TSelezioneSuperficiForm form(cCampo, immobili, superfici, mca);
    ModalRunner::exec(form);
    cDescrizione = form.cDescrizione;
    nRapportoMercantile = form.nRapportoMercantile;
    return form.lResult;
}

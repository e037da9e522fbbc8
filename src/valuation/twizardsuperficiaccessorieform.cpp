/*
 * Lets the user switch on six surface groups of a property, label them and pick their surfaces.
 * The rows are built in a loop, and the group number, 0 to 5, indexes the widget arrays and,
 * through its suffix, the field names of the tables. The first show reads the state from IMMOBILI.
 * A selection acts at once on the comparables in MCA, while switches and labels are handed over to
 * be written when OK is pressed.
 */
#include "twizardsuperficiaccessorieform.h"

#include "common/comportamenticampi.h"
#include "common/messaggi.h"
#include "common/pulsantidialogo.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"
#include "tselezionesuperficiform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Index of the last group, which differs from the other five: its type code is "5" instead of "6",
// its label is preset, and a selection never fills that label.
constexpr int nEsterna = 5;

// Ending shared by a group's fields (TIPOCALCOLOSUP, ETICHETTASUP, GRUPPOSUP, SUP) and by its
// widgets' object names. The index is not checked, so g must stay within 0 to 5.
QString suffisso(int g)
{
    return SuffissiGruppiSuperfici[size_t(g)];
}

} // namespace

// Tabelle holds references, so the three datasets must outlive the dialog. Values are not read
// here but in FormShow, at the first show.
TWizardSuperficiAccessorieForm::TWizardSuperficiAccessorieForm(Tabelle tabelle, Servizi servizi, QWidget *parent)
    : QDialog(parent)
    , m_tabelle(tabelle)
    , m_servizi(std::move(servizi))
{
    setWindowTitle(QStringLiteral("Imputazione guidata superfici secondarie/accessorie"));
    auto *layout = new QVBoxLayout(this);
    auto *griglia = new QGridLayout;
    for (int g = 0; g < 6; ++g) {
        const QString s = suffisso(g);
        auto *spunta = new QCheckBox(DidascaliaGruppo(g), this);
        spunta->setObjectName(QStringLiteral("cxCheckBoxSUP") + s);
        auto *etichetta = new QLineEdit(this);
        etichetta->setObjectName(QStringLiteral("cxTextEditETICHETTASUP") + s);
        etichetta->setMaxLength(25);
        if (g == nEsterna)
            etichetta->setText(QStringLiteral("Superficie esterna"));
        else
            etichetta->setPlaceholderText(QStringLiteral("Es. \"Superficie balconi\""));
        auto *selezione = new QPushButton(QStringLiteral("Selezione superfici"), this);
        selezione->setObjectName(QStringLiteral("cxButtonSELEZIONESUP") + s);
        selezione->setMinimumWidth(selezione->fontMetrics().horizontalAdvance(selezione->text()) + 24);
        griglia->addWidget(spunta, g, 0);
        griglia->addWidget(etichetta, g, 1);
        griglia->addWidget(selezione, g, 2);
        cxCheckBoxGRUPPO[size_t(g)] = spunta;
        cxTextEditETICHETTA[size_t(g)] = etichetta;
        cxButtonSELEZIONE[size_t(g)] = selezione;
        // clicked fires for the user's clicks and not for setChecked, which is why FormShow has to
        // call AbilitaControlli itself.
        connect(spunta, &QCheckBox::clicked, this, [this] { AbilitaControlli(); });
        connect(
            selezione, &QPushButton::clicked, this, [this, g] { runReporting([this, g] { SelezioneSuperfici(g); }); });
    }
    griglia->setColumnStretch(1, 1);
    layout->addLayout(griglia);
    layout->addStretch();
    const PulsantiDialogo pulsanti = CreaPulsantiOkAnnulla(this);
    cxButtonOK = pulsanti.ok;
    cxButtonANNULLA = pulsanti.annulla;
    layout->addLayout(pulsanti.riga);
    // OK goes through cxButtonOKClick, which may refuse to close; Cancel rejects directly and
    // never reaches ScriviGruppiSuperfici.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonOKClick(); }); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 300);
}

void TWizardSuperficiAccessorieForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again whenever the dialog is hidden and reshown; without the flag a
    // second one would overwrite what the user has typed with the stored values.
    if (!m_mostrata) {
        m_mostrata = true;
        FormShow();
    }
}

void TWizardSuperficiAccessorieForm::FormShow()
{
    AssegnaComportamentiCampi(*this, {});
    ClientDataSet &immobili = m_tabelle.IMMOBILI;
    for (int g = 0; g < 6; ++g) {
        const QString s = suffisso(g);
        const QString tipo = immobili.fieldByName(QStringLiteral("TIPOCALCOLOSUP") + s).asString();
        // A group counts as on when its stored type is exactly its own code, "6" for groups 0 to 4
        // and "5" for the external one. Any other value shows it as off, and its label then keeps
        // the constructor's preset or placeholder.
        const bool lAttivo = tipo == (g == nEsterna ? QLatin1String("5") : QLatin1String("6"));
        cxCheckBoxGRUPPO[size_t(g)]->setChecked(lAttivo);
        if (lAttivo)
            cxTextEditETICHETTA[size_t(g)]->setText(
                immobili.fieldByName(QStringLiteral("ETICHETTASUP") + s).asString());
    }
    AbilitaControlli();
}

void TWizardSuperficiAccessorieForm::AbilitaControlli()
{
    for (int g = 0; g < 6; ++g) {
        const bool lAttivo = cxCheckBoxGRUPPO[size_t(g)]->isChecked();
        cxTextEditETICHETTA[size_t(g)]->setEnabled(lAttivo);
        cxButtonSELEZIONE[size_t(g)]->setEnabled(lAttivo);
    }
}

// Runs the selection for one group, then spreads the result over the comparables. When
// SelezionaSuperfici returns false the method leaves before touching label, handlers or
// comparables.
void TWizardSuperficiAccessorieForm::SelezioneSuperfici(int nGruppo)
{
    const QString s = suffisso(nGruppo);
    const QString cCampo = QStringLiteral("GRUPPOSUP") + s;
    QString cDescrizione;
    double nRapportoMercantile = 0;
    if (!SelezionaSuperfici(
            cCampo, m_tabelle.IMMOBILI, m_tabelle.SUPERFICI, m_tabelle.MCA, cDescrizione, nRapportoMercantile))
        return;
    QLineEdit *etichetta = cxTextEditETICHETTA[size_t(nGruppo)];
    // The proposed description never replaces a label already there, and it is cut to the field's
    // 25 characters.
    if (nGruppo != nEsterna && !cDescrizione.isEmpty() && etichetta->text().isEmpty())
        etichetta->setText(cDescrizione.left(etichetta->maxLength()));
    // The handlers are off while AssegnaGruppoComparabili writes to MCA, so that the changes do
    // not each set off their own reaction; one recalculation follows at the end.
    if (m_servizi.SetEventiTabelle)
        m_servizi.SetEventiTabelle(false);
    // Handlers and the recalculation come back on every exit.
    ScopeGuard dopo([this, s] {
        // Handlers are attached before the recalculation runs, which receives the group's SUP
        // field as the changed one. With no comparables there is no such row and it is skipped.
        if (m_servizi.SetEventiTabelle)
            m_servizi.SetEventiTabelle(true);
        if (m_servizi.Ricalcola && !m_tabelle.MCA.isEmpty())
            m_servizi.Ricalcola(&m_tabelle.MCA.fieldByName(QStringLiteral("SUP") + s));
    });
    AssegnaGruppoComparabili(m_tabelle.MCA, s, m_tabelle.IMMOBILI.fieldByName(cCampo).asString(), nRapportoMercantile,
        [this](const QString &g, qint64 n) { return m_servizi.Superficie ? m_servizi.Superficie(g, n) : 0.0; });
}

void TWizardSuperficiAccessorieForm::cxButtonOKClick()
{
    std::array<ImpostazioneGruppo, 6> gruppi;
    for (int g = 0; g < 6; ++g)
        gruppi[size_t(g)] = {cxCheckBoxGRUPPO[size_t(g)]->isChecked(), cxTextEditETICHETTA[size_t(g)]->text()};
    // The text returned names the groups that still lack a description. As long as it is not empty
    // the dialog stays open for the user to complete them.
    const QString mancanti = ScriviGruppiSuperfici(m_tabelle.IMMOBILI, gruppi);
    if (!mancanti.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Attenzione inserire la descrizione per:\r\n\r\n") + mancanti);
        return;
    }
    accept();
}

// The call blocks until the dialog closes, so the references in tabelle need to hold just that
// long. The outcome, OK or Cancel, is not passed back.
void ApriWizardSuperficiAccessorie(
    TWizardSuperficiAccessorieForm::Tabelle tabelle, TWizardSuperficiAccessorieForm::Servizi servizi)
{
    TWizardSuperficiAccessorieForm form(tabelle, std::move(servizi));
    ModalRunner::exec(form);
}

#include "document/servizivalutazionefinestra.h"

#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "valuation/legamivalutazione.h"
#include "valuation/valorecatastale.h"
#include "valuation/valoriagricolimedi.h"

#include <cmath>

namespace {

// Runs a field handler of the bound valuation with the field of the table as its sender.
void campo(TPraticaForm &f, GestoreCampo MetodiCollegati::*gestore, ClientDataSet &tabella, const char *nome)
{
    LegamiValutazione *legami = f.valutazione().legami();
    if (!legami || !(legami->Metodi.*gestore) || !tabella.isActive())
        return;
    if (Field *c = tabella.findField(QString::fromLatin1(nome)))
        (legami->Metodi.*gestore)(*c);
}

} // namespace

void ServiziValutazioneDellaFinestra::RicalcolaImmobili(int nIdImmobile, bool lSalva)
{
    if (LegamiValutazione *legami = m_finestra.valutazione().legami(); legami && legami->Metodi.RicalcolaImmobili)
        legami->Metodi.RicalcolaImmobili(lSalva, nIdImmobile);
}

void ServiziValutazioneDellaFinestra::SetEventiTabelle(ClientDataSet &, bool lAttiva)
{
    m_finestra.valutazione().SetEventiTabelle(lAttiva);
}

void ServiziValutazioneDellaFinestra::ClientDataSetMCAOnChange(Field *campo)
{
    LegamiValutazione *legami = m_finestra.valutazione().legami();
    if (legami && legami->Metodi.ClientDataSetMCAOnChange)
        legami->Metodi.ClientDataSetMCAOnChange(campo);
}

void ServiziValutazioneDellaFinestra::FieldVALORESTIMATOREDChange()
{
    campo(m_finestra, &MetodiCollegati::FieldVALORESTIMATOREDChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "VALORESTIMATORED");
}

void ServiziValutazioneDellaFinestra::FieldCA_TIPOVALOREAREAChange()
{
    campo(m_finestra, &MetodiCollegati::FieldCA_TIPOVALOREAREAChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "CA_TIPOVALOREAREA");
}

void ServiziValutazioneDellaFinestra::FieldCA_TIPOCALCOLOOnChange()
{
    campo(m_finestra, &MetodiCollegati::FieldCA_TIPOCALCOLOOnChange, m_finestra.documento().ClientDataSetIMMOBILI,
        "CA_TIPOCALCOLO");
}

void ServiziValutazioneDellaFinestra::FieldCALVALORECATASTALEChange()
{
    campo(m_finestra, &MetodiCollegati::FieldCALVALORECATASTALEChange,
        m_finestra.documento().ClientDataSetDATICATASTALI, "CALVALORECATASTALE");
}

void ServiziValutazioneDellaFinestra::CalcolaValoreCatastaleTotale()
{
    ::CalcolaValoreCatastaleTotale(
        m_finestra.documento().ClientDataSetDATICATASTALI, m_finestra.documento().ClientDataSetIMMOBILI);
}

void ServiziValutazioneDellaFinestra::CalcolaValoreVAMTotale()
{
    DocumentoPratica &d = m_finestra.documento();
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty() || !d.ClientDataSetSUPERFICI.isActive())
        return;
    QString cErrori;
    const double nTotale = CalcolaValoreVAM(d.ClientDataSetDATICATASTALI, d.ClientDataSetSUPERFICI,
        immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(),
        immobili.fieldByName(QStringLiteral("USASUPREALI")).asBoolean(),
        immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).asString(), cErrori);
    if (auto *etichetta = m_finestra.findChild<QWidget *>(QStringLiteral("dxLayoutLabeledItemVALOREVAMTOT")))
        etichetta->setToolTip(cErrori);
    if (std::abs(immobili.fieldByName(QStringLiteral("VALOREVAMTOT")).asFloat() - nTotale) > 1e-9) {
        InModifica(immobili);
        immobili.fieldByName(QStringLiteral("VALOREVAMTOT")).setAsFloat(nTotale);
        immobili.post();
    }
}

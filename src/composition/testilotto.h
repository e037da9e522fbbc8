#pragma once

#include "variabili.h"

#include <QString>

class ClientDataSet;
struct TabelleComposizione;

// One row of a property's sections told as one sentence: state of possession, formality, expense. Names and
// rich texts pass through the print privacy masking; with lRTF the breaks are marked RTF codes.
QString TestoStatoPossesso(const ClientDataSet &riga, bool lRTF);
QString TestoFormalita(const ClientDataSet &riga, bool lRTF);
QString TestoSpesa(const ClientDataSet &riga, bool lRTF);
QString TestoTipoFormalita(int nTipo, const QString &cTipoAltro);
QString TestoTipoIpoteca(int nTipo);
QString TestoStatoIpoteca(int nStato);

// The lot texts of the court report: one section for one lot, its properties in print order headed
// "Immobile k" when the lot has more than one, a fallback word when there is nothing to say.
QString TestoIdentificazioneBeniLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoRiepilogoValutazioneLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoStatoPossessoLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoFormalitaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoSopralluoghiLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoSpeseLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoAttiProvenienzaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
QString TestoCertificazioniLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
// The building, planning and cadastral situation of the lot's properties, then the conformity judgements with
// their regularisation costs.
QString TestoConformitaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);
// The lot's market value and its judicial sale value, from the lot's figures and its properties' totals.
QString TestoValutazioneLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF);

// The lot texts of a document for its lot placeholders; a placeholder without a text here gives an empty text.
class TestiLottoPratica : public TestiLotto {
public:
    explicit TestiLottoPratica(const TabelleComposizione &tabelle)
        : m_tabelle(tabelle)
    {
    }
    QString TestoLotto(const QString &cNome, qint64 nIDLotto, bool lRTF) const override;

private:
    const TabelleComposizione &m_tabelle;
};

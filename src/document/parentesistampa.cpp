/*
 * Holds the document window saved and frozen for the lifetime of one object, so that leaving the
 * scope undoes the freeze even when the command throws.
 */
#include "document/parentesistampa.h"

#include "document/azionipratica.h"

ParentesiStampa::ParentesiStampa(OperazioniParentesiStampa &finestra, int nAzione)
    : m_finestra(finestra)
    , m_nAzione(nAzione)
    , m_lParziale(AzioneCongelamentoParziale(nAzione))
{
    m_finestra.SalvaTutto();
    m_finestra.CongelaTutto(m_lParziale);
    // Reached only when saving and freezing both succeeded; if either throws, the destructor does
    // not run and nothing is unfrozen here.
    m_lCongelato = true;
}

ParentesiStampa::~ParentesiStampa()
{
    // A destructor must not throw: each closing step runs even when an earlier one fails.
    try {
        m_finestra.ImpostaPrivacyStampa(false);
    } catch (...) {
    }
    if (m_lParziale) {
        try {
            m_finestra.AggiornaRegistroDocumenti();
        } catch (...) {
        }
    }
    if (m_lCongelato) {
        try {
            m_finestra.ScongelaTutto(m_lParziale);
        } catch (...) {
        }
    }
}

void ParentesiStampa::AttivaPrivacy(bool lStampaConPrivacy)
{
    if (m_nAzione == 14 || m_nAzione == 18 || m_nAzione == 28 || m_nAzione == 29)
        m_finestra.ImpostaPrivacyStampa(lStampaConPrivacy);
}

void ParentesiStampa::Completa()
{
    // Kept out of the destructor, so a failure here reaches the caller and a failed command skips
    // it.
    m_finestra.RiattivaNodoFocalizzato();
}

#pragma once

// What the print bracket does to the document window around a print, composition or export command.
class OperazioniParentesiStampa {
public:
    virtual ~OperazioniParentesiStampa() = default;
    virtual void SalvaTutto() = 0;
    virtual void CongelaTutto(bool lParziale) = 0;
    virtual void ScongelaTutto(bool lParziale) = 0;
    // Shows and fills the page of the focused tree node again, when a node is focused.
    virtual void RiattivaNodoFocalizzato() = 0;
    // The print-privacy flag of the text composition, from STAMPADATICONPRIVACY when on.
    virtual void ImpostaPrivacyStampa(bool lAttiva) = 0;
    virtual void AggiornaRegistroDocumenti() = 0;
};

// Brackets the work of one print, composition or export command: writes every table and freezes the window
// on entry; on every exit, also when the command fails, clears the privacy flag, refreshes the document
// register after a report and unfreezes with the same partial flag.
class ParentesiStampa {
public:
    ParentesiStampa(OperazioniParentesiStampa &finestra, int nAzione);
    ~ParentesiStampa();
    ParentesiStampa(const ParentesiStampa &) = delete;
    ParentesiStampa &operator=(const ParentesiStampa &) = delete;

    // Step 4 of the property sheets and the report commands.
    void AttivaPrivacy(bool lStampaConPrivacy);
    // Step 6: the focused node's page shown and filled again after the output.
    void Completa();

private:
    OperazioniParentesiStampa &m_finestra;
    int m_nAzione;
    bool m_lParziale;
    bool m_lCongelato = false;
};

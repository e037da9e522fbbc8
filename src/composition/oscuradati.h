#pragma once

#include <QString>

class ClientDataSet;

// Privacy masking of printed values. The switch is program-wide and on only for the length of one
// composition: set it through PrivacyStampaGuard, never by hand.

inline constexpr const char *kDatiOscurati = "DATI OSCURATI";

bool PrivacyStampaAttiva();

// A value as printed. Switch on: a plain value becomes "DATI OSCURATI" whatever it holds; in RTF every
// struck-out passage becomes "DATI OSCURATI". Switch off: a plain value as it is, an RTF value printed whole
// without its strike marks. An RTF value always comes back as plain text.
QString OscuraDati(const QString &cTesto, bool lRTF);

// Sets the switch for its lifetime and puts it back on every exit path, a failed composition included: off
// after the outermost one.
class PrivacyStampaGuard {
public:
    explicit PrivacyStampaGuard(bool lAttiva);
    // From STAMPADATICONPRIVACY of the print settings' current record.
    explicit PrivacyStampaGuard(const ClientDataSet &impostazioniStampa);
    ~PrivacyStampaGuard();
    PrivacyStampaGuard(const PrivacyStampaGuard &) = delete;
    PrivacyStampaGuard &operator=(const PrivacyStampaGuard &) = delete;

private:
    bool m_lPrecedente;
};

#include "oscuradati.h"

#include "common/testirtf.h"
#include "platform/dataset/clientdataset.h"

#include <QRegularExpression>

namespace {

bool lPrivacyStampa = false;

const QString kStrike = QStringLiteral("\\strike");
const QString kStrike0 = QStringLiteral("\\strike0");

} // namespace

bool PrivacyStampaAttiva()
{
    return lPrivacyStampa;
}

QString OscuraDati(const QString &cTesto, bool lRTF)
{
    if (!lRTF)
        return lPrivacyStampa ? QString::fromLatin1(kDatiOscurati) : cTesto;

    QString testo = cTesto;
    if (lPrivacyStampa) {
        for (;;) {
            const qsizetype inizio = testo.indexOf(kStrike);
            const qsizetype fine = testo.indexOf(kStrike0);
            if (inizio < 0 || fine <= inizio)
                break;
            testo = testo.left(inizio).trimmed() + u' ' + QString::fromLatin1(kDatiOscurati) + u' '
                + testo.mid(fine + kStrike0.size()).trimmed();
        }
    } else {
        // Every strike control word (with or without its parameter and its blank; not \striked). An empty group
        // takes its place, so that a control word before it keeps its own delimiter.
        static const QRegularExpression strike(QStringLiteral("\\\\strike(?![a-zA-Z])-?\\d* ?"));
        testo.replace(strike, QStringLiteral("{}"));
    }
    return TestoDaRTF(testo);
}

PrivacyStampaGuard::PrivacyStampaGuard(bool lAttiva)
    : m_lPrecedente(lPrivacyStampa)
{
    lPrivacyStampa = lAttiva;
}

PrivacyStampaGuard::PrivacyStampaGuard(const ClientDataSet &impostazioniStampa)
    : PrivacyStampaGuard(impostazioniStampa.isActive() && !impostazioniStampa.isEmpty()
        && impostazioniStampa.fieldByName(QStringLiteral("STAMPADATICONPRIVACY")).asBoolean())
{
}

PrivacyStampaGuard::~PrivacyStampaGuard()
{
    lPrivacyStampa = m_lPrecedente;
}

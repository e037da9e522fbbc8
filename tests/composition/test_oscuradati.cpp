/*
 * Checks what OscuraDati gives back with print privacy on and off, and how long that switch stays
 * set. The switch is shared state: a PrivacyStampaGuard sets it for its own scope,
 * PrivacyStampaAttiva reads it, and OscuraDati consults it without being given it. So each masking
 * case builds its guard first and calls OscuraDati while the guard lives. The other tests follow
 * the switch through nested guards, an exception and the print settings.
 */
#include "composition/oscuradati.h"
#include "praticacomposizione.h"

#include <gtest/gtest.h>
#include <stdexcept>

using provacomposizione::Rtf;

namespace {

// The name becomes part of the gtest name through the lambda at the end of the suite, so it must
// be unique and made of letters and digits.
struct OscuraCase {
    const char *name;
    bool lPrivacy;
    bool lRTF;
    QString testo;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(OscuraCase)

class OscuraDatiTest : public ::testing::TestWithParam<OscuraCase> { };

TEST_P(OscuraDatiTest, MasksWhatThePrintShows)
{
    const OscuraCase &c = GetParam();
    PrivacyStampaGuard privacy(c.lPrivacy);
    EXPECT_EQ(OscuraDati(c.testo, c.lRTF), QString::fromUtf8(c.atteso));
}

// In RTF one space ends a control word and is not printed. Two follow \strike0 here, so one is
// left between "Roma" and "il".
const QString kUnaParte = Rtf(QStringLiteral("Nato a \\strike Roma\\strike0  il giorno 1 maggio"));
const QString kDueParti
    = Rtf(QStringLiteral("Sig. \\strike Mario Rossi\\strike0 , nato a \\strike Roma\\strike0  il giorno 1 maggio"));

// With privacy on, a plain text is masked whole, even an empty one, while an RTF text loses its
// struck runs alone. A run with no \strike0 stays readable: "Via Appia" comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Casi, OscuraDatiTest,
    ::testing::Values(OscuraCase {"sempliceSpento", false, false, QStringLiteral("ROSSI MARIO"), "ROSSI MARIO"},
        OscuraCase {"sempliceAcceso", true, false, QStringLiteral("ROSSI MARIO"), "DATI OSCURATI"},
        OscuraCase {"vuotoAcceso", true, false, QString(), "DATI OSCURATI"},
        OscuraCase {"vuotoSpento", false, false, QString(), ""},
        OscuraCase {"unaParteAcceso", true, true, kUnaParte, "Nato a DATI OSCURATI il giorno 1 maggio"},
        OscuraCase {
            "dueParteAcceso", true, true, kDueParti, "Sig. DATI OSCURATI , nato a DATI OSCURATI il giorno 1 maggio"},
        OscuraCase {"dueParteSpento", false, true, kDueParti, "Sig. Mario Rossi, nato a Roma il giorno 1 maggio"},
        OscuraCase {"rtfSenzaBarratoAcceso", true, true, Rtf(QStringLiteral("Nessun dato \\b personale\\b0 .")),
            "Nessun dato personale."},
        OscuraCase {"barratoSenzaSpazioSpento", false, true,
            Rtf(QStringLiteral("Via \\strike\\b Appia\\b0\\strike0  12")), "Via Appia 12"},
        OscuraCase {"barratoSenzaFineAcceso", true, true, Rtf(QStringLiteral("Via \\strike Appia")), "Via Appia"},
        OscuraCase {"testoNonRtf", false, true, QStringLiteral("Via Appia"), "Via Appia"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrivacyStampaGuard, IsOffAfterEveryCompositionAlsoAFailedOne)
{
    EXPECT_FALSE(PrivacyStampaAttiva());
    {
        PrivacyStampaGuard privacy(true);
        EXPECT_TRUE(PrivacyStampaAttiva());
        {
            PrivacyStampaGuard schede(false);
            EXPECT_FALSE(PrivacyStampaAttiva());
        }
        // The inner guard puts back the value it found, true here, and does not simply switch
        // privacy off.
        EXPECT_TRUE(PrivacyStampaAttiva());
    }
    EXPECT_FALSE(PrivacyStampaAttiva());
    EXPECT_THROW(
        {
            PrivacyStampaGuard privacy(true);
            throw std::runtime_error("composizione fallita");
        },
        std::runtime_error);
    EXPECT_FALSE(PrivacyStampaAttiva());
    EXPECT_EQ(OscuraDati(QStringLiteral("ROSSI"), false), QStringLiteral("ROSSI"));
}

TEST(PrivacyStampaGuard, ReadsThePrintSetting)
{
    provacomposizione::PraticaComposizione p;
    {
        PrivacyStampaGuard privacy(p.IMPOSTAZIONISTAMPA);
        EXPECT_FALSE(PrivacyStampaAttiva());
    }
    // The guard reads the field when it is built, so the change is posted before the second guard
    // is made.
    p.IMPOSTAZIONISTAMPA.edit();
    p.IMPOSTAZIONISTAMPA.fieldByName(QStringLiteral("STAMPADATICONPRIVACY")).setAsBoolean(true);
    p.IMPOSTAZIONISTAMPA.post();
    {
        PrivacyStampaGuard privacy(p.IMPOSTAZIONISTAMPA);
        EXPECT_TRUE(PrivacyStampaAttiva());
    }
    EXPECT_FALSE(PrivacyStampaAttiva());
}

} // namespace

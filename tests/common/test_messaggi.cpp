/*
 * Drives the message box routines with a ScriptedPrompter in the user's place, then checks what
 * they asked for and what they returned. A test builds the prompter first, queues an answer where
 * the result matters, calls the routine, and reads the recorded MessageRequest. Two tables cover
 * the rule for the closing full stop and the standard boxes. Single tests cover the beep, custom
 * captions and the replacement of captions.
 */
#include "common/messaggi.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// A text and the form in which it must be shown. A text ending in a full stop, question mark or
// exclamation mark is kept, an empty one stays empty, and the others get a full stop at the very
// end.
struct FullStopCase {
    const char *name;
    QString text;
    QString shown;
};
VALTOR_PRINT_CASE_NAME(FullStopCase)

class FullStopRule : public ::testing::TestWithParam<FullStopCase> { };

TEST_P(FullStopRule, AppliesToEveryStandardRoutine)
{
    const FullStopCase &c = GetParam();
    EXPECT_EQ(ApplicaPuntoFinale(c.text), c.shown);

    // No answer is queued: the results of the five calls are ignored, since just the recorded
    // texts matter here.
    ScriptedPrompter prompter;
    MessaggioInformazione(c.text);
    MessaggioErrore(c.text);
    ConfermaOkAnnulla(c.text, MessageButton::Ok);
    ConfermaSiNo(c.text, MessageButton::No);
    ConfermaSiNoAnnulla(c.text, MessageButton::Cancel);
    // The count is asserted first because the loop below would pass without checking anything if
    // no message had been recorded.
    ASSERT_EQ(prompter.messages().size(), 5);
    for (const MessageRequest &m : prompter.messages())
        EXPECT_EQ(m.text, c.shown);
}

// The last character decides. In "Riga\r\n" it is the line feed, so the full stop lands after the
// line break and gives "Riga\r\n.", while a break in the middle of a text has no effect.
INSTANTIATE_TEST_SUITE_P(Texts, FullStopRule,
    ::testing::Values(FullStopCase {"empty", QString(), QString()},
        FullStopCase {"plain", QStringLiteral("Operazione completata"), QStringLiteral("Operazione completata.")},
        FullStopCase {"lineBreakInside", QStringLiteral("Impossibile avviare il file\r\nFile non trovato"),
            QStringLiteral("Impossibile avviare il file\r\nFile non trovato.")},
        FullStopCase {"fullStop", QStringLiteral("Fatto."), QStringLiteral("Fatto.")},
        FullStopCase {"question", QStringLiteral("Eliminare l'allegato selezionato?"),
            QStringLiteral("Eliminare l'allegato selezionato?")},
        FullStopCase {"exclamation", QStringLiteral("Chiavi di registro mancanti!"),
            QStringLiteral("Chiavi di registro mancanti!")},
        FullStopCase {"endsWithLineBreak", QStringLiteral("Riga\r\n"), QStringLiteral("Riga\r\n.")}),
    [](const auto &info) { return std::string(info.param.name); });

struct BoxCase {
    const char *name;
    // Wrapping the call lets routines with different return types share one table: those without a
    // result return 0 from the lambda, and the two-way confirmations are cast to 1 or 0.
    std::function<int()> call; // returns the routine's result as an int
    MessageKind kind;
    QString title;
    QList<MessageButton> buttons;
    QStringList captions;
    MessageButton defaultButton;
    // The ModalResult queued as the user's choice; the field after it holds what the routine must
    // make of it, for example Yes gives 1 in ConfermaSiNo but 6 in ConfermaSiNoAnnulla.
    int answer;
    int result;
};
VALTOR_PRINT_CASE_NAME(BoxCase)

class StandardBoxes : public ::testing::TestWithParam<BoxCase> { };

TEST_P(StandardBoxes, ShowKindButtonsDefaultAndReturnTheAnswer)
{
    const BoxCase &c = GetParam();
    ScriptedPrompter prompter;
    // The answer has to be queued before the call, because the routine asks and returns within it.
    prompter.answerMessage(c.answer);
    EXPECT_EQ(c.call(), c.result);
    ASSERT_EQ(prompter.messages().size(), 1);
    const MessageRequest &m = prompter.messages().first();
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_EQ(m.captions, c.captions);
    // The default button is optional, so the test stops here if it is missing instead of
    // dereferencing an empty value.
    ASSERT_TRUE(m.defaultButton.has_value());
    EXPECT_EQ(*m.defaultButton, c.defaultButton);
}

// Being at namespace scope, this text can be used by the lambdas in the table without a capture.
const QString kQ = QStringLiteral("Procedere?");
using B = MessageButton;

// The two-button confirmations are answered with the button that is not the default. In
// "okCancelOk" the default is Cancel and the answer Ok, so a routine that returned its default
// would give 0 instead of 1.
INSTANTIATE_TEST_SUITE_P(Routines, StandardBoxes,
    ::testing::Values(BoxCase {"information",
                          [] {
                              MessaggioInformazione(kQ);
                              return 0;
                          },
                          MessageKind::Information, "Informazione", {B::Ok}, {"OK"}, B::Ok, ModalResult::Ok, 0},
        BoxCase {"error",
            [] {
                MessaggioErrore(kQ);
                return 0;
            },
            MessageKind::Error, "Errore", {B::Ok}, {"OK"}, B::Ok, ModalResult::Ok, 0},
        BoxCase {"okCancelOk", [] { return int(ConfermaOkAnnulla(kQ, B::Cancel)); }, MessageKind::Confirmation,
            "Conferma", {B::Ok, B::Cancel}, {"OK", "Annulla"}, B::Cancel, ModalResult::Ok, 1},
        BoxCase {"okCancelCancel", [] { return int(ConfermaOkAnnulla(kQ, B::Ok)); }, MessageKind::Confirmation,
            "Conferma", {B::Ok, B::Cancel}, {"OK", "Annulla"}, B::Ok, ModalResult::Cancel, 0},
        BoxCase {"yesNoYes", [] { return int(ConfermaSiNo(kQ, B::No)); }, MessageKind::Confirmation, "Conferma",
            {B::Yes, B::No}, {"&Si", "&No"}, B::No, ModalResult::Yes, 1},
        BoxCase {"yesNoNo", [] { return int(ConfermaSiNo(kQ, B::Yes)); }, MessageKind::Confirmation, "Conferma",
            {B::Yes, B::No}, {"&Si", "&No"}, B::Yes, ModalResult::No, 0},
        BoxCase {"yesNoCancelYes", [] { return ConfermaSiNoAnnulla(kQ, B::Yes); }, MessageKind::Confirmation,
            "Conferma", {B::Yes, B::No, B::Cancel}, {"&Si", "&No", "Annulla"}, B::Yes, ModalResult::Yes, 6},
        BoxCase {"yesNoCancelNo", [] { return ConfermaSiNoAnnulla(kQ, B::Yes); }, MessageKind::Confirmation, "Conferma",
            {B::Yes, B::No, B::Cancel}, {"&Si", "&No", "Annulla"}, B::Yes, ModalResult::No, 7},
        BoxCase {"yesNoCancelCancel", [] { return ConfermaSiNoAnnulla(kQ, B::Cancel); }, MessageKind::Confirmation,
            "Conferma", {B::Yes, B::No, B::Cancel}, {"&Si", "&No", "Annulla"}, B::Cancel, ModalResult::Cancel, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The counter is read before and after the error box, so the single beep can come from
// MessaggioErrore alone.
TEST(MessaggioErrore, BeepsOnlyForErrors)
{
    ScriptedPrompter prompter;
    MessaggioInformazione(QStringLiteral("a"));
    ConfermaSiNo(QStringLiteral("b"), MessageButton::Yes);
    EXPECT_EQ(prompter.beeps(), 0);
    MessaggioErrore(QStringLiteral("c"));
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST(DialogoPulsantiPersonalizzati, ReplacesCaptionsAndKeepsTextAndTitle)
{
    ScriptedPrompter prompter;
    prompter.answerMessage(ModalResult::Ok);
    // The replacement lists are paired by index. "ok" finds the caption "OK" despite the case and
    // turns it into "&PDF", while "Annulla" has no entry and stays.
    const int answer = DialogoPulsantiPersonalizzati(QStringLiteral("Scegliere il formato"), MessageKind::Confirmation,
        {MessageButton::Ok, MessageButton::Cancel}, {QStringLiteral("ok")}, {QStringLiteral("&PDF")},
        QStringLiteral("Stampa"));
    EXPECT_EQ(answer, ModalResult::Ok);
    ASSERT_EQ(prompter.messages().size(), 1);
    const MessageRequest &m = prompter.messages().first();
    EXPECT_EQ(m.text, QStringLiteral("Scegliere il formato")); // no full stop here
    EXPECT_EQ(m.title, QStringLiteral("Stampa"));
    EXPECT_EQ(m.captions, (QStringList {QStringLiteral("&PDF"), QStringLiteral("Annulla")}));
    // Unlike the standard boxes, this routine leaves the default button unset.
    EXPECT_FALSE(m.defaultButton.has_value());
}

TEST(SostituisciDidascalie, MatchesWithoutAccessKeyOrCaseAndChainsReplacements)
{
    // Entry i of the first list is replaced by entry i of the second, so both need the same order.
    const QStringList from {QStringLiteral("si"), QStringLiteral("Word")};
    const QStringList to {QStringLiteral("Word"), QStringLiteral("&RTF")};
    // "&Si" matches "si"; the caption just set ("Word") matches the next entry too.
    EXPECT_EQ(
        SostituisciDidascalie({QStringLiteral("&Si"), QStringLiteral("&No"), QStringLiteral("Annulla")}, from, to),
        (QStringList {QStringLiteral("&RTF"), QStringLiteral("&No"), QStringLiteral("Annulla")}));
}

} // namespace

/*
 * Checks that modal forms run without a user and that an exception thrown while an event is
 * dispatched ends as text. A ScopedModalHandler created before ModalRunner::exec receives the
 * dialog, and exec returns the result the handler left. ThrowingObject throws from event(), and
 * its text reaches the prompter or the reporter set with setErrorReporter.
 */
#include "platform/core/valtorerror.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/valtorapplication.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(ModalRunner, HandlerAcceptsOrCancelsTheForm)
{
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    {
        ScopedModalHandler handler([&](QDialog &d) {
            EXPECT_TRUE(d.isVisible());
            edit->setText(QStringLiteral("Lotto 1"));
            d.accept();
        });
        EXPECT_EQ(ModalRunner::exec(dialog), QDialog::Accepted);
        EXPECT_EQ(handler.handled(), 1);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("Lotto 1"));
    EXPECT_FALSE(dialog.isVisible());

    // The block above ended the first handler, so this one alone answers; 7 shows that a code
    // other than Accepted or Rejected comes back unchanged.
    ScopedModalHandler handler([](QDialog &d) { d.done(7); });
    EXPECT_EQ(ModalRunner::exec(dialog), 7);
}

TEST(ModalRunner, FormLeftOpenByTheHandlerIsCancelled)
{
    QDialog dialog;
    ScopedModalHandler handler([](QDialog &) {});
    EXPECT_EQ(ModalRunner::exec(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

class ThrowingObject : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw ValtorError(QStringLiteral("Campo 'PIPPO' non trovato"));
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw std::runtime_error("boom");
        return QObject::event(e);
    }
};

TEST(ValtorApplication, EventDispatchShowsTheTextOfAnException)
{
    ScriptedPrompter prompter;
    // With no reporter set the text goes to the prompter, which must therefore exist before the
    // events are sent.
    ValtorApplication::setErrorReporter({});
    ThrowingObject target;
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&target, &first);
    QEvent second(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&target, &second);
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages().at(0).kind, MessageKind::Error);
    EXPECT_EQ(prompter.messages().at(0).text, QStringLiteral("Campo 'PIPPO' non trovato"));
    EXPECT_EQ(prompter.messages().at(1).text, QStringLiteral("boom"));
}

TEST(ValtorApplication, ReporterReceivesTheText)
{
    QStringList reported;
    ValtorApplication::setErrorReporter([&](const QString &t) { reported << t; });
    ThrowingObject target;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&target, &e);
    // The reporter holds a reference to the local list, so it is removed before the list goes
    // away.
    ValtorApplication::setErrorReporter({});
    EXPECT_EQ(reported, QStringList {QStringLiteral("Campo 'PIPPO' non trovato")});
}

} // namespace

/*
 * Runs the program's CompagnoStudio object against a real, private D-Bus session bus and checks
 * when a companion's answer is handed on. The fixture puts program and companion on two
 * connections to that bus. Richiedi sends a signal that Ascoltatore counts, and rispondi plays the
 * companion's method call back, writing the exchange file first unless told not to. Accepted
 * answers end up in risposte. Signals and calls are served by the Qt event loop of this one
 * thread, so the tests wait in attendi instead of blocking.
 */
#include "imports/compagnostudio.h"
#include "platform/dataset/clientdataset.h"
#include "shell/compagnostudio.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The companion's side of the test: it counts the requests it hears.
class Ascoltatore : public QObject {
    Q_OBJECT
public:
    int nRichieste = 0;
    int nSingole = 0;
public slots:
    void richiesta() { ++nRichieste; }
    void singola() { ++nSingole; }
};

// Pumps the event loop until the condition holds or ms has passed. It returns nothing, so a
// timeout shows only in the checks that follow.
void attendi(const std::function<bool()> &fatto, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!fatto() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A session bus of the test's own, the program's object on one connection and the companion on another.
class CompagnoSulBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest runs TearDown after a skip as well, so TearDown has to cope with null
        // pointers and a process that never started.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon non è installato: il bus di sessione non può essere avviato.";
        // With --nofork the daemon stays the child process that TearDown kills; --print-address=1
        // writes the bus address to standard output, where it is read below.
        bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForReadyRead(10000));
        const QString indirizzo = QString::fromUtf8(bus.readLine()).trimmed();
        programma
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(indirizzo, QStringLiteral("programma")));
        compagnoBus
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(indirizzo, QStringLiteral("compagno")));
        ASSERT_TRUE(programma->isConnected());
        ASSERT_TRUE(compagnoBus->isConnected());
        compagno = std::make_unique<CompagnoStudio>([this] { return temp.path(); }, *programma);
        ASSERT_TRUE(compagno->registra());
        compagno->risposta = [this](bool lSingolo) { risposte << lSingolo; };
        // Nothing holds an answer back by default; the test on modal dialogs replaces this
        // function.
        compagno->puoConsegnare = [] { return true; };
        // The empty service name accepts the signal from any sender, so only path, interface and
        // signal name have to match.
        compagnoBus->connect(QString(), QString::fromLatin1(CompagnoStudio::percorso),
            QString::fromLatin1(CompagnoStudio::interfaccia), QStringLiteral("CALL_RI3_TO_DOZAZEVERUD"), &ascolto,
            SLOT(richiesta()));
        compagnoBus->connect(QString(), QString::fromLatin1(CompagnoStudio::percorso),
            QString::fromLatin1(CompagnoStudio::interfaccia), QStringLiteral("CALL_RI3_TO_DOZAZEVERUD_SINGLE"),
            &ascolto, SLOT(singola()));
        // The match rules go to the bus without waiting; a call answered on the same connection proves they are in
        // place before the program sends its first signal.
        const QDBusMessage eco = compagnoBus->call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        ASSERT_EQ(eco.type(), QDBusMessage::ReplyMessage) << eco.errorMessage().toStdString();
    }
    void TearDown() override
    {
        // The object was built on *programma, so it is destroyed while that connection still
        // exists; the daemon goes last.
        compagno.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("programma"));
        QDBusConnection::disconnectFromBus(QStringLiteral("compagno"));
        programma.reset();
        compagnoBus.reset();
        bus.kill();
        bus.waitForFinished();
    }
    // The companion writes the exchange file and answers.
    void rispondi(const QString &cMetodo, bool lScriviFile = true)
    {
        // Writing the file anew gives it a current modification time, on which the consultant's
        // answer depends.
        if (lScriviFile) {
            QFile f(temp.filePath(QString::fromLatin1(FileScambioCompagno)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("scambio");
        }
        QDBusMessage chiamata = QDBusMessage::createMethodCall(QString::fromLatin1(CompagnoStudio::servizio),
            QString::fromLatin1(CompagnoStudio::percorso), QString::fromLatin1(CompagnoStudio::interfaccia), cMetodo);
        // A blocking call would wait here for a reply that the program's object can give only from
        // this same thread.
        QDBusPendingCall attesa = compagnoBus->asyncCall(chiamata);
        attendi([&] { return attesa.isFinished(); });
        EXPECT_FALSE(attesa.isError()) << attesa.error().message().toStdString();
    }
    TempFolder temp;
    QProcess bus;
    std::unique_ptr<QDBusConnection> programma, compagnoBus;
    std::unique_ptr<CompagnoStudio> compagno;
    Ascoltatore ascolto;
    // One entry for each answer handed on, holding its lSingolo flag.
    QList<bool> risposte;
};

TEST_F(CompagnoSulBus, AnAnswerWithoutARequestIsIgnored)
{
    // The exchange file is written here too, so the missing request is the reason for the silence.
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3"));
    EXPECT_TRUE(risposte.isEmpty());
}

TEST_F(CompagnoSulBus, ARequestIsHeardAndItsAnswerHandedOnOnce)
{
    compagno->Richiedi(false);
    attendi([&] { return ascolto.nRichieste == 1; });
    EXPECT_EQ(ascolto.nRichieste, 1);
    EXPECT_EQ(ascolto.nSingole, 0);
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3"));
    EXPECT_EQ(risposte, QList<bool> {false});
    // The request was answered: a second answer counts no more.
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3"));
    EXPECT_EQ(risposte.size(), 1);
}

TEST_F(CompagnoSulBus, TheConsultantsAnswerNeedsAFileWrittenAfterTheRequest)
{
    QFile vecchio(temp.filePath(QString::fromLatin1(FileScambioCompagno)));
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
    vecchio.flush();
    // An hour back puts the file clearly before the request. The flush comes first, so that close
    // has nothing left to write that would renew the time.
    ASSERT_TRUE(vecchio.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    vecchio.close();
    compagno->Richiedi(true);
    attendi([&] { return ascolto.nSingole == 1; });
    EXPECT_EQ(ascolto.nSingole, 1);
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3_SINGLE"), false);
    EXPECT_TRUE(risposte.isEmpty()) << "an old exchange file is not read again";
    // The refused answer did not use up the request: with a fresh file the same call counts,
    // without another Richiedi.
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3_SINGLE"));
    EXPECT_EQ(risposte, QList<bool> {true});
}

TEST_F(CompagnoSulBus, AnAnswerWaitsForTheModalDialogs)
{
    // The call itself succeeds while the gate is shut. The answer is kept, and handed on from the
    // event loop once lModale is false, with no second call.
    bool lModale = true;
    compagno->puoConsegnare = [&] { return !lModale; };
    compagno->Richiedi(false);
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3"));
    EXPECT_TRUE(risposte.isEmpty());
    lModale = false;
    attendi([&] { return !risposte.isEmpty(); });
    EXPECT_EQ(risposte, QList<bool> {false});
}

TEST_F(CompagnoSulBus, AnOldRequestExpires)
{
    // With zero seconds of validity, a wait of 1100 ms passes the limit even if ages are counted
    // in whole seconds.
    compagno->nSecondiValidita = 0;
    compagno->Richiedi(false);
    QThread::msleep(1100);
    rispondi(QStringLiteral("CALL_DOZAZEVERUD_TO_RI3"));
    EXPECT_TRUE(risposte.isEmpty());
}

} // namespace

#include "test_compagnostudio.moc"

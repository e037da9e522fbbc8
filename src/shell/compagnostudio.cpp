/*
 * Trades requests and answers with the studio companion over D-Bus. Richiedi stamps the time and
 * emits a signal; the companion's call back lands in ricevi, which checks it against that stamp,
 * and consegna hands it to the risposta callback, retrying by timer while delivery is blocked.
 */
#include "shell/compagnostudio.h"

#include "imports/compagnostudio.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <unistd.h>

CompagnoStudio::CompagnoStudio(std::function<QString()> cartella, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_cartella(std::move(cartella))
    , m_bus(std::move(bus))
    , m_attesa(new QTimer(this))
{
    m_attesa->setInterval(300);
    connect(m_attesa, &QTimer::timeout, this, [this] { consegna(); });
}

CompagnoStudio::~CompagnoStudio()
{
    if (m_bus.isConnected())
        m_bus.unregisterObject(QString::fromLatin1(percorso));
}

bool CompagnoStudio::registra()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_bus.registerObject(QString::fromLatin1(percorso), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // The name lets the companion find this program; a second instance keeps its own object only.
    m_bus.registerService(QString::fromLatin1(servizio));
    return true;
}

void CompagnoStudio::Richiedi(bool lSingolo)
{
    // Stamped before sending, so that even an immediate answer and its file are later than the
    // request.
    m_richiesta = QDateTime::currentDateTimeUtc();
    QDBusMessage segnale = QDBusMessage::createSignal(QString::fromLatin1(percorso), QString::fromLatin1(interfaccia),
        lSingolo ? QStringLiteral("CALL_RI3_TO_DOZAZEVERUD_SINGLE") : QStringLiteral("CALL_RI3_TO_DOZAZEVERUD"));
    m_bus.send(segnale);
}

void CompagnoStudio::CALL_DOZAZEVERUD_TO_RI3()
{
    ricevi(false);
}

void CompagnoStudio::CALL_DOZAZEVERUD_TO_RI3_SINGLE()
{
    ricevi(true);
}

void CompagnoStudio::ricevi(bool lSingolo)
{
    if (!m_richiesta.isValid() || m_richiesta.secsTo(QDateTime::currentDateTimeUtc()) > nSecondiValidita)
        return;
    // Only a process of this user may answer.
    if (calledFromDBus()) {
        // The bus itself reports the caller's user id, so the answer does not have to state it.
        // Direct calls within the program skip this test.
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != uint(::getuid()))
            return;
    }
    const QFileInfo file(
        QDir(m_cartella ? m_cartella() : QString()).filePath(QString::fromLatin1(FileScambioCompagno)));
    // An exchange file left by an earlier answer is not read again.
    if (!file.isFile() || file.lastModified().toUTC() < m_richiesta.addSecs(-1))
        return;
    // Cleared only once every check has passed: a refused answer leaves the request open, while a
    // second answer to the same request is dropped.
    m_richiesta = QDateTime();
    m_lSingolo = lSingolo;
    m_lInAttesa = true;
    consegna();
}

void CompagnoStudio::consegna()
{
    if (!m_lInAttesa)
        return;
    // The import waits for the modal dialogs to close.
    if (puoConsegnare ? !puoConsegnare() : QApplication::activeModalWidget() != nullptr) {
        // The timer repeats every 300 ms and calls this method again until delivery is possible.
        m_attesa->start();
        return;
    }
    m_attesa->stop();
    // Reset before the callback, so a nested call cannot deliver the same answer twice.
    m_lInAttesa = false;
    if (risposta)
        risposta(m_lSingolo);
}

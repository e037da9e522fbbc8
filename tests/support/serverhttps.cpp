/*
 * Creates short-lived certificates with the openssl program and runs a loopback HTTPS server for
 * client tests. Each connection gathers bytes until a whole request is there, records it, asks the
 * test's callback for a complete response, sends it at once or byte by byte, and then closes.
 * Requests are handled in socket and timer signals, so an event loop must run for them to be
 * answered.
 */
#include "serverhttps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

bool openssl(const QStringList &argomenti, const QString &cartella)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.start(QStringLiteral("openssl"), argomenti);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray leggi(const QString &cartella, const char *nome)
{
    QFile f(QDir(cartella).filePath(QLatin1String(nome)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

CertificatiDiProva CertificatiDiProva::crea(const QString &c)
{
    CertificatiDiProva certificati;
    // Each early return hands back null certificates, which valido() reports as false.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return certificati;
    QFile estensioni(QDir(c).filePath(QStringLiteral("san.cnf")));
    if (!estensioni.open(QIODevice::WriteOnly))
        return certificati;
    // Signing the server's request takes the alternative names from this file; the self-signed
    // certificate gets the same names through -addext.
    estensioni.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    estensioni.close();
    const QString soggetto = QStringLiteral("/CN=localhost");
    // The order matters: the authority's key and certificate must exist before they sign the
    // server's request. The first failing command skips the rest, and -nodes leaves the keys
    // unencrypted, so openssl asks for no passphrase.
    const bool ok = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                                "-days", "2", "-subj", "/CN=Autorita di prova"},
                        c)
        && openssl(
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", soggetto},
            c)
        && openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                       "server.pem", "-days", "2", "-extfile", "san.cnf"},
            c)
        && openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem", "-days",
                       "2", "-subj", soggetto, "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
            c);
    if (!ok)
        return certificati;
    certificati.autorita = QSslCertificate(leggi(c, "ca.pem"));
    certificati.server = QSslCertificate(leggi(c, "server.pem"));
    certificati.chiave = QSslKey(leggi(c, "server.key"), QSsl::Rsa);
    certificati.autofirmato = QSslCertificate(leggi(c, "self.pem"));
    certificati.chiaveAutofirmato = QSslKey(leggi(c, "self.key"), QSsl::Rsa);
    return certificati;
}

ServerHttpsDiProva::ServerHttpsDiProva(const QSslCertificate &certificato, const QSslKey &chiave)
    : m_server(std::make_unique<QSslServer>())
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificato);
    ssl.setPrivateKey(chiave);
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(ssl);
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            auto *socket = qobject_cast<QSslSocket *>(s);
            // One buffer per connection, shared with the handler so that it lasts across readyRead
            // signals; a request may arrive in several pieces.
            auto dati = std::make_shared<QByteArray>();
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, dati] {
                *dati += socket->readAll();
                const qsizetype fine = dati->indexOf("\r\n\r\n");
                if (fine < 0)
                    return;
                const QList<QByteArray> righe = dati->left(fine).split('\n');
                // Without a Content-Length header the body counts as empty. The 15 is the length
                // of "content-length:", and trimmed() drops the carriage return left by splitting
                // at the line feed.
                qsizetype lunghezza = 0;
                for (const QByteArray &r : righe)
                    if (r.toLower().startsWith("content-length:"))
                        lunghezza = r.mid(15).trimmed().toLongLong();
                // With the headers ending at position 100 and a length of 20, the request is whole
                // at 124 bytes, 4 of them the separator.
                if (dati->size() < fine + 4 + lunghezza)
                    return;
                const QList<QByteArray> primo = righe.value(0).trimmed().split(' ');
                RichiestaRicevuta r {primo.value(0), primo.value(1), dati->mid(fine + 4, lunghezza)};
                dati->clear();
                // Recorded before the callback runs, so the callback already finds its own request
                // in ricevute.
                ricevute << r;
                const QByteArray uscita = risposta ? risposta(r) : Risposta(404, {});
                if (msGoccia <= 0) {
                    socket->write(uscita);
                    socket->disconnectFromHost();
                    return;
                }
                // As a child of the socket the timer ends with it if the client leaves early. With
                // a 3-byte answer and 50 ms, the bytes go out at about 50, 100 and 150 ms, and the
                // next tick closes the connection.
                auto *goccia = new QTimer(socket);
                auto scritti = std::make_shared<qsizetype>(0);
                QObject::connect(goccia, &QTimer::timeout, socket, [socket, goccia, uscita, scritti] {
                    if (*scritti >= uscita.size()) {
                        goccia->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(uscita.mid((*scritti)++, 1));
                });
                goccia->start(msGoccia);
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port, which porta() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
}

ServerHttpsDiProva::~ServerHttpsDiProva() = default;

quint16 ServerHttpsDiProva::porta() const
{
    return m_server->serverPort();
}

QString ServerHttpsDiProva::indirizzo() const
{
    return QStringLiteral("https://localhost:%1").arg(porta());
}

QByteArray ServerHttpsDiProva::Risposta(int nStatus, const QByteArray &corpo, const QByteArray &intestazioni)
{
    // Extra headers must be whole lines ending in CRLF, since Content-Length is appended straight
    // after them.
    const QByteArray tipo = intestazioni.toLower().contains("content-type:")
        ? QByteArray()
        : "Content-Type: text/html; charset=utf-8\r\n";
    return "HTTP/1.1 " + QByteArray::number(nStatus) + " OK\r\n" + tipo + intestazioni
        + "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
}

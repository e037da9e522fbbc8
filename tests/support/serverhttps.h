#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <functional>
#include <memory>

class TempFolder;

// Certificates made with openssl for the HTTPS tests: a private authority and a server certificate it signs
// for localhost and 127.0.0.1, and a self-signed one for the same names. None when openssl is missing.
struct CertificatiDiProva {
    QSslCertificate autorita;
    QSslCertificate server;
    QSslKey chiave;
    QSslCertificate autofirmato;
    QSslKey chiaveAutofirmato;
    bool valido() const { return !autorita.isNull() && !server.isNull() && !autofirmato.isNull(); }
    static CertificatiDiProva crea(const QString &cartella);
};

// One request as the server read it.
struct RichiestaRicevuta {
    QByteArray metodo;
    QByteArray percorso; // path and query, as sent
    QByteArray corpo;
};

// An HTTPS server on the loopback that answers each request with what risposta gives (a whole HTTP response).
class ServerHttpsDiProva {
public:
    ServerHttpsDiProva(const QSslCertificate &certificato, const QSslKey &chiave);
    ~ServerHttpsDiProva();
    quint16 porta() const;
    QString indirizzo() const; // "https://localhost:<porta>"
    std::function<QByteArray(const RichiestaRicevuta &)> risposta;
    QList<RichiestaRicevuta> ricevute;
    // When set, the answer goes out a byte at a time, one every so many milliseconds (a dripping server).
    int msGoccia = 0;

    // "HTTP/1.1 <status> OK" with the body and its length, as text/html unless the headers give a Content-Type.
    static QByteArray Risposta(int nStatus, const QByteArray &corpo, const QByteArray &intestazioni = {});

private:
    std::unique_ptr<QSslServer> m_server;
};

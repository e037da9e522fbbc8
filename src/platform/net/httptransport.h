#pragma once

#include "platform/core/valtorerror.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <functional>

// A request that did not get an answer from the server.
class HttpError : public ValtorError {
public:
    enum class Tipo { Connessione, ChiusaDalServer, Annullata, Altro };
    HttpError(Tipo tipo, const QString &message)
        : ValtorError(message)
        , m_tipo(tipo)
    {
    }
    Tipo tipo() const { return m_tipo; }

private:
    Tipo m_tipo;
};

// The answer of a server: its status and body, the type it gives the body and the address it came from after
// the redirects.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl url;
};

class QIODevice;

// Bytes moved so far and the bytes expected (0 when unknown); returning false stops the transfer.
using HttpProgress = std::function<bool(qint64 done, qint64 total)>;

// HTTPS requests, waited for on the calling thread while the user interface goes on. Only https addresses are
// asked; the server's certificate is always verified; redirects are followed only to the same origin (https, host
// and port) and never to an address carrying a user name. An answer is whole or a failure: one cut after its
// status raises HttpError. Failures raise HttpError with an Italian text; a transfer stopped by its progress
// handler or by cancel() raises HttpError of kind Annullata.
class HttpTransport {
public:
    // Stops every request under way (the user's cancel).
    virtual void cancel() { }
    // A request is under way.
    virtual bool busy() const { return false; }

    virtual ~HttpTransport() = default;
    virtual HttpResponse get(const QUrl &url) = 0;
    // The body is sent as it is, with its content type; progress follows the upload.
    virtual HttpResponse post(
        const QUrl &url, const QByteArray &body, const QByteArray &contentType, const HttpProgress &progress = {})
        = 0;
    // The headers only: the length the body would have (-1 when unknown) in the response's status.
    virtual qint64 contentLength(const QUrl &url) = 0;
    // The body written into out as it arrives (the response carries no body); progress follows it.
    virtual HttpResponse download(const QUrl &url, QIODevice &out, const HttpProgress &progress) = 0;

    static HttpTransport &current();
    // Installs a transport (nullptr restores the network one); the caller keeps ownership.
    static void setCurrent(HttpTransport *transport);
};

// The network transport on QNetworkAccessManager.
class NetworkHttpTransport : public HttpTransport {
public:
    NetworkHttpTransport();
    ~NetworkHttpTransport() override;

    HttpResponse get(const QUrl &url) override;
    HttpResponse post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
        const HttpProgress &progress = {}) override;
    qint64 contentLength(const QUrl &url) override;
    HttpResponse download(const QUrl &url, QIODevice &out, const HttpProgress &progress) override;

    // Certificate authorities trusted besides the system's (a private test authority); none by default.
    void setAutoritaAggiuntive(const QList<QSslCertificate> &autorita) { m_autorita = autorita; }
    // Milliseconds without a byte before a request is given up.
    void setTimeout(int ms) { m_timeout = ms; }
    // Milliseconds a request may take in all, however its bytes come: an answer read into memory, and a
    // transfer that reports its progress (an upload or a download).
    void setDeadline(int ms) { m_deadline = ms; }
    void setTransferDeadline(int ms) { m_transferDeadline = ms; }

    void cancel() override;
    bool busy() const override { return !m_running.isEmpty(); }

private:
    struct Running;
    enum class Metodo { Get, Head, Post };
    HttpResponse esegui(Metodo metodo, const QUrl &url, const QByteArray *body, const QByteArray &contentType,
        QIODevice *out, const HttpProgress &progress);

    QList<QSslCertificate> m_autorita;
    int m_timeout = 30000;
    int m_deadline = 120000;
    int m_transferDeadline = 2 * 3600 * 1000;
    QList<Running *> m_running;
};

// The same origin: https, the same host and port, and no user name in the address.
bool StessaOrigine(const QUrl &a, const QUrl &b);

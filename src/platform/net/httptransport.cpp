#include "httptransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

HttpTransport *g_transport = nullptr;

NetworkHttpTransport &reteDefault()
{
    static NetworkHttpTransport rete;
    return rete;
}

HttpError errore(QNetworkReply::NetworkError codice, const QString &testo)
{
    switch (codice) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError(HttpError::Tipo::Connessione, testo);
    case QNetworkReply::RemoteHostClosedError:
        return HttpError(HttpError::Tipo::ChiusaDalServer, testo);
    default:
        return HttpError(HttpError::Tipo::Altro, testo);
    }
}

} // namespace

HttpTransport &HttpTransport::current()
{
    return g_transport ? *g_transport : reteDefault();
}

void HttpTransport::setCurrent(HttpTransport *transport)
{
    g_transport = transport;
}

NetworkHttpTransport::NetworkHttpTransport() = default;
NetworkHttpTransport::~NetworkHttpTransport() = default;

HttpResponse NetworkHttpTransport::get(const QUrl &url)
{
    return esegui(url, nullptr, {});
}

HttpResponse NetworkHttpTransport::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType)
{
    return esegui(url, &body, contentType);
}

HttpResponse NetworkHttpTransport::esegui(const QUrl &url, const QByteArray *body, const QByteArray &contentType)
{
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw HttpError(HttpError::Tipo::Altro,
            QStringLiteral("L'indirizzo \"%1\" non è un indirizzo https.").arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    QNetworkAccessManager rete;
    QNetworkRequest richiesta(url);
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    richiesta.setMaximumRedirectsAllowed(10);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_autorita.isEmpty()) {
        QList<QSslCertificate> autorita = ssl.caCertificates();
        autorita += m_autorita;
        ssl.setCaCertificates(autorita);
    }
    richiesta.setSslConfiguration(ssl);
    if (body)
        richiesta.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *risposta = body ? rete.post(richiesta, *body) : rete.get(richiesta);
    const QString cHost = url.host();
    // Redirects only to https on the same host.
    QObject::connect(risposta, &QNetworkReply::redirected, risposta, [risposta, cHost](const QUrl &verso) {
        if (verso.scheme() == QLatin1String("https") && verso.host().compare(cHost, Qt::CaseInsensitive) == 0)
            emit risposta->redirectAllowed();
        else
            risposta->abort();
    });
    QEventLoop attesa;
    QTimer limite;
    limite.setSingleShot(true);
    bool lScaduto = false;
    QObject::connect(&limite, &QTimer::timeout, &attesa, [&] {
        lScaduto = true;
        risposta->abort();
    });
    QObject::connect(risposta, &QNetworkReply::finished, &attesa, &QEventLoop::quit);
    limite.start(m_timeout);
    if (!risposta->isFinished())
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();
    HttpResponse r;
    r.status = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (risposta->isOpen())
        r.body = risposta->readAll();
    r.url = risposta->url();
    const QNetworkReply::NetworkError codice = risposta->error();
    const QString testo = risposta->errorString();
    risposta->deleteLater();
    if (lScaduto)
        throw HttpError(HttpError::Tipo::Connessione, QStringLiteral("Il server non ha risposto in tempo."));
    // An answer with an HTTP status is an answer, whatever the status.
    if (codice != QNetworkReply::NoError && r.status == 0)
        throw errore(codice, testo);
    return r;
}

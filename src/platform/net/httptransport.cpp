#include "httptransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Answers of the services are a few kilobytes: one that is larger is refused before it fills the memory.
constexpr qint64 nRispostaMassima = 16LL * 1024 * 1024;

} // namespace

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
    return esegui(Metodo::Get, url, nullptr, {}, nullptr, {});
}

HttpResponse NetworkHttpTransport::post(
    const QUrl &url, const QByteArray &body, const QByteArray &contentType, const HttpProgress &progress)
{
    return esegui(Metodo::Post, url, &body, contentType, nullptr, progress);
}

qint64 NetworkHttpTransport::contentLength(const QUrl &url)
{
    const HttpResponse r = esegui(Metodo::Head, url, nullptr, {}, nullptr, {});
    bool ok = false;
    const qint64 n = r.body.toLongLong(&ok);
    return ok ? n : -1;
}

HttpResponse NetworkHttpTransport::download(const QUrl &url, QIODevice &out, const HttpProgress &progress)
{
    return esegui(Metodo::Get, url, nullptr, {}, &out, progress);
}

HttpResponse NetworkHttpTransport::esegui(Metodo metodo, const QUrl &url, const QByteArray *body,
    const QByteArray &contentType, QIODevice *out, const HttpProgress &progress)
{
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw HttpError(HttpError::Tipo::Altro,
            QStringLiteral("L'indirizzo \"%1\" non è un indirizzo https.")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    QNetworkAccessManager rete;
    QNetworkRequest richiesta(url);
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    richiesta.setMaximumRedirectsAllowed(10);
    richiesta.setRawHeader("Accept", "text/html, */*");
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
    QNetworkReply *risposta = metodo == Metodo::Post ? rete.post(richiesta, *body)
        : metodo == Metodo::Head                     ? rete.head(richiesta)
                                                     : rete.get(richiesta);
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
    bool lAnnullato = false;
    bool lScritto = true;
    QObject::connect(&limite, &QTimer::timeout, &attesa, [&] {
        lScaduto = true;
        risposta->abort();
    });
    const auto avanzamento = [&](qint64 fatto, qint64 totale) {
        limite.start(m_timeout);
        if (progress && !progress(fatto, totale)) {
            lAnnullato = true;
            risposta->abort();
        }
    };
    if (metodo == Metodo::Post)
        QObject::connect(risposta, &QNetworkReply::uploadProgress, &attesa, avanzamento);
    // An answer read into memory has a size it never passes.
    bool lTroppoGrande = false;
    if (!out) {
        QObject::connect(risposta, &QNetworkReply::downloadProgress, &attesa, [&](qint64 fatto, qint64 totale) {
            limite.start(m_timeout);
            if (fatto > nRispostaMassima || totale > nRispostaMassima) {
                lTroppoGrande = true;
                risposta->abort();
            }
        });
    }
    if (out) {
        QObject::connect(risposta, &QNetworkReply::readyRead, &attesa, [&] {
            const QByteArray dati = risposta->readAll();
            if (out->write(dati) != dati.size()) {
                lScritto = false;
                risposta->abort();
            }
        });
        QObject::connect(risposta, &QNetworkReply::downloadProgress, &attesa, avanzamento);
    }
    QObject::connect(risposta, &QNetworkReply::finished, &attesa, &QEventLoop::quit);
    limite.start(m_timeout);
    if (!risposta->isFinished())
        attesa.exec();
    limite.stop();
    HttpResponse r;
    r.status = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out) {
        if (risposta->isOpen() && lScritto) {
            const QByteArray resto = risposta->readAll();
            lScritto = out->write(resto) == resto.size();
        }
    } else if (metodo == Metodo::Head) {
        const QVariant lunghezza = risposta->header(QNetworkRequest::ContentLengthHeader);
        r.body = lunghezza.isValid() ? QByteArray::number(lunghezza.toLongLong()) : QByteArray();
    } else if (risposta->isOpen()) {
        r.body = risposta->readAll();
    }
    r.url = risposta->url();
    const QNetworkReply::NetworkError codice = risposta->error();
    const QString testo = risposta->errorString();
    risposta->deleteLater();
    if (lAnnullato)
        throw HttpError(HttpError::Tipo::Annullata, QStringLiteral("Trasferimento annullato."));
    if (lTroppoGrande)
        throw HttpError(HttpError::Tipo::Altro, QStringLiteral("La risposta del server è troppo grande."));
    if (!lScritto)
        throw HttpError(HttpError::Tipo::Altro, QStringLiteral("Impossibile scrivere i dati ricevuti."));
    if (lScaduto)
        throw HttpError(HttpError::Tipo::Connessione, QStringLiteral("Il server non ha risposto in tempo."));
    // An answer with an HTTP status is an answer, whatever the status; a download must be whole.
    if (codice != QNetworkReply::NoError && (r.status == 0 || out))
        throw errore(codice, testo);
    return r;
}

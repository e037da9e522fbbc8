/*
 * Sends HTTPS requests and waits for each in a local event loop, so the caller gets a plain return
 * value while the window keeps working. The public methods all end in esegui(), which checks the
 * address, sends the request, waits, and then sorts the outcome into a response or an HttpError.
 * While it waits, timers, progress handlers and cancel() can stop the request; they set a flag and
 * abort the reply, and the flags are read once the loop has ended. An HTTP error status such as
 * 404 comes back as a response, not as an exception.
 */
#include "httptransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Answers of the services are a few kilobytes: one that is larger is refused before it fills the memory.
constexpr qint64 nRispostaMassima = 16LL * 1024 * 1024;

} // namespace

namespace {

// Not owned. While it is nullptr, current() falls back to the network transport built at its first
// use.
HttpTransport *g_transport = nullptr;

NetworkHttpTransport &reteDefault()
{
    static NetworkHttpTransport rete;
    return rete;
}

// Errors that only repeat the status of an answer that came whole.
bool erroreDiStato(QNetworkReply::NetworkError codice)
{
    return (codice >= QNetworkReply::ContentAccessDenied && codice <= QNetworkReply::UnknownContentError)
        || (codice >= QNetworkReply::InternalServerError && codice <= QNetworkReply::UnknownServerError);
}

HttpError errore(QNetworkReply::NetworkError codice, const QUrl &url)
{
    const QString cHost = url.host();
    // Connection troubles get their own kind, apart from a connection closed midway and from the
    // rest, so that a caller can tell them apart by tipo().
    switch (codice) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError(HttpError::Tipo::Connessione, QStringLiteral("Impossibile collegarsi a %1.").arg(cHost));
    case QNetworkReply::RemoteHostClosedError:
        return HttpError(HttpError::Tipo::ChiusaDalServer,
            QStringLiteral("La connessione con %1 si è interrotta prima della fine della risposta.").arg(cHost));
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError(HttpError::Tipo::Altro,
            QStringLiteral("Il certificato di %1 non è valido: la connessione non è sicura.").arg(cHost));
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    // A cancelled operation that gets this far is a redirect refused in esegui(): its other aborts
    // set a flag and are thrown before this function is asked.
    case QNetworkReply::OperationCanceledError:
        return HttpError(HttpError::Tipo::Altro,
            QStringLiteral("%1 ha rinviato la richiesta a un indirizzo non ammesso.").arg(cHost));
    default:
        return HttpError(
            HttpError::Tipo::Altro, QStringLiteral("%1 ha inviato una risposta incompleta o non valida.").arg(cHost));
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
    // For a HEAD request esegui() puts the announced length into the body as decimal text. Without
    // an announced length the body is empty, the conversion fails and the result is -1.
    const HttpResponse r = esegui(Metodo::Head, url, nullptr, {}, nullptr, {});
    bool ok = false;
    const qint64 n = r.body.toLongLong(&ok);
    return ok ? n : -1;
}

HttpResponse NetworkHttpTransport::download(const QUrl &url, QIODevice &out, const HttpProgress &progress)
{
    return esegui(Metodo::Get, url, nullptr, {}, &out, progress);
}

bool StessaOrigine(const QUrl &a, const QUrl &b)
{
    // A missing port counts as 443, so an address without a port and the same one with :443 match.
    // The host is compared without regard to case, as host names are.
    return a.scheme() == QLatin1String("https") && b.scheme() == QLatin1String("https") && a.userInfo().isEmpty()
        && b.userInfo().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

// A request under way, which cancel() stops.
struct NetworkHttpTransport::Running {
    // Lives on the stack of the esegui() call that waits for this reply; m_running holds just its
    // address.
    QNetworkReply *risposta = nullptr;
    bool annullato = false;
};

void NetworkHttpTransport::cancel()
{
    for (Running *r : std::as_const(m_running)) {
        // The flag goes first, because abort() ends the wait and esegui() reads the flag to report
        // a cancelled transfer instead of a network error. The entries leave the list later, when
        // their esegui() calls return.
        r->annullato = true;
        r->risposta->abort();
    }
}

HttpResponse NetworkHttpTransport::esegui(Metodo metodo, const QUrl &url, const QByteArray *body,
    const QByteArray &contentType, QIODevice *out, const HttpProgress &progress)
{
    // Refused before anything is sent. The message leaves out the user name and the query, which
    // may hold private data.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw HttpError(HttpError::Tipo::Altro,
            QStringLiteral("L'indirizzo \"%1\" non è un indirizzo https.")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    QNetworkAccessManager rete;
    QNetworkRequest richiesta(url);
    // With this policy Qt stops at a redirect until redirectAllowed() is emitted, which gives the
    // handler below its say on where the request goes.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    richiesta.setMaximumRedirectsAllowed(10);
    richiesta.setRawHeader("Accept", "text/html, */*");
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_autorita.isEmpty()) {
        // Added to the system's authorities, not put in their place, so ordinary certificates go
        // on being accepted.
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
    Running corrente {risposta};
    m_running.append(&corrente);
    // Runs on the exceptions below as well; without it the list would keep the address of a dead
    // stack object and cancel() would follow it.
    const auto fine = qScopeGuard([&] { m_running.removeOne(&corrente); });
    // Redirects only to the same origin.
    QObject::connect(risposta, &QNetworkReply::redirected, risposta, [risposta, url](const QUrl &verso) {
        // The target may be relative, so it is resolved first. It is compared with the address
        // first asked for, whichever redirect this is.
        if (StessaOrigine(url.resolved(verso), url))
            emit risposta->redirectAllowed();
        else
            risposta->abort();
    });
    QEventLoop attesa;
    // Silence and the whole request have each their limit.
    QTimer limite;
    limite.setSingleShot(true);
    QTimer scadenza;
    scadenza.setSingleShot(true);
    bool lScaduto = false;
    bool lAnnullato = false;
    bool lScritto = true;
    // abort() makes the reply finish, which ends the wait; the flag keeps the reason, since the
    // reply itself reports just a cancelled operation.
    const auto scaduto = [&] {
        lScaduto = true;
        risposta->abort();
    };
    // The handlers refer to local variables, so they are tied to attesa, which is local too: their
    // connections end with this call.
    QObject::connect(&limite, &QTimer::timeout, &attesa, scaduto);
    QObject::connect(&scadenza, &QTimer::timeout, &attesa, scaduto);
    const auto avanzamento = [&](qint64 fatto, qint64 totale) {
        // Each sign of progress starts the silence limit afresh. With the default values a server
        // sending a little every 20 seconds never meets the 30-second limit, but the overall
        // deadline still ends a plain GET after 120 seconds.
        limite.start(m_timeout);
        if (progress && !progress(fatto, totale)) {
            lAnnullato = true;
            risposta->abort();
        }
    };
    if (metodo == Metodo::Post)
        QObject::connect(risposta, &QNetworkReply::uploadProgress, &attesa, avanzamento);
    // An answer read into memory never passes this size; the length a HEAD answer announces is only read.
    bool lTroppoGrande = false;
    // Applies to answers held in memory. A download goes to its device in pieces and has no such
    // limit; exactly 16 MiB still passes.
    if (!out) {
        QObject::connect(risposta, &QNetworkReply::downloadProgress, &attesa, [&](qint64 fatto, qint64) {
            limite.start(m_timeout);
            if (fatto > nRispostaMassima) {
                lTroppoGrande = true;
                risposta->abort();
            }
        });
    }
    qint64 nRicevuti = 0;
    if (out) {
        QObject::connect(risposta, &QNetworkReply::readyRead, &attesa, [&] {
            const QByteArray dati = risposta->readAll();
            nRicevuti += dati.size();
            // A short write, on a full disk for example, stops the transfer at once instead of
            // leaving a gap in the output.
            if (out->write(dati) != dati.size()) {
                lScritto = false;
                risposta->abort();
            }
        });
        QObject::connect(risposta, &QNetworkReply::downloadProgress, &attesa, avanzamento);
    }
    QObject::connect(risposta, &QNetworkReply::finished, &attesa, &QEventLoop::quit);
    limite.start(m_timeout);
    // A transfer to a device, or one with a progress handler, gets the long limit.
    scadenza.start(out || progress ? m_transferDeadline : m_deadline);
    // A reply that has already finished sends no further signal, and the loop would wait for a
    // quit that never comes.
    if (!risposta->isFinished())
        attesa.exec();
    limite.stop();
    scadenza.stop();
    HttpResponse r;
    r.status = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = risposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QNetworkReply::NetworkError codice = risposta->error();
    // With a 404 Qt reports an error, but the status is set and the error merely repeats it, so
    // the answer counts as good. A connection lost after a status of 200 is a failure.
    const bool lFallita = codice != QNetworkReply::NoError && (r.status == 0 || !erroreDiStato(codice));
    if (out) {
        // Takes the bytes that came after the last readyRead; they also count in the length check
        // below.
        if (risposta->isOpen() && lScritto && !lFallita) {
            const QByteArray resto = risposta->readAll();
            nRicevuti += resto.size();
            lScritto = out->write(resto) == resto.size();
        }
    } else if (metodo == Metodo::Head) {
        const QVariant lunghezza = risposta->header(QNetworkRequest::ContentLengthHeader);
        r.body = lunghezza.isValid() ? QByteArray::number(lunghezza.toLongLong()) : QByteArray();
    } else if (risposta->isOpen() && !lFallita) {
        r.body = risposta->readAll();
        nRicevuti = r.body.size();
    }
    r.url = risposta->url();
    // A body shorter than the length its answer announced is cut, whatever the connection said.
    const QVariant lunghezza = risposta->header(QNetworkRequest::ContentLengthHeader);
    // If 1000 bytes were announced and 900 arrived, the answer is cut. A compressed answer is left
    // out of the check, because its decoded size differs from the announced one.
    const bool lTagliata = metodo != Metodo::Head && !lFallita && lunghezza.isValid()
        && risposta->rawHeader("Content-Encoding").isEmpty() && nRicevuti != lunghezza.toLongLong();
    risposta->deleteLater();
    // The order matters: each of these cases aborted the reply and would otherwise be reported as
    // a refused redirect. The user's own cancel comes before the rest.
    if (lAnnullato || corrente.annullato)
        throw HttpError(HttpError::Tipo::Annullata, QStringLiteral("Trasferimento annullato."));
    if (lTroppoGrande)
        throw HttpError(HttpError::Tipo::Altro, QStringLiteral("La risposta del server è troppo grande."));
    if (!lScritto)
        throw HttpError(HttpError::Tipo::Altro, QStringLiteral("Impossibile scrivere i dati ricevuti."));
    if (lScaduto)
        throw HttpError(HttpError::Tipo::Connessione, QStringLiteral("Il server non ha risposto in tempo."));
    // An answer with an HTTP status is an answer, whatever the status, if it came whole.
    if (lFallita)
        throw errore(codice, url);
    if (lTagliata)
        throw errore(QNetworkReply::RemoteHostClosedError, url);
    return r;
}

/*
 * Builds message requests and hands them to the current Prompter, whose answer comes back as a
 * number. The plain boxes share one helper that completes the punctuation, and the yes/no style
 * ones compare its answer with the button they expect. The box with custom buttons builds its own
 * request, because it changes the title and captions before showing it.
 */
#include "messaggi.h"

namespace {
int mostra(MessageKind kind, const QString &testo, const QList<MessageButton> &pulsanti,
    std::optional<MessageButton> predefinito)
{
    return Prompter::current().showMessage(
        MessageRequest::make(kind, ApplicaPuntoFinale(testo), pulsanti, predefinito));
}
} // namespace

QString ApplicaPuntoFinale(const QString &testo)
{
    if (testo.isEmpty())
        return testo;
    // Only the very last character counts, so a text ending in a blank or a colon also gets a full
    // stop.
    const QChar ultimo = testo.back();
    if (ultimo == u'.' || ultimo == u'?' || ultimo == u'!')
        return testo;
    return testo + u'.';
}

void MessaggioInformazione(const QString &testo)
{
    mostra(MessageKind::Information, testo, {MessageButton::Ok}, MessageButton::Ok);
}

void MessaggioErrore(const QString &testo)
{
    Prompter::current().beep();
    mostra(MessageKind::Error, testo, {MessageButton::Ok}, MessageButton::Ok);
}

bool ConfermaOkAnnulla(const QString &testo, MessageButton predefinito)
{
    // Any answer other than OK, Cancel included, counts as a refusal.
    return mostra(MessageKind::Confirmation, testo, {MessageButton::Ok, MessageButton::Cancel}, predefinito)
        == ModalResult::Ok;
}

bool ConfermaSiNo(const QString &testo, MessageButton predefinito)
{
    return mostra(MessageKind::Confirmation, testo, {MessageButton::Yes, MessageButton::No}, predefinito)
        == ModalResult::Yes;
}

int ConfermaSiNoAnnulla(const QString &testo, MessageButton predefinito)
{
    return mostra(
        MessageKind::Confirmation, testo, {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}, predefinito);
}

QStringList SostituisciDidascalie(QStringList didascalie, const QStringList &daSostituire, const QStringList &sostituti)
{
    // Entries without a partner in the other list are ignored.
    const qsizetype n = qMin(daSostituire.size(), sostituti.size());
    for (QString &didascalia : didascalie) {
        for (qsizetype i = 0; i < n; ++i) {
            // The caption is read again at each position: a caption just set can match a later entry.
            QString senzaTasto = didascalia;
            const qsizetype amp = senzaTasto.indexOf(u'&');
            if (amp >= 0)
                senzaTasto.remove(amp, 1);
            // With "Yes", "No" replaced by "No", "Maybe", the caption "&Yes" becomes "No" at the
            // first position and "Maybe" at the second.
            if (senzaTasto.toUpper() == daSostituire.at(i).toUpper())
                didascalia = sostituti.at(i);
        }
    }
    return didascalie;
}

int DialogoPulsantiPersonalizzati(const QString &testo, MessageKind tipo, const QList<MessageButton> &pulsanti,
    const QStringList &daSostituire, const QStringList &sostituti, const QString &titolo)
{
    MessageRequest request = MessageRequest::make(tipo, testo, pulsanti);
    request.title = titolo;
    // Only captions change, not the buttons, so callers still test the answer against the buttons
    // they passed.
    request.captions = SostituisciDidascalie(request.captions, daSostituire, sostituti);
    return Prompter::current().showMessage(request);
}

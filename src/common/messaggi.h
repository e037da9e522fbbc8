#pragma once

#include "platform/ui/prompter.h"

#include <QString>
#include <QStringList>

// The message and confirmation boxes of the whole program.

// Appends "." to a non-empty text whose last character is none of ".", "?", "!".
QString ApplicaPuntoFinale(const QString &testo);

void MessaggioInformazione(const QString &testo);
// Beeps, then shows the error box.
void MessaggioErrore(const QString &testo);
// True when the answer is OK.
bool ConfermaOkAnnulla(const QString &testo, MessageButton predefinito);
// True when the answer is Yes.
bool ConfermaSiNo(const QString &testo, MessageButton predefinito);
// The answer: 6 Yes, 7 No, 2 Cancel.
int ConfermaSiNoAnnulla(const QString &testo, MessageButton predefinito);

// A box with the caller's title; each button whose caption (without its first "&", in any case) equals an
// entry of daSostituire takes the caption at the same position of sostituti. The text is shown as given.
int DialogoPulsantiPersonalizzati(const QString &testo, MessageKind tipo, const QList<MessageButton> &pulsanti,
    const QStringList &daSostituire, const QStringList &sostituti, const QString &titolo);

// The caption replacement of DialogoPulsantiPersonalizzati, on a list of captions.
QStringList SostituisciDidascalie(
    QStringList didascalie, const QStringList &daSostituire, const QStringList &sostituti);

#pragma once

#include <QString>

// The paragraphs that describe a property's documents on its sheet and in the court report's lot texts: one
// line per row ("- " ...), lines joined by CR LF, from the table files of the working folder. Rows come in
// their order; apart from the cadastral rows and shares only those marked for the property sheet
// (STAMPASCHEDAIMMOBILE). Names and shares are masked whole, notes and descriptions in their struck parts,
// by the print privacy switch. Nothing is written.

QString TestoSchedaAtti(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaDatiCatastali(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaQuote(const QString &cArchivioPath, qint64 nIdImmobile);
// The shares' sentence of a property or a parcel with the subjects' names as they stand now: made again from its
// shares (QUOTE) when every subject they name is still in the document, else the sentence stored with them.
QString TestoQuoteAttuale(const QString &cArchivioPath, const QString &cQuote, const QString &cQuoteTesto);
// lAttestazione adds the property's planning attestation after the permits.
QString TestoSchedaUrbanistica(const QString &cArchivioPath, qint64 nIdImmobile, bool lNote, bool lAttestazione = true);
QString TestoSchedaVincoli(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaServitu(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaCertificazioni(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaSopralluoghi(const QString &cArchivioPath, qint64 nIdImmobile);
QString TestoSchedaAltro(const QString &cArchivioPath, qint64 nIdImmobile);
// Kind 1 map extracts, 2 cadastral surveys, 3 cadastral plans, 4 splitting plans, 5 mortgage searches.
QString TestoSchedaIpocatastale(const QString &cArchivioPath, qint64 nIdImmobile, int nTipo);

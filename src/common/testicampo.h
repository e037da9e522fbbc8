#pragma once

#include <QString>

class Field;

// Display texts of fields, bound with Field::setOnGetText. Each gets the field and whether its display text
// (true) or its edit text (false) is asked. Numbers carry the field's decimals (those of a BCD field, none for
// the other numeric fields) and the separators of FormatSettings::current(); a null value reads as 0. While
// the field is edited the numeric texts give its plain text.

// Grouped number; empty for 0.
QString TestoCampoNumero(const Field &field, bool lVisualizzazione);
// Grouped number, 0 shown.
QString TestoCampoNumeroZero(const Field &field, bool lVisualizzazione);
// "€ " and the grouped number.
QString TestoCampoImporto(const Field &field, bool lVisualizzazione);
// The grouped number and "%".
QString TestoCampoPercentuale(const Field &field, bool lVisualizzazione);
// The grouped number and "%"; empty for 0.
QString TestoCampoPercentualeNonZero(const Field &field, bool lVisualizzazione);
// The text without its CR LF pairs; while edited, the whole text.
QString TestoCampoMemo(const Field &field, bool lVisualizzazione);
// The identity document of the record, from TIPODOC, NUMDOC, AUTDOC and DATADOC of the field's dataset:
// "Carta d'identità n. AB123 rilasciata da Comune di Roma in data 01/02/2020"; empty without type or number.
// While the field is edited, its plain text.
QString TestoCampoDocumento(const Field &field, bool lVisualizzazione);

#pragma once

#include <QString>

class ClientDataSet;
class Field;

// Texts that the grids of the pages compose from several fields of the shown record. Each takes the
// dataset at the record being drawn and the column's own text, and gives the text to show.

// Deeds, "Dati registrazione" (column REGISTRATOPRESSO): "Registrato a <office> il <date> al Num. <n> /
// Vol. <v>"; the column's text when the office, date, number and volume are all empty.
QString TestoDatiRegistrazioneAtto(const ClientDataSet &atti, const QString &cTesto);
// Deeds, "Dati trascrizione" (column TRASCRITTOPRESSO): "Trascritto a <office> il <date>".
QString TestoDatiTrascrizioneAtto(const ClientDataSet &atti, const QString &cTesto);
// Deeds, "Tipologia": the description in place of "Altro".
QString TestoTipologiaAtto(const ClientDataSet &atti, const QString &cTesto);
// Possession, "Estremi contratto" (column CODICEIDENTIFICATIVOCONTRATTO): the registration of the contract of
// an occupied row (STATO 1), empty for other states and for a contract without office or date.
QString TestoEstremiContratto(const ClientDataSet &statoPossesso, const QString &cTesto);
// Regularisation costs and expenses: "€ " and the amount with two decimals, nothing for 0 or less.
QString TestoImportoGriglia(const Field &importo);

// The title of the "riferito a" editor of a formality type.
QString TestoRiferitoA(int nTipo);

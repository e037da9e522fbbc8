#pragma once

#include <QList>
#include <QString>

class ClientDataSet;

// The buildings of a document (STABILI): a property points to its building by IDSTABILE of IMMOBILI, a
// building lists its properties in IDIMMOBILI as "<" + id + ">" + TAB entries.

// The letter of a building by its row number: 1 "A", 2 "B", ... 26 "Z", 27 "AA".
QString LetteraStabile(int nRiga);
// The property ids listed in IDIMMOBILI, in their order; entries that are not a number are skipped.
QList<int> ImmobiliDelloStabile(const QString &cIdImmobili);
QString VoceImmobileStabile(int nIdImmobile);

// The building table of the dialog and of the rules: STABILI.XML of the working folder, index PrimaryIndex on
// IDUNICO.
void ApriStabili(ClientDataSet &stabili, const QString &cArchivioPath);
// Written in the table's default form (the XML packet for this name).
void SalvaStabili(ClientDataSet &stabili, const QString &cArchivioPath);

// Appends a building holding the property, posted and current; returns its id. The property leaves every
// other building's list.
int AggiungiStabile(ClientDataSet &stabili, int nIdImmobile);
// Lists the property in the building (once more when it was already listed) and takes it out of every other
// building's list; the building stays current. False when the building does not exist.
bool AssociaImmobileAStabile(ClientDataSet &stabili, int nIdStabile, int nIdImmobile);
// Sets IDSTABILE to 0 in every property of the building; the current property stays current. Returns how
// many changed.
int ScollegaImmobiliDaStabile(ClientDataSet &immobili, int nIdStabile);
// Deletes the building and clears IDSTABILE of its properties.
void EliminaStabile(ClientDataSet &stabili, ClientDataSet &immobili, int nIdStabile);

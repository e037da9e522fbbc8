#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class ClientDataSet;

// Parcel, property and archive operations of the document window's commands, on the document's datasets.

// The sort key of a parcel: CATASTO and SEZIONE padded on the right, ZONA, FOGLIO, MAPPALE (with "/AA" when it
// has no "/") and SUB on the left, each to its field width, then IDUNICO on the left to 10 characters.
QString ChiaveOrdineParticella(const ClientDataSet &catasto);
// Renumbers ORDINE of every parcel of the dataset's view (the focused property's) 1, 2, ... by that key.
void RiordinaParticelle(ClientDataSet &catasto);
// Gives the parcels of the list nIdImmobile; they leave the focused property's view.
void SpostaParticelle(ClientDataSet &catasto, const QList<qint64> &particelle, qint64 nIdImmobile);

// A rename typed by the user: no path separator, "..", control character, character a file name cannot hold,
// nor a leading dot.
bool NomeAllegatoValido(const QString &cNome);
// The file renamed to what stands before the shown name d (which ends its name) + cNome + its extension;
// never over an existing file. The new path, empty when refused or failed.
QString RinominaAllegato(const QString &cFile, const QString &cMostrato, const QString &cNome);
// "Rinomina": asks the new name of the file listed as cMostrato (its extension kept), refuses a name that may
// not be used with an Italian error, and renames. True when the file was renamed.
bool RinominaAllegatoChiedendo(const QString &cFile, const QString &cMostrato);

// Appends the appraiser (PROFESSIONISTA's row) to the professionals archive file. A fiscal code already in the
// archive asks conferma(); false when it declined. The file is written back as a binary packet.
bool InserisciProfessionistaInArchivio(
    ClientDataSet &professionista, const QString &cFileArchivio, const std::function<bool()> &conferma);

// Command 49 with market comparison: the characteristics fields and/or every comparable row (the subject's
// too) of nSorgente copied onto nDestinazione, whose comparables are deleted first.
void CopiaCaratteristicheMCA(ClientDataSet &immobili, qint64 nSorgente, qint64 nDestinazione);
// The ids of the rows copied, each source row's with its copy's; a failure leaves the rows as they were.
std::vector<std::pair<qint64, qint64>> CopiaComparabiliMCA(ClientDataSet &mca, qint64 nSorgente, qint64 nDestinazione);
// Without it: the coefficients of nSorgente appended after those of nDestinazione.
void CopiaCoefficienti(ClientDataSet &coefficienti, qint64 nSorgente, qint64 nDestinazione);

// A section row that mirrors nSorgente's row (of another property) appended to nIdImmobile: its fields, its
// ORDINE too, VEDIVOCE = the source's id. False when the source row does not exist.
bool AssociaVoce(ClientDataSet &sezione, qint64 nSorgente, qint64 nIdImmobile);

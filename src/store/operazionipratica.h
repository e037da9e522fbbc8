#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;
class DocumentoPratica;

// Small operations on an open document shared by the tree, the commands, the prints and the imports.

// The location phrase of the current record of a dataset with the IMMOBILI fields ("ROMA (RM), Via Appia 12,
// piano 2, int. 5"); "Immobile" when the municipality is empty.
QString TestoUbicazione(const ClientDataSet &immobili);

// Appends a property of kind nTipo (1 building, 2 land) to lot nIdLotto with every default value the
// valuation methods and the pages expect, posts it and sets ORDINE to its IDUNICO. The new row stays current.
void ValoriDefaultImmobile(ClientDataSet &immobili, int nIdLotto, int nTipo);

// Building membership in STABILI.XML of the working folder: each member is "<" + id + ">" + TAB in IDIMMOBILI.
// Adding to a building that does not exist writes nothing; removing the last member deletes the building.
void AggiungiImmobileAStabile(const QString &cArchivioPath, int nIdStabile, int nIdImmobile);
void RimuoviImmobileDaStabile(const QString &cArchivioPath, int nIdStabile, int nIdImmobile);

// The IDUNICO of every property in print order (IMMOBILI.XML of the working folder by lot, order and id): the
// members of a building stand together where its first member stands. The list is emptied first.
void ElencoImmobiliOrdinati(const QString &cArchivioPath, QStringList &lista);

// Refreshes the mirror rows (VEDIVOCE > 0) of the section tables from their source rows, keeping their own
// IDIMMOBILE and VEDIVOCE. With lTutte every property's rows, otherwise those of the tables' current range.
void AggiornaVociRiferite(DocumentoPratica &documento, bool lTutte);

// TITOLOSTAMPA follows TIPOSTIMA unless the user wrote a title of his own.
void AggiornaTitoloStampa(DocumentoPratica &documento);

#pragma once

#include <QString>

struct Configurazione;

// Upgrades of a document's report tree ("RELAZIONE STANDARD.XML"), run as steps of the schema upgrades.

// Adds the sworn-statement node.
void AggiornaPraticaVerbale(const QString &cCartella, const Configurazione &configurazione);
// Revises the court chapters of a court-execution document.
void AggiornaPraticaEsecuzione301A(const QString &cCartella);
// Merges the court-execution node package; with cSystemPath as the folder, into the court-execution template.
void AggiornaModelloEsecuzione(const QString &cCartella, const Configurazione &configurazione);

#pragma once

#include <QString>

struct Configurazione;

// Upgrades of the report trees with the node packages of the system folder: a document's tree ("RELAZIONE
// STANDARD.XML", run as steps of the schema upgrades) and the templates of the folder PERIZIE (run at start-up).
// Each recognises its own change in the tree and otherwise writes nothing; a missing package does nothing.
// A tree is written back whole (XML packet form) once it is complete.

// Node packages of the system folder; the upgrades use their first row.
inline constexpr const char *FileAggiornamentoVerbale = "AGGVERBALE202.XML"; // the sworn-statement node
inline constexpr const char *FileAggiornamentoNomina = "AGGVERBALE301A.XML"; // text of the court-assignment node
inline constexpr const char *FileAggiornamentoEsecuzione = "AGGVERBALE301E.XML"; // node of court-execution trees

// Adds the sworn-statement node to the tree of an ordinary (not court-execution) document when it has none,
// shown or hidden.
void AggiornaPraticaVerbale(const QString &cCartella, const Configurazione &configurazione);
// The same for every template but the court-execution ones.
void AggiornaModelliVerbale(const Configurazione &configurazione);

// Revises the court chapters of a court-execution document: the assignment node is marked, the sworn statement
// goes and the question comes before the lots.
void AggiornaPraticaEsecuzione301A(const QString &cCartella);
// The same on the court-execution template, which also gets the package's text of the assignment node.
void AggiornaModelloEsecuzione301A(const Configurazione &configurazione);

// Merges the court-execution node package: into a court-execution document's tree, or, with cSystemPath as the
// folder, into the court-execution template. The node goes before "STATO DI POSSESSO DEL BENE", else last
// under "VALUTAZIONE LOTTI"; every node keeps its id, and a node repeating another's id gets a new one.
void AggiornaModelloEsecuzione(const QString &cCartella, const Configurazione &configurazione);

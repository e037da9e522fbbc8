#pragma once

#include <QString>

class ClientDataSet;
struct Configurazione;

// Start-up upgrades of the system folder's tables, the base texts and the report templates. Each recognises
// its own change in the files (a missing field, a field's width, the update file and a marker row) and
// otherwise writes nothing; a table is rebuilt in memory and written (binary packet form) under a temporary
// name before it replaces the old file. A missing or unreadable system table raises the engine's error.

// The shipped update of the municipalities, applied once: a table with CODICE, COMUNE, PROVINCIA, CAP,
// SOPPRESSO as in "COMUNI.CDS", and OPERAZIONE: "A" adds the row, any other value updates the municipality of
// the same CODICE (empty texts keep the old ones, SOPPRESSO is always taken).
inline constexpr const char *FileAggiornamentoComuni = "AGGCOMUNI202C.CDS";
// The municipality by which an applied update is recognised.
inline constexpr const char *cComuneAggiornamento = "ABETONE CUTIGLIANO";

// The nine upgrades in their order; the main window runs them at its first show, before it loads the lookups.
void AggiornaTabelleSistema(const Configurazione &configurazione);

// Adds FIRMA to the professionals archive; the professionals are numbered afresh from 1.
void AggiornaProfessionistiFirma(const Configurazione &configurazione);
// Widens ALTRO of the letterhead from 50 to 100.
void AggiornaIntestazioneAltro(const Configurazione &configurazione);
// Adds TIPOWP to the options, set to the word-processor form "2".
void AggiornaOpzioniTipoWP(const Configurazione &configurazione);
// Adds SELEZIONE to the two coefficient archives; every row keeps its id.
void AggiornaCoefficientiSelezione(const Configurazione &configurazione);
// Adds PEC to the professionals archive and to the letterhead, and gives the base texts of conformity their
// current names; a rename whose target name is taken is left undone.
void AggiornaPECeTestiBase(const Configurazione &configurazione);
// Applies the update of the municipalities when it is there and COMUNI lacks the marker, then deletes the
// update file. A damaged update file raises a ValtorError and leaves COMUNI and the file as they were.
void AggiornaComuni(const Configurazione &configurazione);
// Applies an update file to an open municipalities table; a missing file does nothing.
void UnisciAggiornamentoComuni(ClientDataSet &comuni, const QString &cFile);

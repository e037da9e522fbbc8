#pragma once

#include <QString>
#include <QStringList>

struct Configurazione;

// The marker NomeFileUscita returns when the user cancels.
inline const QString cOperazioneAnnullata = QStringLiteral("OPERAZIONEANNULLATA");

// Deletes a folder with everything in it, depth first; read-only entries go too and links are removed, never
// followed. A failure on one entry does not stop the others; the folder itself goes when it is empty.
// cCartella must be cRadice (a folder the caller created) or lie inside it; a path outside, a link, an empty
// path, the root, the home folder or a folder holding it are refused with a ValtorError. A missing folder is
// no failure.
void EliminaCartella(const QString &cCartella, const QString &cRadice);
// The same for a folder inside the configured temporary folder (never that folder itself).
void EliminaCartella(const QString &cCartella, const Configurazione &configurazione);

// Appends the full path of every entry of cCartella matching cMaschera ("*.PDF", "*.*"; without regard to
// case), in the order the file system lists them; with lRicorsivo then the entries of each subfolder, depth
// first. Links to folders are listed but not entered. The list is not cleared.
void CercaFile(const QString &cCartella, const QString &cMaschera, QStringList &lista, bool lRicorsivo);
// True when cNome matches cMaschera ("*" any text, "?" one character) without regard to case.
bool CorrispondeMaschera(const QString &cNome, const QString &cMaschera);

bool EsisteCartellaSicura(const QString &cCartella);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreaCartellaSicura(const QString &cCartella);
// True when a file (not a folder) exists.
bool EsisteFileSicuro(const QString &cFile);

// The name under which an output is written: cBase + "." + cEstensione, or the first numbered name
// cBase + " (n)." + cEstensione that is free (or, with lSovrascrivi, could be deleted). With lChiedi and
// without lSovrascrivi an existing file prompts Yes (overwrite) / No (numbered name) / Cancel, which gives
// cOperazioneAnnullata.
QString NomeFileUscita(const QString &cBase, const QString &cEstensione, bool lSovrascrivi, bool lChiedi);

// Where a file to open comes from: inside a document (attachments, shown only for document types) or
// written by the program itself.
enum class ProvenienzaFile { Documento, Programma };

// Opens the file with the program associated with its type; failures are shown in an error box.
void ApriFileAssociato(const QString &cFile, ProvenienzaFile provenienza = ProvenienzaFile::Documento);
// True when a file of a document may be opened: PDF, pictures, office and text documents.
bool TipoFileApribile(const QString &cFile);
// The text for a type without an associated program; cEstensione with its dot.
// A file that no program opened: the error names where it is and offers to open its folder or to save a copy
// elsewhere.
void NessunProgrammaPerIlFile(const QString &cFile, const QString &cEstensione);
QString TestoErroreTipoFile(const QString &cEstensione);

// True when the machine-wide settings file can be written (it, or the folder it would be created in).
bool IsAmministratore(const QString &cFileImpostazioni);

// major.minor.release.build of the running program; empty when it has no version.
QString VersioneProgramma();

// True when a process with that executable name runs (without regard to case).
bool ProcessoAttivo(const QString &cNomeEseguibile);

// The existing file or folder of cCartella named cNome in any case (system folders may come from another
// platform); the exact path when none exists.
QString FileInCartella(const QString &cCartella, const QString &cNome);

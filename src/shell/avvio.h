#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;
struct Configurazione;

// Settings keys of the program.
inline const QString cChiaveProdotto = QStringLiteral("\\SOFTWARE\\Brontel\\vtrVezor");
inline const QString cChiaveProduttore = QStringLiteral("\\SOFTWARE\\Brontel");
inline const QString cChiaveMRU = QStringLiteral("\\SOFTWARE\\Brontel\\vtrVezor\\MRU");

inline const QString cTestoChiaviMancanti = QStringLiteral("Chiavi di registro mancanti!");
inline const QString cTestoSeparatori = QStringLiteral(
    "ATTENZIONE! Per un corretto funzionamento del programma\r\nè necessario specificare in Impostazioni "
    "Internazionali\r\nsimboli diversi per il separatore decimale e per quello\r\ndelle migliaia. E' consigliato "
    "utilizzare rispettivamente\r\nla virgola ed il punto.");
inline const QString cVersioneProgramma = QStringLiteral("v. 3.02");

// True when the machine-wide settings may be written.
bool TestAmministratore();

// Reads the folders: each from the machine-wide settings, or from the user's when the machine-wide file lacks
// it (the per-user setup writes there when the machine-wide file cannot be written); the data and temporary
// folders from the user's own settings first. A machine-wide folder in another user's home is not read.
// Returns false when neither has the product key; the folders then stay empty.
bool LeggiCartelle(Configurazione &configurazione);
// The same, with the other users' home folders given: a machine-wide folder in one of them is not read.
bool LeggiCartelle(Configurazione &configurazione, const QStringList &altreCase);

// Checks the folders read: a value that is not an absolute path is emptied, so nothing is ever written or
// deleted relative to the working directory; the program and system folders must exist. Returns one Italian
// line per fault, naming its setting.
QStringList VerificaCartelle(Configurazione &configurazione);

// Creates the temporary folder when missing, readable by its owner only; a failure raises ValtorError.
void CreaCartellaTemporanea(const QString &cTempPath);

// The recent-documents value split at every CR LF, empty pieces skipped, order kept.
QStringList SuddividiElencoRecenti(const QString &cValore);
// Opens the user's product key (creating it and its MRU subkey when the product key is missing), makes sure
// the MRU value exists, and returns the list.
QStringList LeggiElencoRecenti();

// The recent list holds at most five paths, the most recent first: a path already there (in any case) moves
// to the top, a new one goes to the top and the sixth drops out.
inline constexpr int nMassimoRecenti = 5;
void AggiungiAElencoRecenti(QStringList &elenco, const QString &cFile);
// Removes every entry equal to cFile without regard to case.
void RimuoviDaElencoRecenti(QStringList &elenco, const QString &cFile);
// Writes the list joined with CR LF into the MRU value when the user's MRU key exists.
void ScriviElencoRecenti(const QStringList &elenco);

// The name proposed for a new document: "Nuovo documento.RI3" in the documents folder with no window open,
// "Nuovo documento (n).RI3" with n windows open.
QString NomeNuovoDocumento(const QString &cDataPath, int nMdiChilds);

// True when the valuation methods METODOLOGIA include the market comparison (value 2).
bool ConfrontoDiMercatoSelezionato(int nMetodologia);

// The skin option of "OPZIONI.CDS" in the system folder: true when the file or the field is missing.
bool LeggiUsaSkin(const QString &cSystemPath);

// The documents folder of the user: the shell's Documents folder, else the home folder.
QString CartellaDocumenti();

// True when the periodic update check is due: a positive frequency in days and at least that many days since
// the last check.
bool ControlloAggiornamentiDovuto(int nFrequenza, const QDate &dUltimoControllo, const QDate &dOggi);
// The first start's values of the update schedule: when LASTUPDATE was never set it becomes today, and a
// missing FREQUENZA becomes 30 (a chosen "never", 0, is kept). Returns true when the row changed.
bool PreparaAutoUpdate(ClientDataSet &autoUpdate, const QDate &dOggi);

// The periodic update check on "AUTOUPDATE.CDS" of the system folder: prepares the first start's values and,
// when the check is due and the check routine is given, runs it and records today. Writes the file (binary
// form) only when a value changed; a missing file is skipped. Returns the routine's result.
QString ControlloPeriodicoAggiornamenti(
    const QString &cSystemPath, const QDate &dOggi, const std::function<QString()> &avviaAutoUpdate);

// True when the hint is a command of the shared field behaviours, which the status bar does not show.
bool SuggerimentoNascosto(const QString &cHint);

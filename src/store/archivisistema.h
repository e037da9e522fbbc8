#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;

// The archive tables of the system folder: reusable texts and records the user keeps once and copies into
// many documents. These routines hold the rules of their editors and pickers, on the datasets alone.

inline const QString fSERVITU = QStringLiteral("SERVITU.CDS");
inline const QString fALTRADOCUMENTAZIONE = QStringLiteral("ALTRADOCUMENTAZIONE.CDS");
inline const QString fVINCOLI = QStringLiteral("VINCOLI.CDS");
inline const QString fCRITERISUPERFICI = QStringLiteral("CRITERISUPERFICI.CDS");
inline const QString fPROFESSIONISTI = QStringLiteral("PROFESSIONISTI.CDS");
inline const QString fGIUDICI = QStringLiteral("Giudici.CDS");
inline const QString fQUESITOCTU = QStringLiteral("QuesitoCTU.CDS");
inline const QString fMETODOSTIMA = QStringLiteral("METODOSTIMA.CDS");
inline const QString fDOCUMENTAZIONEOCCORRENTE = QStringLiteral("DOCUMENTAZIONEOCCORRENTE.CDS");
inline const QString fZONEURBANISTICHE = QStringLiteral("ZONEURBANISTICHE.CDS");
inline const QString fCOMUNI = QStringLiteral("COMUNI.CDS");
inline const QString fQUALITATERRENI = QStringLiteral("QUALITATERRENI.CDS");
inline const QString fINTESTAZIONE = QStringLiteral("INTESTAZIONE.CDS");
inline const QString cCartellaSchemiSuperfici = QStringLiteral("SCHEMISUPERFICI");

// The archive file of the system folder (found in any case of its name).
QString PercorsoArchivio(const QString &cSystemPath, const QString &cFile);
// Loads the file (either packet form) and goes to its first row; a missing or damaged file raises the
// engine's error and leaves the table closed.
void CaricaArchivio(ClientDataSet &tabella, const QString &cPercorso);
// Writing back: a pending edit is posted, the change log merged and the binary form written through a
// temporary file, so a failed write leaves the previous file.
void ScriviArchivio(ClientDataSet &tabella, const QString &cPercorso);

// The unique primary index "COGNOME-RAGSOC;NOME;IDUNICO" of the persons' archives, selected.
void IndicizzaPersone(ClientDataSet &tabella);
// The unique primary index "ORDINE;IDUNICO" of the required documents, selected.
void IndicizzaDocumentazione(ClientDataSet &tabella);

// Appends a row to a document section and numbers it: the values given, posted, then ORDINE := IDUNICO.
void AppendiRigaSezione(ClientDataSet &sezione, const std::function<void(ClientDataSet &)> &valori);

// The picks of easements and other documents (ticks stored in SELEZIONATO), on "OK": the archive is written,
// every ticked row in file order is appended to the document's section for the property, the ticks are
// cleared and the archive written again. When an append fails the archive is written with its ticks as they
// were and the failure goes on. Returns the rows appended.
int PrelevaServitu(ClientDataSet &archivio, const QString &cPercorso, ClientDataSet &servitu, qint64 nIDImmobile);
int PrelevaAltraDocumentazione(
    ClientDataSet &archivio, const QString &cPercorso, ClientDataSet &altro, qint64 nIDImmobile);
// The constraints of the ids given (grid order) appended to the document's VINCOLI; the archive is not
// written.
int PrelevaVincoli(ClientDataSet &archivio, const QList<qint64> &aId, ClientDataSet &vincoli, qint64 nIDImmobile);

// How the other documentation grid shows a row: "[" + DESCRIZIONE in capitals + "]", then CR LF and NOTE
// when NOTE is not empty; an empty description unchanged.
QString TestoAltraDocumentazione(const QString &cDescrizione, const QString &cNote);
// A memo shown on one line: its line breaks removed.
QString TestoSenzaACapo(const QString &cTesto);

// The range phrase of a criterion: "Dal " + from + "%" and " al " + to + "%" for the bounds above zero,
// trimmed.
QString TestoRangeCriterio(double nRangeDa, double nRangeA);
// Writes the current criterion into a new row of the surfaces (lAppendi) or their current row: DESCRIZIONE,
// NOTEDESCRIZIONE and NOTECOEFFICIENTE when the target has NOTEDESCRIZIONE, COEFFICIENTE; posted.
void ScriviCriterioInSuperficie(ClientDataSet &criteri, ClientDataSet &superfici, bool lAppendi);
// The criteria of the ids given, each into a new surface row. Returns the rows written.
int PrelevaCriteri(ClientDataSet &criteri, const QList<qint64> &aId, ClientDataSet &superfici);

// A professional seeded from the letterhead when the archive is empty; false when it was not.
bool SeminaProfessionisti(ClientDataSet &archivio, ClientDataSet &intestazione);
// The chosen professional into the document's single appraiser record (every same-named field but
// auto-increment ones), posted.
void CopiaProfessionista(ClientDataSet &archivio, ClientDataSet &professionista);
// The chosen judge appended to the document's subjects, posted.
void AppendiGiudice(ClientDataSet &archivio, ClientDataSet &soggetti);

// The question of a new court document: QUESITO of the first default row; empty when there is none.
QString QuesitoDefault(ClientDataSet &quesiti);
// Keeps one default question: a row ticked default unticks the others; the only default cannot be
// unticked. Returns what undoes the binding.
std::function<void()> CollegaDefaultQuesito(ClientDataSet &quesiti);

// Method ticks: direct comparison (row 1) and market comparison (row 2) exclude each other.
void SpuntaMetodoStima(QList<bool> &aSpunte, int nRiga, bool lSpunta);
// The DESCRIZIONE of each id given, joined by CR LF.
QString TestiMetodiStima(ClientDataSet &metodi, const QList<qint64> &aId);

// Appends a required document numbered by its own id.
void AppendiDocumentazione(ClientDataSet &documenti);

// The check list's print settings: font and page numbers, from a document or the defaults.
struct ImpostazioniCheckList {
    QString cFontName = QStringLiteral("Arial");
    bool lNumeriPagina = true;
    QString cRagioneSociale;
};
// The settings of a document's print-settings table (FONTNAME, STAMPANUMEROPAGINE), defaults for absent ones.
ImpostazioniCheckList ImpostazioniDaStampa(ClientDataSet &impostazioniStampa);
// Prints the required documents as a one-column check list on PDF: the title, a box before each entry, the
// letterhead and the page numbers in the footer.
void StampaDocumentazioneOccorrente(
    ClientDataSet &documenti, const ImpostazioniCheckList &impostazioni, const QString &cFilePdf);

// The zone result: IDUNICO + "§" + ZONA of the current zone.
QString RisultatoZona(const ClientDataSet &zone);
// The zone id and text of a result; id 0 and an empty text for an empty result.
void SeparaRisultatoZona(const QString &cRisultato, qint64 &nIdZona, QString &cZona);

// Municipality quick search: moves to the first municipality whose COMUNE begins with the text (any case);
// an empty text goes to the first row. False when none begins with it (the row stays).
bool CercaComune(ClientDataSet &comuni, const QString &cTesto);

// A scheme or template name typed by the user: refused when empty, holding a path separator, "..", a
// control character, a character not allowed in file names, or starting with a dot.
bool NomeFileUtenteValido(const QString &cNome);

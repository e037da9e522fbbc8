#pragma once

#include <QList>
#include <QString>
#include <functional>

class ClientDataSet;
class DocumentoPratica;

// Attachment files of the working folder. Nothing but the name ties a file to its section row: the section code,
// the row id padded to three digits (longer ids in full), "-", an optional stamp-position marker, then the
// file's own name. A photograph is "$DOC$" + padded id + ".JPG".

// Code + padded id ("$ATT$007", "$ATT$1234"): what every file of the row starts with, its photograph too.
QString PrefissoAllegati(const QString &cCodice, qint64 nId);
// Code + padded id + "-" ("$ATT$007-", "$ATT$1234-").
QString ChiaveAllegato(const QString &cCodice, qint64 nId);
// "$DOC$012.JPG".
QString NomeFotografia(qint64 nId);

// The id whose attachments a row shows: VEDIVOCE when the table has it and it is above 0 (a mirror row shows
// the files of the row it mirrors), else IDUNICO.
qint64 IdProprietarioAllegati(const ClientDataSet &sezione);
// True for a row that mirrors another: no file is ever written under it.
bool RigaSpecchio(const ClientDataSet &sezione);

// Where the attachments book stamps the attachment's identifier.
enum class PosizioneIdentificativo { AltoSinistra, AltoDestra, BassoDestra, BassoSinistra };
// "[AS]-", "[AD]-", "[BD]-", "[BS]-".
QString MarcatorePosizione(PosizioneIdentificativo posizione);
// The marker of a file name after its key; bottom right without one.
PosizioneIdentificativo SegnaPosizioneIdentificativo(const QString &cNomeFile, const QString &cChiave);
// The name after the key and its marker, extension kept.
QString NomeVisualizzatoAllegato(const QString &cNomeFile, const QString &cChiave);
// Renames the file to key + marker + rest, replacing the old marker; never overwrites. The new path, or an
// empty text when the rename failed.
QString ImpostaPosizioneIdentificativo(const QString &cFile, const QString &cChiave, PosizioneIdentificativo posizione);

struct AllegatoRiga {
    QString cNome; // shown
    QString cPercorso; // full path
};
// The attachments of the current row of a section, by name.
QList<AllegatoRiga> AllegatiRiga(const QString &cArchivioPath, const ClientDataSet &sezione, const QString &cCodice);

// Deletes the files of one row (its attachments and, for "$DOC$", its photograph), or with id 0 every file of
// the section. Failures are ignored.
void EliminaFileAllegati(const QString &cArchivioPath, const QString &cCodice, qint64 nId);

// True for the extensions a drop takes: PDF, JPG, JPEG, BMP, PNG, DXF.
bool TipoAllegatoAccettato(const QString &cFile);

// Copies a file into the working folder under cNome (no path in it), without execute permission. When a file of
// that name (or of the name the copy ends as, cNomeFinale) exists the user is asked whether to replace it; a
// failed copy is shown as an error. The path of the copy, or an empty text when nothing was copied.
QString CopiaInCartellaLavoro(
    const QString &cFile, const QString &cArchivioPath, const QString &cNome, const QString &cNomeFinale = QString());

// Stores a file as an attachment of the section's current row: with appendiRiga (a drop on the section grid)
// a new row is appended first, its field cCampo takes the file's name without extension and is posted. The file
// is copied under the row's key; a picture or drawing becomes a one-page PDF. Not for a mirror row. The path of
// the stored file, or an empty text.
QString NomeFileAllegato(ClientDataSet &sezione, const QString &cArchivioPath, const QString &cFile,
    const QString &cCampo, const QString &cCodice, const std::function<bool()> &appendiRiga = {});

// Stores a picture as the photograph of the current DOCFOTO row; with appendiRiga a new row is appended first
// with the capture date and the file's name as caption. With lAdatta a photograph not printed on a whole page is
// resampled to the print format. The photograph's path, or an empty text.
QString AllegaFoto(ClientDataSet &docFoto, const QString &cArchivioPath, const QString &cFile, bool lAdatta,
    const std::function<bool()> &appendiRiga = {});

// Print width of a photograph: 150 mm at 96 dots per inch.
inline constexpr int nLarghezzaFotoStampa = 567;
// Resamples a picture file in place to 567 pixels wide, the height in proportion, as JPEG. Nothing when the
// file does not exist; an unreadable or unwritable picture throws ValtorError and leaves the file as it was.
void RiduciFoto(const QString &cFile);
// Resamples the photograph of every row of DOCFOTO in its current range that is not printed on a whole page,
// then tells "Operazione completata". avanzamento(position, maximum) is called before the first and after
// each row. The dataset returns to its row.
void RiduciFotoDocumentazione(
    DocumentoPratica &documento, const std::function<void(int nPosizione, int nMassimo)> &avanzamento = {});

#pragma once

#include <QString>
#include <functional>

struct Configurazione;
struct ImprontaFileDocumento;

// The document file (a ZIP archive of the working folder) and the working folder it is unpacked into.

// Creates the next numbered working folder under the temporary folder: the smallest n from 1 upward that
// does not exist, created atomically (a name taken meanwhile moves on to the next number) with permissions
// 0700. Throws ValtorError when the folder cannot be created.
QString CreaCartellaLavoro(const QString &cTempPath);

// The progress of an unpacking, in percent.
using ProgressoApertura = std::function<void(int percent)>;

// Creates a new working folder and unpacks the document file into it; a file that does not exist gives the
// empty folder (a new document). With lMostraProgresso the progress callback follows the unpacking, from 0 to
// 100 (the caller shows and hides its bar); without it the callback is not called. A damaged or hostile file
// throws, and its working folder is removed again.
QString ApriDocumento(const QString &cNomeFile, bool lMostraProgresso, const Configurazione &configurazione,
    const ProgressoApertura &progresso = {});

// The backup name of a document file: the name without its last three characters + "~" + the first two
// characters of its extension ("Rossi.RI3" gives "Rossi.~RI"), in the same folder.
QString NomeFileBackup(const QString &cNomeFile);

// Packs the working folder into the document file and returns cFileInUso: one line "- " + name + CR LF for
// each file left out because another program holds it open, empty after a complete save. The archive is
// written under a temporary name next to the document and moved into place only when complete; the previous
// file becomes the backup. A table file that cannot be stored stops the save; on any failure the previous
// document file is left as it was. afterTemporaryArchive (tests) runs once the temporary archive is complete.
// scritto, when given, receives the fingerprint of the file written.
QString SalvaDocumento(const QString &cArchivioPath, const QString &cNomeFile,
    const std::function<void(const QString &temporaryArchive)> &afterTemporaryArchive = {},
    ImprontaFileDocumento *scritto = nullptr);

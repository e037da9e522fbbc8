#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class ClientDataSet;
class DocumentoPratica;

// The clipboards that carry rows between properties and documents: the section rows with their attachment
// files (the main window's ClientDataSetALLEGATIAPPOGGIO) and the subjects (ClientDataSetSOGGETTICOPIA). The
// main window owns both, so they outlive the document window they were filled from.

// The sections whose rows the section clipboard carries, named as their tables.
const QStringList &SezioniAppunti();
// The section's dataset in the document; nullptr for a name that is not one of the sections.
ClientDataSet *TabellaSezione(DocumentoPratica &documento, const QString &cSezione);

// Replaces the clipboard's content with the section rows at the given positions (0-based record positions of
// the section table, in the order of the grid's selection). Each clipboard row keeps the id of its source row,
// the working folder it came from (ARCHIVIOPATH) and the section (TIPOORIGINE): the attachment files are copied
// by the paste. For a name that is not a section the clipboard is left closed. The section table keeps its
// current row, also when a step fails.
void CopiaSezione(
    DocumentoPratica &documento, ClientDataSet &appunti, const QString &cSezione, const QList<int> &aRighe);

// Appends the clipboard's rows to the section for the property, each with a new id and ORDINE, and copies the
// attachment files of each source row from its working folder into the document's under the new row's key
// (never overwriting a file, never following a link, without execute permission). A clipboard filled from
// another section (or empty) is refused with a message. Returns the new rows' ids; nothing before any copy.
QList<qint64> IncollaSezione(
    DocumentoPratica &documento, ClientDataSet &appunti, const QString &cSezione, int nIdImmobile);

// A working folder that goes away (its window closed): the clipboard rows copied from it forget it, so a later
// paste brings no files of the next document that gets the same folder number.
void DimenticaCartellaAppunti(ClientDataSet &appunti, const QString &cArchivioPath);

// Replaces the subjects clipboard's content with the subjects at the given positions (in the grid's selection
// order), creating it with the subjects' layout the first time. False, and the clipboard untouched, when the
// subjects table has no current row. The subjects table keeps its current row.
bool CopiaSoggetti(ClientDataSet &soggetti, ClientDataSet &copia, const QList<int> &aRighe);
// Appends the clipboard's subjects, first to last, each with a new id; the number appended (0 when nothing was
// ever copied).
int IncollaSoggetti(ClientDataSet &copia, ClientDataSet &soggetti);

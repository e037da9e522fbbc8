#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;

// The studio companion's exchange file in the temporary folder.
inline constexpr const char *FileScambioCompagno = "ZAVOVEREDI.XML";
// The companion's drag format and the table its drag leaves in the folder it names.
inline constexpr const char *FormatoTrascinamentoCompagno = "BrontelDrag";
inline constexpr const char *TabellaTrascinamentoCompagno = "LUMA_COPY_SOGGETTI";

// The exchange file read, within a size limit; false (and nothing loaded) when it is missing. Throws
// ValtorError for a damaged one.
bool LeggiFileScambio(const QString &cTempPath, ClientDataSet &scambio);
// The people of the exchange file as one line each ("ROSSI Mario"), for the question before an import.
QStringList NomiScambio(ClientDataSet &scambio);

// The rows of the exchange file into the subjects (lAppend, one subject a row) or over the current consultant
// record (the last row wins), with the field mapping of the companion's file.
void ImportaScambioInSoggetti(ClientDataSet &scambio, ClientDataSet &destinazione, bool lAppend);
// The rows as professionals of the archive's layout, appended to a dataset with the archive's fields.
void ScambioInProfessionisti(ClientDataSet &scambio, ClientDataSet &professionisti);

// The companion's answer into a document: the exchange file read, the people listed in a question, imported
// into the subjects or over the consultant on Yes, and the file removed. A missing file does nothing.
void ImportaDatiDaZavoVerediTecnico(ClientDataSet &destinazione, bool lAppend, const QString &cTempPath);
// The same into the professionals archive's table (appended).
void ImportaProfessionistiStudio(ClientDataSet &professionisti, const QString &cTempPath);

// The companion's drag: two lines, its window id and a folder holding the table. The folder's table file
// (an SQLite database named after the table), opened read-only; false when the text is not such a drag,
// names this program's own window id, or the folder or table is missing. Rows copied into the subjects by
// field name, "ITALIA" or nothing as nationality becoming "italiana".
bool ImportaTrascinamentoCompagno(const QString &cTesto, qint64 nIdFinestraPropria, ClientDataSet &soggetti);

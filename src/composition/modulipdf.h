#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ClientDataSet;
class Configurazione;
class DocumentoPratica;

// The planimetry-access delegation: a PDF model of the base texts with its positions table.
inline constexpr const char *ModelloDelegaPlanimetrie = "Delega per l'accesso alle planimetrie.pdf";
inline constexpr const char *PosizioniDelegaPlanimetrie = "DELEGA PER L'ACCESSO ALLE PLANIMETRIE.CDS";

// A positions table (RIGA, COLONNA, STRINGA, DIM, FONTSIZE, GIUSTIFICA) loaded and ordered on RIGA;COLONNA.
void CaricaTabellaPosizioni(ClientDataSet &posizioni, const QString &cFile);
// Each row of the table a text form field on each page of the model (named "CAMPO" + n + "_" + suffix, its box
// from the row, Courier Bold at the row's size, its alignment), written as TEMPPDF\title_suffix.PDF of the
// temporary folder and opened when asked; the path. Throws ValtorError.
QString CompilaModuloPDF(ClientDataSet &posizioni, const QString &cModello, const QString &cTitolo, int nSuffisso,
    int nPagine, bool lApri, const Configurazione &configurazione);

// The files of earlier fills in the temporary folder's TEMPPDF removed, but cTranne (empty: all of them).
void EliminaModuliCompilati(const QString &cTempPath, const QString &cTranne = {});

// The delegation's 79 values for a subject of the document (by IDUNICO), its focused property and the print
// date, upper case with the accents kept.
QStringList ValoriDelegaPlanimetrie(DocumentoPratica &documento, qint64 nIdSoggetto, const QDate &dDataStampa);
// The delegation filled from the base texts' model and positions table; the file written.
QString CompilaDelegaPlanimetrie(DocumentoPratica &documento, qint64 nIdSoggetto, const QDate &dDataStampa,
    const Configurazione &configurazione, bool lApri = true);

#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;
class DocumentoPratica;

// Rows added and deleted on the pages of an open document.

// Where a new row goes: the page, the focused property, its kind, the open sub-page of the mortgage and
// cadastral or expenses page, and the current judgement.
struct ContestoNuovaRiga {
    QString cPagina; // cxTabSheet...
    int nIdImmobile = 0;
    bool lFabbricato = true;
    int nSottoPagina = 0;
    int nIdGiudizio = 0;
    bool lInserisci = false; // before the current row instead of at the end
};

// The table a page adds its rows to; nullptr for a page without rows of its own.
ClientDataSet *TabellaRighePagina(DocumentoPratica &documento, const QString &cPagina);

// Appends (or inserts before the current row) a row with the page's defaults; the new row is current. False
// when the page adds no row (surfaces of land, pages without rows).
bool AppendiRigaPagina(DocumentoPratica &documento, const ContestoNuovaRiga &contesto);

// A new comparable of the property: ORDINE and "COMPARABLE n" after the rows the property has (the subject
// row counted), included.
void AppendiComparabile(ClientDataSet &mca, int nIdImmobile);
// After a comparable was deleted: the comparables (SUBJECT 0) numbered 1, 2, ... in table order; a
// description is renamed only when it still reads "COMPARABLE n".
void RinumeraComparabili(ClientDataSet &mca);

// The attachment code of a page's rows ("$ATT$" ...), empty for none.
QString CodiceAllegatiPagina(const QString &cPagina);
QString CodiceAllegatiTabella(const QString &cTabella);
// The working-folder files of a row: named code + id padded to 3 digits, then anything but a digit (so row 100
// never takes the files of rows 1000-1009).
QStringList FileDellaRiga(const QString &cArchivioPath, const QString &cCodice, qint64 nId);
void EliminaFileDellaRiga(const QString &cArchivioPath, const QString &cCodice, qint64 nId);

// The questions of a page's delete for one and for several rows (an empty text asks nothing).
struct DomandeEliminazione {
    QString cUna;
    QString cPiu;
};
DomandeEliminazione DomandeEliminazionePagina(const QString &cPagina, int nSottoPagina);

// Deletes a property with its rows in every table of the cascade, their attachment files, its free-valuation
// workbook and its place in its building; then the property row.
void EliminaImmobileConCascata(DocumentoPratica &documento, int nIdImmobile);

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

// Moves the current row of a page's table up or down by exchanging ORDINE with its neighbour (within the
// table's range). False when the page moves nothing (subjects, judgements) or the row is at the end.
bool SpostaRigaPagina(DocumentoPratica &documento, const QString &cPagina, bool lSu, bool lFabbricato);
// Moves a block of rows (positions in the table's current order) by one place; the new positions of the
// block, empty when nothing moved (the block touches the end it moves towards).
QList<int> SpostaBloccoRighe(ClientDataSet &tabella, QList<int> righe, bool lSu);
// Exchanges a property with the previous or next property of its lot; a lot with its neighbour lot.
bool SpostaImmobileNelLotto(DocumentoPratica &documento, int nIdImmobile, bool lSu);
bool SpostaLotto(DocumentoPratica &documento, int nIdLotto, bool lSu);

// Copies the current row of a page's table (the copy sorts last and becomes current); false when the page
// copies nothing.
bool DuplicaRigaPagina(DocumentoPratica &documento, const QString &cPagina);
// Copies properties with their rows in every per-property table (no attachment files: the copies have new
// ids), their place in their building and their free-valuation workbook; into nIdLottoNuovo when positive.
// Returns the id of the last copy.
int DuplicaImmobili(DocumentoPratica &documento, const QList<int> &immobili, int nIdLottoNuovo);
// The number of a new lot: the number after "Lotto " in the last lot's name (read tolerantly) + 1; 1 when
// there is no lot or no "Lotto ".
int NumeroNuovoLotto(ClientDataSet &lotti);
// Copies a lot as "Lotto n" (n after the last lot's number) with its properties; returns the new lot's id.
int DuplicaLotto(DocumentoPratica &documento, int nIdLotto, const QList<int> &immobili);

// Report tree nodes (PERIZIA): a chapter (under node 1) or a paragraph (under the current chapter, or beside the
// current paragraph) appended with DASTAMPARE set and ORDINE = IDUNICO; inserted before the current node with
// the current node's parent and order; a node copied with its subtree, the copies re-parented to the copies;
// moved among the children of its parent.
void AppendiNodoPerizia(ClientDataSet &perizia, bool lParagrafo);
void InserisciNodoPerizia(ClientDataSet &perizia);
bool DuplicaNodoPerizia(ClientDataSet &perizia);
bool SpostaNodoPerizia(ClientDataSet &perizia, bool lSu);

// "Appendi da schema ...": the surface rows of a scheme file appended to SUPERFICI, COEFFICIENTE from the
// scheme's VALORE; the table's insert handlers give property and order. The rows appended.
int AppendiSchemaSuperfici(ClientDataSet &superfici, const QString &cFileSchema);

#pragma once

#include "store/tablelayout.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class ClientDataSet;
class DataSource;
class DocumentoPratica;
class TPraticaForm;
class QWidget;

// The small editors and commands behind the buttons, drop-downs and grids of the document pages. Each works
// on the window's tables; the pages call them from their handlers.

// A long-text field of the pages edited in the text editor dialog.
struct EditoreTestoLungo {
    const char *controllo; // the blob editor
    int pulsante; // the button that opens the dialog
    DocTable tabella;
    const char *campo;
    const char *titolo;
};
// The editors whose table and field are fixed, with their titles (the subjects' LEGALI takes TitoloLegali when
// it opens; the notes buttons and the easements groups choose theirs: CampoNoteRicerche, EditoreNoteSezione).
std::span<const EditoreTestoLungo> EditoriTestoLungo();
const EditoreTestoLungo *EditoreTestoLungoDi(const QString &cControllo);
// The blob editor of a table's field, empty when it has none.
QString NomeTestoLungo(DocTable tabella, const char *cCampo);

// The editor of a blob editor named in EditoriTestoLungo, on the document's table (the subjects' LEGALI titled
// by TitoloLegali); false for other names or when nothing changed.
bool EseguiEditoreTestoLungo(DocumentoPratica &documento, const QString &cControllo);
// The "Modifica avanzata" button of a long-text editor of a page: the editor's field in the text editor
// dialog, as rich text when the editor shows rich text, titled as EditoriTestoLungo names cControllo
// ("Annotazioni" for the notes it does not list). True when the field changed or was confirmed.
bool ApriEditoreTestoLungo(DocumentoPratica &documento, QWidget &editore, const QString &cControllo);
// The text-editor family: the field's text in the text editor dialog; a different result is written and
// posted. True when the field changed.
bool ModificaTestoLungo(ClientDataSet &tabella, const QString &cCampo, const QString &cTitolo);

// "Legali rappresentanti", or "Qualità" for a natural person.
QString TitoloLegali(const ClientDataSet &soggetti);
// The notes field of the searches page by its active sub-tab (0-based): "NOTEIPOCATASTALI1" ...
QString CampoNoteRicerche(int nSchedaAttiva);
// The notes field of a section page's notes group: NOTE2 on the deeds page, NOTE elsewhere; empty for a table
// without notes group.
QString CampoNoteSezione(DocTable tabella);

// "Riferito a" buttons: the rich-text field RIFERITOA of the current possession row ("Riferito a") or
// formality row (TestoRiferitoA of its TIPO) in the text editor dialog. True after "OK".
bool ModificaRiferitoA(DataSource *source, DocTable tabella);

// Merged parcels of a cadastral row: edits GRAFFATI and writes it with its readable GRAFFATITESTO, posted.
// True when confirmed.
bool ModificaGraffatiRiga(ClientDataSet &datiCatastali);

// The urban zone of a cadastral row from the zone picker's answer "<id>§<text>": IDZONA and ZONATESTO; an
// empty answer sets IDZONA to 0 and keeps the text. Posted.
void ApplicaZonaUrbanistica(ClientDataSet &datiCatastali, const QString &cScelta);
// The urban-zone picker of a municipality: its AUTOINC, "COMUNE (PROVINCIA)", the current zone (-1 none).
using SelettoreZonaUrbanistica = std::function<QString(int nIdComune, const QString &cComune, int nIdZona)>;
// The button of ZONATESTO: needs the property's municipality ("Per proseguire è necessario inserire il comune
// in cui è sito l'immobile" otherwise). False when nothing was asked.
bool ModificaZonaUrbanistica(ClientDataSet &datiCatastali, const ClientDataSet &immobili, ClientDataSet &comuni,
    const SelettoreZonaUrbanistica &seleziona);

// The usufructuary age from its dialog: an age above 0 is written, the row left in edit.
void ScriviEtaUsufruttuario(ClientDataSet &datiCatastali, int nEta);
// Shares of the property copied into every cadastral row of the property, each posted.
void CopiaQuoteImmobileNelleRighe(const ClientDataSet &immobili, ClientDataSet &datiCatastali);

// The clear button of the OMI zone: asks "Eliminare la zona OMI dell'immobile?" unless the zone is empty,
// and clears OMISEMESTRE, OMICODICEZONA, OMICODICEZONADESC, posted. True when cleared.
bool EliminaZonaOMI(ClientDataSet &immobili);

// The valuation-method check list: checking item 0, 1 or 4 unchecks the other two of them; 2 and 3 combine.
// Returns METODOLOGIA after the click on the item with its new state.
int MetodologiaDopoClic(int nMetodologia, int nIndice, bool lSelezionato);

// Removes the empty rows at the end of the dataset's range: while the last row's text is empty and its
// number 0. Returns how many were removed.
int EliminaRigheVuoteFinali(ClientDataSet &tabella, const QString &cCampoTesto, const QString &cCampoNumero);
// The same among the rows of one property (IDIMMOBILE), in the table's index order, through a cursor of its own.
int EliminaRigheVuoteFinali(
    ClientDataSet &tabella, const QString &cCampoTesto, const QString &cCampoNumero, int nIdImmobile);

// The double click of a section grid on a mirror row (VEDIVOCE > 0): asks "Posizionarsi sul record
// originario?" and on Yes gives the property of the original row; 0 when the row mirrors nothing (nothing is
// asked), the answer is No or the original is gone.
int ImmobileRecordOriginario(ClientDataSet &tabella);
// The tree node kind of a section page's table, for the jump to the original row; 0 for the others.
int TipoNodoSezione(DocTable tabella);
// The double click of a section grid: on a mirror row, after the question of ImmobileRecordOriginario, the
// tree goes to the section of the original row's property (its node opened). False when the row mirrors
// nothing: the double click is the grid's own.
bool SaltaAlRecordOriginario(TPraticaForm &f, DocTable tabella);
// Toggles a print flag (STAMPASCHEDAIMMOBILE, STAMPAALLEGATI) of the current row, left in edit. False when
// there is no current row.
bool InvertiFlagStampa(ClientDataSet &tabella, const QString &cCampo);

// OMI typology drop-down of a cadastral row. The candidate typology codes of a category and the class of
// its substitution chain (0: none).
struct CandidatiOMI {
    QStringList codici;
    int nClasse = 0;
};
CandidatiOMI CandidatiTipologiaOMI(const QString &cCategoria);
// What the OMI services give the drop-down: the description of a code, and the substitution chain's answer
// for a class and the zone's minima of the codes 13, 05, 01, 19 and 06 (the substitute code after its first
// CR LF).
struct ServiziTipologiaOMI {
    std::function<QString(const QString &cCodice)> descrizione;
    std::function<QString(int nClasse, const QList<double> &minimi)> fattore;
};
// The items of the drop-down: a candidate quoted in the zone's values (IDTIPOLOGIA, MIN), or any candidate
// of a category without class, by its description; otherwise the substitute typology, when there is one.
QStringList ElencoTipologieOMI(
    const ClientDataSet &datiCatastali, ClientDataSet &valori, const ServiziTipologiaOMI &servizi);

// The OMI print buttons need the property's OMI semester; otherwise they show "Calcolo OMI non disponibile
// (indicare zona, semestre e caratteristiche dei mappali)" and return false.
bool CalcoloOMIDisponibile(const ClientDataSet &immobili);

// The font list of the print settings without the vertical fonts (names beginning with "@").
QStringList SenzaFontVerticali(QStringList fonts);

// The colour of a read-only field (R 240, G 202, B 166).
inline constexpr int nColoreSolaLettura = 10930928;
QColor ColoreSolaLettura();

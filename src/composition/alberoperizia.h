#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class ClientDataSet;

// The report tree PERIZIA: one row per node (IDUNICO, PADRE, ORDINE, TIPONODO, DESCRIZIONE, TESTO,
// DASTAMPARE, CODARTICOLO), shared by a document's report and the templates of the system folder.

enum TipoNodoPerizia {
    nodoVerbaleNonInVigore = -1,
    nodoCapitolo = 0,
    nodoParagrafo = 1,
    nodoVerbale = 2,
};

inline constexpr const char *kIndicePerizia = "PADRE;ORDINE;IDUNICO";
inline constexpr const char *kTitoloSchedeValutazioneLotto = "SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI";

// Opens a tree file as the document window does: the indexes of the report tree's layout (PrimaryIndex
// "PADRE;ORDINE;IDUNICO" current, CodIndex on IDUNICO), filtered "TIPONODO>-1".
void ApriAlberoPerizia(ClientDataSet &perizia, const QString &cFile);

// Replaces the document's tree file with a template and reopens it. The template is read first: a file that
// is not a report tree changes nothing and raises ValtorError.
void ApplicaModelloPerizia(ClientDataSet &perizia, const QString &cFileModello, const QString &cFileRelazione);

// The sworn record follows GIURATA: TIPONODO 2 when sworn, -1 otherwise (the filter is lifted meanwhile).
// Nothing changes when the tree has no sworn record.
void ApplicaRegolaVerbale(ClientDataSet &perizia, bool lGiurata);

// The IDUNICO of every node the tree view shows, in its order: depth first, each node before its children,
// siblings by ORDINE then IDUNICO, from the nodes whose PADRE is 0. Rows outside the dataset's filter are
// not shown, nor the nodes below them.
std::vector<qint64> OrdineVisualizzazionePerizia(ClientDataSet &perizia);

// Chapter and paragraph numbers of the composer.
class NumerazionePerizia {
public:
    // "n. " + title.
    QString NuovoCapitolo(const QString &cTitolo);
    // "n.m " + title.
    QString NuovoParagrafo(const QString &cTitolo);
    int nCapitolo() const { return m_nCapitolo; }
    int nParagrafo() const { return m_nParagrafo; }

private:
    int m_nCapitolo = 0;
    int m_nParagrafo = 0;
};

enum class SchedaPerizia { Nessuna, Descrizioni, Valutazioni };

// One node the body prints in its place.
struct VocePerizia {
    qint64 nId = 0;
    bool lCapitolo = false;
    QString cTitolo; // DESCRIZIONE
    QString cTitoloNumerato;
    int nCapitolo = 0;
    int nParagrafo = 0; // 0 for a chapter
    QString cTesto; // the stored RTF
    QString cTestoSemplice; // plain text without trailing line breaks
    SchedaPerizia scheda = SchedaPerizia::Nessuna; // a sheet node: its text is not printed
    bool lCapitoloLotti = false; // "^": the chapter prints the lots instead of its text
    bool lCapitoloAllegati = false; // "$ELENCOALLEGATI$": the outline nests the attachments volume under it
    bool lDataEFirma = false; // "$DATAEFIRMA$": the place, date and signature block follows
};

// A lot paragraph: printed once per lot inside the lots chapter.
struct ParagrafoLotto {
    qint64 nId = 0;
    QString cTitolo;
    QString cTesto;
    bool lSchedeValutazione = false; // titled "SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI"
};

struct StrutturaPerizia {
    std::vector<VocePerizia> aVoci;
    std::vector<ParagrafoLotto> aParagrafiLotto;
    qint64 nIdVerbale = 0; // the sworn record in force, printed apart; 0 when none
};

// The body of the report in print order with its numbering. Nodes with PADRE 0 and nodes not to be printed are
// skipped one by one (an unprinted chapter does not hide its paragraphs); every node that is not a chapter
// counts as a paragraph of the last printed chapter. The lots chapter numbers nLotti times the lot
// paragraphs. The dataset returns to its current record.
StrutturaPerizia LeggiStrutturaPerizia(ClientDataSet &perizia, int nLotti);

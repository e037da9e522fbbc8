#pragma once

#include "alberoperizia.h"
#include "frontespizio.h"

#include <QString>
#include <functional>
#include <vector>

class ClientDataSet;
class QTextDocument;
class Report;
class SostituzioneVariabili;
struct TabelleComposizione;

// What the body prints in place of some nodes, from other parts of the program; one left unset prints
// nothing there.
struct ServiziCorpo {
    // The property sheets and the valuation sheets of all properties, into this report under the title.
    std::function<void(Report &, const QString &cTitolo, bool lShadeCapitoli)> stampaSchedeImmobili;
    std::function<void(Report &, const QString &cTitolo, bool lShadeCapitoli)> stampaSchedeValutazione;
    // The valuation sheets of one lot inside the lots chapter, under the lot paragraph's numbered title.
    std::function<void(Report &, const QString &cTitolo, qint64 nIdLotto)> stampaSchedeValutazioneLotto;
    // The same sheets composed for the word-processor report: the ".qel" file written, empty for none.
    std::function<QString(const QString &cTitolo)> componiSchedeImmobili;
    std::function<QString(const QString &cTitolo)> componiSchedeValutazione;
    std::function<QString(const QString &cTitolo, qint64 nIdLotto)> componiSchedeValutazioneLotto;
};

// The settings of one composition that the body reads.
struct ImpostazioniCorpo {
    QString cFontName = QStringLiteral("Liberation Sans");
    bool lAllBorders = false; // paragraphs in boxes
    bool lShadeCapitoli = false; // chapter titles shaded
    bool lNumPag = false; // "Pagina n di N" in the footer
    bool lStimaLibera = false; // the footer is stamped on the finished PDF instead
    // Where the valuation sheets leave the free-valuation pages, which are put in after the body is printed.
    QString cCartellaStimaLibera = {};
    bool lStampaFirma = false; // the signature picture under the signature line
};

// The body of the PDF report: every printable node of the report tree in print order with its numbering, the
// sheets and the lots chapter where nodes ask for them, the place-date-signature block and the page footer.
// Node texts are printed from a copy set in the report's font at 11 points: the document's texts are never
// changed. While printing it collects the index entries, the outline titles and positions and the title of
// the attachments chapter.
class CorpoRelazione {
public:
    CorpoRelazione(const TabelleComposizione &tabelle, ClientDataSet &perizia, ClientDataSet &intestazione,
        const SostituzioneVariabili &variabili, ImpostazioniCorpo impostazioni, ServiziCorpo servizi = {});

    void RvSystem1BeforePrint(Report &report);
    void RvSystem1Print(Report &report);
    void RvSystem1PrintFooter(Report &report);
    void StampaDataEFirma(Report &report);
    // The sworn record on pages of its own; false, printing nothing, when the tree has no sworn record in force.
    bool RvSystemGIURATAPrint(Report &report);

    std::vector<ItemIndice> aIndice;
    QString cCapitoliOutline; // titles joined by ";"
    std::vector<double> aCapitoliOutlinePos; // mm, the page height below the position (0 mm at the top is -297)
    // Where each outline title is printed: its body page (from 1) and its top, mm.
    std::vector<int> aCapitoliOutlinePagina;
    std::vector<double> aCapitoliOutlineAlto;
    QString cTitoloCapitoloAllegati;

private:
    void stampaCapitolo(Report &report, const VocePerizia &voce);
    void stampaParagrafo(Report &report, const VocePerizia &voce);
    void stampaSchede(Report &report, const VocePerizia &voce, const QString &cTitolo);
    void aggiungiOutline(Report &report, const QString &cTitolo);

    const TabelleComposizione &m_tabelle;
    ClientDataSet &m_perizia;
    ClientDataSet &m_intestazione;
    const SostituzioneVariabili &m_variabili;
    ImpostazioniCorpo m_impostazioni;
    ServiziCorpo m_servizi;
    double nAreaStampa = 180;
    std::vector<ParagrafoLotto> m_paragrafiLotto;
};

// A node's RTF as the report prints it: placeholders replaced, the final paragraph mark removed, every
// character in the report's font at 11 points.
void TestoNodoNormalizzato(
    const QString &cRTF, const QString &cFontName, QTextDocument &documento, bool lMantieniDimensioni = false);

#pragma once

#include "composition/tabellecomposizione.h"
#include "cornicestampa.h"
#include "modelloschede.h"
#include "platform/dataset/clientdataset.h"
#include "sezionimca.h"
#include "sezionischeda.h"
#include "sezionistima.h"

#include <QHash>
#include <functional>

class DocumentoPratica;
class TextControl;
class Workbook;

// Every sheet of a property's free-valuation workbook printed (A4, 15 mm margins) as the PDF file cPdf.
void EsportaStimaLiberaPdf(const QString &cXlsx, const QString &cPdf);

// What the valuation sheets take from other parts of the program; one left unset does nothing.
struct ServiziSchedaValutazione {
    std::function<void(const QString &cXlsx, const QString &cPdf)> esportaStimaLibera = EsportaStimaLiberaPdf;
};

// The valuation sheets of a document printed: the summary of totals when asked, then one sheet per property
// of the working folder's tables in print order, numbered within their lot. Into a PDF of its own, or into
// the full report its caller is printing. The document's tables are read from the working folder, never
// changed; the document itself only gives its valuation methods and its kind.
class TStampaSchedaValutazioneForm : public CorniceStampa {
public:
    TStampaSchedaValutazioneForm(
        DocumentoPratica &praticaForm, const Configurazione &configurazione, ServiziSchedaValutazione servizi = {});

    // The driver: "SCHEDA DI VALUTAZIONE.PDF" written, its free-valuation pages put in, and opened (its path), or
    // printed into oReportPrinter (empty path; the free-valuation pages stay in the temporary folder's
    // "STIMALIBERA" for the caller).
    QString StampaScheda();
    // The workbook "Scheda di valutazione.XLSX" of the temporary folder, written and opened; its path.
    QString EsportaSchede();
    // The sheets composed as a word-processor document: inside the full report (lPerizia) the fixed
    // "Scheda valutazione.qel" of the temporary folder, written over, else "Scheda valutazione" in the form of
    // TIPOWP, opened. The file written; empty when TIPOWP names no form (and the user is told).
    QString ComponiScheda();
    // Loads the tables the first time; not in summary mode, positions IMMOBILI on nIDImmobile and ranges the
    // per-property tables on it. False when the property is not in IMMOBILI.
    bool ApriTabelle(bool lRiepilogo);

    DocumentoPratica &fPraticaForm;
    Report *oReportChiamante = nullptr; // the full report being printed, or none
    int nIDImmobile = 0; // 0 every property, -1 every property after the summary of totals
    QString cTitoloComando;
    bool lStampaFirmaValutazione = false;
    bool lShadeCapitoli = false;
    bool lPerizia = false;
    bool lStampaFormuleSup = false;
    int nIDLotto = 0;
    bool lNonSaltoPaginaTraSchede = false;

    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetDATI, ClientDataSetIMPOSTAZIONISTAMPA, ClientDataSetDATICATASTALI,
        ClientDataSetSUPERFICI, ClientDataSetCOEFFICIENTI, ClientDataSetPROFESSIONISTA, ClientDataSetVALORIMEDI,
        ClientDataSetMCA, ClientDataSetADEGUAMENTI, ClientDataSetMIGLIORAMENTI;
    // The printable rows of the current property's market comparison, and the levels its grid lists.
    ClientDataSet ClientDataSetSTAMPAMCA, ClientDataSetVALORICARATTERISTICHE;

    // Rebuilds ClientDataSetSTAMPAMCA for the current property from its comparables; nothing unless the
    // market comparison is chosen.
    void CreaTabellaStampaMCA();

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;
    void RvSystem1PrintFooter(Report &report) override;
    void DopoStampa(const QString &cFile) override;

private:
    void StampaRiepilogoTotali(Report &report, const QStringList &aImmobili);
    void StampaIntestazione(Report &report, const IntestazioneScheda &h);
    // One property of the run: its number within the lot, its lot's description, its heading, and whether it is
    // the first rendered and the last of the list.
    struct SchedaInCorso {
        int n = 0;
        QString cLotto;
        IntestazioneScheda intestazione;
        bool lPrima = false;
        bool lUltima = false;
    };
    // The loop of every rendering: the properties asked for, in print order, their tables opened and ranged.
    void PercorriImmobili(const QStringList &aImmobili, const std::function<void(const SchedaInCorso &)> &scheda);
    RiepilogoTotali riepilogo(const QStringList &aImmobili);
    void EsportaRiepilogoTotali(Workbook &workbook, const QStringList &aImmobili);
    void EsportaIntestazione(Workbook &workbook, int nFoglio, int &nRiga, const IntestazioneScheda &h);
    void ComponiRiepilogoTotali(TextControl &control, int &nPosizione, const QStringList &aImmobili);
    void ComponiIntestazione(TextControl &control, int &nPosizione, const IntestazioneScheda &h);
    // The table sections of the property in sheet order, built from its tables; the parcel totals of the
    // surfaces into m_nTotaleParticelle* and the workbook column of the parcel surfaces.
public:
    enum class TipoSezione { Superfici, ValoriAgricoli, Coefficienti, ValoriMercato, Adeguamenti, Miglioramenti };

private:
    struct SezioneInCorso {
        TipoSezione tipo;
        SezioneScheda modello;
        bool lScritta = true; // false: considered but without rows (the composition still spaces)
    };
    std::vector<SezioneInCorso> SezioniImmobile();
    int MetodologiaDocumento() const;
    // The market-comparison group takes the coefficients group's place.
    bool GruppoMCAImmobile() const;
    // The estimated value of the current property, its divergence read on the property's own comparables.
    SezioneValoreStimato ValoreStimatoImmobile();
    TabelleComposizione TabelleFirma();
    ClientDataSet m_nessuna;
    // The table sections in order; centrali runs once, before the first adjustments or improvements section
    // (else at the end), with the property's market-comparison group when it has one.
    void PercorriSezioni(const std::function<void(const SezioneInCorso &)> &sezione,
        const std::function<void(const GruppoMCA *mca, int nMetodologia)> &centrali);
    void StampaSezioni(Report &report);
    void EsportaSezioni(Workbook &workbook, int nFoglio, int &nRiga);
    void ComponiSezioni(TextControl &control, int &nPosizione);
    double m_nTotaleParticelleStampa = 0;
    double m_nTotaleParticelleComposizione = 0;
    int m_nColonnaSuperficiXls = -1;
    void passo();
    int m_nPasso = 1;
    int m_nPassi = 0;
    void StampaPagineStimaLibera(Report &report);
    // The property's free-valuation sheets copied into the workbook after its sheet.
    void EsportaStimaLibera(Workbook &workbook, int n);
    QString FileStimaLiberaImmobile() const;
    bool StimaLibera() const;
    QString CartellaStimaLibera() const;
    QString DescrizioneLottoScheda(qint64 nIdLotto);
    // The lots' descriptions met in this run, read once from the document.
    QHash<qint64, QString> m_descrizioniLotti;
    // Ids of the composed headings' tables; the summary's table is 1.
    int m_nTabella = 100;

    ServiziSchedaValutazione m_servizi;
    bool m_lTuttiImmobili = false;
};

// The progress steps of a composition run: 9 for one property, 9 per property less one for all, and the
// summary's steps on top (property -1).
int PassiComposizioneScheda(int nIDImmobile, int nImmobili);

// Prints a two-line boxed cell under each tab of the current set (their lines and shade) and returns the
// baseline after it, over which the texts of the cells are placed.
double StampaRigaRiquadrata(Report &report);

// The document window's and the report's entry: kind 1 prints, 2 exports the workbook, any other composes. The
// file written, or empty when printed into oReportPrinter or when nothing was saved.
QString EseguiStampaSchedaValutazione(DocumentoPratica &praticaForm, const Configurazione &configurazione, int nTipo,
    int nIDImmobile, Report *oReportPrinter, const QString &cTitoloComando, bool lShadeCapitoli, bool lPerizia,
    int nIDLotto, bool lNonSaltoPaginaTraSchede, ServiziSchedaValutazione servizi = {});

#pragma once

#include "platform/report/report.h"

#include <QString>

struct Configurazione;

// The document's print settings read by the printed outputs (IMPOSTAZIONISTAMPA.XML of the working folder).
struct ImpostazioniStampa {
    QString cFontName = QStringLiteral("Liberation Sans"); // FONTNAME
    bool lNumPag = false; // STAMPANUMEROPAGINE
    bool lStampaFirmaValutazione = false; // STAMPAFIRMAVALUTAZIONE
    bool lStampaFormuleSup = false; // STAMPAFORMULESUP
    bool lSchedeAllBorders = false; // SCHEDEALLBORDERS
};
ImpostazioniStampa LeggiImpostazioniStampa(const QString &cArchivioPath);

// Name and document information of an output printed into a PDF of its own.
struct UscitaStampa {
    QString cNomeBase; // in the temporary folder, extension "PDF"
    QString cTitolo; // empty: no document information
    bool lInformazioni = true;
};

class TextControl;

// A composed output saved: inside the full report (lPerizia) the fixed cNome + ".qel" of the temporary folder,
// written over and not opened; else cNome in the form of TIPOWP under a free name, opened. The file written;
// empty when TIPOWP names no form (and the user is told) or nothing was saved.
QString SalvaComposizioneScheda(
    TextControl &control, const Configurazione &configurazione, const QString &cNome, bool lPerizia);

// One printed output (valuation sheet, property sheet, questionnaire, register ...), one run: its tab sets, its
// pages and its footer. It renders a PDF of its own into the temporary folder under a free name and opens it,
// or prints into a report its caller is printing (no file, nothing opened, the caller's footer).
class CorniceStampa {
public:
    CorniceStampa(const Configurazione &configurazione, const QString &cArchivioPath);
    virtual ~CorniceStampa();
    CorniceStampa(const CorniceStampa &) = delete;
    CorniceStampa &operator=(const CorniceStampa &) = delete;

    // Own PDF: the file written and opened. Failures raise the error that stopped the run, and the file is gone.
    QString StampaPDF(const UscitaStampa &uscita);
    // Into the caller's report, on its current line; its tabs, saved tab sets and font are put back after.
    void StampaInReport(Report &oReportPrinter);

protected:
    // Once before printing: nAreaStampa, the tab sets (1: one centred tab across the printable width; 2: the
    // footer's two halves with a top line), and the output's own sets.
    virtual void RvSystem1BeforePrint(Report &report);
    // The whole output, breaking pages itself.
    virtual void RvSystem1Print(Report &report) = 0;
    // The standard footer: the studio's name left, "Pagina n di N" right when lNumPag.
    virtual void RvSystem1PrintFooter(Report &report);
    virtual bool HaPiede() const { return true; }
    // After the PDF is written and before it is opened.
    virtual void DopoStampa(const QString &) { }

    const Configurazione &m_configurazione;
    QString cArchivioPath;
    ImpostazioniStampa impostazioni;
    double nAreaStampa = 0;
    QString cFontName;
    bool lNumPag = false;
    QString cRagioneSociale; // of the letterhead INTESTAZIONE.CDS
    Report *oReportPrinter = nullptr;

private:
    void leggiImpostazioni();
};

#pragma once

#include "cornicestampa.h"
#include "platform/dataset/clientdataset.h"

class Workbook;

// The normal value of a building property set out from the OMI values its cadastral rows hold: the calculation
// as a PDF and as a workbook, and the list of the quotations of its zone. Nothing is recomputed.
class TCalcoloValoreOMIForm : public CorniceStampa {
public:
    // Reads the property nIdImmobile and its cadastral rows from the working folder.
    TCalcoloValoreOMIForm(const Configurazione &configurazione, const QString &cArchivioPath, qint64 nIdImmobile);

    // False when the working folder has no property with that id.
    bool ApriTabelle();
    // "CALCOLO VALORE NORMALE.PDF" and "QUOTAZIONI OMI.PDF" written and opened; their paths.
    QString StampaCalcolo();
    QString StampaQuotazioni();
    // "CalcoloOmi.xlsx" written and opened; with lXls it is also converted into "CalcoloOmi.XLS" when
    // LibreOffice is installed (the user is told when it is not, and keeps the .xlsx). The file opened.
    QString EsportaCalcolo(bool lXls = false);
    // The workbook of the calculation.
    void CompilaFoglio(Workbook &workbook);

    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetDATICATASTALI;

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;
    void RvSystem1PrintFooter(Report &report) override;

private:
    void stampaCalcolo(Report &report);
    void stampaQuotazioni(Report &report);
    void intestazioneQuotazioni(Report &report);
    // The calculation lines of the current cadastral row (K, unit value, corrected value, value, share); K
    // from the stored factor or computed again from floor and surface.
    QStringList righeCalcolo(bool lKRicalcolato) const;
    double valoreRiga() const;

    qint64 nIDImmobile = 0;
    bool m_lQuotazioni = false;
};

// The property page's OMI buttons: 1 the calculation PDF, 2 the workbook, 3 the zone's quotations. A property
// that is not in the working folder gives nothing. The file opened, or empty.
QString CalcoloValoreNormale(
    const Configurazione &configurazione, const QString &cArchivioPath, int nTipo, qint64 nIdImmobile);

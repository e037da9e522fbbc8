#pragma once

#include "cornicestampa.h"
#include "platform/dataset/clientdataset.h"

#include <QStringList>

class DocumentoPratica;
class Workbook;

// The property register: every cadastral row of the document's properties in one table, printed as a ruled
// landscape PDF or exported to a workbook with the OMI or VAM values and the land values added.
class TStampaBrogliaccioImmobiliForm : public CorniceStampa {
public:
    TStampaBrogliaccioImmobiliForm(DocumentoPratica &praticaForm, const Configurazione &configurazione);

    // Format 1: "BROGLIACCIO IMMOBILI.PDF", else the workbook "BrogliaccioImmobili.xlsx"; written in the
    // temporary folder and opened. The file written.
    QString StampaBrogliaccio();
    // The workbook of the register (one sheet "Brogliaccio immobili").
    void EsportaBrogliaccio(Workbook &workbook);

    DocumentoPratica &fPraticaForm;
    QStringList sIDImmobili;
    int nFormatoStampa = 1;
    ClientDataSet ClientDataSetIMMOBILI, ClientDataSetDATICATASTALI;

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;
    bool HaPiede() const override { return false; }

private:
    void RvSystem1NewPage(Report &report);
    // The printed cells of the current cadastral row.
    QStringList CelleRiga() const;
};

// The document window's entry (format 1 the PDF, any other the workbook). The file written.
QString EseguiStampaBrogliaccio(
    DocumentoPratica &praticaForm, const Configurazione &configurazione, const QStringList &sIDImmobili, int nFormato);

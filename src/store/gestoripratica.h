#pragma once

#include "tablelayout.h"

#include <QString>

class ClientDataSet;
class Field;

// What the tables of an open document call in the window above the store. The document object binds these
// handlers to its tables when it loads them; the window implements GestoriFinestra. It may be missing (tests,
// batch work): its handlers are then not bound. The valuation methods bind their own handlers to the tables
// (LegamiValutazione of the valuation layer).

// Handlers of the document window: layout changes of its pages, detail groups, the navigation tree and the
// free-valuation workbook it holds.
class GestoriFinestra {
public:
    virtual ~GestoriFinestra() = default;

    virtual void FieldTIPOSTIMAChange(Field &campo) = 0;
    virtual void FieldGIURATAChange(Field &campo) = 0;
    virtual void FieldSTAMPAIDALLEGATOChange(Field &campo) = 0;
    virtual void FieldQUOTEUNIVOCHEChange(Field &campo) = 0;
    virtual void FieldCOMUNEChange(Field &campo) = 0;
    virtual void FieldUSASUPREALIChange(Field &campo) = 0;
    virtual void FieldATTESTAZIONEURBANISTICAChange(Field &campo) = 0;
    virtual void FieldCATASTOChange(Field &campo) = 0;
    virtual void FieldNATURAChange(Field &campo) = 0;
    virtual void FieldTIPOLOGIAChange(Field &campo) = 0;
    virtual void FieldTIPOLOGIACERTIFICAZIONIChange(Field &campo) = 0;
    virtual void FieldSTATOChange(Field &campo) = 0;
    virtual void FieldTIPOFORMALITAChange(Field &campo) = 0;

    virtual void ClientDataSetAfterScroll(ClientDataSet &dataSet) = 0;
    // Shows or hides the detail group of a section table on its page.
    virtual void ImpostaGruppoDettaglio(DocTable tabella, bool lVisibile) = 0;
    // True once the navigation tree has a focused node.
    virtual bool AlberoConNodoFocalizzato() const = 0;
    // The property id the free-valuation workbook was loaded for (the workbook control's hint), empty when none,
    // and the save of that workbook.
    virtual QString HintStimaLibera() const = 0;
    virtual void SalvaStimaLibera(const QString &cNomeFile) = 0;
    // Whether the workbook shown was edited since it was loaded or saved.
    virtual bool StimaLiberaModificata() const { return false; }
};

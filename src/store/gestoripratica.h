#pragma once

#include "tablelayout.h"

#include <QString>

class ClientDataSet;
class Field;

// What the tables of an open document call in the layers above the store. The document object binds these
// handlers to its tables when it loads them; the window implements GestoriFinestra, the valuation methods
// GestoriValutazione. Either may be missing (tests, batch work): its handlers are then not bound.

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

// Handlers of the valuation methods bound to the document's tables.
class GestoriValutazione {
public:
    virtual ~GestoriValutazione() = default;

    // Full market-comparison recalculation of the focused property; campo is null when no field changed.
    virtual void ClientDataSetMCAOnChange(Field *campo) = 0;
    // Attaches (or detaches) ClientDataSetMCAOnChange to the comparison's input fields of MCA.
    virtual void SetEventiTabelle(ClientDataSet &dataSet, bool lAttiva) = 0;

    virtual void FieldRIDUZIONEVALOREChange(Field &campo) = 0;
    virtual void FieldVALOREUNIChange(Field &campo) = 0;
    virtual void FieldVALOREUNICOEFFChange(Field &campo) = 0;
    virtual void FieldREDDITONETTOANNUALEChange(Field &campo) = 0;
    virtual void FieldCOSTOCOSTRUZIONETOTChange(Field &campo) = 0;
    virtual void FieldCA_TIPODEPREZZAMENTOChange(Field &campo) = 0;
    virtual void FieldVALOREAREATOTChange(Field &campo) = 0;
    virtual void FieldVALOREUNISINGOLAPARTICELLAChange(Field &campo) = 0;
    virtual void FieldVALORESTIMATOREDChange(Field &campo) = 0;
    virtual void FieldVALORESTIMATOCOSChange(Field &campo) = 0;
    virtual void FieldVALOREMEDIOTOTChange(Field &campo) = 0;
    virtual void FieldVALORESTIMATOTOTChange(Field &campo) = 0;
    virtual void FieldCA_TIPOVALOREAREAChange(Field &campo) = 0;
    virtual void FieldCA_TIPOCALCOLOOnChange(Field &campo) = 0;
    virtual void FieldCALVALORECATASTALEChange(Field &campo) = 0;
    virtual void ClientDataSetSUPERFICIOnChange(Field &campo) = 0;

    // Display and edit texts of SUPLORDA and SUPREALE: the edit text is the field's formula.
    virtual QString ClientDataSetSUPERFICIGetText(const Field &campo, bool lDisplayText) = 0;
    virtual void ClientDataSetSUPERFICISetText(Field &campo, const QString &cTesto) = 0;

    // Insert handlers of the surfaces and coefficients.
    virtual void ClientDataSetSUPERFICIBeforeInsert(ClientDataSet &dataSet) = 0;
    virtual void ClientDataSetSUPERFICIAfterInsert(ClientDataSet &dataSet) = 0;
    virtual void ClientDataSetCOEFFICIENTIBeforeInsert(ClientDataSet &dataSet) = 0;
    virtual void ClientDataSetCOEFFICIENTIAfterInsert(ClientDataSet &dataSet) = 0;
};

#pragma once

#include "legamipratica.h"
#include "tablelayout.h"

#include <QString>
#include <vector>

class ClientDataSet;
class Field;

// What the tables of an open document call in the window above the store. The document object binds these
// handlers to its tables when it loads them; the window implements GestoriFinestra. It may be missing (tests,
// batch work): its handlers are then not bound. The valuation methods bind their own handlers to the tables
// (LegamiValutazione of the valuation layer).

// Handlers of the document window: its field rules (layout changes of its pages), detail groups, the navigation
// tree and the free-valuation workbook it holds.
class GestoriFinestra {
public:
    virtual ~GestoriFinestra() = default;

    // The field rules of the window, bound to it: the load attaches each to the OnChange of its fields.
    virtual std::vector<LegameCampo> legamiCampi() = 0;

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

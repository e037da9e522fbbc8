#pragma once

#include "store/tablelayout.h"

#include <QList>
#include <QModelIndex>
#include <QString>

class ClientDataSet;
class ElementoLayout;
class QWidget;
class TPraticaForm;

// One page of the window's main page control.
struct PaginaPratica {
    QString nome;
    QWidget *widget;
};

// Every page of a document window, its elements declared in the window's registry.
QList<PaginaPratica> CreaPaginePratica(TPraticaForm &finestra);

// The tree's focus handler: leaves the previous node's section and opens the page of the new one.
void ApriNodoPratica(TPraticaForm &finestra, const QModelIndex &precedente, const QModelIndex &nuovo);

// A click on an item of the navigation bar (after the tree lost its focus).
void ApriVoceNavigazione(TPraticaForm &finestra, const QString &cVoce);

// What follows a row change in a section table, when its page is shown.
void DopoScorrimentoTabella(TPraticaForm &finestra, ClientDataSet &tabella);

// Shows the parcel detail's warning while the current parcel is a usufruct (or bare ownership) whose age has no
// coefficient: its cadastral value is the full ownership's.
void AggiornaAvvisoEtaMancante(TPraticaForm &finestra);

// Shows or hides the detail group of a section's page.
void ImpostaGruppoDettaglioPagina(TPraticaForm &finestra, DocTable tabella, bool lVisibile);

// A visible detail group is enabled when the table has a current row that mirrors no other row (VEDIVOCE 0).
void AbilitaGruppoDettaglio(ElementoLayout &gruppo, ClientDataSet &tabella);

// Sub-tab changes of the mortgage and cadastral section and of the expenses.
void cxPageControlIPOCATASTALEChange(TPraticaForm &finestra, int nScheda);
void cxPageControlSPESEChange(TPraticaForm &finestra, int nScheda);

// The page of a tree node's kind, empty for none.
QString PaginaDelNodo(int nTipoNodo);

// The default judgements (4) and expense rows (11) of a property without any; true when rows were added.
bool InizializzaGiudizi(ClientDataSet &GIUDIZI, int nIdImmobile);
bool InizializzaSpese(ClientDataSet &SPESE, int nIdImmobile);
// Reloads the quotations of the current property's zone; a missing file leaves VALORI closed.
void CaricaValoriOMI(ClientDataSet &VALORI, const ClientDataSet &IMMOBILI, const QString &cSystemPath);

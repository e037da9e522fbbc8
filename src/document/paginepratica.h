#pragma once

#include "store/tablelayout.h"

#include <QList>
#include <QModelIndex>
#include <QString>

class ClientDataSet;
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

// A click on an item of the navigation bar.
void ApriVoceNavigazione(TPraticaForm &finestra, const QString &cVoce);

// What follows a row change in a section table, when its page is shown.
void DopoScorrimentoTabella(TPraticaForm &finestra, ClientDataSet &tabella);

// Shows or hides the detail group of a section's page.
void ImpostaGruppoDettaglioPagina(TPraticaForm &finestra, DocTable tabella, bool lVisibile);

// The page of a tree node's kind, empty for none.
QString PaginaDelNodo(int nTipoNodo);

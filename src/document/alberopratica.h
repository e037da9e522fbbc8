#pragma once

#include "document/modelloalbero.h"

#include <QList>
#include <QModelIndex>
#include <QString>

class ClientDataSet;

// The tables the navigation tree is built from.
struct TabelleAlbero {
    ClientDataSet &LOTTI;
    ClientDataSet &IMMOBILI;
    ClientDataSet &DATI;
};

// What the view does after a rebuild: nodes to expand with all their descendants, the lot to expand one level,
// the node to focus.
struct EsitoAlbero {
    QList<QPersistentModelIndex> espandiTutto;
    QPersistentModelIndex espandiLotto;
    QPersistentModelIndex focalizza;
};

// The section nodes under a property, in order, for the court or the ordinary layout: (kind, caption).
QList<QPair<int, QString>> SezioniImmobile(bool lEsecuzione);
// The method nodes under the values node, in order.
QList<QPair<int, QString>> MetodiValutazione();

// The lot of the focused node; with no focused node the first lot of LOTTI (0 when there is none).
int IdLottoNodoFocalizzato(const ModelloAlberoImmobili &albero, const QModelIndex &focalizzato, ClientDataSet &lotti);

// Caption of a property node: its position among the lot's properties, ") " and its location phrase.
QString CaptionNodoImmobile(int nPosizione, const ClientDataSet &immobili);

// Rebuilds the tree from LOTTI and IMMOBILI; appends a property first when asked or when there is none.
EsitoAlbero PopolaAlberoImmobili(ModelloAlberoImmobili &albero, TabelleAlbero tabelle, bool lEsecuzione,
    const QModelIndex &focalizzato, int nIDToExpand, bool lAppendiImmobile, int nTipo, bool lChiamanteAppendiLotto);

// Shows the method nodes of the valuation methods selected in METODOLOGIA only.
void HideNodesByTipologia(ModelloAlberoImmobili &albero, int nMetodologia);

// "Appendi lotto": a lot named "Lotto " + the number after "Lotto " in the last lot's name + 1. Returns its id.
int AppendiLotto(ClientDataSet &lotti);

// A property node may be dropped only on another lot, with one node selected.
bool DropImmobileAccettato(
    const ModelloAlberoImmobili &albero, const QModelIndex &trascinato, const QModelIndex &bersaglio, int nSelezionati);
// Moves the property to the lot; false when the property is not found.
bool SpostaImmobileInLotto(ClientDataSet &immobili, int nIdImmobile, int nIdLotto);

// Converts the current property between building and land after the user's confirmation; land loses the
// building fields and leaves its building group in STABILI.XML of the working folder. False when the user
// declines.
bool TrasformaImmobile(ClientDataSet &immobili, const QString &cArchivioPath);

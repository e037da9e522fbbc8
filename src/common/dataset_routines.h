#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <memory>

class ClientDataSet;
class QAbstractItemView;

// Small operations on datasets that editors and commands repeat. They work on the current record and the
// current index as the caller left them.

// A cursor of its own on the whole table: no index, range or filter, and none of the handlers the table's
// dataset carries (window events, field handlers), so bulk copies run as plain row writes.
std::unique_ptr<ClientDataSet> CursoreTabella(ClientDataSet &tabella);

// Posts the dataset when it is open and in edit or insert state.
void PostSeInModifica(ClientDataSet &dataSet);
// PostSeInModifica on each of a form's datasets, in the order given (their creation order).
void PostTabelleForm(const QList<ClientDataSet *> &tabelle);

// Gives the target field of the current record the source field's value (null stays null) and posts;
// returns the source field's value.
QVariant CopiaValoreCampo(ClientDataSet &dataSet, const QString &cCampoOrigine, const QString &cCampoDestinazione);
// Copies every field of the target that the source has too (auto-increment fields excepted) from the source's
// current record into a new record (lAppendi) or the target's current record; posts with lPost.
void CopiaCampiRecord(ClientDataSet &origine, ClientDataSet &destinazione, bool lAppendi, bool lPost);
// Appends a copy of the current record, which becomes current and, with ORDINE, sorts last; false on an
// empty dataset.
bool DuplicaRecord(ClientDataSet &dataSet);
// Makes room at the current record: every record from the last back to the first whose value is not below
// the current one is shifted by nPasso. Returns the current record's value, for the record to insert.
qint64 SpostaOrdine(ClientDataSet &dataSet, const QString &cCampoOrdine, qint64 nPasso);

// Adds nId and the IDUNICO of every descendant (PADRE links, depth first) to the list, each once.
void ElencoIdDiscendenti(ClientDataSet &dataSet, qint64 nId, QStringList &lista);

// Exchanges the order value of the current record with its previous (lSu) or next neighbour, within the
// group: with a group field, among rows of the same group, or freely when the current row's group equals
// nValoreGruppo. The moved record stays current.
void SpostaRecord(ClientDataSet &dataSet, bool lSu, const QString &cCampoId, const QString &cCampoOrdine,
    const QString &cCampoGruppo, qint64 nValoreGruppo);

// Deletes the records of the grid's selected rows after asking the question for one row or for several
// (Yes/No, No preselected; an empty question does not ask). True when they were deleted.
bool EliminaRigheSelezionate(
    ClientDataSet &dataSet, QAbstractItemView *vista, const QString &cDomandaUna, const QString &cDomandaPiu);

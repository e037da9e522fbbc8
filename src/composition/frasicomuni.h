#pragma once

#include "common/letturecampi.h"
#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <QString>
#include <memory>

struct TabelleComposizione;

// Helpers shared by the composition's routines.

// A date that stands for a real day: valid and after the zero date.
bool DataSuccessivaAZero(const QDate &data);

// Values of the current record of a section's row: a long date (empty for no date), and the attachment reference
// " (allegato CODE)" when the row is printed with its attachments.
QString DataEstesaCampo(const ClientDataSet &ds, const char *campo);
QString RiferimentoAllegato(const ClientDataSet &ds);

// A table file of the working folder in a private dataset on the given index (none: stored order), at its first
// row. A missing or damaged file raises the engine's error.
std::unique_ptr<ClientDataSet> CaricaTabellaArchivio(
    const TabelleComposizione &t, const QString &cFile, const QString &cIndice);

// Disables a dataset's controls and returns it to its current record on every exit path.
class PosizioneGuard {
public:
    explicit PosizioneGuard(ClientDataSet &dataSet);
    ~PosizioneGuard();
    PosizioneGuard(const PosizioneGuard &) = delete;
    PosizioneGuard &operator=(const PosizioneGuard &) = delete;

private:
    ClientDataSet &m_dataSet;
    Bookmark m_posizione;
};

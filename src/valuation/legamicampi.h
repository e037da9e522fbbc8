#pragma once

#include "platform/dataset/event.h"
#include "tabellevalutazione.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <unordered_map>
#include <vector>

class ClientDataSet;
class Field;

// The change handlers the valuation binds to fields: at most one per field. A handler is detached (the
// field's change event left without it) and reattached at run time; other handlers of the field stay.
// Before a table is loaded again with another field layout its bindings are dropped (SciogliTabella).
class LegamiCampi {
public:
    LegamiCampi() = default;
    ~LegamiCampi();
    LegamiCampi(const LegamiCampi &) = delete;
    LegamiCampi &operator=(const LegamiCampi &) = delete;

    // Binds and attaches the handler, in place of the one bound before.
    void Lega(Field &campo, GestoreCampo gestore);
    // The same handler on each named field; a missing field raises the dataset's field-not-found error.
    void Lega(ClientDataSet &dataSet, const QStringList &campi, const GestoreCampo &gestore);
    // Detaches the bound handler; nothing when the field has none or it is detached already.
    void Stacca(Field &campo);
    void Riattacca(Field &campo);
    bool Legato(const Field &campo) const;
    bool Attaccato(const Field &campo) const;
    // Detaches and forgets the binding.
    void Sciogli(Field &campo);
    void SciogliTabella(const ClientDataSet &dataSet);

private:
    struct Legame {
        const ClientDataSet *dataSet;
        QString nome;
        GestoreCampo gestore;
        Event<Field &>::Id id = 0; // 0 while detached
    };
    Legame *trova(const Field &campo);
    const Legame *trova(const Field &campo) const;

    std::unordered_map<const Field *, Legame> m_legami;
};

// Detaches the bound handlers of some fields for its lifetime and reattaches, on every exit path, those it
// detached (a handler detached already by an outer guard stays detached).
class GestoriStaccati {
public:
    GestoriStaccati(LegamiCampi &legami, std::initializer_list<Field *> campi);
    ~GestoriStaccati();
    GestoriStaccati(const GestoriStaccati &) = delete;
    GestoriStaccati &operator=(const GestoriStaccati &) = delete;

private:
    LegamiCampi &m_legami;
    std::vector<Field *> m_staccati;
};

#pragma once

#include "tabellevalutazione.h"

#include <QtGlobal>
#include <functional>

class CatenaValutazione;
class FinestraValutazione;

// The reference values of the current property that a recomputation brings up to date; an empty one is skipped.
struct RoutineRiferimento {
    std::function<void(qint64 nIdImmobile)> CalcolaValoriOMIImmobile;
    std::function<void(qint64 nIdImmobile)> CalcolaValoreVAMTotale;
    std::function<void()> CalcolaValoreCatastaleTotale;
};

// Values that depend on rows of other tables: the commercial surface from the surface rows, a land property
// priced per parcel from its parcels, and the OMI, agricultural and cadastral reference totals. SUPERFICI and
// DATICATASTALI are left restricted to the last property handled.
class RicalcoloImmobili {
public:
    RicalcoloImmobili(const TabelleValutazione &tabelle, FinestraValutazione &finestra, CatenaValutazione &catena,
        RoutineRiferimento routine);

    // One property (nIdImmobile >= 1, nothing for an unknown id) or every one; with lSalva the window saves
    // and freezes first and unfreezes on every exit path. After every property the focused node of the tree is
    // opened again, which restores its ranges and pages.
    void RicalcolaImmobili(bool lSalva, qint64 nIdImmobile);
    // The current property priced per parcel: each parcel's value from its surface row, the total times the
    // global coefficient; with lCatena the chain then applies adjustments, share and rounding.
    void CalcolaValoreParticelleTerreno(bool lSalva, bool lCatena);
    // One surface row per parcel of the current land property, in the parcels' order; rows of parcels that
    // are gone are deleted. With lControlli both datasets' controls are disabled meanwhile.
    void AllineaSuperficiParticelle(bool lControlli);

private:
    void ricalcolaImmobile();

    const TabelleValutazione m_tabelle;
    FinestraValutazione &m_finestra;
    CatenaValutazione &m_catena;
    RoutineRiferimento m_routine;
    bool m_lRipristino = false;
};

// "Foglio 12, num. 345, sub. 3" of the current cadastral row, and with " (Piana)", its location: each part only
// when its field is not empty.
QString IdentificativoParticella(const ClientDataSet &datiCatastali);
QString DescrizioneParticella(const ClientDataSet &datiCatastali);

/*
 * Brings the computed values of a property up to date from the rows that depend on it: surface
 * rows, parcels and reference totals. A run goes property by property, and the helpers work on the
 * current row of IMMOBILI, so callees have to leave that cursor in place. For land the surface
 * rows are first aligned with the parcels, then summed into the commercial surface, then priced
 * per parcel where the property asks for it, and the reference routines come last. The ranges on
 * the parcel and surface tables are shared state that decides which rows a step reads, writes or
 * deletes.
 */
#include "ricalcoloimmobili.h"

#include "catenavalutazione.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "finestravalutazione.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/scopeguard.h"

#include <QSet>
#include <optional>

namespace {

// Trimmed, so a field holding only blanks counts as empty to the callers.
QString testo(const ClientDataSet &d, const char *nome)
{
    return TestoRichiesto(d, nome).trimmed();
}

// Equal bounds keep only the rows of one id. The range works on the dataset's active index, which
// therefore has to begin with the property id.
void restringi(ClientDataSet &d, qint64 nId)
{
    d.setRange({nId}, {nId});
}

// Saves and freezes the window when asked; unfreezes on every exit path.
class SalvataggioECongelamento {
public:
    SalvataggioECongelamento(FinestraValutazione &finestra, bool lSalva)
        : m_finestra(finestra)
    {
        if (!lSalva)
            return;
        m_finestra.SalvaTutto();
        m_finestra.CongelaTutto();
        // Stays false without lSalva, so a nested guard does not unfreeze a window that an outer
        // one froze. That happens when ricalcolaImmobile prices the parcels inside a run that
        // already holds the window.
        m_lCongelato = true;
    }
    ~SalvataggioECongelamento()
    {
        if (m_lCongelato)
            runReporting([this] { m_finestra.ScongelaTutto(); });
    }
    // A copy would unfreeze the window a second time when destroyed.
    SalvataggioECongelamento(const SalvataggioECongelamento &) = delete;
    SalvataggioECongelamento &operator=(const SalvataggioECongelamento &) = delete;

private:
    FinestraValutazione &m_finestra;
    bool m_lCongelato = false;
};

} // namespace

QString IdentificativoParticella(const ClientDataSet &d)
{
    QString t;
    if (const QString f = testo(d, "FOGLIO"); !f.isEmpty())
        t += QStringLiteral("Foglio ") + f;
    if (const QString m = testo(d, "MAPPALE"); !m.isEmpty())
        t += QStringLiteral(", num. ") + m;
    if (const QString s = testo(d, "SUB"); !s.isEmpty())
        t += QStringLiteral(", sub. ") + s;
    return t;
}

// AllineaSuperficiParticelle compares this text with the stored DESCRIZIONE, so changing its form
// makes the next alignment rewrite the existing surface rows.
QString DescrizioneParticella(const ClientDataSet &d)
{
    QString t = IdentificativoParticella(d);
    if (const QString u = testo(d, "UBICAZIONE"); !u.isEmpty())
        t += QStringLiteral(" (") + u + u')';
    return t;
}

// The window and the chain are held by reference and must outlive this object.
RicalcoloImmobili::RicalcoloImmobili(const TabelleValutazione &tabelle, FinestraValutazione &finestra,
    CatenaValutazione &catena, RoutineRiferimento routine)
    : m_tabelle(tabelle)
    , m_finestra(finestra)
    , m_catena(catena)
    , m_routine(std::move(routine))
{
}

// Any id below 1 means every property. The repeated request is turned away before the guard is
// built, so it neither saves nor freezes again.
void RicalcoloImmobili::RicalcolaImmobili(bool lSalva, qint64 nIdImmobile)
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    if (!immobili.isActive())
        return;
    // Opening the focused node again asks for this recomputation once more: everything was just recomputed.
    if (nIdImmobile < 1 && m_lRipristino)
        return;
    SalvataggioECongelamento salvataggio(m_finestra, lSalva);
    if (nIdImmobile >= 1) {
        // Locating also makes the property current, which ricalcolaImmobile relies on; an unknown
        // id changes no values.
        if (immobili.locate(QStringLiteral("IDUNICO"), {nIdImmobile}))
            ricalcolaImmobile();
        return;
    }
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        // Done for every type, because ricalcolaImmobile restricts the parcels only for type 2 and
        // the cadastral total receives no id to select them by.
        if (m_tabelle.ClientDataSetDATICATASTALI)
            restringi(
                *m_tabelle.ClientDataSetDATICATASTALI, immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
        ricalcolaImmobile();
    }
    // Raised only while the node is reopened, and lowered even if that throws. Locals are
    // destroyed in reverse order, so the flag falls before the window is unfrozen.
    m_lRipristino = true;
    const ScopeGuard fine([this] { m_lRipristino = false; });
    m_finestra.RiattivaNodoFocalizzato();
}

// Works on the current row of IMMOBILI. The reference routines run after SUPCOMM is posted, so
// they find the new surface in the row.
void RicalcoloImmobili::ricalcolaImmobile()
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    ClientDataSet &superfici = m_tabelle.ClientDataSetSUPERFICI;
    const qint64 nId = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    const int nTipo = int(immobili.fieldByName(QStringLiteral("TIPO")).asInteger());

    QString cCampo = QStringLiteral("SUPCOMM");
    if (nTipo == 2) {
        // Both ranges must be in place before the alignment, which deletes each visible surface
        // row whose parcel is not visible. With parcels restricted to property 7 and surfaces
        // unrestricted, it would delete the rows of property 8.
        restringi(superfici, nId);
        if (m_tabelle.ClientDataSetDATICATASTALI) {
            restringi(*m_tabelle.ClientDataSetDATICATASTALI, nId);
            AllineaSuperficiParticelle(false);
        }
        cCampo = immobili.fieldByName(QStringLiteral("USASUPREALI")).asBoolean() ? QStringLiteral("SUPREALE")
                                                                                 : QStringLiteral("SUPCATASTALE");
    }
    // Summed on a cursor of its own: the surfaces grid being typed in keeps its row and its open cell.
    ClientDataSet righe;
    righe.cloneCursor(superfici);
    restringi(righe, nId);
    long double nSomma = 0;
    for (righe.first(); !righe.eof(); righe.next())
        nSomma += righe.fieldByName(cCampo).asFloat();
    Field &supcomm = immobili.fieldByName(QStringLiteral("SUPCOMM"));
    const int nDecimali = supcomm.size();
    // Compared at the field's own decimals, so that noise does not mark the document as modified:
    // with 2 decimals, a sum of 85.301 against a stored 85.30 writes nothing.
    if (Arrotonda(double(nSomma), nDecimali) != Arrotonda(supcomm.asFloat(), nDecimali)) {
        InModifica(immobili);
        supcomm.setAsFloat(double(nSomma));
        immobili.post();
    }

    // Saving is left to the caller's guard, while the chain is requested so that the final value
    // follows the new total.
    if (immobili.fieldByName(QStringLiteral("VALOREUNISINGOLAPARTICELLA")).asBoolean())
        CalcolaValoreParticelleTerreno(false, true);
    if (nTipo == 1 && m_routine.CalcolaValoriOMIImmobile)
        m_routine.CalcolaValoriOMIImmobile(nId);
    else if (nTipo == 2 && m_routine.CalcolaValoreVAMTotale)
        m_routine.CalcolaValoreVAMTotale(nId);
    if (m_routine.CalcolaValoreCatastaleTotale)
        m_routine.CalcolaValoreCatastaleTotale();
}

// Walks the surface rows and looks up the parcel of each. Unit values 2.5 and 1.2 on surfaces 1000
// and 333.33 give 2500 and 399.996; the total adds 2500 and 400.00, and a coefficient of 0.9 makes
// 2610.
void RicalcoloImmobili::CalcolaValoreParticelleTerreno(bool lSalva, bool lCatena)
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    ClientDataSet *particelle = m_tabelle.ClientDataSetDATICATASTALI;
    if (!immobili.isActive() || immobili.isEmpty() || !particelle || !particelle->isActive())
        return;
    SalvataggioECongelamento salvataggio(m_finestra, lSalva);
    ClientDataSet &superfici = m_tabelle.ClientDataSetSUPERFICI;
    const qint64 nId = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    restringi(*particelle, nId);
    restringi(superfici, nId);
    const QString cCampo = immobili.fieldByName(QStringLiteral("USASUPREALI")).asBoolean()
        ? QStringLiteral("SUPREALE")
        : QStringLiteral("SUPCATASTALE");
    double nSomma = 0;
    for (superfici.first(); !superfici.eof(); superfici.next()) {
        const qint64 nParticella = superfici.fieldByName(QStringLiteral("IDPARTICELLA")).asLargeInt();
        // A row with no parcel, or with one outside the current range, adds nothing. A successful
        // locate also moves to the parcel whose fields are read and written below.
        if (nParticella == 0 || !particelle->locate(QStringLiteral("IDUNICO"), {nParticella}))
            continue;
        const double v = particelle->fieldByName(QStringLiteral("VALORESTIMATOUNITERRENO")).asFloat()
            * superfici.fieldByName(cCampo).asFloat();
        // Rounded to cents before adding, while the parcel itself receives the unrounded product.
        nSomma += Arrotonda(v, 2);
        Field &valore = particelle->fieldByName(QStringLiteral("VALORESTIMATOTOTTERRENO"));
        // The null test makes sure a parcel without a value gets one written even when the product
        // is 0.
        if (valore.isNull() || valore.asFloat() != v) {
            InModifica(*particelle);
            valore.setAsFloat(v);
            particelle->post();
        }
    }
    // Written without a comparison, unlike the parcels; when no row could be priced the total
    // becomes 0.
    InModifica(immobili);
    immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT"))
        .setAsFloat(immobili.fieldByName(QStringLiteral("COEFFGLOBALE")).asFloat() * nSomma);
    immobili.post();
    if (lCatena)
        m_catena.FieldVALOREUNICOEFFChange(immobili.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO")));
}

// Expects the caller to have restricted both tables to the same property. Obsolete rows go first,
// then each parcel updates its row or adds one. SUPREALE is not touched, so real surfaces already
// entered on surviving rows are kept.
void RicalcoloImmobili::AllineaSuperficiParticelle(bool lControlli)
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    ClientDataSet *particelle = m_tabelle.ClientDataSetDATICATASTALI;
    ClientDataSet &superfici = m_tabelle.ClientDataSetSUPERFICI;
    if (!immobili.isActive() || immobili.isEmpty() || !particelle || !particelle->isActive() || !superfici.isActive())
        return;
    const Bookmark posizione = particelle->bookmark();
    if (lControlli) {
        particelle->disableControls();
        superfici.disableControls();
    }
    // Positions are restored before the controls are enabled, so they show the final rows. The
    // surfaces return to their first row because the previous one may have been deleted.
    const ScopeGuard fine([&] {
        superfici.first();
        if (lControlli)
            superfici.enableControls();
        particelle->gotoBookmark(posizione);
        if (lControlli)
            particelle->enableControls();
    });

    QSet<qint64> ids;
    for (particelle->first(); !particelle->eof(); particelle->next())
        ids.insert(particelle->fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    superfici.first();
    while (!superfici.eof()) {
        // Removing a row brings the following one under the cursor, so advancing as well would
        // skip it. With no parcels in range, every surface row in range is removed.
        if (!ids.contains(superfici.fieldByName(QStringLiteral("IDPARTICELLA")).asLargeInt()))
            superfici.remove();
        else
            superfici.next();
    }

    // A new row belongs to the property whose parcels these are, whichever node has the focus.
    for (particelle->first(); !particelle->eof(); particelle->next()) {
        const qint64 nIdImmobile = particelle->fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt();
        const qint64 nParticella = particelle->fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        const QVariant ordine = particelle->fieldByName(QStringLiteral("ORDINE")).value();
        const QVariant superficie = particelle->fieldByName(QStringLiteral("SUPCAT")).value();
        const QString cDescrizione = DescrizioneParticella(*particelle);
        // The loop walks the parcels and looks up surfaces by parcel id, so appending or
        // reordering surface rows does not disturb it.
        if (superfici.locate(QStringLiteral("IDPARTICELLA"), {nParticella})) {
            // An unchanged row is not written: an unchanged document stays unmodified.
            if (superfici.fieldByName(QStringLiteral("ORDINE")).value() == ordine
                && superfici.fieldByName(QStringLiteral("SUPCATASTALE")).value() == superficie
                && superfici.fieldByName(QStringLiteral("DESCRIZIONE")).asString() == cDescrizione)
                continue;
            superfici.edit();
        } else {
            superfici.append();
            // Both keys are set, or the row would belong to no property and later runs would not
            // find it for this parcel.
            superfici.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
            superfici.fieldByName(QStringLiteral("IDPARTICELLA")).setAsInteger(nParticella);
        }
        superfici.fieldByName(QStringLiteral("ORDINE")).setValue(ordine);
        superfici.fieldByName(QStringLiteral("SUPCATASTALE")).setValue(superficie);
        superfici.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
        superfici.post();
    }
}

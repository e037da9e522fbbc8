/*
 * Keeps a two-level list in one table, where categories have PADRE 0 and coefficients carry their
 * category's IDUNICO in PADRE, and lets it be edited or picked from. Carica comes first, since it
 * loads the rows and sets the index whose order OrdineAlbero relies on. Editing acts on the
 * current row of ClientDataSetCOEFF, while lookups and picking go through cloned cursors and leave
 * that row current. A pick runs from PreparaScelta through Scegli, which keeps SELEZIONE and
 * nSelected in step, to Conferma, which copies the picks into another table.
 */
#include "coefficientidifferenziazione.h"

#include "common/dataset_routines.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "common/testicampo.h"

namespace {

} // namespace

ArchivioCoefficienti::ArchivioCoefficienti(const QString &cFile)
    : m_cFile(cFile)
{
}

void ArchivioCoefficienti::Carica()
{
    ClientDataSet &t = ClientDataSetCOEFF;
    t.loadFromFile(m_cFile);
    // IDUNICO closes the key so that two rows with equal PADRE and ORDINE still differ, as a
    // unique index requires.
    t.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("PADRE;ORDINE;IDUNICO"),
        IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    t.setIndexName(QStringLiteral("PrimaryIndex"));
    t.setLogChanges(false);
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.field(i).dataType() == ftBCD)
            t.field(i).setOnGetText(TestoCampoPercentuale);
    t.first();
}

// Moves the archive's own cursor, unlike the cloned lookups; false when no row has the id.
bool ArchivioCoefficienti::vai(qint64 nId)
{
    return ClientDataSetCOEFF.locate(QStringLiteral("IDUNICO"), {nId});
}

QList<qint64> ArchivioCoefficienti::OrdineAlbero()
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    QList<qint64> categorie, ordine;
    QMultiHash<qint64, qint64> figli;
    for (righe.first(); !righe.eof(); righe.next()) {
        // A row whose PADRE matches no category is gathered in figli but never emitted, so Scelti
        // does not see it either.
        const qint64 padre = InteroRichiesto(righe, "PADRE");
        if (padre <= 0)
            categorie << InteroRichiesto(righe, "IDUNICO");
        else
            figli.insert(padre, InteroRichiesto(righe, "IDUNICO"));
    }
    // Rows come in PADRE;ORDINE order: each category's children are in their order already.
    for (qint64 c : std::as_const(categorie)) {
        ordine << c;
        // QMultiHash gives the values of a key latest insertion first: children inserted as 5, 8,
        // 9 come back as 9, 8, 5, and the reversal restores 5, 8, 9.
        QList<qint64> suoi = figli.values(c);
        std::reverse(suoi.begin(), suoi.end());
        ordine << suoi;
    }
    return ordine;
}

bool ArchivioCoefficienti::Categoria(qint64 nId)
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    return righe.locate(QStringLiteral("IDUNICO"), {nId}) && InteroRichiesto(righe, "PADRE") <= 0;
}

void ArchivioCoefficienti::appendi(qint64 nPadre, const QString &cDescrizione)
{
    ClientDataSet &t = ClientDataSetCOEFF;
    PostSeInModifica(t);
    t.append();
    t.fieldByName(QStringLiteral("PADRE")).setAsInteger(nPadre);
    t.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
    t.post();
    // The id is read once the row is posted, so ORDINE needs a second edit. Row 42 gets ORDINE 42
    // and sorts after its siblings as long as theirs are lower.
    const qint64 id = InteroRichiesto(t, "IDUNICO");
    t.edit();
    t.fieldByName(QStringLiteral("ORDINE")).setAsInteger(id);
    t.post();
    vai(id);
}

void ArchivioCoefficienti::AppendiCategoria()
{
    appendi(0, QStringLiteral("NUOVA CATEGORIA"));
}

void ArchivioCoefficienti::AppendiCoefficiente()
{
    ClientDataSet &t = ClientDataSetCOEFF;
    PostSeInModifica(t);
    if (t.isEmpty()) {
        AppendiCategoria();
        return;
    }
    // With category 7 current the new row gets PADRE 7; with coefficient 12 of category 7 current
    // it gets 7 as well and becomes a sibling of 12.
    const qint64 padre = InteroRichiesto(t, "PADRE") <= 0 ? InteroRichiesto(t, "IDUNICO") : InteroRichiesto(t, "PADRE");
    appendi(padre, QStringLiteral("Nuovo coefficiente"));
}

bool ArchivioCoefficienti::PuoEliminare() const
{
    const ClientDataSet &t = ClientDataSetCOEFF;
    if (t.isEmpty())
        return false;
    if (InteroRichiesto(t, "PADRE") > 0)
        return true;
    ClientDataSet righe;
    // The search for children runs on a clone, because locating in the archive itself would move
    // the current row, which is the one EliminaCorrente removes.
    righe.cloneCursor(const_cast<ClientDataSet &>(t));
    return !righe.locate(QStringLiteral("PADRE"), {InteroRichiesto(t, "IDUNICO")});
}

void ArchivioCoefficienti::EliminaCorrente()
{
    if (!PuoEliminare())
        return;
    ClientDataSetCOEFF.remove();
}

void ArchivioCoefficienti::Sposta(bool lSu)
{
    ClientDataSet &t = ClientDataSetCOEFF;
    if (t.isEmpty())
        return;
    // Passing PADRE as the group keeps a coefficient inside its category and lets categories
    // change places only among themselves.
    SpostaRecord(t, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QStringLiteral("PADRE"),
        InteroRichiesto(t, "PADRE"));
}

void ArchivioCoefficienti::Salva()
{
    PostSeInModifica(ClientDataSetCOEFF);
    ClientDataSetCOEFF.saveToFile(m_cFile, PacketFormat::Binary);
}

void ArchivioCoefficienti::PreparaScelta()
{
    ClientDataSet &t = ClientDataSetCOEFF;
    DisableControlsGuard fermi(t);
    ClientDataSet righe;
    righe.cloneCursor(t);
    for (righe.first(); !righe.eof(); righe.next()) {
        righe.edit();
        // Every row is rewritten, so marks loaded with the file or left by an earlier pick are
        // gone before nSelected restarts from 0.
        righe.fieldByName(QStringLiteral("SELEZIONE")).setAsInteger(InteroRichiesto(righe, "PADRE") <= 0 ? -1 : 0);
        righe.post();
    }
    nSelected = 0;
}

bool ArchivioCoefficienti::Scelto(qint64 nId)
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    return righe.locate(QStringLiteral("IDUNICO"), {nId}) && InteroRichiesto(righe, "SELEZIONE") == 1;
}

void ArchivioCoefficienti::Scegli(qint64 nId, bool lMultipla)
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    if (!righe.locate(QStringLiteral("IDUNICO"), {nId}) || InteroRichiesto(righe, "PADRE") <= 0)
        return;
    const bool lScelto = InteroRichiesto(righe, "SELEZIONE") == 1;
    if (!lMultipla && !lScelto) {
        // Scelti builds its whole list before the loop starts, so clearing marks here does not
        // disturb the iteration.
        for (qint64 altro : Scelti()) {
            if (righe.locate(QStringLiteral("IDUNICO"), {altro})) {
                righe.edit();
                righe.fieldByName(QStringLiteral("SELEZIONE")).setAsInteger(0);
                righe.post();
            }
        }
        nSelected = 0;
        // Clearing the other choices moved the clone, so it returns to the row that is about to be
        // toggled.
        righe.locate(QStringLiteral("IDUNICO"), {nId});
    }
    righe.edit();
    righe.fieldByName(QStringLiteral("SELEZIONE")).setAsInteger(lScelto ? 0 : 1);
    righe.post();
    // With single pick, moving the choice takes the count from 1 to 0 and back to 1; clicking the
    // chosen row again leaves 0.
    nSelected += lScelto ? -1 : 1;
}

// The picks come out in tree order, not in the order they were clicked, and Conferma appends them
// in that order.
QList<qint64> ArchivioCoefficienti::Scelti()
{
    QList<qint64> scelti;
    for (qint64 id : OrdineAlbero())
        if (Scelto(id))
            scelti << id;
    return scelti;
}

QString ArchivioCoefficienti::DescrizioneScelta(qint64 nId)
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    if (!righe.locate(QStringLiteral("IDUNICO"), {nId}))
        return {};
    // Text and PADRE are read before the next locate, which moves the clone from the coefficient
    // to its category.
    const QString testo = righe.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    const qint64 padre = InteroRichiesto(righe, "PADRE");
    const QString categoria = padre > 0 && righe.locate(QStringLiteral("IDUNICO"), {padre})
        ? righe.fieldByName(QStringLiteral("DESCRIZIONE")).asString()
        : QString();
    return categoria + QStringLiteral(" - ") + testo;
}

// A missing row gives 0, the same as a stored 0.
double ArchivioCoefficienti::Valore(qint64 nId)
{
    ClientDataSet righe;
    righe.cloneCursor(ClientDataSetCOEFF);
    return righe.locate(QStringLiteral("IDUNICO"), {nId}) ? righe.fieldByName(QStringLiteral("COEFFICIENTE")).asFloat()
                                                          : 0;
}

void ArchivioCoefficienti::Conferma(ClientDataSet &coefficienti, bool lMultipla)
{
    DisableControlsGuard fermi(coefficienti);
    for (qint64 id : Scelti()) {
        PostSeInModifica(coefficienti);
        // Single pick overwrites the property's current row and adds one only when the table is
        // empty. Without any pick the loop does not run and nothing changes.
        if (lMultipla || coefficienti.isEmpty())
            coefficienti.append();
        else
            coefficienti.edit();
        Field &descrizione = coefficienti.fieldByName(QStringLiteral("DESCRIZIONE"));
        const QString testo = DescrizioneScelta(id);
        // A size of 0 means no length limit; with a size of 50 only the first 50 characters are
        // kept.
        descrizione.setAsString(descrizione.size() > 0 ? testo.left(descrizione.size()) : testo);
        coefficienti.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(Valore(id));
        coefficienti.post();
    }
}

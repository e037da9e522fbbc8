/*
 * Keeps the progress statements of a property and the items under each, in two tables linked by
 * the item's PADRE, which holds the IDUNICO of its statement. Scrolling the statements ranges the
 * items again, and a change to an item's contract or percentage recomputes its amount. Carica
 * opens both tables and must come first. Moving to another statement or adding one first posts
 * what is pending and brings the current statement's amount in line with its items. Conferma does
 * the same for the last statement, drops the blank items, writes both files and returns the total.
 */
#include "statiavanzamento.h"

#include "common/dataset_routines.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testicampo.h"
#include "store/creatabelle.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString cIndicePrimario = QStringLiteral("PrimaryIndex");

// An item is blank only when the description is empty and all three figures are 0. IDCOSTO is not
// looked at, so a link to a cost does not keep an item alive.
bool vuota(const ClientDataSet &voci)
{
    return voci.fieldByName(QStringLiteral("DESCRIZIONE")).asString().isEmpty()
        && NumeroRichiesto(voci, "CONTRATTO") == 0 && NumeroRichiesto(voci, "PERCENTUALE") == 0
        && NumeroRichiesto(voci, "IMPORTO") == 0;
}

} // namespace

double TotaleSAL(const ClientDataSet &s)
{
    if (!s.isActive() || s.isEmpty())
        return 0;
    // UTILI is the one figure taken off: 1000 + 100 + 50 - 30 = 1120.
    return NumeroRichiesto(s, "IMPORTO") + NumeroRichiesto(s, "SPESETECNICHE") + NumeroRichiesto(s, "ONERICOMUNALI")
        - NumeroRichiesto(s, "UTILI");
}

StatiAvanzamento::StatiAvanzamento(const QString &cArchivioPath, qint64 nIdImmobile)
    : nIDImmobile(nIdImmobile)
    , m_cArchivioPath(cArchivioPath)
    , m_scorrimento(ClientDataSetSALELENCO.afterScroll(), [this](ClientDataSet &) { rangeVoci(); })
    , m_primaInserimento(ClientDataSetSALVOCI.beforeInsert(),
          [this](ClientDataSet &voci) {
              // 0 means that no place was chosen, and the new item goes after the current one:
              // ORDINE 4 gives 5. This is worked out before the insert, while the current record
              // is still the old one.
              if (nOrdine == 0)
                  nOrdine = voci.isEmpty() ? 1 : InteroRichiesto(voci, "ORDINE") + 1;
          })
    , m_dopoInserimento(ClientDataSetSALVOCI.afterInsert(), [this](ClientDataSet &voci) {
        // Gives the new item its place and its parent, then clears nOrdine so that the next insert
        // works out its own.
        voci.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
        voci.fieldByName(QStringLiteral("PADRE"))
            .setAsInteger(ClientDataSetSALELENCO.isEmpty() ? 0 : InteroRichiesto(ClientDataSetSALELENCO, "IDUNICO"));
        nOrdine = 0;
    })
{
}

QString StatiAvanzamento::percorso(const char *cFile) const
{
    return QDir(m_cArchivioPath).filePath(QLatin1String(cFile));
}

void StatiAvanzamento::carica(ClientDataSet &tabella, const char *cFile, const QString &cIndice, bool lStati)
{
    const QString cPercorso = percorso(cFile);
    if (!m_cArchivioPath.isEmpty() && QFileInfo::exists(cPercorso)) {
        tabella.loadFromFile(cPercorso);
    } else {
        tabella.close();
        if (lStati)
            CreaTabellaSalElenco(&tabella, QString());
        else
            CreaTabellaSalVoci(&tabella, QString());
    }
    // The first field of each key is the one its table is ranged on, PADRE for the items and
    // IDIMMOBILE for the statements.
    tabella.addIndex(cIndicePrimario, cIndice, IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    tabella.setIndexName(cIndicePrimario);
    tabella.setLogChanges(false);
    for (int i = 0; i < tabella.fieldCount(); ++i) {
        Field &f = tabella.field(i);
        if (f.dataType() == ftBCD)
            f.setOnGetText(TestoCampoNumero);
    }
}

// The result is the last statement's total, with the items summed afresh instead of read from
// IMPORTO. It is 0 when there is no statement or when the first has just been created, since items
// copied from the costs have no percentage yet.
double StatiAvanzamento::Carica(
    bool lNuovo, const QDate &dOggi, const std::function<bool()> &prelievo, ClientDataSet *costApproach)
{
    // The items are opened before the statements, because scrolling the statements ranges the
    // items.
    carica(ClientDataSetSALVOCI, "SALVOCI.XML", QStringLiteral("PADRE;ORDINE;IDUNICO"), false);
    m_legami.Lega(ClientDataSetSALVOCI, {QStringLiteral("CONTRATTO"), QStringLiteral("PERCENTUALE")},
        [this](Field &f) { ImportoVoce(f); });
    carica(ClientDataSetSALELENCO, "SALELENCO.XML", QStringLiteral("IDIMMOBILE;NUMEROSAL;IDUNICO"), true);
    ClientDataSetSALELENCO.setRange({nIDImmobile}, {nIDImmobile});
    if (ClientDataSetSALELENCO.isEmpty() && lNuovo) {
        primoSAL(dOggi);
        // prelievo is called last, only when there is an open cost table to copy from.
        if (prelievo && costApproach && costApproach->isActive() && prelievo()) {
            ClientDataSet costi;
            // The clone gets its own index and range, so the caller's view of the costs is left
            // alone. Only this property's costs with TIPO 1 are copied.
            costi.cloneCursor(*costApproach);
            costi.cancelRange();
            costi.setFiltered(false);
            costi.setIndexFieldNames(QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"));
            costi.setRange({nIDImmobile, 1}, {nIDImmobile, 1});
            for (costi.first(); !costi.eof(); costi.next()) {
                ClientDataSetSALVOCI.append();
                // The link that AggiornaImporti follows later to refresh the item from its cost.
                ClientDataSetSALVOCI.fieldByName(QStringLiteral("IDCOSTO"))
                    .setAsInteger(InteroRichiesto(costi, "IDUNICO"));
                ClientDataSetSALVOCI.fieldByName(QStringLiteral("DESCRIZIONE"))
                    .setAsString(costi.fieldByName(QStringLiteral("DESCRIZIONE")).asString().left(100));
                ClientDataSetSALVOCI.fieldByName(QStringLiteral("CONTRATTO"))
                    .setAsFloat(NumeroRichiesto(costi, "PARZIALE"));
                ClientDataSetSALVOCI.post();
            }
            ClientDataSetSALVOCI.first();
        }
        return 0;
    }
    if (ClientDataSetSALELENCO.isEmpty())
        return 0;
    // NUMEROSAL follows IDIMMOBILE in the index, so the last record is the statement with the
    // highest number.
    ClientDataSetSALELENCO.last();
    rangeVoci();
    return NumeroRichiesto(ClientDataSetSALELENCO, "ONERICOMUNALI")
        + NumeroRichiesto(ClientDataSetSALELENCO, "SPESETECNICHE") - NumeroRichiesto(ClientDataSetSALELENCO, "UTILI")
        + ImportoVoci();
}

void StatiAvanzamento::primoSAL(const QDate &dOggi)
{
    ClientDataSet &s = ClientDataSetSALELENCO;
    s.append();
    s.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    s.fieldByName(QStringLiteral("DATASAL")).setAsDate(dOggi);
    s.fieldByName(QStringLiteral("NUMEROSAL")).setAsInteger(1);
    // Posted before the items are ranged, since the range is taken from this record's IDUNICO.
    s.post();
    rangeVoci();
}

void StatiAvanzamento::rangeVoci()
{
    if (!ClientDataSetSALVOCI.isActive())
        return;
    // Without a statement the range goes on -1, not on the 0 that the insert handler writes as
    // parent in that case.
    const qint64 padre = ClientDataSetSALELENCO.isActive() && !ClientDataSetSALELENCO.isEmpty()
        ? InteroRichiesto(ClientDataSetSALELENCO, "IDUNICO")
        : -1;
    // Posted while the item is still in view, before the range changes under it.
    PostSeInModifica(ClientDataSetSALVOCI);
    ClientDataSetSALVOCI.setRange({padre}, {padre});
}

int StatiAvanzamento::NumeroSAL() const
{
    return ClientDataSetSALELENCO.isActive() ? ClientDataSetSALELENCO.recordCount() : 0;
}

int StatiAvanzamento::NumeroCorrente() const
{
    return NumeroSAL() > 0 ? int(InteroRichiesto(ClientDataSetSALELENCO, "NUMEROSAL")) : 0;
}

double StatiAvanzamento::ImportoVoci() const
{
    ClientDataSet voci;
    // Summing on a clone leaves the cursor and the open edit of the shown items where they are.
    voci.cloneCursor(const_cast<ClientDataSet &>(ClientDataSetSALVOCI));
    double somma = 0;
    const qint64 padre = NumeroSAL() > 0 ? InteroRichiesto(ClientDataSetSALELENCO, "IDUNICO") : -1;
    voci.setRange({padre}, {padre});
    for (voci.first(); !voci.eof(); voci.next())
        somma += NumeroRichiesto(voci, "IMPORTO");
    // The item being edited counts with what it holds now.
    if (ClientDataSetSALVOCI.state() != DataSetState::Browse
        && InteroRichiesto(ClientDataSetSALVOCI, "PADRE") == padre) {
        ClientDataSet stored;
        stored.cloneCursor(const_cast<ClientDataSet &>(ClientDataSetSALVOCI));
        const qint64 id = InteroRichiesto(ClientDataSetSALVOCI, "IDUNICO");
        const double prima = stored.locate(QStringLiteral("IDUNICO"), {id}) ? NumeroRichiesto(stored, "IMPORTO") : 0;
        // The loop has already counted the stored amount, so only the difference is added: 300
        // stored and 350 in the edit adds 50. An item not stored yet is not found, prima is 0 and
        // its whole amount counts.
        somma += NumeroRichiesto(ClientDataSetSALVOCI, "IMPORTO") - prima;
    }
    return somma;
}

double StatiAvanzamento::TotaleCorrente() const
{
    return TotaleSAL(ClientDataSetSALELENCO);
}

void StatiAvanzamento::AllineaImporto()
{
    ClientDataSet &s = ClientDataSetSALELENCO;
    if (NumeroSAL() == 0)
        return;
    const double a = ImportoVoci();
    // Compared at two decimals, so that a floating point residue such as 1000.0004 against 1000
    // does not open an edit. A changed amount is left unposted, and the callers here post it.
    if (Arrotonda(a, 2) != Arrotonda(NumeroRichiesto(s, "IMPORTO"), 2)) {
        if (s.state() == DataSetState::Browse)
            s.edit();
        s.fieldByName(QStringLiteral("IMPORTO")).setAsFloat(a);
    }
}

void StatiAvanzamento::VaiAlSAL(int nNumero)
{
    // The statement left keeps its items' amount.
    PostSeInModifica(ClientDataSetSALVOCI);
    // Has to run before the locate, because it works on the current statement.
    AllineaImporto();
    PostSeInModifica(ClientDataSetSALELENCO);
    ClientDataSetSALELENCO.locate(QStringLiteral("NUMEROSAL"), {nNumero});
    rangeVoci();
}

void StatiAvanzamento::NuovoSAL(const QDate &dOggi)
{
    ClientDataSet &s = ClientDataSetSALELENCO;
    PostSeInModifica(ClientDataSetSALVOCI);
    AllineaImporto();
    PostSeInModifica(s);
    // Numbering by count holds as long as the numbers run from 1 without gaps, which is why
    // EliminaUltimo removes only the last statement.
    const int nPrecedenti = NumeroSAL();
    if (nPrecedenti == 0) {
        primoSAL(dOggi);
        return;
    }
    s.last();
    // Read before the append, after which s stands on the new, empty record.
    const double spese = NumeroRichiesto(s, "SPESETECNICHE"), oneri = NumeroRichiesto(s, "ONERICOMUNALI"),
                 utili = NumeroRichiesto(s, "UTILI");
    const qint64 precedente = InteroRichiesto(s, "IDUNICO");
    ClientDataSet voci;
    voci.cloneCursor(ClientDataSetSALVOCI);
    voci.setRange({precedente}, {precedente});
    s.append();
    s.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    s.fieldByName(QStringLiteral("DATASAL")).setAsDate(dOggi);
    s.fieldByName(QStringLiteral("NUMEROSAL")).setAsInteger(nPrecedenti + 1);
    s.fieldByName(QStringLiteral("SPESETECNICHE")).setAsFloat(spese);
    s.fieldByName(QStringLiteral("ONERICOMUNALI")).setAsFloat(oneri);
    s.fieldByName(QStringLiteral("UTILI")).setAsFloat(utili);
    s.post();
    const qint64 nuovo = InteroRichiesto(s, "IDUNICO");
    // The items to copy are listed before any is added, so the walk cannot run into the copies,
    // which go into the same table.
    QList<Bookmark> copiare;
    for (voci.first(); !voci.eof(); voci.next())
        copiare << voci.bookmark();
    {
        // Detached so that copying the two fields does not start ImportoVoce, which works on the
        // shown items and not on the copy.
        GestoriStaccati staccati(m_legami,
            {&ClientDataSetSALVOCI.fieldByName(QStringLiteral("CONTRATTO")),
                &ClientDataSetSALVOCI.fieldByName(QStringLiteral("PERCENTUALE"))});
        ClientDataSet destinazione;
        destinazione.cloneCursor(ClientDataSetSALVOCI);
        // The copies belong to another parent, outside the range inherited from the shown items.
        destinazione.cancelRange();
        for (const Bookmark &b : std::as_const(copiare)) {
            if (!voci.gotoBookmark(b))
                continue;
            CopiaCampiRecord(voci, destinazione, true, false);
            // Written after the copy, so the new parent replaces the old one.
            destinazione.fieldByName(QStringLiteral("PADRE")).setAsInteger(nuovo);
            destinazione.post();
        }
    }
    s.locate(QStringLiteral("IDUNICO"), {nuovo});
    rangeVoci();
}

bool StatiAvanzamento::EliminaUltimo()
{
    ClientDataSet &s = ClientDataSetSALELENCO;
    // With numbers running from 1, only the last statement's number equals the count: on number 2
    // of 3 nothing is deleted.
    if (NumeroSAL() == 0 || NumeroCorrente() != NumeroSAL())
        return false;
    PostSeInModifica(ClientDataSetSALVOCI);
    // Open changes to the statement are dropped, as the record is about to go.
    if (s.state() != DataSetState::Browse)
        s.cancel();
    rangeVoci();
    // The items go before their statement, while its IDUNICO still ranges them; otherwise they
    // would be left without a parent. Each removal shortens the range, so the loop restarts from
    // the first.
    while (!ClientDataSetSALVOCI.isEmpty()) {
        ClientDataSetSALVOCI.first();
        ClientDataSetSALVOCI.remove();
    }
    s.remove();
    if (NumeroSAL() > 0) {
        s.last();
        rangeVoci();
    } else {
        salva();
    }
    return true;
}

void StatiAvanzamento::AggiornaImporti(ClientDataSet &costApproach)
{
    PostSeInModifica(ClientDataSetSALVOCI);
    ClientDataSet costi;
    costi.cloneCursor(costApproach);
    costi.cancelRange();
    costi.setFiltered(false);
    ClientDataSet stati;
    stati.cloneCursor(ClientDataSetSALELENCO);
    for (stati.first(); !stati.eof(); stati.next()) {
        const qint64 padre = InteroRichiesto(stati, "IDUNICO");
        ClientDataSet voci;
        voci.cloneCursor(ClientDataSetSALVOCI);
        voci.setRange({padre}, {padre});
        for (voci.first(); !voci.eof(); voci.next()) {
            const qint64 costo = InteroRichiesto(voci, "IDCOSTO");
            // Items with no linked cost, or whose cost no longer exists, keep their figures.
            if (costo <= 0 || !costi.locate(QStringLiteral("IDUNICO"), {costo}))
                continue;
            // None of the fields written here belongs to the index key, so the walk keeps its
            // order.
            voci.edit();
            voci.fieldByName(QStringLiteral("DESCRIZIONE"))
                .setAsString(costi.fieldByName(QStringLiteral("DESCRIZIONE")).asString().left(100));
            voci.fieldByName(QStringLiteral("CONTRATTO")).setAsFloat(NumeroRichiesto(costi, "PARZIALE"));
            // The same formula as ImportoVoce: 40 percent of 5000 gives 2000.
            voci.fieldByName(QStringLiteral("IMPORTO"))
                .setAsFloat(NumeroRichiesto(voci, "PERCENTUALE") * NumeroRichiesto(voci, "CONTRATTO") / 100);
            voci.post();
        }
    }
}

void StatiAvanzamento::Appendi()
{
    PostSeInModifica(ClientDataSetSALVOCI);
    // The insert handler numbers from the current item, so the cursor must be on the last one for
    // the new item to end up at the bottom.
    ClientDataSetSALVOCI.last();
    ClientDataSetSALVOCI.append();
    ClientDataSetSALVOCI.post();
}

void StatiAvanzamento::Inserisci()
{
    ClientDataSet &voci = ClientDataSetSALVOCI;
    PostSeInModifica(voci);
    if (voci.isEmpty()) {
        Appendi();
        return;
    }
    // Takes the current item's place: with ORDINE 3 the new item gets 3. The value is read before
    // the shift, and the insert handler keeps it because it is not 0. The append then shows in the
    // right position through the index.
    nOrdine = InteroRichiesto(voci, "ORDINE");
    SpostaOrdine(voci, QStringLiteral("ORDINE"), 1);
    voci.append();
    voci.post();
}

void StatiAvanzamento::ImportoVoce(Field &)
{
    ClientDataSet &voci = ClientDataSetSALVOCI;
    // Both fields lead here, whichever changed, and neither can call back while the amount is
    // written.
    GestoriStaccati staccati(
        m_legami, {&voci.fieldByName(QStringLiteral("CONTRATTO")), &voci.fieldByName(QStringLiteral("PERCENTUALE"))});
    if (voci.state() == DataSetState::Browse)
        voci.edit();
    voci.fieldByName(QStringLiteral("IMPORTO"))
        .setAsFloat(NumeroRichiesto(voci, "PERCENTUALE") * NumeroRichiesto(voci, "CONTRATTO") / 100);
}

void StatiAvanzamento::salva()
{
    if (m_cArchivioPath.isEmpty())
        return;
    ClientDataSet voci, stati;
    // Clones without a range write the rows of every property and leave the shown tables ranged.
    voci.cloneCursor(ClientDataSetSALVOCI);
    stati.cloneCursor(ClientDataSetSALELENCO);
    voci.cancelRange();
    stati.cancelRange();
    // The format is binary despite the .XML name.
    voci.saveToFile(percorso("SALVOCI.XML"), PacketFormat::Binary);
    stati.saveToFile(percorso("SALELENCO.XML"), PacketFormat::Binary);
}

double StatiAvanzamento::Conferma()
{
    ClientDataSet &voci = ClientDataSetSALVOCI;
    PostSeInModifica(voci);
    // The last statement's amount follows its items, whichever statement is shown.
    PostSeInModifica(ClientDataSetSALELENCO);
    // The returned total is the last statement's, so that one is made current and aligned before
    // saving.
    if (NumeroSAL() > 0) {
        ClientDataSetSALELENCO.last();
        rangeVoci();
        AllineaImporto();
        PostSeInModifica(ClientDataSetSALELENCO);
    }
    {
        DisableControlsGuard fermi(voci);
        ClientDataSet tutte;
        tutte.cloneCursor(voci);
        // Without the range the cleaning covers the items of all statements, not just the last
        // one's. Blank items have an amount of 0, so the amount aligned above still holds.
        tutte.cancelRange();
        tutte.first();
        while (!tutte.eof()) {
            if (vuota(tutte))
                tutte.remove();
            else
                tutte.next();
        }
    }
    salva();
    ClientDataSet ultimo;
    ultimo.cloneCursor(ClientDataSetSALELENCO);
    if (ultimo.isEmpty())
        return 0;
    ultimo.last();
    return TotaleSAL(ultimo);
}

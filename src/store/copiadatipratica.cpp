/*
 * Copies chosen parts of another document's folder into the open one, giving the copied rows new
 * ids and rewriting the references between them. The source tables are all loaded first, so an
 * unreadable one stops the copy before the target changes. Lots come before properties, and
 * properties before the tables and files that hang on them, because each stage looks up the
 * old-to-new id maps filled by the earlier ones. An exception during the writing undoes the work
 * through RipristinoPratica and goes on to the caller.
 */
#include "store/copiadatipratica.h"

#include "common/dataset_routines.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/ripristinopratica.h"
#include "store/stabili.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString cId = QStringLiteral("IDUNICO");
const QString cImmobile = QStringLiteral("IDIMMOBILE");
constexpr int nMetodoStimaLibera = 16;

// Rows may share a box: ticking COEFFICIENTI copies both COEFFICIENTI and MCA, and
// GIUDIZICONFORMITA brings ONERIREGOLARIZZAZIONE along.
struct Sezione {
    const char *box; // the check box's table
    DocTable tabella;
    const char *codice; // attachment code, empty without files
};

// In the order of the copy; the comparables follow the coefficients, the charges the judgements.
const Sezione sezioni[] = {
    {"SUPERFICI", DocTable::SUPERFICI, ""},
    {"COEFFICIENTI", DocTable::COEFFICIENTI, ""},
    {"COEFFICIENTI", DocTable::MCA, ""},
    {"ATTI", DocTable::ATTI, "$ATT$"},
    {"IPOCATASTALE", DocTable::IPOCATASTALE, "$IPO$"},
    {"URBANISTICA", DocTable::URBANISTICA, "$URB$"},
    {"VINCOLI", DocTable::VINCOLI, ""},
    {"SERVITU", DocTable::SERVITU, ""},
    {"CERTIFICAZIONI", DocTable::CERTIFICAZIONI, "$CER$"},
    {"SOPRALLUOGHI", DocTable::SOPRALLUOGHI, "$SPL$"},
    {"DOCFOTO", DocTable::DOCFOTO, "$DOC$"},
    {"ALTRO", DocTable::ALTRO, "$ALT$"},
    {"STATOPOSSESSO", DocTable::STATOPOSSESSO, "$STA$"},
    {"FORMALITA", DocTable::FORMALITA, "$FOR$"},
    {"GIUDIZICONFORMITA", DocTable::GIUDIZICONFORMITA, "$GIU$"},
    {"GIUDIZICONFORMITA", DocTable::ONERIREGOLARIZZAZIONE, ""},
    {"SPESE", DocTable::SPESE, "$SPE$"},
};

QString nomeTabella(DocTable t)
{
    return QString::fromLatin1(layoutOf(t).name);
}

using Tabella = std::unique_ptr<ClientDataSet>;

// A table of the other document; a missing file gives nullptr unless it is needed, a damaged one throws.
Tabella leggi(const QString &cCartella, DocTable t, bool lNecessaria)
{
    const QString cFile = QDir(cCartella).filePath(QString::fromLatin1(layoutOf(t).fileName));
    if (!QFile::exists(cFile)) {
        if (!lNecessaria)
            return nullptr;
        throw ValtorError(QStringLiteral("Nella pratica di riferimento manca la tabella \"%1\": nessun dato è stato "
                                         "copiato.")
                              .arg(nomeTabella(t)));
    }
    auto ds = std::make_unique<ClientDataSet>();
    try {
        ds->loadFromFile(cFile);
    } catch (const std::exception &e) {
        // The engine's error is rethrown with the table's name. The promise that nothing was
        // copied holds because leggi is called only from leggiTutto, ahead of the first write.
        throw ValtorError(QStringLiteral("La tabella \"%1\" della pratica di riferimento non è leggibile (%2): "
                                         "nessun dato è stato copiato.")
                              .arg(nomeTabella(t), QString::fromUtf8(e.what())));
    }
    return ds;
}

// Fields the table lacks are skipped. The row must already be in edit or append state, and posting
// is left to the caller.
void svuotaCampi(ClientDataSet &t, std::initializer_list<const char *> campi)
{
    for (const char *c : campi) {
        if (Field *f = t.findField(QString::fromLatin1(c)))
            f->clear();
    }
}

qint64 id(const ClientDataSet &t)
{
    return t.fieldByName(cId).asLargeInt();
}

// One run of the copy: leggiTutto, then esegui, once each, since the id maps only grow. The
// document and the options are held by reference and must outlive the object.
class Copia {
public:
    Copia(
        DocumentoPratica &d, const QString &cSorgente, const OpzioniCopiaPratica &o, const std::function<void()> &passo)
        : d(d)
        , m_cSorgente(cSorgente)
        , o(o)
        , m_passo(passo)
        , m_lEsecuzione(d.lPraticaEsecuzioneImmobiliare)
    {
    }

    void leggiTutto();
    void esegui(RipristinoPratica &r);

private:
    bool spuntata(const char *box) const { return o.sezioni.contains(QString::fromLatin1(box)); }
    void avanza()
    {
        if (m_passo)
            m_passo();
    }
    // Gives nullptr both for a table never asked for and for an optional one whose file is absent.
    // Callers dereference without a test only the tables leggiTutto loads as necessary under the
    // same option.
    ClientDataSet *sorgente(DocTable t) const
    {
        const auto it = m_tabelle.find(t);
        return it == m_tabelle.end() ? nullptr : it->second.get();
    }
    // Appends a copy of the source's current row through the cursor; the caller posts.
    static void aggiungiCopia(ClientDataSet &da, ClientDataSet &a) { CopiaCampiRecord(da, a, true, false); }

    void datiGenerali();
    void consulente();
    void soggetti(RipristinoPratica &r);
    void testo();
    void immobili(RipristinoPratica &r);
    void stabili();
    void tabelleValori();
    void stimeLibere(RipristinoPratica &r);
    void sezione(const Sezione &s, RipristinoPratica &r);
    void copiaFile(const QString &cCodice, const std::map<qint64, qint64> &righe, RipristinoPratica &r);

    DocumentoPratica &d;
    QString m_cSorgente;
    const OpzioniCopiaPratica &o;
    std::function<void()> m_passo;
    // The kind of the target document, not of the source; it decides which fields are cleared
    // after a row is copied.
    bool m_lEsecuzione;
    std::map<DocTable, Tabella> m_tabelle;
    int m_nMetodologia = 0;
    // Old id to new id. immobili fills the first two; sezione fills m_giudizi from the judgements,
    // for the charges that follow them. An old id missing from a map means that its row was not
    // copied.
    std::map<qint64, qint64> m_lotti, m_immobili, m_giudizi;
    std::vector<qint64> m_ordineImmobili; // old ids, in copy order
};

// The conditions here must match those in esegui: a stage that runs without its necessary table
// loaded would dereference a null pointer.
void Copia::leggiTutto()
{
    const auto carica = [&](DocTable t, bool lNecessaria) { m_tabelle[t] = leggi(m_cSorgente, t, lNecessaria); };
    carica(DocTable::DATI, true);
    if (o.dati == ModoCopiaPratica::Sovrascrivi)
        carica(DocTable::IMPOSTAZIONISTAMPA, true);
    if (o.consulente == ModoCopiaPratica::Sovrascrivi)
        carica(DocTable::PROFESSIONISTA, true);
    if (o.soggetti != ModoCopiaPratica::NonCopiare)
        carica(DocTable::SOGGETTI, true);
    if (o.testo == ModoCopiaPratica::Sovrascrivi)
        carica(DocTable::PERIZIA, true);
    // Without properties no section table is loaded, so sezione later finds no source and the
    // ticked boxes have no effect.
    if (o.immobili == ModoCopiaPratica::NonCopiare)
        return;
    for (DocTable t : {DocTable::LOTTI, DocTable::IMMOBILI, DocTable::DATICATASTALI})
        carica(t, true);
    carica(DocTable::STABILI, false);
    if (spuntata("COEFFICIENTI")) {
        carica(DocTable::VALORIMEDI, false);
        carica(DocTable::AGGIUSTAMENTISAGGI, false);
    }
    for (const Sezione &s : sezioni) {
        if (spuntata(s.box))
            carica(s.tabella, false);
    }
}

// The progress callback runs 22 times whatever the options are: 4 for the general stages, 3 after
// the properties and 15 for the sections, whose 17 entries include two that do not count. A change
// to the stages or to the list changes this total.
void Copia::esegui(RipristinoPratica &r)
{
    ClientDataSet &dati = *sorgente(DocTable::DATI);
    // The cursor stays on this row, and datiGenerali relies on it because it does not call first
    // itself.
    dati.first();
    if (!dati.eof())
        m_nMetodologia = dati.fieldByName(QStringLiteral("METODOLOGIA")).asInteger();
    if (o.dati == ModoCopiaPratica::Sovrascrivi)
        datiGenerali();
    avanza();
    if (o.consulente == ModoCopiaPratica::Sovrascrivi)
        consulente();
    avanza();
    if (o.soggetti != ModoCopiaPratica::NonCopiare)
        soggetti(r);
    avanza();
    if (o.testo == ModoCopiaPratica::Sovrascrivi)
        testo();
    avanza();
    if (o.immobili != ModoCopiaPratica::NonCopiare)
        immobili(r);
    for (int n = 0; n < 3; ++n)
        avanza();
    for (const Sezione &s : sezioni) {
        sezione(s, r);
        if (s.tabella != DocTable::MCA && s.tabella != DocTable::ONERIREGOLARIZZAZIONE)
            avanza();
    }
}

// Both tables hold one row that matters: the target's row is edited, or appended when there is
// none. An empty source table leaves the target's row as it is.
void Copia::datiGenerali()
{
    ClientDataSet &dati = *sorgente(DocTable::DATI);
    ClientDataSet &target = d.ClientDataSetDATI;
    if (!dati.eof()) {
        if (target.isEmpty())
            target.append();
        else
            target.edit();
        CopiaCampiRecord(dati, target, false, false);
        // Clearing has to follow the copy, which could otherwise bring back the values that belong
        // only to the other kind of document.
        if (m_lEsecuzione) {
            target.fieldByName(QStringLiteral("TIPOSTIMA")).setAsInteger(3);
            svuotaCampi(target, {"GIURATA", "DATAVALOREMERCATO", "FINALITA", "DIVIETOTRATTAMENTODATI"});
        } else {
            svuotaCampi(target, {"TRIBUNALE", "NUMEROANNOPROCEDURA", "DATAINCARICO", "QUESITOCTU"});
        }
        // The copied row may carry the source's flag, so the target's own kind is written over it.
        if (Field *f = target.findField(QStringLiteral("PRATICAESECUZIONEIMMOBILIARE")))
            f->setAsBoolean(m_lEsecuzione);
        target.post();
    }
    ClientDataSet &stampa = *sorgente(DocTable::IMPOSTAZIONISTAMPA);
    stampa.first();
    ClientDataSet &impostazioni = d.ClientDataSetIMPOSTAZIONISTAMPA;
    if (stampa.eof())
        return;
    if (impostazioni.isEmpty())
        impostazioni.append();
    else
        impostazioni.edit();
    CopiaCampiRecord(stampa, impostazioni, false, false);
    svuotaCampi(impostazioni, {m_lEsecuzione ? "TRIBUNALE" : "STAMPADATICONPRIVACY"});
    impostazioni.post();
}

void Copia::consulente()
{
    ClientDataSet &da = *sorgente(DocTable::PROFESSIONISTA);
    da.first();
    if (da.eof())
        return;
    ClientDataSet &a = d.ClientDataSetPROFESSIONISTA;
    if (a.isEmpty())
        a.append();
    else
        a.edit();
    CopiaCampiRecord(da, a, false, true);
}

// Any mode other than Sovrascrivi that gets here adds the subjects after those already present.
void Copia::soggetti(RipristinoPratica &r)
{
    auto a = CursoreTabella(d.ClientDataSetSOGGETTI);
    if (o.soggetti == ModoCopiaPratica::Sovrascrivi) {
        a->emptyDataSet();
        r.rimuovi(QStringLiteral("$SOG$"));
    }
    ClientDataSet &da = *sorgente(DocTable::SOGGETTI);
    for (da.first(); !da.eof(); da.next()) {
        aggiungiCopia(da, *a);
        svuotaCampi(*a, {m_lEsecuzione ? "COMMITTENTE" : "TIPOSOGGETTOESECUZIONE"});
        a->post();
    }
}

void Copia::testo()
{
    auto a = CursoreTabella(d.ClientDataSetPERIZIA);
    a->emptyDataSet();
    ClientDataSet &da = *sorgente(DocTable::PERIZIA);
    // Old node id to new one. The parents are rewritten in a second pass because a child may come
    // before its parent in the table. Example: nodes 10 and 11, the latter with PADRE 10, copied
    // as 1 and 2; the second pass finds 10 in the map and writes PADRE 1 into node 2.
    std::map<qint64, qint64> nodi;
    std::vector<qint64> nuovi;
    for (da.first(); !da.eof(); da.next()) {
        aggiungiCopia(da, *a);
        a->post();
        nodi[id(da)] = id(*a);
        nuovi.push_back(id(*a));
    }
    // Every copied node, shown or hidden, takes its parent's new id.
    for (qint64 n : nuovi) {
        // The list of new ids drives the pass, so each node is translated once; translating twice
        // could mistake a new id for an old one.
        if (!a->locate(cId, {n}))
            continue;
        const qint64 nPadre = a->fieldByName(QStringLiteral("PADRE")).asLargeInt();
        const auto p = nodi.find(nPadre);
        // A PADRE that names no copied node, such as that of a top node, keeps its value.
        if (p == nodi.end())
            continue;
        a->edit();
        a->fieldByName(QStringLiteral("PADRE")).setAsInteger(p->second);
        a->post();
    }
}

void Copia::immobili(RipristinoPratica &r)
{
    if (o.immobili == ModoCopiaPratica::Sovrascrivi) {
        CursoreTabella(d.ClientDataSetLOTTI)->emptyDataSet();
        CursoreTabella(d.ClientDataSetIMMOBILI)->emptyDataSet();
        CursoreTabella(d.ClientDataSetDATICATASTALI)->emptyDataSet();
        // The comparables go with their properties.
        CursoreTabella(d.ClientDataSetMCA)->emptyDataSet();
        // The section tables are emptied even when their boxes are not ticked, since their rows
        // refer by IDIMMOBILE to properties that have just been removed.
        for (const Sezione &s : sezioni) {
            if (s.tabella == DocTable::MCA)
                continue;
            CursoreTabella(d.tabella(s.tabella))->emptyDataSet();
            if (*s.codice)
                r.rimuovi(QString::fromLatin1(s.codice));
        }
    }
    ClientDataSet &lotti = *sorgente(DocTable::LOTTI);
    auto a = CursoreTabella(d.ClientDataSetLOTTI);
    for (lotti.first(); !lotti.eof(); lotti.next()) {
        aggiungiCopia(lotti, *a);
        if (!m_lEsecuzione)
            svuotaCampi(*a, {"GIUDIZIODIVISIBILITA", "RIDUZIONEVALORE", "ONERINOTARILI", "CANCELLAZIONETRASCRIZIONI"});
        a->post();
        m_lotti[id(lotti)] = id(*a);
    }
    ClientDataSet &immobili = *sorgente(DocTable::IMMOBILI);
    auto ai = CursoreTabella(d.ClientDataSetIMMOBILI);
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        // With lot 3 copied as 8, a property with IDLOTTO 3 gets 8. A property whose lot is not in
        // the map is left out, and so is whatever hangs on it, because its id never enters
        // m_immobili.
        const auto lotto = m_lotti.find(immobili.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt());
        if (lotto == m_lotti.end())
            continue;
        aggiungiCopia(immobili, *ai);
        if (m_lEsecuzione)
            svuotaCampi(*ai, {"ATTESTAZIONEURBANISTICA", "ATTESTAZIONEURBANISTICATESTO"});
        else
            svuotaCampi(*ai, {"TIPOLOGIAIMMOBILE"});
        ai->fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(lotto->second);
        ai->post();
        m_immobili[id(immobili)] = id(*ai);
        m_ordineImmobili.push_back(id(immobili));
    }
    ClientDataSet &particelle = *sorgente(DocTable::DATICATASTALI);
    auto ap = CursoreTabella(d.ClientDataSetDATICATASTALI);
    for (particelle.first(); !particelle.eof(); particelle.next()) {
        const auto imm = m_immobili.find(particelle.fieldByName(cImmobile).asLargeInt());
        if (imm == m_immobili.end())
            continue;
        aggiungiCopia(particelle, *ap);
        ap->fieldByName(cImmobile).setAsInteger(imm->second);
        ap->post();
        CopiaValoreCampo(*ap, cId, QStringLiteral("ORDINE"));
    }
    // Needs m_immobili complete, and so do the value tables and the workbooks below.
    stabili();
    if (spuntata("COEFFICIENTI")) {
        tabelleValori();
        stimeLibere(r);
    }
}

// Buildings and properties refer to each other, so this works in two steps: the buildings are
// copied with their member lists rebuilt from new ids, then IDSTABILE is corrected in the
// properties already copied.
void Copia::stabili()
{
    std::map<qint64, qint64> nuovi;
    ClientDataSet *da = sorgente(DocTable::STABILI);
    d.ModificaTabellaLaterale(DocTable::STABILI, [&](ClientDataSet &a) {
        // Done before the test on the source, so overwriting from a document without this table
        // still removes the old buildings.
        if (o.immobili == ModoCopiaPratica::Sovrascrivi)
            a.emptyDataSet();
        if (!da)
            return;
        for (da->first(); !da->eof(); da->next()) {
            QString cMembri;
            // A building with members 4 and 7, where only 4 was copied, as 12, keeps a single
            // entry for 12. With neither copied the list stays empty and the building is skipped.
            for (int nVecchio : ImmobiliDelloStabile(da->fieldByName(QStringLiteral("IDIMMOBILI")).asString())) {
                const auto n = m_immobili.find(nVecchio);
                if (n != m_immobili.end())
                    cMembri += VoceImmobileStabile(int(n->second));
            }
            if (cMembri.isEmpty())
                continue;
            aggiungiCopia(*da, a);
            a.fieldByName(QStringLiteral("IDIMMOBILI")).setAsString(cMembri);
            a.post();
            nuovi[id(*da)] = id(a);
        }
    });
    // The copied properties name their building by its new id, or none when it was not copied.
    auto ai = CursoreTabella(d.ClientDataSetIMMOBILI);
    for (const auto &[nVecchio, nNuovo] : m_immobili) {
        if (!ai->locate(cId, {nNuovo}))
            continue;
        Field &stabile = ai->fieldByName(QStringLiteral("IDSTABILE"));
        // Zero or less means the property names no building, so there is nothing to translate.
        if (stabile.asLargeInt() <= 0)
            continue;
        const auto n = nuovi.find(stabile.asLargeInt());
        ai->edit();
        ai->fieldByName(QStringLiteral("IDSTABILE")).setAsInteger(n == nuovi.end() ? 0 : n->second);
        ai->post();
    }
}

// The rows of both tables belong to a property: those of a property not copied are skipped, the
// others take its new id. Overwriting empties the target even when the source table is absent.
void Copia::tabelleValori()
{
    for (DocTable t : {DocTable::VALORIMEDI, DocTable::AGGIUSTAMENTISAGGI}) {
        ClientDataSet *da = sorgente(t);
        d.ModificaTabellaLaterale(t, [&](ClientDataSet &a) {
            if (o.immobili == ModoCopiaPratica::Sovrascrivi)
                a.emptyDataSet();
            if (!da)
                return;
            for (da->first(); !da->eof(); da->next()) {
                const auto n = m_immobili.find(da->fieldByName(cImmobile).asLargeInt());
                if (n == m_immobili.end())
                    continue;
                aggiungiCopia(*da, a);
                a.fieldByName(cImmobile).setAsInteger(n->second);
                a.post();
            }
        });
    }
}

void Copia::stimeLibere(RipristinoPratica &r)
{
    // METODOLOGIA is tested as a bit mask: 20 contains 16 and goes on, 15 does not and returns.
    if ((m_nMetodologia & nMetodoStimaLibera) == 0)
        return;
    for (qint64 nVecchio : m_ordineImmobili) {
        // The property's id is part of the file name: if property 4 became 12, STIMALIBERA4.xlsx
        // is copied as STIMALIBERA12.xlsx. A workbook already there under the new name is kept.
        const QString cDa = QDir(m_cSorgente).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(nVecchio));
        const QString cA
            = QDir(d.cArchivioPath).filePath(QStringLiteral("STIMALIBERA%1.xlsx").arg(m_immobili.at(nVecchio)));
        if (!QFile::exists(cDa) || QFile::exists(cA))
            continue;
        if (QFile::copy(cDa, cA)) {
            // QFile::copy carries over the source's permissions, so a read-only original would
            // give a workbook that cannot be saved.
            QFile::setPermissions(cA, QFile::ReadOwner | QFile::WriteOwner);
            r.scritto(cA);
        }
    }
}

// Copies the rows of one table whose property was copied, recording old and new ids in righe, then
// uses that map for the references inside the table and for the attached files. It does nothing
// when the box is not ticked or the source has no such table.
void Copia::sezione(const Sezione &s, RipristinoPratica &r)
{
    ClientDataSet *da = spuntata(s.box) ? sorgente(s.tabella) : nullptr;
    if (!da)
        return;
    auto a = CursoreTabella(d.tabella(s.tabella));
    const bool lVediVoce = a->findField(QStringLiteral("VEDIVOCE")) != nullptr;
    const bool lOneri = s.tabella == DocTable::ONERIREGOLARIZZAZIONE;
    std::map<qint64, qint64> righe;
    for (da->first(); !da->eof(); da->next()) {
        // In an execution document, rows with TIPO 5 of this table are left out; as they never
        // enter righe, their files are left out too.
        if (m_lEsecuzione && s.tabella == DocTable::IPOCATASTALE
            && da->fieldByName(QStringLiteral("TIPO")).asInteger() == 5)
            continue;
        const auto imm = m_immobili.find(da->fieldByName(cImmobile).asLargeInt());
        if (imm == m_immobili.end())
            continue;
        aggiungiCopia(*da, *a);
        a->fieldByName(cImmobile).setAsInteger(imm->second);
        // Works only because the judgements precede the charges in the list of sections, so
        // m_giudizi is already filled. A charge whose judgement was not copied gets 0.
        if (lOneri) {
            Field &giudizio = a->fieldByName(QStringLiteral("IDGIUDIZIO"));
            const auto g = m_giudizi.find(giudizio.asLargeInt());
            giudizio.setAsInteger(g == m_giudizi.end() ? 0 : g->second);
        }
        a->post();
        righe[id(*da)] = id(*a);
    }
    if (s.tabella == DocTable::GIUDIZICONFORMITA)
        m_giudizi = righe;
    // A mirrored row mirrors the copy of its source, or becomes a row of its own.
    if (lVediVoce) {
        // A second pass, as a row may refer to one further down. Example: rows 5 and 6, the latter
        // with VEDIVOCE 5, copied as 20 and 21; row 21 then gets 20, or 0 if row 5 was not copied.
        for (const auto &[nVecchio, nNuovo] : righe) {
            if (!a->locate(cId, {nNuovo}))
                continue;
            const qint64 nVedi = a->fieldByName(QStringLiteral("VEDIVOCE")).asLargeInt();
            if (nVedi <= 0)
                continue;
            const auto v = righe.find(nVedi);
            a->edit();
            a->fieldByName(QStringLiteral("VEDIVOCE")).setAsInteger(v == righe.end() ? 0 : v->second);
            a->post();
        }
    }
    if (*s.codice)
        copiaFile(QString::fromLatin1(s.codice), righe, r);
}

// The files of the copied rows under their new keys (a photograph under its new name); an existing file of the
// working folder is never replaced.
void Copia::copiaFile(const QString &cCodice, const std::map<qint64, qint64> &righe, RipristinoPratica &r)
{
    const QDir origine(m_cSorgente);
    const QDir lavoro(d.cArchivioPath);
    const bool lFoto = cCodice == QLatin1String("$DOC$");
    for (const QString &cNome : origine.entryList(QDir::Files, QDir::Name)) {
        if (!cNome.startsWith(cCodice))
            continue;
        // The whole run of digits after the code is the old row id: a name beginning $ATT$12 is
        // looked up as row 12, never as row 1. Without digits the conversion fails and the file is
        // skipped.
        qsizetype nFine = cCodice.size();
        while (nFine < cNome.size() && cNome.at(nFine).isDigit())
            ++nFine;
        bool ok = false;
        const qint64 nVecchio = cNome.mid(cCodice.size(), nFine - cCodice.size()).toLongLong(&ok);
        const auto n = ok ? righe.find(nVecchio) : righe.end();
        if (n == righe.end())
            continue;
        QString cNuovo;
        // Only the key at the start is exchanged; the rest of the name, extension included, stays.
        // A photograph has to match its full name, in any case of the letters, and is renamed
        // entirely.
        if (cNome.startsWith(ChiaveAllegato(cCodice, nVecchio)))
            cNuovo = ChiaveAllegato(cCodice, n->second) + cNome.mid(ChiaveAllegato(cCodice, nVecchio).size());
        else if (lFoto && cNome.compare(NomeFotografia(nVecchio), Qt::CaseInsensitive) == 0)
            cNuovo = NomeFotografia(n->second);
        else
            continue;
        const QString cDestinazione = lavoro.filePath(cNuovo);
        if (QFile::exists(cDestinazione))
            continue;
        // Thrown out to CopiaDatiPratica, which undoes the whole copy.
        if (!QFile::copy(origine.filePath(cNome), cDestinazione))
            throw ValtorError(QStringLiteral("Impossibile copiare il file \"%1\" nella pratica.").arg(cNome));
        QFile::setPermissions(cDestinazione, QFile::ReadOwner | QFile::WriteOwner);
        // Recorded only after a successful copy, so a file that was already there is not reported
        // as written by this run.
        r.scritto(cDestinazione);
    }
}

} // namespace

// The distinct box names in the order of the list, built once on first use: the 17 entries give 15
// names, since two boxes cover two tables each.
const QStringList &SezioniCopiaPratica()
{
    static const QStringList nomi = [] {
        QStringList l;
        for (const Sezione &s : sezioni) {
            const QString n = QString::fromLatin1(s.box);
            if (!l.contains(n))
                l << n;
        }
        return l;
    }();
    return nomi;
}

void CopiaDatiPratica(DocumentoPratica &documento, const QString &cCartellaSorgente, const OpzioniCopiaPratica &opzioni,
    const std::function<void()> &passo)
{
    Copia copia(documento, cCartellaSorgente, opzioni, passo);
    // Comes before the pending edits are posted, so a source that cannot be read leaves the
    // document's tables and open edits as they were.
    copia.leggiTutto();
    // Edits still open in the window's tables are posted before the copy moves to rows of its own
    // and before the restore object is built.
    for (ClientDataSet *t : documento.tabelleFinestra())
        PostSeInModifica(*t);
    RipristinoPratica ripristino(documento, cCartellaSorgente);
    try {
        copia.esegui(ripristino);
    } catch (...) {
        // The exception is passed on after the undo, so the caller still learns the reason, and
        // the document is not marked as changed by this copy.
        ripristino.annulla();
        throw;
    }
    documento.lPraticaModificata = true;
}

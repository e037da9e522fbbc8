/*
 * Turns the ticked rows of a cadastral reading into rows of the open document. Scrittura walks the
 * source once in index order, working through its own cursors on the document's tables; a ticked
 * row becomes one or two cadastral rows, or is joined to the cadastral row before it. Properties
 * are created or updated along the way, and for a new document the owners follow at the end.
 * Changes are entered in RegistroModifiche as they are made, so that an exception is answered by
 * undoing them, newest first.
 */
#include "imports/scritturavisura.h"

#include <QRegularExpression>

#include "common/testi.h"
#include "imports/archivivisura.h"
#include "imports/lettori/tabellevisura.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"
#include "store/operazionipratica.h"

#include <QHash>
#include <QMap>
#include <QVariant>
#include <vector>

namespace {

const QString cIdUnico = QStringLiteral("IDUNICO");

// What was written, so that a failure can take it back: rows appended and the old values of edited rows.
class RegistroModifiche {
public:
    // The new row must be current and already have its IDUNICO, the key by which annulla finds it
    // again. Later edits of that row need no entry, because removing the row undoes them too.
    void aggiunta(ClientDataSet &ds) { m_voci.push_back({&ds, id(ds), {}, true}); }
    // Call before changing the fields of the current row.
    void modifica(ClientDataSet &ds, const QStringList &campi)
    {
        // A row may be entered several times, each time with the values it has at that moment;
        // going backwards, annulla puts the oldest ones back last.
        QHash<QString, QVariant> vecchi;
        for (const QString &c : campi)
            vecchi.insert(c, ds.fieldByName(c).value());
        m_voci.push_back({&ds, id(ds), vecchi, false});
    }
    void annulla() noexcept
    {
        // Newest first: a property created and then edited gets its old fields back and is then
        // removed. In the other order the edit would look for a row already gone.
        for (auto it = m_voci.rbegin(); it != m_voci.rend(); ++it) {
            try {
                ClientDataSet &ds = *it->ds;
                // A step that failed between append or edit and post leaves its change pending; it
                // is dropped before the cursor moves.
                if (ds.state() != DataSetState::Browse)
                    ds.cancel();
                if (!ds.locate(cIdUnico, {it->id}))
                    continue;
                if (it->lAggiunta) {
                    ds.remove();
                } else {
                    ds.edit();
                    for (auto v = it->vecchi.cbegin(); v != it->vecchi.cend(); ++v)
                        ds.fieldByName(v.key()).setValue(v.value());
                    ds.post();
                }
            } catch (...) {
                // keep taking back the rest
            }
        }
        m_voci.clear();
    }

private:
    static qint64 id(ClientDataSet &ds) { return ds.fieldByName(cIdUnico).asLargeInt(); }
    // ds points to a cursor owned by Scrittura, so an entry must not outlive it. vecchi stays
    // empty for an appended row.
    struct Voce {
        ClientDataSet *ds;
        qint64 id;
        QHash<QString, QVariant> vecchi;
        bool lAggiunta;
    };
    std::vector<Voce> m_voci;
};

// One object serves one writing: the row count and the map of created properties are not reset
// when scrivi begins.
class Scrittura {
public:
    Scrittura(DocumentoPratica &doc, const ArchiviVisura &archivi, const OpzioniScritturaVisura &opzioni)
        : m_doc(doc)
        , m_archivi(archivi)
        , m_opz(opzioni)
    {
        apri(m_imm, doc.ClientDataSetIMMOBILI);
        apri(m_dc, doc.ClientDataSetDATICATASTALI);
        apri(m_sog, doc.ClientDataSetSOGGETTI);
        // Current property and lot come from the position of the document's own cursors, not from
        // the clones; 0 stays when the table is closed or empty.
        if (doc.ClientDataSetIMMOBILI.isActive() && !doc.ClientDataSetIMMOBILI.isEmpty())
            m_nImmobileCorrente = doc.ClientDataSetIMMOBILI.fieldByName(cIdUnico).asInteger();
        if (doc.ClientDataSetLOTTI.isActive() && !doc.ClientDataSetLOTTI.isEmpty())
            m_nLottoCorrente = doc.ClientDataSetLOTTI.fieldByName(cIdUnico).asInteger();
        ClientDataSet &dc = doc.ClientDataSetDATICATASTALI;
        if (dc.isActive() && !dc.isEmpty()) {
            // This row receives a joined parcel that comes before any row written here. The call
            // moves the document's own cursor.
            dc.last();
            m_nUltimaCatastale = dc.fieldByName(cIdUnico).asLargeInt();
        }
        m_nIDImmobile = opzioni.nIDImmobile;
    }

    int scrivi(ClientDataSet &visura, ClientDataSet *soggetti);

private:
    // Range and filter are taken off the clone so that locate also reaches rows outside the
    // document's current view, both when writing and when undoing.
    static void apri(ClientDataSet &cursore, ClientDataSet &tabella)
    {
        cursore.cloneCursor(tabella);
        cursore.cancelRange();
        cursore.setFiltered(false);
    }
    // v reads the current source row, dc the cadastral row being built; v needs m_visura, which
    // scrivi sets first.
    Field &v(const char *nome) const { return m_visura->fieldByName(QString::fromLatin1(nome)); }
    Field &dc(const char *nome) const { return m_dc.fieldByName(QString::fromLatin1(nome)); }

    // A quality the archive does not know is kept as its own text with capital initials.
    QString qualita(const QString &cQualita) const
    {
        if (cQualita.isEmpty())
            return cQualita;
        const QString d = m_archivi.qualita ? m_archivi.qualita(cQualita) : QString();
        return d.isEmpty() ? MaiuscoleInizialiNome(cQualita) : d;
    }
    // Reads the cadastral row being built, so rigaCatastale must fill DIVENDO, RENDITA, DIVORE,
    // DIRITTO and ETA before calling it. Without an archive function the value is 0.
    double valoreCatastale(const QString &cCategoria) const
    {
        if (!m_archivi.valoreCatastale)
            return 0;
        return m_archivi.valoreCatastale(cCategoria, dc("DIVENDO").asInteger(), dc("RENDITA").asFloat(),
            dc("DIVORE").asInteger(), dc("DIRITTO").asString(), dc("ETA").asInteger());
    }

    void graffato();
    void nuovoImmobilePerRiga(bool lFabbricato);
    void rigaCatastale(bool lSecondaPorzione);
    void immobileNuovaPratica();
    void postaCatastale();
    void soggetti(ClientDataSet &soggetti);

    DocumentoPratica &m_doc;
    const ArchiviVisura &m_archivi;
    const OpzioniScritturaVisura &m_opz;
    ClientDataSet m_imm, m_dc, m_sog;
    ClientDataSet *m_visura = nullptr;
    RegistroModifiche m_registro;
    QMap<int, int> m_immobiliCreati; // negative target entry -> property created for it
    // Property given to the next cadastral row: the caller's target at first, then each one made
    // by nuovoImmobilePerRiga.
    int m_nIDImmobile = -1;
    int m_nImmobileCorrente = 0;
    int m_nLottoCorrente = 0;
    // Row that takes the next joined parcel; -1 while there is none.
    qint64 m_nUltimaCatastale = -1;
    int m_nScritte = 0;
};

// Adds the source row to the last cadastral row as one tab-separated line instead of writing a row
// of its own: "5", "120" and "3" give 5, tab, 120, tab, 3, after a line break if GRAFFATI already
// holds something. The readable text is rebuilt from the whole list.
void Scrittura::graffato()
{
    if (m_nUltimaCatastale < 0 || !m_dc.locate(cIdUnico, {m_nUltimaCatastale}))
        return;
    m_registro.modifica(m_dc, {QStringLiteral("GRAFFATI"), QStringLiteral("GRAFFATITESTO")});
    m_dc.edit();
    QString cGraffati = dc("GRAFFATI").asString();
    if (!cGraffati.isEmpty())
        cGraffati += QStringLiteral("\r\n");
    cGraffati += v("FOGLIO").asString() + u'\t' + v("MAPPALE").asString() + u'\t' + v("SUB").asString();
    dc("GRAFFATI").setAsString(cGraffati);
    dc("GRAFFATITESTO").setAsString(TestoParticelleGraffate(cGraffati));
    m_dc.post();
}

// Both property ids move to the new property, so the cadastral row written next, and its second
// portion if any, belong to it.
void Scrittura::nuovoImmobilePerRiga(bool lFabbricato)
{
    ValoriDefaultImmobile(m_imm, m_nLottoCorrente, lFabbricato ? 1 : 2);
    // Registered before the edit below, so that a failure while filling the municipality still
    // removes the row.
    m_registro.aggiunta(m_imm);
    m_imm.edit();
    const QString cComune = v("COMUNE").asString();
    m_imm.fieldByName(QStringLiteral("COMUNE")).setAsString(cComune);
    if (const auto c = m_archivi.comune ? m_archivi.comune(cComune) : std::nullopt)
        m_imm.fieldByName(QStringLiteral("PROVINCIA")).setAsString(c->cProvincia);
    m_imm.post();
    m_nIDImmobile = m_imm.fieldByName(cIdUnico).asInteger();
    m_nImmobileCorrente = m_nIDImmobile;
}

// Must run between append and post of the cadastral row, since it settles that row's IDIMMOBILE. A
// null or 0 in the source leaves the id already put there by rigaCatastale.
void Scrittura::immobileNuovaPratica()
{
    const int nVoce = v("IDIMMOBILE").asInteger();
    if (!v("IDIMMOBILE").isNull() && nVoce < 0) {
        // Rows with -1, -1 and -2 create two properties: the second -1 finds the id made for the
        // first. A parcel's second portion reaches the same property in this way.
        auto it = m_immobiliCreati.find(nVoce);
        if (it == m_immobiliCreati.end()) {
            const int nId = AppendiImmobileImportato(m_imm, v("TIPOIMMOBILE").asInteger());
            m_registro.aggiunta(m_imm);
            it = m_immobiliCreati.insert(nVoce, nId);
        }
        dc("IDIMMOBILE").setAsInteger(*it);
    } else if (nVoce > 0) {
        // an existing property chosen in the "Immobile" column
        dc("IDIMMOBILE").setAsInteger(nVoce);
    }
    if (!m_imm.locate(cIdUnico, {dc("IDIMMOBILE").asInteger()}))
        return;
    m_registro.modifica(m_imm,
        {QStringLiteral("QUOTEUNIVOCHE"), QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA"), QStringLiteral("CAP"),
            QStringLiteral("IDLOTTO")});
    m_imm.edit();
    m_imm.fieldByName(QStringLiteral("QUOTEUNIVOCHE")).setAsBoolean(false);
    // The first row that brings a municipality fills it; later rows of the same property do not
    // replace it, its province or its CAP.
    if (m_imm.fieldByName(QStringLiteral("COMUNE")).asString().isEmpty()) {
        const QString cComune = v("COMUNE").asString();
        m_imm.fieldByName(QStringLiteral("COMUNE")).setAsString(cComune);
        if (const auto c = m_archivi.comune ? m_archivi.comune(cComune) : std::nullopt) {
            m_imm.fieldByName(QStringLiteral("PROVINCIA")).setAsString(c->cProvincia);
            m_imm.fieldByName(QStringLiteral("CAP")).setAsString(c->cCap);
        }
    }
    m_imm.fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(m_nLottoCorrente);
    m_imm.post();
}

// ORDINE copies IDUNICO, which is read after the first post, hence the second one. Registering the
// row between the two lets a failure in the second still remove it.
void Scrittura::postaCatastale()
{
    m_dc.post();
    m_registro.aggiunta(m_dc);
    m_dc.edit();
    dc("ORDINE").setAsInteger(dc("IDUNICO").asLargeInt());
    m_dc.post();
    // Joined parcels that follow attach here; after a split parcel this is the second portion.
    m_nUltimaCatastale = dc("IDUNICO").asLargeInt();
    ++m_nScritte;
}

// Writes the source row as one cadastral row. The second portion takes location, area, income and
// consistency from the fields ending in 2 and shares the rest. The value is computed once its
// inputs are in place, and the property is settled before the post.
void Scrittura::rigaCatastale(bool lSecondaPorzione)
{
    const bool lTerreno = v("CATASTO").asString() == QLatin1String("CT");
    m_dc.append();
    dc("IDIMMOBILE").setAsInteger(m_nIDImmobile);
    for (const char *nome :
        {"CATASTO", "SEZIONE", "FOGLIO", "SUB", "ZONA", "CATEGORIA", "DIVENDO", "DIVORE", "DIRITTO", "CLASSE", "ETA"})
        dc(nome).setValue(v(nome).value());
    const QString cMappale = v("MAPPALE").asString();
    const QString cPorzione = v(lSecondaPorzione ? "PORZIONE2" : "PORZIONE").asString();
    // Parcel "120" with portion "AA" becomes "120/AA", and a second portion "AB" gives "120/AB".
    // With splitting off the first stays "120".
    const bool lConPorzione = !cPorzione.isEmpty() && (lSecondaPorzione || m_opz.lDividiPorzioni);
    dc("MAPPALE").setAsString(lConPorzione ? cMappale + u'/' + cPorzione : cMappale);
    if (lSecondaPorzione) {
        dc("UBICAZIONE").setAsString(qualita(v("UBICAZIONE2").asString()));
        dc("SUPCAT").setValue(v("SUPCAT2").value());
        dc("RENDITA").setValue(v("RENDITA2").value());
        dc("RAL").setValue(v("RAL2").value());
        dc("CONSISTENZA").setValue(v("CONSISTENZA2").value());
    } else {
        for (const char *nome : {"UBICAZIONE", "RENDITA", "RAL", "SUPCAT", "CONSISTENZA"})
            dc(nome).setValue(v(nome).value());
    }
    dc("CALVALORECATASTALE").setAsBoolean(true);
    dc("VALORECATASTALE").setAsFloat(valoreCatastale(lTerreno ? QStringLiteral("TERRENI") : v("CATEGORIA").asString()));

    if (!lSecondaPorzione) {
        // The locate moves m_imm, so immobileNuovaPratica has to look up its own property
        // afterwards.
        if (m_nImmobileCorrente > 0 && m_imm.locate(cIdUnico, {m_nImmobileCorrente})
            && m_imm.fieldByName(QStringLiteral("QUOTEUNIVOCHE")).asBoolean()
            && !m_imm.fieldByName(QStringLiteral("QUOTETESTO")).asString().isEmpty()) {
            dc("QUOTE").setValue(m_imm.fieldByName(QStringLiteral("QUOTE")).value());
            dc("QUOTETESTO").setValue(m_imm.fieldByName(QStringLiteral("QUOTETESTO")).value());
        }
        if (lTerreno) {
            // For land this field carries the quality, so the text copied above is replaced by its
            // description.
            dc("UBICAZIONE").setAsString(qualita(v("UBICAZIONE").asString()));
            dc("VALORESTIMATOUNITERRENO").setValue(v("VALORESTIMATOUNITERRENO").value());
        }
    }
    if (m_opz.lNuovaPratica)
        immobileNuovaPratica();
    postaCatastale();
}

void Scrittura::soggetti(ClientDataSet &soggetti)
{
    soggetti.first();
    while (!soggetti.eof()) {
        auto s = [&](const char *nome) -> Field & { return m_sog.fieldByName(QString::fromLatin1(nome)); };
        m_sog.append();
        s("NATURA").setAsString(QStringLiteral("PERSONA FISICA"));
        s("COGNOME-RAGSOC").setAsString(soggetti.fieldByName(QStringLiteral("COGNOME")).asString());
        s("NOME").setAsString(soggetti.fieldByName(QStringLiteral("NOME")).asString());
        s("DDINAS").setValue(soggetti.fieldByName(QStringLiteral("DDINAS")).value());
        // "MILANO (MI)": the municipality's name, and the province in its own field.
        QString cLuogo = soggetti.fieldByName(QStringLiteral("LDINAS")).asString().trimmed();
        QString cProvincia;
        static const QRegularExpression conProvincia(QStringLiteral("^(.*\\S)\\s*\\(([A-Za-z]{2})\\)$"));
        if (const QRegularExpressionMatch m = conProvincia.match(cLuogo); m.hasMatch()) {
            cLuogo = m.captured(1);
            cProvincia = m.captured(2).toUpper();
        }
        s("LDINAS").setAsString(cLuogo);
        // The archive's province wins over the one in brackets, which remains when the
        // municipality is not found.
        if (const auto c = m_archivi.comune ? m_archivi.comune(cLuogo) : std::nullopt)
            cProvincia = c->cProvincia;
        if (!cProvincia.isEmpty())
            s("PDINAS").setAsString(cProvincia);
        const QString cCodice = soggetti.fieldByName(QStringLiteral("CODICEFISCALE")).asString();
        s("CODFIS").setAsString(cCodice);
        bool ok = false;
        // Characters 10 and 11 of an Italian tax code hold the day of birth, plus 40 for women: 15
        // gives MASCHILE, 55 FEMMINILE. If they are not a number, or the code is too short to hold
        // both, SESSO is not set.
        const int nGiorno = cCodice.mid(9, 2).toInt(&ok);
        if (ok && cCodice.size() >= 11)
            s("SESSO").setAsString(nGiorno < 32 ? QStringLiteral("MASCHILE") : QStringLiteral("FEMMINILE"));
        s("CALCCODICE").setAsBoolean(false);
        s("NAZIONEDIRES").setAsString(QStringLiteral("italiana"));
        m_sog.post();
        m_registro.aggiunta(m_sog);
        soggetti.next();
    }
}

int Scrittura::scrivi(ClientDataSet &visura, ClientDataSet *soggettiVisura)
{
    m_visura = &visura;
    try {
        // The order matters, because a GRAFFATO row belongs to the cadastral row written before
        // it.
        visura.setIndexName(QStringLiteral("PrimaryIndex"));
        visura.first();
        while (!visura.eof()) {
            if (v("IMPORT").asBoolean()) {
                if (v("GRAFFATO").asInteger() == 1) {
                    graffato();
                } else {
                    if (m_opz.lImmobilePerRiga)
                        nuovoImmobilePerRiga(v("CATASTO").asString() == QLatin1String("CF"));
                    rigaCatastale(false);
                    if (m_opz.lDividiPorzioni && v("CATASTO").asString() == QLatin1String("CT")
                        && !v("UBICAZIONE2").asString().isEmpty() && v("RENDITA2").asFloat() > 0)
                        rigaCatastale(true);
                }
            }
            visura.next();
        }
        if (m_opz.lNuovaPratica && soggettiVisura && soggettiVisura->isActive())
            soggetti(*soggettiVisura);
    } catch (...) {
        for (ClientDataSet *ds : {&m_imm, &m_dc, &m_sog})
            if (ds->state() != DataSetState::Browse)
                ds->cancel();
        m_registro.annulla();
        throw;
    }
    // Reached only when nothing failed. A new document is marked even without cadastral rows,
    // since subjects may have been added.
    if (m_nScritte > 0 || m_opz.lNuovaPratica)
        m_doc.lPraticaModificata = true;
    return m_nScritte;
}

} // namespace

void CaricaVociImmobiliDocumento(
    ElencoImmobiliVisura &elenco, const ClientDataSet &immobili, int &nPrimoId, int &nPrimoTipo)
{
    nPrimoId = nPrimoTipo = 0;
    if (!immobili.isActive())
        return;
    // Walking a clone leaves the caller's cursor where it is.
    ClientDataSet c;
    c.cloneCursor(const_cast<ClientDataSet &>(immobili));
    int n = 0;
    for (c.first(); !c.eof(); c.next()) {
        ++n;
        VoceImmobileVisura v;
        v.cDescrizione = c.fieldByName(QStringLiteral("COMUNE")).asString().isEmpty()
            ? QStringLiteral("%1) Immobile").arg(n)
            : QStringLiteral("%1) ").arg(n) + TestoUbicazione(c);
        v.nImmagine = c.fieldByName(QStringLiteral("TIPO")).asInteger() == 1 ? 0 : 1;
        // A positive value is what immobileNuovaPratica takes as an existing property.
        v.nValore = c.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        elenco.append(v);
        if (n == 1) {
            nPrimoId = v.nValore;
            nPrimoTipo = c.fieldByName(QStringLiteral("TIPO")).asInteger();
        }
    }
}

// Leaves the cursor on the new row, so the caller can register it straight away. The lot passed is
// 0; immobileNuovaPratica assigns the current one later.
int AppendiImmobileImportato(ClientDataSet &immobili, int nTipo)
{
    ValoriDefaultImmobile(immobili, 0, nTipo == 0 ? 1 : nTipo);
    // an imported property differs from one made in the window in these settings
    immobili.edit();
    immobili.fieldByName(QStringLiteral("TIPOCALCOLOPIANO")).setAsString(QStringLiteral("1"));
    immobili.fieldByName(QStringLiteral("TIPOCALCOLOORI")).setAsString(QStringLiteral("2"));
    immobili.fieldByName(QStringLiteral("TIPOCALCOLOAFF")).setAsString(QStringLiteral("2"));
    immobili.post();
    return immobili.fieldByName(cIdUnico).asInteger();
}

int ScriviRigheVisura(DocumentoPratica &documento, ClientDataSet &immobiliVisura, ClientDataSet *soggettiVisura,
    const ArchiviVisura &archivi, const OpzioniScritturaVisura &opzioni)
{
    // The object keeps references to archivi and opzioni, which is enough because it ends with
    // this call.
    Scrittura scrittura(documento, archivi, opzioni);
    return scrittura.scrivi(immobiliVisura, soggettiVisura);
}

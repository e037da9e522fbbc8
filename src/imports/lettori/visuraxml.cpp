/*
 * Turns an XML cadastral survey into rows of the caller's table in two stages. The bytes are first
 * parsed whole into a tree of Nodo, so a malformed document raises an error while the table is
 * still untouched. LettoreXml then walks the tree group by group: the group gives municipality,
 * section and kind of cadastre, and its items become building or land rows. Two shapes of element
 * names are understood, and a missing element gives an empty value, not an error. The lists passed
 * between the methods hold borrowed pointers, so the tree has to outlive the walk.
 */
#include "imports/lettori/visuraxml.h"

#include "imports/lettori/tabellevisura.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Counts open elements: the 64th nested element is still accepted and the 65th refused. The limit
// also keeps the recursive destruction of the Nodo tree shallow.
constexpr int nMassimaProfondita = 64;
// The whole tree stays in memory until the rows are written, so the total number of elements is
// bounded as well as the depth.
constexpr qint64 nMassimiElementi = 2000000;

// One element of the survey: its name, its own text, its attributes and its children in document order.
struct Nodo {
    QString nome;
    // The character pieces directly inside the element, joined in order; the text of child
    // elements stays with the children.
    QString testo;
    std::vector<std::pair<QString, QString>> attributi;
    // Held by pointer so that a node keeps its address when the vector grows; the stack in
    // analizza and the lists of borrowed nodes depend on that.
    std::vector<std::unique_ptr<Nodo>> figli;

    // Null tells a missing attribute from an empty one. The pointer refers into the node and lives
    // as long as it does.
    const QString *attributo(QLatin1String cNome) const
    {
        for (const auto &[nome, valore] : attributi)
            if (nome == cNome)
                return &valore;
        return nullptr;
    }

    // Looks at direct children only and takes the first in document order; names are compared with
    // their case.
    const Nodo *figlio(QLatin1String cNome) const
    {
        for (const auto &f : figli)
            if (f->nome == cNome)
                return f.get();
        return nullptr;
    }
    std::vector<const Nodo *> tutti(QLatin1String cNome) const
    {
        std::vector<const Nodo *> elenco;
        for (const auto &f : figli)
            if (f->nome == cNome)
                elenco.push_back(f.get());
        return elenco;
    }
};

// LeggiValoreNodo: the text of the first child of that name; the land registry's files hold most values as
// attributes of their element instead, read when there is no such child. Empty when there is neither.
QString valore(const Nodo *nodo, QLatin1String cNome)
{
    // A null node reads as empty, so callers can pass the result of figlio without testing it
    // first.
    if (!nodo)
        return {};
    // A child that exists but is blank still wins over an attribute of the same name: the result
    // is then empty and the attribute is not consulted.
    if (const Nodo *f = nodo->figlio(cNome))
        return f->testo.trimmed();
    const QString *a = nodo->attributo(cNome);
    return a ? a->trimmed() : QString();
}

// The first value among the names.
QString valoreTra(const Nodo *nodo, std::initializer_list<QLatin1String> nomi)
{
    // The order of the names is their priority. A blank value counts as missing here, so the next
    // name is tried.
    for (QLatin1String nome : nomi) {
        const QString v = valore(nodo, nome);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

[[noreturn]] void errore(const QString &cDettaglio)
{
    throw ValtorError(QStringLiteral("Il file della visura non è un documento XML valido (%1)").arg(cDettaglio));
}

std::unique_ptr<Nodo> analizza(const QByteArray &dati)
{
    // Stateless makes a multi-byte sequence cut off at the end of the data an error, instead of a
    // remainder kept for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = decoder.decode(dati);
    if (decoder.hasError())
        throw ValtorError(QStringLiteral("Il file della visura non è codificato in UTF-8"));

    QXmlStreamReader xml(testo);
    std::unique_ptr<Nodo> radice;
    // The open elements, outermost first, as plain pointers; ownership lies with radice or with
    // the parent's figli.
    std::vector<Nodo *> pila;
    qint64 nElementi = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // The DTD comes before the root element, so a document declaring entities is refused
            // before any of them could be expanded. A DTD without entities passes.
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY")))
                throw ValtorError(QStringLiteral("Il file della visura contiene dichiarazioni di entità, non ammesse"));
            break;
        case QXmlStreamReader::StartElement: {
            if (int(pila.size()) >= nMassimaProfondita || ++nElementi > nMassimiElementi)
                errore(QStringLiteral("struttura troppo profonda o troppo estesa"));
            auto nodo = std::make_unique<Nodo>();
            nodo->nome = xml.name().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                nodo->attributi.emplace_back(a.name().toString(), a.value().toString());
            // The plain pointer is taken before the move, which empties nodo; the node itself
            // stays at the same address.
            Nodo *p = nodo.get();
            if (pila.empty())
                radice = std::move(nodo);
            else
                pila.back()->figli.push_back(std::move(nodo));
            pila.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!pila.empty())
                pila.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text may arrive in several tokens, for instance around a child element or a CDATA
            // section, so the pieces are added and not assigned.
            if (!pila.empty())
                pila.back()->testo += xml.text();
            break;
        default:
            break;
        }
    }
    // A syntax error or a document that ends too early also ends the loop, so it can be told from
    // a normal end only here.
    if (xml.hasError())
        errore(QStringLiteral("riga %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    if (!radice)
        errore(QStringLiteral("nessun elemento"));
    return radice;
}

// An amount of the survey: "." or "," as the decimal mark; with both, "." groups the thousands.
bool importo(const QString &cTesto, double &nValore)
{
    QString t = cTesto.trimmed();
    // "1.234,56" loses its "." and becomes "1234.56". Without a comma the "." stays the decimal
    // mark, so "1.234" reads as 1.234.
    if (t.contains(u',')) {
        if (t.contains(u'.'))
            t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    nValore = t.toDouble(&ok);
    return ok && std::isfinite(nValore);
}

double numeroOZero(const QString &cTesto)
{
    // Blank or unreadable text counts as 0, so a surface given without its ares still adds up from
    // the other parts.
    bool ok = false;
    const double v = cTesto.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Writes into the current row of the table it is given: nuovaRiga opens the row, the other methods
// fill it, and fabbricato or terreno posts it.
class LettoreXml {
public:
    LettoreXml(ClientDataSet &tab)
        : m_tab(tab)
    {
    }

    Field &campo(const char *nome) const { return m_tab.fieldByName(QString::fromLatin1(nome)); }

    void nuovaRiga(const QString &cComune, const QString &cCatasto, const QString &cSezione)
    {
        // The row is left open, and the caller has to post it once its fields are filled. It is
        // counted here, at the append.
        m_tab.append();
        campo("COMUNE").setAsString(cComune);
        campo("CATASTO").setAsString(cCatasto);
        campo("SEZIONE").setAsString(cSezione);
        ValoriInizialiRigaVisura(m_tab);
        ++m_nRighe;
    }

    // Sheet, parcel and sub-unit of an identifier; its section when the group names none.
    void identificativo(const Nodo *id)
    {
        // A null identifier is a normal case: the row stays, with sheet, parcel and sub-unit not
        // written.
        if (!id)
            return;
        campo("FOGLIO").setAsString(valore(id, QLatin1String("Foglio")));
        campo("MAPPALE").setAsString(valoreTra(id, {QLatin1String("ParticellaNum"), QLatin1String("Particella")}));
        campo("SUB").setAsString(valore(id, QLatin1String("Subalterno")));
        // nuovaRiga has already written the group's section, which therefore takes precedence over
        // the identifier's own.
        if (campo("SEZIONE").asString().isEmpty())
            campo("SEZIONE").setAsString(
                valoreTra(id, {QLatin1String("SezUrbana"), QLatin1String("SezCensuaria"), QLatin1String("Sezione")}));
    }

    void importoIn(const char *cCampo, const QString &cTesto)
    {
        // An amount that cannot be read leaves the field as it was instead of writing 0.
        double v = 0;
        if (importo(cTesto, v))
            campo(cCampo).setAsFloat(v);
    }

    // The identifiers of an item in document order: the first is the item's, the others merged with it (several
    // in one DatiIdentificativi, or one in each later DatiIdentificativi).
    static std::vector<const Nodo *> identificativiDi(const std::vector<const Nodo *> &dati)
    {
        std::vector<const Nodo *> elenco;
        // With A and B in the first DatiIdentificativi and C in the second the list is A, B, C. If
        // the first has none, a null entry takes the item's place so that C still counts as
        // merged. No DatiIdentificativi at all gives an empty list.
        for (size_t i = 0; i < dati.size(); ++i) {
            const std::vector<const Nodo *> definitivi = dati[i]->tutti(QLatin1String("IdentificativoDefinitivo"));
            if (i == 0 && definitivi.empty())
                elenco.push_back(nullptr); // the item's row still comes, without its identifier
            for (const Nodo *d : definitivi)
                elenco.push_back(d);
        }
        return elenco;
    }

    void indirizzo(const Nodo &imm)
    {
        const Nodo *ind = imm.figlio(QLatin1String("DatiIndirizzo"));
        // IndirizzoImm is looked for inside DatiIndirizzo when that exists, otherwise directly
        // under the item. Whether it holds another IndirizzoImm tells the two shapes apart.
        const Nodo *esterno
            = ind ? ind->figlio(QLatin1String("IndirizzoImm")) : imm.figlio(QLatin1String("IndirizzoImm"));
        if (!esterno)
            return;
        QString cUbicazione, cCivico, cPiano;
        if (esterno->figlio(QLatin1String("IndirizzoImm"))) {
            // the older shape: the street, the number and the floor each an element of its own
            cCivico = valore(esterno, QLatin1String("NumeroCivico"));
            cPiano = valore(ind, QLatin1String("Piano"));
            cUbicazione = valore(esterno, QLatin1String("IndirizzoImm")).trimmed() + u' ' + cCivico;
        } else {
            // the land registry's: the address as the element's text, number and floor beside it when given
            cCivico = valoreTra(esterno, {QLatin1String("NumeroCivico"), QLatin1String("Civico1")});
            // The floor is looked for beside the address first, then inside it.
            cPiano = valoreTra(ind ? ind : esterno, {QLatin1String("Piano")});
            if (cPiano.isEmpty())
                cPiano = valore(esterno, QLatin1String("Piano"));
            cUbicazione = esterno->testo.simplified();
            // The number is added only when the text lacks it: "VIA ROMA 12" with number 12 stays
            // as it is, while "VIA ROMA" becomes "VIA ROMA 12".
            if (!cCivico.isEmpty() && !cUbicazione.contains(cCivico))
                cUbicazione += u' ' + cCivico;
        }
        if (!cPiano.isEmpty())
            cUbicazione += QStringLiteral(", piano ") + cPiano;
        campo("NCIVICO").setAsString(cCivico);
        campo("PIANO").setAsString(cPiano);
        campo("UBICAZIONE").setAsString(cUbicazione);
    }

    void fabbricato(const Nodo &imm, const QString &cComune, const QString &cSezione)
    {
        const std::vector<const Nodo *> identificativi
            = identificativiDi(imm.tutti(QLatin1String("DatiIdentificativi")));
        // Without any DatiIdentificativi the item gives no row.
        if (identificativi.empty())
            return;
        nuovaRiga(cComune, QStringLiteral("CF"), cSezione);
        identificativo(identificativi.front());
        if (const Nodo *cl = imm.figlio(QLatin1String("DatiClassamentoF"))) {
            campo("ZONA").setAsString(valoreTra(cl, {QLatin1String("ZonaCensuaria"), QLatin1String("Zona")}));
            campo("CATEGORIA").setAsString(valore(cl, QLatin1String("Categoria")));
            campo("CLASSE").setAsString(valore(cl, QLatin1String("Classe")));
            importoIn("RENDITA", valore(cl, QLatin1String("RenditaEuro")));
            // Unit and value are joined, the unit in lower case: "VANI" and "4,5" give "vani 4,5".
            if (const Nodo *cons = cl->figlio(QLatin1String("Consistenza")))
                campo("CONSISTENZA")
                    .setAsString(
                        valore(cons, QLatin1String("Unita")).toLower() + u' ' + valore(cons, QLatin1String("Valore")));
        }
        indirizzo(imm);
        m_tab.post();
        // The merged identifiers follow their main row directly, since their note refers to the
        // preceding one. Class, income and address are written to the main row alone.
        for (size_t i = 1; i < identificativi.size(); ++i) {
            nuovaRiga(cComune, QStringLiteral("CF"), cSezione);
            identificativo(identificativi[i]);
            campo("GRAFFATO").setAsInteger(1);
            campo("OSSERVAZIONI").setAsString(QStringLiteral("Graffato al precedente progressivo"));
            m_tab.post();
        }
    }

    void terreno(const Nodo &imm, const QString &cComune, const QString &cSezione)
    {
        // The rows of a parcel come from its classes, all with the first identifier; a parcel
        // without DatiClassamentoT gives no row.
        const Nodo *dati = imm.figlio(QLatin1String("DatiIdentificativi"));
        if (!dati)
            return;
        const Nodo *id = dati->figlio(QLatin1String("IdentificativoDefinitivo"));
        // One row per class: the land registry's files hold them as ClassamentoT inside DatiClassamentoT.
        std::vector<const Nodo *> classi;
        for (const Nodo *cl : imm.tutti(QLatin1String("DatiClassamentoT"))) {
            const std::vector<const Nodo *> interne = cl->tutti(QLatin1String("ClassamentoT"));
            if (interne.empty())
                classi.push_back(cl);
            else
                classi.insert(classi.end(), interne.begin(), interne.end());
        }
        for (const Nodo *cl : classi) {
            nuovaRiga(cComune, QStringLiteral("CT"), cSezione);
            identificativo(id);
            const QString cPorzione = valore(cl, QLatin1String("Porzione"));
            // Has to follow identificativo, which sets MAPPALE: parcel 123 with portion AA becomes
            // "123 (AA)". A "-" stands for no portion.
            if (!cPorzione.isEmpty() && cPorzione != QLatin1String("-"))
                campo("MAPPALE").setAsString(campo("MAPPALE").asString() + QStringLiteral(" (") + cPorzione + u')');
            const QString cQualita = valore(cl, QLatin1String("Qualita"));
            campo("UBICAZIONE").setAsString(cQualita.left(1).toUpper() + cQualita.mid(1).toLower());
            campo("CLASSE").setAsString(valore(cl, QLatin1String("Classe")));
            importoIn("RENDITA", valore(cl, QLatin1String("RedditoDominicaleEuro")));
            importoIn("RAL", valore(cl, QLatin1String("RedditoAgrarioEuro")));
            if (const Nodo *sup = cl->figlio(QLatin1String("SuperficieT"))) {
                const QString ha = valore(sup, QLatin1String("Ha"));
                const QString are = valore(sup, QLatin1String("Are"));
                const QString ca = valore(sup, QLatin1String("Ca"));
                // Ha 1, Are 23, Ca 45 are written as "001.23.45", and the surface below is 10000 +
                // 2300 + 45 = 12345.
                campo("CONSISTENZA")
                    .setAsString(ha.rightJustified(3, u'0') + u'.' + are.rightJustified(2, u'0') + u'.'
                        + ca.rightJustified(2, u'0'));
                const double s = numeroOZero(ha) * 10000 + numeroOZero(are) * 100 + numeroOZero(ca);
                if (std::fabs(s) < 1e12)
                    campo("SUPCAT").setAsFloat(s);
            } else if (const QString mq = valore(cl, QLatin1String("SuperficieMQ")); !mq.isEmpty()) {
                // square metres, written as hectares, ares and centiares
                bool ok = false;
                // Whole square metres only: 12345 splits into 1, 23 and 45 and gives the same
                // "001.23.45". Other text leaves both fields unwritten.
                const qint64 s = mq.toLongLong(&ok);
                if (ok && s >= 0 && s < qint64(1e12)) {
                    campo("CONSISTENZA")
                        .setAsString(QStringLiteral("%1.%2.%3")
                                         .arg(s / 10000, 3, 10, QLatin1Char('0'))
                                         .arg((s / 100) % 100, 2, 10, QLatin1Char('0'))
                                         .arg(s % 100, 2, 10, QLatin1Char('0')));
                    campo("SUPCAT").setAsFloat(double(s));
                }
            }
            m_tab.post();
        }
    }

    int m_nRighe = 0;

private:
    ClientDataSet &m_tab;
};

} // namespace

int LeggiRigheVisuraXML(
    const QByteArray &dati, ClientDataSet &immobili, const std::function<QString(const QString &)> &comuneDaCodice)
{
    const std::unique_ptr<Nodo> radice = analizza(dati);
    const Nodo *visura = radice->figlio(QLatin1String("VisuraSoggettoAttuale"));
    // A well-formed document without this element directly under the root is no error: it gives 0
    // rows.
    if (!visura)
        return 0;
    LettoreXml lettore(immobili);
    // The land registry's groups, then those of the older shape.
    std::vector<const Nodo *> gruppi = visura->tutti(QLatin1String("GruppoUnitaImmobiliari"));
    // With both shapes in one document, the older groups come last whatever their position.
    for (const Nodo *g : visura->tutti(QLatin1String("GruppoUnitaVirurirovor")))
        gruppi.push_back(g);
    for (const Nodo *gruppo : gruppi) {
        const QString cCodice = valore(gruppo, QLatin1String("CodiceComune"));
        // The callback may be unset or may not know the code; the code itself then stands in for
        // the name.
        QString cComune = comuneDaCodice && !cCodice.isEmpty() ? comuneDaCodice(cCodice) : QString();
        if (cComune.isEmpty())
            cComune = cCodice;
        const QString cTipo = valore(gruppo, QLatin1String("TipoCatasto"));
        const QString cSezione = valore(gruppo, QLatin1String("Sezione"));
        // Items in document order, whichever shape names them.
        const auto elementi = [gruppo](QLatin1String reale, QLatin1String precedente) {
            // One pass over the children keeps document order when both names occur; a search per
            // name would put all of one before the other.
            std::vector<const Nodo *> elenco;
            for (const auto &f : gruppo->figli)
                if (f->nome == reale || f->nome == precedente)
                    elenco.push_back(f.get());
            return elenco;
        };
        // A group of any other kind gives no rows and raises no error.
        if (cTipo == QLatin1String("F")) {
            for (const Nodo *imm : elementi(QLatin1String("ImmobileFabbricatiS"), QLatin1String("ImmobileFabbricati")))
                lettore.fabbricato(*imm, cComune, cSezione);
        } else if (cTipo == QLatin1String("T")) {
            for (const Nodo *imm : elementi(QLatin1String("ImmobileTerreniS"), QLatin1String("ImmobileTerreni")))
                lettore.terreno(*imm, cComune, cSezione);
        }
    }
    return lettore.m_nRighe;
}

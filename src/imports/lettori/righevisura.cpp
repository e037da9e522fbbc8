/*
 * Turns the text pieces of a survey's pages into property rows and, in a second pass, owner rows.
 * A piece carries no label, so its column is told from the x position that opens its line.
 * Lettore::leggi lets statoRiga follow the headings, then hands a sheet number to the row reader
 * of its layout, which looks ahead for the other columns and posts the row. Municipality, section
 * and cadastre are remembered between lines, so the pieces must come in page order.
 */
#include "imports/lettori/righevisura.h"

#include "imports/lettori/tabellevisura.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <cmath>

namespace {

const QString cGraffato = QStringLiteral("Graffato al precedente progressivo");

// A number written with "." as the decimal mark, whatever the user's locale.
bool leggiNumero(const QString &cTesto, double *pValore = nullptr)
{
    bool ok = false;
    const double v = cTesto.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (pValore)
        *pValore = v;
    return true;
}

// ValoreInIntervallo on the first nCaratteri characters of the line, both ends included.
bool inIntervallo(const QString &cRiga, int nCaratteri, double nMinimo, double nMassimo)
{
    // The count sets the precision: of "162.75,..." three characters give 162, five 162.7 and six
    // 162.75, cut and not rounded. Six characters of "68.00,..." take in the comma and are no
    // number, so a six-character test fails for a two-digit x.
    double v = 0;
    return leggiNumero(cRiga.left(nCaratteri), &v) && v >= nMinimo && v <= nMassimo;
}

// The text of a line: its last comma-separated piece without double quotes.
QString testoRiga(const QString &cRiga)
{
    // A comma inside the text loses what stands before it: "VIA ROMA, 5" gives " 5". Amounts,
    // sizes and addresses are therefore cut from the whole line by their own code.
    const QStringList pezzi = cRiga.split(u',', Qt::SkipEmptyParts);
    if (pezzi.isEmpty())
        return {};
    QString t = pezzi.last();
    t.remove(u'"');
    return t;
}

// The sheet number that starts a land parcel of a survey per subject.
bool inizioTerrenoPerSoggetto(const QString &cRiga)
{
    return inIntervallo(cRiga, 5, 59.5, 71.5) && leggiNumero(testoRiga(cRiga));
}

// A parcel: a number, or a number once "." and "/" are removed, of at most 8 characters.
bool particellaValida(const QString &cTesto)
{
    if (leggiNumero(cTesto))
        return true;
    QString t = cTesto;
    t.remove(u'.');
    t.remove(u'/');
    return t.size() <= 8 && leggiNumero(t);
}

// An amount after "Euro": thousands points dropped, the first comma as the decimal mark.
bool leggiImporto(const QString &cRiga, double &nValore)
{
    const int p = cRiga.indexOf(QLatin1String("Euro"));
    if (p < 0)
        return false;
    // Five characters skip "Euro" and the one after it. "Euro 1.234,56" becomes "1234,56", which
    // the comma keeps from being a number, and then "1234.56", which is read.
    QString t = cRiga.mid(p + 5, 99);
    t.remove(u'"');
    t.remove(u'.');
    if (leggiNumero(t, &nValore))
        return true;
    const int virgola = t.indexOf(u',');
    if (virgola >= 0)
        t[virgola] = u'.';
    return leggiNumero(t, &nValore);
}

// The size column keeps the commas of its text: everything after the quoted font name.
QString testoDopoPrimoCampoVirgolettato(const QString &cRiga)
{
    // The font name lies between the first ," and the next ",. A line ending in "F1","4,5 vani"
    // gives "4,5 vani", where testoRiga would give "5 vani".
    const int inizio = cRiga.indexOf(QLatin1String(",\""));
    if (inizio < 0)
        return {};
    const int fine = cRiga.indexOf(QLatin1String("\","), inizio + 2);
    if (fine < 0)
        return {};
    QString t = cRiga.mid(fine + 2);
    t.remove(u'"');
    return t;
}

// "ddd.aa.cc" of a surface in square metres.
QString consistenzaDaSuperficie(qint64 s)
{
    // Padding to seven digits keeps the cuts in place: 12345 becomes "0012345" and then
    // "001.23.45", 1 hectare, 23 ares, 45 centiares.
    const QString d = QString::number(s).rightJustified(7, u'0');
    return d.mid(0, 3) + u'.' + d.mid(3, 2) + u'.' + d.mid(5, 2);
}

// Surfaces and incomes of the first and the second portion of a land parcel.
struct Accumuli {
    qint64 ha[2] = {0, 0};
    qint64 are[2] = {0, 0};
    qint64 ca[2] = {0, 0};
    double dom[2] = {0, 0};
    double agr[2] = {0, 0};
};

// Reads one list of lines. It refers to the lines, the context and the table without copying them,
// so they must outlive it. The heading state and the counters are not reset between calls.
class Lettore {
public:
    Lettore(const QStringList &righe, const ContestoRigheVisura &contesto, ClientDataSet &immobili)
        : m_righe(righe)
        , m_ctx(contesto)
        , m_tab(immobili)
    {
    }

    EsitoRigheVisura leggi();
    void leggiSoggetti(ClientDataSet &soggetti);

private:
    // An index outside the list gives an empty text, which is no number, so looking at j - 2 or j
    // + 1 needs no bounds test.
    QString riga(qsizetype i) const { return i >= 0 && i < m_righe.size() ? m_righe.at(i) : QString(); }
    Field &campo(const char *nome) const { return m_tab.fieldByName(QString::fromLatin1(nome)); }

    void statoRiga(qsizetype j);
    void inizioRiga(const QString &cCatasto, bool lPreimpostaSpunta);
    void rigaFabbricati(qsizetype j);
    void graffatoInterno(const QString &cSezione, const QString &cMappale, const QString &cSub);
    void rigaTerreniPerSoggetto(qsizetype j);
    void rigaTerreniPerImmobile(qsizetype j);
    void inizioTerreno(qsizetype j);
    void totaliTerreni(const Accumuli &a, bool lDuePorzioni);
    void assegna(int nIndiceTipo)
    {
        if (m_ctx.elenco)
            m_ctx.elenco->AssegnaGruppoImmobile(m_tab, nIndiceTipo);
    }

    const QStringList &m_righe;
    const ContestoRigheVisura &m_ctx;
    ClientDataSet &m_tab;

    bool m_lPerImmobile = false;
    QString m_cComune;
    QString m_cSezioneNome;
    QString m_cSezioneTestata;
    QString m_cCatasto;
    QString m_cIndirizzo; // address text of the last buildings item
    int m_nSpuntate = 0;
    int m_nRighe = 0;
};

// A whole number of a surface column; anything else is a damaged survey.
qint64 intero(const QString &cTesto)
{
    // toLongLong refuses "12.5", so a decimal raises the error just like a negative number or one
    // above 100000000. The message quotes at most 40 characters.
    bool ok = false;
    const qint64 v = cTesto.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 100000000)
        throw ValtorError(
            QStringLiteral("La visura contiene una superficie non valida (\"%1\"): il file non può essere importato")
                .arg(cTesto.left(40)));
    return v;
}

// A surface column adds its whole number; other texts are not surfaces.
void aggiungi(const QString &cTesto, qint64 &nSomma)
{
    if (leggiNumero(cTesto))
        nSomma += intero(cTesto);
}

// Runs on each line before leggi looks for a row there. A heading among the lines a row reader has
// looked ahead over takes effect when leggi reaches it, after that row is posted.
void Lettore::statoRiga(qsizetype j)
{
    const QString cRiga = m_righe.at(j);
    const QString up = cRiga.toUpper();

    if (j < 20
        && (up.contains(QLatin1String("VISURA PER IMMOBILE"))
            || up.contains(QLatin1String("VISURA SINTETICA PER IMMOBILE"))))
        m_lPerImmobile = true;

    QString preso;
    bool lComune = false;
    int p = -1;
    if ((p = up.indexOf(QLatin1String("SITI NEL COMUNE DI"))) >= 0
        || (p = up.indexOf(QLatin1String("SITE NEL COMUNE DI"))) >= 0) {
        preso = cRiga.mid(p + 19, 99);
        lComune = true;
    } else if ((p = up.indexOf(QLatin1String("COMUNE DI"))) >= 0 && !up.contains(QLatin1String("PROVENIENTE"))
        && !up.contains(QLatin1String("TRASFERITO")) && inIntervallo(cRiga, 6, 0, 500)) {
        preso = cRiga.mid(p + 10, 99);
        lComune = true;
    }
    if (lComune) {
        const int parentesi = preso.indexOf(u'(');
        // The name ends at "(": "ALFA SEZIONE DI BETA (..." gives municipality "ALFA" and section
        // "BETA". A heading without "(" empties both, and the rows after it start with no
        // municipality.
        preso = parentesi >= 0 ? preso.left(parentesi).trimmed() : QString();
        const int s = preso.toUpper().indexOf(QLatin1String("SEZIONE DI"));
        if (s >= 0) {
            m_cSezioneNome = preso.mid(s + 10, 1) == QLatin1String(" ") ? preso.mid(s + 11, 99) : QString();
            m_cComune = preso.left(s).trimmed();
        } else {
            m_cSezioneNome.clear();
            m_cComune = preso;
        }
        m_cComune.replace(u'`', u'\'');
        m_cSezioneNome.replace(u'`', u'\'');
    }

    if (up.contains(QLatin1String("CATASTO DEI FABBRICATI")) || up.contains(QLatin1String("CATASTO FABBRICATI"))) {
        m_cCatasto = QStringLiteral("CF");
        m_cSezioneTestata.clear();
        const int c = up.indexOf(QLatin1String("(CODICE"));
        if (!m_cSezioneNome.isEmpty() && c >= 0)
            m_cSezioneTestata = cRiga.mid(c + 12, 1);
    }
    // Tested after the buildings, so a line naming both cadastres ends as land. "COL CATASTO
    // TERRENI" is left out because it would switch the state.
    if ((up.contains(QLatin1String("CATASTO DEI TERRENI")) || up.contains(QLatin1String("CATASTO TERRENI")))
        && !up.contains(QLatin1String("COL CATASTO TERRENI")))
        m_cCatasto = QStringLiteral("CT");
}

// Opens a record and leaves it open: the caller fills the other fields and posts it. COMUNE and
// PROVINCIA are set here because assegna, called next, reads them from the row.
void Lettore::inizioRiga(const QString &cCatasto, bool lPreimpostaSpunta)
{
    m_tab.append();
    if (m_ctx.lConFinestra) {
        bool lSpunta = m_ctx.lNuovaPratica;
        // In an existing document the tick needs the same municipality, compared without case, and
        // the same type, 1 for "CF" and 2 for land. An empty cComuneImmobile matches any
        // municipality.
        if (!m_ctx.lNuovaPratica && lPreimpostaSpunta) {
            const bool lComune
                = m_ctx.cComuneImmobile.isEmpty() || m_ctx.cComuneImmobile.compare(m_cComune, Qt::CaseInsensitive) == 0;
            const int nTipo = cCatasto == QLatin1String("CF") ? 1 : 2;
            lSpunta = lComune && m_ctx.nTipoImmobile == nTipo;
        }
        campo("IMPORT").setAsBoolean(lSpunta);
        if (lSpunta)
            ++m_nSpuntate;
    }
    campo("CATASTO").setAsString(cCatasto);
    ValoriInizialiRigaVisura(m_tab);
    campo("COMUNE").setAsString(m_cComune);
    if (m_ctx.provincia)
        campo("PROVINCIA").setAsString(m_ctx.provincia(m_cComune));
    ++m_nRighe;
}

// Posts the row being read with the address gathered so far and opens a joined one on the same
// sheet. A null cMappale keeps the parcel, a null cSub leaves SUB empty. After parcel 120 with SUB
// 3, a further SUB 4 gives a new row, 120 with SUB 4 and GRAFFATO 1.
void Lettore::graffatoInterno(const QString &cSezione, const QString &cMappale, const QString &cSub)
{
    campo("UBICAZIONE").setAsString(m_cIndirizzo.trimmed());
    // Sheet and parcel are copied before the post, because campo reads the current record and
    // inizioRiga replaces it.
    const QString cFoglio = campo("FOGLIO").asString();
    const QString cMappaleChiuso = campo("MAPPALE").asString();
    m_tab.post();
    m_cIndirizzo.clear();
    inizioRiga(QStringLiteral("CF"), true);
    campo("SEZIONE").setAsString(cSezione);
    campo("GRAFFATO").setAsInteger(1);
    campo("FOGLIO").setAsString(cFoglio);
    campo("MAPPALE").setAsString(cMappale.isNull() ? cMappaleChiuso : cMappale);
    if (!cSub.isNull())
        campo("SUB").setAsString(cSub);
    campo("OSSERVAZIONI").setAsString(cGraffato);
    assegna(0);
}

// Starts from the sheet number at j and reads up to the next piece in the sheet column. A further
// parcel or SUB goes through graffatoInterno, so one call may write several rows; the last is
// posted at the end.
void Lettore::rigaFabbricati(qsizetype j)
{
    const QString cFoglio = testoRiga(m_righe.at(j));
    // A piece in the 34 to 42 column marks a new property. It may be two lines back, since a
    // section piece can stand in between. Without it the row is joined to the one before.
    const bool lNuovo = inIntervallo(riga(j - 1), 5, 34, 42) || inIntervallo(riga(j - 2), 5, 34, 42);
    QString cSezione;
    if (inIntervallo(riga(j - 1), 2, 68, 76)) {
        cSezione = testoRiga(riga(j - 1));
        if (cSezione.toUpper() == QLatin1String("ANNOTAZIONE"))
            cSezione.clear();
    }
    if (cSezione.isEmpty())
        cSezione = m_cSezioneTestata;

    inizioRiga(QStringLiteral("CF"), !m_ctx.lDaAlbero);
    campo("SEZIONE").setAsString(cSezione);
    campo("FOGLIO").setAsString(cFoglio);
    campo("GRAFFATO").setAsInteger(lNuovo ? 0 : 1);
    if (!lNuovo)
        campo("OSSERVAZIONI").setAsString(cGraffato);
    assegna(0);
    m_cIndirizzo.clear();
    bool lStop = false;

    for (qsizetype k = j + 1; k < m_righe.size() && !inIntervallo(m_righe.at(k), 6, 114, 122); ++k) {
        const QString &r = m_righe.at(k);
        const QString t = testoRiga(r);
        if (inIntervallo(r, 3, 162, 172)) {
            if (!r.toUpper().contains(QLatin1String("COMPRENDE")) && particellaValida(t)) {
                if (campo("MAPPALE").asString().isEmpty())
                    campo("MAPPALE").setAsString(t);
                else if (leggiNumero(t))
                    graffatoInterno(cSezione, t, QString());
            }
        } else if (inIntervallo(r, 3, 204, 211)) {
            if (leggiNumero(t)) {
                if (campo("SUB").asString().isEmpty())
                    campo("SUB").setAsString(t);
                else
                    graffatoInterno(cSezione, QString(), t);
            }
        } else if (inIntervallo(r, 3, 235, 244)) {
            if (leggiNumero(t))
                campo("ZONA").setAsString(t);
        } else if (inIntervallo(r, 3, 304, 312)) {
            campo("CATEGORIA").setAsString(t);
        } else if (inIntervallo(r, 3, 349, 351)) {
            if (leggiNumero(t) || t == QLatin1String("U"))
                campo("CLASSE").setAsString(t);
        } else if (inIntervallo(r, 3, 379, 390)) {
            if (campo("CONSISTENZA").asString().isEmpty())
                campo("CONSISTENZA").setAsString(testoDopoPrimoCampoVirgolettato(r));
        } else if (inIntervallo(r, 3, 500, 517)) {
            double v = 0;
            if (r.contains(QLatin1String("Euro")) && leggiImporto(r, v))
                campo("RENDITA").setAsFloat(v);
        } else if (r.startsWith(QLatin1String("562"))) {
            // Once an address has begun, a further piece counts only if it holds ";". "VIA ROMA"
            // and then "5; piano T" give "VIA ROMA 5".
            if (lStop || !(r.contains(u';') || m_cIndirizzo.isEmpty()))
                continue;
            QString valore = t;
            const QStringList pezzi = r.split(u',', Qt::SkipEmptyParts);
            // A plain line has six fields, so a seventh means a comma in the text: "VIA ROMA, 5;"
            // was split in two and is joined again here.
            if (pezzi.size() > 6) {
                valore = pezzi.at(5).trimmed() + QStringLiteral(", ") + pezzi.at(6).trimmed();
                valore.remove(u'"');
            }
            if (valore.startsWith(QLatin1String("VARIAZIONE"))) {
                lStop = true;
            } else if (valore.contains(u';')) {
                m_cIndirizzo = m_cIndirizzo.trimmed() + u' ' + valore.left(valore.indexOf(u';'));
            } else {
                m_cIndirizzo = valore;
            }
        } else if (r.startsWith(QLatin1String("32.00"))) {
            if (t.toUpper() == QLatin1String("INDIRIZZO") && k + 1 < m_righe.size())
                m_cIndirizzo = testoRiga(m_righe.at(k + 1));
        }
    }

    m_cIndirizzo.remove(u';');
    m_cIndirizzo = m_cIndirizzo.trimmed();
    // A text with "DATA:" is not taken as an address. The member keeps its value after the post,
    // because leggi uses it for a survey per property.
    if (m_cIndirizzo.toUpper().contains(QLatin1String("DATA:")))
        m_cIndirizzo.clear();
    campo("UBICAZIONE").setAsString(m_cIndirizzo);
    m_tab.post();
}

// Shared start of both land layouts; the record stays open until totaliTerreni posts it. The
// section lookup gets the municipality in capitals.
void Lettore::inizioTerreno(qsizetype j)
{
    inizioRiga(QStringLiteral("CT"), true);
    assegna(1);
    campo("GRAFFATO").setAsInteger(0);
    if (!m_cSezioneNome.isEmpty() && m_ctx.siglaSezione)
        campo("SEZIONE").setAsString(
            m_ctx.siglaSezione(m_cComune.trimmed().toUpper() + u' ' + m_cSezioneNome.trimmed()));
    campo("FOGLIO").setAsString(testoRiga(m_righe.at(j)));
}

// Brings the units to square metres and posts the row: 1 hectare, 23 ares and 45 centiares make
// 10000 + 2300 + 45 = 12345. A zero surface leaves its fields unset, while incomes are written
// even at zero.
void Lettore::totaliTerreni(const Accumuli &a, bool lDuePorzioni)
{
    for (int i = 0; i < (lDuePorzioni ? 2 : 1); ++i) {
        const qint64 s = a.ha[i] * 10000 + a.are[i] * 100 + a.ca[i];
        if (s > 0) {
            campo(i == 0 ? "CONSISTENZA" : "CONSISTENZA2").setAsString(consistenzaDaSuperficie(s));
            campo(i == 0 ? "SUPCAT" : "SUPCAT2").setAsFloat(double(s));
        }
    }
    campo("RENDITA").setAsFloat(a.dom[0]);
    campo("RAL").setAsFloat(a.agr[0]);
    if (lDuePorzioni) {
        campo("RENDITA2").setAsFloat(a.dom[1]);
        campo("RAL2").setAsFloat(a.agr[1]);
    }
    m_tab.post();
}

void Lettore::rigaTerreniPerSoggetto(qsizetype j)
{
    inizioTerreno(j);
    Accumuli a;
    const bool lPorzioni = m_ctx.lDividiPorzioni;
    // Filling UBICAZIONE2 sends the surfaces that follow to the second portion, so a quality must
    // come before its surfaces. With 1 hectare before and 2 after, splitting gives 10000 and 20000
    // square metres; without it the first portion gets 30000.
    auto porzione = [&] { return (!campo("UBICAZIONE2").asString().isEmpty() && lPorzioni) ? 1 : 0; };

    // A parcel ends where the next one starts, so every piece is read once.
    for (qsizetype k = j + 1;
         k < m_righe.size() && !inIntervallo(m_righe.at(k), 5, 60.5, 71.5) && !inizioTerrenoPerSoggetto(m_righe.at(k));
         ++k) {
        const QString &r = m_righe.at(k);
        const QString t = testoRiga(r);
        double v = 0;
        if (inIntervallo(r, 5, 96.3, 111)) {
            if (particellaValida(t))
                campo("MAPPALE").setAsString(t);
        } else if (inIntervallo(r, 6, 142, 149)) {
            if (leggiNumero(t))
                campo("SUB").setAsString(t);
        } else if (inIntervallo(r, 6, 188, 200)) {
            QString qualita = t;
            // A quality may run over two pieces, joined here. If the loop then meets the second
            // piece again, the piece before it is not in the portion column, so it does not pass
            // for a second portion.
            if (!qualita.isEmpty() && k + 1 < m_righe.size() && inIntervallo(m_righe.at(k + 1), 6, 189, 201))
                qualita += u' ' + testoRiga(m_righe.at(k + 1));
            const QString prima = riga(k - 1);
            const QString cPorzione = testoRiga(prima);
            if (campo("UBICAZIONE").asString().isEmpty()) {
                campo("UBICAZIONE").setAsString(qualita);
                if (inIntervallo(prima, 6, 163, 166) && cPorzione.size() == 2)
                    campo("PORZIONE").setAsString(cPorzione);
            } else if (campo("UBICAZIONE2").asString().isEmpty() && inIntervallo(prima, 6, 163, 168)
                && (cPorzione.size() == 1 || cPorzione.size() == 2) && cPorzione != QLatin1String(" ")
                && cPorzione != QLatin1String("-")) {
                campo("UBICAZIONE2").setAsString(qualita);
                campo("PORZIONE2").setAsString(cPorzione);
            }
        } else if (inIntervallo(r, 6, 268, 273)) {
            aggiungi(t, a.ha[porzione()]);
        } else if (inIntervallo(r, 6, 291, 294)) {
            aggiungi(t, a.are[porzione()]);
        } else if (inIntervallo(r, 6, 315, 318)) {
            aggiungi(t, a.ca[porzione()]);
        } else if (inIntervallo(r, 6, 384, 394) || inIntervallo(r, 6, 456, 464)) {
            // the first portion sums its incomes, the second keeps the last one
            double *reddito = inIntervallo(r, 6, 384, 394) ? a.dom : a.agr;
            if (r.contains(QLatin1String("Euro")) && leggiImporto(r, v)) {
                // The portion is chosen by the amounts, not by porzione(): with splitting on, 10
                // and then 7 leave 10 in the first and 7 in the second; with it off, the first
                // gets 17.
                if (reddito[0] == 0 || !lPorzioni)
                    reddito[0] += v;
                else
                    reddito[1] = v;
            }
        }
    }
    totaliTerreni(a, true);
}

// The same walk with the columns of the survey per property and a single portion, so the sums use
// index 0 alone.
void Lettore::rigaTerreniPerImmobile(qsizetype j)
{
    inizioTerreno(j);
    Accumuli a;
    for (qsizetype k = j + 1; k < m_righe.size() && !inIntervallo(m_righe.at(k), 5, 72, 78); ++k) {
        const QString &r = m_righe.at(k);
        const QString t = testoRiga(r);
        double v = 0;
        if (inIntervallo(r, 5, 117, 126)) {
            if (leggiNumero(t))
                campo("MAPPALE").setAsString(t);
        } else if (inIntervallo(r, 6, 160, 167)) {
            if (leggiNumero(t))
                campo("SUB").setAsString(t);
        } else if (inIntervallo(r, 6, 310, 320)) {
            aggiungi(t, a.ha[0]);
        } else if (inIntervallo(r, 6, 330, 340)) {
            aggiungi(t, a.are[0]);
        } else if (inIntervallo(r, 6, 350, 360)) {
            aggiungi(t, a.ca[0]);
        } else if (inIntervallo(r, 6, 435, 444)) {
            if (r.contains(QLatin1String("Euro")) && leggiImporto(r, v))
                a.dom[0] += v;
        } else if (inIntervallo(r, 6, 515, 524)) {
            if (r.contains(QLatin1String("Euro")) && leggiImporto(r, v))
                a.agr[0] += v;
        }
    }
    totaliTerreni(a, false);
}

// j moves by one even after a row reader has looked ahead, so that statoRiga sees the headings in
// between. Pieces inside a row are met again but fail the start test of that row's layout.
EsitoRigheVisura Lettore::leggi()
{
    for (qsizetype j = 0; j < m_righe.size(); ++j) {
        statoRiga(j);
        const QString &r = m_righe.at(j);
        if (m_cCatasto == QLatin1String("CF")) {
            if (inIntervallo(r, 6, 114, 122) && leggiNumero(testoRiga(r)))
                rigaFabbricati(j);
        } else if (m_cCatasto == QLatin1String("CT")) {
            if (!m_lPerImmobile && inizioTerrenoPerSoggetto(r))
                rigaTerreniPerSoggetto(j);
            else if (m_lPerImmobile && inIntervallo(r, 5, 72, 78) && leggiNumero(testoRiga(r)))
                rigaTerreniPerImmobile(j);
        }
    }
    // The last address read goes to the first row and the others are blanked. The loop walks the
    // whole table, so rows present before the call would be changed too.
    if (m_lPerImmobile && m_nRighe > 0) {
        m_tab.first();
        bool lPrima = true;
        while (!m_tab.eof()) {
            m_tab.edit();
            campo("UBICAZIONE").setAsString(lPrima ? m_cIndirizzo : QString());
            m_tab.post();
            lPrima = false;
            m_tab.next();
        }
    }
    return {m_nRighe, m_nSpuntate};
}

// Finds people by their birth wording and takes the line apart from the left, cutting away what
// was read: surname, name, place, date. The heading state is not used.
void Lettore::leggiSoggetti(ClientDataSet &soggetti)
{
    for (qsizetype j = 0; j < m_righe.size(); ++j) {
        const QString up = m_righe.at(j).toUpper();
        if (!(up.contains(QLatin1String("NATO A")) || up.contains(QLatin1String("NATA A"))
                || up.contains(QLatin1String("NATO IN")) || up.contains(QLatin1String("NATA IN")))
            || up.contains(QLatin1String("C.F.")))
            continue;
        // The header of a survey per subject prints the code on the name's line, "(CF: ...)"; owner rows print
        // it on the next line.
        QString t = testoRiga(m_righe.at(j));
        QString cCodice;
        if (const qsizetype pCf = t.toUpper().indexOf(QLatin1String("(CF:")); pCf >= 0) {
            const qsizetype fine = t.indexOf(u')', pCf);
            cCodice = t.mid(pCf + 4, fine < 0 ? -1 : fine - pCf - 4).trimmed().toUpper();
            t = (t.left(pCf) + (fine < 0 ? QString() : t.mid(fine + 1))).trimmed();
        } else {
            cCodice = testoRiga(riga(j + 1)).trimmed();
        }
        // Sixteen is the size of CODICEFISCALE. A text with a blank is no code and is emptied;
        // without a code the search for duplicates is skipped and the person is added.
        cCodice = cCodice.left(16);
        if (cCodice.contains(u' '))
            cCodice.clear();
        // One person once: an owner row is the same person as the subject when both carry the code.
        if (!cCodice.isEmpty() && soggetti.locate(QStringLiteral("CODICEFISCALE"), {cCodice}))
            continue;

        qsizetype n = 0;
        while (n < t.size() && ((t[n] >= u'A' && t[n] <= u'Z') || t[n] == u' ' || t[n] == u'\''))
            ++n;
        // The run of capitals and blanks takes in the initial of the name: in "ALFA Beta nato a
        // GAMMA" it is "ALFA B", and dropping two characters leaves "ALFA".
        const QString cCognome = n >= 2 ? t.left(n - 2) : QString();
        QString resto = t;
        if (!cCognome.isEmpty())
            resto.remove(resto.indexOf(cCognome), cCognome.size());
        resto = resto.trimmed();

        const int pNat = resto.indexOf(QLatin1String(" nat"));
        QString cNomeScritto = pNat > 0 ? resto.left(pNat) : QString();
        if (const int pv = cNomeScritto.indexOf(u';'); pv >= 0)
            cNomeScritto = cNomeScritto.left(pv);
        const QString cNome = cNomeScritto.toUpper();
        if (!cNomeScritto.isEmpty())
            resto.remove(resto.indexOf(cNomeScritto), cNomeScritto.size());
        resto = resto.trimmed();

        const QString upResto = resto.toUpper();
        const bool lIn = upResto.contains(QLatin1String("NATO IN")) || upResto.contains(QLatin1String("NATA IN"));
        // Skips "nato in" (7) or "nato a" (6). From " GAMMA il 01/02/1950" the place is "GAMMA",
        // and removing "GAMMA il " leaves the date in front for the ten characters read below.
        QString dopo = resto.mid(lIn ? 7 : 6);
        const int pIl = dopo.indexOf(QLatin1String("il "));
        const QString cLuogo = pIl > 0 ? dopo.left(pIl - 1).trimmed() : QString();
        const QString cTolto = cLuogo + QStringLiteral(" il ");
        if (const int p = dopo.indexOf(cTolto); p >= 0)
            dopo.remove(p, cTolto.size());
        const QDate dNascita = QDate::fromString(dopo.trimmed().left(10), QStringLiteral("dd/MM/yyyy"));

        soggetti.append();
        soggetti.fieldByName(QStringLiteral("COGNOME")).setAsString(cCognome);
        soggetti.fieldByName(QStringLiteral("NOME")).setAsString(cNome);
        soggetti.fieldByName(QStringLiteral("LDINAS")).setAsString(cLuogo);
        if (dNascita.isValid())
            soggetti.fieldByName(QStringLiteral("DDINAS")).setAsDate(dNascita);
        soggetti.fieldByName(QStringLiteral("CODICEFISCALE")).setAsString(cCodice);
        soggetti.post();
    }
}

} // namespace

// Gives the positions a fixed form, on which the character counts of inIntervallo rest:
// "59.5,700,..." becomes "59.50,700.00,...". A field that is not a number stays as it is.
QString NormalizzaRigaVisura(const QString &cRiga)
{
    QString r = cRiga;
    qsizetype inizio = 0;
    for (int campo = 0; campo < 2; ++campo) {
        const qsizetype fine = r.indexOf(u',', inizio);
        if (fine < 0)
            break;
        double v = 0;
        if (leggiNumero(r.mid(inizio, fine - inizio), &v)) {
            const QString nuovo = QString::number(v, 'f', 2);
            r.replace(inizio, fine - inizio, nuovo);
            inizio += nuovo.size() + 1;
        } else {
            inizio = fine + 1;
        }
    }
    return r;
}

EsitoRigheVisura LeggiRigheVisura(
    const QStringList &righe, const ContestoRigheVisura &contesto, ClientDataSet &immobili, ClientDataSet *soggetti)
{
    // The whole list is checked before the table is touched, so an overlong line fails with no row
    // added, while a bad surface throws with earlier rows already there. Dropping empty lines
    // makes the neighbours seen through riga real pieces. The list must outlive the reader.
    QStringList normalizzate;
    normalizzate.reserve(righe.size());
    for (const QString &r : righe) {
        if (r.size() > nMassimoCaratteriRigaVisura)
            throw ValtorError(QStringLiteral(
                "La visura contiene una riga di testo troppo lunga: il file è danneggiato e non può essere importato"));
        if (!r.isEmpty())
            normalizzate.append(NormalizzaRigaVisura(r));
    }
    Lettore lettore(normalizzate, contesto, immobili);
    const EsitoRigheVisura esito = lettore.leggi();
    if (soggetti)
        lettore.leggiSoggetti(*soggetti);
    return esito;
}

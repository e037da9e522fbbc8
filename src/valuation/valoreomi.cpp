/*
 * Values a property's cadastral units from the OMI quotations of its zone and semester.
 * CalcolaValoriOMIImmobile loads the quotations and walks the "CF" rows; for each,
 * CalcolaValoreOMIParticella settles typology and correction factor, and CalcolaValoreOMIRiga
 * finds the quotation and writes the row. The sum, reduced by the share, goes into the property
 * and the range into VALORIMEDI.XML. The functions share the cursor and range of VALORI: searches
 * restart from the first row and expect the range to be on the zone, so code that narrows it must
 * put it back.
 */
#include "valoreomi.h"

#include "common/dataset_routines.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/scopeguard.h"
#include "ricalcoloimmobili.h"
#include "tabellevalutazione.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace {

// The position gives the code: entry 0 is "01", entry 18 is "19". Inserting or reordering entries
// would change the meaning of the codes stored in the quotations.
const std::array<const char *, 19> kTipologie
    = {"Abitazioni civili", "Negozi", "Magazzini", "Uffici", "Ville e Villini", "Abitazioni di tipo economico", "Box",
        "Posti auto coperti", "Posti auto scoperti", "Laboratori", "Capannoni industriali", "Capannoni tipici",
        "Abitazioni signorili", "Uffici strutturati", "Autorimesse", "Centri commerciali", "Pensioni e assimilati",
        "Fabbricati e locali per esercizi sportivi", "Abitazioni tipiche dei luoghi"};

// The residential substitution chain: code, factor going up (towards a cheaper kind), factor going down.
struct AnelloOMI {
    // nMultiDown is multiplied in when the search reaches this link from a lower position,
    // nMultiUp when it reaches it from a higher one.
    const char *cIDTipo;
    double nMultiDown;
    double nMultiUp;
};
constexpr std::array<AnelloOMI, 5> kCatena
    = {{{"13", 1.0, 1.0}, {"05", 1.0, 1.2}, {"01", 1.2, 1.0}, {"19", 1.0, 1.2}, {"06", 1.2, 1.0}}};

// "ZONE" + 4 digits + "." + 2 digits + ".CDS" (older documents store it without the extension).
QRegularExpressionMatch semestre(const QString &cSemestre)
{
    static const QRegularExpression forma(
        QStringLiteral("^ZONE(\\d{4})\\.(\\d{2})(\\.CDS)?$"), QRegularExpression::CaseInsensitiveOption);
    return forma.match(cSemestre.trimmed());
}

// A parking unit is valued even without a floor, see CalcolaValoreOMIRiga. Either the real
// category or, with its flag on, the one set for OMI is enough.
bool parcheggio(const ClientDataSet &catasto)
{
    return TestoOVuoto(catasto, "CATEGORIA") == QLatin1String("C/6")
        || (FlagOFalso(catasto, "CATEGORIADIVERSAPEROMI")
            && TestoOVuoto(catasto, "CATEGORIAPEROMI") == QLatin1String("C/6"));
}

// The zone's quotation of a tipologia in a state (without regard to case); the cursor stays on it.
bool trovaQuotazione(ClientDataSet &valori, const QString &cCodice, const QString &cStato)
{
    if (!valori.isActive())
        return false;
    for (valori.first(); !valori.eof(); valori.next()) {
        if (valori.fieldByName(QStringLiteral("IDTIPOLOGIA")).asString() == cCodice
            && valori.fieldByName(QStringLiteral("STATO")).asString().compare(cStato, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// MIN of the zone's first quotation of a tipologia, any state; 0 when it has none.
double minimoTipologia(ClientDataSet &valori, const QString &cCodice)
{
    for (valori.first(); !valori.eof(); valori.next())
        if (valori.fieldByName(QStringLiteral("IDTIPOLOGIA")).asString() == cCodice)
            return valori.fieldByName(QStringLiteral("MIN")).asFloat();
    return 0;
}

// The factor and the typology that stand for a typology the zone does not quote (FattoreTipologiaOMI, line
// by line), from the zone's minima of the typologies it is measured against.
QStringList tipologiaSostitutiva(ClientDataSet &valori, int nPosizione)
{
    QList<double> minimi;
    // The codes have to follow the order of kCatena, since FattoreTipologiaOMI pairs minima and
    // links by position.
    for (const char *k : {"13", "05", "01", "19", "06"})
        minimi << minimoTipologia(valori, QLatin1String(k));
    // Entry 0 is the factor and entry 1 the code, which is empty when no substitute was found.
    return FattoreTipologiaOMI(nPosizione, minimi).split(QStringLiteral("\r\n"));
}

QString descrizioneParticella(const ClientDataSet &catasto)
{
    const QString t = IdentificativoParticella(catasto);
    return t.isEmpty() ? QString() : QStringLiteral(" (") + t + u')';
}

// The OMI range of the property written into its mean values (TIPO 1 minimum, 2 maximum); the mean of the
// positive values becomes the mean unit value.
void scriviValoriMedi(TabelleOMI &t, qint64 nIdImmobile, double nMinimo, double nMassimo)
{
    const QString cFile = QDir(t.cArchivioPath).filePath(QStringLiteral("VALORIMEDI.XML"));
    ClientDataSet medi;
    medi.loadFromFile(cFile);
    medi.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    medi.setIndexName(QStringLiteral("PrimaryIndex"));
    // Limits the search by TIPO, the mean and the deletions below to this property's rows; the
    // index must begin with IDIMMOBILE for that.
    medi.setRange({nIdImmobile}, {nIdImmobile});
    const QString cSemestre = TestoSemestreOMI(TestoOVuoto(t.IMMOBILI, "OMISEMESTRE"));
    for (const auto &[nTipo, cTesto, nValore] :
        {std::tuple {1, "Valore minimo OMI (", nMinimo}, std::tuple {2, "Valore massimo OMI (", nMassimo}}) {
        // An existing row of the same TIPO is overwritten, so repeating the calculation does not
        // pile up rows.
        if (medi.locate(QStringLiteral("TIPO"), {nTipo}))
            medi.edit();
        else
            medi.append();
        medi.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        medi.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QLatin1String(cTesto) + cSemestre + u')');
        medi.fieldByName(QStringLiteral("VALORE")).setAsFloat(nValore);
        medi.fieldByName(QStringLiteral("TIPO")).setAsInteger(nTipo);
        medi.post();
        CopiaValoreCampo(medi, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
    }
    double nSomma = 0;
    int nQuanti = 0;
    medi.first();
    // Rows of any TIPO take part in the mean, not just the two written above. Values 1000, 1500
    // and 0 give 1250 and the third row is deleted. Deleting brings the following row under the
    // cursor, so next is called only for rows that are kept.
    while (!medi.eof()) {
        const double v = medi.fieldByName(QStringLiteral("VALORE")).asFloat();
        if (v > 0) {
            nSomma += v;
            ++nQuanti;
            medi.next();
        } else {
            medi.remove();
        }
    }
    medi.saveToFile(cFile);
    if (nQuanti == 0)
        return;
    const double nMedia = nSomma / nQuanti;
    // Comparing at two decimals avoids editing and posting the property when the mean has not
    // really changed.
    if (Arrotonda(nMedia, 2) != Arrotonda(NumeroOZero(t.IMMOBILI, "VALOREMEDIOUNI"), 2)) {
        InModifica(t.IMMOBILI);
        t.IMMOBILI.fieldByName(QStringLiteral("VALOREMEDIOUNI")).setAsFloat(nMedia);
        t.IMMOBILI.post();
    }
}

} // namespace

QString CartellaSemestreOMI(const QString &cSemestre)
{
    const QRegularExpressionMatch m = semestre(cSemestre);
    return m.hasMatch() ? m.captured(1) + u'.' + m.captured(2) : QString();
}

// Keeps the extension as the semester has it: "ZONE2023.02" gives "VALORI2023.02", and with ".CDS"
// the result ends in ".CDS" too.
QString FileValoriSemestreOMI(const QString &cSemestre)
{
    const QRegularExpressionMatch m = semestre(cSemestre);
    return m.hasMatch() ? QStringLiteral("VALORI") + m.captured(1) + u'.' + m.captured(2) + m.captured(3) : QString();
}

// The half-year loses its leading zero: "ZONE2023.02.CDS" gives "20232".
QString CodiceServizioSemestreOMI(const QString &cSemestre)
{
    const QRegularExpressionMatch m = semestre(cSemestre);
    return m.hasMatch() ? m.captured(1) + QString::number(m.captured(2).toInt()) : QString();
}

QString TestoSemestreOMI(const QString &cSemestre)
{
    const QRegularExpressionMatch m = semestre(cSemestre);
    if (!m.hasMatch())
        return {};
    return QString::number(m.captured(2).toInt()) + QStringLiteral("° semestre ")
        + QString::number(m.captured(1).toInt());
}

QString PercorsoValoriOMI(const QString &cSystemPath, const QString &cSemestre)
{
    const QString f = FileValoriSemestreOMI(cSemestre);
    return f.isEmpty() ? QString() : QDir(cSystemPath).filePath(QStringLiteral("OMI/") + f);
}

QString PercorsoTabellaValoriOMI(const QString &cCommonPath, const QString &cSemestre)
{
    const QString c = CartellaSemestreOMI(cSemestre);
    return c.isEmpty() ? QString()
                       : QDir(cCommonPath).filePath(QStringLiteral("OMI.") + c + QStringLiteral("/OMIVALORI.DAT"));
}

QString PercorsoTabellaZoneOMI(const QString &cCommonPath, const QString &cSemestre)
{
    const QString c = CartellaSemestreOMI(cSemestre);
    return c.isEmpty() ? QString()
                       : QDir(cCommonPath).filePath(QStringLiteral("OMI.") + c + QStringLiteral("/OMIZONE.DAT"));
}

// Looks for the exact description, letter case included, and builds the code from its position:
// "Negozi", the second, gives "02". An unknown or empty description gives an empty code.
QString CodiceTipologiaOMI(const QString &cDescrizione)
{
    for (size_t i = 0; i < kTipologie.size(); ++i)
        if (cDescrizione == QLatin1String(kTipologie[i]))
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return {};
}

// A code that is not a number from 1 to 19 comes back unchanged, so the caller still has something
// to show.
QString DescrizioneTipologiaOMI(const QString &cCodice)
{
    const int n = cCodice.trimmed().toInt();
    if (n < 1 || n > int(kTipologie.size()))
        return cCodice;
    return QString::fromLatin1(kTipologie[size_t(n - 1)]);
}

QStringList DescrizioniTipologieOMI()
{
    QStringList d;
    for (const char *t : kTipologie)
        d << QString::fromLatin1(t);
    return d;
}

// The result is where the search in FattoreTipologiaOMI begins, counted from 1, and not in every
// case the link's own place in kCatena: "19" is the fourth link but gives 3. A result of -1 means
// that the chain does not apply to the typology.
int PosizioneTipologiaOMI(const QString &cCodice)
{
    // "19" starts where "01" does, "06" one above: the chain's neighbours of each.
    static const std::pair<const char *, int> posizioni[] = {{"13", 1}, {"05", 2}, {"01", 3}, {"19", 3}, {"06", 4}};
    for (const auto &[codice, p] : posizioni)
        if (cCodice == QLatin1String(codice))
            return p;
    return -1;
}

// Returns factor and substitute code on two lines. Higher positions are tried first, lower ones if
// none has a minimum. From position 3, if just "06" has one, the product is 1.0 * 1.2 and the
// result is 1.2 with "06"; if just "05" has one, it is 1 / 1.2 with "05". When the starting
// position has a minimum itself, or no link has one, the factor is 1 and the code is empty.
QString FattoreTipologiaOMI(int nPosizione, const QList<double> &aMinimi)
{
    double nFattore = 1;
    QString cCodice;
    const auto valore = [&](int k) { return k >= 1 && k <= aMinimi.size() ? aMinimi[k - 1] : 0.0; };
    if (nPosizione >= 1 && nPosizione <= 5 && valore(nPosizione) == 0) {
        bool lTrovato = false;
        double nProdotto = 1;
        for (int k = nPosizione + 1; k <= 5 && !lTrovato; ++k) {
            // The product also takes in links without a quotation, because the factor has to cover
            // the whole distance to the one found.
            nProdotto *= kCatena[size_t(k - 1)].nMultiDown;
            if (valore(k) != 0) {
                nFattore = nProdotto;
                cCodice = QLatin1String(kCatena[size_t(k - 1)].cIDTipo);
                lTrovato = true;
            }
        }
        nProdotto = 1;
        for (int k = nPosizione - 1; k >= 1 && !lTrovato; --k) {
            nProdotto *= kCatena[size_t(k - 1)].nMultiUp;
            if (valore(k) != 0) {
                nFattore = 1 / nProdotto;
                cCodice = QLatin1String(kCatena[size_t(k - 1)].cIDTipo);
                lTrovato = true;
            }
        }
    }
    return QString::number(nFattore, 'g', 15) + QStringLiteral("\r\n") + cCodice;
}

QString CategoriaPerOMI(const ClientDataSet &datiCatastali)
{
    const QString cPerOmi = TestoOVuoto(datiCatastali, "CATEGORIAPEROMI");
    if (FlagOFalso(datiCatastali, "CATEGORIADIVERSAPEROMI") && !cPerOmi.isEmpty())
        return cPerOmi;
    return TestoOVuoto(datiCatastali, "CATEGORIA");
}

// Corrects for categories that the quotation does not tell apart: "A/4" gives about 0.952, "A/8"
// gives 1.1, those not listed 1. CalcolaValoreOMIParticella multiplies it with the substitution
// factor.
double CoefficienteCategoriaOMI(const ClientDataSet &datiCatastali)
{
    const QString c = CategoriaPerOMI(datiCatastali);
    if (c == QLatin1String("A/4"))
        return 1 / 1.05;
    if (c == QLatin1String("A/5"))
        return 1 / 1.1;
    if (c == QLatin1String("A/6"))
        return 1 / 1.2;
    if (c == QLatin1String("A/8"))
        return 1.1;
    if (c == QLatin1String("A/9"))
        return 1.5;
    return 1;
}

// Falls as the surface grows. The limits belong to the lower band: 45 still gives 1, and 150 still
// gives 0.3.
double FattoreK1OMI(double s)
{
    if (s > 150)
        return 0;
    if (s > 120)
        return 0.3;
    if (s > 70)
        return 0.5;
    if (s > 45)
        return 0.8;
    return 1;
}

// Takes the floor numbers of DescrizionePianoOMI. Floor 1 gives 0, as does a number outside 1 to
// 6.
double FattoreK2OMI(int nPiano)
{
    switch (nPiano) {
    case 2:
        return 0.2;
    case 3:
        return 0.4;
    case 4:
        return 0.5;
    case 5:
        return 0.8;
    case 6:
        return 1;
    default:
        return 0;
    }
}

// Weighted mean in which the floor counts three times as much as the surface, so it stays between
// 0 and 1. Floor 3 with 60 square metres gives (3 * 0.4 + 0.8) / 4 = 0.5.
double FattoreKOMI(int nPiano, double nSuperficie)
{
    return (3 * FattoreK2OMI(nPiano) + FattoreK1OMI(nSuperficie)) / 4;
}

// Moves along the range: nK 0 gives the minimum, 1 the maximum, and 0.5 between 1000 and 1500
// gives 1250.
double ValoreUnitarioOMI(double nMinimo, double nMassimo, double nK)
{
    return nMinimo + (nMassimo - nMinimo) * nK;
}

double ValoreOMISuperficie(bool lNuovaCostruzione, double nSuperficie, double nValoreUnitario)
{
    return nValoreUnitario * nSuperficie * (lNuovaCostruzione ? 1.3 : 1);
}

QString DescrizionePianoOMI(const QString &cPiano)
{
    static const char *const piani[] = {"Seminterrato", "Terreno", "Primo", "Intermedio", "Ultimo", "Attico"};
    bool ok = false;
    const int n = cPiano.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 6 ? QString::fromLatin1(piani[n - 1]) : QString();
}

// Collects the distinct states quoted for one typology and chooses the first to propose. It
// narrows the range of VALORI to zone and typology, which relies on an index starting with those
// two fields, and then widens it to the zone again for the searches that follow.
StatiOMI ElencoStatiOMI(ClientDataSet &valori, const QString &cZona, const QString &cCodice)
{
    StatiOMI s;
    QStringList righe;
    if (valori.isActive()) {
        valori.setRange({cZona, cCodice}, {cZona, cCodice});
        for (valori.first(); !valori.eof(); valori.next()) {
            const QString stato = valori.fieldByName(QStringLiteral("STATO")).asString();
            righe << stato;
            if (!s.aStati.contains(stato))
                s.aStati << stato;
        }
        valori.setRange({cZona}, {cZona});
    }
    // Without quotations the list still offers "NORMALE", but cPrimo remains empty.
    if (s.aStati.isEmpty())
        s.aStati << QStringLiteral("NORMALE");
    static const QRegularExpression maiuscola(QStringLiteral("^[A-Z]"));
    // The first row is proposed if it begins with a capital letter or is the only one, otherwise
    // the second: "ottimo", "NORMALE" gives "NORMALE". Rows are counted with their duplicates
    // here.
    if (!righe.isEmpty())
        s.cPrimo = maiuscola.match(righe[0]).hasMatch() || righe.size() < 2 ? righe[0] : righe[1];
    return s;
}

StatiOMI StatiOMIParticella(ClientDataSet &valori, const QString &cZona, const ClientDataSet &catasto)
{
    QString cCodice = CodiceTipologiaOMI(TestoOVuoto(catasto, "OMITIPOLOGIA"));
    const auto quotata = [&valori](const QString &c) {
        for (valori.first(); !valori.eof(); valori.next())
            if (valori.fieldByName(QStringLiteral("IDTIPOLOGIA")).asString() == c)
                return true;
        return false;
    };
    // This test disregards the state, since the states are what is being listed. A chain typology
    // the zone does not quote at all is replaced by its substitute, whose states are shown
    // instead.
    if (const int p = PosizioneTipologiaOMI(cCodice); p != -1 && valori.isActive() && !quotata(cCodice))
        cCodice = tipologiaSostitutiva(valori, p).value(1);
    return ElencoStatiOMI(valori, cZona, cCodice);
}

// Builds an empty table with the fields and key that the searches here use. IDUNICO closes the key
// so that one zone and typology can have several rows, one per state for example.
void CreaCacheValoriOMI(ClientDataSet &valori)
{
    valori.close();
    valori.clearFields();
    valori.clearIndexes();
    valori.addField(QStringLiteral("IDZONA"), ftWideString, 10);
    valori.addField(QStringLiteral("IDTIPOLOGIA"), ftWideString, 2);
    valori.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    valori.addField(QStringLiteral("DESTINAZIONE"), ftWideString, 1);
    valori.addField(QStringLiteral("STATO"), ftWideString, 8);
    valori.addField(QStringLiteral("MIN"), ftInteger);
    valori.addField(QStringLiteral("MAX"), ftInteger);
    valori.createDataSet();
    valori.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDZONA;IDTIPOLOGIA;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    valori.setIndexName(QStringLiteral("PrimaryIndex"));
}

// On false the dataset is left closed, so earlier quotations cannot be mistaken for the new
// zone's. True means that the file was opened, not that the zone has rows; callers must check
// isEmpty.
bool CaricaCacheValoriOMI(
    ClientDataSet &valori, const QString &cSystemPath, const QString &cSemestre, const QString &cZona)
{
    valori.close();
    const QString cFile = PercorsoValoriOMI(cSystemPath, cSemestre);
    if (cZona.isEmpty() || cFile.isEmpty() || !QFileInfo(cFile).isFile())
        return false;
    valori.loadFromFile(cFile);
    valori.clearIndexes();
    valori.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDZONA;IDTIPOLOGIA;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    valori.setIndexName(QStringLiteral("PrimaryIndex"));
    valori.setRange({cZona}, {cZona});
    return true;
}

// Writes one row from the quotation of cCodice, or of the row's own typology when that is empty,
// with x as correction. If there is none in the row's state, parking typologies are retried with a
// related one. Returns false, with the row untouched, when nothing is found.
bool CalcolaValoreOMIRiga(TabelleOMI &t, QString cCodice, double x, bool lSenzaRipiego)
{
    ClientDataSet &catasto = t.DATICATASTALI;
    const QString cProprio = CodiceTipologiaOMI(TestoOVuoto(catasto, "OMITIPOLOGIA"));
    if (cCodice.isEmpty())
        cCodice = cProprio;
    const QString cStato = TestoOVuoto(catasto, "OMISTATO");
    if (!cCodice.isEmpty() && trovaQuotazione(t.VALORI, cCodice, cStato)) {
        const double nMin = t.VALORI.fieldByName(QStringLiteral("MIN")).asFloat();
        const double nMax = t.VALORI.fieldByName(QStringLiteral("MAX")).asFloat();
        InModifica(catasto);
        catasto.fieldByName(QStringLiteral("OMICOEFFCORRETTIVO")).setAsFloat(x);
        catasto.fieldByName(QStringLiteral("OMIVALMIN")).setAsFloat(nMin);
        catasto.fieldByName(QStringLiteral("OMIVALMAX")).setAsFloat(nMax);
        const QString cPiano = TestoOVuoto(catasto, "OMIPIANO").trimmed();
        // "0" is what the blank floor of earlier releases stored: no floor either.
        if ((cPiano.isEmpty() || cPiano == u'0') && !parcheggio(catasto)) {
            catasto.post();
            return true;
        }
        const QString cCategoria = CategoriaPerOMI(catasto);
        const double nSup = NumeroOZero(catasto, "OMISUPMQ");
        double u = 0;
        if (cCategoria.isEmpty()) {
            u = 0;
        } else if (cCategoria.startsWith(u'A') && cCategoria != QLatin1String("A/10")) {
            static const QRegularExpression cifre(QStringLiteral("\\D"));
            // Everything but the digits is dropped, so a floor stored with text around its number
            // can be read; no digits give 0.
            const double k = FattoreKOMI(QString(cPiano).remove(cifre).toInt(), nSup);
            catasto.fieldByName(QStringLiteral("OMIFATTOREK")).setAsFloat(k);
            u = ValoreUnitarioOMI(nMin, nMax, k);
        } else {
            u = (nMin + nMax) / 2;
        }
        // A factor of 0 or less is ignored rather than wiping out or reversing the value.
        if (x > 0)
            u *= x;
        // The new-building increase of 1.3 requires the state "NORMALE" besides the flag.
        const bool lNuova = FlagOFalso(catasto, "OMINUOVACOSTRUZIONE") && cStato.toUpper() == QLatin1String("NORMALE");
        catasto.fieldByName(QStringLiteral("OMIVALORE")).setAsFloat(ValoreOMISuperficie(lNuova, nSup, u));
        catasto.post();
        return true;
    }
    if (cStato.isEmpty() || lSenzaRipiego)
        return false;
    struct Ripiego {
        const char *codice;
        const char *primo;
        double nPrimo;
        const char *secondo;
        double nSecondo;
    };
    // Each line gives a typology, its first substitute with the factor, then the second. If "09"
    // is missing and "08" is quoted 600 to 900, a parking unit with x = 1 gets 750 / 1.2 = 625 per
    // square metre. "15" has a single substitute.
    static const Ripiego ripieghi[] = {{"07", "08", 1.2, "09", 1.2 * 1.2}, {"08", "07", 1 / 1.2, "09", 1.2},
        {"09", "08", 1 / 1.2, "07", 1 / 1.2 / 1.2}, {"15", "07", 1, nullptr, 0}};
    for (const Ripiego &r : ripieghi) {
        if (cCodice != QLatin1String(r.codice))
            continue;
        // The last argument stops the retry from looking for substitutes of its own; otherwise
        // "07" and "08" would call each other without end.
        if (CalcolaValoreOMIRiga(t, QLatin1String(r.primo), x * r.nPrimo, true))
            return true;
        return r.secondo && CalcolaValoreOMIRiga(t, QLatin1String(r.secondo), x * r.nSecondo, true);
    }
    return false;
}

bool CalcolaValoreOMIParticella(TabelleOMI &t, const ServiziOMI &servizi)
{
    ClientDataSet &catasto = t.DATICATASTALI;
    const double c = CoefficienteCategoriaOMI(catasto);
    const QString cCodice = CodiceTipologiaOMI(TestoOVuoto(catasto, "OMITIPOLOGIA"));
    const int p = PosizioneTipologiaOMI(cCodice);
    if (p == -1 || trovaQuotazione(t.VALORI, cCodice, TestoOVuoto(catasto, "OMISTATO")))
        return CalcolaValoreOMIRiga(t, QString(), c, false);
    const QStringList righe = tipologiaSostitutiva(t.VALORI, p);
    const double w = righe.value(0).toDouble() * c;
    const QString s = righe.value(1);
    // With no state chosen, the caller is handed the substitute's states. ElencoStatiOMI leaves
    // the range on the whole zone, as the call below needs.
    if (TestoOVuoto(catasto, "OMISTATO").isEmpty() && servizi.Stati)
        servizi.Stati(ElencoStatiOMI(t.VALORI, TestoOVuoto(t.IMMOBILI, "OMICODICEZONA"), s));
    return CalcolaValoreOMIRiga(t, s, w, false);
}

// Recalculates all "CF" rows and then the property. Without zone, semester or quotations the walk
// is skipped, but the total is still written, as 0.
void CalcolaValoriOMIImmobile(TabelleOMI &t, const ServiziOMI &servizi)
{
    ClientDataSet &immobili = t.IMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty())
        return;
    const qint64 nIdImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    const QString cSemestre = TestoOVuoto(immobili, "OMISEMESTRE");
    const QString cZona = TestoOVuoto(immobili, "OMICODICEZONA");
    const QString cTabellaValori = PercorsoTabellaValoriOMI(t.cCommonPath, cSemestre);
    double nTotale = 0;
    double nMinimo = 0;
    double nMassimo = 0;
    QString cAnomalie;

    if (!cZona.isEmpty() && !cSemestre.isEmpty() && CaricaCacheValoriOMI(t.VALORI, t.cSystemPath, cSemestre, cZona)) {
        // The file exists but has no rows for the zone: if the semester's table is at hand, the
        // service is asked to fill VALORI, and the check is then repeated.
        if (t.VALORI.isEmpty() && !cTabellaValori.isEmpty() && QFileInfo::exists(cTabellaValori)
            && servizi.CaricaValoriSilenzioso)
            servizi.CaricaValoriSilenzioso();
        if (t.VALORI.isActive() && !t.VALORI.isEmpty()) {
            ClientDataSet &catasto = t.DATICATASTALI;
            const Bookmark posizione = catasto.bookmark();
            catasto.disableControls();
            // Puts the cursor back and enables the controls again even if a row's calculation
            // throws.
            const ScopeGuard fine([&] {
                catasto.gotoBookmark(posizione);
                catasto.enableControls();
            });
            for (catasto.first(); !catasto.eof(); catasto.next()) {
                if (TestoOVuoto(catasto, "CATASTO") != QLatin1String("CF"))
                    continue;
                if (CalcolaValoreOMIParticella(t, servizi)) {
                    nTotale += NumeroOZero(catasto, "OMIVALORE");
                    // Minimum and maximum are taken together from the row with the highest
                    // maximum, so the range written later is one real quotation and not a mix of
                    // two.
                    if (NumeroOZero(catasto, "OMIVALMAX") > nMassimo) {
                        nMassimo = NumeroOZero(catasto, "OMIVALMAX");
                        nMinimo = NumeroOZero(catasto, "OMIVALMIN");
                    }
                } else if (const QString cat = TestoOVuoto(catasto, "CATEGORIA");
                           cat.startsWith(u'A') || cat.startsWith(u'C')) {
                    if (!cAnomalie.isEmpty())
                        cAnomalie += QStringLiteral("\r\n");
                    cAnomalie += QStringLiteral(" - Tipologia non trovata: ") + TestoOVuoto(catasto, "OMITIPOLOGIA")
                        + descrizioneParticella(catasto);
                }
            }
        }
    }

    InModifica(immobili);
    Field &totale = immobili.fieldByName(QStringLiteral("VALOREOMITOT"));
    totale.setAsFloat(nTotale);
    Field &dividendo = immobili.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO"));
    Field &divisore = immobili.fieldByName(QStringLiteral("QUOTASTIMATADIVORE"));
    // A share without denominator becomes 1/1, which also keeps the division below from having 0
    // as divisor. A total of 200000 with share 1/2 is stored as 100000.
    if (divisore.asLargeInt() == 0) {
        dividendo.setAsInteger(1);
        divisore.setAsInteger(1);
    }
    totale.setAsFloat(static_cast<long double>(totale.asFloat()) * dividendo.asLargeInt() / divisore.asLargeInt());
    // Posted before scriviValoriMedi, which may open the property for editing again and post it on
    // its own.
    immobili.post();

    if (!FlagOFalso(immobili, "NONINSERIREVALORIOMI") && nMinimo > 0 && nMassimo > 0 && !t.cArchivioPath.isEmpty())
        scriviValoriMedi(t, nIdImmobile, nMinimo, nMassimo);

    if (cAnomalie.isEmpty()) {
        // The empty text tells the caller that this run found no anomalies.
        if (servizi.Anomalie)
            servizi.Anomalie(QString());
        return;
    }
    const QString cApertura
        = QStringLiteral("Sono state riscontrate una o più anomalie durante il calcolo del valore OMI totale:\r\n\r\n")
        + cAnomalie + QStringLiteral("\r\n\r\n");
    if (!cTabellaValori.isEmpty() && QFileInfo::exists(cTabellaValori)) {
        if (servizi.Anomalie)
            servizi.Anomalie(cApertura
                + QStringLiteral("Non esistono valori relativi alla tipologia di destinazione selezionata. Premere "
                                 "qui per visualizzare le tipologie OMI disponibili"));
        return;
    }
    if (servizi.Conferma
        && servizi.Conferma(cApertura
            + QStringLiteral("Si desidera consultare i valori relativi ad un'altra tipologia di destinazione?"))
        && servizi.CaricaValoriSilenzioso && servizi.CaricaValoriSilenzioso()) {
        // The copy has no Conferma, so the repeated run cannot ask again and the recursion ends
        // after one more round.
        ServiziOMI senzaDomanda = servizi;
        senzaDomanda.Conferma = nullptr;
        CalcolaValoriOMIImmobile(t, senzaDomanda);
    }
}

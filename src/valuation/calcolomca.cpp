/*
 * Recalculates the market comparison of a property: it corrects the price of each included
 * comparable for its differences from the subject and derives the property's values from the
 * corrected prices. ClientDataSetMCAOnChange runs passes over the comparables table in a fixed
 * order, because later ones need totals over the rows, such as the lowest unit price or the sum of
 * corrected prices. A CorsaMCA carries these totals, the subject's values and the matrices of the
 * estimation system between passes; the rest travels through the table's own columns. A bracket
 * object restores the table and window afterwards.
 */
#include "calcolomca.h"

#include "calcoliprezzomca.h"
#include "common/dataset_routines.h"
#include "common/numeri_date.h"
#include "matricemca.h"
#include "platform/dataset/clientdataset.h"
#include "prezzimca.h"
#include "sistemastima.h"
#include "store/metodologia.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using L = CaratteristicaMCA::Lettura;

// Used both as column names and as suffixes, as in "PREZZO" + "SUPSEC1"; index 0 belongs to the
// property's fields numbered 1.
const QString cSecondarie[5] = {QStringLiteral("SUPSEC1"), QStringLiteral("SUPSEC2"), QStringLiteral("SUPSEC3"),
    QStringLiteral("SUPSEC4"), QStringLiteral("SUPSEC5")};

Field &F(const ClientDataSet &ds, const QString &cNome)
{
    return ds.fieldByName(cNome);
}

double N(const ClientDataSet &ds, const QString &cNome)
{
    return ds.fieldByName(cNome).asFloat();
}

void Z(ClientDataSet &ds, const QString &cNome)
{
    ds.fieldByName(cNome).setAsFloat(0);
}

// A blank or unknown code gives Ignoto, which equals none of the calculations tested for in the
// passes.
CalcoloPrezzoMCA calcoloDi(const ClientDataSet &IMMOBILI, const QString &cCampoTipo)
{
    return CalcoloPrezzoMCADaCodice(F(IMMOBILI, cCampoTipo).asString());
}

CalcoloPrezzoMCA calcoloDi(const ClientDataSet &IMMOBILI, const CaratteristicaMCA &c)
{
    return calcoloDi(IMMOBILI, QLatin1String(c.cCampoTipo));
}

bool isSubject(const ClientDataSet &MCA)
{
    return F(MCA, QStringLiteral("SUBJECT")).asInteger() == 1;
}

bool isIncluso(const ClientDataSet &MCA)
{
    return F(MCA, QStringLiteral("INCLUDI")).asBoolean();
}

// A date later than the zero date of the date type.
bool dataImpostata(const QDate &d)
{
    return d.isValid() && d > QDate(1899, 12, 30);
}

// The numeric value of a characteristic's level column on the current row.
double valoreLivello(
    const ClientDataSet &MCA, ClientDataSet *livelli, const ClientDataSet &IMMOBILI, const CaratteristicaMCA &c)
{
    const QString cTesto = F(MCA, QLatin1String(c.cCampoLivello)).asString();
    switch (c.lettura) {
    case L::Piano:
        return ValoreLivelloPiano(MCA, livelli);
    case L::Intero:
        return ValoreLivelloCaratteristica(livelli, c.nTipoLivello, double(InteroDaTestoTollerante(cTesto)));
    // A free characteristic keeps its decimals only under a percentage calculation; otherwise its
    // text is read as an integer, which can then also match a row id of the level table.
    case L::Libero: {
        const bool lDecimale = CalcoloInPercentuale(calcoloDi(IMMOBILI, c));
        return ValoreLivelloCaratteristica(livelli, c.nTipoLivello,
            lDecimale ? NumeroDaTestoTollerante(cTesto) : double(InteroDaTestoTollerante(cTesto)));
    }
    }
    return 0;
}

double valoreSuperficie(const ClientDataSet &MCA, ClientDataSet *livelli, const QString &cCampo, int nTipo)
{
    // The typed surface goes through the level table too: a whole number that is a row id of this
    // kind is replaced by that row's value, while a number with a fraction stays as typed.
    return ValoreLivelloCaratteristica(livelli, nTipo, NumeroDaTestoTollerante(F(MCA, cCampo).asString()));
}

double numeroSeNumero(const QString &cTesto)
{
    // Text that is not a number counts as 0. No level table is consulted here, unlike in
    // valoreSuperficie.
    return IsNumero(cTesto, false) ? NumeroDaTestoTollerante(cTesto) : 0;
}

// The values of the subject that the comparables are measured against.
struct ValoriSubject {
    // These defaults stay in force when the table has no subject row: the date is then invalid, so
    // no date correction is made, and the surfaces are 0.
    QDate dData;
    double nSuperficie = 0;
    double nSuperficiePrincipale = 0;
    std::array<double, nCaratteristicheMCA> valori {};
    std::array<double, 5> secondarie {};
    double nEsterna = 0;
};

// Restores the comparables table and the window on every exit path of a recalculation.
class ParentesiRicalcolo {
public:
    ParentesiRicalcolo(ClientDataSet &MCA, FinestraMCA &finestra)
        : m_MCA(MCA)
        , m_finestra(finestra)
    {
        // The position is saved last, once controls are disabled, and restored before they are
        // enabled again, so the passes' movements through the rows stay hidden from bound
        // controls.
        m_finestra.InizioAggiornamentoLayout();
        m_finestra.SetEventiTabelle(false);
        m_MCA.disableControls();
        m_segnalibro = m_MCA.bookmark();
    }
    ~ParentesiRicalcolo()
    {
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack; the calls after the catch have to run in either case.
        try {
            // A pass that throws leaves its row half written in edit state; it is cancelled before
            // the cursor moves.
            if (m_MCA.state() == DataSetState::Edit || m_MCA.state() == DataSetState::Insert)
                m_MCA.cancel();
            if (!m_segnalibro.isNull())
                m_MCA.gotoBookmark(m_segnalibro);
        } catch (...) {
            // The position is lost, the rest of the bracket still closes.
        }
        m_MCA.enableControls();
        m_finestra.SetEventiTabelle(true);
        m_finestra.FineAggiornamentoLayout();
    }
    ParentesiRicalcolo(const ParentesiRicalcolo &) = delete;
    ParentesiRicalcolo &operator=(const ParentesiRicalcolo &) = delete;

private:
    ClientDataSet &m_MCA;
    FinestraMCA &m_finestra;
    Bookmark m_segnalibro;
};

// The corrected price of the current comparable from its characteristic prices; PREZZOCORRETTO and its
// unit value are written.
void calcolaPrezzoCorretto(ClientDataSet &MCA)
{
    // The row must be in edit state with its price columns already written. With a price of
    // 200000, a date correction of 2000, a surface correction of -5000 and the others 0, the
    // corrected price is 197000; over a surface of 100 its unit value is 1970.
    double nSomma = N(MCA, QStringLiteral("PREZZO")) + N(MCA, QStringLiteral("PREZZODATA"))
        + N(MCA, QStringLiteral("PREZZOSUPERFICIE"));
    for (const CaratteristicaMCA &c : CaratteristicheMCA())
        nSomma += N(MCA, QLatin1String(c.cCampoPrezzo));
    Field &corretto = F(MCA, QStringLiteral("PREZZOCORRETTO"));
    corretto.setAsFloat(nSomma);
    for (const QString &g : cSecondarie)
        corretto.setAsFloat(corretto.asFloat() + N(MCA, QStringLiteral("PREZZO") + g));
    corretto.setAsFloat(corretto.asFloat() + N(MCA, QStringLiteral("PREZZOSUPEXT")));
    const double nSuperficie = N(MCA, QStringLiteral("SUPERFICIE"));
    // A missing surface gives a unit value of 0 instead of a division by zero.
    F(MCA, QStringLiteral("PREZZOCORRETTOUNITARIO")).setAsFloat(nSuperficie > 0 ? corretto.asFloat() / nSuperficie : 0);
}

} // namespace

// Treats the number as the id of a level row of the given kind and returns that row's VALORE; with
// no such row the number is itself the value. The call moves the table's cursor.
double ValoreLivelloCaratteristica(ClientDataSet *VALORICARATTERISTICHE, int nTipo, double nNumero)
{
    // The level table is optional: absent or closed, the number stands as typed.
    if (!VALORICARATTERISTICHE || !VALORICARATTERISTICHE->isActive())
        return nNumero;
    // The size limit also keeps the cast to an integer below within range, and a NaN leaves here
    // because it differs from itself.
    if (nNumero != std::trunc(nNumero) || std::fabs(nNumero) > 2147483647.0)
        return nNumero; // no row id has a fraction
    // An active range would hide rows from the search. It is not set again afterwards, so a caller
    // that needs one must restore it.
    VALORICARATTERISTICHE->cancelRange();
    if (!VALORICARATTERISTICHE->locate(QStringLiteral("TIPO;IDUNICO"), {nTipo, qint64(nNumero)}))
        return nNumero;
    return VALORICARATTERISTICHE->fieldByName(QStringLiteral("VALORE")).asFloat();
}

// With a lift the value rises with the floor, plus 1 for ATTICO or 0.5 for ULTIMOPIANO, the first
// winning when both are set. Without a lift, values from 2 upward are turned round: 2 gives 1, 3
// gives 0 and 5 gives -2, while 0 and 1 stay as they are.
double ValoreLivelloPiano(const ClientDataSet &MCA, ClientDataSet *VALORICARATTERISTICHE)
{
    const double v = ValoreLivelloCaratteristica(
        VALORICARATTERISTICHE, 1, double(InteroDaTestoTollerante(F(MCA, QStringLiteral("LIVELLODIPIANO")).asString())));
    if (F(MCA, QStringLiteral("ASCENSORE")).asBoolean()) {
        if (F(MCA, QStringLiteral("ATTICO")).asBoolean())
            return v + 1;
        if (F(MCA, QStringLiteral("ULTIMOPIANO")).asBoolean())
            return v + 0.5;
        return v;
    }
    return v >= 2 ? 3 - v : v;
}

bool CampoConTipoCalcolo(const ClientDataSet &IMMOBILI, const QString &cCampoMutato, const QString &cCampo,
    const QString &cCampoTipo, std::initializer_list<CalcoloPrezzoMCA> calcoli)
{
    // Both conditions are needed: the changed field is this column, and the property's current
    // calculation for it is one of those listed.
    return cCampoMutato.compare(cCampo, Qt::CaseInsensitive) == 0
        && std::ranges::find(calcoli, calcoloDi(IMMOBILI, cCampoTipo)) != calcoli.end();
}

// Decides whether a value changed on one comparable belongs to the others too, which depends on
// the calculation chosen for that column. The value is filled in even when the answer is false, so
// callers must test the result first.
bool ParametroCondivisoMCA(const ClientDataSet &IMMOBILI, const Field *sender, QVariant &valore)
{
    valore = 0;
    if (!sender)
        return false;
    valore = sender->value();
    const QString cNome = sender->name().toUpper();
    using C = CalcoloPrezzoMCA;
    auto con = [&](const QString &cCampo, const QString &cCampoTipo, std::initializer_list<C> calcoli) {
        return CampoConTipoCalcolo(IMMOBILI, cNome, cCampo, cCampoTipo, calcoli);
    };
    const auto &caratteristiche = CaratteristicheMCA();
    // This prefix must be tested before the shorter PREZZOMARGINALE, which would match the same
    // names; the branch returns in either case, so a unit price does not reach the tests below.
    if (cNome.startsWith(QLatin1String("PREZZOMARGINALEUNI"))) {
        // The free characteristics' unit prices are their own.
        for (int i = 0; i < 7; ++i) {
            const CaratteristicaMCA &c = caratteristiche[size_t(i)];
            if (con(c.campo("PREZZOMARGINALEUNI"), QLatin1String(c.cCampoTipo), {C::PrezzoAlMq}))
                return true;
        }
        return false;
    }
    // A marginal price is shared only under the Prezzo calculation.
    if (cNome.startsWith(QLatin1String("PREZZOMARGINALE"))) {
        for (const CaratteristicaMCA &c : caratteristiche) {
            if (con(c.campo("PREZZOMARGINALE"), QLatin1String(c.cCampoTipo), {C::Prezzo}))
                return true;
        }
        return con(QStringLiteral("PREZZOMARGINALESUPEXT"), QStringLiteral("TIPOCALCOLOSUPEXT"), {C::Prezzo});
    }
    if (cNome.startsWith(QLatin1String("PERCENTUALE"))) {
        for (const CaratteristicaMCA &c : caratteristiche) {
            // Only the floor level knows PercentualePiano, so its list of sharing calculations is
            // one longer than that of the others.
            const bool lCondiviso = c.lettura == L::Piano ? con(c.campo("PERCENTUALE"), QLatin1String(c.cCampoTipo),
                                        {C::PercentualePrezzo, C::PercentualePiano, C::PercentualeMedioMinimo})
                                                          : con(c.campo("PERCENTUALE"), QLatin1String(c.cCampoTipo),
                                                              {C::PercentualePrezzo, C::PercentualeMedioMinimo});
            if (lCondiviso)
                return true;
        }
        for (int n = 1; n <= 5; ++n) {
            if (con(QStringLiteral("PERCENTUALESUPSEC%1").arg(n), QStringLiteral("TIPOCALCOLOSUPSEC%1").arg(n),
                    {C::PercentualeMedioMinimo}))
                return true;
        }
    }
    return false;
}

LayoutGrigliaMCA CalcolaLayoutGrigliaMCA(const ClientDataSet &IMMOBILI)
{
    LayoutGrigliaMCA layout;
    const auto &caratteristiche = CaratteristicheMCA();
    for (size_t i = 0; i < caratteristiche.size(); ++i) {
        const CaratteristicaMCA &c = caratteristiche[i];
        const CalcoloPrezzoMCA t = calcoloDi(IMMOBILI, c);
        RigheCaratteristicaMCA &r = layout.caratteristiche[i];
        // Only an explicit exclusion hides the category. An unknown code leaves it visible, but
        // with none of the optional rows below.
        r.lCategoriaVisibile = t != CalcoloPrezzoMCA::Escluso;
        r.lRapportoMercantileVisibile = t == CalcoloPrezzoMCA::SaggioCalcolato;
        r.lPercentualeVisibile = CalcoloInPercentuale(t);
        r.lPrezzoMarginaleUnitarioVisibile = t == CalcoloPrezzoMCA::PrezzoAlMq;
        r.lPrezzoMarginaleModificabile = t == CalcoloPrezzoMCA::Prezzo;
        r.lVetustaVisibile = c.lVetusta && t == CalcoloPrezzoMCA::PrezzoVetusta;
    }
    for (int n = 1; n <= 5; ++n)
        layout.etichetteLibere[size_t(n - 1)] = F(IMMOBILI, QStringLiteral("ETICHETTALIB%1").arg(n)).asString();
    // Inverts the stored order: the property gives a position to each characteristic, the layout
    // wants the characteristic at each position. Position 3 stored for index 0 gives ordine[2] =
    // 0. A position nobody has stays -1, and of two characteristics with the same position the
    // first in the fixed order takes it.
    for (int p = 1; p <= nCaratteristicheMCA; ++p) {
        layout.ordine[size_t(p - 1)] = -1;
        for (size_t i = 0; i < caratteristiche.size(); ++i) {
            const Field &ordine = F(IMMOBILI, QLatin1String(caratteristiche[i].cCampoOrdine));
            if (!ordine.isNull() && ordine.asInteger() == p) {
                layout.ordine[size_t(p - 1)] = int(i);
                break;
            }
        }
    }
    layout.lSuperficiePrincipaleVisibile = F(IMMOBILI, QStringLiteral("DIFFERENZIASUPERFICI")).asBoolean();
    return layout;
}

namespace {

// What the passes of one recalculation share.
struct CorsaMCA {
    CorsaMCA(TabelleMCA &t, StatoMCA &s, FinestraMCA &f)
        : tabelle(t)
        , stato(s)
        , finestra(f)
        , MCA(t.MCA)
        , IMMOBILI(t.IMMOBILI)
        , livelli(t.VALORICARATTERISTICHE)
    {
    }

    // References only: the object lives for one recalculation, within ClientDataSetMCAOnChange,
    // and its totals start from zero each time.
    TabelleMCA &tabelle;
    StatoMCA &stato;
    FinestraMCA &finestra;
    ClientDataSet &MCA;
    ClientDataSet &IMMOBILI;
    ClientDataSet *livelli;
    const std::array<CaratteristicaMCA, nCaratteristicheMCA> &caratteristiche = CaratteristicheMCA();

    // Also the size of the vectors and matrices below; INDICEINCLUSI - 1 is a comparable's place
    // in the vectors, INDICEINCLUSI its matrix row.
    int n = 0; // included comparables
    ValoriSubject subject;
    // Per included comparable, in INDICEINCLUSI order.
    std::vector<double> aPrezziUnitari;
    std::array<std::vector<double>, nCaratteristicheMCA> aValori;
    double nSommaUnitari = 0;
    // 0 means that no unit price has been met yet.
    double nMinimoUnitario = 0;
    double nSommaCorretti = 0;
    std::vector<size_t> sistema; // characteristics priced by the estimation system, in the fixed order
    std::array<double, nCaratteristicheMCA> aRapporti {};
    std::array<QString, nCaratteristicheMCA> aTestiRapporti;
    std::array<bool, 5> lSecondariaAttiva {};
    // The system's coefficients: column 1 is all ones, and the columns from 2 on belong to the
    // characteristics in sistema. B holds the corrected prices as constant terms, one row per
    // comparable.
    MatriceMCA A;
    MatriceMCA B;
};

// Numbers the included comparables in display order; a parameter shared by all comparables is copied to each.
void numeraComparabili(CorsaMCA &c, const Field *sender)
{
    ClientDataSet &MCA = c.MCA;
    QVariant valoreCondiviso;
    // Taken before the loop: the sender is a field whose value may follow the current row, and the
    // loop moves through the rows and overwrites the column.
    const bool lCondiviso = ParametroCondivisoMCA(c.IMMOBILI, sender, valoreCondiviso);
    const QString cCampoCondiviso = sender ? sender->name() : QString();
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        MCA.edit();
        Field &indice = F(MCA, QStringLiteral("INDICEINCLUSI"));
        // Rows in the order subject, included, excluded, included get null, 1, null, 2. The later
        // passes rely on these numbers being consecutive from 1.
        if (isIncluso(MCA) && F(MCA, QStringLiteral("SUBJECT")).asInteger() == 0)
            indice.setAsInteger(++c.n);
        else
            indice.clear();
        if (lCondiviso) {
            Field &condiviso = F(MCA, cCampoCondiviso);
            // The subject is what the comparables are measured against and has no price parameters
            // of its own, so the column is emptied there.
            if (isSubject(MCA))
                condiviso.clear();
            else
                condiviso.setValue(valoreCondiviso);
        }
        MCA.post();
    }
    c.stato.nComparabiliAttivi = c.n;
    c.aPrezziUnitari.assign(size_t(c.n), 0.0);
    for (auto &v : c.aValori)
        v.assign(size_t(c.n), 0.0);
    // The dimensions are given as rows, then columns, whereas imposta takes the column first and
    // then the row. The column of ones is the coefficient of the first unknown, the subject's own
    // value.
    c.A.impostaDimensioni(c.n, c.n);
    for (int r = 1; r <= c.n; ++r)
        c.A.imposta(1, r, 1);
    c.B.impostaDimensioni(c.n, 1);
}

// The subject: its surfaces come from the property, its values from its level columns.
void leggiSubject(CorsaMCA &c)
{
    ClientDataSet &MCA = c.MCA;
    ClientDataSet &IMMOBILI = c.IMMOBILI;
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        if (!isSubject(MCA))
            continue;
        MCA.edit();
        F(MCA, QStringLiteral("SUPERFICIE")).setAsFloat(N(IMMOBILI, QStringLiteral("SUPCOMM")));
        double nPrincipale = 0;
        {
            // A cursor of its own, so that the search does not move the position in the property's
            // surface table.
            ClientDataSet superfici;
            superfici.cloneCursor(c.tabelle.SUPERFICI);
            const qint64 nId = F(IMMOBILI, QStringLiteral("IDUNICO")).asLargeInt();
            // Only surfaces counted in full make up the main surface: 80 with coefficient 100 and
            // 20 with coefficient 50 give 80.
            for (superfici.first(); !superfici.eof(); superfici.next()) {
                if (F(superfici, QStringLiteral("IDIMMOBILE")).asLargeInt() == nId
                    && N(superfici, QStringLiteral("COEFFICIENTE")) == 100)
                    nPrincipale += N(superfici, QStringLiteral("SUPCOMM"));
            }
        }
        F(MCA, QStringLiteral("SUPERFICIEPRINCIPALE")).setAsFloat(nPrincipale);
        for (int g = 1; g <= 5; ++g) {
            const QString cGruppo = F(IMMOBILI, QStringLiteral("GRUPPOSUPSEC%1").arg(g)).asString();
            // Without a group the surface already in the subject's row is left as it is.
            if (!cGruppo.isEmpty())
                F(MCA, cSecondarie[g - 1]).setAsFloat(c.finestra.GetSuperficiSecondarie(cGruppo, 0));
        }
        const QString cGruppoEsterno = F(IMMOBILI, QStringLiteral("GRUPPOSUPEXT")).asString();
        if (!cGruppoEsterno.isEmpty())
            F(MCA, QStringLiteral("SUPEXT")).setAsFloat(c.finestra.GetSuperficiSecondarie(cGruppoEsterno, 0));
        // Written to the row first and read back below, so the differentials start from the values
        // the table actually holds.
        for (const CaratteristicaMCA &k : c.caratteristiche)
            F(MCA, QLatin1String(k.cCampoValore)).setAsFloat(valoreLivello(MCA, c.livelli, IMMOBILI, k));
        MCA.post();

        ValoriSubject &subject = c.subject;
        subject.dData = F(MCA, QStringLiteral("DATA")).asDate();
        subject.nSuperficie = N(MCA, QStringLiteral("SUPERFICIE"));
        subject.nSuperficiePrincipale = N(MCA, QStringLiteral("SUPERFICIEPRINCIPALE"));
        for (size_t i = 0; i < c.caratteristiche.size(); ++i)
            subject.valori[i] = N(MCA, QLatin1String(c.caratteristiche[i].cCampoValore));
        for (int g = 0; g < 5; ++g)
            subject.secondarie[size_t(g)] = numeroSeNumero(F(MCA, cSecondarie[g]).asString());
        subject.nEsterna = numeroSeNumero(F(MCA, QStringLiteral("SUPEXT")).asString());
        // Only the first subject row is used.
        break;
    }
}

// First pass: differentials and unit prices of the comparables; the excluded ones are cleared.
void calcolaDifferenziali(CorsaMCA &c)
{
    ClientDataSet &MCA = c.MCA;
    ClientDataSet &IMMOBILI = c.IMMOBILI;
    const ValoriSubject &subject = c.subject;
    // The half-yearly rate is stored as a percentage: 3 becomes 0.03.
    const double nSaggio = N(c.tabelle.DATI, QStringLiteral("SAGGIOVARIAZIONESEMESTRALE")) / 100;
    const CalcoloPrezzoMCA esterno = calcoloDi(IMMOBILI, QStringLiteral("TIPOCALCOLOSUPEXT"));
    const int nDetrazioneEsterna = F(IMMOBILI, QStringLiteral("TIPODETRAZIONESUPEXT")).asInteger();
    const bool lDifferenzia = F(IMMOBILI, QStringLiteral("DIFFERENZIASUPERFICI")).asBoolean();
    // Set here for the second pass as well, which skips the inactive surfaces.
    for (int g = 1; g <= 5; ++g)
        c.lSecondariaAttiva[size_t(g - 1)] = calcoloDi(IMMOBILI, QStringLiteral("TIPOCALCOLOSUPSEC%1").arg(g))
            == CalcoloPrezzoMCA::PercentualeMedioMinimo;

    for (MCA.first(); !MCA.eof(); MCA.next()) {
        if (isSubject(MCA))
            continue;
        MCA.edit();
        // An excluded row keeps no result of an earlier run. Only this pass's columns are cleared
        // here; the second pass clears its own.
        if (!isIncluso(MCA)) {
            for (const char *cCampo : {"DIFFERENZIALEDATA", "PREZZOMARGINALEDATA", "PREZZODATA", "PREZZOUNITARIO",
                     "DIFFERENZIALESUPERFICIE", "VALORESUPEXT", "DIFFERENZIALESUPEXT"})
                Z(MCA, QLatin1String(cCampo));
            for (const CaratteristicaMCA &k : c.caratteristiche) {
                Z(MCA, QLatin1String(k.cCampoValore));
                Z(MCA, k.campo("DIFFERENZIALE"));
            }
            for (const QString &g : cSecondarie) {
                Z(MCA, QStringLiteral("VALORE") + g);
                Z(MCA, QStringLiteral("DIFFERENZIALE") + g);
            }
            MCA.post();
            continue;
        }
        // From the index counted from 1 to the vectors' index from 0; numeraComparabili must have
        // numbered the rows and sized the vectors before.
        const size_t k = size_t(F(MCA, QStringLiteral("INDICEINCLUSI")).asInteger() - 1);
        const double nPrezzo = N(MCA, QStringLiteral("PREZZO"));

        const QDate dData = F(MCA, QStringLiteral("DATA")).asDate();
        // Without both dates there is no time difference to price, so the date correction is
        // zeroed.
        if (dataImpostata(subject.dData) && dataImpostata(dData)) {
            F(MCA, QStringLiteral("DIFFERENZIALEDATA")).setAsInteger(MesiTraDate(dData, subject.dData));
            // Half a year's change divided by 6 gives the price of one month: 200000 at 3% is 6000
            // a half-year, so 1000 a month, and a differential of 10 months corrects the price by
            // 10000.
            F(MCA, QStringLiteral("PREZZOMARGINALEDATA")).setAsFloat(nPrezzo * nSaggio / 6);
            F(MCA, QStringLiteral("PREZZODATA"))
                .setAsFloat(
                    N(MCA, QStringLiteral("PREZZOMARGINALEDATA")) * N(MCA, QStringLiteral("DIFFERENZIALEDATA")));
        } else {
            for (const char *cCampo : {"DIFFERENZIALEDATA", "PREZZOMARGINALEDATA", "PREZZODATA"})
                Z(MCA, QLatin1String(cCampo));
        }

        const double nSuperficie = N(MCA, QStringLiteral("SUPERFICIE"));
        if (nSuperficie > 0) {
            Field &unitario = F(MCA, QStringLiteral("PREZZOUNITARIO"));
            // When the external surface has a typed price, its part is taken off the price before
            // dividing. For 200000 over 100: a CTSUPEXT of 0.1 leaves 180000, so 1800; a
            // PREZZOMQSUPEXT of 50 on 200 external leaves 190000, so 1900. With the other
            // calculations it is simply 2000.
            if (esterno != CalcoloPrezzoMCA::Prezzo)
                unitario.setAsFloat(nPrezzo / nSuperficie);
            else if (nDetrazioneEsterna == 0)
                unitario.setAsFloat(nPrezzo * (1 - N(IMMOBILI, QStringLiteral("CTSUPEXT"))) / nSuperficie);
            else if (nDetrazioneEsterna == 1)
                unitario.setAsFloat(
                    (nPrezzo
                        - N(IMMOBILI, QStringLiteral("PREZZOMQSUPEXT"))
                            * valoreSuperficie(MCA, c.livelli, QStringLiteral("SUPEXT"), nTipoLivelloSupExt))
                    / nSuperficie);
            const double u = unitario.asFloat();
            c.nSommaUnitari += u;
            // The lowest unit price becomes the marginal price of the surface, so it is known only
            // when this pass has ended: 2000, 1800 and 2100 give 1800.
            c.nMinimoUnitario = c.nMinimoUnitario == 0 ? u : std::min(c.nMinimoUnitario, u);
            c.aPrezziUnitari[k] = u;
        }

        Field &differenzialeSuperficie = F(MCA, QStringLiteral("DIFFERENZIALESUPERFICIE"));
        // With surfaces told apart, main surface is compared with main surface. A comparable
        // without a surface formula counts its whole surface as main: a subject of 80 against a
        // comparable of 90 gives -10.
        if (lDifferenzia) {
            if (subject.nSuperficiePrincipale > 0) {
                if (F(MCA, QStringLiteral("FORMULASUPERFICIE")).asString().isEmpty())
                    F(MCA, QStringLiteral("SUPERFICIEPRINCIPALE")).setAsFloat(nSuperficie);
                differenzialeSuperficie.setAsFloat(
                    subject.nSuperficiePrincipale - N(MCA, QStringLiteral("SUPERFICIEPRINCIPALE")));
            }
        } else if (subject.nSuperficie > 0) {
            differenzialeSuperficie.setAsFloat(subject.nSuperficie - nSuperficie);
        }

        for (size_t i = 0; i < c.caratteristiche.size(); ++i) {
            const CaratteristicaMCA &car = c.caratteristiche[i];
            Field &valore = F(MCA, QLatin1String(car.cCampoValore));
            valore.setAsFloat(valoreLivello(MCA, c.livelli, IMMOBILI, car));
            // Subject minus comparable throughout: a positive differential means the subject has
            // more, so a positive marginal price raises the comparable's price.
            F(MCA, car.campo("DIFFERENZIALE")).setAsFloat(subject.valori[i] - valore.asFloat());
            // Kept by characteristic and comparable for the merchant ratios and the matrix
            // columns.
            c.aValori[i][k] = valore.asFloat();
        }

        for (int g = 0; g < 5; ++g) {
            const QString &s = cSecondarie[g];
            Field &valore = F(MCA, QStringLiteral("VALORE") + s);
            Field &differenziale = F(MCA, QStringLiteral("DIFFERENZIALE") + s);
            // The second pass passes over an inactive surface, so its prices too must be zeroed
            // here, or an old one would still enter the corrected price.
            if (!c.lSecondariaAttiva[size_t(g)]) {
                valore.setAsFloat(0);
                differenziale.setAsFloat(0);
                Z(MCA, QStringLiteral("PREZZOMARGINALE") + s);
                Z(MCA, QStringLiteral("PREZZO") + s);
                continue;
            }
            // Their marginal prices rest on the surface marginal price of this run: second pass.
            valore.setAsFloat(valoreSuperficie(MCA, c.livelli, s, nTipoLivelloSupSec1 + g));
            differenziale.setAsFloat(subject.secondarie[size_t(g)] - valore.asFloat());
        }

        Field &valoreEsterno = F(MCA, QStringLiteral("VALORESUPEXT"));
        valoreEsterno.setAsFloat(valoreSuperficie(MCA, c.livelli, QStringLiteral("SUPEXT"), nTipoLivelloSupExt));
        F(MCA, QStringLiteral("DIFFERENZIALESUPEXT")).setAsFloat(subject.nEsterna - valoreEsterno.asFloat());
        // This price can be completed already in the first pass, because its marginal price is
        // read from the row and does not depend on the lowest unit price.
        F(MCA, QStringLiteral("PREZZOSUPEXT"))
            .setAsFloat(
                N(MCA, QStringLiteral("DIFFERENZIALESUPEXT")) * N(MCA, QStringLiteral("PREZZOMARGINALESUPEXT")));
        MCA.post();
    }
}

// The estimation system's unknowns and its matrix columns; the merchant ratios of every characteristic.
// The system is solvable only with one comparable more than its unknown prices.
void impostaSistemaDiStima(CorsaMCA &c)
{
    for (size_t i = 0; i < c.caratteristiche.size(); ++i) {
        if (calcoloDi(c.IMMOBILI, c.caratteristiche[i]) == CalcoloPrezzoMCA::SistemaDiStima)
            c.sistema.push_back(i);
    }
    // Three comparables need exactly two characteristics in the system, plus the subject's value
    // as third unknown. The flag only records a mismatch; the passes go on.
    if (!c.sistema.empty() && c.n - 1 != int(c.sistema.size()))
        c.stato.lSistemaDiStimaApplicabile = false;

    // Needs the unit prices and values of the whole first pass. The ratio and its text are
    // computed once here and written to each included row later.
    for (size_t i = 0; i < c.caratteristiche.size(); ++i)
        c.aRapporti[i] = CalcolaRapportoMercantile(c.aPrezziUnitari, c.aValori[i], c.aTestiRapporti[i]);

    int nColonna = 2;
    for (const size_t i : c.sistema) {
        // The matrix has as many columns as comparables; characteristics beyond that have no
        // column to go into.
        if (nColonna > c.n)
            break;
        // Comparable minus subject, the opposite sign of DIFFERENZIALE: a level of 3 against the
        // subject's 2 enters as 1. Each row thus says that the price is the subject's value plus
        // the unknown prices times these differences.
        for (int r = 1; r <= c.n; ++r)
            c.A.imposta(nColonna, r, c.aValori[i][size_t(r - 1)] - c.subject.valori[i]);
        ++nColonna;
    }
}

// Second pass: marginal prices by calculation, characteristic prices, corrected prices; the system's matrices
// are kept in the property's record.
void calcolaPrezziMarginali(CorsaMCA &c)
{
    ClientDataSet &MCA = c.MCA;
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        if (isSubject(MCA))
            continue;
        MCA.edit();
        if (!isIncluso(MCA)) {
            for (const char *cCampo : {"PREZZOMARGINALESUPERFICIE", "PREZZOSUPERFICIE", "PREZZOCORRETTO",
                     "PREZZOCORRETTOUNITARIO", "VALOREIMMOBILESISTEMASTIMA", "PREZZOSUPEXT"})
                Z(MCA, QLatin1String(cCampo));
            for (const CaratteristicaMCA &k : c.caratteristiche) {
                Z(MCA, k.campo("RAPPORTOMERCANTILE"));
                // The marginal price of a free characteristic survives on an excluded row; its
                // resulting price is still zeroed below.
                if (k.lettura != L::Libero)
                    Z(MCA, k.campo("PREZZOMARGINALE"));
                Z(MCA, QLatin1String(k.cCampoPrezzo));
            }
            for (const QString &g : cSecondarie)
                Z(MCA, QStringLiteral("PREZZO") + g);
            MCA.post();
            continue;
        }
        Field &marginaleSuperficie = F(MCA, QStringLiteral("PREZZOMARGINALESUPERFICIE"));
        // The surface is priced at the lowest unit price found: with 1800 and a differential of
        // -10 the correction is -18000.
        marginaleSuperficie.setAsFloat(c.nMinimoUnitario);
        F(MCA, QStringLiteral("PREZZOSUPERFICIE"))
            .setAsFloat(N(MCA, QStringLiteral("DIFFERENZIALESUPERFICIE")) * marginaleSuperficie.asFloat());
        for (int g = 0; g < 5; ++g) {
            if (!c.lSecondariaAttiva[size_t(g)])
                continue;
            const QString &s = cSecondarie[g];
            Field &marginale = F(MCA, QStringLiteral("PREZZOMARGINALE") + s);
            // The percentage is applied to the surface's marginal price, which must therefore be
            // set first: 50% of 1800 is 900, and a differential of 4 gives 3600.
            marginale.setAsFloat(marginaleSuperficie.asFloat() * N(MCA, QStringLiteral("PERCENTUALE") + s) / 100);
            F(MCA, QStringLiteral("PREZZO") + s)
                .setAsFloat(N(MCA, QStringLiteral("DIFFERENZIALE") + s) * marginale.asFloat());
        }
        for (size_t i = 0; i < c.caratteristiche.size(); ++i) {
            const CaratteristicaMCA &k = c.caratteristiche[i];
            // Must come before the next statement, which reads the marginal price back from the
            // row.
            ImpostaPrezzoMarginale(MCA, k, calcoloDi(c.IMMOBILI, k), c.aRapporti[i], c.aTestiRapporti[i]);
            F(MCA, QLatin1String(k.cCampoPrezzo))
                .setAsFloat(N(MCA, k.campo("DIFFERENZIALE")) * N(MCA, k.campo("PREZZOMARGINALE")));
        }
        F(MCA, QStringLiteral("VALOREIMMOBILESISTEMASTIMA")).clear();
        calcolaPrezzoCorretto(MCA);
        // The constant term is the corrected price as it stands in this pass, before the system is
        // solved. The index ties it to the same comparable's row in A.
        c.B.imposta(1, F(MCA, QStringLiteral("INDICEINCLUSI")).asInteger(), N(MCA, QStringLiteral("PREZZOCORRETTO")));
        MCA.post();
    }

    // Both matrices are complete only after the loop.
    c.IMMOBILI.edit();
    F(c.IMMOBILI, QStringLiteral("MATRIX1")).setAsBytes(c.A.salva());
    F(c.IMMOBILI, QStringLiteral("MATRIX2")).setAsBytes(c.B.salva());
    c.IMMOBILI.post();
}

// Third pass: the prices solved by the estimation system, and the corrected prices on them.
void risolviSistemaDiStima(CorsaMCA &c)
{
    ClientDataSet &MCA = c.MCA;
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        // The pass is needed even when no characteristic uses the system, because the sum of the
        // corrected prices is collected here.
        if (isSubject(MCA) || !isIncluso(MCA))
            continue;
        MCA.edit();
        // Starts at 2 and follows sistema in the same order as the matrix columns were filled; the
        // two loops must stay in step.
        int k = 2;
        for (const size_t i : c.sistema) {
            const CaratteristicaMCA &car = c.caratteristiche[i];
            Field &marginale = F(MCA, car.campo("PREZZOMARGINALE"));
            marginale.setAsFloat(RisolviSistemaCramer(c.A, c.B, k, c.stato));
            F(MCA, QLatin1String(car.cCampoPrezzo))
                .setAsFloat(double(F(MCA, car.campo("DIFFERENZIALE")).asLargeInt()) * marginale.asFloat());
            ++k;
        }
        // Unknown 1 is the subject's own value. It is left null rather than 0 when there is no
        // system, so the two cases can be told apart.
        Field &valoreSistema = F(MCA, QStringLiteral("VALOREIMMOBILESISTEMASTIMA"));
        if (c.sistema.empty())
            valoreSistema.clear();
        else
            valoreSistema.setAsFloat(RisolviSistemaCramer(c.A, c.B, 1, c.stato));
        // Computed again, because the prices just solved have replaced those of the second pass.
        // The sum is taken only here, so no comparable is counted twice.
        calcolaPrezzoCorretto(MCA);
        c.nSommaCorretti += N(MCA, QStringLiteral("PREZZOCORRETTO"));
        MCA.post();
    }
}

// Fourth pass: mean corrected price and deviations.
void calcolaScarti(CorsaMCA &c)
{
    ClientDataSet &MCA = c.MCA;
    // A pass of its own, since the mean exists only once the sum over the included comparables is
    // complete.
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        if (isSubject(MCA))
            continue;
        MCA.edit();
        Field &medio = F(MCA, QStringLiteral("PREZZOCORRETTOMEDIO"));
        Field &scarto = F(MCA, QStringLiteral("SCARTOASSOLUTO"));
        Field &percentuale = F(MCA, QStringLiteral("SCARTOPERCENTUALE"));
        // A row that is excluded or has no positive corrected price shows zeros instead of a
        // deviation from the mean.
        if (!isIncluso(MCA) || N(MCA, QStringLiteral("PREZZOCORRETTO")) <= 0) {
            medio.setAsFloat(0);
            scarto.setAsFloat(0);
            percentuale.setAsFloat(0);
        } else {
            medio.setAsFloat(c.nSommaCorretti / c.n);
            // Corrected prices of 190000 and 210000 have the mean 200000, so the first deviates by
            // -10000, which is -5%.
            scarto.setAsFloat(N(MCA, QStringLiteral("PREZZOCORRETTO")) - medio.asFloat());
            percentuale.setAsFloat(medio.asFloat() != 0 ? scarto.asFloat() * 100 / medio.asFloat() : 0);
        }
        MCA.post();
    }
}

// The property's values: the one-parameter value, and the estimate when the method is the market comparison.
void scriviValoriImmobile(CorsaMCA &c)
{
    ClientDataSet &IMMOBILI = c.IMMOBILI;
    IMMOBILI.edit();
    // A share with a zero denominator becomes 1/1, the whole property; the division below depends
    // on it.
    if (F(IMMOBILI, QStringLiteral("QUOTASTIMATADIVORE")).asInteger() == 0) {
        F(IMMOBILI, QStringLiteral("QUOTASTIMATADIVENDO")).setAsInteger(1);
        F(IMMOBILI, QStringLiteral("QUOTASTIMATADIVORE")).setAsInteger(1);
    }
    const double nMedioUnitario = c.n > 0 ? c.nSommaUnitari / c.n : 0;
    // A mean unit price of 1900 on a surface of 100 gives 190000; less 10000 of adjustments and
    // plus 5000 of improvements it is 185000, and a share of 1/2 leaves 92500.
    F(IMMOBILI, QStringLiteral("VALOREMONOPARAMETRICO"))
        .setAsFloat((nMedioUnitario * c.subject.nSuperficie - N(IMMOBILI, QStringLiteral("IMPORTOADEGUAMENTI"))
                        + N(IMMOBILI, QStringLiteral("IMPORTOMIGLIORAMENTI")))
            * double(F(IMMOBILI, QStringLiteral("QUOTASTIMATADIVENDO")).asInteger())
            / double(F(IMMOBILI, QStringLiteral("QUOTASTIMATADIVORE")).asInteger()));
    const bool lMetodoMCA = UsaMetodo(F(c.tabelle.DATI, QStringLiteral("METODOLOGIA")).asInteger(), MetodoMCA);
    Field &totale = F(IMMOBILI, QStringLiteral("VALORESTIMATOTOT"));
    if (lMetodoMCA) {
        // The estimate is the plain mean of the corrected prices. A total of 200000 over a SUPCOMM
        // of 100 gives the unit value 2000, written to both unit fields.
        totale.setAsFloat(c.n > 0 ? c.nSommaCorretti / c.n : 0);
        const double nSupComm = N(IMMOBILI, QStringLiteral("SUPCOMM"));
        const double nUnitario = nSupComm > 0 ? totale.asFloat() / nSupComm : 0;
        F(IMMOBILI, QStringLiteral("VALORESTIMATOUNI")).setAsFloat(nUnitario);
        F(IMMOBILI, QStringLiteral("VALORESTIMATOUNICOEFF")).setAsFloat(nUnitario);
    }
    PostSeInModifica(IMMOBILI);
    // Told to the window only after the record has been posted, and only when the estimate was
    // written by this run.
    if (lMetodoMCA)
        c.finestra.FieldVALOREUNICOEFFChange(totale);
}

} // namespace

// Entry point of the recalculation, run after a change; the sender may be null, in which case no
// parameter is shared among the comparables.
void ClientDataSetMCAOnChange(TabelleMCA &tabelle, StatoMCA &stato, FinestraMCA &finestra, Field *sender)
{
    // Without a property there is nothing to value (and no record to write the results into).
    if (!tabelle.MCA.isActive() || !tabelle.IMMOBILI.isActive() || tabelle.IMMOBILI.isEmpty())
        return;
    // Declared first so that it is destroyed last, and on an exception too.
    ParentesiRicalcolo parentesi(tabelle.MCA, finestra);
    CorsaMCA corsa(tabelle, stato, finestra);
    numeraComparabili(corsa, sender);
    finestra.AggiornaGrigliaMCA(CalcolaLayoutGrigliaMCA(tabelle.IMMOBILI));
    leggiSubject(corsa);
    // Reset before the steps that set them: impostaSistemaDiStima only ever lowers the second
    // flag, so a mismatch from the previous run would otherwise persist.
    stato.lErroreNelSistemaDiStima = false;
    stato.lSistemaDiStimaApplicabile = true;
    calcolaDifferenziali(corsa);
    impostaSistemaDiStima(corsa);
    // The order from here on is binding: marginal prices need the unit prices and ratios, the
    // solution needs both matrices, and the deviations and the estimate need the sum of the final
    // corrected prices.
    calcolaPrezziMarginali(corsa);
    risolviSistemaDiStima(corsa);
    calcolaScarti(corsa);
    scriviValoriImmobile(corsa);
}

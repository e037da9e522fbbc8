/*
 * Keeps the surface rows and differentiation coefficients of a property consistent while they are
 * edited. Text typed into a surface cell is checked for a negative result, stored as a formula and
 * evaluated into the numeric field, after which the row's commercial surface is recomputed.
 * Inserts run as a pair: the before handler settles the order number, the after handler writes it
 * and clears it. The product of the coefficients goes into the current property's record. Several
 * member handlers only forward to the free functions at the end, which work on the sender's own
 * dataset and need no window.
 */
#include "superficicoefficienti.h"

#include "common/dataset_routines.h"
#include "common/formule.h"
#include "common/numeri_date.h"
#include "common/tformulaform.h"
#include "finestravalutazione.h"
#include "legamicampi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"

namespace {

const QString Formula = QStringLiteral("FORMULA");

// Decimals of a fixed-decimal field.
int decimali(const Field &campo)
{
    // A BCD field gives its decimals through its size, held here to 0 to 4, so a size of 6 shows 4
    // decimals. Other types show 2.
    return campo.dataType() == ftBCD ? qBound(0, campo.size(), 4) : 2;
}

// The text unless it is empty or reads as a plain number.
QString testoNonNumerico(const QString &cTesto)
{
    return cTesto.isEmpty() || IsNumero(cTesto, false) ? QString() : cTesto;
}

} // namespace

SuperficiCoefficienti::SuperficiCoefficienti(
    const TabelleValutazione &tabelle, LegamiCampi &legami, FinestraValutazione &finestra)
    : m_tabelle(tabelle)
    , m_legami(legami)
    , m_finestra(finestra)
{
}

void SuperficiCoefficienti::ClientDataSetSUPERFICIOnChange(Field &Sender)
{
    AggiornaSupComm(m_legami, Sender);
}

QString SuperficiCoefficienti::ClientDataSetSUPERFICIGetText(const Field &Sender, bool DisplayText) const
{
    return TestoSuperficieFormula(Sender, DisplayText);
}

void SuperficiCoefficienti::ClientDataSetSUPERFICISetText(Field &Sender, const QString &Text)
{
    // The check runs before the row is put into edit state, so a refused text leaves formula,
    // value and commercial surface as they were.
    RifiutaSuperficieNegativa(Text);
    ImpostaSuperficieFormula(m_legami, Sender, Text);
}

namespace {

// One order for the window's command and the handlers: the window's when it is given.
struct OrdineCondiviso {
    qint64 &proprio;
    int *finestra;
    OrdineCondiviso(qint64 &p, int *f)
        : proprio(p)
        , finestra(f)
    {
        // The window's order is copied in here and copied back by the destructor, so both hold the
        // same number between one handler and the next.
        if (finestra)
            proprio = *finestra;
    }
    ~OrdineCondiviso()
    {
        if (finestra)
            *finestra = int(proprio);
    }
};

} // namespace

void SuperficiCoefficienti::ClientDataSetSUPERFICIBeforeInsert(ClientDataSet &DataSet)
{
    // Declared before the call so that its destructor hands over the order only once it is worked
    // out. With the window's order at 0 and the current row at ORDINE 5, both copies end at 6,
    // which the after handler then picks up.
    const OrdineCondiviso ordine(nOrdineSuperfici, m_tabelle.nOrdineSuperfici);
    primaDellInserimento(DataSet, nOrdineSuperfici);
}

void SuperficiCoefficienti::ClientDataSetSUPERFICIAfterInsert(ClientDataSet &DataSet)
{
    const OrdineCondiviso ordine(nOrdineSuperfici, m_tabelle.nOrdineSuperfici);
    dopoInserimento(DataSet, nOrdineSuperfici);
}

void SuperficiCoefficienti::ClientDataSetCOEFFICIENTIBeforeInsert(ClientDataSet &DataSet)
{
    const OrdineCondiviso ordine(nOrdineCoefficienti, m_tabelle.nOrdineCoefficienti);
    primaDellInserimento(DataSet, nOrdineCoefficienti);
}

void SuperficiCoefficienti::ClientDataSetCOEFFICIENTIAfterInsert(ClientDataSet &DataSet)
{
    const OrdineCondiviso ordine(nOrdineCoefficienti, m_tabelle.nOrdineCoefficienti);
    dopoInserimento(DataSet, nOrdineCoefficienti);
}

// Runs before the insert because afterwards the current row is the new one and its neighbour's
// ORDINE can no longer be read from it. An order already chosen is kept, and an empty table starts
// at 1.
void SuperficiCoefficienti::primaDellInserimento(ClientDataSet &dataSet, qint64 &nOrdine)
{
    // The new row goes after the current one.
    if (nOrdine == 0)
        nOrdine = dataSet.isEmpty() ? 1 : dataSet.fieldByName(QStringLiteral("ORDINE")).asLargeInt() + 1;
}

void SuperficiCoefficienti::dopoInserimento(ClientDataSet &dataSet, qint64 &nOrdine)
{
    const ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    // The focused node decides which property owns the row; the current IMMOBILI record is the
    // fallback. With neither, IDIMMOBILE is not set here.
    if (const std::optional<qint64> id = m_finestra.IdImmobileNodoFocalizzato())
        dataSet.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(*id);
    else if (immobili.isActive() && !immobili.isEmpty())
        dataSet.fieldByName(QStringLiteral("IDIMMOBILE"))
            .setAsInteger(immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    dataSet.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
    // An order serves one row only: back at 0, the next insert works out its own instead of
    // repeating this one.
    nOrdine = 0;
}

void SuperficiCoefficienti::CalcolaCoeffGlobale()
{
    double coefficiente = 1;
    ClientDataSet &coefficienti = m_tabelle.ClientDataSetCOEFFICIENTI;
    // With the market comparison the rows are passed over and 1 is still written below, so that a
    // product from another method does not stay in the record.
    if (!MetodologiaSelezionata(m_tabelle.ClientDataSetDATI).lMarketComparison && coefficienti.isActive()) {
        // A coefficient still being edited is posted first so that the product includes it.
        PostSeInModifica(coefficienti);
        const Field &campo = coefficienti.fieldByName(QStringLiteral("COEFFICIENTE"));
        const int righe = coefficienti.recordCount();
        for (int i = 0; i < righe; ++i) {
            ClientDataSet::Peek riga(coefficienti, i);
            const double valore = campo.asFloat();
            // Blank and zero coefficients are neutral: 0.9, blank and 1.1 give 0.99, where a zero
            // taken as a factor would wipe out the whole product.
            if (!campo.isNull() && valore != 0)
                coefficiente *= valore;
        }
    }
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    if (immobili.isActive() && !immobili.isEmpty()) {
        InModifica(immobili);
        immobili.fieldByName(QStringLiteral("COEFFGLOBALE")).setAsFloat(coefficiente);
    }
}

void SuperficiCoefficienti::ModificaFormulaSuperficie(const QString &cCampo)
{
    ClientDataSet &superfici = m_tabelle.ClientDataSetSUPERFICI;
    ModificaFormulaCampo(superfici, cCampo);
    // Posted at once: the commercial surface and the valuation follow the row's post.
    PostSeInModifica(superfici);
}

void SuperficiCoefficienti::FieldUSASUPREALIChange(Field &Sender)
{
    // The type is read from the sender's own record, and for types other than 2 the column stays
    // hidden even with the flag set.
    const bool lTerreno = Sender.dataSet().fieldByName(QStringLiteral("TIPO")).asLargeInt() == 2;
    m_finestra.ImpostaVisibile(ElementiValutazione::ColonnaSuperficieReale, lTerreno && Sender.asBoolean());
}

void SuperficiCoefficienti::DescrizioneSenzaSeparatori(Field &Sender)
{
    TogliSeparatoriDescrizione(m_legami, Sender);
}

SuggerimentoSuperficie SuggerimentoSuperfici(const ClientDataSet &ClientDataSetSUPERFICI, int nColonna)
{
    auto testo = [&](const char *nome) { return ClientDataSetSUPERFICI.fieldByName(QLatin1String(nome)).asString(); };
    auto formula = [&](const char *nome) {
        const QString f = testoNonNumerico(testo(nome));
        return f.isEmpty() ? QString() : QStringLiteral("Formula: ") + f;
    };
    SuggerimentoSuperficie s;
    switch (nColonna) {
    case ColonnaDESCRIZIONE:
        s = {testoNonNumerico(testo("NOTEDESCRIZIONE")), 1};
        break;
    case ColonnaSUPLORDA:
        s = {formula("FORMULASUPLORDA"), 2};
        break;
    case ColonnaCOEFFICIENTE:
        s = {testoNonNumerico(testo("NOTECOEFFICIENTE")), 3};
        break;
    case ColonnaSUPREALE:
        s = {formula("FORMULASUPREALE"), 2};
        break;
    default:
        break;
    }
    // The cases set the picture without looking at the text, so it is cleared here.
    // FORMULASUPLORDA "10*5" gives "Formula: 10*5" with picture 2; "50" gives no text and picture
    // 0.
    if (s.cTesto.isEmpty())
        s.nImmagine = 0;
    return s;
}

namespace {

bool formulaEvidenziata(const ClientDataSet &superfici, const QString &cCampo)
{
    const Field &formula = superfici.fieldByName(cCampo);
    return !formula.isNull() && !IsNumero(formula.asString(), false);
}

} // namespace

bool FormulaSuperficieEvidenziata(const ClientDataSet &ClientDataSetSUPERFICI)
{
    return formulaEvidenziata(ClientDataSetSUPERFICI, QStringLiteral("FORMULASUPLORDA"));
}

bool FormulaSuperficieRealeEvidenziata(const ClientDataSet &ClientDataSetSUPERFICI)
{
    return formulaEvidenziata(ClientDataSetSUPERFICI, QStringLiteral("FORMULASUPREALE"));
}

QString TestoPiedeSuperfici(double nSomma)
{
    return nSomma <= 0 ? QString() : QStringLiteral("m² ") + FormattaNumero(nSomma, 2);
}

QString SenzaSeparatori(const QString &cTesto)
{
    QString testo = cTesto;
    // The pair is replaced before the single characters; otherwise each CR LF would leave two
    // blanks.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : testo) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return testo;
}

void AggiornaSupComm(LegamiCampi &legami, Field &Sender)
{
    ClientDataSet &superfici = Sender.dataSet();
    Field &lorda = superfici.fieldByName(QStringLiteral("SUPLORDA"));
    Field &coefficiente = superfici.fieldByName(QStringLiteral("COEFFICIENTE"));
    GestoriStaccati staccati(legami, {&lorda, &coefficiente});
    InModifica(superfici);
    // COEFFICIENTE is a percentage: a gross surface of 80 at 30 gives 24.
    superfici.fieldByName(QStringLiteral("SUPCOMM")).setAsFloat(lorda.asFloat() * coefficiente.asFloat() / 100);
}

QString TestoSuperficieFormula(const Field &Sender, bool DisplayText)
{
    // The formula's field is found by name, SUPLORDA pairing with FORMULASUPLORDA, so a table
    // using this function needs that companion field.
    const QString formula = Sender.dataSet().fieldByName(Formula + Sender.name()).asString();
    const double valore = Sender.asFloat();
    if (!DisplayText) {
        // A value stored without its formula is edited as its number, so that confirming the cell keeps it.
        if (formula.isEmpty() && valore != 0)
            return Sender.asString();
        return formula;
    }
    // A nonzero value is shown without evaluating anything. Only at 0 is the formula evaluated, to
    // tell one that fails from one that really gives 0, such as "5-5", which shows as blank.
    if (valore != 0)
        return FormattaNumero(valore, decimali(Sender));
    if (formula.isEmpty())
        return {};
    return CalcolaEspressione(formula).lErrore ? QStringLiteral("Errore: ") + formula : QString();
}

void RifiutaSuperficieNegativa(const QString &Text)
{
    // The result is tested, not the text: "10-15" is refused because it gives -5. Text that cannot
    // be evaluated is not refused here.
    const RisultatoFormula risultato = CalcolaEspressione(Text);
    if (!risultato.lErrore && risultato.nValore < 0)
        throw ValtorError(QStringLiteral("La superficie non può essere negativa."));
}

void ImpostaSuperficieFormula(LegamiCampi &legami, Field &Sender, const QString &Text)
{
    ClientDataSet &superfici = Sender.dataSet();
    {
        // The sender's handler is detached for this block only, while formula and value are
        // written together. Since it does not run for them, the commercial surface is recomputed
        // explicitly after the block.
        GestoriStaccati staccati(legami, {&Sender});
        InModifica(superfici);
        superfici.fieldByName(Formula + Sender.name()).setAsString(Text);
        const RisultatoFormula risultato = CalcolaEspressione(Text);
        if (risultato.lErrore)
            Sender.setAsFloat(0);
        Sender.setAsFloat(risultato.nValore);
    }
    AggiornaSupComm(legami, Sender);
}

void ModificaFormulaCampo(ClientDataSet &superfici, const QString &cCampo)
{
    Field &campo = superfici.fieldByName(cCampo);
    const double vecchio = campo.asFloat();
    const double nuovo = ModificaFormula(cCampo, superfici, vecchio);
    // An unchanged value does not put the row into edit state or set off the field's change
    // handler.
    if (nuovo != vecchio) {
        InModifica(superfici);
        campo.setAsFloat(nuovo);
    }
}

void TogliSeparatoriDescrizione(LegamiCampi &legami, Field &Sender)
{
    const QString testo = Sender.asString();
    const QString pulito = SenzaSeparatori(testo);
    if (pulito == testo)
        return;
    // Writing the cleaned text changes the same field again, so its handler is detached to keep it
    // from being re-entered.
    GestoriStaccati staccati(legami, {&Sender});
    Sender.setAsString(pulito);
}

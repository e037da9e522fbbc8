/*
 * Turns the stored surface text into an editable table and back. Apri splits the text into rows
 * and evaluates each formula, the append methods add blank or copied rows, and Conferma joins the
 * rows into text again while summing their surfaces. In between, the handlers linked in the
 * constructor recompute SUPCOMM when SUPLORDA or COEFFICIENTE changes, so the loading code does
 * not write SUPCOMM itself. CR LF and TAB delimit the text, so a field may not carry them into it.
 */
#include "calcolosuperficie.h"

#include "common/dataset_routines.h"
#include "common/formule.h"
#include "common/numeri_date.h"
#include "common/testicampo.h"
#include "superficicoefficienti.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString RigaFine = QStringLiteral("\r\n");
const QChar Separatore = u'\t';

// Strips trailing CR LF pairs one at a time: "Camera" followed by two pairs becomes "Camera",
// while a pair in the middle stays.
QString senzaACapoFinali(QString cTesto)
{
    while (cTesto.endsWith(RigaFine))
        cTesto.chop(2);
    return cTesto;
}

} // namespace

// The dataset has to be created from its definitions before its fields can be looked up and given
// handlers.
CalcoloSuperficie::CalcoloSuperficie()
{
    ClientDataSet &t = ClientDataSetSUPERFICI;
    t.setFieldDefs({{QStringLiteral("DESCRIZIONE"), ftWideString, 100}, {QStringLiteral("SUPLORDA"), ftBCD, 2},
        {QStringLiteral("FORMULASUPLORDA"), ftWideMemo, 0}, {QStringLiteral("COEFFICIENTE"), ftBCD, 2},
        {QStringLiteral("SUPCOMM"), ftBCD, 2}});
    t.createDataSet();
    t.setLogChanges(false);
    t.fieldByName(QStringLiteral("SUPLORDA")).setOnGetText(TestoSuperficieFormula);
    // The sign check sees the typed text before the formula is stored and evaluated.
    t.fieldByName(QStringLiteral("SUPLORDA")).setOnSetText([this](Field &f, const QString &testo) {
        RifiutaSuperficieNegativa(testo);
        ImpostaSuperficieFormula(m_legami, f, testo);
    });
    t.fieldByName(QStringLiteral("COEFFICIENTE")).setOnGetText(TestoCampoPercentualeNonZero);
    t.fieldByName(QStringLiteral("SUPCOMM")).setOnGetText(TestoCampoNumero);
    t.fieldByName(QStringLiteral("FORMULASUPLORDA")).setOnGetText(TestoCampoMemo);
    m_legami.Lega(t, {QStringLiteral("SUPLORDA"), QStringLiteral("COEFFICIENTE")},
        [this](Field &f) { AggiornaSupComm(m_legami, f); });
    m_legami.Lega(
        t.fieldByName(QStringLiteral("DESCRIZIONE")), [this](Field &f) { TogliSeparatoriDescrizione(m_legami, f); });
}

// A row "Camera", "20", "100" gives a gross surface of 20 at 100 percent. The empty text is tested
// first because splitting it would still yield one part, and so one blank row.
void CalcoloSuperficie::Apri(const QString &cFormulaSuperficie)
{
    ClientDataSet &t = ClientDataSetSUPERFICI;
    t.emptyDataSet();
    if (!cFormulaSuperficie.isEmpty()) {
        DisableControlsGuard fermi(t);
        for (const QString &riga : cFormulaSuperficie.split(RigaFine)) {
            const QStringList parti = riga.split(Separatore);
            t.append();
            t.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(parti.value(0));
            const QString formula = parti.value(1);
            t.fieldByName(QStringLiteral("FORMULASUPLORDA")).setAsString(formula);
            const RisultatoFormula valore = CalcolaEspressione(formula);
            // The evaluated number is written directly, not through the text handler, since the
            // formula is already stored.
            if (!formula.isEmpty() && !valore.lErrore)
                t.fieldByName(QStringLiteral("SUPLORDA")).setAsFloat(valore.nValore);
            t.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(NumeroDaTestoTollerante(parti.value(2)));
            t.post();
        }
    }
    t.first();
}

// A pending edit is saved first; the blank row is then posted at once, so it counts as a row even
// if nothing is typed.
void CalcoloSuperficie::Appendi()
{
    ClientDataSet &t = ClientDataSetSUPERFICI;
    PostSeInModifica(t);
    t.append();
    t.post();
}

// Walks the source from its first record and then puts its cursor back, so the caller's position
// survives.
void CalcoloSuperficie::AppendiDa(ClientDataSet &origine, const QString &cCampoCoefficiente, bool lSenzaLorda)
{
    ClientDataSet &t = ClientDataSetSUPERFICI;
    PostSeInModifica(t);
    DisableControlsGuard fermi(t);
    DisableControlsGuard fermiOrigine(origine);
    const auto segno = origine.bookmark();
    origine.first();
    while (!origine.eof()) {
        CopiaCampiRecord(origine, t, true, false);
        // Written after the copy, so it replaces a percentage copied from a same-named field; with
        // an empty name the copied one stays.
        if (!cCampoCoefficiente.isEmpty())
            t.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(origine.fieldByName(cCampoCoefficiente).asFloat());
        if (lSenzaLorda)
            t.fieldByName(QStringLiteral("SUPLORDA")).setAsFloat(0);
        t.post();
        origine.next();
    }
    // The position can be restored only while the bookmark is valid.
    if (origine.bookmarkValid(segno))
        origine.gotoBookmark(segno);
}

// The scheme lives in a temporary dataset, and its gross surfaces are kept.
void CalcoloSuperficie::AppendiDaSchema(const QString &cFile)
{
    ClientDataSet schema;
    schema.loadFromFile(cFile);
    AppendiDa(schema, QStringLiteral("VALORE"), false);
}

// Works on the table's current row, so the cursor must be on the intended row before the call.
void CalcoloSuperficie::ImpostaFormula(const QString &cFormula)
{
    ImpostaSuperficieFormula(m_legami, ClientDataSetSUPERFICI.fieldByName(QStringLiteral("SUPLORDA")), cFormula);
}

// Saves a pending edit first so that its values are counted. Rows with SUPCOMM 20 at 100 percent
// and 5 at 50 percent give a surface of 25 and a principal one of 20.
CalcoloSuperficie::Risultato CalcoloSuperficie::Conferma()
{
    ClientDataSet &t = ClientDataSetSUPERFICI;
    PostSeInModifica(t);
    Risultato r;
    DisableControlsGuard fermi(t);
    for (int i = 0; i < t.recordCount(); ++i) {
        ClientDataSet::Peek riga(t, i);
        // The break goes between rows; one after the last row would come back from Apri as an
        // extra blank row.
        if (i > 0)
            r.cFormulaSuperficie += RigaFine;
        r.cFormulaSuperficie
            += SenzaSeparatori(senzaACapoFinali(t.fieldByName(QStringLiteral("DESCRIZIONE")).asString())) + Separatore
            + SenzaSeparatori(t.fieldByName(QStringLiteral("FORMULASUPLORDA")).asString()) + Separatore
            + FormattaGenerale(t.fieldByName(QStringLiteral("COEFFICIENTE")).asFloat());
        const double supComm = t.fieldByName(QStringLiteral("SUPCOMM")).asFloat();
        r.nSuperficie += supComm;
        // An exact match: a row at 99.5 percent adds to the total alone.
        if (t.fieldByName(QStringLiteral("COEFFICIENTE")).asFloat() == 100)
            r.nSuperficiePrincipale += supComm;
    }
    return r;
}

// An empty path is refused because QDir would take it as the working directory. The result holds
// paths with the folder, ready for AppendiDaSchema.
QStringList SchemiSuperfici(const QString &cCartella)
{
    if (cCartella.isEmpty())
        return {};
    const QDir cartella(cCartella);
    QStringList file;
    for (const QString &nome : cartella.entryList({QStringLiteral("*.CDS")}, QDir::Files, QDir::Name))
        file << cartella.filePath(nome);
    return file;
}

// Cuts the four characters of ".CDS": "uffici.CDS" gives "uffici". The lower bound of 0 matters
// because left() with a negative length returns the whole string.
QString NomeSchema(const QString &cFile)
{
    const QString nome = QFileInfo(cFile).fileName();
    return nome.left(qMax(0, nome.size() - 4));
}

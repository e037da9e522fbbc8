/*
 * Checks an archive of coefficients grouped by category, the dialog that picks from it or edits
 * it, and the copy of coefficient rows between properties. The archive tests start from a small
 * file on disk that ArchivioCoefficienti loads. When picking, the chosen rows go into the
 * document's COEFFICIENTI and a callback recomputes the global coefficient; when editing, closing
 * the dialog writes the archive back. Handlers installed beforehand act as the user while the
 * modal dialog runs.
 */
#include "documentovalutazione.h"
#include "valuation/coefficientidifferenziazione.h"
#include "valuation/superficicoefficienti.h"
#include "valuation/tcoefficientiform.h"
#include "valuation/ttabellacoeffdiffform.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An archive of two categories: "floor" with "ground floor" 0.90 and "third floor" 1.05, and an empty
// "exposure".
QString archivio(const QString &cartella)
{
    ClientDataSet a;
    a.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    a.addField(QStringLiteral("PADRE"), ftInteger);
    a.addField(QStringLiteral("ORDINE"), ftInteger);
    a.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 100);
    a.addField(QStringLiteral("COEFFICIENTE"), ftBCD, 4);
    a.addField(QStringLiteral("SELEZIONE"), ftInteger);
    a.createDataSet();
    // A PADRE of 0 marks a category, and a coefficient carries the id of its category there. A
    // value of 0 leaves COEFFICIENTE unassigned, as for the two categories.
    const auto riga = [&](qint64 padre, const char *testo, double valore) {
        a.append();
        a.fieldByName("PADRE").setAsInteger(padre);
        a.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(testo));
        if (valore > 0)
            a.fieldByName("COEFFICIENTE").setAsFloat(valore);
        a.post();
        // The id is auto-incremented, so the row is posted first and then edited to copy the id
        // into ORDINE. Rows are thus ordered as they were added.
        a.edit();
        a.fieldByName("ORDINE").setAsInteger(a.fieldByName("IDUNICO").asInteger());
        a.post();
        return a.fieldByName("IDUNICO").asLargeInt();
    };
    const qint64 piano = riga(0, "floor", 0);
    riga(piano, "ground floor", 0.9);
    riga(piano, "third floor", 1.05);
    riga(0, "exposure", 0);
    const QString file = QDir(cartella).filePath(QStringLiteral("COEFFICIENTIFABBRICATI.CDS"));
    a.saveToFile(file, PacketFormat::Binary);
    return file;
}

// Searches on a cloned cursor so that the archive's current record, on which the dialog's commands
// act, does not move. Returns -1 when no row has the text.
qint64 idDi(ArchivioCoefficienti &a, const char *testo)
{
    ClientDataSet c;
    c.cloneCursor(a.ClientDataSetCOEFF);
    return c.locate("DESCRIZIONE", {QString::fromLatin1(testo)}) ? c.fieldByName("IDUNICO").asLargeInt() : -1;
}

// Lists the rows that the current range lets through, each as description and value, and leaves
// the cursor past the last one.
QStringList righe(ClientDataSet &coefficienti)
{
    QStringList r;
    for (coefficienti.first(); !coefficienti.eof(); coefficienti.next())
        r << QStringLiteral("%1 %2")
                 .arg(coefficienti.fieldByName("DESCRIZIONE").asString())
                 .arg(coefficienti.fieldByName("COEFFICIENTE").asFloat());
    return r;
}

class ArchivioCoefficientiTest : public ::testing::Test {
protected:
    TempFolder sistema;
    ScriptedPrompter prompter;
    DocumentoValutazione doc;
    // Must stay below sistema: members are initialised in order of declaration, and the folder has
    // to exist before the archive is written into it.
    QString file = archivio(sistema.path());
    QByteArray contenuto()
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(ArchivioCoefficientiTest, APickedCoefficientIsDescribedWithItsCategoryAndRecomputesTheGlobalOne)
{
    doc.lega();
    const QByteArray prima = contenuto();
    // Installed before the dialog opens, since the opening call does not return until the dialog
    // is closed.
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TTabellaCoeffDiffForm &>(d);
        EXPECT_EQ(f.cxButtonCHIUDI->text(), QStringLiteral("Annulla"));
        EXPECT_EQ(f.cxTreeList->topLevelItemCount(), 2);
        f.Scegli(idDi(f.Archivio, "floor")); // a category is never chosen
        f.Scegli(idDi(f.Archivio, "third floor"));
        EXPECT_EQ(f.Archivio.nSelected, 1);
        f.cxButtonOK->click();
    });
    // The name is given in lower case while the file was saved in upper case, so finding it must
    // not depend on case. The single row of 1.05 then makes the global coefficient 1.05.
    ApriTabellaCoeffDiff(sistema.path(), QStringLiteral("coefficientifabbricati.cds"), &doc.COEFFICIENTI, true,
        [&] { doc.valutazione->Superfici().CalcolaCoeffGlobale(); });
    EXPECT_EQ(righe(doc.COEFFICIENTI), QStringList {"floor - third floor 1.05"});
    EXPECT_DOUBLE_EQ(doc.IMMOBILI.fieldByName("COEFFGLOBALE").asFloat(), 1.05);
    EXPECT_EQ(contenuto(), prima) << "the picker writes nothing to the archive";
}

// A pick with false replaces the earlier ones, a pick with true is added to them. Third floor is
// picked before ground floor, yet comes second in the list, which therefore does not follow the
// order of picking.
TEST_F(ArchivioCoefficientiTest, ASinglePickClearsTheFirstChoice)
{
    ArchivioCoefficienti a(file);
    a.Carica();
    a.PreparaScelta();
    a.Scegli(idDi(a, "ground floor"), false);
    a.Scegli(idDi(a, "third floor"), false);
    EXPECT_EQ(a.Scelti(), QList<qint64> {idDi(a, "third floor")});
    EXPECT_EQ(a.nSelected, 1);
    a.Scegli(idDi(a, "ground floor"), true);
    EXPECT_EQ(a.Scelti(), (QList<qint64> {idDi(a, "ground floor"), idDi(a, "third floor")}));
}

// The delete and append commands work on the current record of the dialog's dataset, so each is
// preceded by a locate.
TEST_F(ArchivioCoefficientiTest, TheEditorRefusesACategoryWithCoefficientsAndSavesOnClose)
{
    ScopedModalHandler handler([&](QDialog &d) {
        auto &f = dynamic_cast<TTabellaCoeffDiffForm &>(d);
        EXPECT_FALSE(f.cxButtonOK->isVisible());
        ClientDataSet &t = f.Archivio.ClientDataSetCOEFF;
        t.locate("DESCRIZIONE", {QStringLiteral("floor")});
        f.EliminaClick();
        EXPECT_EQ(prompter.messageTexts().last(),
            QStringLiteral("Impossibile eliminare la categoria selezionata perchè contiene uno o più coefficienti."));
        t.locate("DESCRIZIONE", {QStringLiteral("exposure")});
        // Deleting an empty category asks for confirmation, so the answer is queued before the
        // click.
        prompter.answerMessage(ModalResult::Yes);
        f.EliminaClick();
        t.locate("DESCRIZIONE", {QStringLiteral("ground floor")});
        f.AppendiCoefficienteClick();
        EXPECT_EQ(t.fieldByName("DESCRIZIONE").asString(), QStringLiteral("Nuovo coefficiente"));
        f.cxButtonCHIUDI->click();
    });
    ApriTabellaCoeffDiff(sistema.path(), QStringLiteral("COEFFICIENTIFABBRICATI.CDS"), nullptr, false, {});
    // Loads the file anew to prove that the changes reached the disk. Four rows at the start, less
    // "exposure", plus the new coefficient, make four again.
    ArchivioCoefficienti riletto(file);
    riletto.Carica();
    EXPECT_EQ(idDi(riletto, "exposure"), -1);
    EXPECT_GT(idDi(riletto, "Nuovo coefficiente"), 0);
    EXPECT_EQ(riletto.OrdineAlbero().size(), 4);
}

// The coefficients dialog of the cost approach: rows copied from another property with their own orders.
TEST_F(ArchivioCoefficientiTest, RowsCopiedFromAnotherPropertyTakeTheirOwnOrders)
{
    const qint64 primo = doc.IMMOBILI.fieldByName("IDUNICO").asLargeInt();
    doc.IMMOBILI.append();
    doc.IMMOBILI.fieldByName("TIPO").setAsInteger(1);
    doc.IMMOBILI.post();
    const qint64 secondo = doc.IMMOBILI.fieldByName("IDUNICO").asLargeInt();
    for (const auto &[testo, valore] : {std::pair {"a", 1.1}, std::pair {"b", 0.9}}) {
        doc.COEFFICIENTI.append();
        doc.COEFFICIENTI.fieldByName("IDIMMOBILE").setAsInteger(secondo);
        doc.COEFFICIENTI.fieldByName("DESCRIZIONE").setAsString(QString::fromLatin1(testo));
        doc.COEFFICIENTI.fieldByName("COEFFICIENTE").setAsFloat(valore);
        doc.COEFFICIENTI.post();
    }
    // Appending left the cursor on the second property; this goes back to the first, the target of
    // the copy.
    doc.IMMOBILI.locate("IDUNICO", {primo});
    const TabelleValutazione tabelle = doc.tabelle(QString());
    int ricalcoli = 0;
    TCoefficientiForm::Servizi servizi;
    // Names the source property directly, without opening a chooser.
    servizi.SelezionaImmobile = [&] { return secondo; };
    servizi.CalcolaCoeffGlobale = [&] { ++ricalcoli; };
    TCoefficientiForm f(tabelle, primo, servizi);
    f.AppendiDaAltroImmobile();
    EXPECT_EQ(righe(doc.COEFFICIENTI), (QStringList {"a 1.1", "b 0.9"}));
    // The set shows that the two orders differ. Its size also fails the test if the loop met no
    // rows, when the checks inside it would not run.
    QSet<qint64> ordini;
    for (doc.COEFFICIENTI.first(); !doc.COEFFICIENTI.eof(); doc.COEFFICIENTI.next()) {
        EXPECT_EQ(doc.COEFFICIENTI.fieldByName("IDIMMOBILE").asLargeInt(), primo);
        EXPECT_EQ(
            doc.COEFFICIENTI.fieldByName("ORDINE").asLargeInt(), doc.COEFFICIENTI.fieldByName("IDUNICO").asLargeInt());
        ordini << doc.COEFFICIENTI.fieldByName("ORDINE").asLargeInt();
    }
    EXPECT_EQ(ordini.size(), 2);
    // The global coefficient is recomputed once for the whole copy, not once per row.
    EXPECT_EQ(ricalcoli, 1);
    doc.COEFFICIENTI.setRange({secondo}, {secondo});
    EXPECT_EQ(doc.COEFFICIENTI.recordCount(), 2) << "the other property keeps its rows";
}

} // namespace

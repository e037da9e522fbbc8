/*
 * Checks how older report trees are upgraded, both in a document's working folder and in the
 * system's templates. SetUp() writes three packages holding the nodes to be added or revised,
 * creates a document and upgrades it once. A test then stores an old tree, marks the document as a
 * court case if needed, runs the upgrade and reads the tree back. Ordinary trees gain a sworn
 * statement, while court trees lose theirs and get reordered chapters and a package node. Several
 * tests run the upgrade again and compare bytes, because a finished upgrade must change nothing.
 */
#include "common/configurazione.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/aggiornamentiperizia.h"
#include "store/aggiornapratica.h"
#include "store/creatabelle.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "upgradetestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace upgradetest;

namespace {

const QString cVerbale = QStringLiteral("VERBALE DI GIURAMENTO");
const QString cNomina = QStringLiteral("Nomina ed accertamenti richiesti al Consulente");
const QString cNuovoNodo = QStringLiteral("VERIFICA DELLA DOCUMENTAZIONE (ART. 567 C.P.C.)");

// A court-execution tree of an older release: the assignment node unmarked, a sworn statement shown and one
// hidden, the lots chapter before the question.
QList<Node> oldCourtTree()
{
    // The values are id, parent, order, kind, title, article and text. The question has order 5
    // and the lots 4, which the upgrade has to exchange; kind 2 is a shown sworn statement and -1
    // a hidden one.
    return {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}, {3, 2, 1, 1, cNomina, {}, rtf("Testo della nomina.")},
        {4, 1, 5, 0, "QUESITO PER IL CTU"}, {5, 1, 4, 0, "VALUTAZIONE LOTTI"}, {6, 5, 1, 1, "SOPRALLUOGHI"},
        {7, 5, 2, 1, "STATO DI POSSESSO DEL BENE"}, {8, 5, 3, 1, "FORMALITÀ, VINCOLI ED ONERI"}, {9, 1, 9, 2, cVerbale},
        {10, 1, 10, -1, cVerbale}, {11, 1, 6, 0, "CONCLUSIONI"}};
}

// An ordinary tree of an older release: no sworn statement; the chapters reordered since, so the last row stored
// is not the last chapter.
QList<Node> oldStandardTree()
{
    // "CONCLUSIONI" has the highest order, 7, but is stored third, while the last row has order 1.
    // An upgrade that took the last row for the last chapter would place the new node wrongly.
    return {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}, {3, 1, 7, 0, "CONCLUSIONI"},
        {4, 1, 3, 0, "VALUTAZIONE LOTTI"}, {5, 4, 1, 1, "STATO DI POSSESSO DEL BENE"}, {6, 2, 1, 1, "Incarico"}};
}

// Repeated ids collapse in the set, so a set smaller than its list reveals a duplicate.
QSet<qint64> ids(const QList<Node> &nodes)
{
    QSet<qint64> result;
    for (const Node &n : nodes)
        result.insert(n.id);
    return result;
}

// Every node of before is still there with its id, parent and title.
void expectKept(const QList<Node> &before, const QList<Node> &after, const QSet<qint64> &removed = {})
{
    // Order, kind and text are left out on purpose of the comparison, as the upgrade may change
    // them, and extra nodes in after pass unnoticed. A failed ASSERT leaves this function but not
    // the calling test.
    for (const Node &b : before) {
        if (removed.contains(b.id))
            continue;
        const auto it = std::find_if(after.begin(), after.end(), [&](const Node &a) { return a.id == b.id; });
        ASSERT_NE(it, after.end()) << b.titolo.toStdString();
        EXPECT_EQ(it->padre, b.padre) << b.titolo.toStdString();
        EXPECT_EQ(it->titolo, b.titolo);
    }
}

// A system folder with the three node packages; a working folder with a new document.
class TreeUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.cSystemPath = t.filePath("system");
        folder = t.filePath("work");
        QDir().mkpath(folder);
        ClientDataSet archive;
        archive.addField("IDUNICO", ftAutoInc);
        for (const FieldLayout &f : layoutOf(DocTable::PROFESSIONISTA).fields)
            archive.addField(f.name, f.type, f.size);
        archive.createDataSet();
        QDir().mkpath(config.cSystemPath);
        archive.saveToFile(sys("PROFESSIONISTI.CDS"), PacketFormat::Binary);
        // Just the fields and the single row that these tests need, not the full layout of the
        // table.
        writeTable(sys(FileValoriCaratteristiche), {{"IDUNICO", ftAutoInc}, {"TIPO", ftInteger}, {"VALORE", ftBCD, 2}},
            {{{"TIPO", 1}, {"VALORE", 0}}});
        writeTree(sys(FileAggiornamentoVerbale), {{1, 0, 1, 2, cVerbale, {}, verbale}});
        writeTree(sys(FileAggiornamentoNomina), {{1, 0, 1, 1, cNomina, 3011, nomina}});
        // The order 99 belongs to the package alone: in the document the node gets an order that
        // fits its new neighbours, such as 2.
        writeTree(
            sys(FileAggiornamentoEsecuzione), {{1, 0, 99, 1, cNuovoNodo, 3015, rtf("~Documentazione completa.")}});
        CreaTabelleDocumento(folder, 0, config);
        // This tree already has a sworn statement, so the upgrade that follows has none to add.
        // That first run brings the rest of the folder up to date, and the tests after it see just
        // the changes to the tree they write.
        writeTree(tree(), {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}, {3, 1, 3, 2, cVerbale}});
        upgrade();
    }

    QString sys(const QString &name) const { return QDir(config.cSystemPath).filePath(name); }
    QString tree() const { return QDir(folder).filePath(FileRelazioneStandard); }

    void upgrade()
    {
        // folder is read at each call, so a test can point the upgrade at another copy by
        // assigning it.
        AmbienteAggiornamento ambiente {config, levels, nullptr};
        AggiornaPratica(folder, ambiente);
    }

    void makeCourtDocument()
    {
        // Sets the flag that makes the upgrade treat the document as a court execution. It has to
        // be called before upgrade(), and DATI.XML must already hold a row to edit.
        ClientDataSet dati;
        dati.loadFromFile(QDir(folder).filePath("DATI.XML"));
        dati.first();
        dati.edit();
        dati.fieldByName("PRATICAESECUZIONEIMMOBILIARE").setAsBoolean(true);
        dati.post();
        dati.saveToFile(QDir(folder).filePath("DATI.XML"), PacketFormat::XmlUtf8);
    }

    const QString verbale = rtf("Giuro di aver bene e fedelmente proceduto alle operazioni affidatemi.");
    const QString nomina = rtf("Nuovo testo della nomina.");
    TempFolder t;
    Configurazione config;
    QString folder;
    ClientDataSet levels;
};

TEST_F(TreeUpgradeTest, OrdinaryDocumentGetsTheSwornStatementLastAmongItsChapters)
{
    writeTree(tree(), oldStandardTree());
    upgrade();

    const QList<Node> after = readTree(tree());
    ASSERT_EQ(after.size(), 7);
    expectKept(oldStandardTree(), after);
    const Node added = after.last();
    // The highest id was 6 and the highest chapter order 7, so the new node gets 7 and 8, under
    // the root with id 1.
    EXPECT_EQ(added.id, 7);
    EXPECT_EQ(added.padre, 1);
    EXPECT_EQ(added.ordine, 8);
    EXPECT_EQ(added.tipo, 2);
    EXPECT_EQ(added.titolo, cVerbale);
    EXPECT_EQ(added.testo, verbale);
    // An ordinary document is never given the court-execution node.
    EXPECT_FALSE(hasTitle(after, cNuovoNodo));

    // A second run must leave the file byte for byte the same; otherwise each load of a document
    // would add to it or rewrite it.
    const QByteArray once = t.read("work/RELAZIONE STANDARD.XML");
    upgrade();
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), once);
}

class SwornStatementTest : public TreeUpgradeTest, public ::testing::WithParamInterface<int> { };

TEST_P(SwornStatementTest, ADocumentWithOneShownOrHiddenGetsNoSecond)
{
    QList<Node> nodes = oldStandardTree();
    // The title differs from the package's, so the statement can be recognised by its kind alone,
    // 2 or -1.
    nodes << Node {7, 1, 8, GetParam(), QStringLiteral("Asseverazione")};
    writeTree(tree(), nodes);
    const QByteArray before = t.read("work/RELAZIONE STANDARD.XML");
    upgrade();
    upgrade();
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SwornStatementTest, ::testing::Values(2, -1), [](const ::testing::TestParamInfo<int> &info) {
        return info.param == 2 ? std::string("Shown") : std::string("Hidden");
    });

TEST_F(TreeUpgradeTest, CourtDocumentGetsTheRevisedChaptersAndThePackageNode)
{
    makeCourtDocument();
    writeTree(tree(), oldCourtTree());
    upgrade();

    const QList<Node> after = readTree(tree());
    // Nodes 9 and 10 are the shown and the hidden sworn statement, which a court document must
    // lose.
    expectKept(oldCourtTree(), after, {9, 10});
    for (const Node &n : after)
        EXPECT_TRUE(n.tipo == 0 || n.tipo == 1) << "no sworn statement in a court report: " << n.id;

    // This local hides the fixture's nomina, the package's text, so the check on the text spells
    // out the document's own wording.
    const Node nomina = byTitle(after, cNomina);
    EXPECT_EQ(nomina.articolo, QVariant(3011));
    EXPECT_EQ(nomina.testo, rtf("Testo della nomina.")); // the document keeps its own text
    // The question moves from 5 to 4 and the lots from 4 to 5, so the question now comes first.
    EXPECT_EQ(byTitle(after, "QUESITO PER IL CTU").ordine, 4);
    EXPECT_EQ(byTitle(after, "VALUTAZIONE LOTTI").ordine, 5);

    const Node added = byTitle(after, cNuovoNodo);
    EXPECT_EQ(added.padre, 5);
    EXPECT_EQ(added.articolo, QVariant(3015));
    // The comparison uses the old tree with its sworn statements, so the id of a removed node may
    // not be given out again either.
    EXPECT_FALSE(ids(oldCourtTree()).contains(added.id));
    // In front of the state of possession; the lots' other paragraphs keep their order.
    EXPECT_EQ(byTitle(after, "SOPRALLUOGHI").ordine, 1);
    // The new node takes order 2 from the state of possession, which moves to 3 and pushes the
    // next paragraph from 3 to 4.
    EXPECT_EQ(added.ordine, 2);
    EXPECT_EQ(byTitle(after, "STATO DI POSSESSO DEL BENE").ordine, 3);
    EXPECT_EQ(byTitle(after, "FORMALITÀ, VINCOLI ED ONERI").ordine, 4);
    EXPECT_EQ(byTitle(after, "CONCLUSIONI").ordine, 6);

    const QByteArray once = t.read("work/RELAZIONE STANDARD.XML");
    upgrade();
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), once);
}

struct UntouchedCase {
    const char *name;
    // Builds the nodes to store; not to be confused with the fixture's tree(), which gives the
    // path of the file.
    std::function<QList<Node>()> tree;
};
VALTOR_PRINT_CASE_NAME(UntouchedCase)

class UntouchedCourtTreeTest : public TreeUpgradeTest, public ::testing::WithParamInterface<UntouchedCase> { };

TEST_P(UntouchedCourtTreeTest, IsNotWritten)
{
    makeCourtDocument();
    writeTree(tree(), GetParam().tree());
    const QByteArray before = t.read("work/RELAZIONE STANDARD.XML");
    upgrade();
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), before);
}

INSTANTIATE_TEST_SUITE_P(Trees, UntouchedCourtTreeTest,
    ::testing::Values(
        // The lots still come before the question: the marked node says the chapters were revised.
        UntouchedCase {"AlreadyRevised",
            [] {
                // Keeps the first eight nodes, without sworn statements, and marks the assignment
                // node with 3011. The added node has 3015 but another title than the package's, so
                // it must be recognised by that number or a second one would be inserted.
                QList<Node> nodes = oldCourtTree().mid(0, 8);
                nodes[2].articolo = 3011;
                nodes << Node {12, 5, 9, 1, QStringLiteral("Verifica"), 3015};
                return nodes;
            }},
        // Nowhere to put the package node.
        UntouchedCase {"WithoutTheLots",
            [] {
                // The assignment node is already marked and there is no sworn statement, so no
                // other change could hide a wrongly placed package node.
                return QList<Node> {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}, {3, 2, 1, 1, cNomina, 3011}};
            }}),
    [](const ::testing::TestParamInfo<UntouchedCase> &info) { return std::string(info.param.name); });

TEST_F(TreeUpgradeTest, WithoutThePossessionChapterThePackageNodeGoesLastUnderTheLots)
{
    makeCourtDocument();
    QList<Node> nodes = oldCourtTree();
    // Index 6 is the state of possession, order 2. The remaining paragraphs have orders 1 and 3,
    // so the new node gets 4 and the gap at 2 is not closed.
    nodes.removeAt(6);
    writeTree(tree(), nodes);
    upgrade();
    const QList<Node> after = readTree(tree());
    const Node added = byTitle(after, cNuovoNodo);
    EXPECT_EQ(added.padre, 5);
    EXPECT_EQ(added.ordine, 4);
    EXPECT_EQ(byTitle(after, "FORMALITÀ, VINCOLI ED ONERI").ordine, 3);
}

TEST_F(TreeUpgradeTest, ANodeRepeatingAnotherNodesIdGetsANewOne)
{
    makeCourtDocument();
    QList<Node> nodes = oldCourtTree();
    nodes[7].id = 6; // FORMALITÀ repeats the id of SOPRALLUOGHI
    writeTree(tree(), nodes);
    upgrade();
    const QList<Node> after = readTree(tree());
    EXPECT_EQ(ids(after).size(), after.size());
    EXPECT_EQ(byTitle(after, "SOPRALLUOGHI").id, 6);
    // The first holder of id 6 keeps it; the repeated one must get an id above 11, the highest in
    // the tree.
    EXPECT_GT(byTitle(after, "FORMALITÀ, VINCOLI ED ONERI").id, 11);
    EXPECT_TRUE(hasTitle(after, cNuovoNodo));
}

TEST_F(TreeUpgradeTest, ATreeUpgradeThatFailsAtAnyWriteIsCompletedByTheNextLoad)
{
    makeCourtDocument();
    QList<Node> nodes = oldCourtTree();
    // The higher index goes first, so that removing it does not shift the other.
    nodes.removeAt(9);
    nodes.removeAt(8); // no sworn statement, and none is added to a court report
    writeTree(tree(), nodes);
    // A separate copy of the path, because the lambda below assigns folder anew on each run.
    const QString original = folder;
    const QStringList writes = expectInterruptedRunsComplete(original, t.filePath("runs"), [&](const QString &copy) {
        folder = copy;
        upgrade();
    });
    // The upgrade writes the tree twice, so it can be interrupted between the two; the next load
    // has to finish from either state.
    EXPECT_EQ(writes, QStringList({"RELAZIONE STANDARD.XML", "RELAZIONE STANDARD.XML"}));
    EXPECT_FALSE(hasTitle(readTree(QDir(t.filePath("runs/whole")).filePath(FileRelazioneStandard)), cVerbale));
}

TEST_F(TreeUpgradeTest, WithoutThePackagesOnlyTheCourtChaptersAreRevised)
{
    makeCourtDocument();
    writeTree(tree(), oldCourtTree());
    // The package with the assignment text stays in place; the two removed are those that bring
    // new nodes.
    for (const char *package : {FileAggiornamentoVerbale, FileAggiornamentoEsecuzione})
        QFile::remove(sys(package));
    upgrade();
    // A document's court chapters need no package: only the template takes the package's text.
    const QList<Node> after = readTree(tree());
    EXPECT_FALSE(hasTitle(after, cNuovoNodo));
    EXPECT_EQ(byTitle(after, cNomina).articolo, QVariant(3011));
    // Removing the old sworn statements does not depend on the package that supplies new ones.
    EXPECT_FALSE(hasTitle(after, cVerbale));
}

// ---------------------------------------------------------------- templates

TEST_F(TreeUpgradeTest, TemplatesGetTheRevisedNodes)
{
    const QString perizie = sys("PERIZIE");
    writeTree(perizie + "/RELAZIONE STANDARD.XML", oldStandardTree());
    // An ordinary tree under a court name: it has no sworn statement of its own, so one found
    // afterwards could only have been added by the upgrade.
    writeTree(perizie + "/Perizia esecuzione speciale.xml", oldStandardTree());
    writeTree(perizie + "/RELAZIONE ESECUZIONE.XML", oldCourtTree());

    AggiornaModelliVerbale(config);
    AggiornaModelloEsecuzione301A(config);
    AggiornaModelloEsecuzione(config.cSystemPath, config);

    EXPECT_EQ(byTitle(readTree(perizie + "/RELAZIONE STANDARD.XML"), cVerbale).testo, verbale);
    // A template named for court execution, in any case, gets no sworn statement.
    EXPECT_FALSE(hasTitle(readTree(perizie + "/Perizia esecuzione speciale.xml"), cVerbale));

    const QList<Node> court = readTree(perizie + "/RELAZIONE ESECUZIONE.XML");
    // Only node 9, the shown statement, may disappear; node 10, the hidden one, must still be
    // there.
    expectKept(oldCourtTree(), court, {9});
    // Unlike a document, which keeps its own wording, the template takes over the package's text.
    EXPECT_EQ(byTitle(court, cNomina).testo, nomina);
    EXPECT_EQ(byTitle(court, cNomina).articolo, QVariant(3011));
    // The template keeps a hidden sworn node: only the document's revision removes those.
    EXPECT_EQ(std::count_if(court.begin(), court.end(), [](const Node &n) { return n.tipo == 2; }), 0);
    EXPECT_EQ(byTitle(court, "QUESITO PER IL CTU").ordine, 4);
    EXPECT_EQ(byTitle(court, cNuovoNodo).ordine, 2);
    EXPECT_EQ(byTitle(court, "STATO DI POSSESSO DEL BENE").ordine, 3);

    // The snapshot covers the whole folder, so a second round may neither alter a template nor
    // leave an extra file.
    const QMap<QString, QByteArray> once = contents(perizie);
    AggiornaModelliVerbale(config);
    AggiornaModelloEsecuzione301A(config);
    AggiornaModelloEsecuzione(config.cSystemPath, config);
    EXPECT_EQ(contents(perizie), once);
}

TEST_F(TreeUpgradeTest, AMissingTreeRaisesTheEnginesError)
{
    QFile::remove(tree());
    EXPECT_THROW(upgrade(), ValtorError);
    const QString perizie = sys("PERIZIE");
    QDir().mkpath(perizie);
    // A tag cut off in the middle is not readable XML. The path leads to the same folder as
    // perizie, and the bad template must raise the error instead of being passed over.
    t.write("system/PERIZIE/Danneggiata.xml", "<DATAPACKET");
    EXPECT_THROW(AggiornaModelliVerbale(config), ValtorError);
}

} // namespace

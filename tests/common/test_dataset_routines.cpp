/*
 * Checks the routines that post, copy, duplicate, renumber, exchange, list and delete dataset
 * rows, against small tables built in memory. IDUNICO numbers itself, so ids run 1, 2, 3 in
 * insertion order and the expected lists rely on that. A typical test sets an index and a current
 * record, calls one routine, then reads back the stored values and the state left to the caller:
 * cursor, index, edit mode, disabled controls. The deletion tests add a real table view over a
 * minimal model, with scripted answers to the confirmation question.
 */
#include "common/dataset_routines.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A section-like table: IDUNICO, DESCRIZIONE, ORDINE (optional), PADRE (optional).
void creaTabella(ClientDataSet &ds, bool conOrdine = true, bool conPadre = false)
{
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
    if (conOrdine)
        ds.addField(QStringLiteral("ORDINE"), ftInteger);
    if (conPadre)
        ds.addField(QStringLiteral("PADRE"), ftInteger);
    ds.createDataSet();
}

// Adds one posted row and leaves the cursor on it. An omitted order or parent skips the field
// altogether, so the same helper serves tables built without those columns.
void aggiungi(
    ClientDataSet &ds, const QString &descrizione, std::optional<int> ordine = {}, std::optional<int> padre = {})
{
    ds.append();
    ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(descrizione);
    if (ordine)
        ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(*ordine);
    if (padre)
        ds.fieldByName(QStringLiteral("PADRE")).setAsInteger(*padre);
    ds.post();
}

// The values of one field in the cursor's order.
QList<qint64> colonna(ClientDataSet &ds, const char *campo)
{
    QList<qint64> valori;
    // The walk moves the cursor, so the starting row is remembered and restored; checks on the
    // current record still hold after a call.
    const Bookmark segno = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        valori.append(ds.fieldByName(QString::fromLatin1(campo)).asLargeInt());
    ds.gotoBookmark(segno);
    return valori;
}

bool vaiA(ClientDataSet &ds, qint64 id)
{
    return ds.locate(QStringLiteral("IDUNICO"), {id});
}

TEST(PostSeInModifica, PostsOnlyPendingEdits)
{
    ClientDataSet chiusa;
    EXPECT_NO_THROW(PostSeInModifica(chiusa));

    ClientDataSet a;
    ClientDataSet b;
    creaTabella(a);
    creaTabella(b);
    aggiungi(a, QStringLiteral("uno"), 1);
    a.edit();
    a.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("modificata"));
    b.append();
    b.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("nuova"));
    // The null pointer and the closed dataset must be skipped without keeping b, which comes after
    // the null, from being posted.
    PostTabelleForm({&a, nullptr, &b, &chiusa});
    EXPECT_EQ(a.state(), DataSetState::Browse);
    EXPECT_EQ(b.state(), DataSetState::Browse);
    EXPECT_EQ(a.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("modificata"));
    EXPECT_EQ(b.recordCount(), 1);
}

TEST(CopiaValoreCampo, CopiesPostsAndReturnsTheValue)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("SUPERFICIE"), ftFloat);
    ds.addField(QStringLiteral("SUPERFICIECOMMERCIALE"), ftFloat);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("SUPERFICIE")).setAsFloat(120.5);
    ds.post();
    EXPECT_EQ(
        CopiaValoreCampo(ds, QStringLiteral("SUPERFICIE"), QStringLiteral("SUPERFICIECOMMERCIALE")), QVariant(120.5));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("SUPERFICIECOMMERCIALE")).asFloat(), 120.5);

    // The target still holds 120.5 from the first copy, so this shows that a null source
    // overwrites it with null, not with 0 or the old value.
    ds.edit();
    ds.fieldByName(QStringLiteral("SUPERFICIE")).clear();
    ds.post();
    EXPECT_TRUE(CopiaValoreCampo(ds, QStringLiteral("SUPERFICIE"), QStringLiteral("SUPERFICIECOMMERCIALE")).isNull());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("SUPERFICIECOMMERCIALE")).isNull());
}

// A source with three rows and an empty destination whose fields only partly overlap: SUPERFICIE
// is only in the source, NOTE only in the destination, and the shared description differs in
// letter case.
class CopiaCampi : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_origine.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        m_origine.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
        m_origine.addField(QStringLiteral("SUPERFICIE"), ftFloat);
        m_origine.createDataSet();
        for (const char *d : {"prima", "seconda", "terza"}) {
            m_origine.append();
            m_origine.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromLatin1(d));
            m_origine.fieldByName(QStringLiteral("SUPERFICIE")).setAsFloat(10);
            m_origine.post();
        }
        m_destinazione.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        m_destinazione.addField(QStringLiteral("descrizione"), ftWideString, 50);
        m_destinazione.addField(QStringLiteral("NOTE"), ftWideString, 50);
        m_destinazione.createDataSet();
    }
    ClientDataSet m_origine;
    ClientDataSet m_destinazione;
};

TEST_F(CopiaCampi, OnlyCommonFieldsAndNeverTheRowKey)
{
    m_origine.last(); // IDUNICO 3
    // With both flags true the routine adds a row to the destination and posts it; with both
    // false, as in the next test, it writes into the current row and leaves the edit open.
    CopiaCampiRecord(m_origine, m_destinazione, true, true);
    ASSERT_EQ(m_destinazione.recordCount(), 1);
    EXPECT_EQ(m_destinazione.state(), DataSetState::Browse);
    EXPECT_EQ(m_destinazione.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("terza"));
    // The source row has id 3, yet the copy gets 1 from the destination's own counter.
    EXPECT_EQ(m_destinazione.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), 1);
    EXPECT_TRUE(m_destinazione.fieldByName(QStringLiteral("NOTE")).isNull());
}

TEST_F(CopiaCampi, IntoTheCurrentRecordWithoutPosting)
{
    m_destinazione.append();
    m_destinazione.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("resta"));
    m_destinazione.post();
    m_origine.edit();
    m_origine.fieldByName(QStringLiteral("DESCRIZIONE")).clear();
    m_origine.post();
    m_destinazione.fieldByName(QStringLiteral("DESCRIZIONE")).dataSet().edit();
    m_destinazione.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("da sostituire"));
    m_destinazione.post();

    CopiaCampiRecord(m_origine, m_destinazione, false, false);
    // The row was in browse state before the call, so the copy opened this edit; posting is left
    // to the caller.
    EXPECT_EQ(m_destinazione.state(), DataSetState::Edit);
    EXPECT_EQ(m_destinazione.recordCount(), 1);
    EXPECT_TRUE(m_destinazione.fieldByName(QStringLiteral("DESCRIZIONE")).isNull());
    EXPECT_EQ(m_destinazione.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("resta"));
}

TEST(DuplicaRecord, CopyIsCurrentAndSortsLast)
{
    ClientDataSet ds;
    creaTabella(ds);
    EXPECT_FALSE(DuplicaRecord(ds));
    EXPECT_EQ(ds.recordCount(), 0);

    aggiungi(ds, QStringLiteral("cantina"), 1);
    aggiungi(ds, QStringLiteral("box"), 2);
    ds.addIndex(QStringLiteral("ORDINE"), QStringLiteral("ORDINE"));
    ds.setIndexName(QStringLiteral("ORDINE"));
    // The row to copy is cantina with order 1. A plain copy would keep that order and sort beside
    // its original, so the routine has to renumber it to 3, after box.
    ds.first();
    ASSERT_TRUE(DuplicaRecord(ds));
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("cantina"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asLargeInt(), 3);
    EXPECT_EQ(colonna(ds, "IDUNICO"), (QList<qint64> {1, 2, 3}));
}

TEST(DuplicaRecord, WithoutOrderField)
{
    ClientDataSet ds;
    creaTabella(ds, false);
    aggiungi(ds, QStringLiteral("sola"));
    ASSERT_TRUE(DuplicaRecord(ds));
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("sola"));
}

struct CasoSpostaOrdine {
    const char *name;
    QList<int> ordini;
    int corrente; // position in the order, from 0
    qint64 passo;
    // The order the current row had before the call, left free by the shift.
    qint64 restituito;
    QList<qint64> dopo; // in IDUNICO order
};
VALTOR_PRINT_CASE_NAME(CasoSpostaOrdine)

class SpostaOrdineTest : public ::testing::TestWithParam<CasoSpostaOrdine> { };

TEST_P(SpostaOrdineTest, MakesRoomAtTheCurrentRecord)
{
    const CasoSpostaOrdine &c = GetParam();
    ClientDataSet ds;
    creaTabella(ds);
    // IDUNICO breaks ties, so with equal orders the position in corrente still points to a
    // definite row.
    ds.addIndex(QStringLiteral("ORDINE"), QStringLiteral("ORDINE;IDUNICO"));
    ds.setIndexName(QStringLiteral("ORDINE"));
    for (int o : c.ordini)
        aggiungi(ds, QStringLiteral("riga"), o);
    ds.first();
    for (int i = 0; i < c.corrente; ++i)
        ds.next();
    int abilitazioni = 0;
    struct Osservatore : DataSetObserver {
        int *n;
        void dataSetReset(ClientDataSet &) override { ++*n; }
    } osservatore;
    osservatore.n = &abilitazioni;
    // Registered only after the rows are in and the cursor is placed, so the count covers the call
    // alone.
    ds.addObserver(&osservatore);

    EXPECT_EQ(SpostaOrdine(ds, QStringLiteral("ORDINE"), c.passo), c.restituito);
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(abilitazioni, 1); // the views learn once, at the end
    ds.removeObserver(&osservatore);
    ds.setIndexName(QString());
    EXPECT_EQ(colonna(ds, "ORDINE"), c.dopo);
}

// In middle the cursor is on order 2: the rows with 2 and 3 gain 1 and 2 is returned as the gap,
// giving {1, 3, 4}. largerStep does the same with 10, giving {10, 30, 40}. With orders {1, 2, 2,
// 3} both twos move, otherwise the gap would still be taken.
INSTANTIATE_TEST_SUITE_P(Table, SpostaOrdineTest,
    ::testing::Values(CasoSpostaOrdine {"middle", {1, 2, 3}, 1, 1, 2, {1, 3, 4}},
        CasoSpostaOrdine {"last", {1, 2, 3}, 2, 1, 3, {1, 2, 4}},
        CasoSpostaOrdine {"first", {1, 2, 3}, 0, 1, 1, {2, 3, 4}},
        CasoSpostaOrdine {"largerStep", {10, 20, 30}, 1, 10, 20, {10, 30, 40}},
        CasoSpostaOrdine {"equalOrdersShiftTogether", {1, 2, 2, 3}, 1, 1, 2, {1, 3, 3, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

// Ids 1 to 5 form one tree, 6 stands alone, and 7 and 8 are each other's parent. Parent 0 means
// top level, as no row has that id.
class Albero : public ::testing::Test {
protected:
    void SetUp() override
    {
        creaTabella(m_ds, true, true);
        m_ds.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("PADRE;ORDINE;IDUNICO"));
        m_ds.addIndex(QStringLiteral("ID"), QStringLiteral("IDUNICO"));
        // id: parent
        const QList<std::pair<int, int>> nodi = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 0}, {7, 8}, {8, 7}};
        // Id 2 gets order 98 and id 3 gets 97, so among the children of 1 the higher id comes
        // first.
        for (const auto &[id, padre] : nodi)
            aggiungi(m_ds, QStringLiteral("nodo %1").arg(id), 100 - id, padre); // order reverses the ids
        // The caller's index orders by id: the walk must use the tree's own.
        m_ds.setIndexName(QStringLiteral("ID"));
    }
    ClientDataSet m_ds;
};

TEST_F(Albero, DepthFirstInTheOrderOfThePrimaryIndex)
{
    QStringList lista;
    // The starting id comes first, then each child followed at once by its own descendants: 3
    // (order 97) with 5, then 2 (order 98) with 4.
    ElencoIdDiscendenti(m_ds, 1, lista);
    EXPECT_EQ(lista, (QStringList {"1", "3", "5", "2", "4"}));
    EXPECT_EQ(m_ds.indexName(), QStringLiteral("ID"));
}

TEST_F(Albero, RowWithoutChildrenAndLoops)
{
    QStringList lista;
    ElencoIdDiscendenti(m_ds, 6, lista);
    EXPECT_EQ(lista, QStringList {"6"});
    lista.clear();
    // 7 leads to 8 and 8 back to 7; the walk ends because 7 is already in the list.
    ElencoIdDiscendenti(m_ds, 7, lista);
    EXPECT_EQ(lista, (QStringList {"7", "8"}));
    // Ids already listed are not visited again.
    lista = QStringList {"3"};
    // 3 is already listed, so it is skipped together with its child 5, which is reached only
    // through it.
    ElencoIdDiscendenti(m_ds, 1, lista);
    EXPECT_EQ(lista, (QStringList {"3", "1", "2", "4"}));
}

struct CasoSpostaRecord {
    const char *name;
    qint64 id;
    bool su;
    // A row whose parent equals this value may exchange with a neighbour under another parent;
    // other rows need a neighbour with the same parent. With -1, which is no row's parent here,
    // the same-parent rule applies throughout.
    qint64 valoreGruppo;
    bool conPadre;
    QList<qint64> ordiniDopo; // by IDUNICO
};
VALTOR_PRINT_CASE_NAME(CasoSpostaRecord)

class SpostaRecordTest : public ::testing::TestWithParam<CasoSpostaRecord> { };

TEST_P(SpostaRecordTest, ExchangesWithTheNeighbourOfTheGroup)
{
    const CasoSpostaRecord &c = GetParam();
    ClientDataSet ds;
    creaTabella(ds, true, c.conPadre);
    ds.addIndex(QStringLiteral("ORDINE"), QStringLiteral("ORDINE"));
    ds.setIndexName(QStringLiteral("ORDINE"));
    // ids 1, 2 at the top level, 3, 4 under 1
    const int padri[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        aggiungi(ds, QStringLiteral("riga"), i + 1, c.conPadre ? std::optional<int>(padri[i]) : std::nullopt);
    ASSERT_TRUE(vaiA(ds, c.id));

    // PADRE is passed even when the table lacks it; the routine then exchanges neighbours without
    // a group check.
    SpostaRecord(
        ds, c.su, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QStringLiteral("PADRE"), c.valoreGruppo);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), c.id);
    EXPECT_FALSE(ds.controlsDisabled());
    ds.setIndexName(QString());
    EXPECT_EQ(colonna(ds, "ORDINE"), c.ordiniDopo);
}

// upWithinParent exchanges ids 4 and 3, both under 1: {1, 2, 4, 3}. topLevelMovesFreely lets id 2,
// whose parent is the group value 0, change places with id 3 under another parent: {1, 3, 2, 4}.
// childStaysWithGroupZero tries the same pair from id 3, whose parent is 1, and nothing moves.
INSTANTIATE_TEST_SUITE_P(Table, SpostaRecordTest,
    ::testing::Values(CasoSpostaRecord {"upWithinParent", 4, true, -1, true, {1, 2, 4, 3}},
        CasoSpostaRecord {"downWithinParent", 1, false, -1, true, {2, 1, 3, 4}},
        CasoSpostaRecord {"upOnFirstRow", 1, true, -1, true, {1, 2, 3, 4}},
        CasoSpostaRecord {"downOnLastRow", 4, false, -1, true, {1, 2, 3, 4}},
        CasoSpostaRecord {"neighbourOfAnotherParent", 3, true, -1, true, {1, 2, 3, 4}},
        CasoSpostaRecord {"topLevelMovesFreely", 2, false, 0, true, {1, 3, 2, 4}},
        CasoSpostaRecord {"childStaysWithGroupZero", 3, true, 0, true, {1, 2, 3, 4}},
        CasoSpostaRecord {"noGroupField", 3, true, -1, false, {1, 3, 2, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

// Deleting the selected rows of a grid.

// A plain table model over a dataset: its rows are the dataset's positions.
class ModelloTabella : public QAbstractTableModel {
public:
    ModelloTabella(ClientDataSet &ds, bool elimina)
        : m_ds(ds)
        , m_elimina(elimina)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_ds.recordCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Peek takes the model's row, counted from 0, while setRecNo below counts from 1. It must
        // live until the value has been read, because the field is read from the dataset and not
        // from peek.
        ClientDataSet::Peek peek(m_ds, index.row());
        return m_ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    }
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override
    {
        // Refusing leaves the deletion to the caller: modelThatDoesNotDelete expects the rows gone
        // all the same.
        if (!m_elimina)
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        // The position stays the same because the next row moves up after a removal: on the full
        // table, row 1 with count 2 removes record 2 twice, which takes ids 2 and 3.
        for (int i = 0; i < count; ++i) {
            m_ds.setRecNo(row + 1);
            m_ds.remove();
        }
        endRemoveRows();
        return true;
    }

private:
    ClientDataSet &m_ds;
    bool m_elimina;
};

struct CasoElimina {
    const char *name;
    QList<int> selezionate;
    // The question for a single row; when it is empty that row is deleted without asking. Several
    // rows still bring up the plural question.
    const char *domandaUna;
    int risposta; // ModalResult::None: no question expected
    bool eliminaIlModello;
    bool risultato;
    const char *domandaAttesa;
    QList<qint64> restano;
};
VALTOR_PRINT_CASE_NAME(CasoElimina)

class EliminaRighe : public ::testing::TestWithParam<CasoElimina> { };

TEST_P(EliminaRighe, AsksInSingularOrPluralThenDeletes)
{
    const CasoElimina &c = GetParam();
    ClientDataSet ds;
    creaTabella(ds);
    for (int i = 1; i <= 5; ++i)
        aggiungi(ds, QStringLiteral("vano %1").arg(i), i);
    ModelloTabella modello(ds, c.eliminaIlModello);
    QTableView vista;
    vista.setModel(&modello);
    vista.setSelectionBehavior(QAbstractItemView::SelectRows);
    vista.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // NoUpdate moves the current row without selecting it, so the selection consists of just the
    // rows added below.
    vista.selectionModel()->setCurrentIndex(modello.index(c.selezionate.value(0), 0), QItemSelectionModel::NoUpdate);
    for (int r : c.selezionate)
        vista.selectionModel()->select(modello.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ScriptedPrompter prompter;
    if (c.risposta != ModalResult::None)
        prompter.answerMessage(c.risposta);

    EXPECT_EQ(EliminaRigheSelezionate(
                  ds, &vista, QString::fromUtf8(c.domandaUna), QStringLiteral("Eliminare i vani selezionati?")),
        c.risultato);
    if (c.risposta == ModalResult::None) {
        EXPECT_TRUE(prompter.messages().isEmpty());
    } else {
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().text, QString::fromUtf8(c.domandaAttesa));
        EXPECT_EQ(prompter.messages().first().defaultButton, MessageButton::No);
    }
    EXPECT_EQ(colonna(ds, "IDUNICO"), c.restano);
    if (c.risultato && ds.recordCount() > 0) {
        EXPECT_EQ(vista.selectionModel()->selectedRows().size(), 1);
    }
}

// In severalRowsPlural rows 0, 2 and 4 are ids 1, 3 and 5, leaving {2, 4}. Rows shift as others
// go: once id 1 is removed, row 2 is id 4, so the order of removal matters.
INSTANTIATE_TEST_SUITE_P(Table, EliminaRighe,
    ::testing::Values(CasoElimina {"oneRowYes", {1}, "Eliminare il vano selezionato?", ModalResult::Yes, true, true,
                          "Eliminare il vano selezionato?", {1, 3, 4, 5}},
        CasoElimina {"oneRowNo", {1}, "Eliminare il vano selezionato?", ModalResult::No, true, false,
            "Eliminare il vano selezionato?", {1, 2, 3, 4, 5}},
        CasoElimina {"severalRowsPlural", {0, 2, 4}, "Eliminare il vano selezionato?", ModalResult::Yes, true, true,
            "Eliminare i vani selezionati?", {2, 4}},
        CasoElimina {"emptyQuestionDoesNotAsk", {3}, "", ModalResult::None, true, true, "", {1, 2, 3, 5}},
        CasoElimina {"modelThatDoesNotDelete", {0, 1}, "", ModalResult::Yes, false, true,
            "Eliminare i vani selezionati?", {3, 4, 5}}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain test can share this suite name because the parameterised one is registered as
// Table/EliminaRighe.
TEST(EliminaRighe, EmptyDataSetAsksNothing)
{
    ClientDataSet ds;
    creaTabella(ds);
    ModelloTabella modello(ds, true);
    QTableView vista;
    vista.setModel(&modello);
    ScriptedPrompter prompter;
    EXPECT_FALSE(EliminaRigheSelezionate(ds, &vista, QStringLiteral("Eliminare?"), QStringLiteral("Eliminare?")));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

} // namespace

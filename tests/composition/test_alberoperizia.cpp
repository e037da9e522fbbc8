/*
 * Checks how a report tree held in a dataset becomes the structure that is printed. A sample tree,
 * built in memory with its index and filter, is put through the view order, the numbering of
 * chapters and paragraphs, and the rule that shows or hides the sworn record. Two further tests
 * use the shipped template: one reads its structure, the other applies it over a document saved in
 * a temporary folder. The fields must be defined before nodes are added, and the hiding shows in
 * the record count because the filter is on.
 */
#include "composition/alberoperizia.h"
#include "platform/core/valtorerror.h"
#include "praticacomposizione.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using provacomposizione::AggiungiNodi;
using provacomposizione::CartellaSistema;
using provacomposizione::DefinisciPerizia;
using provacomposizione::Rtf;

namespace {

// A tree whose view order differs from the ids: unprinted chapters and paragraphs, lot paragraphs, the lots
// chapter, sheet nodes, the signature and attachments markers and the sworn record.
void alberoDiProva(ClientDataSet &ds)
{
    DefinisciPerizia(ds);
    // The second number orders siblings, so node 4 (20) comes before node 3 (30) although its id
    // is higher. Node 4 is unprinted but has printed children, and nodes 9, 10 and 12 open with ~,
    // the mark of a lot paragraph.
    AggiungiNodi(ds,
        {
            {0, 1, 0, "RELAZIONE", "", false}, // 1 root
            {1, 10, 0, "PREMESSA", "Testo della premessa.", true}, // 2
            {1, 30, 0, "IDENTIFICAZIONE", "Beni: $ELENCOIMMOBILI$", true}, // 3
            {1, 20, 0, "SOPRALLUOGO", "Non stampato.", false}, // 4
            {4, 1, 1, "Accesso", "Accesso ai beni.", true}, // 5
            {4, 2, 1, "Rilievi", "Non stampato.", false}, // 6
            {4, 3, 1, "Misure", "Misure.", true}, // 7
            {2, 5, 1, "Incarico", "Incarico.", true}, // 8
            {3, 1, 1, "Stato di possesso", "~$STATO-POSSESSO-BENE$", true}, // 9
            {3, 2, 1, "Spese", "~$SPESE-LOTTI$", false}, // 10
            {1, 40, 0, "LOTTI", "^", true}, // 11
            {11, 1, 1, "SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI", "~", true}, // 12
            {11, 2, 1, "Note", "Note ai lotti.", true}, // 13
            {1, 50, 0, "DESCRIZIONE", "$SCHEDEDESCRIZIONIIMMOBILI$", true}, // 14
            {14, 1, 1, "Valutazioni", "$SCHEDEVALUTAZIONIIMMOBILI$", true}, // 15
            {1, 60, 0, "CONCLUSIONI", "Tanto si doveva. $DATAEFIRMA$", true}, // 16
            {1, 70, 0, "ALLEGATI", "$ELENCOALLEGATI$", true}, // 17
            {1, 80, 2, "VERBALE DI GIURAMENTO", "Il sottoscritto giura.", true}, // 18
            {1, 5, 1, "Avvertenza", "Prima di ogni capitolo.", true}, // 19
        });
    ds.addIndex(QStringLiteral("PrimaryIndex"), QString::fromLatin1(kIndicePerizia), IndexOption::Unique);
    ds.setIndexName(QStringLiteral("PrimaryIndex"));
    // Nodes with a negative kind drop out of view. The kinds above are 0, 1 and 2, so the 19 nodes
    // stay visible until a test hides one.
    ds.setFilter(QStringLiteral("TIPONODO>-1"));
    ds.setFiltered(true);
}

// The view order keeps the root and the unprinted nodes, unlike the printed entries. Node 19 has
// order 5 and so follows the root directly, and a node's children come before its next sibling: 4,
// 5, 6, 7, then 3.
TEST(AlberoPerizia, ViewOrderIsDepthFirstBySiblingOrder)
{
    ClientDataSet perizia;
    alberoDiProva(perizia);
    const std::vector<qint64> atteso {1, 19, 2, 8, 4, 5, 6, 7, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EXPECT_EQ(OrdineVisualizzazionePerizia(perizia), atteso);
}

struct VoceAttesa {
    qint64 id;
    const char *titolo;
    SchedaPerizia scheda;
    bool lotti, allegati, firma;
};

// An unprinted chapter takes no number, and its printed paragraphs go on under the previous
// printed chapter: node 4 is skipped, so nodes 5 and 7 become 1.2 and 1.3 after node 8 with 1.1. A
// paragraph ahead of the first chapter counts under chapter 0, hence 0.1. Lot paragraphs and the
// sworn record are not entries here; they come back in fields of their own.
TEST(AlberoPerizia, NumbersPrintedChaptersAndParagraphsWithTheirMarkers)
{
    ClientDataSet perizia;
    alberoDiProva(perizia);
    // Parks the cursor on a known node, so that the last check can tell whether reading the
    // structure leaves it there.
    perizia.locate(QStringLiteral("IDUNICO"), {13});
    // The second argument is the number of lots: 2 lots with the 2 printed lot paragraphs 9 and 12
    // use up four numbers, so the next paragraph of the lots chapter gets 3.5.
    const StrutturaPerizia s = LeggiStrutturaPerizia(perizia, 2);

    const auto N = SchedaPerizia::Nessuna;
    const std::vector<VoceAttesa> attese {
        {19, "0.1 Avvertenza", N, false, false, false},
        {2, "1. PREMESSA", N, false, false, false},
        {8, "1.1 Incarico", N, false, false, false},
        {5, "1.2 Accesso", N, false, false, false},
        {7, "1.3 Misure", N, false, false, false},
        {3, "2. IDENTIFICAZIONE", N, false, false, false},
        {11, "3. LOTTI", N, true, false, false},
        // Two lots of two lot paragraphs each are numbered 3.1 to 3.4 inside the lots chapter.
        {13, "3.5 Note", N, false, false, false},
        {14, "4. DESCRIZIONE", SchedaPerizia::Descrizioni, false, false, false},
        {15, "4.1 Valutazioni", SchedaPerizia::Valutazioni, false, false, false},
        {16, "5. CONCLUSIONI", N, false, false, true},
        {17, "6. ALLEGATI", N, false, true, false},
    };
    ASSERT_EQ(s.aVoci.size(), attese.size());
    for (size_t i = 0; i < attese.size(); ++i) {
        const VocePerizia &v = s.aVoci.at(i);
        const VoceAttesa &a = attese.at(i);
        SCOPED_TRACE(a.titolo);
        EXPECT_EQ(v.nId, a.id);
        EXPECT_EQ(v.cTitoloNumerato, QString::fromUtf8(a.titolo));
        EXPECT_EQ(v.scheda, a.scheda);
        EXPECT_EQ(v.lCapitoloLotti, a.lotti);
        EXPECT_EQ(v.lCapitoloAllegati, a.allegati);
        EXPECT_EQ(v.lDataEFirma, a.firma);
    }
    EXPECT_EQ(s.aVoci.at(1).cTestoSemplice, QStringLiteral("Testo della premessa."));
    EXPECT_TRUE(s.aVoci.at(1).lCapitolo);
    EXPECT_FALSE(s.aVoci.at(2).lCapitolo);

    // Node 10 also opens with ~ but is not printed, so two remain. Node 9 sits under another
    // chapter than node 12: the mark decides, not the parent.
    ASSERT_EQ(s.aParagrafiLotto.size(), 2u);
    EXPECT_EQ(s.aParagrafiLotto.at(0).nId, 9);
    EXPECT_FALSE(s.aParagrafiLotto.at(0).lSchedeValutazione);
    EXPECT_EQ(s.aParagrafiLotto.at(1).nId, 12);
    EXPECT_TRUE(s.aParagrafiLotto.at(1).lSchedeValutazione);
    EXPECT_EQ(s.nIdVerbale, 18);
    EXPECT_EQ(perizia.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 13);
}

// An id of 0 means that there is no sworn record; real ids start at 1.
TEST(AlberoPerizia, OnlyTheRootPrintsNothing)
{
    ClientDataSet perizia;
    DefinisciPerizia(perizia);
    AggiungiNodi(perizia, {{0, 1, 0, "RELAZIONE", "", false}});
    const StrutturaPerizia s = LeggiStrutturaPerizia(perizia, 1);
    EXPECT_TRUE(s.aVoci.empty());
    EXPECT_TRUE(s.aParagrafiLotto.empty());
    EXPECT_EQ(s.nIdVerbale, 0);
}

// Hiding must be reversible: the record leaves the view while the filter stays on, and comes back
// with its id 18.
TEST(AlberoPerizia, TheSwornRecordFollowsGiurata)
{
    ClientDataSet perizia;
    alberoDiProva(perizia);
    const int visibili = perizia.recordCount();
    ApplicaRegolaVerbale(perizia, false);
    EXPECT_EQ(perizia.recordCount(), visibili - 1);
    EXPECT_TRUE(perizia.filtered());
    EXPECT_EQ(LeggiStrutturaPerizia(perizia, 1).nIdVerbale, 0);
    ApplicaRegolaVerbale(perizia, true);
    EXPECT_EQ(perizia.recordCount(), visibili);
    EXPECT_EQ(LeggiStrutturaPerizia(perizia, 1).nIdVerbale, 18);

    // A tree without a sworn record, ending in an ordinary chapter: the rule must leave that
    // chapter's kind at 0. No filter is set, so last() would reach the node even if its kind had
    // turned negative.
    ClientDataSet senza;
    DefinisciPerizia(senza);
    AggiungiNodi(senza, {{0, 1, 0, "RELAZIONE", "", false}, {1, 2, 0, "PREMESSA", "Testo.", true}});
    ApplicaRegolaVerbale(senza, false);
    senza.last();
    EXPECT_EQ(senza.fieldByName(QStringLiteral("TIPONODO")).asInteger(), 0);
}

TEST(AlberoPerizia, ShippedTemplatesWalkIntoNumberedChapters)
{
    ClientDataSet perizia;
    ApriAlberoPerizia(perizia, QDir(CartellaSistema()).filePath(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML")));
    const StrutturaPerizia s = LeggiStrutturaPerizia(perizia, 1);
    ASSERT_FALSE(s.aVoci.empty());
    EXPECT_EQ(s.aVoci.front().cTitoloNumerato, QStringLiteral("1. PREMESSA"));
    const auto lotti
        = std::find_if(s.aVoci.begin(), s.aVoci.end(), [](const VocePerizia &v) { return v.lCapitoloLotti; });
    ASSERT_NE(lotti, s.aVoci.end());
    EXPECT_EQ(lotti->cTitolo, QStringLiteral("VALUTAZIONE LOTTI"));
    ASSERT_GE(s.aParagrafiLotto.size(), 10u);
    EXPECT_EQ(s.aParagrafiLotto.front().cTitolo, QStringLiteral("IDENTIFICAZIONE DEI BENI"));
    EXPECT_EQ(std::count_if(s.aParagrafiLotto.begin(), s.aParagrafiLotto.end(),
                  [](const ParagrafoLotto &p) { return p.lSchedeValutazione; }),
        1);
    EXPECT_TRUE(s.aVoci.back().lCapitoloAllegati);
}

TEST(AlberoPerizia, ApplyingATemplateReplacesTheDocumentTreeOnlyWithATree)
{
    TempFolder cartella;
    const QString relazione = cartella.filePath(QStringLiteral("RELAZIONE STANDARD.XML"));
    {
        ClientDataSet documento;
        DefinisciPerizia(documento);
        AggiungiNodi(documento, {{0, 1, 0, "RELAZIONE", "", false}, {1, 2, 0, "MIO CAPITOLO", "Testo mio.", true}});
        documento.saveToFile(relazione);
    }
    ClientDataSet perizia;
    ApriAlberoPerizia(perizia, relazione);
    ASSERT_EQ(perizia.recordCount(), 2);

    // Two kinds of wrong file: a text that is no dataset, and a shipped table that is no report
    // tree. Both must throw and leave the open tree and the saved document with their 2 nodes.
    const QString nonValido = cartella.write(QStringLiteral("NON VALIDO.XML"), "non è un albero");
    EXPECT_THROW(ApplicaModelloPerizia(perizia, nonValido, relazione), ValtorError);
    EXPECT_THROW(
        ApplicaModelloPerizia(perizia, QDir(CartellaSistema()).filePath(QStringLiteral("CONIUGAZIONI.CDS")), relazione),
        ValtorError);
    EXPECT_EQ(perizia.recordCount(), 2);
    ClientDataSet rilettura;
    rilettura.loadFromFile(relazione);
    EXPECT_EQ(rilettura.recordCount(), 2);

    const QString modello = QDir(CartellaSistema()).filePath(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML"));
    // On success the document file equals the template byte for byte, the dataset has its index
    // and filter, and no .nuovo file stays beside the document.
    ApplicaModelloPerizia(perizia, modello, relazione);
    ClientDataSet atteso;
    atteso.loadFromFile(modello);
    EXPECT_EQ(perizia.recordCount(), atteso.recordCount());
    EXPECT_EQ(perizia.indexName(), QStringLiteral("PrimaryIndex"));
    EXPECT_TRUE(perizia.filtered());
    QFile copia(relazione);
    QFile originale(modello);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), originale.readAll());
    EXPECT_FALSE(QFile::exists(relazione + QStringLiteral(".nuovo")));
}

} // namespace

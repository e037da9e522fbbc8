/*
 * Exercises operations on the rows of a property document and on its attachments: renumbering
 * cadastral parcels, renaming attachment files, adding a professional to the archive, and copying
 * or mirroring rows between properties. Most tests build an in-memory table with nuovaTabella,
 * fill it with aggiungi, run one operation and read the rows back. The rename and archive tests
 * work on files in a temporary folder instead and check what is left on disk.
 */
#include "documentodiprova.h"
#include "store/archivisistema.h"
#include "store/operazioniimmobili.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Fields have to be defined from the table's layout before createDataSet builds the empty set from
// them. The caller keeps ownership, and the returned reference is the same object.
ClientDataSet &nuovaTabella(ClientDataSet &t, DocTable tabella)
{
    defineFields(t, layoutOf(tabella), TableLayout::Form::Loaded);
    t.createDataSet();
    return t;
}

// Adds one posted row, setting just the fields listed. The cursor stays on the new row, which the
// mirror test uses to read its IDUNICO.
void aggiungi(ClientDataSet &t, std::initializer_list<std::pair<const char *, QVariant>> valori)
{
    t.append();
    for (const auto &[campo, valore] : valori)
        t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
    t.post();
}

// DESCRIZIONE of the rows in ORDINE order.
QStringList perOrdine(ClientDataSet &t)
{
    // IDUNICO breaks ties between rows of equal ORDINE, so the result is deterministic. The index
    // remains set on the table after the call.
    t.setIndexFieldNames(QStringLiteral("ORDINE;IDUNICO"));
    QStringList l;
    for (t.first(); !t.eof(); t.next())
        l << t.fieldByName(QStringLiteral("UBICAZIONE")).asString();
    return l;
}

TEST(RiordinaMappali, ThePlainNumberSortsAfterItsSubdivisionsAndSheetsSortAsNumbers)
{
    ClientDataSet catasto;
    nuovaTabella(catasto, DocTable::DATICATASTALI);
    struct Riga {
        const char *foglio, *mappale, *sub, *nome;
    };
    // Every row starts with ORDINE 0, so the order checked below can come only from the
    // renumbering and not from the input.
    for (const Riga &r : {Riga {"12", "5", "", "f12"}, Riga {"9", "100", "", "f9-100"},
             Riga {"9", "100/1", "", "f9-100/1"}, Riga {"9", "100", "", "f9-100-bis"}, Riga {"9", "100", "2", "sub2"}})
        aggiungi(catasto,
            {{"IDIMMOBILE", 1}, {"ORDINE", 0}, {"CATASTO", "CF"}, {"FOGLIO", r.foglio}, {"MAPPALE", r.mappale},
                {"SUB", r.sub}, {"UBICAZIONE", r.nome}});
    RiordinaParticelle(catasto);
    // Sheet 9 precedes 12, which a text comparison would reverse. Within sheet 9, 100/1 comes
    // before plain 100, the two rows with identical keys keep their order of entry, and the row
    // with SUB 2 follows those without one.
    EXPECT_EQ(perOrdine(catasto), QStringList({"f9-100/1", "f9-100", "f9-100-bis", "sub2", "f12"}));
}

struct CasoRinomina {
    const char *name;
    const char *file;
    const char *mostrato;
    const char *risposta;
    const char *atteso; // empty: refused, the file stays
};
VALTOR_PRINT_CASE_NAME(CasoRinomina)

class RinominaAllegatoTest : public ::testing::TestWithParam<CasoRinomina> { };

TEST_P(RinominaAllegatoTest, KeepsKeyMarkerAndExtensionAndRefusesHostileNames)
{
    const CasoRinomina &c = GetParam();
    TempFolder temp;
    const QDir cartella(temp.path());
    // The second file is the obstacle for the ExistingNameKept case: renaming rogito to esistente
    // would produce exactly its name. It is present in every case, so each one starts with two
    // files.
    for (const char *f : {c.file, "$ATT$004-[AS]-esistente.pdf"}) {
        QFile file(cartella.filePath(QString::fromUtf8(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString cNuovo = RinominaAllegato(
        cartella.filePath(QString::fromUtf8(c.file)), QString::fromUtf8(c.mostrato), QString::fromUtf8(c.risposta));
    if (*c.atteso) {
        EXPECT_EQ(cNuovo, cartella.filePath(QString::fromUtf8(c.atteso)));
        EXPECT_FALSE(QFile::exists(cartella.filePath(QString::fromUtf8(c.file))));
    } else {
        EXPECT_TRUE(cNuovo.isEmpty());
        EXPECT_TRUE(QFile::exists(cartella.filePath(QString::fromUtf8(c.file))));
    }
    // Still two files means that nothing was overwritten, duplicated or moved out of the folder.
    // Hidden files are counted so that a name starting with a dot could not escape the check.
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// In ShownNameAlsoInTheKey the shown name 00 also occurs inside 007002, and only the part after
// the hyphen may change. The IdOver1000 case keeps the upper-case extension, and the Empty case is
// two blanks rather than no text. In the control character case, z ends the hex escape because it
// is not a hex digit.
INSTANTIATE_TEST_SUITE_P(Casi, RinominaAllegatoTest,
    ::testing::Values(CasoRinomina {"Marker", "$ATT$004-[AS]-rogito.pdf", "rogito", "atto", "$ATT$004-[AS]-atto.pdf"},
        CasoRinomina {"IdOver1000", "$URB$1234-progetto.PDF", "progetto", "variante", "$URB$1234-variante.PDF"},
        CasoRinomina {
            "Unicode", "$CER$007-ape.pdf", "ape", "attestato prestazione è", "$CER$007-attestato prestazione è.pdf"},
        CasoRinomina {"ShownNameAlsoInTheKey", "$MCA$007002-00.pdf", "00", "pianta", "$MCA$007002-pianta.pdf"},
        CasoRinomina {"ExistingNameKept", "$ATT$004-[AS]-rogito.pdf", "rogito", "esistente", ""},
        CasoRinomina {"Separator", "$ATT$004-rogito.pdf", "rogito", "../fuori", ""},
        CasoRinomina {"Backslash", "$ATT$004-rogito.pdf", "rogito", "a\\b", ""},
        CasoRinomina {"LeadingDot", "$ATT$004-rogito.pdf", "rogito", ".nascosto", ""},
        CasoRinomina {"ControlCharacter", "$ATT$004-rogito.pdf", "rogito", "a\x01z", ""},
        CasoRinomina {"Empty", "$ATT$004-rogito.pdf", "rogito", "  ", ""}));

TEST(InserisciInArchivio, AFiscalCodeAlreadyThereIsAddedAgainOnlyWhenConfirmed)
{
    TempFolder temp;
    DocumentoDiProva prova(temp.path());
    const QString cArchivio = QDir(prova.config.cSystemPath).filePath(fPROFESSIONISTI);
    ClientDataSet professionista;
    professionista.loadFromFile(QDir(prova.cartella).filePath(layoutOf(DocTable::PROFESSIONISTA).fileName));
    professionista.first();
    // The document may hold no professional yet. Either branch leaves a row open for editing,
    // which the field assignments below require.
    if (professionista.isEmpty())
        professionista.append();
    else
        professionista.edit();
    professionista.fieldByName(QStringLiteral("CODFIS")).setAsString(QStringLiteral("RSSMRA70A01D704X"));
    professionista.fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(QStringLiteral("Rossi"));
    professionista.post();
    // Reloads the archive from disk on each call, so it counts what was really saved and not rows
    // held in memory.
    const auto righe = [&] {
        ClientDataSet a;
        a.loadFromFile(cArchivio);
        return a.recordCount();
    };
    const int nPrima = righe();
    int nDomande = 0;
    // The comma expression counts the question and then gives the answer. Here the answer would be
    // no, yet the insertion succeeds because the code is new and the callback is not called.
    EXPECT_TRUE(InserisciProfessionistaInArchivio(professionista, cArchivio, [&] { return ++nDomande, false; }));
    EXPECT_EQ(righe(), nPrima + 1);
    EXPECT_FALSE(InserisciProfessionistaInArchivio(professionista, cArchivio, [&] { return ++nDomande, false; }));
    EXPECT_EQ(righe(), nPrima + 1);
    EXPECT_TRUE(InserisciProfessionistaInArchivio(professionista, cArchivio, [&] { return ++nDomande, true; }));
    EXPECT_EQ(righe(), nPrima + 2);
    // Two questions for three insertions: the refused duplicate and the confirmed one.
    EXPECT_EQ(nDomande, 2);
    // Without a fiscal code nothing is asked.
    professionista.edit();
    professionista.fieldByName(QStringLiteral("CODFIS")).clear();
    professionista.post();
    EXPECT_TRUE(InserisciProfessionistaInArchivio(professionista, cArchivio, [&] { return ++nDomande, false; }));
    EXPECT_EQ(righe(), nPrima + 3);
    EXPECT_EQ(nDomande, 2);
}

// The comparables of property 2 (its subject and three comparables) replace those of property 1; the
// coefficients of 2 are appended after those of 1; a mirrored row keeps the source's order.
TEST(CopieTraImmobili, ComparablesReplaceCoefficientsAppendAndAMirrorKeepsItsOrder)
{
    ClientDataSet mca;
    nuovaTabella(mca, DocTable::MCA);
    aggiungi(mca, {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "vecchio"}});
    for (const char *n : {"soggetto", "c1", "c2", "c3"})
        aggiungi(mca, {{"IDIMMOBILE", 2}, {"DESCRIZIONE", n}});
    // The source property comes first and the destination second.
    CopiaComparabiliMCA(mca, 2, 1);
    QStringList copiati;
    for (mca.first(); !mca.eof(); mca.next()) {
        if (mca.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() == 1)
            copiati << mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    }
    EXPECT_EQ(copiati, QStringList({"soggetto", "c1", "c2", "c3"}));
    // Property 1 now has four copies and property 2 keeps its four originals. The old row is gone,
    // otherwise the count would be nine.
    EXPECT_EQ(mca.recordCount(), 8);

    ClientDataSet coefficienti;
    nuovaTabella(coefficienti, DocTable::COEFFICIENTI);
    aggiungi(coefficienti, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "mio"}});
    aggiungi(coefficienti, {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "suo"}});
    CopiaCoefficienti(coefficienti, 2, 1);
    coefficienti.setIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE"));
    // The range applies to the leading index field, so the index must be set first. It limits the
    // loop to property 1.
    coefficienti.setRange({1}, {1});
    QStringList l;
    for (coefficienti.first(); !coefficienti.eof(); coefficienti.next())
        l << coefficienti.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    // Both rows had ORDINE 1 at the start, so the copy has to be numbered after the existing row
    // to come out second.
    EXPECT_EQ(l, QStringList({"mio", "suo"}));

    ClientDataSet atti;
    nuovaTabella(atti, DocTable::ATTI);
    aggiungi(atti, {{"IDIMMOBILE", 2}, {"ORDINE", 7}, {"DESCRIZIONE", "rogito"}});
    // Read the key before the call, since a successful AssociaVoce leaves the cursor on the new
    // row, as the checks below rely on.
    const qint64 nSorgente = atti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    // No row has IDUNICO 999, so there is nothing to mirror and the call returns false.
    EXPECT_FALSE(AssociaVoce(atti, 999, 1));
    ASSERT_TRUE(AssociaVoce(atti, nSorgente, 1));
    EXPECT_EQ(atti.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger(), 1);
    EXPECT_EQ(atti.fieldByName(QStringLiteral("VEDIVOCE")).asLargeInt(), nSorgente);
    // Property 1 had no rows here, so 7 can only have come from the source row.
    EXPECT_EQ(atti.fieldByName(QStringLiteral("ORDINE")).asInteger(), 7);
    EXPECT_EQ(atti.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("rogito"));
}

} // namespace

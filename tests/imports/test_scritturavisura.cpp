/*
 * Checks how the rows of a survey's work table end up in a document as properties, cadastral rows
 * and owners. Each test fills that table, either by parsing text pieces or directly through
 * rigaVisura, sets an options struct and calls ScriviRigheVisura. The results are then read back
 * from the document's own datasets, sorted by IDUNICO where row numbers matter. A stub takes the
 * place of the cadastral value function, so expected values are plain arithmetic and a test can
 * make the write fail halfway.
 */
#include "common/testi.h"
#include "documentovisuratest.h"
#include "imports/archivivisura.h"
#include "imports/lettori/righevisura.h"
#include "imports/lettori/tabellevisura.h"
#include "imports/scritturavisura.h"
#include "platform/core/valtorerror.h"
#include "righevisuratest.h"

#include <gtest/gtest.h>

using visuratest::controllaRiga;
using visuratest::DocumentoVisura;
using visuratest::pezzo;

namespace {

// An invalid QVariant, used as the expected value of a field that must hold nothing.
const QVariant nullo;

// A row of IMMOBILIVISURA with the values given over the reader's defaults.
void rigaVisura(ClientDataSet &tab, const visuratest::Valori &valori)
{
    // The defaults go in before the caller's values, so a value given by a test wins over the
    // default of the same field.
    tab.append();
    ValoriInizialiRigaVisura(tab);
    // Set ahead of the loop so that a test can still pass IMPORT as false to get a row the writer
    // must skip.
    tab.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(true);
    for (const auto &[nome, valore] : valori)
        tab.fieldByName(QString::fromLatin1(nome)).setValue(valore);
    tab.post();
}

class ScritturaVisura : public testing::Test {
protected:
    // Must stay the first member: doc binds to the document held here and archivi is built from
    // that document's environment, and members are initialised in declaration order.
    DocumentoVisura fixture;
    DocumentoPratica &doc = *fixture.doc;
    ClientDataSet visura;
    ArchiviVisura archivi = ArchiviDaAmbiente(doc.ambiente());
    QStringList categorie;

    ScritturaVisura()
    {
        CreaTabellaImmobiliVisura(visura);
        // Stands in for the real computation and records the category of each call. The income is
        // a double and comes first in the product, so a share is not cut by integer division: 500
        // with 1/2 gives 500 * 100 * 1 / 2 = 25000.
        archivi.valoreCatastale
            = [this](const QString &cCategoria, int nDivendo, double nRendita, int nDivore, const QString &, int) {
                  categorie.append(cCategoria);
                  return nRendita * 100 * nDivendo / nDivore;
              };
    }

    // Every cadastral row of the document, whatever property is focused.
    ClientDataSet &catastali()
    {
        // A range left active on one property would hide the others' rows and make both counts and
        // row numbers wrong.
        doc.ClientDataSetDATICATASTALI.cancelRange();
        doc.ClientDataSetDATICATASTALI.setIndexFieldNames(QStringLiteral("IDUNICO"));
        return doc.ClientDataSetDATICATASTALI;
    }
};

// A survey of two municipalities with buildings and land in each, and two owners.
QStringList visuraDueComuni()
{
    // The first argument of pezzo is the horizontal position, which tells the reader the column:
    // for buildings 116 is the sheet, 165 the parcel, 205 the sub-unit, 306 the category and 505
    // the income. The second piece at 205 comes without a new number at 36, so sub-unit 4 is a
    // merged part of the first building.
    QStringList r;
    for (const char *comune : {"ROMA", "TIVOLI"}) {
        r << pezzo(50, QStringLiteral("Immobili siti nel Comune di %1 (RM)").arg(QLatin1String(comune)))
          << pezzo(50, "Catasto Fabbricati") << pezzo(36, "1") << pezzo(116, "12") << pezzo(165, "345")
          << pezzo(205, "3") << pezzo(306, "A/2") << pezzo(505, "Euro 500,00") << pezzo(205, "4") << pezzo(36, "2")
          << pezzo(116, "13") << pezzo(165, "10") << pezzo(306, "C/6") << pezzo(505, "Euro 50,00")
          << pezzo(50, "Catasto Terreni") << pezzo(62, "7") << pezzo(100, "45") << pezzo(164, "AA")
          << pezzo(190, "SEMINATIVO") << pezzo(292, "50") << pezzo(385, "Euro 10,00") << pezzo(164, "AB")
          << pezzo(190, "ULIVETO") << pezzo(292, "30") << pezzo(385, "Euro 3,00");
    }
    // The third owner has a birthplace that gives no province and a code of only six characters,
    // to show what stays empty in that case.
    r << pezzo(40, "ROSSI Mario nato a ROMA il 05/03/1960") << pezzo(40, "RSSMRA60C05H501X")
      << pezzo(40, "BIANCHI Anna nata a MILANO (MI) il 12/07/1970") << pezzo(40, "BNCNNA70L52F205Y")
      << pezzo(40, "NERI Gino nato a NOWHERE il 01/01/1950") << pezzo(40, "NREGNI");
    return r;
}

TEST_F(ScritturaVisura, ANewDocumentGetsOnePropertyPerMunicipalityAndKindAndTheOwners)
{
    ClientDataSet soggettiVisura;
    CreaTabellaSoggettiVisura(soggettiVisura);
    ElencoImmobiliVisura elenco;
    ContestoRigheVisura ctx;
    ctx.lConFinestra = ctx.lNuovaPratica = true;
    ctx.provincia = [this](const QString &c) { return archivi.provincia(c); };
    ctx.elenco = &elenco;
    // Four rows per municipality: two buildings, the merged sub-unit, and one land row that holds
    // both portions.
    ASSERT_EQ(LeggiRigheVisura(visuraDueComuni(), ctx, visura, &soggettiVisura).nRighe, 8);

    OpzioniScritturaVisura opzioni;
    opzioni.lNuovaPratica = true;
    // Also 8, but made up differently: for each municipality the merged sub-unit gets no row of
    // its own, while the land row is split into two, one per portion.
    EXPECT_EQ(ScriviRigheVisura(doc, visura, &soggettiVisura, archivi, opzioni), 8);

    ClientDataSet &imm = doc.ClientDataSetIMMOBILI;
    imm.setIndexFieldNames(QStringLiteral("IDUNICO"));
    // Two municipalities times two kinds, buildings (TIPO 1) and land (TIPO 2).
    ASSERT_EQ(imm.recordCount(), 4);
    const int lotto = fixture.idLotto();
    // Values that each created property must have, whatever its municipality or kind.
    const visuratest::Valori predefiniti
        = {{"QUOTEUNIVOCHE", false}, {"IDLOTTO", lotto}, {"TIPOCALCOLOPIANO", "1"}, {"TIPOCALCOLOORI", "2"},
            {"TIPOCALCOLOAFF", "2"}, {"TIPOCALCOLOMAN", "4"}, {"COEFFGLOBALE", 1.0}, {"SAGGIOCAPITALIZZAZIONE", 3.5}};
    controllaRiga(imm, 1, {{"TIPO", 1}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"CAP", "00100"}});
    controllaRiga(imm, 2, {{"TIPO", 2}, {"COMUNE", "ROMA"}});
    controllaRiga(imm, 3, {{"TIPO", 1}, {"COMUNE", "TIVOLI"}, {"PROVINCIA", "RM"}, {"CAP", "00019"}});
    controllaRiga(imm, 4, {{"TIPO", 2}, {"COMUNE", "TIVOLI"}});
    for (int n = 1; n <= 4; ++n) {
        controllaRiga(imm, n, predefiniti);
        EXPECT_EQ(imm.fieldByName(QStringLiteral("ORDINE")).asInteger(),
            imm.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    }
    // Back to the first property, the buildings of ROMA, whose id the first cadastral rows must
    // carry.
    imm.setRecNo(1);
    const int roma = imm.fieldByName(QStringLiteral("IDUNICO")).asInteger();

    ClientDataSet &dc = catastali();
    ASSERT_EQ(dc.recordCount(), 8);
    // The merged sub-unit appears only in GRAFFATI, as sheet, parcel and sub-unit joined by tabs.
    // The value comes from the stub: 500 * 100 * 1 / 1 = 50000.
    controllaRiga(dc, 1,
        {{"IDIMMOBILE", roma}, {"CATASTO", "CF"}, {"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "3"},
            {"CATEGORIA", "A/2"}, {"RENDITA", 500.0}, {"CALVALORECATASTALE", true}, {"VALORECATASTALE", 50000.0},
            {"GRAFFATI", "12\t345\t4"}, {"GRAFFATITESTO", TestoParticelleGraffate(QStringLiteral("12\t345\t4"))}});
    controllaRiga(dc, 2, {{"IDIMMOBILE", roma}, {"FOGLIO", "13"}, {"GRAFFATI", nullo}});
    // land: two portions as two rows, the quality written as the land-quality table has none
    controllaRiga(dc, 3,
        {{"CATASTO", "CT"}, {"MAPPALE", "45/AA"}, {"UBICAZIONE", "Seminativo"}, {"SUPCAT", 5000.0}, {"RENDITA", 10.0},
            {"CONSISTENZA", "000.50.00"}});
    // The surface is read in ares: 30 becomes 3000 square metres in SUPCAT and 000.30.00,
    // hectares, ares and centiares, in CONSISTENZA.
    controllaRiga(dc, 4,
        {{"MAPPALE", "45/AB"}, {"UBICAZIONE", "Uliveto"}, {"SUPCAT", 3000.0}, {"RENDITA", 3.0},
            {"CONSISTENZA", "000.30.00"}});
    for (int n = 1; n <= 8; ++n) {
        dc.setRecNo(n);
        EXPECT_EQ(dc.fieldByName(QStringLiteral("ORDINE")).asInteger(), dc.fieldByName("IDUNICO").asInteger());
    }
    // Land has no category, so the value function receives TERRENI instead. It appears twice
    // because each portion is valued separately.
    EXPECT_EQ(categorie.mid(0, 4), (QStringList {"A/2", "C/6", "TERRENI", "TERRENI"}));

    ClientDataSet &sog = doc.ClientDataSetSOGGETTI;
    sog.setIndexFieldNames(QStringLiteral("IDUNICO"));
    ASSERT_EQ(sog.recordCount(), 3);
    const visuratest::Valori comuni
        = {{"NATURA", "PERSONA FISICA"}, {"CALCCODICE", false}, {"NAZIONEDIRES", "italiana"}};
    // owners in the work table's order: fiscal code, then PROG; a birthplace with its province gives both fields
    controllaRiga(sog, 1,
        {{"COGNOME-RAGSOC", "BIANCHI"}, {"NOME", "ANNA"}, {"LDINAS", "MILANO"}, {"PDINAS", "MI"},
            {"CODFIS", "BNCNNA70L52F205Y"}, {"SESSO", "FEMMINILE"}, {"DDINAS", QDate(1970, 7, 12)}});
    // Unknown birthplace and short code: the owner is still written, with province and sex left
    // null.
    controllaRiga(sog, 2, {{"COGNOME-RAGSOC", "NERI"}, {"PDINAS", nullo}, {"SESSO", nullo}});
    // The survey names the birthplace without a province, so RM has to come from the municipality
    // lookup.
    controllaRiga(sog, 3, {{"COGNOME-RAGSOC", "ROSSI"}, {"PDINAS", "RM"}, {"SESSO", "MASCHILE"}});
    for (int n = 1; n <= 3; ++n)
        controllaRiga(sog, n, comuni);
    EXPECT_TRUE(doc.lPraticaModificata);
}

TEST_F(ScritturaVisura, AnExistingDocumentTakesTheRowsIntoTheTargetPropertyWithItsShares)
{
    const int id = fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    ClientDataSet &imm = doc.ClientDataSetIMMOBILI;
    imm.edit();
    // Shares belong to the property here; the test expects the same two strings on the cadastral
    // row written into it.
    imm.fieldByName(QStringLiteral("QUOTE")).setAsString(QStringLiteral("1\t1\t2\tPROPRIETA'"));
    imm.fieldByName(QStringLiteral("QUOTETESTO")).setAsString(QStringLiteral("Rossi Mario per 1/2"));
    imm.post();
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "1"}, {"MAPPALE", "2"}, {"RENDITA", 10.0}});
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "1"}, {"MAPPALE", "3"}, {"GRAFFATO", 1}});
    // Excluded by its IMPORT flag. Of the four rows two are written: this one is skipped and the
    // merged one is folded into the row before it.
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "9"}, {"MAPPALE", "9"}, {"IMPORT", false}});
    rigaVisura(visura,
        {{"CATASTO", "CT"}, {"FOGLIO", "4"}, {"MAPPALE", "123"}, {"PORZIONE", "AA"}, {"UBICAZIONE", "VIGNETO"},
            {"UBICAZIONE2", "BOSCO"}, {"PORZIONE2", "AB"}, {"RENDITA2", 2.0}, {"VALORESTIMATOUNITERRENO", 4.5}});
    OpzioniScritturaVisura opzioni;
    opzioni.nIDImmobile = id;
    opzioni.lDividiPorzioni = false;
    EXPECT_EQ(ScriviRigheVisura(doc, visura, nullptr, archivi, opzioni), 2);

    EXPECT_EQ(imm.recordCount(), 1);
    ClientDataSet &dc = catastali();
    ASSERT_EQ(dc.recordCount(), 2);
    // The merged row has no sub-unit, so its entry is sheet 1, parcel 3 and an empty last part,
    // hence the closing tab.
    controllaRiga(dc, 1,
        {{"IDIMMOBILE", id}, {"MAPPALE", "2"}, {"GRAFFATI", "1\t3\t"}, {"QUOTE", "1\t1\t2\tPROPRIETA'"},
            {"QUOTETESTO", "Rossi Mario per 1/2"}});
    // without the portion option one row, the parcel as read, and no second portion
    controllaRiga(
        dc, 2, {{"IDIMMOBILE", id}, {"MAPPALE", "123"}, {"UBICAZIONE", "Vigneto"}, {"VALORESTIMATOUNITERRENO", 4.5}});
}

TEST_F(ScritturaVisura, OnePropertyPerRowWhenAsked)
{
    fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    rigaVisura(visura, {{"CATASTO", "CF"}, {"COMUNE", "TIVOLI"}, {"FOGLIO", "1"}, {"MAPPALE", "2"}});
    rigaVisura(visura, {{"CATASTO", "CT"}, {"COMUNE", "ROMA"}, {"FOGLIO", "5"}, {"MAPPALE", "6"}});
    rigaVisura(visura, {{"CATASTO", "CT"}, {"FOGLIO", "5"}, {"MAPPALE", "7"}, {"GRAFFATO", 1}});
    OpzioniScritturaVisura opzioni;
    // A target property is given too, but the rows must still go to new properties because of the
    // next option.
    opzioni.nIDImmobile = 1;
    opzioni.lImmobilePerRiga = true;
    ScriviRigheVisura(doc, visura, nullptr, archivi, opzioni);

    ClientDataSet &imm = doc.ClientDataSetIMMOBILI;
    imm.setIndexFieldNames(QStringLiteral("IDUNICO"));
    // The existing property plus one for each of the first two rows; the merged third row creates
    // none.
    ASSERT_EQ(imm.recordCount(), 3);
    controllaRiga(imm, 2, {{"TIPO", 1}, {"COMUNE", "TIVOLI"}, {"PROVINCIA", "RM"}});
    controllaRiga(imm, 3, {{"TIPO", 2}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}});
    imm.setRecNo(3);
    const int secondo = imm.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    ClientDataSet &dc = catastali();
    ASSERT_EQ(dc.recordCount(), 2);
    // The merged row joins the land row before it and therefore the property created for that row.
    controllaRiga(dc, 2, {{"IDIMMOBILE", secondo}, {"GRAFFATI", "5\t7\t"}});
}

TEST_F(ScritturaVisura, AFailureTakesBackEverythingAlreadyWritten)
{
    const int id = fixture.aggiungiImmobile(1, QStringLiteral("ROMA"));
    ClientDataSet &dc = doc.ClientDataSetDATICATASTALI;
    // A row that was there before the import. It must survive the rollback with its own content
    // unchanged, not merely remain in the table.
    dc.append();
    dc.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(id);
    dc.fieldByName(QStringLiteral("FOGLIO")).setAsString(QStringLiteral("88"));
    dc.post();
    // a merged row first goes to the table's last row; the third row then fails
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "1"}, {"MAPPALE", "3"}, {"GRAFFATO", 1}});
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "1"}, {"MAPPALE", "2"}});
    rigaVisura(visura, {{"CATASTO", "CF"}, {"FOGLIO", "1"}, {"MAPPALE", "4"}, {"CATEGORIA", "GUASTA"}});
    // Replaces the stub of the fixture: the third row makes it throw when the earlier rows have
    // already been written.
    archivi.valoreCatastale = [](const QString &cCategoria, int, double, int, const QString &, int) -> double {
        if (cCategoria == QLatin1String("GUASTA"))
            throw ValtorError(QStringLiteral("Categoria non valida"));
        return 0;
    };
    OpzioniScritturaVisura opzioni;
    opzioni.nIDImmobile = id;
    // With this option the write also creates properties before it fails, so the rollback has to
    // remove those as well.
    opzioni.lImmobilePerRiga = true;
    // Cleared here so that the last check proves the failed write did not leave the document
    // marked as modified.
    doc.lPraticaModificata = false;
    EXPECT_THROW(ScriviRigheVisura(doc, visura, nullptr, archivi, opzioni), ValtorError);

    EXPECT_EQ(doc.ClientDataSetIMMOBILI.recordCount(), 1);
    ClientDataSet &tutte = catastali();
    ASSERT_EQ(tutte.recordCount(), 1);
    // The merged row had been added to this older row, so null GRAFFATI fields show that edits to
    // existing rows are undone along with the inserted ones.
    controllaRiga(tutte, 1, {{"FOGLIO", "88"}, {"GRAFFATI", nullo}, {"GRAFFATITESTO", nullo}});
    EXPECT_FALSE(doc.lPraticaModificata);
}

} // namespace

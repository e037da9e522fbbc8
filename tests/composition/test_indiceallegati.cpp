/*
 * Tests the numbering of attachments, the index file made from it and the wording of an index
 * line. The fixture creates empty section tables in a DocumentoPratica whose archive path is a
 * temporary folder. riga() adds rows, CreaIndiceAllegati() runs on the property ids in print
 * order, and the outcome is read from the codes in the tables, from ALLEGATI.XML on disk and from
 * the document's modified flag. The Descrizione cases need no document: they build a one-row table
 * and compare the sentence DescrizioneAllegato() makes of it.
 */
#include "common/configurazione.h"
#include "composition/indiceallegati.h"
#include "composition/oscuradati.h"
#include "platform/core/formatsettings.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Valori = QList<std::pair<const char *, QVariant>>;

// A document object whose section tables are defined by hand, rows added with their fields.
class IndiceAllegati : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the document goes before the configuration, the
    // levels and the folder it was built with.
    Configurazione config;
    ClientDataSet livelli;
    TempFolder lavoro;
    std::unique_ptr<DocumentoPratica> documento;

    IndiceAllegati()
    {
        documento = std::make_unique<DocumentoPratica>(AmbientePratica {config, livelli});
        documento->cArchivioPath = lavoro.path();
        // riga() needs its table to be created here. The list asked for with true has to take in
        // STATOPOSSESSO, which the ordinary layout lacks; the ordinary tests use the same set.
        for (const SezioneIndiceAllegati &s : SezioniIndiceAllegati(true)) {
            ClientDataSet &t = tabella(s.cTabella);
            defineFields(t, *findLayout(QString::fromLatin1(s.cTabella)), TableLayout::Form::Loaded);
            t.createDataSet();
        }
    }
    ClientDataSet &tabella(const char *cTabella)
    {
        return documento->tabella(findLayout(QString::fromLatin1(cTabella))->table);
    }
    // Adds a row and returns its IDUNICO, read back after the post since this method doesn't set
    // it. The extra values are written last, so they can override the first two fields. A returned
    // id can serve as the VEDIVOCE of a later row.
    qint64 riga(const char *cTabella, int nIdImmobile, bool lStampa, const Valori &valori = {})
    {
        ClientDataSet &t = tabella(cTabella);
        t.append();
        t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        t.fieldByName(QStringLiteral("STAMPAALLEGATI")).setAsBoolean(lStampa);
        for (const auto &[campo, valore] : valori)
            t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        t.post();
        return t.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    // Searches on a cloned cursor, which leaves the position of the document's own table alone.
    QString codice(const char *cTabella, qint64 nId)
    {
        ClientDataSet t;
        t.cloneCursor(tabella(cTabella));
        t.locate(QStringLiteral("IDUNICO"), {nId});
        return t.fieldByName(QStringLiteral("CODICEALLEGATO")).asString();
    }
    // The index file: "CAPITOLO.PARAGRAFO TIPO ID PAGINAINTERA" per row, in its primary order.
    QStringList indice()
    {
        // Reads the file back from disk, so it shows what was saved and not a dataset in memory. A
        // full-page photo with id 5 would read "B.1 $DOC$ 5 1".
        ClientDataSet a;
        a.loadFromFile(QDir(lavoro.path()).filePath(QStringLiteral("ALLEGATI.XML")));
        a.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("CAPITOLO;PARAGRAFO;IDUNICO"), IndexOption::Primary);
        a.setIndexName(QStringLiteral("PrimaryIndex"));
        QStringList righe;
        for (a.first(); !a.eof(); a.next())
            righe << QStringLiteral("%1.%2 %3 %4 %5")
                         .arg(a.fieldByName(QStringLiteral("CAPITOLO")).asString(),
                             a.fieldByName(QStringLiteral("PARAGRAFO")).asString(),
                             a.fieldByName(QStringLiteral("TIPO")).asString(),
                             a.fieldByName(QStringLiteral("ID")).asString(),
                             a.fieldByName(QStringLiteral("PAGINAINTERA")).asString());
        return righe;
    }
};

TEST_F(IndiceAllegati, OrdinaryLayoutLettersOnlyTheSectionsWithPrintedRows)
{
    const qint64 atto1 = riga("ATTI", 1, true);
    const qint64 atto2 = riga("ATTI", 1, true);
    // An old code on a row that is not printed: it has to be cleared, and the row takes no number.
    const qint64 spento = riga("ATTI", 1, false, {{"CODICEALLEGATO", QStringLiteral("A.7")}});
    // VEDIVOCE refers to atto1, which makes this row a mirror: it is neither numbered nor listed,
    // so the next printed deed is A.3 and not A.4.
    const qint64 specchio = riga("ATTI", 1, true, {{"VEDIVOCE", atto1}, {"CODICEALLEGATO", QStringLiteral("Z.9")}});
    const qint64 atto3 = riga("ATTI", 2, true);
    riga("IPOCATASTALE", 1, false);
    // IPOCATASTALE above has no printed row and uses up no letter, so this one gets B and ALTRO
    // gets C.
    const qint64 foto = riga("DOCFOTO", 2, true, {{"PAGINAINTERA", true}, {"NOTE", QStringLiteral("Facciata")}});
    riga("STATOPOSSESSO", 1, true); // not a section of the ordinary layout
    const qint64 altro = riga("ALTRO", 1, true);
    // An id not in the print order is left out.
    riga("ATTI", 9, true);

    CreaIndiceAllegati(*documento, {1, 2});

    EXPECT_EQ(codice("ATTI", atto1), QStringLiteral("A.1"));
    EXPECT_EQ(codice("ATTI", atto2), QStringLiteral("A.2"));
    EXPECT_EQ(codice("ATTI", atto3), QStringLiteral("A.3")) << "paragraphs run on across properties";
    EXPECT_EQ(codice("ATTI", spento), QString()) << "a row not printed loses its old code";
    EXPECT_EQ(codice("ATTI", specchio), QStringLiteral("Z.9")) << "a mirror row keeps its code";
    EXPECT_EQ(codice("DOCFOTO", foto), QStringLiteral("B.1"));
    EXPECT_EQ(codice("ALTRO", altro), QStringLiteral("C.1"));
    // Five rows: the unprinted ones, the mirror, the STATOPOSSESSO row and the one of property 9
    // are absent. The ids are those of the source rows, and the closing 1 is the PAGINAINTERA set
    // on the photo.
    EXPECT_EQ(indice(),
        (QStringList {QStringLiteral("A.1 $ATT$ %1 0").arg(atto1), QStringLiteral("A.2 $ATT$ %1 0").arg(atto2),
            QStringLiteral("A.3 $ATT$ %1 0").arg(atto3), QStringLiteral("B.1 $DOC$ %1 1").arg(foto),
            QStringLiteral("C.1 $ALT$ %1 0").arg(altro)}));
    EXPECT_TRUE(documento->lPraticaModificata);
}

TEST_F(IndiceAllegati, CourtLayoutFollowsItsOwnOrder)
{
    // Set before the index is made, since it decides the order of the sections. The deed is added
    // first and still gets the last letter, C: letters follow the layout, not the order of entry.
    documento->lPraticaEsecuzioneImmobiliare = true;
    const qint64 atto = riga("ATTI", 1, true);
    const qint64 stato = riga("STATOPOSSESSO", 1, true, {{"STATO", 0}});
    const qint64 spesa1 = riga("SPESE", 1, true);
    const qint64 spesa2 = riga("SPESE", 1, true);
    CreaIndiceAllegati(*documento, {1});
    EXPECT_EQ(codice("STATOPOSSESSO", stato), QStringLiteral("A.1"));
    EXPECT_EQ(codice("SPESE", spesa1), QStringLiteral("B.1"));
    EXPECT_EQ(codice("SPESE", spesa2), QStringLiteral("B.2"));
    EXPECT_EQ(codice("ATTI", atto), QStringLiteral("C.1"));
}

TEST_F(IndiceAllegati, NothingPrintedGivesAnEmptyIndexAndLeavesTheWindowsRange)
{
    riga("ATTI", 1, false);
    riga("ATTI", 2, false);
    ClientDataSet &atti = tabella("ATTI");
    // The filter shows one of the two rows. The index has to go through the table and leave both
    // the filter and the visible count as they were.
    atti.setFilter(QStringLiteral("IDIMMOBILE=2"));
    atti.setFiltered(true);
    CreaIndiceAllegati(*documento, {1, 2});
    EXPECT_TRUE(QFileInfo::exists(QDir(lavoro.path()).filePath(QStringLiteral("ALLEGATI.XML"))));
    EXPECT_TRUE(indice().isEmpty());
    EXPECT_EQ(atti.filter(), QStringLiteral("IDIMMOBILE=2"));
    EXPECT_EQ(atti.recordCount(), 1);
    // No code changed, so the document must not count as modified.
    EXPECT_FALSE(documento->lPraticaModificata);
}

// One attachment and the sentence expected for it. valori are the fields set on the single row,
// the others stay unset; lPrivacy turns on the masking of names.
struct CasoDescrizione {
    const char *name;
    const char *codice;
    const char *tabella;
    Valori valori;
    bool lPrivacy;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoDescrizione)

class Descrizione : public ::testing::TestWithParam<CasoDescrizione> { };

TEST_P(Descrizione, BuildsTheIndexLine)
{
    const CasoDescrizione &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    ClientDataSet t;
    defineFields(t, *findLayout(QString::fromLatin1(c.tabella)), TableLayout::Form::Loaded);
    t.createDataSet();
    t.append();
    for (const auto &[campo, valore] : c.valori)
        t.fieldByName(QString::fromLatin1(campo)).setValue(valore);
    t.post();
    // Has to be in force while the sentence is built, so it is declared before the call and lives
    // to the end of the test.
    PrivacyStampaGuard privacy(c.lPrivacy);
    EXPECT_EQ(DescrizioneAllegato(t, QString::fromLatin1(c.codice)), QString::fromUtf8(c.atteso));
}

const QDate d12marzo(2015, 3, 12);

// The type "Altro" gives way to DESCRIZIONE, as a formality of TIPO 8 does to TIPOALTRO. With
// privacy on, the names of the notary and the occupant become DATI OSCURATI, while town, date and
// numbers stay. For STATO 1, QUALITA 1 gives the occupant, 2 a lease and 5 a free loan. Dates are
// written out in Italian, and the first of the month takes "1°".
INSTANTIATE_TEST_SUITE_P(Sezioni, Descrizione,
    ::testing::Values(CasoDescrizione {"deed_other_without_notary", "$ATT$", "ATTI",
                          {{"TIPOLOGIA", QStringLiteral("Altro")}, {"DESCRIZIONE", QStringLiteral("Scrittura privata")},
                              {"REGISTRATOPRESSO", QStringLiteral("Roma")}, {"REGISTRATODATA", d12marzo},
                              {"REGISTRATONUM", QStringLiteral("45")}, {"REGISTRATOVOLUME", QStringLiteral("3")}},
                          false, "Scrittura privata, registrato a Roma in data 12 marzo 2015 al n. 45, vol. 3"},
        CasoDescrizione {"deed_with_notary_masked", "$ATT$", "ATTI",
            {{"TIPOLOGIA", QStringLiteral("Compravendita")}, {"NOTAIONOME", QStringLiteral("Mario Bianchi")},
                {"NOTAIOCOMUNE", QStringLiteral("Tivoli")}, {"NOTAIODATA", d12marzo},
                {"NOTAIOREP", QStringLiteral("100")}, {"NOTAIORAC", QStringLiteral("20")}},
            true,
            "Compravendita a rogito Notaio DATI OSCURATI di Tivoli in data 12 marzo 2015, repertorio 100, "
            "raccolta 20"},
        CasoDescrizione {"succession_transcribed", "$ATT$", "ATTI",
            {{"TIPOLOGIA", QStringLiteral("Dichiarazione di successione")},
                {"TRASCRITTOPRESSO", QStringLiteral("Roma 1")}, {"TRASCRITTODATA", d12marzo},
                {"TRASCRITTONUM", QStringLiteral("9")}},
            false,
            "Dichiarazione di successione e trascritta presso la Conservatoria dei RR.II. di Roma 1 in data 12 "
            "marzo 2015 al n. 9"},
        CasoDescrizione {"free_loan_alone", "$STA$", "STATOPOSSESSO", {{"STATO", 1}, {"QUALITA", 5}}, false,
            "Contratto di comodato d'uso gratuito"},
        CasoDescrizione {"lease_with_identifier", "$STA$", "STATOPOSSESSO",
            {{"STATO", 1}, {"QUALITA", 2}, {"REGISTRATOPRESSO", QStringLiteral("Roma")}, {"REGISTRATODATA", d12marzo},
                {"CODICEIDENTIFICATIVOCONTRATTO", QStringLiteral("TX123")}},
            false, "Contratto di locazione registrato presso AdE di Roma in data 12 marzo 2015, identificativo TX123"},
        CasoDescrizione {"occupied_masked", "$STA$", "STATOPOSSESSO",
            {{"STATO", 1}, {"QUALITA", 1}, {"NOMEOCCUPANTE", QStringLiteral("Rossi")}}, true,
            "Occupato da DATI OSCURATI"},
        CasoDescrizione {"building_permit_with_application", "$URB$", "URBANISTICA",
            {{"TIPOPRATICAEDILIZIA", QStringLiteral("Permesso di costruire")},
                {"NUMERODOCAUTORIZZATIVO", QStringLiteral("12")}, {"DATADOCAUTORIZZATIVO", d12marzo},
                {"DATAPRATICAEDILIZIA", QDate(2014, 1, 1)}, {"NUMEROPRATICAEDILIZIA", QStringLiteral("77")}},
            false, "Permesso di costruire n. 12 del 12 marzo 2015 (domanda in data 1° gennaio 2014, prot. 77)"},
        CasoDescrizione {"formality_other_free_text", "$FOR$", "FORMALITA",
            {{"TIPO", 8}, {"TIPOALTRO", QStringLiteral("Servitù di passaggio")}}, false, "Servitù di passaggio"},
        CasoDescrizione {"judgement", "$GIU$", "GIUDIZICONFORMITA", {{"TIPO", 1}}, false, "Conformità catastale"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

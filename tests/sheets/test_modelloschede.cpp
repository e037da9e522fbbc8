/*
 * Checks the texts and figures the sheets are built from: cadastral identification, heading lines,
 * titles, numbering within a lot, and the summary with its optional columns, labels and totals.
 * The inputs are datasets built in memory by a small helper, so no document folder is needed. For
 * the summary, a fixture struct starts with the optional columns switched off; a test changes
 * single fields, then builds the summary and compares it.
 */
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "sheets/modelloschede.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

// A dataset of the given fields (text 80 unless a number or a flag) with the rows given as name/value pairs.
class Tabella {
public:
    // Text fields need a width and get 80; the other types take 0. The dataset is created once the
    // fields are defined, and rows can be added from then on.
    Tabella(std::initializer_list<std::pair<const char *, FieldType>> campi)
    {
        for (const auto &[nome, tipo] : campi)
            ds.addField(QString::fromLatin1(nome), tipo, tipo == ftWideString ? 80 : 0);
        ds.createDataSet();
    }
    // Adds one row and returns the table, so calls can be chained. Fields not named stay unset.
    // The cursor goes back to the first row, so the code under test does not start from the last
    // row added.
    Tabella &riga(const QList<std::pair<const char *, QVariant>> &valori)
    {
        ds.append();
        for (const auto &[campo, valore] : valori)
            ds.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        ds.post();
        ds.first();
        return *this;
    }
    ClientDataSet ds;
};

Tabella parcelle()
{
    return Tabella {{"FOGLIO", ftWideString}, {"MAPPALE", ftWideString}, {"SUB", ftWideString}};
}

TEST(IdentificazioneCatastale, ParcelsOfOneSheetAreChainedWithoutRepeatingIt)
{
    // Each row holds sheet, parcel and subordinate, in that order.
    struct Caso {
        const char *nome;
        QList<std::array<const char *, 3>> righe;
        const char *atteso;
    };
    // The sheet is compared with that of the row before, not with those already printed. In the
    // first case 5, 5, 7 prints "Fg. 5" once, chains parcel 11 with a comma and opens "Fg. 7"
    // after a semicolon. With 5, 6, 5 the sheet 5 is printed again. Empty parts leave out their
    // label, and rows without any value give an empty text.
    const Caso casi[] = {
        {"due fogli", {{"5", "10", "1"}, {"5", "11", ""}, {"7", "20", "3"}},
            "Fg. 5, num. 10, sub. 1, num. 11; Fg. 7, num. 20, sub. 3"},
        {"senza foglio in testa", {{"", "10", ""}, {"5", "11", "2"}}, ", num. 10; Fg. 5, num. 11, sub. 2"},
        {"foglio che torna", {{"5", "1", ""}, {"6", "2", ""}, {"5", "3", ""}},
            "Fg. 5, num. 1; Fg. 6, num. 2; Fg. 5, num. 3"},
        {"righe vuote", {{"", "", ""}, {"", "", ""}}, ""},
        {"nessuna riga", {}, ""},
    };
    for (const Caso &caso : casi) {
        // Names the case in a failure message, since the cases share one loop.
        SCOPED_TRACE(caso.nome);
        // A new table for each case, so rows do not carry over.
        Tabella t = parcelle();
        for (const auto &r : caso.righe)
            t.riga({{"FOGLIO", r[0]}, {"MAPPALE", r[1]}, {"SUB", r[2]}});
        EXPECT_EQ(TestoIdentificazioneCatastale(t.ds), QString::fromUtf8(caso.atteso));
    }
}

TEST(IntestazioneScheda, LinesFollowTheFieldsThatAreFilled)
{
    // Defines the ten fields the heading may read and fills just those given, so each block below
    // shows which data its result depends on.
    const auto immobile = [](const QList<std::pair<const char *, QVariant>> &valori) {
        auto t = std::make_unique<Tabella>(std::initializer_list<std::pair<const char *, FieldType>> {
            {"COMUNE", ftWideString}, {"PROVINCIA", ftWideString}, {"FRAZIONE", ftWideString},
            {"INDIRIZZO", ftWideString}, {"NCIVICO", ftWideString}, {"PIANO", ftWideString}, {"SCALA", ftWideString},
            {"INTERNO", ftWideString}, {"TIPO", ftInteger}, {"TIPOCALCOLOSUP", ftWideString}});
        t->riga(valori);
        return t;
    };
    // No parcels, so the cadastral line of the heading comes out empty.
    Tabella nessuna = parcelle();
    {
        // The town is typed with its province and a full stop, and both are stripped: "Roma (RM)."
        // becomes "Roma". Code 5 is the one surface standard not in the list at the end of this
        // test.
        const auto t = immobile(
            {{"COMUNE", "Roma (RM)."}, {"PROVINCIA", ""}, {"NCIVICO", "3"}, {"TIPO", 1}, {"TIPOCALCOLOSUP", "5"}});
        const IntestazioneScheda h = CreaIntestazioneScheda(t->ds, nessuna.ds, 2, QString());
        EXPECT_EQ(h.cComune, QStringLiteral("Roma")); // no empty brackets without the province
        EXPECT_TRUE(h.cIndirizzo.isEmpty()); // a house number alone is no address
        EXPECT_TRUE(h.cIndirizzoCompleto.isEmpty());
        EXPECT_EQ(h.cModalitaSuperficie, QStringLiteral("Allegato C del DPR 138/1998"));
        EXPECT_TRUE(h.cDatiCatastali.isEmpty());
        EXPECT_EQ(h.n, 2);
    }
    {
        // SCALA is left unset, and the full address goes from the floor straight to the flat
        // number. Code 3 has a text of its own, so the empty standard below comes from TIPO 2 and
        // not from the code.
        const auto t = immobile({{"COMUNE", "Frascati"}, {"PROVINCIA", "RM"}, {"INDIRIZZO", "Via Roma"},
            {"NCIVICO", "3"}, {"PIANO", "2"}, {"INTERNO", "7"}, {"TIPO", 2}, {"TIPOCALCOLOSUP", "3"}});
        const IntestazioneScheda h = CreaIntestazioneScheda(t->ds, nessuna.ds, 1, QStringLiteral("Lotto A"));
        EXPECT_EQ(h.cIndirizzo, QStringLiteral("Via Roma n. 3"));
        EXPECT_EQ(h.cIndirizzoCompleto, QStringLiteral("Via Roma n. 3 piano 2 int. 7"));
        EXPECT_TRUE(h.cModalitaSuperficie.isEmpty()); // land never shows the standard
        EXPECT_EQ(h.cLotto, QStringLiteral("Lotto A"));
    }
    // An empty code and an unknown one both give an empty text, not an error.
    for (const auto &[codice, testo] : {std::pair {"1", "Superficie interna netta - SIN"},
             {"2", "Superficie interna lorda - SIL"}, {"3", "Superficie esterna lorda - SEL"},
             {"4", "Sistema italiano di misurazione - SIM"}, {"", ""}, {"9", ""}})
        EXPECT_EQ(TestoModalitaSuperficie(QString::fromLatin1(codice)), QString::fromLatin1(testo)) << codice;
}

TEST(TitoliScheda, OwnFileAndFullReport)
{
    // In the sheet's own file the number is ignored; in the full report it is appended to the
    // title.
    EXPECT_EQ(TitoloScheda(false, 3), QStringLiteral("SCHEDA DI VALUTAZIONE"));
    EXPECT_EQ(TitoloScheda(true, 3), QStringLiteral("SCHEDA DI VALUTAZIONE - IMMOBILE «3»"));
    EXPECT_EQ(TitoloSchedaPerizia(QStringLiteral("5. STIMA"), 1), QStringLiteral("5. STIMA - IMMOBILE «1»"));
    EXPECT_EQ(
        TitoloSchedaPeriziaSenzaSalto(QStringLiteral("5. STIMA"), 2), QStringLiteral("5. STIMA IMMOBILE ---- «2»"));
}

TEST(NumeroNelLotto, RestartsAtEachChangeOfLot)
{
    // Remembers the last lot and a counter. The lots 1, 1, 2, 2, 2, 1, 0 give 1, 2, 1, 2, 3, 1, 1:
    // lot 1 starts over when it returns, so properties must arrive grouped by lot to be numbered
    // through.
    NumeroNelLotto n;
    QList<int> numeri;
    for (qint64 lotto : {1, 1, 2, 2, 2, 1, 0})
        numeri << n.prossimo(lotto);
    EXPECT_EQ(numeri, (QList<int> {1, 2, 1, 2, 3, 1, 1}));
}

// The summary over four properties in two lots.
struct DatiRiepilogo {
    // Properties 1 and 2 are in lot 1, 3 and 4 in lot 2. Amounts are multiples of the id, and as 1
    // + 2 + 3 + 4 = 10 each column adds up to ten times its factor. Optional values are 0 and the
    // flags off, so the starting summary has just its two fixed columns.
    DatiRiepilogo()
    {
        for (int id = 1; id <= 4; ++id) {
            immobili.riga({{"IDUNICO", id}, {"IDLOTTO", id < 3 ? 1 : 2}, {"VALORECATASTALETOT", 0.0},
                {"VALOREOMITOT", 0.0}, {"VALOREVAMTOT", 0.0}, {"VALORESTIMATORED", 10.0 * id},
                {"VALORESTIMATOCOS", 20.0 * id}, {"VALOREMEDIOTOT", 30.0 * id}, {"VALORESTIMATOTOT", 100.005 * id},
                {"VALORESTIMATOTOTROUND", 100.0 * id}});
        }
        dati.riga({{"METODOLOGIA", 0}, {"CALCOLAVALORIOMI", false}});
        stampa.riga({{"STAMPAVALOREOMI", false}, {"STAMPAVALOREVAM", false}, {"STAMPAVALORECAT", false}});
    }
    // Changes one field of one row and saves it. Rows count from 1, and the cursor stays on the
    // row changed.
    void imposta(Tabella &t, const char *campo, const QVariant &valore, int riga = 1)
    {
        t.ds.setRecNo(riga);
        t.ds.edit();
        t.ds.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        t.ds.post();
    }
    // The list gives the ids to print, as text and in print order. The callback supplies the lot's
    // name; a lot other than 1 is called "Lotto B".
    RiepilogoTotali crea(const QStringList &elenco = {"1", "2", "3", "4"}, bool lFiltro = false)
    {
        return CreaRiepilogoTotali(immobili.ds, dati.ds, stampa.ds, elenco, lFiltro,
            [](qint64 nLotto) { return nLotto == 1 ? QStringLiteral("Lotto A") : QStringLiteral("Lotto B"); });
    }
    static QStringList intestazioni(const RiepilogoTotali &r)
    {
        QStringList l;
        for (const ColonnaRiepilogo &c : r.colonne)
            l << c.cIntestazione;
        return l;
    }

    ScopedFormatSettings formato {u',', u'.'};
    // These initialisers run before the constructor's body, so the fields exist when it adds the
    // rows.
    Tabella immobili {{"IDUNICO", ftInteger}, {"IDLOTTO", ftInteger}, {"VALORECATASTALETOT", ftFloat},
        {"VALOREOMITOT", ftFloat}, {"VALOREVAMTOT", ftFloat}, {"VALORESTIMATORED", ftFloat},
        {"VALORESTIMATOCOS", ftFloat}, {"VALOREMEDIOTOT", ftFloat}, {"VALORESTIMATOTOT", ftFloat},
        {"VALORESTIMATOTOTROUND", ftFloat}};
    Tabella dati {{"METODOLOGIA", ftInteger}, {"CALCOLAVALORIOMI", ftBoolean}};
    Tabella stampa {{"STAMPAVALOREOMI", ftBoolean}, {"STAMPAVALOREVAM", ftBoolean}, {"STAMPAVALORECAT", ftBoolean}};
};

TEST(Riepilogo, ColumnsFollowThePrintSettingsTheValuesAndTheMethods)
{
    struct Caso {
        const char *nome;
        // The table is a pointer to member because each case builds its own DatiRiepilogo; field,
        // new value and row number follow.
        QList<std::tuple<Tabella DatiRiepilogo::*, const char *, QVariant, int>> modifiche;
        QStringList colonne;
    };
    // These two close the list in each case, whatever comes before them.
    const QStringList sempre {"Valore stimato", "Valore arrotondato"};
    // The OMI column needs three things: its print flag, the calculation flag and a value other
    // than 0 in some row, here row 3. VAM needs its print flag and such a value. METODOLOGIA is a
    // sum of bits: 31 sets 1, 2, 4, 8 and 16, while 1 + 2 + 16 = 19 leaves out 4 and 8, and with
    // them the capitalisation and cost columns.
    const QList<Caso> casi {
        {"nessuna facoltativa", {}, sempre},
        // The cadastral column shows even when every value is 0.
        {"catastale", {{&DatiRiepilogo::stampa, "STAMPAVALORECAT", true, 1}},
            QStringList {"Valore catastale"} + sempre},
        {"OMI senza calcolo",
            {{&DatiRiepilogo::stampa, "STAMPAVALOREOMI", true, 1}, {&DatiRiepilogo::immobili, "VALOREOMITOT", 5.0, 3}},
            sempre},
        {"OMI senza valori",
            {{&DatiRiepilogo::stampa, "STAMPAVALOREOMI", true, 1}, {&DatiRiepilogo::dati, "CALCOLAVALORIOMI", true, 1}},
            sempre},
        {"OMI",
            {{&DatiRiepilogo::stampa, "STAMPAVALOREOMI", true, 1}, {&DatiRiepilogo::dati, "CALCOLAVALORIOMI", true, 1},
                {&DatiRiepilogo::immobili, "VALOREOMITOT", 5.0, 3}},
            QStringList {"Valore OMI"} + sempre},
        {"VAM",
            {{&DatiRiepilogo::stampa, "STAMPAVALOREVAM", true, 1}, {&DatiRiepilogo::immobili, "VALOREVAMTOT", 1.0, 4}},
            QStringList {"Valore VAM"} + sempre},
        {"VAM senza valori", {{&DatiRiepilogo::stampa, "STAMPAVALOREVAM", true, 1}}, sempre},
        // Market comparison (2) and free valuation (16) add no column.
        {"metodi", {{&DatiRiepilogo::dati, "METODOLOGIA", 31, 1}},
            QStringList {"Valore per capitalizzazione", "Valore di costo", "Valore medio di mercato"} + sempre},
        {"solo confronto", {{&DatiRiepilogo::dati, "METODOLOGIA", 1 + 2 + 16, 1}},
            QStringList {"Valore medio di mercato"} + sempre},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Fresh data for each case, so the settings of one do not leak into the next.
        DatiRiepilogo r;
        for (const auto &[tabella, campo, valore, riga] : caso.modifiche)
            r.imposta(r.*tabella, campo, valore, riga);
        EXPECT_EQ(DatiRiepilogo::intestazioni(r.crea()), caso.colonne);
    }
    // With each option on there are eight columns: cadastral, OMI, VAM, the three of the methods
    // and the two fixed ones. The market average therefore has index 5.
    DatiRiepilogo tutte;
    tutte.imposta(tutte.stampa, "STAMPAVALORECAT", true);
    tutte.imposta(tutte.stampa, "STAMPAVALOREOMI", true);
    tutte.imposta(tutte.stampa, "STAMPAVALOREVAM", true);
    tutte.imposta(tutte.dati, "CALCOLAVALORIOMI", true);
    tutte.imposta(tutte.dati, "METODOLOGIA", 31);
    tutte.imposta(tutte.immobili, "VALOREOMITOT", 1.0);
    tutte.imposta(tutte.immobili, "VALOREVAMTOT", 1.0);
    const RiepilogoTotali r = tutte.crea();
    // An assertion, because index 5 is read next.
    ASSERT_EQ(r.colonne.size(), 8u);
    // The heading is also held split in two lines.
    EXPECT_EQ(r.colonne[5].cRiga1, QStringLiteral("Valore medio"));
    EXPECT_EQ(r.colonne[5].cRiga2, QStringLiteral("di mercato"));
}

TEST(Riepilogo, LabelsCarryTheLotWithoutAFilterAndMissingPropertiesGiveNoRow)
{
    DatiRiepilogo d;
    // Property 99 does not exist. It gives no row and uses up no number, so property 2 is still
    // «2». Property 3 opens the second lot and restarts at «1».
    const RiepilogoTotali r = d.crea({"1", "99", "2", "3", "4"});
    QStringList etichette;
    for (const RigaRiepilogo &riga : r.righe)
        etichette << riga.cEtichetta;
    EXPECT_EQ(etichette,
        (QStringList {
            "Lotto A - IMMOBILE «1»", "Lotto A - IMMOBILE «2»", "Lotto B - IMMOBILE «1»", "Lotto B - IMMOBILE «2»"}));
    // With a filter the lot's name is left out, but numbering still counts within the lot: ids 3
    // and 4 become «1» and «2».
    const RiepilogoTotali filtrato = d.crea({"3", "4"}, true);
    ASSERT_EQ(filtrato.righe.size(), 2u);
    EXPECT_EQ(filtrato.righe[0].cEtichetta, QStringLiteral("IMMOBILE «1»"));
    EXPECT_EQ(filtrato.righe[1].cEtichetta, QStringLiteral("IMMOBILE «2»"));
}

TEST(Riepilogo, TotalsArePlainSumsOfTheStoredAmounts)
{
    DatiRiepilogo d;
    const RiepilogoTotali r = d.crea();
    ASSERT_EQ(r.totali.size(), 2u);
    // The sum is 1.000,05. Had each amount been rounded half up to cents first, 100,01 + 200,01 +
    // 300,02 + 400,02 would give 1.000,06. The totals follow the order of the columns.
    EXPECT_DOUBLE_EQ(r.totali[0], 100.005 * 10);
    EXPECT_DOUBLE_EQ(r.totali[1], 1000);
    EXPECT_EQ(TestoImportoScheda(r.totali[0]), QStringLiteral("€ 1.000,05"));
    // Zero is written out with its two decimals, not left blank.
    EXPECT_EQ(TestoImportoScheda(0), QStringLiteral("€ 0,00"));
}

} // namespace

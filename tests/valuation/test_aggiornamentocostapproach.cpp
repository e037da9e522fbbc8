/*
 * Puts a document folder into the old format, runs the upgrade on it and checks the cost rows and
 * depreciation it leaves in the XML tables. SetUp creates the tables, upgrades them once and then
 * swaps in a property table without the cost fields, so each test starts just before the
 * conversion. The tests then upgrade again, one twice in a row and one after an interrupted
 * attempt. Runs and checks share their state through the files of the folder, so the helpers
 * reload a table each time they need it.
 */
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "documentovalutazione.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "store/aggiornapratica.h"
#include "store/creatabelle.h"
#include "store/ricostruzionetabella.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/componenticostapproach.h"

#include <QDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QString percorso(const QString &cartella, const QString &nome)
{
    return QDir(cartella).filePath(nome);
}

// Adds rows to a table file of the folder.
void aggiungiRighe(const QString &cartella, const QString &nome, const std::function<void(ClientDataSet &)> &righe)
{
    // The callback changes a copy in memory and the whole file is then rewritten. Its fields come
    // from the file, so a row can fill just the fields the table on disk already has.
    ClientDataSet d;
    d.loadFromFile(percorso(cartella, nome));
    righe(d);
    d.saveToFile(percorso(cartella, nome), PacketFormat::XmlUtf8);
}

// The cost rows of the folder, property by property and list by list, as
// "property/type description amount sync" (the order within a list is left out).
QStringList righeCosto(const QString &cartella)
{
    ClientDataSet d;
    CaricaCostApproach(d, cartella);
    QStringList r;
    for (d.first(); !d.eof(); d.next()) {
        auto t = [&](const char *nome) { return d.fieldByName(nome).asString(); };
        r << QStringLiteral("%1/%2 %3 %4 %5")
                 .arg(t("IDIMMOBILE"), t("TIPO"), t("DESCRIZIONE"), t("PARZIALE"), t("IDSYNC"));
    }
    // Sorting as text gives a fixed order to compare with. An empty sync value leaves a blank at
    // the end of its line, as in the expected "120 " row.
    r.sort();
    return r;
}

// Returns one value for each row in table order, so with the two properties written by
// rendiVecchio index 0 is property 1 and index 1 is property 2.
QVariantList colonna(const QString &cartella, const QString &nome, const char *campo)
{
    ClientDataSet d;
    d.loadFromFile(percorso(cartella, nome));
    QVariantList valori;
    for (d.first(); !d.eof(); d.next())
        valori << d.fieldByName(campo).value();
    return valori;
}

// A document written before the cost approach had its fields: two properties with surfaces, one adjustment,
// one improvement and a differentiation coefficient, the cost approach selected.
class AggiornamentoCostApproachTest : public ::testing::Test {
protected:
    // The order matters: the system tables are in place before the document is created with the
    // configuration that points to them, and rendiVecchio comes last because an upgrade after it
    // would already do the conversion under test.
    void SetUp() override
    {
        configurazione.cSystemPath = t.filePath("system");
        cartella = t.filePath("work");
        QDir().mkpath(cartella);
        QDir().mkpath(configurazione.cSystemPath);
        scriviTabelleSistema();
        CreaTabelleDocumento(cartella, 0, configurazione);
        aggiorna();
        rendiVecchio();
    }

    void scriviTabelleSistema()
    {
        ClientDataSet professionisti;
        professionisti.addField("IDUNICO", ftAutoInc);
        for (const FieldLayout &f : layoutOf(DocTable::PROFESSIONISTA).fields)
            professionisti.addField(f.name, f.type, f.size);
        professionisti.createDataSet();
        professionisti.saveToFile(t.filePath("system/PROFESSIONISTI.CDS"), PacketFormat::Binary);

        ClientDataSet livelli;
        livelli.addField("IDUNICO", ftAutoInc);
        livelli.addField("TIPO", ftInteger);
        livelli.addField("ORDINE", ftInteger);
        livelli.addField("DESCRIZIONE", ftWideString, 50);
        livelli.addField("VALORE", ftBCD, 2);
        livelli.createDataSet();
        livelli.saveToFile(t.filePath("system/VALORICARATTERISTICHE.CDS"), PacketFormat::Binary);
    }

    void rendiVecchio()
    {
        // A field left out of this list stays in the rebuilt table, and the document would then
        // look partly converted before the test begins.
        static const QStringList campiCosto = {"CA_SPESETECNICHE", "CA_ONERI", "CA_SOMMACOSTO", "CA_TIPOVALOREAREA",
            "CA_PERCVALOREAREA", "CA_UTILEPROMOTORE", "CA_VALORENUOVO", "CA_DEPREZZAMENTO", "CA_TIPODEPREZZAMENTO",
            "CA_COSTOCOSTRUZIONE_PERC", "CA_SPESETECNICHE_PERC", "CA_ONERI_PERC", "CA_VALOREAREA_PERC",
            "CA_COSTOCOSTRUZIONE_PARZ", "CA_SPESETECNICHE_PARZ", "CA_ONERI_PARZ", "CA_VALOREAREA_PARZ",
            "CA_USASUPCOMM"};
        ClientDataSet nuovi;
        nuovi.loadFromFile(percorso(cartella, "IMMOBILI.XML"));
        QList<FieldDef> campi;
        for (const FieldDef &def : nuovi.fieldDefs()) {
            if (!campiCosto.contains(def.name))
                campi << def;
        }
        // The table is built from the filtered definitions, so the cost fields are truly absent
        // and not merely null.
        ClientDataSet vecchi;
        vecchi.setFieldDefs(campi);
        vecchi.createDataSet();
        // Property 1 gives (200 + 1000) x (1 - 0.9) = 120 for the coefficient row, and its unit
        // cost of 500 prices the surfaces. Property 2 has coefficient 1 and no unit cost, so it
        // gets no coefficient row and its surface costs 0.
        aggiungiRiga(vecchi,
            {{"IDUNICO", 1}, {"ORDINE", 1}, {"COEFFGLOBALE", 0.9}, {"COSTOCOSTRUZIONETOT", 1000},
                {"VALOREAREATOT", 200}, {"COSTOCOSTRUZIONEUNI", 500}});
        aggiungiRiga(vecchi, {{"IDUNICO", 2}, {"ORDINE", 2}, {"COEFFGLOBALE", 1}, {"COSTOCOSTRUZIONETOT", 300}});
        vecchi.saveToFile(percorso(cartella, "IMMOBILI.XML"), PacketFormat::XmlUtf8);

        // Gross and commercial sizes differ on purpose: 10 x 500 = 5000 is expected for the first
        // row, where the gross 12 would give 6000.
        aggiungiRighe(cartella, "SUPERFICI.XML", [](ClientDataSet &d) {
            aggiungiRiga(d,
                {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Abitazione"}, {"SUPLORDA", 12}, {"SUPCOMM", 10}});
            aggiungiRiga(
                d, {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"DESCRIZIONE", "Cantina"}, {"SUPLORDA", 25}, {"SUPCOMM", 20}});
            aggiungiRiga(d, {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"DESCRIZIONE", "Box"}, {"SUPCOMM", 5}});
        });
        aggiungiRighe(cartella, "ADEGUAMENTI.XML", [](ClientDataSet &d) {
            aggiungiRiga(d, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Tetto"}, {"IMPORTO", 100}});
        });
        aggiungiRighe(cartella, "MIGLIORAMENTI.XML", [](ClientDataSet &d) {
            aggiungiRiga(d, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"DESCRIZIONE", "Infissi"}, {"TOTALE", 30}});
        });
        aggiungiRighe(cartella, "DATI.XML", [](ClientDataSet &d) {
            d.first();
            d.edit();
            d.fieldByName("METODOLOGIA").setAsInteger(8);
            d.post();
        });
    }

    void aggiorna()
    {
        AmbienteAggiornamento ambiente {configurazione, livelli, &costruttori};
        AggiornaPratica(cartella, ambiente);
    }

    // Rows and depreciation of the converted document.
    void verificaConversione()
    {
        EXPECT_EQ(righeCosto(cartella),
            QStringList({"1/1 Abitazione 5000 1", "1/1 Cantina 10000 2",
                "1/5 Importo da coefficienti di differenziazione = (€ 200,00 + € 1.000,00) x (1-0,9) 120 ",
                "1/5 Infissi -30 -1", "1/5 Tetto 100 1", "2/1 Box 0 3"}));
        // 100 of adjustments - 30 of improvements + 120 of the coefficients.
        EXPECT_EQ(colonna(cartella, "IMMOBILI.XML", "CA_DEPREZZAMENTO"), QVariantList({190.0, 0.0}));
        EXPECT_EQ(colonna(cartella, "IMMOBILI.XML", "CA_TIPODEPREZZAMENTO"), QVariantList({2, 0}));
    }

    // The description of the coefficient row contains "€ 1.000,00", so the separators must be
    // fixed. As the first member it is set before the others are built and restored after they are
    // gone.
    ScopedFormatSettings formato {u',', u'.'};
    TempFolder t;
    Configurazione configurazione;
    QString cartella;
    ClientDataSet livelli;
    RigheCostApproachValutazione costruttori;
};

TEST_F(AggiornamentoCostApproachTest, UnVecchioDocumentoHaLeSueRigheDiCosto)
{
    aggiorna();
    verificaConversione();
    // A second run finds nothing to do.
    const QStringList prima = righeCosto(cartella);
    aggiorna();
    EXPECT_EQ(righeCosto(cartella), prima);
}

TEST_F(AggiornamentoCostApproachTest, UnaConversioneInterrottaSiCompletaSenzaRigheDoppie)
{
    // The cost rows are written, the properties are not.
    bool lCostiScritti = false;
    // The flag lets earlier writes of the property table pass, so the failure falls exactly
    // between the two files.
    const UpgradeWriteHook precedente = setUpgradeWriteHook([&](const QString &file) {
        if (file.endsWith("COSTAPPROACH.XML"))
            lCostiScritti = true;
        else if (lCostiScritti && file.endsWith("IMMOBILI.XML"))
            throw std::runtime_error("interrotto");
    });
    // EXPECT_THROW goes on after a failure, so the hook is put back in either case. It refers to a
    // local variable and must not outlive this test.
    EXPECT_THROW(aggiorna(), std::runtime_error);
    setUpgradeWriteHook(precedente);
    ASSERT_TRUE(lCostiScritti);
    // All six rows are already on disk, so a second run that simply appended its rows would leave
    // twelve.
    EXPECT_EQ(righeCosto(cartella).size(), 6);

    aggiorna();
    verificaConversione();
}

} // namespace

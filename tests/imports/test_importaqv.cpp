/*
 * Tests copying parts of a second document, a folder of XML tables and attached files, into one
 * property of the open document. The fixture fills both sides; the tests then call
 * CopiaDocumentoQV with a choice per table and compare rows and files with what was there before.
 * Ids link the two: a copied deed gets a new one, and its file carries that id in its name, so
 * both must change together. The last test goes through the dialog, which unpacks the second
 * document itself.
 */
#include "documentovisuratest.h"
#include "imports/importaqv.h"
#include "platform/core/valtorerror.h"
#include "store/allegatipratica.h"
#include "store/routfile.h"
#include "store/tablelayout.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using visuratest::DocumentoVisura;
using Valori = QList<std::pair<const char *, QVariant>>;

// Writes one table of the sibling document as an XML file named after its layout, with the fields
// in their loaded form. Fields that a row does not name stay unset.
void tabellaQV(const QString &cCartella, DocTable t, const QList<Valori> &righe)
{
    ClientDataSet d;
    defineFields(d, layoutOf(t), TableLayout::Form::Loaded);
    // The sibling's subjects tell their side.
    if (t == DocTable::SOGGETTI && !d.findField(QStringLiteral("TIPO")))
        d.addField(QStringLiteral("TIPO"), ftInteger);
    d.createDataSet();
    for (const Valori &r : righe) {
        d.append();
        for (const auto &[campo, valore] : r)
            d.fieldByName(QString::fromLatin1(campo)).setValue(valore);
        d.post();
    }
    d.saveToFile(QDir(cCartella).filePath(QString::fromLatin1(layoutOf(t).name) + QStringLiteral(".XML")),
        PacketFormat::XmlUtf8);
}

// Replaces the content of a file that exists already. The file is closed on return, so the next
// reader finds it complete. A failed open ends this helper, not the test that called it.
void scrivi(const QString &cFile, const QByteArray &contenuto = "pdf")
{
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

// The open document has two properties with two deeds each, with files; the sibling document has deeds 1, 2,
// 3 and 1000 (files for 1, 3 and 1000), two subjects of each side and one cadastral row.
class ImportaQV : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the deeds of the first property are added first, so its files sort
        // before those of the second, which the overwrite test relies on.
        nPrimo = d.aggiungiImmobile(1, QStringLiteral("Forlì (FC)"));
        nSecondo = d.aggiungiImmobile(1, QStringLiteral("Cesena (FC)"));
        for (int id : {nPrimo, nSecondo}) {
            for (int k = 0; k < 2; ++k) {
                ClientDataSet &atti = d.doc->ClientDataSetATTI;
                atti.append();
                atti.fieldByName("IDIMMOBILE").setAsInteger(id);
                atti.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Atto esistente"));
                atti.post();
                // The file name begins with a key built from the deed's id, which is read after
                // the post.
                scrivi(QDir(d.doc->cArchivioPath)
                           .filePath(ChiaveAllegato(QStringLiteral("$ATT$"), atti.fieldByName("IDUNICO").asInteger())
                               + QStringLiteral("rogito.pdf")));
            }
        }
        sorgente = d.temp.filePath(QStringLiteral("qv"));
        QDir().mkpath(sorgente);
        ClientDataSet dati;
        dati.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        dati.addField(QStringLiteral("TIPOCONTRATTO"), ftInteger);
        dati.addField(QStringLiteral("INDIRIZZO"), ftWideString, 100);
        dati.addField(QStringLiteral("TIPO"), ftInteger);
        dati.createDataSet();
        dati.append();
        // nContratto is read here, so a derived fixture has to set it before it calls this SetUp.
        dati.fieldByName("TIPOCONTRATTO").setAsInteger(nContratto);
        dati.fieldByName("INDIRIZZO").setAsString(QStringLiteral("Via Emilia 5"));
        // Differs from the 1 that the property is expected to keep, so a type wrongly taken over
        // would show.
        dati.fieldByName("TIPO").setAsInteger(2);
        dati.post();
        dati.saveToFile(QDir(sorgente).filePath(QStringLiteral("DATI.XML")), PacketFormat::XmlUtf8);
        // The sides alternate, so that a copy taking merely the first rows would be noticed: side
        // 1 is Bianchi and Neri, side 2 is Verdi and Rossi.
        tabellaQV(sorgente, DocTable::SOGGETTI,
            {{{"TIPO", 1}, {"COGNOME-RAGSOC", "Bianchi"}}, {{"TIPO", 2}, {"COGNOME-RAGSOC", "Verdi"}},
                {{"TIPO", 1}, {"COGNOME-RAGSOC", "Neri"}}, {{"TIPO", 2}, {"COGNOME-RAGSOC", "Rossi"}}});
        QList<Valori> atti;
        // Deed 2 gets no file below, and 1000 has one digit more than the three of the padded
        // keys, so both lengths are tried.
        for (int id : {1, 2, 3, 1000})
            atti.append({{"IDUNICO", id}, {"DESCRIZIONE", QStringLiteral("Atto %1").arg(id)}});
        tabellaQV(sorgente, DocTable::ATTI, atti);
        tabellaQV(sorgente, DocTable::DATICATASTALI, {{{"FOGLIO", "12"}, {"MAPPALE", "345"}}});
        // The copy takes the sibling's cadastral rows from IMMOBILI.XML, so the table saved under
        // its layout name is renamed.
        QFile::rename(QDir(sorgente).filePath(QStringLiteral("DATICATASTALI.XML")),
            QDir(sorgente).filePath(QStringLiteral("IMMOBILI.XML")));
        // Each file holds its own name as content, which makes the files distinguishable.
        for (const char *nome : {"$ATT$001-atto uno.pdf", "$ATT$003-[AS]-atto tre.pdf", "$ATT$1000-atto mille.pdf"})
            scrivi(QDir(sorgente).filePath(QString::fromUtf8(nome)), nome);
    }
    QStringList atti(int nIdImmobile) const
    {
        QStringList l;
        ClientDataSet c;
        // Walking a clone leaves the document's own cursor where it is. Lifting the range on the
        // clone brings in the deeds of both properties, which are then filtered by id.
        c.cloneCursor(d.doc->ClientDataSetATTI);
        c.cancelRange();
        for (c.first(); !c.eof(); c.next()) {
            if (c.fieldByName("IDIMMOBILE").asInteger() == nIdImmobile)
                l << c.fieldByName("DESCRIZIONE").asString();
        }
        return l;
    }
    QStringList fileAtti() const
    {
        return QDir(d.doc->cArchivioPath).entryList({QStringLiteral("$ATT$*")}, QDir::Files, QDir::Name);
    }
    // Finds the id that a copied deed received, or -1 when no deed has the description. The
    // sibling's descriptions are all different, so the first match is the right one.
    qint64 nuovoId(const QString &cDescrizione) const
    {
        ClientDataSet c;
        c.cloneCursor(d.doc->ClientDataSetATTI);
        c.cancelRange();
        return c.locate(QStringLiteral("DESCRIZIONE"), {cDescrizione}) ? c.fieldByName("IDUNICO").asInteger() : -1;
    }

    int nContratto = 1;
    DocumentoVisura d;
    int nPrimo = 0, nSecondo = 0;
    QString sorgente;
};

TEST_F(ImportaQV, OverwriteReplacesOnlyTheFocusedPropertysRowsAndFilesAndRemapsEveryId)
{
    // The names are sorted, so the first two of the four files belong to the property being
    // overwritten; the other two have to survive.
    const QStringList altri = fileAtti().mid(2);
    CopiaDocumentoQV(*d.doc, nPrimo, sorgente, {{"cxComboBoxATTI", SceltaCopiaQV::Sovrascrivi}}, false);
    EXPECT_EQ(atti(nPrimo), (QStringList {"Atto 1", "Atto 2", "Atto 3", "Atto 1000"}));
    EXPECT_EQ(atti(nSecondo), (QStringList {"Atto esistente", "Atto esistente"}));
    QStringList attesi = altri;
    // The new key replaces the old one and the rest of the name stays: $ATT$003-[AS]-atto tre.pdf
    // keeps [AS]-atto tre.pdf. Deed 2 has no file, so three names are added.
    attesi << ChiaveAllegato(QStringLiteral("$ATT$"), nuovoId(QStringLiteral("Atto 1")))
            + QStringLiteral("atto uno.pdf")
           << ChiaveAllegato(QStringLiteral("$ATT$"), nuovoId(QStringLiteral("Atto 3")))
            + QStringLiteral("[AS]-atto tre.pdf")
           << ChiaveAllegato(QStringLiteral("$ATT$"), nuovoId(QStringLiteral("Atto 1000")))
            + QStringLiteral("atto mille.pdf");
    attesi.sort();
    EXPECT_EQ(fileAtti(), attesi);
}

TEST_F(ImportaQV, AppendKeepsTheRowsAndFilesAndNeverReplacesAFile)
{
    const QStringList prima = fileAtti();
    // The file the first copied deed would take is there already.
    const QString cPreso
        = QDir(d.doc->cArchivioPath).filePath(QStringLiteral("$ATT$%1-atto uno.pdf").arg(9, 3, 10, QChar(u'0')));
    // The number is padded to three digits, giving $ATT$009-atto uno.pdf. The content differs from
    // the sibling's file, so a replacement would show.
    scrivi(cPreso, "mio");
    CopiaDocumentoQV(*d.doc, nPrimo, sorgente, {{"cxComboBoxATTI", SceltaCopiaQV::Aggiungi}}, false);
    EXPECT_EQ(
        atti(nPrimo), (QStringList {"Atto esistente", "Atto esistente", "Atto 1", "Atto 2", "Atto 3", "Atto 1000"}));
    for (const QString &f : prima)
        EXPECT_TRUE(fileAtti().contains(f)) << f.toStdString();
    if (nuovoId(QStringLiteral("Atto 1")) == 9) {
        QFile f(cPreso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("mio"));
    }
}

// One case: the contract type, the choices in the two lists of subjects and the names expected
// afterwards. Their order is free, since the test sorts both sides.
struct CasoSoggetti {
    const char *name;
    int nContratto;
    SceltaCopiaQV danti, aventi;
    QStringList attesi;
};
VALTOR_PRINT_CASE_NAME(CasoSoggetti)

class SoggettiQV : public ImportaQV, public ::testing::WithParamInterface<CasoSoggetti> {
protected:
    void SetUp() override
    {
        // Has to come first, because the base SetUp writes the contract type into DATI.XML.
        nContratto = GetParam().nContratto;
        ImportaQV::SetUp();
    }
};

TEST_P(SoggettiQV, TheSidesAreCopiedAsTheListsSay)
{
    ClientDataSet &s = d.doc->ClientDataSetSOGGETTI;
    // A subject that is already there tells adding from overwriting.
    s.append();
    s.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Esistente"));
    s.post();
    CopiaDocumentoQV(*d.doc, nPrimo, sorgente,
        {{"cxComboBoxDANTI", GetParam().danti}, {"cxComboBoxAVENTI", GetParam().aventi}}, false);
    QStringList nomi;
    for (s.first(); !s.eof(); s.next())
        nomi << s.fieldByName("COGNOME-RAGSOC").asString();
    nomi.sort();
    QStringList attesi = GetParam().attesi;
    attesi.sort();
    EXPECT_EQ(nomi, attesi);
}

// The first list copies side 1, the second side 2. Overwriting in the second list also removes
// Esistente, although the first list says to add. With contract 4 the second choice is ignored, so
// Esistente stays and only Bianchi and Neri arrive.
INSTANTIATE_TEST_SUITE_P(Casi, SoggettiQV,
    ::testing::Values(CasoSoggetti {"SecondListAloneCopiesNothing", 1, SceltaCopiaQV::NonCopiare,
                          SceltaCopiaQV::Aggiungi, {"Esistente"}},
        CasoSoggetti {"BothAppended", 1, SceltaCopiaQV::Aggiungi, SceltaCopiaQV::Aggiungi,
            {"Esistente", "Bianchi", "Neri", "Verdi", "Rossi"}},
        CasoSoggetti {"OverwriteOfOneListReplacesAll", 1, SceltaCopiaQV::Aggiungi, SceltaCopiaQV::Sovrascrivi,
            {"Bianchi", "Neri", "Verdi", "Rossi"}},
        CasoSoggetti {"ContractFourHasOneListAndTheHiddenOneCountsAsNone", 4, SceltaCopiaQV::Aggiungi,
            SceltaCopiaQV::Sovrascrivi, {"Esistente", "Bianchi", "Neri"}}));

TEST_F(ImportaQV, ThePropertyTakesTheCadastralRowsAndTheGeneralDataButKeepsItsIdentity)
{
    // This one choice covers two things: the general data of DATI.XML go into the property's own
    // row, and the rows of IMMOBILI.XML into the cadastral table, tied to the property by
    // IDIMMOBILE.
    CopiaDocumentoQV(*d.doc, nPrimo, sorgente, {{"cxComboBoxIMMOBILI", SceltaCopiaQV::Aggiungi}}, false);
    ClientDataSet &imm = d.doc->ClientDataSetIMMOBILI;
    ASSERT_TRUE(imm.locate(QStringLiteral("IDUNICO"), {nPrimo}));
    EXPECT_EQ(imm.fieldByName("INDIRIZZO").asString(), QStringLiteral("Via Emilia 5"));
    EXPECT_EQ(imm.fieldByName("TIPO").asInteger(), 1);
    ClientDataSet c;
    c.cloneCursor(d.doc->ClientDataSetDATICATASTALI);
    c.cancelRange();
    ASSERT_TRUE(c.locate(QStringLiteral("MAPPALE"), {QStringLiteral("345")}));
    EXPECT_EQ(c.fieldByName("IDIMMOBILE").asInteger(), nPrimo);
}

TEST_F(ImportaQV, AMissingTableStopsTheCopyBeforeAnythingChanges)
{
    const QStringList prima = atti(nPrimo);
    const QStringList file = fileAtti();
    // The sibling has ATTI.XML but no VINCOLI.XML. The deeds alone could be overwritten, so
    // finding them unchanged shows that the missing table was noticed in time.
    EXPECT_THROW(
        CopiaDocumentoQV(*d.doc, nPrimo, sorgente,
            {{"cxComboBoxATTI", SceltaCopiaQV::Sovrascrivi}, {"cxComboBoxVINCOLI", SceltaCopiaQV::Aggiungi}}, false),
        ValtorError);
    EXPECT_EQ(atti(nPrimo), prima);
    EXPECT_EQ(fileAtti(), file);
}

TEST_F(ImportaQV, AnOverwriteThatFailsHalfWayPutsBackEveryRowAndFile)
{
    const QStringList prima = atti(nPrimo);
    const QStringList file = fileAtti();
    // Kept in the sorted order of the file names, so that index i means the same file when the
    // contents are compared at the end.
    QStringList contenuti;
    for (const QString &f : file)
        contenuti << QString::fromUtf8(
            d.temp.read(QDir(d.temp.path()).relativeFilePath(QDir(d.doc->cArchivioPath).filePath(f))));
    // The last deed's file is larger than the disk has room for.
    scrivi(QDir(sorgente).filePath(QStringLiteral("$ATT$1000-atto mille.pdf")), QByteArray(64 * 1024, 'x'));
    {
        // The small files of deeds 1 and 3 fit, the 65,536 bytes of deed 1000 do not, so the copy
        // fails midway. The block ends the simulation before the checks.
        const SimulatedFullDisk pieno(4096);
        try {
            CopiaDocumentoQV(*d.doc, nPrimo, sorgente, {{"cxComboBoxATTI", SceltaCopiaQV::Sovrascrivi}}, false);
            FAIL() << "the import passed";
        } catch (const ValtorError &e) {
            // The message tells the user that no data was copied; the checks below hold the import
            // to that.
            EXPECT_TRUE(e.message().contains(QStringLiteral("nessun dato è stato copiato"))) << e.what();
        }
    }
    EXPECT_EQ(atti(nPrimo), prima);
    EXPECT_EQ(fileAtti(), file);
    for (int i = 0; i < file.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(d.temp.read(
                      QDir(d.temp.path()).relativeFilePath(QDir(d.doc->cArchivioPath).filePath(file.at(i))))),
            contenuti.at(i));
}

TEST_F(ImportaQV, TheDialogStartsAtDoNotCopyAndADamagedFileIsReported)
{
    const QString cFile = d.temp.filePath(QStringLiteral("vendita.QV1"));
    // Packs the sibling folder into a single file, which the dialog unpacks into a folder of its
    // own.
    SalvaDocumento(sorgente, cFile);
    auto form = std::make_unique<TImportaQVForm>(d, false);
    ASSERT_TRUE(form->ApriDocumentoQV(cFile));
    for (const auto &[nome, s] : form->Scelte())
        EXPECT_EQ(s, SceltaCopiaQV::NonCopiare) << nome.toStdString();
    // Copied out of the form, because the path is still needed after the form is destroyed.
    const QString cCartella = form->cArchivioSRC;
    EXPECT_TRUE(QDir(cCartella).exists(QStringLiteral("ATTI.XML")));
    // Index 2 of the list is Aggiungi, and Scelte has to reflect the change at once.
    form->combo(QStringLiteral("cxComboBoxATTI"))->setCurrentIndex(2);
    EXPECT_EQ(form->Scelte().at(QStringLiteral("cxComboBoxATTI")), SceltaCopiaQV::Aggiungi);
    // Only the unpacked folder goes with the dialog.
    form.reset();
    EXPECT_FALSE(QDir(cCartella).exists());
    EXPECT_TRUE(QDir(sorgente).exists(QStringLiteral("ATTI.XML")));

    const QString cRotto = d.temp.filePath(QStringLiteral("rotto.QV1"));
    // The content is no archive: opening has to return false and give one message, not let an
    // exception reach the caller.
    scrivi(cRotto, "non un archivio");
    ScriptedPrompter prompter;
    TImportaQVForm rotto(d, false);
    EXPECT_FALSE(rotto.ApriDocumentoQV(cRotto));
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts()[0].startsWith(QStringLiteral("Il file")));
}

} // namespace

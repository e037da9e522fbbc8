/*
 * Checks the two ways data arrive from the companion program: an exchange dataset of people, and a
 * dragged SQLite table named by a short text. The fixture builds the exchange in memory and
 * persona adds its rows; the tests then import it directly, or save it as a file to go through the
 * question to the user as well. The drag tests write a real database into a temporary folder. In
 * both cases the target is an empty document table made by tabella, so the field names checked are
 * those of the document's own layout.
 */
#include "imports/compagnostudio.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Gives the dataset the fields of a document table in their loaded form and opens it with no rows.
void tabella(ClientDataSet &d, DocTable t)
{
    defineFields(d, layoutOf(t), TableLayout::Form::Loaded);
    d.createDataSet();
}

// An exchange file as the companion writes it: people with the fields it reads.
class ScambioCompagno : public ::testing::Test {
protected:
    // The fields must be defined before createDataSet, so a test finds the structure fixed and can
    // only add rows.
    void SetUp() override
    {
        for (const char *c : {"COGNOME", "NOME", "TIPOLOGIA", "LDIRES", "PDIRES", "IDIRES", "CAPDIRES", "NCIVICO",
                 "NAZIONEDIRES", "PARTITAIVA", "CODFIS", "TELEFONO", "EMAIL", "SITO", "PROFESSIO", "LSEDE"})
            scambio.addField(QString::fromLatin1(c), ftWideString, 100);
        if (lDocumento) {
            scambio.addField(QStringLiteral("TIPODOC"), ftWideString, 30);
            scambio.addField(QStringLiteral("NUMDOC"), ftWideString, 30);
            scambio.addField(QStringLiteral("RILASCIATARIODOC"), ftWideString, 60);
        }
        scambio.createDataSet();
    }
    // Fields not named in the list are left unset, which is how the tests leave out an address or
    // a first name.
    void persona(const QList<std::pair<const char *, const char *>> &valori)
    {
        scambio.append();
        for (const auto &[c, v] : valori)
            scambio.fieldByName(QString::fromLatin1(c)).setAsString(QString::fromUtf8(v));
        scambio.post();
    }
    bool lDocumento = false;
    ClientDataSet scambio;
};

TEST_F(ScambioCompagno, SubjectsTakeTheirAddressByKindAndTheNationalityTheDocumentsWay)
{
    persona({{"COGNOME", "ROSSI"}, {"NOME", "Mario"}, {"TIPOLOGIA", "PERSONA FISICA"}, {"LDIRES", "Roma"},
        {"NCIVICO", "12"}, {"NAZIONEDIRES", "Italia"}, {"CODFIS", "RSSMRA60C05H501X"}});
    // A legal person: the same LDIRES and NCIVICO columns must end up in the registered office
    // fields.
    persona({{"COGNOME", "EDIL SRL"}, {"TIPOLOGIA", "PERSONA GIURIDICA"}, {"LDIRES", "Milano"}, {"NCIVICO", "3"},
        {"PARTITAIVA", "01234567890"}});
    persona({{"COGNOME", "DUPONT"}, {"NOME", "Jean"}, {"TIPOLOGIA", "PERSONA FISICA"}, {"NAZIONEDIRES", "Francia"}});
    ClientDataSet soggetti;
    tabella(soggetti, DocTable::SOGGETTI);
    // The flag is true for the subjects table and false for the consultant's in the tests here.
    ImportaScambioInSoggetti(scambio, soggetti, true);
    ASSERT_EQ(soggetti.recordCount(), 3);
    soggetti.first();
    EXPECT_EQ(soggetti.fieldByName("COGNOME-RAGSOC").asString(), QStringLiteral("ROSSI"));
    EXPECT_EQ(soggetti.fieldByName("LDIRES").asString(), QStringLiteral("Roma"));
    EXPECT_EQ(soggetti.fieldByName("NCIVICODIRES").asString(), QStringLiteral("12"));
    // The country Italia becomes the adjective the document uses, while Francia in the third row
    // is kept as it is.
    EXPECT_EQ(soggetti.fieldByName("NAZIONEDIRES").asString(), QStringLiteral("italiana"));
    EXPECT_EQ(soggetti.fieldByName("NATURA").asString(), QStringLiteral("PERSONA FISICA"));
    soggetti.next();
    EXPECT_EQ(soggetti.fieldByName("LSEDELEG").asString(), QStringLiteral("Milano"));
    EXPECT_EQ(soggetti.fieldByName("NCIVICOSEDELEG").asString(), QStringLiteral("3"));
    EXPECT_EQ(soggetti.fieldByName("PIVA").asString(), QStringLiteral("01234567890"));
    // The town went to LSEDELEG, so the residence must stay empty and not hold a second copy.
    EXPECT_TRUE(soggetti.fieldByName("LDIRES").asString().isEmpty());
    soggetti.next();
    EXPECT_EQ(soggetti.fieldByName("NAZIONEDIRES").asString(), QStringLiteral("Francia"));
    // The exchange has no TIPODOC column here, because lDocumento is false; the import must cope
    // and leave the field empty.
    EXPECT_TRUE(soggetti.fieldByName("TIPODOC").asString().isEmpty());
}

TEST_F(ScambioCompagno, TheConsultantIsOverwrittenAndTheLastRowWins)
{
    persona({{"COGNOME", "BIANCHI"}, {"NOME", "Anna"}, {"PROFESSIO", "Architetto"}});
    persona(
        {{"COGNOME", "VERDI"}, {"NOME", "Luca"}, {"PROFESSIO", "Geometra"}, {"SITO", "verdi.it"}, {"LSEDE", "Forlì"}});
    ClientDataSet tecnico;
    tabella(tecnico, DocTable::PROFESSIONISTA);
    // The consultant's table starts with one row already filled in, so the test can tell
    // overwriting from appending.
    tecnico.append();
    tecnico.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("PRIMA"));
    tecnico.post();
    // Both exchange rows are written over the same record in turn: the first replaces PRIMA, the
    // second replaces the first, and the count stays 1.
    ImportaScambioInSoggetti(scambio, tecnico, false);
    ASSERT_EQ(tecnico.recordCount(), 1);
    EXPECT_EQ(tecnico.fieldByName("COGNOME-RAGSOC").asString(), QStringLiteral("VERDI"));
    EXPECT_EQ(tecnico.fieldByName("TITOLOPROFESSIONALE").asString(), QStringLiteral("Geometra"));
    EXPECT_EQ(tecnico.fieldByName("SITOWEB").asString(), QStringLiteral("verdi.it"));
    EXPECT_EQ(tecnico.fieldByName("LSEDELEG").asString(), QStringLiteral("Forlì"));
}

TEST_F(ScambioCompagno, AnAnswerAsksWhatItWillImportAndTakesTheFileAway)
{
    TempFolder temp;
    persona({{"COGNOME", "ROSSI"}, {"NOME", "Mario"}, {"TIPOLOGIA", "PERSONA FISICA"}});
    // The file must carry the name in FileScambioCompagno, because the import is given only the
    // folder.
    scambio.saveToFile(temp.filePath(QString::fromLatin1(FileScambioCompagno)), PacketFormat::XmlUtf8);
    ClientDataSet soggetti;
    tabella(soggetti, DocTable::SOGGETTI);
    ScriptedPrompter prompter;
    // The user refuses, so the checks below show what happens to the rows and to the file after a
    // No.
    prompter.answerMessage(ModalResult::No);
    ImportaDatiDaZavoVerediTecnico(soggetti, true, temp.path());
    EXPECT_EQ(soggetti.recordCount(), 0);
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    // The person is listed as surname and name after a blank line, so the user sees who would be
    // imported before answering.
    EXPECT_TRUE(prompter.messageTexts()[0].contains(QStringLiteral("\r\n\r\nROSSI Mario")))
        << prompter.messageTexts()[0].toStdString();
    // The file goes away even on refusal; otherwise the same question would come back at the next
    // call.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QString::fromLatin1(FileScambioCompagno))));
    // Nothing is read again without a new file.
    ImportaDatiDaZavoVerediTecnico(soggetti, true, temp.path());
    // Still one message: the second call found no file and asked nothing.
    EXPECT_EQ(prompter.messageTexts().size(), 1);
}

// The companion's drag table in a folder of its own.
QString tabellaTrascinamento(const QString &cartella, const QStringList &cognomi)
{
    // The tests pass only the folder to the import, so the file name is part of the agreement with
    // it.
    const QString file = QDir(cartella).filePath(QStringLiteral("LUMA_COPY_SOGGETTI.db"));
    {
        // A named connection leaves the default one alone. The inner block ends the handle and the
        // query before removeDatabase, which Qt requires so that the connection is no longer in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prova-trascinamento"));
        db.setDatabaseName(file);
        // The function returns a value, so the fatal ASSERT macros can't be used in it.
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE LUMA_COPY_SOGGETTI (IDUNICO INTEGER, \"COGNOME-RAGSOC\" TEXT, "
                                          "NOME TEXT, NAZIONEDIRES TEXT, ESTRANEO TEXT)")));
        for (const QString &c : cognomi) {
            // Each row carries the same IDUNICO, 99, so that a copied identifier would show up in
            // the target.
            q.prepare(QStringLiteral("INSERT INTO LUMA_COPY_SOGGETTI VALUES (99, ?, 'Mario', 'ITALIA', 'x')"));
            q.addBindValue(c);
            EXPECT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prova-trascinamento"));
    return file;
}

TEST(TrascinamentoCompagno, CopiesTheRowsByFieldNameAndRefusesAnythingElse)
{
    TempFolder cartella;
    tabellaTrascinamento(cartella.path(), {QStringLiteral("ROSSI"), QStringLiteral("NERI")});
    ClientDataSet soggetti;
    tabella(soggetti, DocTable::SOGGETTI);
    // A valid text is two lines: a number and the absolute path of the folder that holds the
    // table.
    const QString testo = QStringLiteral("4242\r\n") + cartella.path();
    // In order: the number equals the caller's own, 4242; the folder line is absent; a third line
    // follows; the path is relative; the folder doesn't exist. The last four pass 1 as the
    // caller's number, so that the first reason can't be what refuses them.
    const QList<std::pair<QString, qint64>> rifiutati {{testo, 4242}, {QStringLiteral("4242"), 1},
        {testo + QStringLiteral("\r\naltro"), 1}, {QStringLiteral("4242\r\nrelativa/cartella"), 1},
        {QStringLiteral("4242\r\n") + cartella.filePath(QStringLiteral("manca")), 1}};
    for (const auto &[t, propria] : rifiutati) {
        EXPECT_FALSE(ImportaTrascinamentoCompagno(t, propria, soggetti)) << t.toStdString();
        // A refusal must leave the target untouched, or the next case would start with rows in it.
        EXPECT_EQ(soggetti.recordCount(), 0);
    }
    // The same text as the first refused case, now accepted because the caller's number is 1 and
    // not 4242.
    EXPECT_TRUE(ImportaTrascinamentoCompagno(testo, 1, soggetti));
    ASSERT_EQ(soggetti.recordCount(), 2);
    soggetti.first();
    EXPECT_EQ(soggetti.fieldByName("COGNOME-RAGSOC").asString(), QStringLiteral("ROSSI"));
    EXPECT_EQ(soggetti.fieldByName("NAZIONEDIRES").asString(), QStringLiteral("italiana"));
    EXPECT_NE(soggetti.fieldByName("IDUNICO").asInteger(), 99) << "the counter is the document's";
}

} // namespace

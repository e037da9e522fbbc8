/*
 * Checks the menus that the main form builds from folder contents and the commands that create and
 * edit system tables. The fixture lays out the folders, copies the tables in and only then builds
 * TMainForm and loads its lookup tables. AggiornaMenuCartelle turns files into menu items, which
 * Voci reads back as text. Dialogs run through ModalRunner, whose handler plays the user, while
 * prompter supplies the queued answers. Most checks on commands then look at the files again to
 * see what was written or left alone.
 */
#include "ambienteavvio.h"
#include "common/file_cartelle.h"
#include "document/formarchivi.h"
#include "platform/dbui/datasettablemodel.h"
#include "shell/tabellesistema.h"
#include "shell/tmainform.h"
#include "store/archivisistema.h"
#include "testsupport.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using shelltest::AmbienteAvvio;

// Lists one level only: a submenu gives its caption, and its items are not entered.
QStringList Voci(QMenu *menu)
{
    QStringList voci;
    for (QAction *a : menu->actions())
        voci << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return voci;
}

class MenuCartelle : public AmbienteAvvio {
protected:
    void SetUp() override
    {
        AmbienteAvvio::SetUp();
        scriviCartelle(RegistryRoot::LocalMachine);
        for (const char *c : {"Sistema/PERIZIE", "Sistema/SCHEMISUPERFICI", "Testi", "temp/valtor"})
            QDir().mkpath(cartella(QLatin1String(c)));
        copiaTabelleSistema();
        const QDir spedita(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"));
        for (const QString &f : {fCRITERISUPERFICI, fZONEURBANISTICHE, QStringLiteral("SCHEMISUPERFICI/EMPTY")})
            ASSERT_TRUE(QFile::copy(spedita.filePath(f), sistema(f)));
        // QFile::copy takes over the permissions of the source, so tables from a read-only folder
        // would arrive read-only, and the tests write to them. The loop covers the files directly
        // in Sistema, not those in its subfolders.
        for (const QString &f : QDir(cartella(QStringLiteral("Sistema"))).entryList(QDir::Files))
            QFile(sistema(f)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Built once folders and tables are in place, because the loading on the next line reads
        // from Sistema.
        form = std::make_unique<TMainForm>();
        CaricaTabelleRicerca(form->tabelleRicerca(), cartella(QStringLiteral("Sistema")));
    }
    void TearDown() override
    {
        // The handlers capture local variables of the test by reference, and those are gone by
        // now, so the handler is removed before the form is destroyed.
        ModalRunner::setHandler({});
        form.reset();
        AmbienteAvvio::TearDown();
    }
    QString sistema(const QString &f) const { return cartella(QStringLiteral("Sistema/") + f); }
    void scrivi(const QString &f) { radice.write(f, QByteArray("x")); }
    std::unique_ptr<TMainForm> form;
};

TEST_F(MenuCartelle, TestiBaseOrdinatiNelComporreSoloRtfNelModificare)
{
    // The mixed case is deliberate: a, B, C is the order without regard to case, while a
    // comparison by character code would put B and C before a. The text file must not appear at
    // all.
    for (const char *f : {"Testi/B.RTF", "Testi/a.PDF", "Testi/C.RTF", "Testi/note.txt"})
        scrivi(QLatin1String(f));
    QDir().mkpath(cartella(QStringLiteral("Testi/D.RTF"))); // a folder is no item
    form->AggiornaMenuCartelle();

    EXPECT_EQ(Voci(form->dxBarSubItemCOMPONITESTIBASE), QStringList({"a", "B", "C"}));
    QStringList rtf;
    // The edit menu follows the order in which CercaFile finds the files, so the test takes that
    // order from the same function instead of fixing one. The mask leaves out a.PDF, and isFile
    // leaves out the folder D.RTF.
    CercaFile(cartella(QStringLiteral("Testi")), QStringLiteral("*.RTF"), rtf, false);
    QStringList attese;
    for (const QString &f : rtf) {
        if (QFileInfo(f).isFile())
            attese << QFileInfo(f).completeBaseName();
    }
    attese << QStringLiteral("-") << QStringLiteral("Crea nuovo testo base ...");
    EXPECT_EQ(Voci(form->dxBarSubItemMODIFICATESTIBASE), attese);
    // The caption has lost folder and extension, so the full path travels in the action's data.
    EXPECT_EQ(form->dxBarSubItemCOMPONITESTIBASE->actions().at(0)->data().toString(),
        cartella(QStringLiteral("Testi/a.PDF")));

    // Rebuilding replaces the items.
    QFile::remove(cartella(QStringLiteral("Testi/B.RTF")));
    form->AggiornaMenuCartelle();
    EXPECT_EQ(Voci(form->dxBarSubItemCOMPONITESTIBASE), QStringList({"a", "C"}));
}

TEST_F(MenuCartelle, ModelliPerNomeESoloCreazioneSuCartellaVuota)
{
    form->AggiornaMenuCartelle();
    // A folder without templates still gives the separator and the creation item.
    EXPECT_EQ(Voci(form->dxBarSubItemMODIFICAPERIZIE), QStringList({"-", "Crea nuova relazione ..."}));
    scrivi(QStringLiteral("Sistema/PERIZIE/RELAZIONE STANDARD.XML"));
    form->AggiornaMenuCartelle();
    EXPECT_EQ(
        Voci(form->dxBarSubItemMODIFICAPERIZIE), QStringList({"RELAZIONE STANDARD", "-", "Crea nuova relazione ..."}));
    // The template editor belongs to another part of the program: without it the item says so.
    QString aperto;
    form->serviziStrumenti().ModificaModelloPerizia = [&](const QString &f) { aperto = f; };
    // Item 0 is the template, as the list above shows; its full path must reach the service.
    form->dxBarSubItemMODIFICAPERIZIE->actions().at(0)->trigger();
    EXPECT_EQ(aperto, sistema(QStringLiteral("PERIZIE/RELAZIONE STANDARD.XML")));
}

TEST_F(MenuCartelle, SchemaEsistenteEAnnullaLasciaIlFileENonApreNulla)
{
    const QString schema = sistema(QStringLiteral("SCHEMISUPERFICI/Villetta.CDS"));
    // A copy of the criteria table serves as the existing scheme. Its bytes are kept, so that any
    // rewriting after Cancel would show.
    ASSERT_TRUE(QFile::copy(sistema(fCRITERISUPERFICI), schema));
    const QByteArray prima = radice.read(QStringLiteral("Sistema/SCHEMISUPERFICI/Villetta.CDS"));
    int aperti = 0;
    ModalRunner::setHandler([&](QDialog &) { ++aperti; });
    // The answers are for two questions of one command: first the name, then whether to overwrite.
    prompter.answerText(QStringLiteral("Villetta"));
    prompter.answerMessage(ModalResult::Cancel);
    form->btnCreaNuovoSchemaSuperficiClick();
    EXPECT_EQ(radice.read(QStringLiteral("Sistema/SCHEMISUPERFICI/Villetta.CDS")), prima);
    EXPECT_EQ(aperti, 0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).text, "Schema già esistente. Sovrascriverlo?");
    EXPECT_EQ(prompter.messages().at(0).defaultButton, MessageButton::Cancel);

    // OK empties it and opens it; the submenu lists it.
    prompter.answerText(QStringLiteral("villetta"));
    prompter.answerMessage(ModalResult::Ok);
    QString titolo;
    ModalRunner::setHandler([&](QDialog &d) { titolo = d.windowTitle(); });
    form->btnCreaNuovoSchemaSuperficiClick();
    // "villetta" finds Villetta.CDS in spite of the case. The title shows the name in capitals,
    // but the file keeps its spelling, and the submenu has one entry for it, not two.
    EXPECT_EQ(titolo, "Schema calcolo superfici [VILLETTA.CDS]");
    ClientDataSet riletto;
    riletto.loadFromFile(schema);
    EXPECT_TRUE(riletto.isEmpty());
    EXPECT_EQ(Voci(form->dxBarSubItemMODIFICASCHEMISUPERFICI), QStringList({"Villetta", "-", "Crea nuovo schema ..."}));
}

// The first member labels the case in the test output, the second is the text typed as the
// scheme's name.
struct CasoNomeSchema {
    const char *name;
    const char *nome;
};
VALTOR_PRINT_CASE_NAME(CasoNomeSchema)

class NomiSchemaRifiutati : public MenuCartelle, public ::testing::WithParamInterface<CasoNomeSchema> { };

TEST_P(NomiSchemaRifiutati, NessunFileFuoriDallaCartella)
{
    int aperti = 0;
    ModalRunner::setHandler([&](QDialog &) { ++aperti; });
    prompter.answerText(QString::fromUtf8(GetParam().nome));
    form->btnCreaNuovoSchemaSuperficiClick();
    EXPECT_EQ(aperti, 0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).kind, MessageKind::Error);
    // From SCHEMISUPERFICI the name "../x" leads to Sistema/x.CDS, so a file that escaped the
    // folder would appear here. The name ".x" would give a hidden file, which is why the listing
    // below asks for hidden ones too.
    EXPECT_FALSE(QFile::exists(sistema(QStringLiteral("x.CDS"))));
    EXPECT_FALSE(QFile::exists(sistema(QStringLiteral("SCHEMISUPERFICI/.x.CDS"))));
    EXPECT_EQ(
        QDir(sistema(QStringLiteral("SCHEMISUPERFICI"))).entryList(QDir::Files | QDir::Hidden), QStringList({"EMPTY"}));
}

// Four names that are more than a plain file name: one climbs a folder, one enters a subfolder,
// one is hidden and one ends in a control character.
INSTANTIATE_TEST_SUITE_P(Schemi, NomiSchemaRifiutati,
    ::testing::Values(CasoNomeSchema {"risalita", "../x"}, CasoNomeSchema {"barra", "a/x"},
        CasoNomeSchema {"nascosto", ".x"}, CasoNomeSchema {"controllo", "x\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MenuCartelle, ComuniRicercaRigheSoppresseEScrittura)
{
    ClientDataSet &comuni = form->tabelleRicerca().ClientDataSetCOMUNI;
    // Runs while ApriTabellaComuni has its dialog open. The cast is unchecked and holds because
    // this command opens a TTabellaComuniForm.
    ModalRunner::setHandler([&](QDialog &d) {
        auto &f = static_cast<TTabellaComuniForm &>(d);
        f.edtRicerca->setText(QString());
        f.edtRicerca->insert(QStringLiteral("ab"));
        EXPECT_EQ(f.edtRicerca->text(), "AB");
        EXPECT_TRUE(comuni.fieldByName(QStringLiteral("COMUNE")).asString().startsWith("AB"));
        const QString trovato = comuni.fieldByName(QStringLiteral("COMUNE")).asString();
        // No municipality begins with the longer text, so the table must stay on the record found
        // for "AB".
        f.edtRicerca->insert(QStringLiteral("zzz"));
        EXPECT_EQ(comuni.fieldByName(QStringLiteral("COMUNE")).asString(), trovato);
        // A suppressed municipality stays, in silver.
        ASSERT_TRUE(comuni.locate(QStringLiteral("SOPPRESSO"), {true}));
        // recNo counts from 1 and the rows of the grid model from 0.
        const int riga = comuni.recNo() - 1;
        EXPECT_EQ(f.modelloGriglia->index(riga, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
        prompter.answerMessage(ModalResult::Ok);
        f.AppendiClick();
        EXPECT_EQ(prompter.messages().last().text, "Inserire un nuovo comune?");
        f.btnChiudi->click();
    });
    // Taken before the dialog runs, since the handler appends its record only inside the next
    // call.
    const int prima = comuni.recordCount();
    ApriTabellaComuni(form->ambienteArchivi(), comuni);
    ClientDataSet riletto;
    riletto.loadFromFile(sistema(fCOMUNI));
    // Both counts must grow by one: the new record is in the file as well as in the table in
    // memory.
    EXPECT_EQ(riletto.recordCount(), prima + 1);
    EXPECT_EQ(comuni.recordCount(), prima + 1);
}

TEST_F(MenuCartelle, QualitaTerreniAppesaEScrittaAllaChiusura)
{
    ModalRunner::setHandler([&](QDialog &d) {
        auto &f = static_cast<TTabellaQualitaTerreniForm &>(d);
        f.AppendiClick();
        f.btnChiudi->click();
    });
    // The action is looked up by its object name and triggered, so the way from the menu to the
    // table is tested too.
    for (QAction *a : form->dxBarSubItemTABELLESISTEMA->actions()) {
        if (a->objectName() == QLatin1String("btnTabellaQualitaTerreni"))
            a->trigger();
    }
    ClientDataSet riletto;
    riletto.loadFromFile(sistema(fQUALITATERRENI));
    bool trovato = false;
    // The place of the new record in the file is not assumed, so every record is read.
    for (riletto.first(); !riletto.eof(); riletto.next())
        trovato |= riletto.fieldByName(QStringLiteral("DESCRIZIONE")).asString() == QLatin1String("Nuovo record ...");
    EXPECT_TRUE(trovato);
}

} // namespace

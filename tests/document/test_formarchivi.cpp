/*
 * Tests the archive editors end to end: a dialog is opened through its public function, driven
 * from inside the modal run, and judged by the archive file, the document's tables or the returned
 * text. The fixture copies the shipped archives into a temporary system folder, so a test can
 * rewrite them without touching the originals. A Guida has to be in place before the opening
 * function is called, since that call runs the dialog and comes back when it has closed. Where the
 * servitù and vincoli editors are given a document they pick rows into it; given null they edit
 * the archive itself.
 */
#include "common/configurazione.h"
#include "document/formarchivi.h"
#include "finestraprincipalefinta.h"
#include "platform/core/shellopener.h"
#include "platform/dbui/datasettablemodel.h"
#include "store/archivisistema.h"
#include "store/cartellelavoro.h"
#include "store/creatabelle.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Stands in as the current ShellOpener for its lifetime, so a printed file is recorded instead of
// being launched on the desktop. The destructor sets the current opener to null and does not bring
// back an earlier one, so two of these must not overlap.
class AperturaRegistrata : public ShellOpener {
public:
    AperturaRegistrata() { ShellOpener::setCurrent(this); }
    ~AperturaRegistrata() override { ShellOpener::setCurrent(nullptr); }
    bool open(const QString &file) override
    {
        // True tells the caller that the file was opened, so printing carries on as it would with
        // a working viewer.
        aperti << file;
        return true;
    }
    QStringList aperti;
};

// Drives the shown editor of type F with the handler given; the runner cancels a form left open.
template <typename F> class Guida {
public:
    explicit Guida(std::function<void(F &)> azione)
    {
        // The previous handler is kept and put back by the destructor, so Guida objects in nested
        // or successive scopes must end in reverse order of creation. The action is captured by
        // value and so outlives the constructor's argument.
        m_precedente = ModalRunner::setHandler([azione](QDialog &d) {
            auto *form = qobject_cast<F *>(&d);
            // A fatal assertion returns from this lambda alone: with a form of the wrong type the
            // action is skipped, the failure is recorded and the test itself goes on.
            // Guida<QDialog> accepts any dialog, which the tests that count openings rely on.
            ASSERT_NE(form, nullptr);
            azione(*form);
        });
    }
    ~Guida() { ModalRunner::setHandler(m_precedente); }

private:
    ModalRunner::Handler m_precedente;
};

// Walks the dataset from first to last and leaves its cursor at the end, so a caller that needs a
// particular row must position again. Rows outside an active filter or range are not visited.
QVariantList Colonna(ClientDataSet &ds, const char *campo)
{
    QVariantList valori;
    for (ds.first(); !ds.eof(); ds.next())
        valori << ds.fieldByName(QLatin1String(campo)).value();
    return valori;
}

// Loads the file into a dataset of its own, so the values are those saved on disk and not those an
// editor still holds in memory.
QVariantList ColonnaFile(const QString &file, const char *campo)
{
    ClientDataSet ds;
    ds.loadFromFile(file);
    return Colonna(ds, campo);
}

// A copy of the shipped archives to write into, and a document window on a new working folder.
class Archivi : public ::testing::Test {
protected:
    Archivi()
    {
        // Set before the copies below, because sys() builds its destinations from this path.
        config.cSystemPath = temp.filePath(QStringLiteral("sistema"));
        config.cTempPath = temp.filePath(QStringLiteral("tmp"));
        QDir().mkpath(config.cSystemPath + QStringLiteral("/SCHEMISUPERFICI"));
        QDir().mkpath(config.cTempPath);
        const QString shipped = QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema/");
        for (const QString &f : {fSERVITU, fALTRADOCUMENTAZIONE, fVINCOLI, fCRITERISUPERFICI, fPROFESSIONISTI, fGIUDICI,
                 fQUESITOCTU, fMETODOSTIMA, fDOCUMENTAZIONEOCCORRENTE, fZONEURBANISTICHE, fINTESTAZIONE})
            QFile::copy(shipped + f, sys(f));
        QFile::copy(shipped + QStringLiteral("SCHEMISUPERFICI/EMPTY"), sys(QStringLiteral("SCHEMISUPERFICI/EMPTY")));
        // QFile::copy carries the source's permissions over, so archives shipped read-only would
        // stay unwritable; owner read and write are set for the tests that save.
        for (const QString &f : QDir(config.cSystemPath).entryList(QDir::Files))
            QFile(sys(f)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ambiente.configurazione = &config;
        // The main window has a configuration of its own, with the root of the temporary folder as
        // its temp path, so a test can tell it from the fixture's config.
        principale.config.cTempPath = temp.path();
    }
    // Runs before the members are destroyed, so the window goes while the main window it was built
    // on and its working folder still exist.
    ~Archivi() override { delete finestra; }
    QString sys(const QString &f) const { return config.cSystemPath + QLatin1Char('/') + f; }
    // Builds the document window on first use and returns the same one afterwards, so tests that
    // edit an archive do without it. The order matters: the working folder is created, its tables
    // are made in it, and then the document is initialised.
    TPraticaForm &documento()
    {
        if (!finestra) {
            finestra = new TPraticaForm(principale);
            finestra->documento().cArchivioPath = CreaCartellaLavoro(temp.path());
            finestra->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
            CreaTabelleDocumento(finestra->documento().cArchivioPath, 1, principale.config);
            finestra->InizializzaDocumento();
        }
        return *finestra;
    }
    // Goes through documento(), so calling it also builds the window if there is none yet.
    qint64 immobile() { return IdImmobileFocalizzato(documento()); }

    TempFolder temp;
    Configurazione config;
    AmbienteArchivi ambiente;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    // Owned by the fixture; null until documento() is first called, and deleting null is harmless.
    TPraticaForm *finestra = nullptr;
};

// Rows 3, 0 and 2 are ticked, and the document must receive the texts 0, 2 and 3: the order comes
// from the archive and not from the clicks.
TEST_F(Archivi, ServituScelteInOrdineDelArchivioAppeseAllImmobileFocalizzato)
{
    TPraticaForm &f = documento();
    // Without a real id, the IDIMMOBILE comparison at the end could pass on rows that belong to no
    // property.
    ASSERT_GT(immobile(), 0);
    // The environment derived from a document window must use the main window's configuration, not
    // the fixture's.
    EXPECT_EQ(AmbienteArchiviPratica(f).configurazione, &principale.config);
    // Read from the file by position, so the expected texts follow the shipped archive and are not
    // repeated here.
    const QVariantList testi = ColonnaFile(sys(fSERVITU), "DESCRIZIONE");
    {
        Guida<TTabellaServituForm> g([](TTabellaServituForm &form) {
            EXPECT_EQ(form.btnChiudi->text(), "Annulla");
            EXPECT_TRUE(form.btnOK->isVisible());
            EXPECT_FALSE(form.pannelloDettaglio->isVisible());
            // In Fatal mode the tester aborts the run as soon as a model signal or index breaks
            // Qt's rules, so it also watches the ticks set below.
            QAbstractItemModelTester tester(form.modelloGriglia, QAbstractItemModelTester::FailureReportingMode::Fatal);
            // Ticked out of order: they arrive in the archive's order.
            for (int r : {3, 0, 2})
                form.modelloGriglia->setData(form.modelloGriglia->index(r, 0), Qt::Checked, Qt::CheckStateRole);
            form.btnOK->click();
        });
        MostraTabellaServitu(ambiente, &f);
    }
    ClientDataSet &servitu = f.documento().ClientDataSetSERVITU;
    EXPECT_EQ(Colonna(servitu, "DESCRIZIONE"), QVariantList({testi.at(0), testi.at(2), testi.at(3)}));
    // The new rows are numbered by their own id, which keeps ORDINE unique and in the order of
    // insertion.
    EXPECT_EQ(Colonna(servitu, "ORDINE"), Colonna(servitu, "IDUNICO"));
    EXPECT_EQ(Colonna(servitu, "TIPOLOGIA"), QVariantList({"Esistente", "Esistente", "Esistente"}));
    EXPECT_EQ(Colonna(servitu, "IDIMMOBILE"), QVariantList({immobile(), immobile(), immobile()}));
    // The ticks belong to one picking session: had they been saved, the next opening would start
    // with rows already chosen.
    EXPECT_FALSE(ColonnaFile(sys(fSERVITU), "SELEZIONATO").contains(true));
}

TEST_F(Archivi, ServituModificataSiPerdeConAnnullaESiTieneConOk)
{
    // Builds a handler that makes the same changes twice over and differs only in the button that
    // closes the form, so the two runs can be compared.
    auto modifica = [](bool lOk) {
        return [lOk](TTabellaServituForm &form) {
            EXPECT_EQ(form.btnChiudi->text(), "Chiudi");
            // OK is hidden in this mode, but QAbstractButton::click() works on a hidden button as
            // long as it is enabled, so the handler can still press it.
            EXPECT_FALSE(form.btnOK->isVisible());
            form.tabella().first();
            form.tabella().edit();
            form.tabella().fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Modificata"));
            // The edit above has not been posted. The test counts on the append to keep it, which
            // dopo.first() confirms at the end.
            form.AppendiClick();
            (lOk ? form.btnOK : form.btnChiudi)->click();
        };
    };
    const QVariantList prima = ColonnaFile(sys(fSERVITU), "DESCRIZIONE");
    {
        Guida<TTabellaServituForm> g(modifica(false));
        MostraTabellaServitu(ambiente, nullptr);
    }
    // Closing this editor with its Chiudi button discards both the changed text and the appended
    // row, unlike the vincoli editor, which saves on the same button.
    EXPECT_EQ(ColonnaFile(sys(fSERVITU), "DESCRIZIONE"), prima);
    {
        Guida<TTabellaServituForm> g(modifica(true));
        MostraTabellaServitu(ambiente, nullptr);
    }
    const QVariantList dopo = ColonnaFile(sys(fSERVITU), "DESCRIZIONE");
    // The run closed with OK adds one row; a second extra row would mean that the discarded run
    // had left its own behind. Being fatal, the check also keeps first() and last() off an empty
    // list.
    ASSERT_EQ(dopo.size(), prima.size() + 1);
    EXPECT_EQ(dopo.first(), "Modificata");
    EXPECT_EQ(dopo.last(), "Nuova servitù...");
}

TEST_F(Archivi, EliminaServituChiedeOkAnnullaESuTabellaVuotaNulla)
{
    Guida<TTabellaServituForm> g([this](TTabellaServituForm &form) {
        const int n = form.tabella().recordCount();
        // Queued before the click, because the question is asked and answered while EliminaClick
        // runs.
        prompter.answerMessage(ModalResult::Cancel);
        form.EliminaClick();
        EXPECT_EQ(form.tabella().recordCount(), n);
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().at(0).text, "Eliminare la servitù selezionata?");
        form.tabella().emptyDataSet();
        form.EliminaClick();
        // Still one message: on an empty table the deletion stops before asking, so no second
        // answer has to be queued.
        EXPECT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(form.lblNessunRecord->isVisible());
    });
    MostraTabellaServitu(ambiente, nullptr);
}

TEST_F(Archivi, AltraDocumentazioneInGrigliaEScelta)
{
    TPraticaForm &f = documento();
    Guida<TTabellaAltraDocumentazioneForm> g([](TTabellaAltraDocumentazioneForm &form) {
        QAbstractItemModelTester tester(form.modelloGriglia, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The cell joins two fields: the title in square brackets, a line break, then the note.
        // The document receives them separately, as the DESCRIZIONE and NOTE checks below show.
        const QString testo = form.modelloGriglia->index(0, 1).data().toString();
        EXPECT_TRUE(testo.startsWith("[REGOLAMENTO DI CONDOMINIO]\r\n")) << testo.toStdString();
        form.modelloGriglia->setSpunta(1, true);
        form.btnOK->click();
    });
    MostraTabellaAltraDocumentazione(ambiente, &f);
    ClientDataSet &altro = f.documento().ClientDataSetALTRO;
    EXPECT_EQ(Colonna(altro, "DESCRIZIONE"), QVariantList({"Attestato di prestazione energetica"}));
    EXPECT_EQ(Colonna(altro, "NOTE"), QVariantList({"Attestato in corso di validità redatto da tecnico abilitato."}));
}

TEST_F(Archivi, VincoliSceltiConDoppioClicENessunaSceltaNonAggiungeNulla)
{
    TPraticaForm &f = documento();
    {
        // OK with no row ticked must not fall back on the row under the cursor.
        Guida<TTabellaVincoliForm> g([](TTabellaVincoliForm &form) { form.btnOK->click(); });
        ApriTabellaVincoli(ambiente, &f);
    }
    ClientDataSet &vincoli = f.documento().ClientDataSetVINCOLI;
    EXPECT_TRUE(vincoli.isEmpty());
    {
        Guida<TTabellaVincoliForm> g([](TTabellaVincoliForm &form) {
            // In this mode a double-click toggles the tick and leaves the form open. Rows 4 and 1
            // end up ticked, while row 2 is ticked and cleared again, so two rows are added, row 1
            // before row 4.
            form.DoppioClickGriglia(4);
            form.DoppioClickGriglia(1);
            form.DoppioClickGriglia(2);
            form.DoppioClickGriglia(2);
            form.tabella().last();
            form.tabella().edit();
            // Left unposted on purpose of the check below: pressing OK takes the ticked rows, and
            // this text must not reach the archive file.
            form.tabella().fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("non scritta"));
            form.btnOK->click();
        });
        ApriTabellaVincoli(ambiente, &f);
    }
    EXPECT_EQ(Colonna(vincoli, "DESCRIZIONE"), QVariantList({"Vincolo storico-artistico", "Vincolo cimiteriale"}));
    EXPECT_EQ(Colonna(vincoli, "STAMPASCHEDAIMMOBILE"), QVariantList({true, true}));
    // In pick mode the archive is never written.
    EXPECT_FALSE(ColonnaFile(sys(fVINCOLI), "NOTE").contains("non scritta"));
}

TEST_F(Archivi, VincoliInModificaScrittiAllaChiusura)
{
    Guida<TTabellaVincoliForm> g([this](TTabellaVincoliForm &form) {
        // With no document there is nothing to pick, so the first column, which holds the ticks,
        // is hidden.
        EXPECT_TRUE(form.cxGrid1DBTableView1->isColumnHidden(0));
        form.AppendiClick();
        // The append asks nothing, so this answer is used by the deletion. The message must offer
        // No as its default, so that a hasty Enter keeps the row.
        prompter.answerMessage(ModalResult::Yes);
        form.tabella().first();
        form.EliminaClick();
        EXPECT_EQ(prompter.messages().at(0).text, "Eliminare il vincolo selezionato?");
        EXPECT_EQ(prompter.messages().at(0).defaultButton, MessageButton::No);
        // Closing is enough to save here, as the file read after the call shows.
        form.btnChiudi->click();
    });
    ApriTabellaVincoli(ambiente, nullptr);
    const QVariantList d = ColonnaFile(sys(fVINCOLI), "DESCRIZIONE");
    // One row appended and one deleted leave the archive at five. The old second row is now first,
    // and the new one stands last with an empty description.
    ASSERT_EQ(d.size(), 5);
    EXPECT_EQ(d.first(), "Vincolo storico-artistico");
    EXPECT_EQ(d.last().toString(), "");
}

TEST_F(Archivi, SchemaModificatoScriveLoSchemaENonICriteri)
{
    const QString schema = sys(QStringLiteral("SCHEMISUPERFICI/Villetta.CDS"));
    // The scheme starts as a copy of the empty one, so the row appended by the handler is the only
    // one expected in it.
    QFile::copy(sys(QStringLiteral("SCHEMISUPERFICI/EMPTY")), schema);
    // Kept as raw bytes: even rewriting the general criteria with the same rows could show up as a
    // difference.
    const QByteArray criteri = temp.read(QStringLiteral("sistema/") + fCRITERISUPERFICI);
    Guida<TTabellaCriteriSuperficiForm> g([](TTabellaCriteriSuperficiForm &form) {
        // The title shows the file name in capitals, Villetta.CDS becoming VILLETTA.CDS, while the
        // file on disk keeps its own name.
        EXPECT_EQ(form.windowTitle(), "Schema calcolo superfici [VILLETTA.CDS]");
        EXPECT_TRUE(form.cxGrid1DBTableView1->isColumnHidden(2));
        form.AppendiClick();
        // The edit is not posted before closing, so the form has to post it itself for "Portico"
        // to reach the file.
        form.tabella().edit();
        form.tabella().fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Portico"));
        form.btnChiudi->click();
    });
    MostraCriteriSuperfici(ambiente, nullptr, false, schema);
    EXPECT_EQ(ColonnaFile(schema, "DESCRIZIONE"), QVariantList({"Portico"}));
    EXPECT_EQ(temp.read(QStringLiteral("sistema/") + fCRITERISUPERFICI), criteri);
}

// Covers both ways of picking criteria: several ticked rows that become new surfaces of the
// document, and a single row that fills the current record of another table.
TEST_F(Archivi, CriteriSceltiInPiuRigheDiSuperficieEInUnaSola)
{
    TPraticaForm &f = documento();
    {
        Guida<TTabellaCriteriSuperficiForm> g([](TTabellaCriteriSuperficiForm &form) {
            EXPECT_FALSE(form.cxGrid1DBTableView1->isColumnHidden(0));
            EXPECT_EQ(form.modelloGriglia->index(1, 3).data().toString(), "30,00%");
            EXPECT_EQ(form.modelloGriglia->index(1, 4).data().toString(), "Dal 25,00% al 35,00%");
            EXPECT_FALSE(form.modelloGriglia->flags(form.modelloGriglia->index(1, 1)) & Qt::ItemIsEditable);
            form.DoppioClickGriglia(1);
            form.DoppioClickGriglia(6);
            form.btnOK->click();
        });
        MostraCriteriSuperfici(ambiente, &f, true, QString());
    }
    ClientDataSet &superfici = f.documento().ClientDataSetSUPERFICI;
    // Lifts any range set on the table, so that Colonna reads its whole content.
    superfici.cancelRange();
    EXPECT_EQ(
        Colonna(superfici, "DESCRIZIONE"), QVariantList({"Balconi e terrazzi scoperti", "Giardino di pertinenza"}));
    // The first criterion has both bounds; the second has just an upper one, so its text starts at
    // "al".
    EXPECT_EQ(Colonna(superfici, "NOTECOEFFICIENTE"), QVariantList({"Dal 25,00% al 35,00%", "al 15,00%"}));

    ClientDataSet calcolatore;
    calcolatore.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 100);
    calcolatore.addField(QStringLiteral("COEFFICIENTE"), ftBCD, 2);
    calcolatore.createDataSet();
    // A blank row is posted for the editor to fill. The check below still finds one row, so the
    // choice is written into the current record and not appended.
    calcolatore.append();
    calcolatore.post();
    {
        Guida<TTabellaCriteriSuperficiForm> g([](TTabellaCriteriSuperficiForm &form) {
            EXPECT_TRUE(form.cxGrid1DBTableView1->isColumnHidden(0));
            // setRecNo counts from one and the grid from zero, so record 6 and row 5 are the same
            // criterion.
            form.tabella().setRecNo(6);
            // With single choice the double-click takes the row and closes the form, so OK is not
            // pressed here.
            form.DoppioClickGriglia(5);
        });
        MostraCriteriSuperficiDataset(ambiente, calcolatore, false, QString());
    }
    EXPECT_EQ(Colonna(calcolatore, "DESCRIZIONE"), QVariantList({"Box auto"}));
    EXPECT_EQ(Colonna(calcolatore, "COEFFICIENTE").at(0).toDouble(), 50);
}

// What the user appends can be edited at once, also in an archive that was empty.
TEST_F(Archivi, UnProfessionistaAppesoSiModificaSubito)
{
    Guida<TTabellaProfessionistiForm> g([&](TTabellaProfessionistiForm &form) {
        form.show();
        // The archive opens with a row seeded from the letterhead, so it is emptied by hand to
        // reach the case under test.
        while (!form.tabella().isEmpty())
            form.tabella().remove();
        // Lets the form react to the empty table first; the append then has to bring the fields
        // back to life.
        QApplication::processEvents();
        form.btnAppendi->trigger();
        QApplication::processEvents();
        EXPECT_EQ(form.tabella().fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), "Nuovo soggetto");
        auto *nome = form.findChild<QWidget *>(QStringLiteral("cxDBNOME"));
        ASSERT_NE(nome, nullptr);
        EXPECT_TRUE(nome->isEnabled());
        // isVisibleTo() looks at the field and its parents up to the form, so a detail pane left
        // hidden would be caught too.
        EXPECT_TRUE(nome->isVisibleTo(&form));
        form.btnChiudi->click();
    });
    ApriTabellaProfessionisti(ambiente, nullptr, true);
}

// The list shows surname and first name; the surname's box shows the surname alone, which is what it edits,
// and a new row's placeholder is selected so that typing replaces it.
TEST_F(Archivi, IlCognomeMostraIlCampoCheModifica)
{
    Guida<TTabellaProfessionistiForm> g([&](TTabellaProfessionistiForm &form) {
        form.show();
        form.btnAppendi->trigger();
        QApplication::processEvents();
        form.tabella().edit();
        form.tabella().fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(QStringLiteral("Verdi"));
        form.tabella().fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Paolo"));
        form.tabella().post();
        // The box and the list are read after pending events have run, since part of their refresh
        // may be queued.
        QApplication::processEvents();
        auto *cognome = form.findChild<QLineEdit *>(QStringLiteral("cxDBCOGNOME-RAGSOC"));
        ASSERT_NE(cognome, nullptr);
        EXPECT_EQ(cognome->text(), QStringLiteral("Verdi"));
        const QModelIndex riga = form.cxGrid1DBTableView1->currentIndex();
        // The joined name is in the model's last column, so its index is computed from the column
        // count.
        EXPECT_EQ(riga.siblingAtColumn(form.cxGrid1DBTableView1->model()->columnCount() - 1).data().toString(),
            QStringLiteral("Verdi Paolo"));
        form.btnAppendi->trigger();
        QApplication::processEvents();
        EXPECT_EQ(cognome->selectedText(), QStringLiteral("Nuovo soggetto"));
        form.btnChiudi->click();
    });
    ApriTabellaProfessionisti(ambiente, nullptr, true);
}

TEST_F(Archivi, ProfessionistaAppesoInModificaEScelto)
{
    // A real image file is needed, because the editor loads it and shows it in imgFirma. Its path
    // is given as the answer to the file question.
    QString firma = temp.filePath(QStringLiteral("firma.png"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(firma);
    {
        Guida<TTabellaProfessionistiForm> g([&](TTabellaProfessionistiForm &form) {
            // aperto() gives the editor now running, and must be null again once the call returns,
            // or later callers would reach a destroyed form.
            EXPECT_EQ(TTabellaProfessionistiForm::aperto(), &form);
            // Seeded from the letterhead on the empty archive.
            EXPECT_EQ(form.tabella().recordCount(), 1);
            form.AppendiClick();
            form.tabella().edit();
            form.tabella().fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("MARIO"));
            form.tabella().post();
            prompter.answerText(firma);
            form.InserisciImmagineClick();
            EXPECT_FALSE(form.tabella().fieldByName(QStringLiteral("FIRMA")).isNull());
            EXPECT_FALSE(form.imgFirma->pixmap().isNull());
            form.btnChiudi->click();
        });
        ApriTabellaProfessionisti(ambiente, nullptr, true);
    }
    EXPECT_EQ(TTabellaProfessionistiForm::aperto(), nullptr);
    const QVariantList nomi = ColonnaFile(sys(fPROFESSIONISTI), "NOME");
    // One seeded row plus one appended. The seeded one has no first name, which is how the two are
    // told apart.
    ASSERT_EQ(nomi.size(), 2);
    EXPECT_EQ(nomi.at(0).toString(), "");
    EXPECT_EQ(nomi.at(1).toString(), "MARIO");

    TPraticaForm &f = documento();
    {
        Guida<TTabellaProfessionistiForm> g([](TTabellaProfessionistiForm &form) {
            EXPECT_EQ(form.btnChiudi->text(), "Annulla");
            // The appended professional is the last row; OK takes the row under the cursor, with
            // its signature.
            form.tabella().last();
            form.btnOK->click();
        });
        ApriTabellaProfessionisti(ambiente, &f, true);
    }
    ClientDataSet &professionista = f.documento().ClientDataSetPROFESSIONISTA;
    EXPECT_EQ(professionista.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), "Nuovo soggetto");
    EXPECT_EQ(professionista.fieldByName(QStringLiteral("NOME")).asString(), "MARIO");
    EXPECT_FALSE(professionista.fieldByName(QStringLiteral("FIRMA")).isNull());
}

TEST_F(Archivi, EliminaFirmaChiedeSiNoSoloConUnImmagine)
{
    Guida<TTabellaProfessionistiForm> g([this](TTabellaProfessionistiForm &form) {
        // With no signature stored there is nothing to confirm, so no question may appear.
        form.EliminaImmagineClick();
        EXPECT_TRUE(prompter.messages().isEmpty());
        form.tabella().edit();
        // One byte will do: what counts here is that the field is not null, not that it holds a
        // readable image.
        form.tabella().fieldByName(QStringLiteral("FIRMA")).setAsBytes(QByteArray("x"));
        form.tabella().post();
        prompter.answerMessage(ModalResult::Yes);
        form.EliminaImmagineClick();
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().at(0).text, "Eliminare l'immagine associata alla firma?");
        EXPECT_TRUE(form.tabella().fieldByName(QStringLiteral("FIRMA")).isNull());
    });
    ApriTabellaProfessionisti(ambiente, nullptr, true);
}

TEST_F(Archivi, LoStessoGiudiceSceltoDueVolteDaDueSoggetti)
{
    {
        Guida<TTabellaGiudiciForm> g([](TTabellaGiudiciForm &form) {
            form.AppendiClick();
            form.btnChiudi->click();
        });
        ApriTabellaGiudici(ambiente, nullptr);
    }
    // A single value in the list means that the shipped archive had no judges; row 0 is therefore
    // the one just added.
    EXPECT_EQ(ColonnaFile(sys(fGIUDICI), "TIPOSOGGETTOESECUZIONE"), QVariantList({1}));
    TPraticaForm &f = documento();
    ClientDataSet &soggetti = f.documento().ClientDataSetSOGGETTI;
    const int prima = soggetti.recordCount();
    // The same row is picked twice, and each double-click closes its dialog. Both picks must add a
    // subject, since a judge already present is no reason to skip.
    for (int i = 0; i < 2; ++i) {
        Guida<TTabellaGiudiciForm> g([](TTabellaGiudiciForm &form) { form.DoppioClickGriglia(0); });
        ApriTabellaGiudici(ambiente, &f);
    }
    EXPECT_EQ(soggetti.recordCount(), prima + 2);
}

TEST_F(Archivi, QuesitoDiDefaultScelto)
{
    const QVariantList testi = ColonnaFile(sys(fQUESITOCTU), "QUESITO");
    // No Guida is installed for this call: when asked for the default, the function returns its
    // text without a dialog to drive.
    EXPECT_EQ(ApriTabellaQuesitoCTU(ambiente, false, true), testi.at(0).toString());
    {
        Guida<TTabellaQuesitoCTUForm> g([](TTabellaQuesitoCTUForm &form) {
            EXPECT_FALSE(form.chkDefault->isVisible());
            form.tabella().last();
            form.btnOK->click();
        });
        EXPECT_EQ(ApriTabellaQuesitoCTU(ambiente, false, false), testi.at(1).toString());
    }
    {
        Guida<TTabellaQuesitoCTUForm> g([](TTabellaQuesitoCTUForm &form) { form.btnChiudi->click(); });
        // Cancelling returns an empty text, which callers can tell from a chosen question.
        EXPECT_EQ(ApriTabellaQuesitoCTU(ambiente, false, false), "");
    }
    {
        Guida<TTabellaQuesitoCTUForm> g([](TTabellaQuesitoCTUForm &form) {
            form.tabella().last();
            form.chkDefault->click();
            // Commits the tick on the second question. The first must lose its own, so the file
            // ends with false, true and a single default.
            form.tabella().post();
            form.btnChiudi->click();
        });
        EXPECT_EQ(ApriTabellaQuesitoCTU(ambiente, true, false), "");
    }
    EXPECT_EQ(ColonnaFile(sys(fQUESITOCTU), "DEFAULT"), QVariantList({false, true}));
}

TEST_F(Archivi, MetodiDellaPraticaSpuntatiETestiUnitiDaUnACapo)
{
    TPraticaForm &f = documento();
    ClientDataSet &dati = f.documento().ClientDataSetDATI;
    dati.edit();
    // METODOLOGIA is a bit mask: 1 | 8 is 9, bits 0 and 3, which ticks the methods with ids 1 and
    // 4. Their texts, at positions 0 and 3, are then returned joined by a line break.
    dati.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(1 | 8);
    dati.post();
    const QVariantList testi = ColonnaFile(sys(fMETODOSTIMA), "DESCRIZIONE");
    {
        Guida<TTabellaMetodoStimaForm> g([](TTabellaMetodoStimaForm &form) {
            EXPECT_EQ(form.modelloGriglia->idSpuntati(), QList<qint64>({1, 4}));
            EXPECT_FALSE(form.pannelloDettaglio->isEnabled());
            form.btnOK->click();
        });
        EXPECT_EQ(ApriTabellaMetodoStima(ambiente, &f, 0),
            testi.at(0).toString() + QStringLiteral("\r\n") + testi.at(3).toString());
    }
    {
        Guida<TTabellaMetodoStimaForm> g([](TTabellaMetodoStimaForm &form) {
            // Here the 3 passed in is an id and not a mask; read as a mask it would tick 1 and 2.
            EXPECT_EQ(form.modelloGriglia->idSpuntati(), QList<qint64>({3}));
            form.DoppioClickGriglia(0);
            form.DoppioClickGriglia(1);
            // The first two methods exclude each other: after a double-click on both, the later
            // one stays ticked beside 3.
            EXPECT_EQ(form.modelloGriglia->idSpuntati(), QList<qint64>({2, 3}));
            form.btnChiudi->click();
        });
        EXPECT_EQ(ApriTabellaMetodoStima(ambiente, nullptr, 3), "");
    }
}

TEST_F(Archivi, DocumentazioneOccorrenteModificataEStampata)
{
    AperturaRegistrata apertura;
    Guida<TTabellaDocumentazioneOccorrenteForm> g([&](TTabellaDocumentazioneOccorrenteForm &form) {
        form.tabella().first();
        form.SpostaClick(true); // the first row stays first
        // Moving down exchanges the ORDINE values of the first two rows, while the rows keep their
        // place in the file; hence 2 and then 1 below.
        form.SpostaClick(false);
        form.AppendiClick();
        form.btnStampa->click();
        form.btnChiudi->click();
    });
    ApriTabellaDocumentazioneOccorrente(ambiente, nullptr);
    const QVariantList d = ColonnaFile(sys(fDOCUMENTAZIONEOCCORRENTE), "ORDINE");
    ASSERT_EQ(d.size(), 9);
    EXPECT_EQ(d.at(0), 2);
    EXPECT_EQ(d.at(1), 1);
    ASSERT_EQ(apertura.aperti.size(), 1);
    EXPECT_EQ(apertura.aperti.at(0), config.cTempPath + QStringLiteral("/DOCUMENTAZIONE OCCORENTE.PDF"));
    EXPECT_TRUE(QFile::exists(apertura.aperti.at(0)));
}

TEST_F(Archivi, DocumentazioneOccorrenteDaPraticaStampataSenzaMostrareNulla)
{
    AperturaRegistrata apertura;
    TPraticaForm &f = documento();
    const QByteArray prima = temp.read(QStringLiteral("sistema/") + fDOCUMENTAZIONEOCCORRENTE);
    int mostrati = 0;
    // Counts any dialog at all; with a document the list must go straight to print, leaving the
    // archive's bytes as they were.
    Guida<QDialog> g([&](QDialog &) { ++mostrati; });
    ApriTabellaDocumentazioneOccorrente(ambiente, &f);
    EXPECT_EQ(mostrati, 0);
    EXPECT_EQ(apertura.aperti.size(), 1);
    EXPECT_EQ(temp.read(QStringLiteral("sistema/") + fDOCUMENTAZIONEOCCORRENTE), prima);
}

TEST_F(Archivi, ZoneDiUnComuneInvisibiliDaUnAltro)
{
    {
        Guida<TTabellaZoneUrbanisticheForm> g([](TTabellaZoneUrbanisticheForm &form) {
            EXPECT_EQ(form.edtComune->text(), " ABETONE (PT)");
            EXPECT_TRUE(form.tabella().isEmpty());
            form.btnOK->click();
        });
        // The result is the zone's id, the sign § and its description. OK on a municipality
        // without zones gives id 0 and no description, which differs from the empty text of a
        // cancelled choice.
        EXPECT_EQ(SelezionaZonaUrbanistica(ambiente, 15, QStringLiteral("ABETONE (PT)"), -1), "0§");
    }
    {
        Guida<TTabellaZoneUrbanisticheForm> g([](TTabellaZoneUrbanisticheForm &form) {
            form.AppendiClick();
            form.btnChiudi->click();
        });
        EXPECT_EQ(SelezionaZonaUrbanistica(ambiente, 15, QStringLiteral("ABETONE (PT)"), -1), "");
    }
    {
        Guida<TTabellaZoneUrbanisticheForm> g([](TTabellaZoneUrbanisticheForm &form) {
            // Still empty: the zone appended in the previous run was dropped when that dialog was
            // cancelled.
            EXPECT_TRUE(form.tabella().isEmpty());
            form.AppendiClick();
            form.btnOK->click();
        });
        EXPECT_EQ(SelezionaZonaUrbanistica(ambiente, 15, QStringLiteral("ABETONE (PT)"), -1), "7§Nuova zona...");
    }
    Guida<TTabellaZoneUrbanisticheForm> g([](TTabellaZoneUrbanisticheForm &form) {
        EXPECT_EQ(form.tabella().recordCount(), 6);
        // The last argument is the id to start from: the cursor opens on zone 3, which is row 2 of
        // the grid. The six rows leave out the zone just added for the other municipality.
        EXPECT_EQ(form.tabella().fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
        form.DoppioClickGriglia(2);
    });
    EXPECT_EQ(SelezionaZonaUrbanistica(ambiente, 9835, QStringLiteral("ROMA (RM)"), 3), "3§Zona C - Espansione");
}

TEST_F(Archivi, ArchivioMancanteNonApreNulla)
{
    QFile::remove(sys(fVINCOLI));
    int mostrati = 0;
    Guida<QDialog> g([&](QDialog &) { ++mostrati; });
    // The archive is loaded before the form is run, so a missing file must surface as an exception
    // and not as an empty editor that could be saved.
    EXPECT_ANY_THROW(ApriTabellaVincoli(ambiente, nullptr));
    EXPECT_EQ(mostrati, 0);
}

// The editors offscreen; VALTOR_SHOTS names a folder to keep their pictures in, to look at them.
TEST_F(Archivi, AspettoDegliEditor)
{
    const QString cartella = qEnvironmentVariable("VALTOR_SHOTS");
    auto fotografa = [&](QDialog &form, const char *nome) {
        // grab() renders the form into a pixmap even offscreen, so the drawing code is exercised
        // whether or not a folder is set for the pictures.
        const QPixmap immagine = form.grab();
        EXPECT_FALSE(immagine.isNull()) << nome;
        if (!cartella.isEmpty())
            immagine.save(cartella + QStringLiteral("/archivi-%1.png").arg(QLatin1String(nome)));
    };
    {
        Guida<TTabellaCriteriSuperficiForm> g([&](TTabellaCriteriSuperficiForm &form) { fotografa(form, "criteri"); });
        MostraCriteriSuperfici(ambiente, nullptr, false, QString());
    }
    Guida<TTabellaProfessionistiForm> g([&](TTabellaProfessionistiForm &form) { fotografa(form, "professionisti"); });
    ApriTabellaProfessionisti(ambiente, nullptr, true);
}

} // namespace

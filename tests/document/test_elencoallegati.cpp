/*
 * Exercises attachments and photographs stored as plain files in a working folder, where the file
 * name carries the key of the table row it belongs to. Moving the dataset cursor therefore changes
 * what the list and the photo view show, and a drop is filed under the current row or under one
 * appended for it. Drops are simulated with rilascia() on files from a separate source folder,
 * questions are answered by a scripted prompter, and checks compare rows, shown names and folder
 * contents. The closing tests cover the picture menu and the cover picture viewer.
 */
#include "common/configurazione.h"
#include "document/elencoallegati.h"
#include "document/menuimmagine.h"
#include "importazionifinte.h"
#include "imports/importazioni.h"
#include "platform/core/shellopener.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records paths instead of launching programs. It installs itself as the current opener when built
// and clears that on destruction, so two must not be alive at once: the first to go would unhook
// the other.
class OpenerFinto : public ShellOpener {
public:
    OpenerFinto() { ShellOpener::setCurrent(this); }
    ~OpenerFinto() override { ShellOpener::setCurrent(nullptr); }
    bool open(const QString &cFile) override
    {
        aperti << cFile;
        return true;
    }
    QStringList aperti;
};

// A document object with its deeds, photo and property tables defined by hand, in a working folder.
class Allegati : public ::testing::Test {
protected:
    Configurazione config;
    ClientDataSet livelli;
    TempFolder lavoro;
    TempFolder sorgenti;
    ScriptedPrompter prompter;
    OpenerFinto opener;
    // Declared last, so it is destroyed first, while the configuration, dataset and folders it was
    // set up with still exist.
    std::unique_ptr<DocumentoPratica> documento;

    Allegati()
    {
        documento = std::make_unique<DocumentoPratica>(AmbientePratica {config, livelli});
        documento->cArchivioPath = lavoro.path();
        for (DocTable t : {DocTable::ATTI, DocTable::DOCFOTO, DocTable::IMMOBILI}) {
            defineFields(documento->tabella(t), layoutOf(t), TableLayout::Form::Loaded);
            documento->tabella(t).createDataSet();
        }
    }
    ClientDataSet &atti() { return documento->ClientDataSetATTI; }
    ClientDataSet &foto() { return documento->ClientDataSetDOCFOTO; }
    // Appends a row, leaves it current and returns its key. A non-zero nVediVoce makes it a mirror
    // of the row with that key.
    qint64 riga(ClientDataSet &t, qint64 nVediVoce = 0)
    {
        t.append();
        t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(1);
        // Looked up with findField() because this helper serves several tables and the field may
        // be absent from one of them.
        if (Field *vedi = t.findField(QStringLiteral("VEDIVOCE")))
            vedi->setAsInteger(nVediVoce);
        t.post();
        return t.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    // Writes to the source folder, so that the working folder holds nothing but what the drop
    // itself put there.
    QString jpeg(const QString &cNome, int w = 80, int h = 60)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::darkGreen);
        const QString cFile = sorgenti.filePath(cNome);
        EXPECT_TRUE(i.save(cFile, "JPG"));
        return cFile;
    }
};

// The attachment list of the deeds page, shown.
class ListaAllegati : public Allegati {
protected:
    // Must stay above the list, which is given its address: members are destroyed in reverse
    // order, so the list goes first.
    DataSource sorgente {&atti()};
    ElencoAllegati lista {*documento};

    ListaAllegati()
    {
        lista.resize(300, 200);
        lista.setSezione(&sorgente, QStringLiteral("$ATT$"));
        lista.show();
    }
    // These are the names as shown, without the section key, row number and position mark that the
    // files on disk carry.
    QStringList nomi()
    {
        QStringList n;
        for (int i = 0; i < lista.rowCount(); ++i)
            n << lista.item(i, 0)->text();
        return n;
    }
};

TEST_F(ListaAllegati, DroppedPdfTwiceLeavesOneFileAndOtherTypesAreSkipped)
{
    const qint64 nId = riga(atti());
    const QString cPdf = sorgenti.write(QStringLiteral("rogito.pdf"), "%PDF-1.4");
    const QString cTesto = sorgenti.write(QStringLiteral("note.txt"), "x");
    QSignalSpy cambiati(&lista, &ElencoAllegati::allegatiCambiati);
    // The drop counts as accepted as soon as one file is usable; the text file is passed over
    // without a message.
    ASSERT_TRUE(rilascia(lista.viewport(), {cPdf, cTesto}));
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("rogito.pdf")});
    // The row key is padded to three digits: key 1 gives $ATT$001-rogito.pdf.
    EXPECT_EQ(lista.fileCorrente(),
        QDir(lavoro.path()).filePath(QStringLiteral("$ATT$%1-rogito.pdf").arg(nId, 3, 10, QChar(u'0'))));
    ASSERT_TRUE(rilascia(lista.viewport(), {cPdf}));
    EXPECT_EQ(prompter.messages().size(), 1) << "replacing asks; the default answer keeps the file";
    EXPECT_EQ(lavoro.fileNames().size(), 1);
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("rogito.pdf")});
    // One signal for two drops: the second left the existing file in place, so nothing changed.
    EXPECT_EQ(cambiati.count(), 1);
}

TEST_F(ListaAllegati, JpegDroppedBecomesAPdfAttachment)
{
    const qint64 nId = riga(atti());
    ASSERT_TRUE(rilascia(lista.viewport(), {jpeg(QStringLiteral("planimetria.jpg"))}));
    // A converted image gets an upper-case extension, while a dropped PDF keeps its own spelling.
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("planimetria.PDF")});
    EXPECT_EQ(lavoro.fileNames(), QStringList {QStringLiteral("$ATT$%1-planimetria.PDF").arg(nId, 3, 10, QChar(u'0'))});
}

TEST_F(ListaAllegati, FollowsTheRowAndItsMirror)
{
    const qint64 a = riga(atti());
    const qint64 b = riga(atti());
    lavoro.write(QStringLiteral("$ATT$%1-primo.pdf").arg(a, 3, 10, QChar(u'0')), "x");
    // The bracketed mark between key and name is the stamp position; it must not show in the list.
    lavoro.write(QStringLiteral("$ATT$%1-[AD]-secondo.pdf").arg(b, 3, 10, QChar(u'0')), "x");
    // Moving the cursor is enough to reload the list, so no refresh is called in this test.
    atti().first();
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("primo.pdf")});
    atti().next();
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("secondo.pdf")});
    // The new row becomes current and points to row a, so the list looks up files under the key of
    // a, not under its own.
    riga(atti(), a);
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("primo.pdf")}) << "a mirror row shows the row it mirrors";
    // Nothing is ever written under a mirror row.
    rilascia(lista.viewport(), {sorgenti.write(QStringLiteral("x.pdf"), "x")});
    EXPECT_EQ(lavoro.fileNames().size(), 2);
}

TEST_F(ListaAllegati, EmptySectionIgnoresADropAndShowsTheHint)
{
    // Without a row there is no key to name the file with, so the drop is refused and nothing is
    // copied.
    EXPECT_FALSE(rilascia(lista.viewport(), {sorgenti.write(QStringLiteral("x.pdf"), "x")}));
    EXPECT_TRUE(lavoro.fileNames().isEmpty());
    EXPECT_EQ(lista.rowCount(), 0);
    EXPECT_TRUE(ElencoAllegati::testoVuoto().endsWith(QStringLiteral("\"Apri Gestione Risorse\" e \"Scanner\"")));
}

TEST_F(ListaAllegati, DoubleClickOpensOnlyDocumentTypes)
{
    const qint64 nId = riga(atti());
    const QString cPdf = lavoro.write(QStringLiteral("$ATT$%1-a.pdf").arg(nId, 3, 10, QChar(u'0')), "x");
    lavoro.write(QStringLiteral("$ATT$%1-b.sh").arg(nId, 3, 10, QChar(u'0')), "x");
    // Files written straight into the folder raise no dataset event, so the list has to be told to
    // read it again.
    lista.AggiornaGrigliaAllegati();
    ASSERT_EQ(lista.rowCount(), 2);
    // Emitting the signal runs the connected code without depending on mouse positions or cell
    // sizes.
    for (int i = 0; i < 2; ++i)
        emit lista.cellDoubleClicked(i, 0);
    // Both rows were double-clicked, but the script file produced an error message instead of
    // reaching the opener.
    EXPECT_EQ(opener.aperti, QStringList {cPdf});
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).kind, MessageKind::Error);
}

TEST_F(ListaAllegati, StampPositionMenuChecksAndRenames)
{
    const qint64 nId = riga(atti());
    const QString cChiave = QStringLiteral("$ATT$%1-").arg(nId, 3, 10, QChar(u'0'));
    lavoro.write(cChiave + QStringLiteral("[AD]-rogito.pdf"), "x");
    lista.AggiornaGrigliaAllegati();
    QMenu *menu = lista.menuAllineamento();
    EXPECT_EQ(menu->title(), QStringLiteral("Allineamento identificativo allegato"));
    const QList<QAction *> voci = menu->actions();
    ASSERT_EQ(voci.size(), 4);
    EXPECT_EQ(voci.at(0)->text(), QStringLiteral("In alto a sinistra"));
    // The tick is set when the menu is about to show, so the signal is sent by hand before looking
    // at it. Entry 1 matches the [AD] mark of the file.
    emit menu->aboutToShow();
    EXPECT_TRUE(voci.at(1)->isChecked());
    voci.at(3)->trigger(); // in basso a sinistra
    // Only the mark in the file name changes. Key and name stay, so the list reads the same as
    // before.
    EXPECT_EQ(lavoro.fileNames(), QStringList {cChiave + QStringLiteral("[BS]-rogito.pdf")});
    EXPECT_EQ(nomi(), QStringList {QStringLiteral("rogito.pdf")});
    prompter.answerMessage(ModalResult::Ok);
    // Acts on the renamed file, so the list must have picked up the new name and still have a
    // current row.
    EXPECT_TRUE(lista.EliminaAllegatoSelezionato());
    EXPECT_TRUE(lavoro.fileNames().isEmpty());
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Eliminare l'allegato selezionato?")});
}

TEST_F(Allegati, SamePdfTwiceOnTheSectionGridMakesTwoRows)
{
    DataSetTableModel modello(atti());
    QTableView griglia;
    griglia.setModel(&modello);
    griglia.resize(300, 200);
    // The drop code calls this to obtain a row for a file; returning true tells it that the row
    // exists and is current.
    auto appendi = [this] {
        riga(atti());
        return true;
    };
    BersaglioFile::installa(&griglia, [&](const QStringList &aFile) {
        DropAllegatiSezione(aFile, *documento, atti(), QStringLiteral("$ATT$"), QStringLiteral("TIPOLOGIA"), appendi);
    });
    const QString cPdf = sorgenti.write(QStringLiteral("Compravendita.pdf"), "%PDF");
    ASSERT_TRUE(rilascia(griglia.viewport(), {cPdf}));
    // Unlike a drop on the attachment list, each drop here gets its own row. Two keys give two
    // file names, so the same PDF never collides and no replacement question appears.
    ASSERT_TRUE(rilascia(griglia.viewport(), {cPdf}));
    EXPECT_EQ(atti().recordCount(), 2);
    // The type is filled from the file name without its extension.
    EXPECT_EQ(atti().fieldByName(QStringLiteral("TIPOLOGIA")).asString(), QStringLiteral("Compravendita"));
    EXPECT_EQ(lavoro.fileNames().size(), 2);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(Allegati, ThreePhotosOnThePhotoGridAskOnceAndMakeThreeRows)
{
    DataSetTableModel modello(foto());
    QTableView griglia;
    griglia.setModel(&modello);
    auto appendi = [this] {
        riga(foto());
        return true;
    };
    BersaglioFile::installa(&griglia, [&](const QStringList &aFile) { DropFotografie(aFile, *documento, appendi); });
    // A single answer is queued for three files: the question is put once per drop, not once per
    // photograph.
    prompter.answerMessage(ModalResult::Yes);
    ASSERT_TRUE(rilascia(griglia.viewport(),
        {jpeg(QStringLiteral("uno.jpg"), 1134, 850), jpeg(QStringLiteral("due.jpg")),
            jpeg(QStringLiteral("tre.jpg"))}));
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("Adattare automaticamente la dimensione delle foto al formato di stampa?")});
    ASSERT_EQ(foto().recordCount(), 3);
    QStringList attese;
    // Stored names come from the row keys. The original name survives only in NOTE, without its
    // extension.
    for (foto().first(); !foto().eof(); foto().next())
        attese << NomeFotografia(foto().fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    EXPECT_EQ(lavoro.fileNames(), attese);
    foto().first();
    EXPECT_EQ(foto().fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("uno"));
    // The 1134 x 850 picture is halved on both sides to 567 x 425, so its proportions are kept.
    EXPECT_EQ(QImageReader(lavoro.filePath(attese.first())).size(), QSize(567, 425));
}

TEST_F(Allegati, PhotoViewTakesADropForTheCurrentRowAndFollowsTheRows)
{
    const qint64 a = riga(foto());
    const qint64 b = riga(foto());
    // riga() leaves the last row current, so the cursor goes back to make the drop land on row a.
    foto().first();
    DataSource sorgente(&foto());
    VistaFoto vista(*documento);
    vista.resize(200, 150);
    vista.setSorgente(&sorgente);
    vista.show();
    EXPECT_TRUE(vista.immagine().isNull());
    prompter.answerMessage(ModalResult::No);
    ASSERT_TRUE(rilascia(&vista, {jpeg(QStringLiteral("cucina.jpg"), 90, 60)}));
    // No row is appended here: the picture is filed under the current row, and the row after it
    // stays without one.
    EXPECT_EQ(lavoro.fileNames(), QStringList {NomeFotografia(a)});
    EXPECT_EQ(vista.immagine().size(), QSize(90, 60)) << "not fitted after No";
    foto().next();
    EXPECT_EQ(foto().fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), b);
    EXPECT_TRUE(vista.immagine().isNull()) << "a row without its file shows no picture";
}

TEST_F(Allegati, FittingAllPhotographsAsksFirst)
{
    const qint64 nId = riga(foto());
    QImage grande(1134, 850, QImage::Format_RGB32);
    grande.fill(Qt::gray);
    // Saved directly under the name the row expects, bypassing the drop and its own question about
    // fitting.
    grande.save(lavoro.filePath(NomeFotografia(nId)), "JPG");
    prompter.answerMessage(ModalResult::No);
    // A refusal returns false and leaves the file at its full size, as the next check confirms.
    EXPECT_FALSE(AdattaFotografieImmobile(*documento));
    EXPECT_EQ(QImageReader(lavoro.filePath(NomeFotografia(nId))).size(), QSize(1134, 850));
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_TRUE(AdattaFotografieImmobile(*documento));
    EXPECT_EQ(QImageReader(lavoro.filePath(NomeFotografia(nId))).size(), QSize(567, 425));
    // The count covers both runs, so one message is shown besides the two questions.
    EXPECT_EQ(prompter.messages().size(), 3);
    EXPECT_EQ(prompter.messages().at(0).defaultButton, MessageButton::No);
}

TEST_F(Allegati, ParcelsGridImportsPdfSurveysOnly)
{
    ImportazioniFinte importazioni;
    // Puts the fake import service in place for this scope. It is declared after the fake, so it
    // is undone before the fake is destroyed.
    ScopedImportazioni servizi(importazioni);
    documento->ClientDataSetIMMOBILI.append();
    documento->ClientDataSetIMMOBILI.post();
    const int nImmobile = documento->ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    QTableView griglia;
    BersaglioFile::installa(&griglia, [&](const QStringList &aFile) { DropVisure(aFile, *documento, nullptr); });
    const QString cPdf = sorgenti.write(QStringLiteral("visura.pdf"), "%PDF");
    ASSERT_TRUE(rilascia(griglia.viewport(), {sorgenti.write(QStringLiteral("visura.xml"), "<x/>"), cPdf}));
    // The XML file never reaches the importer. The recorded call carries the PDF name and the key
    // of the current property.
    EXPECT_EQ(importazioni.chiamate, QStringList {QStringLiteral("visura.pdf 0 %1 0 0").arg(nImmobile)});
    EXPECT_EQ(lavoro.fileNames(), QStringList {QStringLiteral("VISURA.PDF")});
    ASSERT_TRUE(rilascia(griglia.viewport(), {cPdf}));
    // The copy takes an upper-case name, and a name already in use gets a counter instead of a
    // question.
    EXPECT_EQ(lavoro.fileNames(), (QStringList {QStringLiteral("VISURA (1).PDF"), QStringLiteral("VISURA.PDF")}));
    importazioni.lRiuscita = false;
    ASSERT_TRUE(rilascia(griglia.viewport(), {cPdf}));
    // The count stays at 2: the copy meant for the third drop is not left behind when the import
    // reports failure.
    EXPECT_EQ(lavoro.fileNames().size(), 2) << "a failed import leaves no copy";
}

} // namespace

namespace {

// One page of the program: the page name handed to the menu, the picture control it should answer
// with, and whether the view entry is then visible.
struct CasoMenuImmagine {
    const char *name;
    const char *pagina;
    const char *controllo;
    bool lVisualizza;
};
VALTOR_PRINT_CASE_NAME(CasoMenuImmagine)

class MenuImmaginePagina : public ::testing::TestWithParam<CasoMenuImmagine> { };

TEST_P(MenuImmaginePagina, FocusesThePagesPictureAndShowsTheViewerOnlyForPrintSettings)
{
    MenuImmagine menu;
    // Separators are written as a dash, so the comparison also fixes where the dividing line
    // stands.
    QStringList voci;
    for (QAction *a : menu.actions())
        voci << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(voci,
        (QStringList {QStringLiteral("Inserisci immagine"), QStringLiteral("Elimina immagine"), QStringLiteral("-"),
            QStringLiteral("Visualizza immagine")}));
    // This call comes before the visibility check because it does both jobs: it returns the
    // control and shows or hides the view entry for that page.
    EXPECT_EQ(
        menu.PopupMenuIMMAGINEPopup(QString::fromLatin1(GetParam().pagina)), QString::fromLatin1(GetParam().controllo));
    EXPECT_EQ(menu.azioneVisualizza()->isVisible(), GetParam().lVisualizza);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pagine, MenuImmaginePagina,
    ::testing::Values(CasoMenuImmagine {"photos", "cxTabSheetDOCFOTO", "cxImageDOCFOTO", false},
        CasoMenuImmagine {"consultant", "cxTabSheetPROFESSIONISTA", "cxDBImageFIRMA", false},
        CasoMenuImmagine {"print_settings", "cxTabSheetIMPOSTAZIONISTAMPA", "cxDBImageIMMAGINEFSPZ", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VisualizzaFrontespizio, OnlyWithAPicture)
{
    ClientDataSet stampa;
    defineFields(stampa, layoutOf(DocTable::IMPOSTAZIONISTAMPA), TableLayout::Form::Loaded);
    stampa.createDataSet();
    stampa.append();
    stampa.post();
    DataSource sorgente(&stampa);
    // Closes the viewer at once, since a modal dialog would otherwise block the test, and counts
    // how often one opened.
    ScopedModalHandler viewer([](QDialog &d) { d.reject(); });
    // The row exists but its picture field is empty, so the call returns false without opening the
    // viewer.
    EXPECT_FALSE(VisualizzaImmagineFrontespizio(&sorgente));
    QImage i(20, 10, QImage::Format_RGB32);
    i.fill(Qt::red);
    // The field holds encoded image bytes, so the picture is compressed to JPEG in memory, with no
    // file involved.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    i.save(&buffer, "JPG");
    stampa.edit();
    stampa.fieldByName(QStringLiteral("IMMAGINEFSPZ")).setAsBytes(jpeg);
    stampa.post();
    EXPECT_TRUE(VisualizzaImmagineFrontespizio(&sorgente));
    // One dialog over both calls, which also proves that the first one opened none.
    EXPECT_EQ(viewer.handled(), 1);
}

} // namespace

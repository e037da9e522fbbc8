/*
 * Checks how attachments and photographs are tied to dataset rows purely by file name: section
 * prefix, padded row id, then the visible name. The tests write small files into a TempFolder,
 * call one function of the store and compare the names, contents or image sizes left in the
 * folder. CopiaAllegati and Fotografie also hold a ScriptedPrompter, whose answer has to be queued
 * before the call that asks the question. Near-miss names such as ids 100 and 1000 lie side by
 * side, because a loose prefix match would touch another row's files.
 */
#include "common/configurazione.h"
#include "platform/pdf/pdfdocument.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A section table with IDUNICO and VEDIVOCE, rows added by id.
class Sezione {
public:
    // Fields have to be in place before createDataSet, which opens the empty table that riga then
    // fills.
    Sezione()
    {
        righe.addField(QStringLiteral("IDUNICO"), ftInteger);
        righe.addField(QStringLiteral("VEDIVOCE"), ftInteger);
        // CopiaAllegati names this field as the one that receives the caption of a dropped file.
        righe.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 60);
        righe.createDataSet();
    }
    // The new row is still current after post, so the function called next works on it. A
    // nVediVoce of 0 means the row mirrors no other; any other value is the id of the row whose
    // files it shows.
    void riga(qint64 nId, qint64 nVediVoce = 0)
    {
        righe.append();
        righe.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(nId);
        righe.fieldByName(QStringLiteral("VEDIVOCE")).setAsInteger(nVediVoce);
        righe.post();
    }
    ClientDataSet righe;
};

// Sorting makes the comparison independent of the order in which AllegatiRiga returns the files,
// so expected lists must be written in sorted order.
QStringList nomi(const QList<AllegatoRiga> &righe)
{
    QStringList n;
    for (const AllegatoRiga &r : righe)
        n << r.cNome;
    n.sort();
    return n;
}

// Saves a one-colour picture and returns its full path. The format is passed apart from the name,
// so the content does not depend on the extension. A failed save marks the test as failed but
// still returns the path.
QString immagine(const TempFolder &temp, const QString &cNome, int nLarghezza, int nAltezza, const char *formato)
{
    QImage i(nLarghezza, nAltezza, QImage::Format_RGB32);
    i.fill(Qt::darkCyan);
    const QString cFile = temp.filePath(cNome);
    EXPECT_TRUE(i.save(cFile, formato));
    return cFile;
}

// One row and the files it should list. The attesi are display names, without key or corner
// marker, in the order that nomi sorts them.
struct CasoElenco {
    const char *name;
    qint64 nId;
    qint64 nVediVoce;
    QStringList attesi;
};
VALTOR_PRINT_CASE_NAME(CasoElenco)

class ElencoRiga : public ::testing::TestWithParam<CasoElenco> { };

// For row 1 the key is "$ATT$001-", so "$ATT$0010-falso.pdf" and "$ATT$001.pdf" must both stay
// out: the first has a further digit and the second has no hyphen. "$IPO$001-altra.pdf" has the
// right id but belongs to another section.
TEST_P(ElencoRiga, ListsTheFilesOfItsKeyOnly)
{
    TempFolder temp;
    for (const char *f : {"$ATT$001-uno.pdf", "$ATT$010-dieci.pdf", "$ATT$100-cento.pdf", "$ATT$100-[AS]-marcato.pdf",
             "$ATT$1000-mille.pdf", "$ATT$1009-millenove.pdf", "$ATT$012-dodici.pdf", "$IPO$001-altra.pdf",
             "$ATT$0010-falso.pdf", "$ATT$001.pdf"})
        temp.write(QString::fromUtf8(f), "x");
    Sezione s;
    s.riga(GetParam().nId, GetParam().nVediVoce);
    EXPECT_EQ(nomi(AllegatiRiga(temp.path(), s.righe, QStringLiteral("$ATT$"))), GetParam().attesi);
}

// Row 100 also shows that a marker is dropped from the listed name: "$ATT$100-[AS]-marcato.pdf"
// comes back as "marcato.pdf". The mirror case has row 5 pointing at 12, so it lists the file of
// 012 and nothing under its own id.
INSTANTIATE_TEST_SUITE_P(Righe, ElencoRiga,
    ::testing::Values(CasoElenco {"row1", 1, 0, {"uno.pdf"}},
        CasoElenco {"row100_not_rows_1000_to_1009", 100, 0, {"cento.pdf", "marcato.pdf"}},
        CasoElenco {"row1000_in_full", 1000, 0, {"mille.pdf"}},
        CasoElenco {"mirror_row_lists_the_row_it_mirrors", 5, 12, {"dodici.pdf"}},
        CasoElenco {"row_without_files", 7, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Three digits are a minimum width, not a limit: 7 becomes 007 while 1234 is written whole. A
// photograph's name ends right after the id, so a row has room for one photograph but for many
// attachments.
TEST(NomiAllegati, KeysAndPhotographsPadTheIdToThreeDigits)
{
    EXPECT_EQ(ChiaveAllegato(QStringLiteral("$ATT$"), 7), QStringLiteral("$ATT$007-"));
    EXPECT_EQ(ChiaveAllegato(QStringLiteral("$ATT$"), 1234), QStringLiteral("$ATT$1234-"));
    EXPECT_EQ(NomeFotografia(12), QStringLiteral("$DOC$012.JPG"));
    EXPECT_EQ(NomeFotografia(1234), QStringLiteral("$DOC$1234.JPG"));
}

// The file is the name before the change and rinominato the one after it. The attuale is the
// position read from the old name, nuova the one to be set.
struct CasoMarcatore {
    const char *name;
    const char *file;
    const char *visualizzato;
    PosizioneIdentificativo attuale;
    PosizioneIdentificativo nuova;
    const char *rinominato;
};
VALTOR_PRINT_CASE_NAME(CasoMarcatore)

class Marcatori : public ::testing::TestWithParam<CasoMarcatore> { };

// Reads the name in two ways, then renames the file on disk. The folder must end with a single
// file holding the old contents, which shows that the file was moved and not copied or recreated.
TEST_P(Marcatori, ShowWithoutTheMarkerAndReplaceIt)
{
    const CasoMarcatore &c = GetParam();
    const QString cChiave = QStringLiteral("$ATT$007-");
    TempFolder temp;
    const QString cFile = temp.write(QString::fromUtf8(c.file), "contenuto");
    EXPECT_EQ(NomeVisualizzatoAllegato(QString::fromUtf8(c.file), cChiave), QString::fromUtf8(c.visualizzato));
    EXPECT_EQ(SegnaPosizioneIdentificativo(QString::fromUtf8(c.file), cChiave), c.attuale);
    // Unlike the two calls above, this one needs the full path, because it changes the file
    // itself; it returns the new path.
    const QString cNuovo = ImpostaPosizioneIdentificativo(cFile, cChiave, c.nuova);
    EXPECT_EQ(QFileInfo(cNuovo).fileName(), QString::fromUtf8(c.rinominato));
    EXPECT_EQ(temp.fileNames(), QStringList {QString::fromUtf8(c.rinominato)});
    EXPECT_EQ(temp.read(QString::fromUtf8(c.rinominato)), "contenuto");
}

using P = PosizioneIdentificativo;
// The markers are AS, AD, BS and BD, for top or bottom and left or right. A name without one reads
// as bottom right, yet choosing bottom right still writes [BD]. Unknown bracket text such as [XX]
// belongs to the visible name, so the new marker goes in front of it.
INSTANTIATE_TEST_SUITE_P(Nomi, Marcatori,
    ::testing::Values(CasoMarcatore {"no_marker_is_bottom_right", "$ATT$007-rogito.pdf", "rogito.pdf", P::BassoDestra,
                          P::AltoSinistra, "$ATT$007-[AS]-rogito.pdf"},
        CasoMarcatore {"top_right_replaced_not_added", "$ATT$007-[AD]-rogito.pdf", "rogito.pdf", P::AltoDestra,
            P::BassoSinistra, "$ATT$007-[BS]-rogito.pdf"},
        CasoMarcatore {"bottom_right_is_written", "$ATT$007-[AS]-a.pdf", "a.pdf", P::AltoSinistra, P::BassoDestra,
            "$ATT$007-[BD]-a.pdf"},
        CasoMarcatore {"explicit_bottom_right", "$ATT$007-[BD]-a.pdf", "a.pdf", P::BassoDestra, P::AltoDestra,
            "$ATT$007-[AD]-a.pdf"},
        CasoMarcatore {"bracket_text_not_a_marker", "$ATT$007-[XX]-a.pdf", "[XX]-a.pdf", P::BassoDestra, P::AltoDestra,
            "$ATT$007-[AD]-[XX]-a.pdf"}),
    [](const auto &info) { return std::string(info.param.name); });

// The name that the marker would produce is already taken. The rename has to give up with an empty
// result and leave both files with their own contents.
TEST(Marcatori, RenameNeverOverwrites)
{
    TempFolder temp;
    const QString cFile = temp.write(QStringLiteral("$ATT$007-a.pdf"), "nuovo");
    temp.write(QStringLiteral("$ATT$007-[AS]-a.pdf"), "vecchio");
    EXPECT_TRUE(ImpostaPosizioneIdentificativo(cFile, QStringLiteral("$ATT$007-"), P::AltoSinistra).isEmpty());
    EXPECT_EQ(temp.read(QStringLiteral("$ATT$007-[AS]-a.pdf")), "vecchio");
    EXPECT_EQ(temp.read(QStringLiteral("$ATT$007-a.pdf")), "nuovo");
}

// The restano are compared with the folder listing as it comes, without sorting here, so they must
// follow the order of fileNames.
struct CasoEliminazione {
    const char *name;
    const char *codice;
    qint64 nId;
    QStringList restano;
};
VALTOR_PRINT_CASE_NAME(CasoEliminazione)

class EliminaFile : public ::testing::TestWithParam<CasoEliminazione> { };

// One folder serves every case, with neighbours that share digits or a section with the row being
// deleted. Comparing what is left catches both a file missed and a file too many.
TEST_P(EliminaFile, DeletesTheRowsFilesOnly)
{
    TempFolder temp;
    const QStringList tutti {"$ATT$007-PAG001.PDF", "$ATT$007-rogito.pdf", "$ATT$070-x.pdf", "$ATT$100-y.pdf",
        "$ATT$1000-x.pdf", "$DOC$012.JPG", "$DOC$0120.JPG", "$IPO$007-z.pdf"};
    for (const QString &f : tutti)
        temp.write(f, "x");
    EliminaFileAllegati(temp.path(), QString::fromLatin1(GetParam().codice), GetParam().nId);
    EXPECT_EQ(temp.fileNames(), GetParam().restano);
}

// Id 12 in "$DOC$" has to remove "$DOC$012.JPG", which has no hyphen after the number, and still
// spare "$DOC$0120.JPG". Id 0 is no row at all: it clears the whole section, so a caller must not
// pass it for a row that has no id yet.
INSTANTIATE_TEST_SUITE_P(Righe, EliminaFile,
    ::testing::Values(
        CasoEliminazione {"row7", "$ATT$", 7,
            {"$ATT$070-x.pdf", "$ATT$100-y.pdf", "$ATT$1000-x.pdf", "$DOC$012.JPG", "$DOC$0120.JPG", "$IPO$007-z.pdf"}},
        CasoEliminazione {"row100_leaves_row1000", "$ATT$", 100,
            {"$ATT$007-PAG001.PDF", "$ATT$007-rogito.pdf", "$ATT$070-x.pdf", "$ATT$1000-x.pdf", "$DOC$012.JPG",
                "$DOC$0120.JPG", "$IPO$007-z.pdf"}},
        CasoEliminazione {"photograph", "$DOC$", 12,
            {"$ATT$007-PAG001.PDF", "$ATT$007-rogito.pdf", "$ATT$070-x.pdf", "$ATT$100-y.pdf", "$ATT$1000-x.pdf",
                "$DOC$0120.JPG", "$IPO$007-z.pdf"}},
        CasoEliminazione {"id0_whole_section", "$ATT$", 0, {"$DOC$012.JPG", "$DOC$0120.JPG", "$IPO$007-z.pdf"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Files dropped onto a row of a section in a working folder.
class CopiaAllegati : public ::testing::Test {
protected:
    // Sources and working copies live in separate folders, so a test can check that the original
    // survives and that the copy is the only new file.
    TempFolder sorgenti;
    TempFolder lavoro;
    ScriptedPrompter prompter;
    Sezione s;

    // Row 7 is current from the start, which is why the copies made without appendi begin with
    // "$URB$007-".
    CopiaAllegati() { s.riga(7); }

    // Without appendi the file goes to the current row; with it, the callback first adds the row
    // that will own the file.
    QString deposita(const QString &cFile, const std::function<bool()> &appendi = {})
    {
        return NomeFileAllegato(
            s.righe, lavoro.path(), cFile, QStringLiteral("DESCRIZIONE"), QStringLiteral("$URB$"), appendi);
    }
};

// The base name is kept and the extension becomes an upper-case PDF. Listing the whole folder also
// proves that no JPEG was left beside the page made from it.
TEST_F(CopiaAllegati, JpegBecomesAOnePagePdfAndTheCopyGoes)
{
    const QString cJpeg = immagine(sorgenti, QStringLiteral("pianta.jpg"), 40, 30, "JPG");
    const QString cPdf = deposita(cJpeg);
    EXPECT_EQ(QFileInfo(cPdf).fileName(), QStringLiteral("$URB$007-pianta.PDF"));
    EXPECT_EQ(lavoro.fileNames(), QStringList {QStringLiteral("$URB$007-pianta.PDF")});
    EXPECT_EQ(PdfDocument::load(cPdf).pageCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(cJpeg)) << "the dropped file stays where it was";
}

// The source is rewritten between drops so that the contents tell which version is in the folder.
// Answering No keeps "primo" and returns an empty name; Yes replaces it with "secondo". The first
// drop finds no file in its way and asks nothing, hence two messages for three calls.
TEST_F(CopiaAllegati, SamePdfTwiceOnTheRowAsksAndLeavesOneFile)
{
    const QString cPdf = sorgenti.write(QStringLiteral("rogito.pdf"), "primo");
    ASSERT_FALSE(deposita(cPdf).isEmpty());
    sorgenti.write(QStringLiteral("rogito.pdf"), "secondo");
    prompter.answerMessage(ModalResult::No);
    EXPECT_TRUE(deposita(cPdf).isEmpty());
    EXPECT_EQ(lavoro.read(QStringLiteral("$URB$007-rogito.pdf")), "primo");
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_FALSE(deposita(cPdf).isEmpty());
    EXPECT_EQ(lavoro.read(QStringLiteral("$URB$007-rogito.pdf")), "secondo");
    EXPECT_EQ(lavoro.fileNames(), QStringList {QStringLiteral("$URB$007-rogito.pdf")});
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(0).text.contains(QStringLiteral("$URB$007-rogito.pdf")));
}

// Each drop gets a row of its own and so a different key, which is why the same source name never
// collides and no question is asked.
TEST_F(CopiaAllegati, SamePdfTwiceOnTheGridMakesTwoRowsEachWithItsCopy)
{
    const QString cPdf = sorgenti.write(QStringLiteral("Concessione 12.pdf"), "%PDF");
    // The increment comes before use, so the two appended rows take ids 21 and 22.
    qint64 nId = 20;
    auto appendi = [&] {
        s.righe.append();
        s.righe.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(++nId);
        s.righe.post();
        return true;
    };
    EXPECT_FALSE(deposita(cPdf, appendi).isEmpty());
    EXPECT_FALSE(deposita(cPdf, appendi).isEmpty());
    // Row 7 from the fixture plus the two appended ones.
    EXPECT_EQ(s.righe.recordCount(), 3);
    // The caption is the file name without its extension, read here from the last row appended.
    EXPECT_EQ(s.righe.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Concessione 12"));
    EXPECT_EQ(lavoro.fileNames(),
        (QStringList {QStringLiteral("$URB$021-Concessione 12.pdf"), QStringLiteral("$URB$022-Concessione 12.pdf")}));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The source is made executable for everybody first, since a copy that simply inherited its
// permissions would pass unnoticed otherwise.
TEST_F(CopiaAllegati, CopyKeepsNoExecutePermission)
{
    const QString cPdf = sorgenti.write(QStringLiteral("script.pdf"), "%PDF");
    QFile::setPermissions(cPdf,
        QFile::permissions(cPdf) | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
    const QString cCopia = deposita(cPdf);
    ASSERT_FALSE(cCopia.isEmpty());
    const QFileDevice::Permissions permessi = QFile::permissions(cCopia);
    EXPECT_FALSE(
        permessi & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // Clearing the execute bits must not cost the owner the right to write the copy.
    EXPECT_TRUE(permessi & QFileDevice::WriteOwner);
}

// The first source is a path that was never written, so the copy fails: the result is empty and
// one error names the file. The second source does exist, but row 8 mirrors row 7 and cannot own
// files.
TEST_F(CopiaAllegati, FailedCopyIsReportedAndAMirrorRowTakesNothing)
{
    EXPECT_TRUE(deposita(sorgenti.filePath(QStringLiteral("sparito.pdf"))).isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0).kind, MessageKind::Error);
    EXPECT_TRUE(prompter.messages().at(0).text.contains(QStringLiteral("sparito.pdf")));

    Sezione specchio;
    specchio.riga(8, 7);
    EXPECT_TRUE(NomeFileAllegato(
        specchio.righe, lavoro.path(), sorgenti.write(QStringLiteral("a.pdf"), "x"), QString(), QStringLiteral("$URB$"))
                    .isEmpty());
    // Neither attempt may leave a partial or stray file behind.
    EXPECT_TRUE(lavoro.fileNames().isEmpty());
}

struct CasoRiduzione {
    const char *name;
    int nLarghezza, nAltezza;
    int nAltezzaAttesa;
};
VALTOR_PRINT_CASE_NAME(CasoRiduzione)

class Riduzione : public ::testing::TestWithParam<CasoRiduzione> { };

// RiduciFoto rewrites the file in place, so the size is read back from the same path. The format
// and folder checks make sure that the result is still a JPEG and that no temporary file remains.
TEST_P(Riduzione, MakesThePhotograph567PixelsWideWithTheHeightInProportion)
{
    TempFolder temp;
    const QString cFoto
        = immagine(temp, QStringLiteral("$DOC$012.JPG"), GetParam().nLarghezza, GetParam().nAltezza, "JPG");
    RiduciFoto(cFoto);
    QImageReader lettore(cFoto);
    EXPECT_EQ(lettore.format(), QByteArray("jpeg"));
    EXPECT_EQ(lettore.size(), QSize(567, GetParam().nAltezzaAttesa));
    EXPECT_EQ(temp.fileNames(), QStringList {QStringLiteral("$DOC$012.JPG")});
}

// The height is the old one times 567 over the old width, with the fraction dropped: 3000 * 567 /
// 4000 = 425.25 gives 425, and 50 * 567 / 100 = 283.5 gives 283. Smaller pictures are enlarged by
// the same rule.
INSTANTIATE_TEST_SUITE_P(Dimensioni, Riduzione,
    ::testing::Values(CasoRiduzione {"camera_4000x3000", 4000, 3000, 425},
        CasoRiduzione {"already_print_width", 567, 200, 200}, CasoRiduzione {"small_is_enlarged", 100, 50, 283},
        CasoRiduzione {"portrait", 1500, 2000, 756}),
    [](const auto &info) { return std::string(info.param.name); });

// A row without a photograph is normal and passes silently. A file that cannot be decoded raises
// ValtorError, and its bytes must be untouched afterwards.
TEST(Riduzione, MissingFileIsNothingAndUnreadableOneThrowsAndStays)
{
    TempFolder temp;
    EXPECT_NO_THROW(RiduciFoto(temp.filePath(QStringLiteral("$DOC$001.JPG"))));
    const QString cRotta = temp.write(QStringLiteral("$DOC$002.JPG"), "non un jpeg");
    EXPECT_THROW(RiduciFoto(cRotta), ValtorError);
    EXPECT_EQ(temp.read(QStringLiteral("$DOC$002.JPG")), "non un jpeg");
}

// A document object whose photo section is defined by hand.
class Fotografie : public ::testing::Test {
protected:
    // Declared before documento, so that config and livelli exist when the document is built from
    // them and are destroyed after it.
    Configurazione config;
    ClientDataSet livelli;
    TempFolder lavoro;
    TempFolder sorgenti;
    ScriptedPrompter prompter;
    std::unique_ptr<DocumentoPratica> documento;

    Fotografie()
    {
        documento = std::make_unique<DocumentoPratica>(AmbientePratica {config, livelli});
        documento->cArchivioPath = lavoro.path();
        defineFields(documento->ClientDataSetDOCFOTO, layoutOf(DocTable::DOCFOTO), TableLayout::Form::Loaded);
        documento->ClientDataSetDOCFOTO.createDataSet();
    }
    ClientDataSet &foto() { return documento->ClientDataSetDOCFOTO; }
    // The id is not set here: it is read back after post, as the dataset assigned it. The row
    // stays current for the call that follows.
    qint64 riga(bool lPaginaIntera)
    {
        foto().append();
        foto().fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(1);
        foto().fieldByName(QStringLiteral("PAGINAINTERA")).setAsBoolean(lPaginaIntera);
        foto().post();
        return foto().fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    }
    // Takes the size from the file in the working folder, so it shows what is on disk and not what
    // a function reported.
    QSize dimensione(qint64 nId) { return QImageReader(lavoro.filePath(NomeFotografia(nId))).size(); }
};

// The four rows are a normal one, a full-page one, one without a file and another normal one. Only
// the first and last may shrink, from 1000x500 to 567x283.
TEST_F(Fotografie, WholeSectionSkipsFullPageAndMissingFilesAndReturnsToTheRow)
{
    const qint64 a = riga(false);
    const qint64 b = riga(true);
    riga(false); // no file
    const qint64 d = riga(false);
    for (qint64 id : {a, b, d})
        immagine(lavoro, NomeFotografia(id), 1000, 500, "JPG");
    // Puts the cursor on the second row, b, so that the later check can tell a restored position
    // from one left at either end.
    foto().first();
    foto().next();
    QList<std::pair<int, int>> avanzamenti;
    RiduciFotoDocumentazione(*documento, [&](int n, int m) { avanzamenti.append({n, m}); });
    EXPECT_EQ(dimensione(a), QSize(567, 283));
    EXPECT_EQ(dimensione(b), QSize(1000, 500));
    EXPECT_EQ(dimensione(d), QSize(567, 283));
    EXPECT_EQ(foto().fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), b);
    // Progress starts at 0 and counts skipped rows too, so it reaches 4 of 4 although only two
    // pictures were changed.
    EXPECT_EQ(avanzamenti, (QList<std::pair<int, int>> {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Operazione completata.")});
    EXPECT_FALSE(foto().controlsDisabled());
}

TEST_F(Fotografie, EmptySectionReportsAtOnce)
{
    RiduciFotoDocumentazione(*documento);
    EXPECT_EQ(prompter.messageTexts(), QStringList {QStringLiteral("Operazione completata.")});
}

// The width 1134 is twice 567, so 850 halves to 425. The last argument asks for fitting, but
// PAGINAINTERA on the second row wins and its picture keeps 1134x850. The PNG must really be
// re-encoded: the reader has to find a JPEG in it, not just a JPG name.
TEST_F(Fotografie, PngBecomesTheRowsJpgAndIsFittedUnlessFullPage)
{
    const qint64 nId = riga(false);
    const QString cPng = immagine(sorgenti, QStringLiteral("facciata.PNG"), 1134, 850, "PNG");
    EXPECT_EQ(AllegaFoto(foto(), lavoro.path(), cPng, true), lavoro.filePath(NomeFotografia(nId)));
    EXPECT_EQ(lavoro.fileNames(), QStringList {NomeFotografia(nId)});
    EXPECT_EQ(QImageReader(lavoro.filePath(NomeFotografia(nId))).format(), QByteArray("jpeg"));
    EXPECT_EQ(dimensione(nId), QSize(567, 425));

    const qint64 nIntera = riga(true);
    const QString cJpeg = immagine(sorgenti, QStringLiteral("intera.jpeg"), 1134, 850, "JPG");
    EXPECT_FALSE(AllegaFoto(foto(), lavoro.path(), cJpeg, true).isEmpty());
    EXPECT_EQ(dimensione(nIntera), QSize(1134, 850));
    EXPECT_EQ(lavoro.fileNames(), (QStringList {NomeFotografia(nId), NomeFotografia(nIntera)}));
}

// The two pictures differ in size, so the size tells which one is on disk after each answer.
// Fitting is off, otherwise both would end up 567 wide.
TEST_F(Fotografie, RowWithAPhotographAsksBeforeReplacingIt)
{
    const qint64 nId = riga(false);
    immagine(lavoro, NomeFotografia(nId), 30, 20, "JPG");
    const QString cNuova = immagine(sorgenti, QStringLiteral("nuova.jpg"), 60, 40, "JPG");
    prompter.answerMessage(ModalResult::No);
    EXPECT_TRUE(AllegaFoto(foto(), lavoro.path(), cNuova, false).isEmpty());
    EXPECT_EQ(dimensione(nId), QSize(30, 20));
    prompter.answerMessage(ModalResult::Yes);
    EXPECT_FALSE(AllegaFoto(foto(), lavoro.path(), cNuova, false).isEmpty());
    EXPECT_EQ(dimensione(nId), QSize(60, 40));
    EXPECT_EQ(prompter.messages().size(), 2);
}

// The section starts empty and the callback supplies the row. AllegaFoto then has to fill that
// row, taking NOTE from the file's base name and setting DATA, and to name the file after its new
// id.
TEST_F(Fotografie, DropOnTheGridAppendsARowWithCaptionAndDate)
{
    const QString cJpeg = immagine(sorgenti, QStringLiteral("Ingresso.jpg"), 60, 40, "JPG");
    auto appendi = [&] {
        riga(false);
        return true;
    };
    const QString cFoto = AllegaFoto(foto(), lavoro.path(), cJpeg, false, appendi);
    EXPECT_EQ(foto().recordCount(), 1);
    EXPECT_EQ(foto().fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("Ingresso"));
    EXPECT_FALSE(foto().fieldByName(QStringLiteral("DATA")).isNull());
    EXPECT_EQ(QFileInfo(cFoto).fileName(), NomeFotografia(foto().fieldByName(QStringLiteral("IDUNICO")).asLargeInt()));
}

} // namespace

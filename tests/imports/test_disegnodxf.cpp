#include "imports/lettori/disegnodxf.h"
#include "imports/timportcadform.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The hand-written plan: a 100 x 100 square with its diagonal, a circle, a label and a window block.
QString pianta()
{
    return sourcePath(QStringLiteral("tests/fixtures/dxf/pianta.dxf"));
}

bool scuro(QRgb c)
{
    return qGray(c) < 160;
}

TEST(DisegnoDxf, IsReadWithItsEntitiesBlocksAndExtents)
{
    const DisegnoDxf d = LeggiDisegnoDxf(pianta());
    ASSERT_EQ(d.entita.size(), 5u);
    EXPECT_EQ(d.entita[0].tipo, EntitaDxf::Polilinea);
    EXPECT_TRUE(d.entita[0].chiusa);
    EXPECT_EQ(d.entita[0].punti.size(), 4u);
    EXPECT_EQ(d.entita[1].colore, 1);
    EXPECT_EQ(d.entita[3].testo, QStringLiteral("SOGGIORNO"));
    EXPECT_EQ(d.blocchi.at("FINESTRA").size(), 1u);
    EXPECT_EQ(d.estensione, QRectF(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(d.profondita, 5);
}

TEST(DisegnoDxf, ADamagedOrEmptyFileGivesAnItalianError)
{
    TempFolder cartella;
    for (const QByteArray &contenuto :
        {QByteArray("non è un disegno"), QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")}) {
        const QString file = cartella.write(QStringLiteral("rotto.dxf"), contenuto);
        try {
            LeggiDisegnoDxf(file);
            ADD_FAILURE() << contenuto.toStdString();
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il disegno"))) << e.message().toStdString();
        }
    }
    const LimitiDxf pochi {64LL * 1024 * 1024, 3, 8};
    EXPECT_THROW(LeggiDisegnoDxf(pianta(), pochi), ValtorError);
}

// Counts the reading library allocates for before reading the items: absurd ones are refused before it runs.
// A block that inserts itself ten times is small as a file and endless to draw: it is refused with a word.
TEST(DisegnoDxf, ABlockThatMultipliesItselfIsRefusedAtOnce)
{
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\nB\n"
                     "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n";
    for (int i = 0; i < 10; ++i)
        dxf += "0\nINSERT\n8\n0\n2\nB\n10\n" + QByteArray::number(i) + ".0\n20\n0.0\n";
    dxf += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0.0\n20\n0.0\n0\nENDSEC\n"
           "0\nEOF\n";
    ASSERT_LT(dxf.size(), 1200);
    try {
        LeggiDisegnoDxf(dxf, QStringLiteral("moltiplicato.dxf"));
        FAIL() << "the drawing was read";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("troppi elementi"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("moltiplicato.dxf"))) << e.what();
    }
    // With fewer levels allowed the same drawing is drawn.
    LimitiDxf pochi;
    pochi.maxAnnidamento = 3;
    const DisegnoDxf d = LeggiDisegnoDxf(dxf, QStringLiteral("moltiplicato.dxf"), pochi);
    EXPECT_LE(d.visite, 1111 * 11);
}

TEST(DisegnoDxf, AbsurdCountsAreRefusedBeforeTheLibraryAllocates)
{
    const QByteArray inizio = "0\nSECTION\n2\nENTITIES\n0\n";
    const QByteArray fine = "10\n0.0\n20\n0.0\n10\n5.0\n20\n5.0\n0\nENDSEC\n0\nEOF\n";
    for (const QByteArray &conteggio :
        {QByteArray("LWPOLYLINE\n90\n333333333333333\n"), QByteArray("LWPOLYLINE\n90\n-5\n"),
            QByteArray("SPLINE\n73\n2000000000\n"), QByteArray("LEADER\n76\n99999999\n"),
            // Read as the library reads them: a code that wraps to 90 in an int, a name cut at a NUL, a count
            // that wraps to a huge one.
            QByteArray("LWPOLYLINE\n4294967386\n921523029\n"), QByteArray("LWPOLYLINE\0x\n90\n921523029\n", 26),
            QByteArray("LWPOLYLINE\n90\n5216490325\n"),
            // Lines the library pairs otherwise than a plain reading does (a name cut at a NUL read as a code):
            // a huge count is refused wherever it stands.
            QByteArray("0ITIES\n0\nLWPOLYLINE\0x\n90\n9\nLWPOLYLINE\0x\n90\n921523029\n", 53),
            // A line longer than the library reads.
            QByteArray("LWPOLYLINE\n1\n") + QByteArray(1500, 'x') + "\n90\n2\n"}) {
        try {
            LeggiDisegnoDxf(inizio + conteggio + fine, QStringLiteral("ostile.dxf"));
            ADD_FAILURE() << conteggio.toStdString();
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il disegno \"ostile.dxf\"")))
                << e.message().toStdString();
        }
    }
    // A polyline of a sound count is read.
    const DisegnoDxf d = LeggiDisegnoDxf(inizio + "LWPOLYLINE\n90\n2\n70\n0\n" + fine, QStringLiteral("sano.dxf"));
    EXPECT_EQ(d.entita.size(), 1u);
}

class VistaDxf : public ::testing::Test {
protected:
    void SetUp() override
    {
        vista.resize(800, 400);
        vista.setDisegno(LeggiDisegnoDxf(pianta()));
    }
    VistaDisegno vista;
};

TEST_F(VistaDxf, TheSnapshotIsAThousandPixelsWideInTheViewsProportions)
{
    const QImage immagine = vista.istantanea();
    EXPECT_EQ(immagine.size(), QSize(1000, 500));
    // The whole square is in the picture: its left and right edges at the middle height.
    int colonneScure = 0;
    for (int x = 0; x < 1000; ++x)
        colonneScure += scuro(immagine.pixel(x, 250 + 60)) ? 1 : 0;
    EXPECT_GE(colonneScure, 2);
}

TEST_F(VistaDxf, APannedCornerShowsOnlyTheCorner)
{
    vista.setScala(4);
    // The square's lower left corner to the view's centre.
    const QPointF angolo = vista.trasformazione().map(QPointF(0, 0));
    vista.sposta(QPointF(400, 200) - angolo);
    const QImage immagine = vista.istantanea();
    ASSERT_EQ(immagine.size(), QSize(1000, 500));
    int dentro = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 1000; ++x) {
            if (!scuro(immagine.pixel(x, y)))
                continue;
            // Only the square's two edges and its diagonal leave the corner: nothing left of it or below it.
            EXPECT_FALSE(x < 495 || y > 255) << x << "," << y;
            ++dentro;
            if (x < 495 || y > 255)
                return;
        }
    }
    EXPECT_GT(dentro, 500);
}

TEST_F(VistaDxf, ZoomStepsAreAQuarterAndZoomingOutStopsAtAQuarter)
{
    vista.ingrandisci();
    vista.ingrandisci();
    vista.riduci();
    EXPECT_DOUBLE_EQ(vista.scala(), 1.25);
    for (int i = 0; i < 10; ++i)
        vista.riduci();
    EXPECT_DOUBLE_EQ(vista.scala(), VistaDisegno::scalaMinima);
    vista.adatta();
    EXPECT_DOUBLE_EQ(vista.scala(), 1);
}

TEST(ImportaDisegno, WithoutAFieldTheViewIsSavedBesideTheDrawing)
{
    TempFolder cartella;
    QFile::copy(pianta(), cartella.filePath(QStringLiteral("PIANO.DXF")));
    ScopedModalHandler dialogo([](QDialog &d) { dynamic_cast<TImportCADForm &>(d).btnSAVEClick(); });
    ASSERT_TRUE(ImportaDisegnoCAD(nullptr, cartella.filePath(QStringLiteral("PIANO.DXF"))));
    const QImage scritta(cartella.filePath(QStringLiteral("PIANO.JPG")));
    ASSERT_FALSE(scritta.isNull());
    EXPECT_EQ(scritta.width(), 1000);
}

TEST(ImportaDisegno, IntoAFieldTheJpegIsPosted)
{
    ClientDataSet immagini;
    immagini.addField(QStringLiteral("IMMAGINE"), ftGraphic);
    immagini.createDataSet();
    immagini.append();
    immagini.post();
    ScopedModalHandler dialogo([](QDialog &d) { dynamic_cast<TImportCADForm &>(d).btnSAVEClick(); });
    ASSERT_TRUE(ImportaDisegnoCAD(&immagini.fieldByName(QStringLiteral("IMMAGINE")), pianta()));
    EXPECT_EQ(QImage::fromData(immagini.fieldByName(QStringLiteral("IMMAGINE")).asBytes(), "JPEG").width(), 1000);
}

TEST(DisegnoDxf, ADrawingWrittenByAnOutsideProgramIsReadAndDrawn)
{
    if (!pythonModulePresent(QStringLiteral("ezdxf")))
        GTEST_SKIP() << "python3-ezdxf non è installato.";
    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("esterno.dxf"));
    QString uscita;
    ASSERT_TRUE(runPython(QStringLiteral("import sys, ezdxf\n"
                                         "doc = ezdxf.new('R2010')\n"
                                         "msp = doc.modelspace()\n"
                                         "b = doc.blocks.new(name='PORTA')\n"
                                         "b.add_line((0, 0), (0, 9))\n"
                                         "b.add_arc((0, 0), 9, 0, 90)\n"
                                         "msp.add_lwpolyline([(0, 0), (400, 0), (400, 300), (0, 300)], close=True)\n"
                                         "msp.add_line((0, 150), (400, 150))\n"
                                         "msp.add_circle((200, 75), 30)\n"
                                         "msp.add_arc((100, 225), 40, 0, 180)\n"
                                         "msp.add_text('CUCINA', dxfattribs={'height': 12}).set_placement((20, 260))\n"
                                         "msp.add_mtext('BAGNO', dxfattribs={'char_height': 10, 'insert': (250, 40)})\n"
                                         "msp.add_blockref('PORTA', (390, 100), dxfattribs={'rotation': 90})\n"
                                         "doc.saveas(sys.argv[1])\n"),
        {file}, uscita))
        << uscita.toStdString();
    const DisegnoDxf d = LeggiDisegnoDxf(file);
    std::map<int, int> tipi;
    for (const EntitaDxf &e : d.entita)
        ++tipi[e.tipo];
    EXPECT_EQ(tipi[EntitaDxf::Polilinea], 1);
    EXPECT_EQ(tipi[EntitaDxf::Linea], 1);
    EXPECT_EQ(tipi[EntitaDxf::Cerchio], 1);
    EXPECT_EQ(tipi[EntitaDxf::Arco], 1);
    EXPECT_EQ(tipi[EntitaDxf::Testo], 2);
    EXPECT_EQ(tipi[EntitaDxf::Inserimento], 1);
    EXPECT_NEAR(d.estensione.left(), 0, 1e-6);
    EXPECT_NEAR(d.estensione.right(), 400, 1e-6);
    EXPECT_NEAR(d.estensione.top(), 0, 1e-6);
    EXPECT_NEAR(d.estensione.bottom(), 300, 1e-6);
    VistaDisegno vista;
    vista.resize(800, 600);
    vista.setDisegno(LeggiDisegnoDxf(file));
    const QImage immagine = vista.istantanea();
    EXPECT_EQ(immagine.size(), QSize(1000, 750));
    EXPECT_TRUE(scuro(immagine.pixel(500, 375))); // the middle line
}

} // namespace

/*
 * Checks the DXF reader and the view that draws what it reads. LeggiDisegnoDxf turns a file or a
 * byte array into a DisegnoDxf with entities, blocks and extents, or throws a ValtorError with an
 * Italian message. VistaDisegno takes that drawing, fits, zooms and pans it, and istantanea gives
 * the picture that the import dialog saves to a file or a field. The tests look at both ends: the
 * values read, and the pixels inked compared with the drawing's extents. Some drawings are written
 * by Python's ezdxf, and those tests are skipped where it isn't installed.
 */
#include "imports/lettori/disegnodxf.h"
#include "imports/timportcadform.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The hand-written plan: a 100 x 100 square with its diagonal, a circle, a label and a window block.
QString pianta()
{
    return sourcePath(QStringLiteral("tests/fixtures/dxf/pianta.dxf"));
}

// Grey runs from 0 to 255; the limit of 160 takes the body of a line and leaves out its paler
// smoothed edges.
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
    // A closed polyline keeps its four corners and the flag; the first point is not repeated at
    // the end.
    EXPECT_EQ(d.entita[0].punti.size(), 4u);
    EXPECT_EQ(d.entita[1].colore, 1);
    EXPECT_EQ(d.entita[3].testo, QStringLiteral("SOGGIORNO"));
    EXPECT_EQ(d.blocchi.at("FINESTRA").size(), 1u);
    // The rectangle is in drawing units, so top() is the lowest y, although y grows upwards in the
    // drawing.
    EXPECT_EQ(d.estensione, QRectF(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(d.profondita, 5);
}

TEST(DisegnoDxf, ADamagedOrEmptyFileGivesAnItalianError)
{
    TempFolder cartella;
    // The first content is no DXF at all. The second is well formed but has an empty ENTITIES
    // section, and must be refused too instead of giving a blank view.
    for (const QByteArray &contenuto :
        {QByteArray("non è un disegno"), QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")}) {
        const QString file = cartella.write(QStringLiteral("rotto.dxf"), contenuto);
        try {
            LeggiDisegnoDxf(file);
            // Reached only if nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << contenuto.toStdString();
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il disegno"))) << e.message().toStdString();
        }
    }
    const LimitiDxf pochi {64LL * 1024 * 1024, 3, 8};
    // The plan is read under the default limits in the other tests, so the refusal here comes from
    // the tighter limits.
    EXPECT_THROW(LeggiDisegnoDxf(pianta(), pochi), ValtorError);
}

// Counts the reading library allocates for before reading the items: absurd ones are refused before it runs.
// A block that inserts itself ten times is small as a file and endless to draw: it is refused with a word.
TEST(DisegnoDxf, ABlockThatMultipliesItselfIsRefusedAtOnce)
{
    // Block B holds one line, and the loop below adds ten insertions of B itself, so each level of
    // nesting multiplies the work by ten.
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\nB\n"
                     "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n";
    for (int i = 0; i < 10; ++i)
        dxf += "0\nINSERT\n8\n0\n2\nB\n10\n" + QByteArray::number(i) + ".0\n20\n0.0\n";
    // A single insertion in the ENTITIES section is enough to start the expansion.
    dxf += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0.0\n20\n0.0\n0\nENDSEC\n"
           "0\nEOF\n";
    // Keeps the case honest: the drawing is tiny, so its size in bytes can't be the reason for the
    // refusal.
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
    // With three levels, B is expanded at most 1 + 10 + 100 + 1000 = 1111 times, and each
    // expansion visits its 11 entities, the line and the ten insertions.
    EXPECT_LE(d.visite, 1111 * 11);
}

TEST(DisegnoDxf, AbsurdCountsAreRefusedBeforeTheLibraryAllocates)
{
    const QByteArray inizio = "0\nSECTION\n2\nENTITIES\n0\n";
    // Two vertices and the end of the file follow each tested header, so apart from the header the
    // drawing is complete.
    const QByteArray fine = "10\n0.0\n20\n0.0\n10\n5.0\n20\n5.0\n0\nENDSEC\n0\nEOF\n";
    // The wrapped numbers are 2 to the 32nd, 4294967296, plus a remainder: 4294967386 leaves code
    // 90, and 5216490325 leaves 921523029. The arrays with a NUL inside give their length, 26 and
    // 53 bytes, because a QByteArray made from a plain literal would stop at the NUL and lose the
    // count that matters.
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
    // The declared count of 2 agrees with the two vertices in the closing part, (0, 0) and (5, 5).
    EXPECT_EQ(d.entita.size(), 1u);
}

// Gives each test an 800 x 400 view with the plan loaded. The widget is never shown; its size
// alone sets the proportions of the snapshot.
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
    // The height follows from the view: 1000 * 400 / 800 = 500.
    EXPECT_EQ(immagine.size(), QSize(1000, 500));
    // The whole square is in the picture: its left and right edges at the middle height.
    int colonneScure = 0;
    // Scans row 310, which is 60 pixels below the middle. The diagonal may add dark columns of its
    // own, so two is a minimum and not an exact count.
    for (int x = 0; x < 1000; ++x)
        colonneScure += scuro(immagine.pixel(x, 250 + 60)) ? 1 : 0;
    EXPECT_GE(colonneScure, 2);
}

TEST_F(VistaDxf, APannedCornerShowsOnlyTheCorner)
{
    // At four times the fitted size the square no longer fits, so where the view is panned decides
    // what is seen.
    vista.setScala(4);
    // The square's lower left corner to the view's centre.
    const QPointF angolo = vista.trasformazione().map(QPointF(0, 0));
    // The shift is in view pixels: from where the corner is now to (400, 200), the middle of the
    // 800 x 400 view. In the snapshot that point becomes (500, 250).
    vista.sposta(QPointF(400, 200) - angolo);
    const QImage immagine = vista.istantanea();
    ASSERT_EQ(immagine.size(), QSize(1000, 500));
    int dentro = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 1000; ++x) {
            // The corner is at (500, 250) and the square extends right and up, so ink is allowed
            // from x 495 and down to y 255, five pixels of slack for the pen.
            if (!scuro(immagine.pixel(x, y)))
                continue;
            // Only the square's two edges and its diagonal leave the corner: nothing left of it or below it.
            EXPECT_FALSE(x < 495 || y > 255) << x << "," << y;
            ++dentro;
            // Stops at the first stray pixel, so a wrong pan gives one failure and not thousands.
            if (x < 495 || y > 255)
                return;
        }
    }
    // Guards against a blank picture, which would pass the loop. The lower edge can give about 500
    // dark pixels and the left edge about 250, before the diagonal.
    EXPECT_GT(dentro, 500);
}

TEST_F(VistaDxf, ZoomStepsAreAQuarterAndZoomingOutStopsAtAQuarter)
{
    vista.ingrandisci();
    vista.ingrandisci();
    vista.riduci();
    // Two steps in and one out from the fitted scale of 1 leave one step, 1.25.
    EXPECT_DOUBLE_EQ(vista.scala(), 1.25);
    // Ten more steps out are more than enough to pass the minimum, so the scale must be held
    // there.
    for (int i = 0; i < 10; ++i)
        vista.riduci();
    EXPECT_DOUBLE_EQ(vista.scala(), VistaDisegno::scalaMinima);
    vista.adatta();
    // Fitting again undoes the zoom: 1 is the scale at which the drawing fills the view.
    EXPECT_DOUBLE_EQ(vista.scala(), 1);
}

TEST(ImportaDisegno, WithoutAFieldTheViewIsSavedBesideTheDrawing)
{
    TempFolder cartella;
    // Works on a copy, because with no field the picture is written into the drawing's own folder.
    QFile::copy(pianta(), cartella.filePath(QStringLiteral("PIANO.DXF")));
    // The import runs a modal dialog, so the handler presses its save button from inside. The cast
    // to a reference throws if some other dialog appears.
    ScopedModalHandler dialogo([](QDialog &d) { dynamic_cast<TImportCADForm &>(d).btnSAVEClick(); });
    ASSERT_TRUE(ImportaDisegnoCAD(nullptr, cartella.filePath(QStringLiteral("PIANO.DXF"))));
    // The picture takes the drawing's name with the extension JPG.
    const QImage scritta(cartella.filePath(QStringLiteral("PIANO.JPG")));
    ASSERT_FALSE(scritta.isNull());
    EXPECT_EQ(scritta.width(), 1000);
}

TEST(ImportaDisegno, IntoAFieldTheJpegIsPosted)
{
    ClientDataSet immagini;
    immagini.addField(QStringLiteral("IMMAGINE"), ftGraphic);
    immagini.createDataSet();
    // The record is posted before the import, so the dataset isn't being edited when the picture
    // arrives.
    immagini.append();
    immagini.post();
    ScopedModalHandler dialogo([](QDialog &d) { dynamic_cast<TImportCADForm &>(d).btnSAVEClick(); });
    ASSERT_TRUE(ImportaDisegnoCAD(&immagini.fieldByName(QStringLiteral("IMMAGINE")), pianta()));
    // Naming the format makes the decoding fail, and the width 0, if the field held some other
    // kind of image.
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
    // Counts the drawing's own entities only. The line and the arc inside block PORTA are not
    // among them, or there would be two of each.
    std::map<int, int> tipi;
    for (const EntitaDxf &e : d.entita)
        ++tipi[e.tipo];
    EXPECT_EQ(tipi[EntitaDxf::Polilinea], 1);
    EXPECT_EQ(tipi[EntitaDxf::Linea], 1);
    EXPECT_EQ(tipi[EntitaDxf::Cerchio], 1);
    EXPECT_EQ(tipi[EntitaDxf::Arco], 1);
    // One single-line text and one multi-line text end up as the same kind.
    EXPECT_EQ(tipi[EntitaDxf::Testo], 2);
    EXPECT_EQ(tipi[EntitaDxf::Inserimento], 1);
    EXPECT_NEAR(d.estensione.left(), 0, 1e-6);
    // The 400 x 300 rectangle sets the extents. The block turned by 90 degrees at (390, 100)
    // reaches from x 381 to 390, so it stays inside.
    EXPECT_NEAR(d.estensione.right(), 400, 1e-6);
    EXPECT_NEAR(d.estensione.top(), 0, 1e-6);
    EXPECT_NEAR(d.estensione.bottom(), 300, 1e-6);
    VistaDisegno vista;
    vista.resize(800, 600);
    vista.setDisegno(LeggiDisegnoDxf(file));
    const QImage immagine = vista.istantanea();
    // 1000 * 600 / 800 = 750.
    EXPECT_EQ(immagine.size(), QSize(1000, 750));
    // The line at y 150 is halfway up the 300 high rectangle, so it crosses the centre of the
    // picture.
    EXPECT_TRUE(scuro(immagine.pixel(500, 375))); // the middle line
}

// Drawings of one entity kind or one fault each, written by an outside program, which also gives the extent a
// drawing program shows (its bounding boxes, over what is visible); some hold an entity that must not be drawn,
// inside the visible ones, with the region it would ink.
const char *const disegniDiProva = R"(import sys, os, ezdxf, ezdxf.bbox
out = sys.argv[1]
def case(name, build, patch=None):
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    visible, hidden = build(doc, msp)
    path = os.path.join(out, name + '.dxf')
    doc.saveas(path)
    if patch:
        with open(path) as f:
            text = f.read()
        with open(path, 'w') as f:
            f.write(patch(text))
    lo, hi = ezdxf.bbox.extents(visible)
    line = [name, lo[0], lo[1], hi[0], hi[1]]
    if hidden:
        line += list(hidden)
    print(' '.join(str(v) for v in line))
def square(msp):
    return msp.add_lwpolyline([(0, 0), (100, 0), (100, 100), (0, 100)], close=True)
case('ocs_polilinea', lambda d, m: ([m.add_lwpolyline([(10, 0), (30, 0), (30, 20)],
    dxfattribs={'extrusion': (0, 0.6, 0.8), 'elevation': 5}), m.add_line((0, 0), (5, 5))], None))
case('ocs_specchio', lambda d, m: ([m.add_lwpolyline([(10, 0), (60, 0), (60, 40)], dxfattribs={'extrusion': (0, 0, -1)})], None))
case('ocs_cerchio_di_taglio', lambda d, m: ([m.add_circle((0, 0), 10, dxfattribs={'extrusion': (0, -1, 0)}),
    m.add_line((-10, 0), (-10, 30))], None))
case('ocs_arco', lambda d, m: ([m.add_arc((20, 10), 15, 0, 90, dxfattribs={'extrusion': (0, 0, -1)})], None))
case('ellisse', lambda d, m: ([m.add_ellipse((0, 0), (50, 20), 0.5)], None))
case('arco_ellittico', lambda d, m: ([m.add_ellipse((0, 0), (50, 0), 0.4, start_param=0, end_param=1.5708)], None))
case('spline', lambda d, m: ([m.add_open_spline([(0, 0), (30, 60), (60, -40), (100, 10)], degree=3)], None))
case('spline_razionale', lambda d, m: ([m.add_rational_spline([(0, 0), (50, 80), (100, 0)], [1, 3, 1], degree=2)], None))
case('polilinea_con_archi', lambda d, m: ([m.add_lwpolyline([(0, 0, 0, 0, 1), (100, 0, 0, 0, 0), (100, 30)], format='xyseb')], None))
def hatch_polyline(d, m):
    h = m.add_hatch(color=1)
    h.paths.add_polyline_path([(0, 0, 0), (40, 0, 1), (40, 40, 0), (0, 40, 0)], is_closed=True)
    return [h], None
case('tratteggio_pieno', hatch_polyline)
def hatch_edges(d, m):
    h = m.add_hatch(color=3)
    h.set_pattern_fill('ANSI31', scale=0.5)
    p = h.paths.add_edge_path()
    p.add_line((0, 0), (60, 0))
    p.add_arc((60, 20), 20, -90, 90)
    p.add_line((60, 40), (0, 40))
    p.add_ellipse((0, 20), (0, 20), 0.5, 0, 180)
    return [h], None
case('tratteggio_bordi', hatch_edges)
def dimension(d, m):
    l = m.add_line((0, 0), (100, 0))
    dim = m.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(100, 0))
    dim.render()
    return [l, dim.dimension], None
case('quota', dimension)
def attribs(d, m):
    b = d.blocks.new('ETICHETTA')
    b.add_line((0, 0), (10, 0))
    b.add_attdef('NOME', (0, 5), dxfattribs={'height': 4})
    ref = m.add_blockref('ETICHETTA', (0, 0))
    ref.add_auto_attribs({'NOME': 'CAMERA'})
    return [m.add_line((0, 0), (60, 30))], None
case('attributi', attribs)
case('solido', lambda d, m: ([m.add_solid([(0, 0), (100, 0), (0, 50), (100, 50)])], None))
case('faccia_3d', lambda d, m: ([m.add_3dface([(0, 0, 0), (80, 0, 10), (80, 40, 10), (0, 40, 0)])], None))
case('guida', lambda d, m: ([m.add_leader([(0, 0), (50, 30), (80, 30)])], None))
case('punti', lambda d, m: ([m.add_point((0, 0)), m.add_point((100, 50))], None))
def invisible(d, m):
    s = square(m)
    m.add_circle((50, 50), 20)
    return [s], (32, 32, 68, 68)
# The writer leaves out the visibility: it is written into the circle.
case('invisibile', invisible, lambda t: t.replace('AcDbEntity\n  8\n0\n100\nAcDbCircle',
    'AcDbEntity\n 60\n1\n  8\n0\n100\nAcDbCircle'))
def layer_off(d, m):
    d.layers.add('SPENTO').off()
    d.layers.add('GELO').freeze()
    m.add_circle((50, 50), 20, dxfattribs={'layer': 'SPENTO'})
    m.add_line((30, 60), (70, 60), dxfattribs={'layer': 'GELO'})
    return [square(m)], (32, 32, 68, 68)
case('livelli_spenti', layer_off)
def paper(d, m):
    layout = d.layouts.new('Tavola')
    layout.add_circle((50, 50), 20)
    return [square(m)], (32, 32, 68, 68)
case('spazio_carta', paper)
)";

// One line of the script's output: the drawing's name, the extents of what must be visible, and
// the region that must stay white.
struct DisegnoDiProva {
    QString nome;
    QRectF estensione; // drawing units
    QRectF vietata; // drawing units; empty when there is none
};

// The region of the picture that holds ink (anything not white).
QRect regioneInchiostrata(const QImage &immagine)
{
    // Starts as a null rectangle, which united ignores, so the first inked pixel sets it. An
    // all-white picture returns it empty, and the callers test for that.
    QRect r;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x)
            if (qGray(immagine.pixel(x, y)) < 250)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST(DisegnoDxf, EachEntityKindIsInkedWhereADrawingProgramShowsItAndHiddenOnesAreNot)
{
    if (!pythonModulePresent(QStringLiteral("ezdxf")))
        GTEST_SKIP() << "python3-ezdxf non è installato.";
    TempFolder cartella;
    QString uscita;
    ASSERT_TRUE(runPython(QString::fromUtf8(disegniDiProva), {cartella.path()}, uscita)) << uscita.toStdString();
    std::vector<DisegnoDiProva> casi;
    for (const QString &riga : uscita.split(u'\n', Qt::SkipEmptyParts)) {
        // The fields are the name, the lowest x and y, and the highest x and y. Drawings with a
        // hidden entity add four more for its region, nine in all. Splitting at spaces works
        // because the names have none.
        const QStringList v = riga.split(u' ');
        ASSERT_GE(v.size(), 5) << riga.toStdString();
        DisegnoDiProva c {
            v[0], QRectF(QPointF(v[1].toDouble(), v[2].toDouble()), QPointF(v[3].toDouble(), v[4].toDouble())), {}};
        if (v.size() >= 9)
            c.vietata = QRectF(QPointF(v[5].toDouble(), v[6].toDouble()), QPointF(v[7].toDouble(), v[8].toDouble()));
        casi.push_back(c);
    }
    // One for each case call in the script, so a drawing added there needs this number changed. It
    // also catches a script that stopped halfway.
    ASSERT_EQ(casi.size(), 20u) << uscita.toStdString();
    for (const DisegnoDiProva &c : casi) {
        SCOPED_TRACE(c.nome.toStdString());
        const DisegnoDxf d = LeggiDisegnoDxf(cartella.filePath(c.nome + QStringLiteral(".dxf")));
        // The value given to the attribute on insertion must be among the drawing's entities as a
        // text, since the block's definition holds only the tag.
        if (c.nome == u"attributi") {
            EXPECT_TRUE(std::any_of(d.entita.begin(), d.entita.end(),
                [](const EntitaDxf &e) { return e.tipo == EntitaDxf::Testo && e.testo == u"CAMERA"; }));
        }
        // A DXF dimension is drawn through an anonymous block whose name starts with *D, so it is
        // expected as an insertion of that block.
        if (c.nome == u"quota") {
            EXPECT_TRUE(std::any_of(d.entita.begin(), d.entita.end(),
                [](const EntitaDxf &e) { return e.tipo == EntitaDxf::Inserimento && e.blocco.starts_with("*D"); }));
        }
        // The extent read is the drawing program's, within 1 % of the drawing's size.
        const double tolleranza = 0.01 * std::max(c.estensione.width(), c.estensione.height());
        // A drawing 100 units wide and no higher gets a tolerance of 1 unit on each side.
        EXPECT_NEAR(d.estensione.left(), c.estensione.left(), tolleranza);
        EXPECT_NEAR(d.estensione.right(), c.estensione.right(), tolleranza);
        EXPECT_NEAR(d.estensione.top(), c.estensione.top(), tolleranza);
        EXPECT_NEAR(d.estensione.bottom(), c.estensione.bottom(), tolleranza);
        VistaDisegno vista;
        vista.resize(800, 400);
        vista.setDisegno(d);
        const QImage immagine = vista.istantanea();
        // With VALTOR_SHOTS set to a folder, the pictures are also saved there to be looked at;
        // the checks don't depend on it.
        if (const QString cartellaFoto = qEnvironmentVariable("VALTOR_SHOTS"); !cartellaFoto.isEmpty())
            immagine.save(QDir(cartellaFoto).filePath(QStringLiteral("dxf-%1.png").arg(c.nome)));
        QTransform t = vista.trasformazione();
        // trasformazione maps drawing units to the 800 pixel view. The factor 1.25 is applied
        // after it and carries view pixels on to the 1000 pixel snapshot.
        t *= QTransform::fromScale(1000.0 / 800, 1000.0 / 800);
        // The ink falls where the entity is, within 1 % of the picture (and the pen's width).
        const QRectF attesa = t.mapRect(c.estensione);
        // The expected rectangle comes from mapRect, which returns it upright even though the y
        // axis is turned over, so top compares with top.
        const QRect inchiostro = regioneInchiostrata(immagine);
        // A blank picture stops the test here, before its empty rectangle is compared side by
        // side.
        ASSERT_FALSE(inchiostro.isEmpty());
        // Twelve pixels: one per cent of the 1000 pixel width plus two for the pen.
        const double margine = 0.01 * 1000 + 2;
        EXPECT_NEAR(inchiostro.left(), attesa.left(), margine);
        EXPECT_NEAR(inchiostro.right(), attesa.right(), margine);
        EXPECT_NEAR(inchiostro.top(), attesa.top(), margine);
        EXPECT_NEAR(inchiostro.bottom(), attesa.bottom(), margine);
        if (!c.vietata.isEmpty()) {
            // The region runs from 32 to 68 in both directions. A circle of radius 20 around (50,
            // 50) would cross it near the corners, which are about 25 units from the centre, so a
            // hidden circle that was drawn would leave ink. Three pixels are taken off each side
            // to keep rounding out of the count.
            const QRect vietata = t.mapRect(c.vietata).toAlignedRect().adjusted(3, 3, -3, -3);
            int inchiostrati = 0;
            for (int y = vietata.top(); y <= vietata.bottom(); ++y)
                for (int x = vietata.left(); x <= vietata.right(); ++x)
                    inchiostrati += qGray(immagine.pixel(x, y)) < 250;
            EXPECT_EQ(inchiostrati, 0);
        }
    }
}

// A text of its own plane stands where a drawing program puts it; a mirrored block insertion as well.
TEST(DisegnoDxf, ATextOfItsOwnPlaneIsPlacedInTheDrawing)
{
    // Codes 210, 220 and 230 give the text the normal (0, 0, -1). In such a plane the x axis
    // points the other way, so the point (20, 20) of the text is (-20, 20) in the drawing.
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n-100.0\n21\n50.0\n"
                           "0\nTEXT\n8\n0\n10\n20.0\n20\n20.0\n40\n5.0\n1\nNORD\n210\n0.0\n220\n0.0\n230\n-1.0\n"
                           "0\nENDSEC\n0\nEOF\n";
    const DisegnoDxf d = LeggiDisegnoDxf(dxf, QStringLiteral("testo.dxf"));
    // The line comes first and the text second, in the order of the file.
    ASSERT_EQ(d.entita.size(), 2u);
    EXPECT_EQ(d.entita[1].tipo, EntitaDxf::Testo);
    EXPECT_NEAR(d.entita[1].centro.x(), -20, 1e-9);
    EXPECT_NEAR(d.entita[1].centro.y(), 20, 1e-9);
}

// A drawing cut short anywhere is refused with the reason and the file's name, never drawn half.
TEST(DisegnoDxf, ADrawingCutShortIsRefused)
{
    QFile f(pianta());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray intero = f.readAll();
    // The cuts fall at different depths, from soon after the beginning to just before the end,
    // where most entities have already been read.
    for (double quanto : {0.1, 0.35, 0.5, 0.8, 0.97}) {
        const QByteArray tagliato = intero.left(qsizetype(double(intero.size()) * quanto));
        try {
            LeggiDisegnoDxf(tagliato, QStringLiteral("tagliato.dxf"));
            ADD_FAILURE() << quanto;
        } catch (const ValtorError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il disegno \"tagliato.dxf\"")))
                << e.message().toStdString();
            // The reason must be that the file is incomplete, not a general reading error.
            EXPECT_TRUE(e.message().contains(QStringLiteral("incompleto"))) << e.message().toStdString();
        }
    }
}

} // namespace

namespace {

// Wraps entities in the smallest file the tests need. The body must be whole pairs of code and
// value lines, starting with a 0 line and ending with a line break, or the closing part would be
// paired wrongly.
QByteArray entita(const QByteArray &corpo)
{
    return "0\nSECTION\n2\nENTITIES\n" + corpo + "0\nENDSEC\n0\nEOF\n";
}

// What drawing programs show of texts, splines and attributes, drawn the same here.
TEST(DisegnoDxf, TextsSplinesAndAttributesFollowTheDrawingProgramsConventions)
{
    // Only texts: the snapshot shows them, one or several, single or multi-line.
    for (const QByteArray &testi : {QByteArray("0\nTEXT\n8\n0\n10\n0.0\n20\n0.0\n40\n10.0\n1\nSOGGIORNO\n"
                                               "0\nTEXT\n8\n0\n10\n100.0\n20\n60.0\n40\n10.0\n1\nCUCINA\n"),
             QByteArray("0\nTEXT\n8\n0\n10\n5.0\n20\n5.0\n40\n2.5\n1\nBAGNO\n"),
             QByteArray("0\nMTEXT\n8\n0\n10\n0.0\n20\n0.0\n40\n3.0\n1\nPiano terra\\Pscala 1:100\n")}) {
        const DisegnoDxf d = LeggiDisegnoDxf(entita(testi), QStringLiteral("testi.dxf"));
        VistaDisegno vista;
        vista.resize(800, 400);
        vista.setDisegno(d);
        // A text alone must count towards the extents, since there is no line here for the view to
        // be fitted to.
        EXPECT_FALSE(regioneInchiostrata(vista.istantanea()).isEmpty()) << "a drawing of texts saved blank";
    }
    // The special characters of texts and attributes.
    {
        const DisegnoDxf d = LeggiDisegnoDxf(
            entita("0\nTEXT\n8\n0\n10\n0.0\n20\n0.0\n40\n2.5\n1\n%%UPianta%%u h 2,70 %%p0,05 %%C20 90%%d 5%%%\n"),
            QStringLiteral("simboli.dxf"));
        ASSERT_EQ(d.entita.size(), 1u);
        // The codes work in either case: %%u switches underlining and leaves no character, %%p
        // gives ±, %%c gives Ø, %%d gives the degree sign and %%% a single per cent sign.
        EXPECT_EQ(d.entita[0].testo, QStringLiteral("Pianta h 2,70 ±0,05 Ø20 90° 5%"));
    }
    // A spline given by its control points alone is the clamped uniform curve, inside its control polygon:
    // a cubic on the corners of a 100 x 100 square rises to 75.
    {
        // Code 71 gives degree 3, 72 no knots and 73 four control points, so the reader has to
        // supply the knots itself.
        const DisegnoDxf d = LeggiDisegnoDxf(entita("0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n0\n73\n4\n74\n0\n"
                                                    "10\n0.0\n20\n0.0\n30\n0.0\n10\n0.0\n20\n100.0\n30\n0.0\n"
                                                    "10\n100.0\n20\n100.0\n30\n0.0\n10\n100.0\n20\n0.0\n30\n0.0\n"),
            QStringLiteral("spline.dxf"));
        EXPECT_NEAR(d.estensione.width(), 100, 1);
        // With four points the clamped cubic is a Bézier curve, and its height is 300 * t * (1 -
        // t), which is 75 at t = 0.5. Measuring the control points instead would give 100.
        EXPECT_NEAR(d.estensione.height(), 75, 1);
    }
    // A constant attribute definition shows with its block; one the insertion fills in does not.
    {
        // The two ATTDEF entries differ in code 70: 2 marks the first as constant, with the text
        // F1, and 0 leaves the second to be filled in by each insertion. This insertion carries no
        // attributes.
        const DisegnoDxf d
            = LeggiDisegnoDxf("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nFINESTRA\n70\n2\n10\n0.0\n20\n0.0\n30\n0.0\n"
                              "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n10.0\n21\n0.0\n"
                              "0\nATTDEF\n8\n0\n10\n0.0\n20\n5.0\n40\n2.0\n1\nF1\n3\nTipo\n2\nTIPO\n70\n2\n"
                              "0\nATTDEF\n8\n0\n10\n0.0\n20\n8.0\n40\n2.0\n1\nX\n3\nNote\n2\nNOTE\n70\n0\n"
                              "0\nENDBLK\n8\n0\n0\nENDSEC\n"
                              "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nFINESTRA\n10\n50.0\n20\n50.0\n"
                              "0\nENDSEC\n0\nEOF\n",
                QStringLiteral("attributi.dxf"));
        QStringList testi;
        // Looks through the blocks and not the drawing's entities, because a constant text belongs
        // to the definition and is repeated with each insertion.
        for (const auto &[nome, contenuto] : d.blocchi)
            for (const EntitaDxf &e : contenuto)
                if (e.tipo == EntitaDxf::Testo)
                    testi << e.testo;
        EXPECT_EQ(testi, QStringList {QStringLiteral("F1")});
    }
}

// The viewer gives the drawing's size the Italian way.
TEST(ImportaDisegno, TheSizeIsWrittenWithTheDecimalComma)
{
    TempFolder cartella;
    const QString file = cartella.write(
        QStringLiteral("rettangolo.dxf"), entita("0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n200.0\n21\n130.0\n"));
    TImportCADForm form;
    form.cFileName = file;
    // The file name must be set first, since Carica takes no argument. The form is never shown.
    form.Carica();
    // Three decimals for each of the three sizes. The line runs from (0, 0) to (200, 130) and has
    // no z, so the last one is zero.
    EXPECT_EQ(form.pannelloDimensioni->text(), QStringLiteral("200,000 x 130,000 x 0,000"));
}

} // namespace

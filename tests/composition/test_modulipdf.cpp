/*
 * Tests the filling of the delegation form, first as a list of 79 values and then as a finished
 * PDF. SetUp() opens a fixture document and gives it a natural person, a legal person and a
 * consultant. ValoriDelegaPlanimetrie() is checked by index for both persons,
 * CompilaDelegaPlanimetrie() by reading the written file back with Poppler. The value at index i
 * belongs to the form field numbered i + 1, so index 0 is CAMPO1_0.
 */
#include "composition/modulipdf.h"
#include "documentodiprova.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace {

// The fixture document with a natural and a legal person, the consultant, and a property with seven parcels.
class DelegaPlanimetrie : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prova.config.cTempPath);
        prova.riempi();
        prova.config.cTestiPath = QStringLiteral(VALTOR_SHIPPED_DIR "/Testi");
        documento = prova.crea();
        documento->ApriTutto();
        DocumentoPratica &d = *documento;
        ClientDataSet &s = d.ClientDataSetSOGGETTI;
        s.first();
        s.edit();
        s.fieldByName("NATURA").setAsString(QStringLiteral("PERSONA FISICA"));
        s.fieldByName("LDINAS").setAsString(QStringLiteral("Forlì (FC)."));
        s.fieldByName("DDINAS").setAsDate(QDate(1960, 3, 5));
        s.fieldByName("CODFIS").setAsString(QStringLiteral("RSSMRA60C05D704X"));
        s.fieldByName("IDIRES").setAsString(QStringLiteral("via Roma"));
        s.fieldByName("NCIVICODIRES").setAsString(QStringLiteral("3"));
        s.post();
        // The ids pick the subject in the tests, so each is taken while the cursor is still on its
        // row.
        fisica = s.fieldByName("IDUNICO").asInteger();
        s.next();
        s.edit();
        s.fieldByName("NATURA").setAsString(QStringLiteral("PERSONA GIURIDICA"));
        s.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Edilità srl"));
        s.fieldByName("PIVA").setAsString(QStringLiteral("01234567890"));
        s.post();
        giuridica = s.fieldByName("IDUNICO").asInteger();
        ClientDataSet &t = d.ClientDataSetPROFESSIONISTA;
        t.first();
        // The table may hold no consultant yet; then a row is appended in place of the edit.
        if (t.isEmpty())
            t.append();
        else
            t.edit();
        t.fieldByName("COGNOME-RAGSOC").setAsString(QStringLiteral("Verdi"));
        t.fieldByName("NOME").setAsString(QStringLiteral("Luca"));
        t.fieldByName("LSEDELEG").setAsString(QStringLiteral("Cesena (FC)"));
        t.post();
        // Neither function under test takes a property as argument, so the table is left on its
        // first row.
        d.ClientDataSetIMMOBILI.first();
    }
    TempFolder temp;
    // Built from temp.path(), so temp has to be declared first.
    DocumentoDiProva prova {temp.path()};
    std::unique_ptr<DocumentoPratica> documento;
    qint64 fisica = 0, giuridica = 0;
};

TEST_F(DelegaPlanimetrie, TheValuesFollowTheSubjectsKindAndKeepTheAccents)
{
    const QStringList f = ValoriDelegaPlanimetrie(*documento, fisica, QDate(2026, 12, 27));
    ASSERT_EQ(f.size(), 79);
    EXPECT_EQ(f[0], QStringLiteral("BIANCHI LUCIA"));
    // Upper case, with the province and the full stop of "Forlì (FC)." removed.
    EXPECT_EQ(f[1], QStringLiteral("FORLÌ"));
    EXPECT_EQ(f[2], QStringLiteral("05/03/1960"));
    EXPECT_EQ(f[5], QStringLiteral("VIA ROMA N. 3"));
    // The tax code takes one field per character, 16 of them from index 6.
    EXPECT_EQ(f.mid(6, 16).join(QString()), QStringLiteral("RSSMRA60C05D704X"));
    // Indexes 28 to 47 are for a legal person and 0 to 27 for a natural one; the part that doesn't
    // apply stays empty. The message prints i + 1, the number in the field's name.
    for (int i = 28; i < 48; ++i)
        EXPECT_TRUE(f[i].isEmpty()) << i + 1;
    EXPECT_EQ(f[48], QStringLiteral("VERDI LUCA"));
    EXPECT_EQ(f[78], QStringLiteral("CESENA, 27/12/2026"));

    const QStringList g = ValoriDelegaPlanimetrie(*documento, giuridica, QDate(2026, 12, 27));
    for (int i = 0; i < 28; ++i)
        EXPECT_TRUE(g[i].isEmpty()) << i + 1;
    EXPECT_EQ(g[28], QStringLiteral("RAPPRESENTANTE LEGALE"));
    EXPECT_EQ(g[29], QStringLiteral("EDILITÀ SRL"));
    EXPECT_EQ(g.mid(32, 11).join(QString()), QStringLiteral("01234567890"));
    for (int i = 43; i < 48; ++i)
        EXPECT_TRUE(g[i].isEmpty()) << i + 1;
    // From row 49 on the two are alike.
    EXPECT_EQ(f.mid(48), g.mid(48));
    // The fixture's property has two cadastral rows: two groups, the others empty.
    EXPECT_EQ(g[53], QStringLiteral("FORLÌ"));
    EXPECT_EQ(g[58], QStringLiteral("FORLÌ"));
    // The groups start five apart, at 53 and 58, so two of them reach index 62 and the next three
    // stay empty.
    for (int i = 63; i < 78; ++i)
        EXPECT_TRUE(g[i].isEmpty()) << i + 1;
}

TEST_F(DelegaPlanimetrie, TheModelIsFilledWithFieldsEveryViewerShows)
{
    RecordingShellOpener apertura;
    const QString cVecchio = temp.write(QStringLiteral("temp/TEMPPDF/ALTRO_1.PDF"), "vecchio");
    // Makes sure the old file lies in the very folder the fill uses; elsewhere its removal would
    // not be tested.
    ASSERT_EQ(QFileInfo(cVecchio).absolutePath(),
        QDir(QDir(prova.config.cTempPath).filePath(QStringLiteral("TEMPPDF"))).absolutePath());
    const QString cFile = CompilaDelegaPlanimetrie(*documento, fisica, QDate(2026, 12, 27), prova.config);
    EXPECT_EQ(cFile, QDir(prova.config.cTempPath).filePath(QStringLiteral("TEMPPDF/DELEGA PLANIMETRIE_0.PDF")));
    EXPECT_EQ(apertura.opened, QStringList {cFile});
    EXPECT_FALSE(QFileInfo::exists(cVecchio)) << "an earlier fill goes";
    EXPECT_EQ(qpdfCheck(cFile), QString());
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(cFile);
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> pagina(pdf->page(0));
    std::vector<std::unique_ptr<Poppler::FormField>> campi = pagina->formFields();
    ASSERT_EQ(campi.size(), 79u);
    EXPECT_EQ(campi[0]->fullyQualifiedName(), QStringLiteral("CAMPO1_0"));
    EXPECT_EQ(campi[78]->fullyQualifiedName(), QStringLiteral("CAMPO79_0"));
    auto *nome = dynamic_cast<Poppler::FormFieldText *>(campi[0].get());
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(nome->text(), QStringLiteral("BIANCHI LUCIA"));
    EXPECT_EQ(dynamic_cast<Poppler::FormFieldText *>(campi[1].get())->text(), QStringLiteral("FORLÌ"));
    // The first field's box: 55 mm from the left, 37 mm from the top, 135 x 5 mm (rectangles are page fractions).
    const QRectF r = campi[0]->rect();
    // Fractions times the A4 size, 210 x 297 mm, give millimetres: a left of about 0.262 is 55.
    EXPECT_NEAR(r.left() * 210, 55, 0.2);
    EXPECT_NEAR(r.top() * 297, 37, 0.2);
    EXPECT_NEAR(r.width() * 210, 135, 0.2);
    EXPECT_EQ(dynamic_cast<Poppler::FormFieldText *>(campi[6].get())->textAlignment(), Qt::AlignHCenter);
    // The value is drawn: the first field's box holds dark pixels at 100 dpi.
    const QImage immagine = pagina->renderToImage(100, 100);
    // At 100 dpi the 135 x 5 mm box is about 531 x 20 pixels. Counting the pixels with a grey
    // below 100 shows that the value is painted and not just stored in the field.
    const QRect box(int(r.left() * immagine.width()), int(r.top() * immagine.height()),
        int(r.width() * immagine.width()), int(r.height() * immagine.height()));
    int scuri = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            scuri += qGray(immagine.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(scuri, 30);
}

} // namespace

/*
 * Writes the small recurring pieces of a word-processor report into a TextControl: blank lines,
 * page breaks, titles, titled sections, pictures and whole loaded documents. The control's input
 * position, font and alignment are the state the functions share, so a call starts from what the
 * one before left there. Functions that take nPosizione hand back the position after their text,
 * and the caller passes it on to the next one.
 */
#include "composizionewp.h"

#include "common/file_cartelle.h"
#include "common/pdf_immagini.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "platform/dataset/clientdataset.h"
#include "platform/wordproc/routinewp.h"
#include "platform/wordproc/textcontrol.h"
#include "variabili.h"

#include <QColor>
#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>

// Only the first record counts, and only the first character of its trimmed value: " 2" and "2B"
// both give DOC. A missing field or a table without records gives the empty string.
QString EstensioneDocumentoWP(const QString &cSystemPath)
{
    ClientDataSet opzioni;
    opzioni.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("OPZIONI.CDS")));
    opzioni.first();
    const Field *tipo = opzioni.findField(QStringLiteral("TIPOWP"));
    const QString cTipo = tipo && !opzioni.eof() ? tipo->asString().trimmed().left(1) : QString();
    return cTipo == u"1" ? QStringLiteral("QEL")
        : cTipo == u"2"  ? QStringLiteral("DOC")
        : cTipo == u"3"  ? QStringLiteral("RTF")
                         : QString();
}

void InserisciRigheVuote(TextControl &control, int &nPosizione, int nRighe, int nDimensione)
{
    const int nPrima = control.FontSize();
    control.setSelStart(nPosizione);
    control.setFontSize(nDimensione);
    for (int i = 0; i < nRighe; ++i)
        nPosizione = InserisciTesto(control, QStringLiteral("\r\n"), nPosizione);
    control.setFontSize(nPrima);
}

void InserisciSaltoPagina(TextControl &control, int &nPosizione)
{
    nPosizione = InserisciTesto(control, QStringLiteral("\r\n"), nPosizione);
    control.setSelStart(nPosizione);
    control.InsertPageBreak();
}

void InserisciTitoloArgento(TextControl &control, int nTabella, const QString &cTitolo)
{
    control.TableInsert(1, 1, nTabella);
    ImpostaAttributiCella(control, nTabella, 1, 10200, -1, 0);
    control.setTableCellBackground(nTabella, 1, 1, QColor(192, 192, 192));
    control.setSelStart(control.TableCellStart(nTabella, 1, 1) - 1);
    control.setFontSize(16);
    control.setFontBold(true);
    ScriviCellaTabella(control, nTabella, 1, 1, 0, -1, 0, cTitolo);
}

// The incoming nPosizione is not read: the title goes in at the input position and the argument
// only returns where the section ends. The size drops by 5 after the title and rises by 5 at the
// end, so a section begun at 16 sets its text at 11 and leaves 16 for the next one.
void ComponiSezioneWP(TextControl &control, const SostituzioneVariabili &variabili, const QString &cTitolo,
    const QString &cTesto, int &nPosizione)
{
    control.setFontBold(true);
    control.setFontUnderline(true);
    nPosizione = InserisciTesto(control, cTitolo, control.SelStart());
    control.setFontSize(control.FontSize() - 5);
    InserisciRigheVuote(control, nPosizione, 2, 10);
    control.setFontUnderline(false);
    control.setFontBold(false);
    if (const QString testo = TogliACapoFinali(cTesto); !testo.isEmpty()) {
        const int nAllineamento = control.Alignment();
        control.setAlignment(3);
        nPosizione = InserisciTestoRTF(
            control, TogliParagrafoFinaleRTF(variabili.SostituisciVariabili(testo, false)), nPosizione);
        control.setAlignment(nAllineamento);
    }
    nPosizione = control.SelStart();
    control.setFontSize(control.FontSize() + 5);
    InserisciRigheVuote(control, nPosizione, 3, 10);
}

void InserisciImmagineWP(TextControl &control, const Field *campo, int nTarget)
{
    if (!campo)
        return;
    QImage immagine;
    CampoImmagineInBitmap(*campo, immagine);
    if (immagine.isNull())
        return;
    const int nLato = std::max(immagine.width(), immagine.height());
    // The scale is a whole percentage, rounded down: 800 x 600 with a target of 300 gives 37, so
    // 296 x 222 pixels, passed as 4440 x 3330 twips. A picture smaller than the target is enlarged
    // the same way.
    const int nScala = nLato > 0 ? nTarget * 100 / nLato : 100;
    // The control's picture unit is the pixel (15 twips).
    control.InsertImage(immagine, immagine.width() * nScala / 100 * 15, immagine.height() * nScala / 100 * 15);
    int n = InserisciTesto(control, QStringLiteral("\r\n"), control.SelStart());
    InserisciRigheVuote(control, n, 2, 10);
}

void InserisciDocumentoQel(
    TextControl &relazione, TextControl &appoggio, const QString &cFile, const QString &cFontName)
{
    if (cFile.isEmpty() || !EsisteFileSicuro(cFile))
        return;
    TestataDocumentoTX testata;
    appoggio.document().clear();
    if (!CaricaDocumentoTX(cFile, 3, true, nullptr, appoggio, false, testata))
        return;
    // Merging a format that holds only the font family leaves sizes, bold and the other attributes
    // of the loaded text as they are.
    QTextCursor tutto(&appoggio.document());
    tutto.select(QTextCursor::Document);
    QTextCharFormat font;
    font.setFontFamilies({cFontName});
    tutto.mergeCharFormat(font);
    relazione.PasteRtf(QString::fromLatin1(appoggio.toRtf()));
    appoggio.document().clear();
}

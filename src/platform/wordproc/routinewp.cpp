/*
 * Loads, saves and fills documents held in a TextControl. Saving chooses its branch by the file
 * name's last three letters and loading by a format number; in both, a ValtorError ends in a
 * single catch that shows an error box. DOC files, and PDF on saving, pass through an RTF file in
 * a temporary folder. Page settings travel between the control's fields and the .qel page record.
 * The insertion and table routines share the control's one cursor, so the order of their calls
 * matters.
 */
#include "routinewp.h"

#include "platform/core/filereplacement.h"
#include "platform/core/officeconversion.h"
#include "platform/core/valtorerror.h"
#include "platform/richtext/rtfreader.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompter.h"
#include "textcontrol.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void errore(const QString &testo)
{
    Prompter::current().showMessage(MessageRequest::make(MessageKind::Error, testo, {MessageButton::Ok}));
}

QString nativo(const QString &cFile)
{
    return QDir::toNativeSeparators(cFile);
}

void scriviFile(const QString &cFile, const QByteArray &dati)
{
    FileReplacement::writeFile(cFile, dati);
}

QByteArray leggiFile(const QString &cFile)
{
    QFile f(cFile);
    if (!f.open(QIODevice::ReadOnly))
        throw ValtorError(
            QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(nativo(cFile), fileErrorText(f)));
    return f.readAll();
}

// Written field by field, so padding in the struct never reaches the file: 1 + 6 × 4 + 2 = 27
// bytes. The field order must match leggiRecord.
QByteArray recordPagina(const RecordPaginaTX &r)
{
    QByteArray dati;
    QDataStream s(&dati, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << r.nTipo << r.nMargineSinistro << r.nMargineSuperiore << r.nMargineDestro << r.nMargineInferiore
      << r.nAltezzaPagina << r.nLarghezzaPagina << r.nRiservato;
    return dati;
}

RecordPaginaTX leggiRecord(QDataStream &s)
{
    RecordPaginaTX r;
    s >> r.nTipo >> r.nMargineSinistro >> r.nMargineSuperiore >> r.nMargineDestro >> r.nMargineInferiore
        >> r.nAltezzaPagina >> r.nLarghezzaPagina >> r.nRiservato;
    // QDataStream doesn't throw on short data but sets its status, so one check after the last
    // field covers the whole record.
    if (s.status() != QDataStream::Ok)
        throw ValtorError(QStringLiteral("il file è troncato"));
    return r;
}

void paginaDaRecord(TextControl &control, const RecordPaginaTX &r)
{
    control.PageMarginL = r.nMargineSinistro;
    control.PageMarginT = r.nMargineSuperiore;
    control.PageMarginR = r.nMargineDestro;
    control.PageMarginB = r.nMargineInferiore;
    control.PageHeight = r.nAltezzaPagina;
    control.PageWidth = r.nLarghezzaPagina;
}

// Settings the loaded file gives win over those the control has.
void paginaDaFile(TextControl &control, const RtfPageSetup &p)
{
    const std::pair<int, int *> valori[]
        = {{p.width, &control.PageWidth}, {p.height, &control.PageHeight}, {p.left, &control.PageMarginL},
            {p.top, &control.PageMarginT}, {p.right, &control.PageMarginR}, {p.bottom, &control.PageMarginB}};
    for (const auto &[valore, campo] : valori) {
        // Zero or less counts as not given, and the control keeps its own value for that field.
        if (valore > 0)
            *campo = valore;
    }
}

// Where the RTF group opening at start ends (just past its closing brace), or the end of the data.
qsizetype fineGruppoRtf(const QByteArray &dati, qsizetype inizio)
{
    // Counts nesting depth and stops when it returns to zero. In "{a\}b}" the backslash skips the
    // inner brace, the last brace closes the group and 6 is returned.
    int livello = 0;
    for (qsizetype i = inizio; i < dati.size(); ++i) {
        const char c = dati.at(i);
        if (c == '\\') {
            ++i; // an escaped brace or backslash
        } else if (c == '{') {
            ++livello;
        } else if (c == '}' && --livello == 0) {
            return i + 1;
        }
    }
    return dati.size();
}

// Tries UTF-8 first and reads the bytes as Latin-1 if any sequence is invalid. A lone byte E0, for
// example, is not valid UTF-8 and becomes "à". The order matters, since Latin-1 accepts every byte
// and would never fail.
QString testoSemplice(const QByteArray &dati)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = utf8.decode(dati);
    return utf8.hasError() ? QString::fromLatin1(dati) : testo;
}

// "$PAGINA$" of a header or footer becomes the page number field.
void campiPagina(TextControl &control, int nParte)
{
    control.HeaderFooterActivate(nParte);
    // Find leaves the match selected, so setting empty text deletes it and the field takes its
    // place. Each pass removes one placeholder, which is why searching again from the same
    // position comes to an end.
    for (int n = control.Find(QStringLiteral("$PAGINA$"), -1); n >= 0;
         n = control.Find(QStringLiteral("$PAGINA$"), n)) {
        control.setSelText(QString());
        control.FieldInsertPageNumber();
    }
    // Goes back to the main text, with the cursor at its start.
    control.HeaderFooterActivate(0);
}

// Reads the three layouts that start with a 4-byte version and a flag byte: the current one with
// one page record, the earlier one with up to three records and parts, and, for any other version
// number, plain RTF from byte 5. Failures are thrown as ValtorError for CaricaDocumentoTX to show.
void caricaQel(const QString &cFile, bool lAllaSelezione, TextControl &control, TestataDocumentoTX &testata)
{
    const QByteArray dati = leggiFile(cFile);
    QDataStream s(dati);
    s.setByteOrder(QDataStream::LittleEndian);
    qint32 nVersione = 0;
    quint8 nFlag = 0;
    s >> nVersione >> nFlag;
    if (s.status() != QDataStream::Ok)
        throw ValtorError(QStringLiteral("il file è troncato"));
    if (nVersione == nVersioneQel) {
        testata.pagina = leggiRecord(s);
        paginaDaRecord(control, testata.pagina);
        // The RTF starts at byte 32: 4 for the version, 1 for the flag and 27 for the record.
        // Sizes stated in the RTF are applied after the record and so replace its values.
        paginaDaFile(control, control.loadRtf(dati.mid(nTestataQel), lAllaSelezione));
        return;
    }
    if (nVersione == nVersioneQelPrecedente) {
        control.HeaderFooter = 0;
        testata.nFlag = nFlag;
        s >> testata.nParti;
        // The limit keeps a damaged count from driving the loops below, which also index the
        // record list by part number.
        if (s.status() != QDataStream::Ok || testata.nParti < 1 || testata.nParti > 3)
            throw ValtorError(QStringLiteral("il numero delle parti del documento non è valido"));
        QList<RecordPaginaTX> record;
        for (int i = 0; i < testata.nParti; ++i) {
            record << leggiRecord(s);
            // Only a record of type 1 sets the page; those of the header and footer just tell
            // which part their text belongs to.
            if (record.back().nTipo == 1) {
                testata.pagina = record.back();
                paginaDaRecord(control, record.back());
            }
        }
        // Each part after the records, one after another: the text, then the header and the footer.
        qsizetype nInizio = 9 + 27 * qsizetype(testata.nParti);
        // The first part follows 4 bytes of version, 1 of flag, 4 of count and the records: with
        // two parts, at 9 + 54 = 63. Data that ends early leaves the remaining parts unread
        // without an error.
        for (int i = 0; i < testata.nParti && nInizio < dati.size(); ++i) {
            const qsizetype nFine = fineGruppoRtf(dati, nInizio);
            // Record types become the control's part numbers: 2 is the header (1), 3 the footer
            // (4), anything else the main text (0).
            const int nParte = record[i].nTipo == 2 ? 1 : record[i].nTipo == 3 ? 4 : 0;
            control.HeaderFooterActivate(nParte);
            // The page setup returned here is dropped, so the type 1 record decides the page. Only
            // the main text can go in at the selection; a header or footer is replaced.
            control.loadRtf(dati.mid(nInizio, nFine - nInizio), nParte == 0 ? lAllaSelezione : false);
            // Bytes between two parts are skipped up to the next opening brace, as fineGruppoRtf
            // has to start on one.
            nInizio = nFine;
            while (nInizio < dati.size() && dati.at(nInizio) != '{')
                ++nInizio;
        }
        control.HeaderFooterActivate(0);
        // 5 is 1 + 4, the bits for header and footer; toRtf writes neither part without its bit.
        control.HeaderFooter = 5;
        campiPagina(control, 1);
        campiPagina(control, 4);
        return;
    }
    // Without a page record the page becomes A4 portrait with one-inch margins, in twips (1440 to
    // the inch). Sizes given in the RTF are not applied on this path.
    control.PageMarginL = control.PageMarginT = control.PageMarginR = control.PageMarginB = 1440;
    control.PageWidth = 11906;
    control.PageHeight = 16837;
    control.loadRtf(dati.mid(5), lAllaSelezione);
}

} // namespace

// Turns the bits of a border code into attributes for setTableCellAttribute. Code 3 (1 + 2) gives
// 6 and 7, top and right; code 15 gives the single attribute 2, which draws all four sides in one
// call.
QList<int> AttributiBordo(int nBordo)
{
    if (nBordo == 15)
        return {2};
    QList<int> attributi;
    // -1 has every bit set, so without this check "no border" would draw all of them.
    if (nBordo < 1 || nBordo > 15)
        return attributi;
    if (nBordo & 1)
        attributi << 6;
    if (nBordo & 2)
        attributi << 7;
    if (nBordo & 4)
        attributi << 8;
    if (nBordo & 8)
        attributi << 5;
    return attributi;
}

// Only the QEL branch fills in the version, flag and page of testata. On failure nStato and the
// window title stay as they were.
void SalvaDocumentoTX(
    const QString &cFile, quint8 nFlag, QWidget *form, TextControl &control, bool lCaption, TestataDocumentoTX &testata)
{
    // The last three letters, not the suffix, decide: ".html" gives "TML".
    const QString cTipo = cFile.right(3).toUpper();
    try {
        if (cTipo == u"RTF") {
            scriviFile(cFile, control.toRtf());
        } else if (cTipo == u"HTM" || cTipo == u"TML") {
            scriviFile(cFile, control.document().toHtml().toUtf8());
        } else if (cTipo == u"TXT") {
            // toPlainText separates paragraphs with a bare line feed; the file gets CR LF.
            scriviFile(cFile, control.document().toPlainText().replace(u'\n', kCrLf).toUtf8());
        } else if (cTipo == u"DOC" || cTipo == u"PDF") {
            // The folder and the RTF in it are removed when lavoro goes out of scope, also when
            // the conversion throws, so convert must finish with the files before it returns.
            QTemporaryDir lavoro;
            if (!lavoro.isValid())
                throw ValtorError(QStringLiteral("impossibile creare una cartella temporanea"));
            const QString cRtf = QDir(lavoro.path()).filePath(QStringLiteral("documento.rtf"));
            scriviFile(cRtf, control.toRtf());
            OfficeConversion::convert(cRtf, cFile);
        } else if (cTipo != u"QEL") {
            throw ValtorError(QStringLiteral("il formato \".%1\" non è previsto (si salvano documenti .qel, RTF, DOC, "
                                             "HTML, TXT e PDF)")
                                  .arg(QFileInfo(cFile).suffix()));
        } else {
            testata.nVersione = nVersioneQel;
            testata.nFlag = nFlag;
            // Filled by position: type, the left, top, right and bottom margins, height, width,
            // reserved. Height comes before width, as in the record.
            testata.pagina = {1, control.PageMarginL, control.PageMarginT, control.PageMarginR, control.PageMarginB,
                control.PageHeight, control.PageWidth, 0};
            QByteArray dati;
            QDataStream s(&dati, QIODevice::WriteOnly);
            s.setByteOrder(QDataStream::LittleEndian);
            // The version constant is a qint32 and the flag a quint8, so exactly 5 bytes come
            // before the record. Changing either type would shift everything that caricaQel reads.
            s << nVersioneQel << nFlag;
            dati += recordPagina(testata.pagina);
            scriviFile(cFile, dati + control.toRtf());
        }
    } catch (const ValtorError &e) {
        errore(QStringLiteral("Errore nel salvare il file ") + nativo(cFile) + kCrLf + e.message());
        return;
    }
    // A PDF is an export, so the window keeps the title of the document being edited.
    if (lCaption && form && cTipo != u"PDF")
        form->setWindowTitle(QFileInfo(cFile).fileName().toUpper());
    testata.nStato = 0;
}

// On success the form is shown, with the file name as its title if lCaption is set. Formats 1, 4,
// 5 and 9 leave testata untouched; only the .qel branch writes to it.
bool CaricaDocumentoTX(const QString &cFile, int nFormato, bool lAllaSelezione, QWidget *form, TextControl &control,
    bool lCaption, TestataDocumentoTX &testata)
{
    const HourglassGuard clessidra;
    try {
        switch (nFormato) {
        case 1: {
            const QString testo = testoSemplice(leggiFile(cFile));
            if (!lAllaSelezione)
                control.document().clear();
            // Goes in at the cursor; when replacing, the clear above has already moved that to the
            // start.
            control.setSelText(testo);
            control.setSelStart(0);
            break;
        }
        case 4: {
            const QString html = testoSemplice(leggiFile(cFile));
            if (lAllaSelezione) {
                // A cursor of its own inserts the HTML, since the control offers no call for it.
                QTextCursor c(&control.document());
                c.setPosition(control.SelStart());
                c.insertHtml(html);
            } else {
                control.document().setHtml(html);
            }
            control.setSelStart(0);
            break;
        }
        case 5:
            // The page sizes in the RTF are taken over even when the text is only inserted at the
            // selection.
            paginaDaFile(control, control.loadRtf(leggiFile(cFile), lAllaSelezione));
            control.setSelStart(0);
            break;
        case 9: {
            QTemporaryDir lavoro;
            if (!lavoro.isValid())
                throw ValtorError(QStringLiteral("impossibile creare una cartella temporanea"));
            const QString cRtf = QDir(lavoro.path()).filePath(QStringLiteral("documento.rtf"));
            // convert works from the original file; the RTF it makes is then loaded just as in
            // format 5.
            OfficeConversion::convert(cFile, cRtf);
            paginaDaFile(control, control.loadRtf(leggiFile(cRtf), lAllaSelezione));
            control.setSelStart(0);
            break;
        }
        default:
            caricaQel(cFile, lAllaSelezione, control, testata);
            break;
        }
    } catch (const ValtorError &e) {
        errore(QStringLiteral("Errore durante l'apertura ") + nativo(cFile) + kCrLf + e.message());
        if (form)
            form->close();
        return false;
    }
    if (lCaption && form)
        form->setWindowTitle(QFileInfo(cFile).fileName().toUpper());
    if (form)
        form->show();
    return true;
}

// The unnamed flag has no effect. The text goes in at the control's current position, which the
// caller must set first.
bool IncollaRTF(TextControl &control, const QString &cTesto, bool)
{
    if (!RtfReader::isRtf(cTesto))
        return false;
    return control.PasteRtf(cTesto);
}

int InserisciTesto(TextControl &control, const QString &cTesto, int nPosizione)
{
    control.setSelStart(nPosizione);
    control.setSelText(cTesto);
    // CR LF becomes one paragraph break, a single position: inserted at 10 it returns 11, while
    // "abc" returns 13.
    return nPosizione + (cTesto == kCrLf ? 1 : int(cTesto.size()));
}

int InserisciTestoRTF(TextControl &control, const QString &cTesto, int nPosizione)
{
    if (!RtfReader::isRtf(cTesto))
        return InserisciTesto(control, cTesto, nPosizione);
    // Read before the cursor moves, because these getters report the format at the cursor.
    const int nDimensione = control.FontSize();
    const bool lGrassetto = control.FontBold();
    const int nAllineamento = control.Alignment();
    const QString cFont = control.FontName();
    control.setSelStart(nPosizione);
    if (!IncollaRTF(control, cTesto, true)) {
        errore(QStringLiteral("Errore nella lettura del campo: ") + kCrLf + cTesto);
        control.setSelStart(nPosizione);
    }
    // An unmoved cursor means that nothing went in, as after a failed paste.
    if (control.SelStart() == nPosizione)
        return nPosizione;
    const int nDopo = control.SelStart();
    // With nothing selected, the font calls affect only what is typed next. The alignment belongs
    // to the paragraph, so the one the cursor ends in takes the earlier value too.
    control.setFontSize(nDimensione);
    control.setFontBold(lGrassetto);
    control.setAlignment(nAllineamento);
    control.setFontName(cFont);
    return nDopo;
}

// Only the first control gets the language, page size and view mode. Sizes are in twips, and
// landscape swaps them: 11906 high by 16837 wide. The result is true in every case.
bool PreparaDocumentoTX(TextControl &primo, TextControl &secondo, TextControl &terzo, bool lVerticale)
{
    primo.Language = 39;
    primo.PageHeight = lVerticale ? 16837 : 11906;
    primo.PageWidth = lVerticale ? 11906 : 16837;
    primo.ViewMode = 1;
    for (TextControl *c : {&primo, &secondo, &terzo}) {
        c->Top = -5000;
        c->FormatSelection = true;
    }
    return true;
}

// Row 0 addresses the whole column, and attribute 1 is its width. An unknown table or column shows
// no message and only makes the result false.
bool ImpostaAttributiCella(
    TextControl &control, int nTabella, int nColonna, int nLarghezza, int nBordo, int nLarghezzaBordo)
{
    try {
        if (nLarghezza != -1)
            control.setTableCellAttribute(nTabella, 0, nColonna, 1, nLarghezza);
        for (int nAttributo : AttributiBordo(nBordo))
            control.setTableCellAttribute(nTabella, 0, nColonna, nAttributo, nLarghezzaBordo);
    } catch (const ValtorError &) {
        return false;
    }
    return true;
}

// Plain text replaces what the cell holds, while RTF goes in at the cell's start. Borders are
// drawn last, on this cell alone.
void ScriviCellaTabella(TextControl &control, int nTabella, int nRiga, int nColonna, int nAllineamento, int nBordo,
    int nLarghezzaBordo, const QString &cTesto)
{
    bool lFuori = false;
    if (control.TableRows(nTabella) < nRiga) {
        errore(QStringLiteral("Errore di riga nella tabella %1:").arg(nTabella) + kCrLf
            + QStringLiteral("Righe presenti: %1").arg(control.TableRows(nTabella)) + kCrLf
            + QStringLiteral("Tentativo inserimento riga n. %1").arg(nRiga));
        lFuori = true;
    }
    // Checked apart from the row, so a call wrong in both shows two boxes. A table that doesn't
    // exist counts 0 rows and 0 columns and is reported the same way.
    if (control.TableColumns(nTabella) < nColonna) {
        errore(QStringLiteral("Errore di colonna nella tabella %1:").arg(nTabella) + kCrLf
            + QStringLiteral("Colonne presenti: %1").arg(control.TableColumns(nTabella)) + kCrLf
            + QStringLiteral("Tentativo inserimento colonna n. %1").arg(nColonna));
        lFuori = true;
    }
    // Numbers below 1 pass the two checks above and are dropped here without a message.
    if (lFuori || nRiga < 1 || nColonna < 1)
        return;
    const auto selezionaCella = [&] {
        // TableCellStart counts from 1 and setSelStart from 0, hence the minus one.
        control.setSelStart(control.TableCellStart(nTabella, nRiga, nColonna) - 1);
        control.setSelLength(control.TableCellLength(nTabella, nRiga, nColonna));
    };
    if (!RtfReader::isRtf(cTesto)) {
        // Left and right are set at the cell's start before the text is written; centred and
        // justified follow afterwards over the whole cell. Any other value leaves the alignment
        // alone.
        if (nAllineamento == 0 || nAllineamento == 1) {
            control.setSelStart(control.TableCellStart(nTabella, nRiga, nColonna) - 1);
            control.setAlignment(nAllineamento);
        }
        control.setTableCellText(nTabella, nRiga, nColonna, cTesto);
        if (nAllineamento == 2 || nAllineamento == 3) {
            selezionaCella();
            control.setAlignment(nAllineamento);
        }
    } else {
        const int nDimensione = control.FontSize();
        const bool lGrassetto = control.FontBold();
        const QString cFont = control.FontName();
        control.setSelStart(control.TableCellStart(nTabella, nRiga, nColonna) - 1);
        // A failed paste is reported, but alignment and borders are still applied.
        if (!IncollaRTF(control, cTesto, true))
            errore(QStringLiteral("Errore nel caricamento in memoria"));
        if (nAllineamento >= 0 && nAllineamento <= 3) {
            selezionaCella();
            control.setAlignment(nAllineamento);
        }
        // The format in use before comes back for what is typed next; the cell keeps its own alignment.
        control.setSelLength(0);
        // The selection has to be dropped first, or these calls would restyle the cell's text.
        control.setFontSize(nDimensione);
        control.setFontBold(lGrassetto);
        control.setFontName(cFont);
    }
    control.setSelLength(0);
    // A border width of zero or less removes the lines instead of drawing them.
    for (int nAttributo : AttributiBordo(nBordo))
        control.setTableCellAttribute(nTabella, nRiga, nColonna, nAttributo, nLarghezzaBordo);
}

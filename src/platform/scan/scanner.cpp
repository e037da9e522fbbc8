/*
 * Lists the machine's scanners through SANE and turns the raw frames they send into 24-bit RGB
 * images, one per page. Callers start from Scanner::current(), which gives the installed scanner
 * or else one shared SaneScanner. sources() must run before acquire(), because it fills the device
 * names that acquire() looks up by index. acquire() opens the device, starts each page and calls
 * leggiPagina, which checks a frame's format before reading it; the finished image then goes to
 * the caller's function. SANE is started and left within each of the two calls.
 */
#include "platform/scan/scanner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <sane/sane.h>
#include <sane/saneopts.h>

QString erroreFormatoScansione(int formato, int profondita, int pixel, int righe, int bytePerRiga)
{
    // A3 (297 x 420 mm) at 1,200 dpi, either way round.
    constexpr int nMassimo = 19843;
    // The limit is the long side, 420 / 25.4 * 1200 = 19842.5 rounded up, and both sides are held
    // to it. Refusing zero here lets leggiPagina divide by the bytes per line.
    if (pixel <= 0 || righe <= 0 || bytePerRiga <= 0 || pixel > nMassimo || righe > nMassimo)
        return QStringLiteral("dimensioni della pagina non gestite");
    if (formato < 0 || formato > 4)
        return QStringLiteral("formato dell'immagine non gestito");
    const int canali = formato == 1 ? 3 : 1;
    if (profondita != 8 && profondita != 16 && !(profondita == 1 && formato == 0))
        return QStringLiteral("profondità di colore di %1 bit non gestita").arg(profondita);
    // Bits are rounded up to whole bytes: 2481 pixels of 1-bit grey need (2481 + 7) / 8 = 311. Up
    // to 4096 bytes of padding are accepted, which also bounds the buffer a frame can ask for.
    const qint64 nMinimo = (qint64(pixel) * profondita * canali + 7) / 8;
    if (bytePerRiga < nMinimo || bytePerRiga > nMinimo + 4096)
        return QStringLiteral("lunghezza delle righe dell'immagine non valida");
    return {};
}

namespace {

Scanner *g_current = nullptr;

// SANE is initialised for each use and left at its end.
class Sessione {
public:
    Sessione() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~Sessione()
    {
        // sane_exit is paired with a successful sane_init; copies are deleted because a second
        // destructor would call it again.
        if (m_ok)
            sane_exit();
    }
    Sessione(const Sessione &) = delete;
    Sessione &operator=(const Sessione &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

QString testo(SANE_Status s)
{
    return QString::fromLocal8Bit(sane_strstatus(s));
}

// The resolution the device scans at, from its option; 0 when it has none.
int risoluzione(SANE_Handle h)
{
    for (SANE_Int n = 1;; ++n) {
        const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, n);
        if (!o)
            return 0;
        if (!o->name || qstrcmp(o->name, SANE_NAME_SCAN_RESOLUTION) != 0)
            continue;
        SANE_Word v = 0;
        if (sane_control_option(h, n, SANE_ACTION_GET_VALUE, &v, nullptr) != SANE_STATUS_GOOD)
            return 0;
        // Fixed-point values carry 16 fractional bits: 300 dpi arrives as 19660800, which
        // SANE_UNFIX divides by 65536.
        return o->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(v)) : int(v);
    }
}

// One frame read whole into an image: grey, RGB, or the three colour frames of a three-pass device.
// Frames of several passes are read into one picture of the first frame's size.
constexpr qsizetype nRiservaMassima = 64 * 1024 * 1024;

// The caller must already have called sane_start for the first frame; later frames of the same
// page are started here. On failure errore holds the reason and the image may be partly filled.
bool leggiPagina(SANE_Handle h, int dpi, QImage &immagine, QString &errore)
{
    immagine = QImage();
    for (bool ultimo = false; !ultimo;) {
        SANE_Parameters p;
        SANE_Status s = sane_get_parameters(h, &p);
        if (s != SANE_STATUS_GOOD) {
            errore = testo(s);
            return false;
        }
        ultimo = p.last_frame;
        errore = erroreFormatoScansione(int(p.format), p.depth, p.pixels_per_line, p.lines, p.bytes_per_line);
        if (!errore.isEmpty())
            return false;
        QByteArray dati;
        // The product is taken in qsizetype because the largest accepted frame, 123154 bytes by
        // 19843 lines, exceeds the range of int. At most 64 MiB is reserved up front; append grows
        // the buffer if more arrives.
        dati.reserve(std::min(qsizetype(p.bytes_per_line) * p.lines, nRiservaMassima));
        QByteArray blocco(64 * 1024, Qt::Uninitialized);
        for (;;) {
            SANE_Int n = 0;
            s = sane_read(h, reinterpret_cast<SANE_Byte *>(blocco.data()), SANE_Int(blocco.size()), &n);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD) {
                errore = testo(s);
                return false;
            }
            dati.append(blocco.constData(), n);
            if (dati.size() > qsizetype(p.bytes_per_line) * p.lines)
                break;
            // Repaints and timers keep running during a slow scan, while clicks and keys wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // An incomplete last line is dropped, so the loop below never reads past the data
        // received.
        const int righe = int(std::min<qsizetype>(p.lines, dati.size() / p.bytes_per_line));
        if (immagine.isNull()) {
            immagine = QImage(p.pixels_per_line, righe, QImage::Format_RGB888);
            immagine.fill(Qt::white);
        }
        const int w = std::min(immagine.width(), p.pixels_per_line);
        for (int y = 0; y < std::min(righe, immagine.height()); ++y) {
            const auto *riga = reinterpret_cast<const uchar *>(dati.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar *out = immagine.scanLine(y);
            for (int x = 0; x < w; ++x) {
                auto campione = [&](int k) -> uchar {
                    if (p.depth == 16)
                        return riga[(x * k) * 2 + 1];
                    // Eight pixels share a byte, the leftmost in the top bit: pixel 10 is byte 1,
                    // mask 0x20. A set bit is black.
                    if (p.depth == 1)
                        return (riga[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
                    return riga[x * k];
                };
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    const uchar g = campione(1);
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = g;
                    break;
                }
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c)
                        out[x * 3 + c] = p.depth == 16 ? riga[(x * 3 + c) * 2 + 1] : riga[x * 3 + c];
                    break;
                case SANE_FRAME_RED:
                    out[x * 3] = campione(1);
                    break;
                case SANE_FRAME_GREEN:
                    out[x * 3 + 1] = campione(1);
                    break;
                case SANE_FRAME_BLUE:
                    out[x * 3 + 2] = campione(1);
                    break;
                }
            }
        }
        if (!ultimo) {
            s = sane_start(h);
            if (s != SANE_STATUS_GOOD) {
                errore = testo(s);
                return false;
            }
        }
    }
    if (dpi > 0) {
        // 300 dpi gives 300 / 0.0254 + 0.5, cut to 11811 dots per metre.
        const int perMetro = int(dpi / 0.0254 + 0.5);
        immagine.setDotsPerMeterX(perMetro);
        immagine.setDotsPerMeterY(perMetro);
    }
    return true;
}

} // namespace

Scanner &Scanner::current()
{
    static SaneScanner sane;
    return g_current ? *g_current : sane;
}

void Scanner::setCurrent(Scanner *scanner)
{
    // Only the pointer is kept, so it must be reset before the scanner it points to is destroyed.
    g_current = scanner;
}

QStringList SaneScanner::sources()
{
    // Cleared first, so that after a failed listing acquire() refuses every index instead of using
    // old names.
    m_names.clear();
    Sessione sessione;
    if (!sessione.ok())
        return {};
    const SANE_Device **dispositivi = nullptr;
    if (sane_get_devices(&dispositivi, SANE_FALSE) != SANE_STATUS_GOOD || !dispositivi)
        return {};
    QStringList l;
    for (int i = 0; dispositivi[i]; ++i) {
        const SANE_Device *d = dispositivi[i];
        m_names << QString::fromLocal8Bit(d->name);
        QString nome = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model));
        l << nome.trimmed();
    }
    return l;
}

// Pages are handed over as they are read, so a false result can follow pages the caller already
// holds.
bool SaneScanner::acquire(int source, int maxPages, const std::function<void(const QImage &)> &page, QString &error)
{
    if (source < 0 || source >= m_names.size()) {
        error = QStringLiteral("Scanner non disponibile");
        return false;
    }
    Sessione sessione;
    if (!sessione.ok()) {
        error = QStringLiteral("Impossibile avviare il servizio di scansione");
        return false;
    }
    SANE_Handle h = nullptr;
    SANE_Status s = sane_open(m_names.at(source).toLocal8Bit().constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        error = QStringLiteral("Impossibile aprire lo scanner: %1").arg(testo(s));
        return false;
    }
    const int dpi = risoluzione(h);
    bool ok = true;
    for (int n = 0; n < maxPages; ++n) {
        s = sane_start(h);
        // A feeder with no more sheets ends the acquisition; a flatbed gives one page.
        if (s == SANE_STATUS_NO_DOCS && n > 0)
            break;
        if (s != SANE_STATUS_GOOD) {
            error = QStringLiteral("Scansione non riuscita: %1").arg(testo(s));
            ok = false;
            break;
        }
        QImage immagine;
        QString cErrore;
        if (!leggiPagina(h, dpi, immagine, cErrore)) {
            error = QStringLiteral("Scansione non riuscita: %1").arg(cErrore);
            ok = false;
            break;
        }
        page(immagine);
        // Only a document feeder goes on to the next sheet.
        SANE_Bool lAdf = SANE_FALSE;
        // The source is read back after each page: "ADF Duplex" goes on, "Flatbed" stops. Without
        // this check a flatbed would scan the same sheet again until maxPages.
        for (SANE_Int k = 1;; ++k) {
            const SANE_Option_Descriptor *o = sane_get_option_descriptor(h, k);
            if (!o)
                break;
            if (o->name && qstrcmp(o->name, SANE_NAME_SCAN_SOURCE) == 0 && o->type == SANE_TYPE_STRING && o->size > 0) {
                QByteArray v(o->size, '\0');
                if (sane_control_option(h, k, SANE_ACTION_GET_VALUE, v.data(), nullptr) == SANE_STATUS_GOOD) {
                    const QByteArray nome = QByteArray(v.constData()).toLower();
                    lAdf = nome.contains("adf") || nome.contains("feeder") || nome.contains("automatic");
                }
                break;
            }
        }
        if (!lAdf)
            break;
    }
    // Success and failure both come through here once the device is open; the handle is closed
    // before Sessione's destructor leaves SANE.
    sane_cancel(h);
    sane_close(h);
    return ok;
}

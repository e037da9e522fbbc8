/*
 * Turns the bytes of a DXF drawing into a DisegnoDxf and paints one with a QPainter. The raw lines
 * are gone through first, to refuse dangerous counts and to note what dxflib does not report; then
 * dxflib parses the same bytes and calls Lettore, which matches its callbacks to the noted
 * entities in file order. Entities land in the model space or in the block being read. A recursive
 * walk then measures the extent and limits the work of expanding blocks, and painting follows the
 * same walk. Refusals reach the caller as ValtorError.
 */
#include "imports/lettori/disegnodxf.h"

#include "platform/core/valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cctype>
#include <cmath>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

[[noreturn]] void errore(const QString &cNome, const QString &motivo)
{
    throw ValtorError(
        QStringLiteral("Il disegno \"%1\" non può essere letto: %2.").arg(QDir::toNativeSeparators(cNome), motivo));
}

// Thrown when a budget runs out, by Lettore::conta() while reading and by estensione() while
// measuring. LeggiDisegnoDxf catches it in each phase and gives each its own message, so it must
// not leave this translation unit.
struct TroppeEntita { };

// An integer read the way the reading library reads one: strtol's sign and digits (saturated on overflow),
// then kept in an int as the library keeps it, so that a code or a count that wraps is seen as it does.
int interoComeLibreria(const QByteArray &testo)
{
    // A line with no digits gives 0, which the callers then take as the code that starts an
    // entity.
    const QByteArray t = testo.trimmed();
    const long long v = std::strtoll(t.constData(), nullptr, 10);
    // The narrowing through quint32 keeps the low 32 bits: "4294967295" becomes -1 and
    // "4294967296" becomes 0.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(v)));
}

// The counts the reading library allocates arrays for before it reads the items: the vertices of a light
// polyline (90), the knots, control and fit points of a spline (72, 73, 74), the vertices of a leader (76). A
// count below zero or above the limit would make it allocate what no drawing needs. The lines are taken in
// code and value pairs as the library takes them, whatever they hold.
void controllaConteggi(const QByteArray &dati, const QString &cNome, qint64 nMassimo)
{
    static const std::pair<const char *, QList<int>> conteggi[]
        = {{"LWPOLYLINE", {90}}, {"SPLINE", {72, 73, 74}}, {"LEADER", {76}}};
    QList<QByteArray> righe = dati.split('\n');
    // The library keeps a line up to its first NUL.
    for (QByteArray &r : righe) {
        if (const qsizetype z = r.indexOf('\0'); z >= 0)
            r.truncate(z);
    }
    // The library reads a line into 1024 characters: a longer one would be read apart from how it is taken here.
    // A count the library would multiply past an int (its arrays of 4 or 3 values a vertex) is refused wherever
    // it stands, whatever pairs the lines make.
    static const QList<int> codiciConteggio {90, 72, 73, 74, 76};
    // This pass looks at each line with the one after it, at odd and even positions alike, so a
    // count is caught even if the pairs are out of step. The strict pairing comes in the second
    // loop.
    for (qsizetype i = 0; i < righe.size(); ++i) {
        QByteArray riga = righe[i];
        // The carriage return goes before the length is measured: with either line ending, 1023
        // characters pass and 1024 are refused.
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.size() >= 1024)
            errore(cNome, QStringLiteral("il file è danneggiato"));
        // 1 << 29 is 536870912, and four values for each vertex make 2147483648, one more than an
        // int holds.
        if (i + 1 < righe.size() && codiciConteggio.contains(interoComeLibreria(riga))
            && interoComeLibreria(righe[i + 1]) >= (1 << 29))
            errore(cNome, QStringLiteral("contiene troppi elementi"));
    }
    QByteArray entita;
    // Here the entity's name decides what a code means: 72 is a count of knots inside SPLINE but
    // not inside TEXT, so the name from the last code 0 is kept and codes of other entities pass
    // unchecked.
    for (qsizetype i = 0; i + 1 < righe.size(); i += 2) {
        const int codice = interoComeLibreria(righe[i]);
        const QByteArray valore = righe[i + 1].trimmed();
        if (codice == 0) {
            entita = valore;
            continue;
        }
        for (const auto &[nome, codici] : conteggi) {
            if (entita != nome || !codici.contains(codice))
                continue;
            // With a limit of 1000000, a count of 1000000 passes and 1000001 is refused. A
            // negative one is reported as damage, and that includes a large number that wrapped
            // below zero.
            const int n = interoComeLibreria(valore);
            if (n < 0)
                errore(cNome, QStringLiteral("il file è danneggiato"));
            if (n > nMassimo)
                errore(cNome, QStringLiteral("contiene troppi elementi"));
        }
    }
}

// What the reading library does not pass of each entity, in the order the entities stand: its kind, whether
// it is invisible (60 = 1, or an invisible attribute), and the block of a dimension.
struct EntitaGrezza {
    QByteArray tipo;
    bool invisibile = false;
    QByteArray blocco;
};

// An attribute definition, which the library does not read: its place, height, angle, default value and flags.
struct DefinizioneAttributo {
    QPointF punto;
    double altezza = 0;
    double angolo = 0;
    QByteArray valore;
    // Bit 1 marks an invisible definition and bit 2 a constant one; chiudiDefinizione in
    // scandisci() keeps those with 2 set and 1 clear.
    int flag = 0;
};

struct Scansione {
    // File order matters here: Lettore goes through this list with a cursor that does not go back.
    std::vector<EntitaGrezza> entita;
    // The constant and visible attribute definitions of each block: drawn with it.
    std::map<QByteArray, std::vector<DefinizioneAttributo>> costanti;
};

// The code and value pairs of the file; it must end with EOF: a drawing cut short is refused.
Scansione scandisci(const QByteArray &dati, const QString &cNome)
{
    QList<QByteArray> righe = dati.split('\n');
    // Blank lines at the end would hide that EOF is the last pair. "0", "EOF" and the empty piece
    // after the last line feed become two lines, and the test on EOF then holds.
    while (!righe.isEmpty() && righe.last().trimmed().isEmpty())
        righe.removeLast();
    Scansione scansione;
    std::vector<EntitaGrezza> &entita = scansione.entita;
    bool fine = false;
    QByteArray bloccoCorrente;
    std::optional<DefinizioneAttributo> definizione; // the attribute definition being read
    // Files the definition just read under the current block, if it is constant and visible: flag
    // 2 is kept, 0 and 3 are dropped. Outside a block it is dropped too, as no insertion would
    // draw it.
    const auto chiudiDefinizione = [&] {
        if (definizione && (definizione->flag & 2) && !(definizione->flag & 1) && !bloccoCorrente.isEmpty())
            scansione.costanti[bloccoCorrente].push_back(std::move(*definizione));
        definizione.reset();
    };
    QByteArray sezione;
    bool inSezione = false;
    int sezioni = 0;
    for (qsizetype i = 0; i + 1 < righe.size(); i += 2) {
        const int codice = interoComeLibreria(righe[i]);
        const QByteArray valore = righe[i + 1].trimmed();
        if (codice == 0) {
            // A code 0 ends the entity before it. This must come before ENDBLK clears
            // bloccoCorrente, or a definition standing last in its block would lose the block it
            // belongs to.
            chiudiDefinizione();
            if (valore == "EOF") {
                // EOF counts as the end when nothing but the removed blank lines follows it; with
                // more lines after it, fine stays false and the file is refused below.
                fine = i + 2 >= righe.size();
                break;
            }
            if (valore == "SECTION") {
                ++sezioni;
                inSezione = true;
                sezione.clear();
                continue;
            }
            if (valore == "ENDSEC") {
                inSezione = false;
                sezione.clear();
                continue;
            }
            if (valore == "ENDBLK")
                bloccoCorrente.clear();
            if (sezione == "ENTITIES" || sezione == "BLOCKS") {
                // Everything that starts with code 0 in these two sections is noted, VERTEX,
                // SEQEND and ENDBLK included. Lettore::prossima() passes over the kinds it is not
                // asked for.
                entita.push_back({valore, false, {}});
                if (valore == "ATTDEF")
                    definizione.emplace();
            }
            continue;
        }
        // The first code 2 after SECTION is the section's name. Once sezione is filled, later
        // codes 2 fall through and are read as entity data.
        if (inSezione && codice == 2 && sezione.isEmpty()) {
            sezione = valore;
            continue;
        }
        // Header and table data, and the codes before the first entity, have no entry to be
        // written to.
        if (entita.empty() || (sezione != "ENTITIES" && sezione != "BLOCKS"))
            continue;
        EntitaGrezza &e = entita.back();
        if (codice == 60 && interoComeLibreria(valore) == 1)
            e.invisibile = true;
        if (codice == 70 && e.tipo == "ATTRIB" && (interoComeLibreria(valore) & 1))
            e.invisibile = true;
        // Code 2 changes meaning with the entity: the drawing block of a DIMENSION, the own name
        // of a BLOCK. Hence the test on tipo next to each code.
        if (codice == 2 && e.tipo == "DIMENSION")
            e.blocco = valore;
        if (codice == 2 && e.tipo == "BLOCK")
            bloccoCorrente = valore;
        // A number that cannot be parsed leaves the field at its default of 0 and does not refuse
        // the file. The text of code 1 is taken from the untrimmed line, as blanks at its ends
        // belong to it; just the carriage return is cut.
        if (definizione) {
            bool ok = false;
            const double n = valore.toDouble(&ok);
            if (codice == 10 && ok)
                definizione->punto.setX(n);
            else if (codice == 20 && ok)
                definizione->punto.setY(n);
            else if (codice == 40 && ok)
                definizione->altezza = n;
            else if (codice == 50 && ok)
                definizione->angolo = n;
            else if (codice == 1)
                definizione->valore = righe[i + 1].endsWith('\r') ? righe[i + 1].chopped(1) : righe[i + 1];
            else if (codice == 70)
                definizione->flag = interoComeLibreria(valore);
        }
    }
    // Without even one SECTION the file is taken for something else; with one, the missing end is
    // reported as a cut. The order of the two tests decides which message the user gets.
    if (!fine && !sezioni)
        errore(cNome, QStringLiteral("il file non è un disegno DXF"));
    if (!fine)
        errore(cNome, QStringLiteral("il file è incompleto (manca la sua fine, forse è stato troncato)"));
    return scansione;
}

// A text's control codes as a drawing program shows them: %%u and %%o (underline, overline) switch a style
// that is not drawn, %%d is °, %%p ±, %%c Ø, %%% a percent sign and %%nnn the character of that code.
QString TestoDxf(const QString &testo)
{
    if (!testo.contains(QLatin1String("%%")))
        return testo;
    QString r;
    for (qsizetype i = 0; i < testo.size();) {
        // A code needs a character after its two percent signs, so the signs that end "100%%" are
        // copied as they are.
        if (testo.mid(i, 2) != QLatin1String("%%") || i + 2 >= testo.size()) {
            r += testo[i++];
            continue;
        }
        // Lower case makes %%D and %%d the same code: "45%%D" gives "45°".
        const QChar c = testo[i + 2].toLower();
        if (c == u'u' || c == u'o') {
            i += 3;
        } else if (c == u'd') {
            r += QChar(0x00B0);
            i += 3;
        } else if (c == u'p') {
            r += QChar(0x00B1);
            i += 3;
        } else if (c == u'c') {
            r += QChar(0x00D8);
            i += 3;
        } else if (c == u'%') {
            r += u'%';
            i += 3;
        } else if (c.isDigit()) {
            // At most three digits are taken: "%%0651" is the character 65, "A", followed by a
            // plain "1". A code of 0 adds nothing, but its digits are still skipped.
            qsizetype j = i + 2;
            while (j < testo.size() && j < i + 5 && testo[j].isDigit())
                ++j;
            const int codice = testo.mid(i + 2, j - i - 2).toInt();
            if (codice > 0)
                r += QChar(codice);
            i = j;
        } else {
            // An unknown code stays visible. One percent sign is copied and the scan goes on from
            // the second, so "%%x" comes out unchanged.
            r += testo[i++];
        }
    }
    return r;
}

// The arbitrary-axis algorithm: the plane of an entity whose extrusion is not the drawing's z, seen from above.
QTransform pianoEntita(const double *n, double elevazione)
{
    double nx = n[0], ny = n[1], nz = n[2];
    const double lunghezza = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The usual upward direction gives the identity, which addCircle() and addArc() test for to
    // keep a true circle or arc. A null or non-finite direction is treated the same way, since it
    // cannot be normalized.
    if (!std::isfinite(lunghezza) || lunghezza < 1e-12 || (std::abs(nx) < 1e-12 && std::abs(ny) < 1e-12 && nz > 0))
        return QTransform(1, 0, 0, 1, 0, 0);
    nx /= lunghezza;
    ny /= lunghezza;
    nz /= lunghezza;
    double ax, ay, az;
    // Close to the z axis, z x N would be almost null and its direction unstable, so y is used.
    // For N = (0, 0, -1) this gives Ax = (-1, 0, 0) and, below, Ay = (0, 1, 0): the plane is seen
    // from behind and (5, 2) lands on (-5, 2).
    if (std::abs(nx) < 1.0 / 64 && std::abs(ny) < 1.0 / 64) {
        // Wy x N
        ax = nz;
        ay = 0;
        az = -nx;
    } else {
        // Wz x N
        ax = -ny;
        ay = nx;
        az = 0;
    }
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= la;
    ay /= la;
    az /= la;
    // N x Ax
    const double bx = ny * az - nz * ay;
    const double by = nz * ax - nx * az;
    // The two axes become the rows of the transform and their z parts are dropped, which is the
    // view from above. The elevation runs along the normal, so it shifts the picture as far as the
    // normal leans.
    return QTransform(ax, ay, bx, by, elevazione * nx, elevazione * ny);
}

// Declared ahead because puntiArco() tests its centre before the definition further down.
bool finito(const QPointF &p);

// The end of an arc from a1 going round by less than a turn (counter-clockwise, or clockwise when ccw is false)
// to the direction of a2, in radians; a full turn when they meet.
double fineArco(double a1, double a2, bool ccw)
{
    // Told in degrees: counter-clockwise from 350 to 10, the remainder is -340, one turn is added
    // and the arc ends at 370. Clockwise from 10 to 350 it is 340, one turn is taken away and the
    // end is -10.
    double ampiezza = std::fmod(a2 - a1, 2 * M_PI);
    if (ccw && ampiezza <= 0)
        ampiezza += 2 * M_PI;
    if (!ccw && ampiezza >= 0)
        ampiezza -= 2 * M_PI;
    return a1 + ampiezza;
}

// Points along an arc, counter-clockwise from a1 to a2 (radians), enough for a smooth picture.
void puntiArco(
    QPolygonF &p, const QTransform &t, QPointF c, double rx, double ry, double rotazione, double a1, double a2)
{
    const double ampiezza = a2 - a1;
    // Nothing is appended for such values: converting a non-finite step count to int would be
    // undefined, and one bad point would spoil the outline.
    if (!std::isfinite(ampiezza) || !std::isfinite(rx) || !std::isfinite(ry) || !finito(c))
        return;
    // 128 steps make a full turn, so a quarter takes 32 steps and gives 33 points, both ends
    // included. Even the smallest arc gets 2 steps. The span counts for two turns at most, which
    // bounds the work for absurd angles.
    const int passi = std::clamp(int(std::ceil(std::min(std::abs(ampiezza), 4 * M_PI) / (2 * M_PI) * 128)), 2, 4096);
    const double cr = std::cos(rotazione), sr = std::sin(rotazione);
    for (int k = 0; k <= passi; ++k) {
        const double a = a1 + ampiezza * k / passi;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        // The order is fixed: radii first, then the rotation about the centre, then the centre,
        // and the caller's transform last.
        p << t.map(QPointF(c.x() + x * cr - y * sr, c.y() + x * sr + y * cr));
    }
}

// The vertices of a polyline with its bulges (the tangent of a quarter of each arc's angle) as points.
QPolygonF conArchi(const std::vector<QPointF> &punti, const std::vector<double> &bulge, bool chiusa)
{
    QPolygonF p;
    const size_t n = punti.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = punti[i];
        const bool ultimo = i + 1 == n;
        // The last vertex of an open polyline starts no segment, so its bulge is not used. In a
        // closed one it leads back to the first vertex.
        if (ultimo && !chiusa) {
            p << a;
            break;
        }
        const QPointF b = punti[ultimo ? 0 : i + 1];
        const double f = i < bulge.size() ? bulge[i] : 0;
        // Coinciding ends have no chord to build an arc on; they and a non-finite bulge are
        // treated as straight.
        if (f == 0 || !std::isfinite(f) || a == b) {
            p << a;
            continue;
        }
        // From (0, 0) to (2, 0) with bulge 1: theta is pi, the chord 2, the radius 1 and the
        // centre (1, 0). The arc starts at angle pi and runs counter-clockwise through (1, -1). A
        // negative bulge gives a negative theta and the other side.
        const double theta = 4 * std::atan(f);
        const double corda = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double r = corda / (2 * std::sin(std::abs(theta) / 2));
        if (!std::isfinite(r) || !std::isfinite(corda) || corda == 0) {
            p << a;
            continue;
        }
        const QPointF m = (a + b) / 2;
        // The centre on the perpendicular of the chord, on the side the bulge's sign gives.
        const double d = std::sqrt(std::max(0.0, r * r - corda * corda / 4)) * (std::abs(theta) > M_PI ? -1 : 1);
        const QPointF u((b.x() - a.x()) / corda, (b.y() - a.y()) / corda);
        const QPointF normale = f > 0 ? QPointF(-u.y(), u.x()) : QPointF(u.y(), -u.x());
        const QPointF c = m + normale * d;
        const double a1 = std::atan2(a.y() - c.y(), a.x() - c.x());
        QPolygonF arco;
        puntiArco(arco, QTransform(), c, r, r, 0, a1, a1 + theta);
        // The arc's end is the start of the next segment, or the closing point added below, and
        // would stand twice.
        arco.removeLast();
        p << arco;
    }
    // The first point is repeated, so the result is closed even when drawn as an open line.
    // chiudiPolilinea() counts on this when it clears the closed flag.
    if (chiusa && !p.isEmpty())
        p << p.first();
    return p;
}

// A B-spline (rational when weights are given) of the given degree through de Boor's algorithm.
QPolygonF puntiSpline(
    int grado, const std::vector<double> &nodi, const std::vector<QPointF> &controlli, const std::vector<double> &pesi)
{
    QPolygonF p;
    const int n = int(controlli.size());
    if (n < 2 || grado < 1)
        return QPolygonF(QList<QPointF>(controlli.begin(), controlli.end()));
    // Degrees above what drawing programs write are drawn by their control points.
    if (grado > 25)
        return QPolygonF(QList<QPointF>(controlli.begin(), controlli.end()));
    // A degree needs one control point more than itself: three points allow degree 2 at most.
    grado = std::min(grado, n - 1);
    std::vector<double> u = nodi;
    if (int(u.size()) != n + grado + 1) {
        // Knots missing or wrong: a clamped uniform vector.
        u.clear();
        // Four control points of degree 3 get 0 0 0 0 1 1 1 1. The repeated ends make the curve
        // start and finish on the outer control points.
        for (int i = 0; i < n + grado + 1; ++i)
            u.push_back(std::clamp(i - grado, 0, n - grado));
    }
    // The curve is defined between these two knots; the ones outside just shape its ends. The
    // negated comparison below also catches a NaN, which "fine <= inizio" would let through.
    const double inizio = u[size_t(grado)], fine = u[size_t(n)];
    if (!(fine > inizio))
        return QPolygonF(QList<QPointF>(controlli.begin(), controlli.end()));
    // 32 steps for each span: five control points of degree 3 have two spans, 64 steps and 65
    // points. The upper limit bounds the work for long splines.
    const int passi = std::clamp(32 * (n - grado), 16, 8192);
    int s = grado; // the knot span, which only moves on as the parameter grows
    for (int k = 0; k <= passi; ++k) {
        const double t = inizio + (fine - inizio) * k / passi;
        // The span stops at n - 1. At the last parameter, t equals the end knot, and one step more
        // would read past the control points.
        while (s < n - 1 && t >= u[size_t(s + 1)])
            ++s;
        std::vector<double> x(size_t(grado) + 1), y(size_t(grado) + 1), w(size_t(grado) + 1);
        for (int j = 0; j <= grado; ++j) {
            const size_t i = size_t(s - grado + j);
            // A missing or non-positive weight counts as 1. Coordinates are multiplied by it here
            // and divided by the blended weight at the end, which is what makes the curve
            // rational.
            const double peso = i < pesi.size() && pesi[i] > 0 ? pesi[i] : 1;
            x[size_t(j)] = controlli[i].x() * peso;
            y[size_t(j)] = controlli[i].y() * peso;
            w[size_t(j)] = peso;
        }
        for (int r = 1; r <= grado; ++r) {
            // j goes down because the arrays are reused in place: x[j] needs x[j - 1] as the
            // previous round left it, and going up would overwrite it first.
            for (int j = grado; j >= r; --j) {
                const size_t i = size_t(s - grado + j);
                const double den = u[i + size_t(grado) - size_t(r) + 1] - u[i];
                // Repeated knots make the denominator zero; 0 then takes the earlier point and
                // avoids the division.
                const double alfa = den > 0 ? (t - u[i]) / den : 0;
                x[size_t(j)] = (1 - alfa) * x[size_t(j) - 1] + alfa * x[size_t(j)];
                y[size_t(j)] = (1 - alfa) * y[size_t(j) - 1] + alfa * y[size_t(j)];
                w[size_t(j)] = (1 - alfa) * w[size_t(j) - 1] + alfa * w[size_t(j)];
            }
        }
        const double ww = w[size_t(grado)] != 0 ? w[size_t(grado)] : 1;
        p << QPointF(x[size_t(grado)] / ww, y[size_t(grado)] / ww);
    }
    return p;
}

// Collects the entities of the model space and of each block: what is drawn, as a drawing program shows it
// from above (no invisible entity, none of a layer off or frozen, none of the paper space).
class Lettore : public DL_CreationAdapter {
public:
    // Keeps a reference to the drawing, which must outlive the reader, and takes over the two
    // lists of the scan.
    Lettore(DisegnoDxf &d, int maxEntita, Scansione scansione)
        : m_disegno(d)
        , m_maxEntita(maxEntita)
        , m_grezze(std::move(scansione.entita))
        , m_costanti(std::move(scansione.costanti))
    {
    }

    void addLayer(const DL_LayerData &l) override
    {
        // A layer is hidden when frozen (bit 1), when marked off, or when its colour is negative.
        // visibile() looks the name up as each entity arrives, so the layers must have been read
        // by then.
        if ((l.flags & 1) || l.off || attributes.getColor() < 0)
            m_livelliNascosti.insert(l.name);
    }
    void addBlock(const DL_BlockData &b) override
    {
        // Pending shapes are closed while m_blocco still has its old value, as contenitore() picks
        // the destination from it; set first, the new block would receive them.
        finisci();
        m_blocco = b.name;
        m_disegno.basiBlocchi[b.name] = QPointF(b.bpx, b.bpy);
        // The lookup alone creates the entry, so a block without entities is still found by name.
        m_disegno.blocchi[b.name];
    }
    void endBlock() override
    {
        // Must come before m_blocco is reset, or a spline or hatch standing last in the block
        // would be added to the model space.
        finisci();
        // A constant attribute definition is drawn with its block: no insertion gives it a value of its own.
        if (m_blocco) {
            const auto costanti = m_costanti.find(QByteArray::fromStdString(*m_blocco));
            // std::exchange takes the list and leaves an empty one, so if the same block name
            // ended again its attributes would not be added twice.
            for (const DefinizioneAttributo &a : costanti == m_costanti.end() ? std::vector<DefinizioneAttributo> {}
                                                                              : std::exchange(costanti->second, {})) {
                if (!finito(a.punto))
                    continue;
                EntitaDxf e = nuova(EntitaDxf::Testo);
                e.centro = a.punto;
                e.testo = TestoDxf(QString::fromUtf8(a.valore));
                e.altezza = std::isfinite(a.altezza) ? a.altezza : 0;
                e.rotazione = std::isfinite(a.angolo) ? a.angolo : 0;
                aggiungi(std::move(e));
            }
        }
        m_blocco.reset();
    }
    void addPoint(const DL_PointData &p) override
    {
        if (!visibile({"POINT"}))
            return;
        EntitaDxf e = nuova(EntitaDxf::Punto);
        e.centro = QPointF(p.x, p.y);
        z(p.z);
        aggiungi(std::move(e));
    }
    void addLine(const DL_LineData &l) override
    {
        if (!visibile({"LINE"}))
            return;
        EntitaDxf e = nuova(EntitaDxf::Linea);
        e.punti = {QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)};
        z(l.z1);
        z(l.z2);
        aggiungi(std::move(e));
    }
    void addPolyline(const DL_PolylineData &p) override
    {
        // aggiungi() does not close an open polyline when the new entity is a polyline too, so it
        // is done here, before the old vertices and bulges are lost.
        chiudiPolilinea();
        if (!visibile({"POLYLINE", "LWPOLYLINE"})) {
            // Remembers that the vertices about to arrive belong to a hidden polyline, so that
            // addVertex() drops them.
            m_polilineaNascosta = true;
            return;
        }
        EntitaDxf e = nuova(EntitaDxf::Polilinea);
        e.chiusa = p.flags & 1;
        // The plane is taken now and kept for the vertices, which come in callbacks of their own.
        m_pianoPolilinea = piano();
        aggiungi(std::move(e));
        m_polilinea = true;
        m_bulge.clear();
    }
    void addVertex(const DL_VertexData &v) override
    {
        if (m_polilineaNascosta)
            return;
        std::vector<EntitaDxf> &c = contenitore();
        // Vertices go to the last entity of the container. That holds because aggiungi() closes
        // the polyline before it appends any other kind.
        if (!m_polilinea || c.empty() || c.back().tipo != EntitaDxf::Polilinea)
            return;
        conta();
        // The mapped point serves a polyline without arcs. The unmapped one goes to m_vertici,
        // because a bulge has to be turned into an arc in the entity's own plane, before a
        // mirrored or tilted plane changes it.
        c.back().punti.push_back(m_pianoPolilinea.map(QPointF(v.x, v.y)));
        m_bulge.push_back(v.bulge);
        m_vertici.emplace_back(v.x, v.y);
        z(v.z);
    }
    void endSequence() override { chiudiPolilinea(); }
    void addCircle(const DL_CircleData &c) override
    {
        if (!visibile({"CIRCLE"}))
            return;
        const QTransform t = piano();
        // Cerchio holds a centre and a radius, which cannot describe a tilted circle, so the
        // circle becomes an outline of mapped points.
        if (!t.isIdentity()) {
            EntitaDxf e = nuova(EntitaDxf::Contorno);
            QPolygonF p;
            puntiArco(p, t, QPointF(c.cx, c.cy), std::abs(c.radius), std::abs(c.radius), 0, 0, 2 * M_PI);
            e.contorni.push_back(p);
            aggiungi(std::move(e));
            return;
        }
        EntitaDxf e = nuova(EntitaDxf::Cerchio);
        e.centro = QPointF(c.cx, c.cy);
        e.raggio = std::abs(c.radius);
        z(c.cz);
        aggiungi(std::move(e));
    }
    void addArc(const DL_ArcData &a) override
    {
        if (!visibile({"ARC"}))
            return;
        const QTransform t = piano();
        if (!t.isIdentity()) {
            EntitaDxf e = nuova(EntitaDxf::Contorno);
            QPolygonF p;
            const double a1 = a.angle1 * M_PI / 180;
            // The library gives these angles in degrees and puntiArco() wants radians. fineArco()
            // puts the end after the start, so an arc from 350 to 10 covers 20 degrees and not 340
            // backwards.
            puntiArco(p, t, QPointF(a.cx, a.cy), std::abs(a.radius), std::abs(a.radius), 0, a1,
                fineArco(a1, a.angle2 * M_PI / 180, true));
            e.contorni.push_back(p);
            aggiungi(std::move(e));
            return;
        }
        EntitaDxf e = nuova(EntitaDxf::Arco);
        e.centro = QPointF(a.cx, a.cy);
        e.raggio = std::abs(a.radius);
        e.angolo1 = a.angle1;
        e.angolo2 = a.angle2;
        z(a.cz);
        aggiungi(std::move(e));
    }
    void addEllipse(const DL_EllipseData &el) override
    {
        if (!visibile({"ELLIPSE"}))
            return;
        // In the drawing's coordinates: the minor axis is the extrusion times the major one, scaled.
        const double *n = getExtrusion()->getDirection();
        // With the normal (0, 0, 1), a major axis (4, 0, 0) and ratio 0.5, the minor axis comes
        // out as (0, 2).
        const double mx = el.mx, my = el.my, mz = el.mz;
        const double minx = el.ratio * (n[1] * mz - n[2] * my);
        const double miny = el.ratio * (n[2] * mx - n[0] * mz);
        const double a2 = fineArco(el.angle1, el.angle2, true);
        // The two axes and the centre form a transform that takes the unit circle to the ellipse,
        // so the points below are computed with radius 1 and the ellipse's own angle parameters.
        const QTransform assi(mx, my, minx, miny, el.cx, el.cy);
        EntitaDxf e = nuova(EntitaDxf::Contorno);
        QPolygonF p;
        puntiArco(p, assi, QPointF(), 1, 1, 0, el.angle1, a2);
        e.contorni.push_back(p);
        z(el.cz);
        aggiungi(std::move(e));
    }
    void addSpline(const DL_SplineData &sp) override
    {
        chiudiSpline();
        if (!visibile({"SPLINE"}))
            return;
        m_spline = true;
        m_grado = int(sp.degree);
        m_nodi.clear();
        m_controlli.clear();
        m_pesi.clear();
        m_adattamento.clear();
        // The entity is built in chiudiSpline(), when the library's attributes may already be
        // those of the next entity, so the colour is saved now. addHatch() does the same.
        m_colore = attributes.getColor();
    }
    void addControlPoint(const DL_ControlPointData &c) override
    {
        if (m_spline) {
            // Points and weights are added together, so an index means the same control point in
            // both lists.
            m_controlli.emplace_back(c.x, c.y);
            m_pesi.push_back(c.w);
        }
    }
    void addKnot(const DL_KnotData &k) override
    {
        if (m_spline)
            m_nodi.push_back(k.k);
    }
    void addFitPoint(const DL_FitPointData &f) override
    {
        // Used by chiudiSpline() when there are fewer than two control points.
        if (m_spline)
            m_adattamento.emplace_back(f.x, f.y);
    }
    void addTrace(const DL_TraceData &t) override { quattroLati(t, {"TRACE"}, true); }
    void addSolid(const DL_SolidData &s) override { quattroLati(s, {"SOLID"}, true); }
    // A 3D face has its corners in the drawing's coordinates and in order round the edge, so
    // unlike TRACE and SOLID it is neither mapped nor reordered, and it is not filled.
    void add3dFace(const DL_3dFaceData &f) override { quattroLati(f, {"3DFACE"}, false); }
    void addText(const DL_TextData &t) override
    {
        if (!visibile({"TEXT"}))
            return;
        testo(t, t.angle, true);
    }
    void addAttribute(const DL_AttributeData &a) override
    {
        if (!visibile({"ATTRIB"}))
            return;
        testo(a, a.angle, true);
    }
    void addMText(const DL_MTextData &t) override
    {
        if (!visibile({"MTEXT"}))
            return;
        EntitaDxf e = nuova(EntitaDxf::Testo);
        e.centro = QPointF(t.ipx, t.ipy);
        // The paragraph codes of a multi-line text, reduced to its words.
        QString testo = QString::fromStdString(t.text);
        testo.replace(QStringLiteral("\\P"), QStringLiteral(" "));
        e.testo = TestoDxf(testo);
        e.altezza = t.height;
        // The angle of a multi-line text comes in radians, while EntitaDxf keeps degrees.
        e.rotazione = t.angle * 180 / M_PI;
        aggiungi(std::move(e));
    }
    void addInsert(const DL_InsertData &i) override
    {
        if (!visibile({"INSERT"}))
            return;
        EntitaDxf e = nuova(EntitaDxf::Inserimento);
        e.blocco = i.name;
        e.centro = QPointF(i.ipx, i.ipy);
        // A scale of zero would flatten the block to a line or a point, so it is taken as 1. A
        // negative one is kept and mirrors the block.
        e.scalaX = i.sx == 0 ? 1 : i.sx;
        e.scalaY = i.sy == 0 ? 1 : i.sy;
        e.rotazione = i.angle;
        e.piano = piano();
        aggiungi(std::move(e));
    }
    // A dimension is drawn by its block, in the drawing's coordinates.
    void dimensione()
    {
        // Takes its entry with prossima() and not visibile(), because the block's name is needed
        // as well as the flag. The cursor moves on even when the dimension is not drawn, and one
        // without a block is left out.
        const EntitaGrezza *g = prossima({"DIMENSION"});
        if (!g || g->invisibile || !livelloVisibile() || attributes.isInPaperSpace() || g->blocco.isEmpty())
            return;
        EntitaDxf e = nuova(EntitaDxf::Inserimento);
        e.blocco = g->blocco.toStdString();
        e.piano = piano();
        aggiungi(std::move(e));
    }
    void addDimAlign(const DL_DimensionData &, const DL_DimAlignedData &) override { dimensione(); }
    void addDimLinear(const DL_DimensionData &, const DL_DimLinearData &) override { dimensione(); }
    void addDimRadial(const DL_DimensionData &, const DL_DimRadialData &) override { dimensione(); }
    void addDimDiametric(const DL_DimensionData &, const DL_DimDiametricData &) override { dimensione(); }
    void addDimAngular(const DL_DimensionData &, const DL_DimAngular2LData &) override { dimensione(); }
    void addDimAngular3P(const DL_DimensionData &, const DL_DimAngular3PData &) override { dimensione(); }
    void addDimOrdinate(const DL_DimensionData &, const DL_DimOrdinateData &) override { dimensione(); }
    void addLeader(const DL_LeaderData &) override
    {
        if (!visibile({"LEADER"}))
            return;
        EntitaDxf e = nuova(EntitaDxf::Contorno);
        // An empty outline for addLeaderVertex() to fill. m_guida is set last, since visibile()
        // clears it for each entity it is asked about.
        e.contorni.emplace_back();
        aggiungi(std::move(e));
        m_guida = true;
    }
    void addLeaderVertex(const DL_LeaderVertexData &v) override
    {
        std::vector<EntitaDxf> &c = contenitore();
        if (!m_guida || c.empty() || c.back().tipo != EntitaDxf::Contorno || c.back().contorni.empty())
            return;
        conta();
        c.back().contorni.back() << QPointF(v.x, v.y);
    }
    void addHatch(const DL_HatchData &h) override
    {
        chiudiTratteggio();
        if (!visibile({"HATCH"}))
            return;
        m_tratteggio = true;
        m_tratteggioPieno = h.solid;
        m_pianoTratteggio = piano();
        m_colore = attributes.getColor();
        m_anelli.clear();
    }
    void addHatchLoop(const DL_HatchLoopData &) override
    {
        if (m_tratteggio)
            m_anelli.emplace_back();
    }
    void addHatchEdge(const DL_HatchEdgeData &h) override
    {
        if (!m_tratteggio || m_anelli.empty())
            return;
        // Each edge counts against the same limit as entities and vertices.
        conta();
        QPolygonF &anello = m_anelli.back();
        if (!h.vertices.empty()) {
            std::vector<QPointF> punti;
            std::vector<double> bulge;
            for (const std::vector<double> &v : h.vertices) {
                if (v.size() < 2)
                    continue;
                punti.emplace_back(v[0], v[1]);
                bulge.push_back(v.size() > 2 ? v[2] : 0);
            }
            // A boundary given as a polyline is closed whatever its flag, since it encloses an
            // area to fill.
            anello << conArchi(punti, bulge, true);
        } else if (h.type == 1) {
            anello << QPointF(h.x1, h.y1) << QPointF(h.x2, h.y2);
        } else if (h.type == 2 || h.type == 3) {
            // The library gives the angles in radians; clockwise edges measure them the other way.
            const double a1 = h.ccw ? h.angle1 : -h.angle1;
            // A clockwise edge from 0 to 90 degrees becomes one from 0 to -90: fineArco() leaves
            // the negative span as it is and the points run clockwise.
            const double a2 = fineArco(a1, h.ccw ? h.angle2 : -h.angle2, h.ccw);
            if (h.type == 2) {
                puntiArco(anello, QTransform(), QPointF(h.cx, h.cy), h.radius, h.radius, 0, a1, a2);
            } else {
                // The minor axis is the major one turned a quarter and scaled: (4, 0) with ratio
                // 0.5 gives (0, 2). As in addEllipse(), the unit circle is mapped through both.
                const QTransform assi(h.mx, h.my, -h.my * h.ratio, h.mx * h.ratio, h.cx, h.cy);
                puntiArco(anello, assi, QPointF(), 1, 1, 0, a1, a2);
            }
        } else if (h.type == 4) {
            std::vector<QPointF> controlli;
            for (const std::vector<double> &c : h.controlPoints)
                if (c.size() >= 2)
                    controlli.emplace_back(c[0], c[1]);
            anello << puntiSpline(int(h.degree), h.knots, controlli, h.weights);
        }
    }
    // What is still being collected when the reading ends.
    void finisci()
    {
        // Called at both ends of a block and after the reading, since a shape that stands last has
        // no later entity to close it. With nothing open it adds nothing.
        chiudiPolilinea();
        chiudiSpline();
        chiudiTratteggio();
    }

private:
    // The plane of the entity being read.
    QTransform piano() { return pianoEntita(getExtrusion()->getDirection(), getExtrusion()->getElevation()); }

    const EntitaGrezza *prossima(std::initializer_list<const char *> tipi)
    {
        // The search starts after the last match and does not go back, so entries in between are
        // passed for good. Without a match the cursor stays where it was and the null result
        // leaves the entity without an invisible flag.
        for (size_t i = m_cursore; i < m_grezze.size(); ++i) {
            for (const char *t : tipi) {
                if (m_grezze[i].tipo == t) {
                    m_cursore = i + 1;
                    return &m_grezze[i];
                }
            }
        }
        return nullptr;
    }
    bool livelloVisibile() const { return !m_livelliNascosti.count(attributes.getLayer()); }
    bool visibile(std::initializer_list<const char *> tipi)
    {
        // A new entity ends what was being collected. The earlier spline or hatch is closed here,
        // before the new entity is appended, which keeps the drawing order.
        m_guida = false;
        chiudiSpline();
        chiudiTratteggio();
        // Comes before the layer and paper space tests, because the entry must be used up for a
        // hidden entity too; otherwise the next one of the same kind would be given the wrong
        // flag.
        const EntitaGrezza *g = prossima(tipi);
        if (g && g->invisibile)
            return false;
        if (!livelloVisibile())
            return false;
        // Paper space: its entities and the blocks of its layouts.
        if (attributes.isInPaperSpace()
            || (m_blocco && QByteArray::fromStdString(*m_blocco).toLower().startsWith("*paper_space")))
            return false;
        return true;
    }
    void testo(const DL_TextData &t, double angolo, bool nelPiano)
    {
        EntitaDxf e = nuova(EntitaDxf::Testo);
        const QTransform p = nelPiano ? piano() : QTransform();
        e.centro = p.map(QPointF(t.ipx, t.ipy));
        e.testo = TestoDxf(QString::fromStdString(t.text));
        e.altezza = t.height;
        // The difference of the two mapped points is the plane's x axis without its shift. In the
        // plane of (0, 0, -1) it is (-1, 0), so a text at 30 degrees ends at 210.
        const QPointF asse = p.map(QPointF(1, 0)) - p.map(QPointF(0, 0));
        e.rotazione = angolo + std::atan2(asse.y(), asse.x()) * 180 / M_PI;
        aggiungi(std::move(e));
    }
    void quattroLati(const DL_TraceData &d, std::initializer_list<const char *> tipi, bool pieno)
    {
        if (!visibile(tipi))
            return;
        const QTransform t = pieno ? piano() : QTransform();
        EntitaDxf e = nuova(EntitaDxf::Contorno);
        QPolygonF p;
        // A solid's third and fourth corners are crossed: 1, 2, 4, 3 go round it.
        const int ordine[4] = {0, 1, pieno ? 3 : 2, pieno ? 2 : 3};
        for (int k : ordine)
            p << t.map(QPointF(d.x[k], d.y[k]));
        // An outline that is not filled is drawn as an open line, so the first corner is repeated
        // to close it.
        p << p.first();
        e.contorni.push_back(p);
        e.riempito = pieno;
        for (double zz : d.z)
            z(zz);
        aggiungi(std::move(e));
    }
    void chiudiPolilinea()
    {
        if (m_polilinea) {
            std::vector<EntitaDxf> &c = contenitore();
            // Without bulges the points stored by addVertex() are already right. With at least one
            // they are all replaced: the arcs are built from the unmapped vertices and the result
            // is mapped.
            if (!c.empty() && c.back().tipo == EntitaDxf::Polilinea
                && std::any_of(m_bulge.begin(), m_bulge.end(), [](double b) { return b != 0; })) {
                EntitaDxf &e = c.back();
                QPolygonF archi = m_pianoPolilinea.map(conArchi(m_vertici, m_bulge, e.chiusa));
                e.punti.assign(archi.begin(), archi.end());
                // conArchi() has already repeated the first point of a closed polyline.
                e.chiusa = false;
            }
        }
        m_polilinea = false;
        m_polilineaNascosta = false;
        m_bulge.clear();
        m_vertici.clear();
    }
    void chiudiSpline()
    {
        if (!m_spline)
            return;
        m_spline = false;
        // Fit points are joined by straight segments; they stand in when there are not two control
        // points to compute a curve from.
        QPolygonF p = m_controlli.size() >= 2 ? puntiSpline(m_grado, m_nodi, m_controlli, m_pesi)
                                              : QPolygonF(QList<QPointF>(m_adattamento.begin(), m_adattamento.end()));
        if (p.size() < 2)
            return;
        EntitaDxf e = nuova(EntitaDxf::Contorno);
        e.colore = m_colore;
        e.contorni.push_back(p);
        aggiungi(std::move(e));
    }
    void chiudiTratteggio()
    {
        if (!m_tratteggio)
            return;
        m_tratteggio = false;
        EntitaDxf e = nuova(EntitaDxf::Contorno);
        e.colore = m_colore;
        // The rings stay together in one entity, so that the odd-even fill of disegna() can leave
        // the inner ones empty. A ring of fewer than two points is dropped, and a hatch with no
        // ring left is not added.
        for (const QPolygonF &a : m_anelli)
            if (a.size() >= 2)
                e.contorni.push_back(m_pianoTratteggio.map(a));
        if (e.contorni.empty())
            return;
        e.riempito = true;
        e.tratteggio = !m_tratteggioPieno;
        aggiungi(std::move(e));
    }
    EntitaDxf nuova(EntitaDxf::Tipo tipo)
    {
        EntitaDxf e;
        e.tipo = tipo;
        e.colore = attributes.getColor();
        return e;
    }
    // While a block is read its name is in m_blocco and the entities go there; otherwise they go
    // to the model space.
    std::vector<EntitaDxf> &contenitore() { return m_blocco ? m_disegno.blocchi[*m_blocco] : m_disegno.entita; }
    void conta()
    {
        // Entities, vertices and hatch edges share one budget: a polyline of 5 vertices costs 6.
        // Reaching the limit is allowed, passing it throws.
        if (++m_conteggio > m_maxEntita)
            throw TroppeEntita {};
    }
    void aggiungi(EntitaDxf e)
    {
        conta();
        // Before the append, because chiudiPolilinea() looks for its polyline at the end of the
        // container.
        if (e.tipo != EntitaDxf::Polilinea)
            chiudiPolilinea();
        contenitore().push_back(std::move(e));
    }
    void z(double valore)
    {
        // An infinite height would leave the depth infinite for the rest of the reading.
        if (!std::isfinite(valore))
            return;
        m_zMin = std::min(m_zMin, valore);
        m_zMax = std::max(m_zMax, valore);
        m_disegno.profondita = m_zMax - m_zMin;
    }

    DisegnoDxf &m_disegno;
    int m_maxEntita;
    std::vector<EntitaGrezza> m_grezze;
    std::map<QByteArray, std::vector<DefinizioneAttributo>> m_costanti;
    // Index of the first noted entity not yet passed by prossima().
    size_t m_cursore = 0;
    std::set<std::string> m_livelliNascosti;
    int m_conteggio = 0;
    std::optional<std::string> m_blocco;
    bool m_polilinea = false;
    bool m_polilineaNascosta = false;
    QTransform m_pianoPolilinea;
    std::vector<double> m_bulge;
    std::vector<QPointF> m_vertici;
    bool m_guida = false; // a leader takes its vertices
    bool m_spline = false;
    int m_grado = 3;
    std::vector<double> m_nodi;
    std::vector<QPointF> m_controlli;
    std::vector<double> m_pesi;
    std::vector<QPointF> m_adattamento;
    bool m_tratteggio = false;
    bool m_tratteggioPieno = true;
    QTransform m_pianoTratteggio;
    std::vector<QPolygonF> m_anelli;
    int m_colore = 256;
    double m_zMin = 0, m_zMax = 0;
};

QTransform trasformaInserimento(const EntitaDxf &e, const QPointF &base)
{
    QTransform t;
    // Each QTransform call acts before the ones already made, so a point meets them from the last
    // to the first. With base (1, 1), scale 2, rotation 90 and position (10, 0), the point (2, 1)
    // becomes (1, 0), (2, 0), (0, 2) and at last (10, 2).
    t.translate(e.centro.x(), e.centro.y());
    t.rotate(e.rotazione);
    t.scale(e.scalaX, e.scalaY);
    t.translate(-base.x(), -base.y());
    return t;
}

bool finito(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The bounds met so far (a rectangle of no size is a point, which QRectF's union would drop).
struct Limiti {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Tells "nothing met yet" from a real rectangle at the origin.
    bool vuoti = true;
};

void estendi(Limiti &l, const QRectF &aggiunta)
{
    // A negative radius or text height, or a mirroring, can give a rectangle with swapped sides,
    // on which the minimum and maximum below would fail.
    const QRectF a = aggiunta.normalized();
    if (!std::isfinite(a.left()) || !std::isfinite(a.top()) || !std::isfinite(a.right()) || !std::isfinite(a.bottom()))
        return;
    // The first rectangle replaces the initial zeros; merged with them, a drawing far from the
    // origin would stretch to reach it.
    if (l.vuoti) {
        l = {a.left(), a.top(), a.right(), a.bottom(), false};
        return;
    }
    l.x1 = std::min(l.x1, a.left());
    l.y1 = std::min(l.y1, a.top());
    l.x2 = std::max(l.x2, a.right());
    l.y2 = std::max(l.y2, a.bottom());
}

void estensione(const DisegnoDxf &d, const std::vector<EntitaDxf> &entita, const QTransform &t, int livello,
    int maxLivello, Limiti &r, qint64 &visite, qint64 maxVisite)
{
    for (const EntitaDxf &e : entita) {
        // Each visit counts, inside blocks too: 1000 insertions of a block of 1000 entities cost
        // 1001000. Nested insertions multiply, so a small file could otherwise keep this walk busy
        // almost without end.
        if (++visite > maxVisite)
            throw TroppeEntita();
        switch (e.tipo) {
        case EntitaDxf::Linea:
        case EntitaDxf::Polilinea:
            for (const QPointF &p : e.punti)
                if (finito(p))
                    estendi(r, QRectF(t.map(p), QSizeF(0, 0)));
            break;
        case EntitaDxf::Cerchio:
        case EntitaDxf::Arco:
            // An arc is measured by its whole circle, so the extent may be larger than what is
            // drawn.
            estendi(r, t.mapRect(QRectF(e.centro.x() - e.raggio, e.centro.y() - e.raggio, 2 * e.raggio, 2 * e.raggio)));
            break;
        case EntitaDxf::Testo: {
            QTransform ruotato;
            ruotato.translate(e.centro.x(), e.centro.y());
            ruotato.rotate(e.rotazione);
            // The width is an estimate of 0.6 of the height for each character, with no font
            // needed: 5 characters of height 10 take 30.
            estendi(r, (ruotato * t).mapRect(QRectF(0, 0, e.altezza * 0.6 * double(e.testo.size()), e.altezza)));
            break;
        }
        case EntitaDxf::Punto:
            if (finito(e.centro))
                estendi(r, QRectF(t.map(e.centro), QSizeF(0, 0)));
            break;
        case EntitaDxf::Contorno:
            for (const QPolygonF &poligono : e.contorni)
                for (const QPointF &p : poligono)
                    if (finito(p))
                        estendi(r, QRectF(t.map(p), QSizeF(0, 0)));
            break;
        case EntitaDxf::Inserimento: {
            const auto b = d.blocchi.find(e.blocco);
            // An insertion of an unknown block adds nothing. The depth limit also ends a block
            // that contains itself.
            if (b == d.blocchi.end() || livello >= maxLivello)
                break;
            const auto base = d.basiBlocchi.find(e.blocco);
            // The left factor acts first: the block is placed by its insertion, then tilted by the
            // plane, then carried by the parent's transform. disegna() must use the same product,
            // or the picture would not fit the extent.
            estensione(d, b->second,
                trasformaInserimento(e, base == d.basiBlocchi.end() ? QPointF() : base->second) * e.piano * t,
                livello + 1, maxLivello, r, visite, maxVisite);
            break;
        }
        }
    }
}

QColor coloreAci(int n)
{
    switch (n) {
    case 1:
        return Qt::red;
    case 2:
        return QColor(0xC0, 0xA0, 0x00); // yellow, darkened to show on white
    case 3:
        return QColor(0x00, 0x90, 0x00);
    case 4:
        return QColor(0x00, 0x90, 0x90);
    case 5:
        return Qt::blue;
    case 6:
        return Qt::magenta;
    case 8:
        return Qt::darkGray;
    case 9:
        return Qt::gray;
    // Numbers without a case of their own, 7 (white) among them, become black, which shows on a
    // white page.
    default:
        return Qt::black;
    }
}

void disegna(QPainter &p, const DisegnoDxf &d, const std::vector<EntitaDxf> &entita, const QTransform &t, int livello,
    int maxLivello)
{
    for (const EntitaDxf &e : entita) {
        QPen penna(coloreAci(e.colore));
        // A cosmetic pen stays one pixel wide whatever the painter's own scale.
        penna.setCosmetic(true);
        penna.setWidthF(1);
        p.setPen(penna);
        p.setBrush(Qt::NoBrush);
        // One factor for radii and text heights, the square root of the area scale: 3 on both axes
        // gives a determinant of 9 and a factor of 3. The absolute value is needed because a
        // flipped y axis makes the determinant negative.
        const double scala = std::sqrt(std::abs(t.determinant()));
        switch (e.tipo) {
        case EntitaDxf::Linea:
            if (e.punti.size() == 2)
                p.drawLine(t.map(e.punti[0]), t.map(e.punti[1]));
            break;
        case EntitaDxf::Polilinea: {
            QPolygonF poligono;
            for (const QPointF &q : e.punti)
                poligono << t.map(q);
            // The brush is off at this point, so drawPolygon() adds the closing side without
            // filling.
            if (e.chiusa)
                p.drawPolygon(poligono);
            else
                p.drawPolyline(poligono);
            break;
        }
        case EntitaDxf::Cerchio: {
            const QPointF c = t.map(e.centro);
            p.drawEllipse(c, e.raggio * scala, e.raggio * scala);
            break;
        }
        case EntitaDxf::Arco: {
            const QPointF c = t.map(e.centro);
            const double r = e.raggio * scala;
            // From 350 to 10 the remainder is -340 and becomes 20; equal angles give a full turn.
            double ampiezza = std::fmod(e.angolo2 - e.angolo1, 360.0);
            if (ampiezza <= 0)
                ampiezza += 360;
            // Qt takes sixteenths of a degree, as a start and a span: 350 and 20 become 5600 and
            // 320.
            p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(std::lround(e.angolo1 * 16)),
                int(std::lround(ampiezza * 16)));
            break;
        }
        case EntitaDxf::Testo: {
            const double h = e.altezza * scala;
            // Text lower than a pixel cannot be read, so it is skipped before a font is made for
            // it.
            if (h < 1 || e.testo.isEmpty())
                break;
            p.save();
            p.setPen(coloreAci(e.colore));
            p.translate(t.map(e.centro));
            // DXF angles run counter-clockwise and the painter's rotation clockwise, hence the
            // minus. The save and restore round it keep the shift and the rotation from reaching
            // the next entity.
            p.rotate(-e.rotazione);
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPixelSize(std::max(1, int(std::lround(h))));
            p.setFont(f);
            p.drawText(QPointF(0, 0), e.testo);
            p.restore();
            break;
        }
        case EntitaDxf::Punto:
            p.drawPoint(t.map(e.centro));
            break;
        case EntitaDxf::Contorno: {
            QPainterPath percorso;
            percorso.setFillRule(Qt::OddEvenFill);
            for (const QPolygonF &poligono : e.contorni) {
                // Filled rings are gathered and drawn once, since the odd-even rule needs them in
                // one path; the others are drawn one at a time.
                QPolygonF mappato = t.map(poligono);
                if (e.riempito)
                    percorso.addPolygon(mappato);
                else
                    p.drawPolyline(mappato);
            }
            if (e.riempito) {
                percorso.closeSubpath();
                p.setBrush(QBrush(coloreAci(e.colore), e.tratteggio ? Qt::BDiagPattern : Qt::SolidPattern));
                p.drawPath(percorso);
            }
            break;
        }
        case EntitaDxf::Inserimento: {
            // The same skips as in estensione(), so nothing is painted that was not measured.
            const auto b = d.blocchi.find(e.blocco);
            if (b == d.blocchi.end() || livello >= maxLivello)
                break;
            const auto base = d.basiBlocchi.find(e.blocco);
            disegna(p, d, b->second,
                trasformaInserimento(e, base == d.basiBlocchi.end() ? QPointF() : base->second) * e.piano * t,
                livello + 1, maxLivello);
            break;
        }
        }
    }
}

} // namespace

DisegnoDxf LeggiDisegnoDxf(const QByteArray &dati, const QString &cNome, const LimitiDxf &limiti)
{
    // A limit of zero or less means no limit.
    if (limiti.maxBytes > 0 && dati.size() > limiti.maxBytes)
        errore(cNome, QStringLiteral("il file è troppo grande"));
    // A million vertices is 32 MB of the library's arrays.
    controllaConteggi(dati, cNome, 1000000);
    DisegnoDxf d;
    // The scan throws on a truncated file before the library parses anything. It is also complete
    // before the first callback, which needs its list.
    Lettore lettore(d, limiti.maxEntita, scandisci(dati, cNome));
    std::istringstream flusso(dati.toStdString());
    DL_Dxf dxf;
    try {
        if (!dxf.in(flusso, &lettore))
            errore(cNome, QStringLiteral("il file non è un disegno DXF"));
        // Inside the try, because closing the last shapes still counts entities and can go over
        // the limit.
        lettore.finisci();
    } catch (const TroppeEntita &) {
        errore(cNome, QStringLiteral("contiene troppi elementi"));
    } catch (const ValtorError &) {
        // The message given inside the try must pass unchanged and not be replaced by the general
        // one below.
        throw;
    } catch (const std::exception &) {
        errore(cNome, QStringLiteral("il file è danneggiato"));
    }
    Limiti l;
    try {
        // The number of visits stays in d.visite for the caller.
        estensione(d, d.entita, QTransform(), 0, limiti.maxAnnidamento, l, d.visite, limiti.maxVisite);
    } catch (const TroppeEntita &) {
        errore(cNome, QStringLiteral("contiene troppi elementi da disegnare"));
    }
    if (!l.vuoti)
        d.estensione = QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    // A drawing flat in one direction is accepted, such as a single horizontal line with a height
    // of 0. One reduced to a single point has no size to scale to and is refused.
    if (d.entita.empty() || l.vuoti || (d.estensione.width() <= 0 && d.estensione.height() <= 0))
        errore(cNome, QStringLiteral("non contiene elementi da mostrare"));
    return d;
}

DisegnoDxf LeggiDisegnoDxf(const QString &cFile, const LimitiDxf &limiti)
{
    const QFileInfo info(cFile);
    if (!info.isFile())
        errore(cFile, QStringLiteral("il file non esiste"));
    // The size is tested before readAll(), so that a huge file is not loaded just to be refused.
    if (limiti.maxBytes > 0 && info.size() > limiti.maxBytes)
        errore(cFile, QStringLiteral("il file è troppo grande"));
    QFile file(cFile);
    if (!file.open(QIODevice::ReadOnly))
        errore(cFile, fileErrorText(file));
    return LeggiDisegnoDxf(file.readAll(), cFile, limiti);
}

void DisegnaDxf(QPainter &painter, const DisegnoDxf &disegno, const QTransform &trasformazione, int maxAnnidamento)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // No visits are counted while painting. They were limited during reading, down to
    // limiti.maxAnnidamento levels; a larger maxAnnidamento here would walk blocks which that
    // count did not cover.
    disegna(painter, disegno, disegno.entita, trasformazione, 0, maxAnnidamento);
    painter.restore();
}

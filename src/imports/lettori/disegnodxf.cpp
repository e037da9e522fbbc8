#include "imports/lettori/disegnodxf.h"

#include "platform/core/valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <cctype>
#include <cmath>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <limits>
#include <sstream>

namespace {

[[noreturn]] void errore(const QString &cNome, const QString &motivo)
{
    throw ValtorError(
        QStringLiteral("Il disegno \"%1\" non può essere letto: %2.").arg(QDir::toNativeSeparators(cNome), motivo));
}

struct TroppeEntita { };

// An integer read the way the reading library reads one: strtol's sign and digits (saturated on overflow),
// then kept in an int as the library keeps it, so that a code or a count that wraps is seen as it does.
int interoComeLibreria(const QByteArray &testo)
{
    const QByteArray t = testo.trimmed();
    const long long v = std::strtoll(t.constData(), nullptr, 10);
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
    for (qsizetype i = 0; i < righe.size(); ++i) {
        QByteArray riga = righe[i];
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.size() >= 1024)
            errore(cNome, QStringLiteral("il file è danneggiato"));
        if (i + 1 < righe.size() && codiciConteggio.contains(interoComeLibreria(riga))
            && interoComeLibreria(righe[i + 1]) >= (1 << 29))
            errore(cNome, QStringLiteral("contiene troppi elementi"));
    }
    QByteArray entita;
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
            const int n = interoComeLibreria(valore);
            if (n < 0)
                errore(cNome, QStringLiteral("il file è danneggiato"));
            if (n > nMassimo)
                errore(cNome, QStringLiteral("contiene troppi elementi"));
        }
    }
}

// Collects the entities of the model space and of each block.
class Lettore : public DL_CreationAdapter {
public:
    Lettore(DisegnoDxf &d, int maxEntita)
        : m_disegno(d)
        , m_maxEntita(maxEntita)
    {
    }

    void addBlock(const DL_BlockData &b) override
    {
        m_blocco = b.name;
        m_disegno.basiBlocchi[b.name] = QPointF(b.bpx, b.bpy);
        m_disegno.blocchi[b.name];
    }
    void endBlock() override { m_blocco.reset(); }
    void addLine(const DL_LineData &l) override
    {
        EntitaDxf e = nuova(EntitaDxf::Linea);
        e.punti = {QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)};
        z(l.z1);
        z(l.z2);
        aggiungi(std::move(e));
    }
    void addPolyline(const DL_PolylineData &p) override
    {
        EntitaDxf e = nuova(EntitaDxf::Polilinea);
        e.chiusa = p.flags & 1;
        aggiungi(std::move(e));
        m_polilinea = true;
    }
    void addVertex(const DL_VertexData &v) override
    {
        std::vector<EntitaDxf> &c = contenitore();
        if (!m_polilinea || c.empty() || c.back().tipo != EntitaDxf::Polilinea)
            return;
        conta();
        c.back().punti.emplace_back(v.x, v.y);
        z(v.z);
    }
    void endSequence() override { m_polilinea = false; }
    void addCircle(const DL_CircleData &c) override
    {
        EntitaDxf e = nuova(EntitaDxf::Cerchio);
        e.centro = QPointF(c.cx, c.cy);
        e.raggio = std::abs(c.radius);
        z(c.cz);
        aggiungi(std::move(e));
    }
    void addArc(const DL_ArcData &a) override
    {
        EntitaDxf e = nuova(EntitaDxf::Arco);
        e.centro = QPointF(a.cx, a.cy);
        e.raggio = std::abs(a.radius);
        e.angolo1 = a.angle1;
        e.angolo2 = a.angle2;
        z(a.cz);
        aggiungi(std::move(e));
    }
    void addText(const DL_TextData &t) override
    {
        EntitaDxf e = nuova(EntitaDxf::Testo);
        e.centro = QPointF(t.ipx, t.ipy);
        e.testo = QString::fromStdString(t.text);
        e.altezza = t.height;
        e.rotazione = t.angle;
        aggiungi(std::move(e));
    }
    void addMText(const DL_MTextData &t) override
    {
        EntitaDxf e = nuova(EntitaDxf::Testo);
        e.centro = QPointF(t.ipx, t.ipy);
        // The paragraph codes of a multi-line text, reduced to its words.
        QString testo = QString::fromStdString(t.text);
        testo.replace(QStringLiteral("\\P"), QStringLiteral(" "));
        e.testo = testo;
        e.altezza = t.height;
        e.rotazione = t.angle * 180 / M_PI;
        aggiungi(std::move(e));
    }
    void addInsert(const DL_InsertData &i) override
    {
        EntitaDxf e = nuova(EntitaDxf::Inserimento);
        e.blocco = i.name;
        e.centro = QPointF(i.ipx, i.ipy);
        e.scalaX = i.sx == 0 ? 1 : i.sx;
        e.scalaY = i.sy == 0 ? 1 : i.sy;
        e.rotazione = i.angle;
        aggiungi(std::move(e));
    }

private:
    EntitaDxf nuova(EntitaDxf::Tipo tipo)
    {
        m_polilinea = false;
        EntitaDxf e;
        e.tipo = tipo;
        e.colore = attributes.getColor();
        return e;
    }
    std::vector<EntitaDxf> &contenitore() { return m_blocco ? m_disegno.blocchi[*m_blocco] : m_disegno.entita; }
    void conta()
    {
        if (++m_conteggio > m_maxEntita)
            throw TroppeEntita {};
    }
    void aggiungi(EntitaDxf e)
    {
        conta();
        contenitore().push_back(std::move(e));
    }
    void z(double valore)
    {
        if (!std::isfinite(valore))
            return;
        m_zMin = std::min(m_zMin, valore);
        m_zMax = std::max(m_zMax, valore);
        m_disegno.profondita = m_zMax - m_zMin;
    }

    DisegnoDxf &m_disegno;
    int m_maxEntita;
    int m_conteggio = 0;
    std::optional<std::string> m_blocco;
    bool m_polilinea = false;
    double m_zMin = 0, m_zMax = 0;
};

QTransform trasformaInserimento(const EntitaDxf &e, const QPointF &base)
{
    QTransform t;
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
    bool vuoti = true;
};

void estendi(Limiti &l, const QRectF &aggiunta)
{
    const QRectF a = aggiunta.normalized();
    if (!std::isfinite(a.left()) || !std::isfinite(a.top()) || !std::isfinite(a.right()) || !std::isfinite(a.bottom()))
        return;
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
            estendi(r, t.mapRect(QRectF(e.centro.x() - e.raggio, e.centro.y() - e.raggio, 2 * e.raggio, 2 * e.raggio)));
            break;
        case EntitaDxf::Testo:
            estendi(
                r, t.mapRect(QRectF(e.centro.x(), e.centro.y(), e.altezza * 0.6 * double(e.testo.size()), e.altezza)));
            break;
        case EntitaDxf::Inserimento: {
            const auto b = d.blocchi.find(e.blocco);
            if (b == d.blocchi.end() || livello >= maxLivello)
                break;
            const auto base = d.basiBlocchi.find(e.blocco);
            estensione(d, b->second,
                trasformaInserimento(e, base == d.basiBlocchi.end() ? QPointF() : base->second) * t, livello + 1,
                maxLivello, r, visite, maxVisite);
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
    default:
        return Qt::black;
    }
}

void disegna(QPainter &p, const DisegnoDxf &d, const std::vector<EntitaDxf> &entita, const QTransform &t, int livello,
    int maxLivello)
{
    for (const EntitaDxf &e : entita) {
        QPen penna(coloreAci(e.colore));
        penna.setCosmetic(true);
        penna.setWidthF(1);
        p.setPen(penna);
        p.setBrush(Qt::NoBrush);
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
            double ampiezza = std::fmod(e.angolo2 - e.angolo1, 360.0);
            if (ampiezza <= 0)
                ampiezza += 360;
            p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(std::lround(e.angolo1 * 16)),
                int(std::lround(ampiezza * 16)));
            break;
        }
        case EntitaDxf::Testo: {
            const double h = e.altezza * scala;
            if (h < 1 || e.testo.isEmpty())
                break;
            p.save();
            p.setPen(coloreAci(e.colore));
            p.translate(t.map(e.centro));
            p.rotate(-e.rotazione);
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPixelSize(std::max(1, int(std::lround(h))));
            p.setFont(f);
            p.drawText(QPointF(0, 0), e.testo);
            p.restore();
            break;
        }
        case EntitaDxf::Inserimento: {
            const auto b = d.blocchi.find(e.blocco);
            if (b == d.blocchi.end() || livello >= maxLivello)
                break;
            const auto base = d.basiBlocchi.find(e.blocco);
            disegna(p, d, b->second,
                trasformaInserimento(e, base == d.basiBlocchi.end() ? QPointF() : base->second) * t, livello + 1,
                maxLivello);
            break;
        }
        }
    }
}

} // namespace

DisegnoDxf LeggiDisegnoDxf(const QByteArray &dati, const QString &cNome, const LimitiDxf &limiti)
{
    if (limiti.maxBytes > 0 && dati.size() > limiti.maxBytes)
        errore(cNome, QStringLiteral("il file è troppo grande"));
    // A million vertices is 32 MB of the library's arrays.
    controllaConteggi(dati, cNome, 1000000);
    DisegnoDxf d;
    Lettore lettore(d, limiti.maxEntita);
    std::istringstream flusso(dati.toStdString());
    DL_Dxf dxf;
    try {
        if (!dxf.in(flusso, &lettore))
            errore(cNome, QStringLiteral("il file non è un disegno DXF"));
    } catch (const TroppeEntita &) {
        errore(cNome, QStringLiteral("contiene troppi elementi"));
    } catch (const ValtorError &) {
        throw;
    } catch (const std::exception &) {
        errore(cNome, QStringLiteral("il file è danneggiato"));
    }
    Limiti l;
    try {
        estensione(d, d.entita, QTransform(), 0, limiti.maxAnnidamento, l, d.visite, limiti.maxVisite);
    } catch (const TroppeEntita &) {
        errore(cNome, QStringLiteral("contiene troppi elementi da disegnare"));
    }
    if (!l.vuoti)
        d.estensione = QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    if (d.entita.empty() || l.vuoti || (d.estensione.width() <= 0 && d.estensione.height() <= 0))
        errore(cNome, QStringLiteral("non contiene elementi da mostrare"));
    return d;
}

DisegnoDxf LeggiDisegnoDxf(const QString &cFile, const LimitiDxf &limiti)
{
    const QFileInfo info(cFile);
    if (!info.isFile())
        errore(cFile, QStringLiteral("il file non esiste"));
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
    disegna(painter, disegno, disegno.entita, trasformazione, 0, maxAnnidamento);
    painter.restore();
}

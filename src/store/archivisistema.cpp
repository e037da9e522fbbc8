/*
 * Serves the archives shared by all documents: loads and saves their files, copies chosen entries
 * into the tables of a document, and prints the list of required documents as a PDF. The picks
 * follow one pattern, in which a source row is found by its tick or its id and its texts go into a
 * row appended to the target, often with ORDINE set to the new id. The source cursor matters
 * throughout, since the copying code reads whatever row is current. Smaller helpers build and
 * split texts, keep a single default question and check file names.
 */
#include "store/archivisistema.h"

#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/scopeguard.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

namespace {

const QString cCRLF = QStringLiteral("\r\n");

// The common part of the easement and other-documentation picks.
int PrelevaSpuntati(ClientDataSet &archivio, const QString &cPercorso, ClientDataSet &sezione,
    const std::function<void(ClientDataSet &)> &copia)
{
    // Saving first also posts a tick still being edited, so the loop below sees it.
    ScriviArchivio(archivio, cPercorso);
    int n = 0;
    {
        DisableControlsGuard controlli(archivio);
        Field &spunta = archivio.fieldByName(QStringLiteral("SELEZIONATO"));
        // Ticks are cleared in a second pass, once every ticked row has been appended. If an
        // append throws, the ticks are still set and are saved that way before the error goes on
        // to the caller; rows appended up to then remain in the section.
        try {
            for (archivio.first(); !archivio.eof(); archivio.next()) {
                if (!spunta.asBoolean())
                    continue;
                // The callback reads its values from the archive's current row, so the archive
                // cursor must not move during the append.
                AppendiRigaSezione(sezione, copia);
                ++n;
            }
        } catch (...) {
            archivio.first();
            ScriviArchivio(archivio, cPercorso);
            throw;
        }
        for (archivio.first(); !archivio.eof(); archivio.next()) {
            if (spunta.asBoolean()) {
                archivio.edit();
                spunta.setAsBoolean(false);
                archivio.post();
            }
        }
        archivio.first();
    }
    ScriviArchivio(archivio, cPercorso);
    return n;
}

} // namespace

QString PercorsoArchivio(const QString &cSystemPath, const QString &cFile)
{
    return FileInCartella(cSystemPath, cFile);
}

void CaricaArchivio(ClientDataSet &tabella, const QString &cPercorso)
{
    // Controls stay disabled from the close to the first row, so they do not follow the table
    // through its closed state.
    DisableControlsGuard controlli(tabella);
    tabella.close();
    tabella.loadFromFile(cPercorso);
    tabella.first();
}

void ScriviArchivio(ClientDataSet &tabella, const QString &cPercorso)
{
    // The order matters: the open edit is posted so that it enters the change log, and the log is
    // merged so that the file holds plain current rows without a history of changes.
    PostSeInModifica(tabella);
    tabella.mergeChangeLog();
    tabella.saveToFile(cPercorso, PacketFormat::Binary);
}

void IndicizzaPersone(ClientDataSet &tabella)
{
    DisableControlsGuard controlli(tabella);
    // IDUNICO closes the key so that two people with the same surname and name still have
    // different keys; a unique index on the names alone would refuse the second.
    tabella.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("COGNOME-RAGSOC;NOME;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    tabella.setIndexName(QStringLiteral("PrimaryIndex"));
    tabella.first();
}

void IndicizzaDocumentazione(ClientDataSet &tabella)
{
    DisableControlsGuard controlli(tabella);
    // ORDINE may repeat, and IDUNICO then decides the order and keeps the key unique.
    tabella.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("ORDINE;IDUNICO"), IndexOption::Primary | IndexOption::Unique);
    tabella.setIndexName(QStringLiteral("PrimaryIndex"));
    tabella.first();
}

void AppendiRigaSezione(ClientDataSet &sezione, const std::function<void(ClientDataSet &)> &valori)
{
    // The row is posted twice: the first post completes it with the caller's values, and the
    // second stores its id as ORDINE. A row that received id 31 gets ORDINE 31.
    sezione.append();
    valori(sezione);
    sezione.post();
    sezione.edit();
    sezione.fieldByName(QStringLiteral("ORDINE"))
        .setAsInteger(sezione.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    sezione.post();
}

int PrelevaServitu(ClientDataSet &archivio, const QString &cPercorso, ClientDataSet &servitu, qint64 nIDImmobile)
{
    // Here s is the row being appended to the easements, while archivio stands on the ticked row
    // the description is taken from.
    return PrelevaSpuntati(archivio, cPercorso, servitu, [&](ClientDataSet &s) {
        s.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
        s.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(TestoRichiesto(archivio, "DESCRIZIONE"));
        s.fieldByName(QStringLiteral("TIPOLOGIA")).setAsString(QStringLiteral("Esistente"));
        s.fieldByName(QStringLiteral("STAMPASCHEDAIMMOBILE")).setAsBoolean(true);
    });
}

int PrelevaAltraDocumentazione(
    ClientDataSet &archivio, const QString &cPercorso, ClientDataSet &altro, qint64 nIDImmobile)
{
    return PrelevaSpuntati(archivio, cPercorso, altro, [&](ClientDataSet &s) {
        s.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
        s.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(TestoRichiesto(archivio, "DESCRIZIONE"));
        s.fieldByName(QStringLiteral("NOTE")).setAsString(TestoRichiesto(archivio, "NOTE"));
    });
}

int PrelevaVincoli(ClientDataSet &archivio, const QList<qint64> &aId, ClientDataSet &vincoli, qint64 nIDImmobile)
{
    DisableControlsGuard controlli(archivio);
    int n = 0;
    for (qint64 id : aId) {
        // An id no longer in the archive is skipped and not counted, and a repeated id is appended
        // again: with 4, 9, 4 and no row 9, two rows are added and 2 is returned. Rows are added
        // in the order of aId.
        if (!archivio.locate(QStringLiteral("IDUNICO"), {id}))
            continue;
        AppendiRigaSezione(vincoli, [&](ClientDataSet &v) {
            v.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
            v.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(TestoRichiesto(archivio, "DESCRIZIONE"));
            v.fieldByName(QStringLiteral("NOTE")).setAsString(TestoRichiesto(archivio, "NOTE"));
            v.fieldByName(QStringLiteral("STAMPASCHEDAIMMOBILE")).setAsBoolean(true);
        });
        ++n;
    }
    return n;
}

QString TestoAltraDocumentazione(const QString &cDescrizione, const QString &cNote)
{
    // Without a description the note is dropped too. "Planimetria" with the note "in copia" gives
    // "[PLANIMETRIA]", a line break and "in copia".
    if (cDescrizione.isEmpty())
        return cDescrizione;
    QString testo = QLatin1Char('[') + cDescrizione.toUpper() + QLatin1Char(']');
    if (!cNote.isEmpty())
        testo += cCRLF + cNote;
    return testo;
}

QString TestoSenzaACapo(const QString &cTesto)
{
    QString testo = cTesto;
    // Nothing replaces the breaks, so words on either side of one are joined: "uno", CR, LF, "due"
    // becomes "unodue".
    testo.remove(QLatin1Char('\r'));
    testo.remove(QLatin1Char('\n'));
    return testo;
}

QString TestoRangeCriterio(double nRangeDa, double nRangeA)
{
    QString testo;
    // A limit of 0 or less counts as absent. With only the upper limit the text begins with the
    // blank of " al ", which the final trim removes; with neither limit the result is empty.
    if (nRangeDa > 0)
        testo = QStringLiteral("Dal ") + FormattaNumero(nRangeDa, 2) + QLatin1Char('%');
    if (nRangeA > 0)
        testo += QStringLiteral(" al ") + FormattaNumero(nRangeA, 2) + QLatin1Char('%');
    return testo.trimmed();
}

void ScriviCriterioInSuperficie(ClientDataSet &criteri, ClientDataSet &superfici, bool lAppendi)
{
    if (lAppendi)
        superfici.append();
    else
        superfici.edit();
    superfici.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(TestoRichiesto(criteri, "DESCRIZIONE"));
    // Only some surface tables have the note fields; NOTEDESCRIZIONE stands for both, so a table
    // that has it must have NOTECOEFFICIENTE as well.
    if (superfici.findField(QStringLiteral("NOTEDESCRIZIONE"))) {
        superfici.fieldByName(QStringLiteral("NOTEDESCRIZIONE")).setAsString(TestoRichiesto(criteri, "NOTE"));
        superfici.fieldByName(QStringLiteral("NOTECOEFFICIENTE"))
            .setAsString(TestoRangeCriterio(criteri.fieldByName(QStringLiteral("RANGEDA")).asFloat(),
                criteri.fieldByName(QStringLiteral("RANGEA")).asFloat()));
    }
    superfici.fieldByName(QStringLiteral("COEFFICIENTE"))
        .setValue(criteri.fieldByName(QStringLiteral("VALORE")).value());
    PostSeInModifica(superfici);
}

int PrelevaCriteri(ClientDataSet &criteri, const QList<qint64> &aId, ClientDataSet &superfici)
{
    // Both tables are moved or changed in the loop, so the controls of both are held until the
    // end.
    DisableControlsGuard controlliCriteri(criteri);
    DisableControlsGuard controlliSuperfici(superfici);
    int n = 0;
    for (qint64 id : aId) {
        if (!criteri.locate(QStringLiteral("IDUNICO"), {id}))
            continue;
        ScriviCriterioInSuperficie(criteri, superfici, true);
        ++n;
    }
    return n;
}

bool SeminaProfessionisti(ClientDataSet &archivio, ClientDataSet &intestazione)
{
    // Seeding happens only while the archive has no rows, so entries already there are never
    // duplicated or overwritten.
    if (!archivio.isEmpty())
        return false;
    intestazione.first();
    archivio.append();
    // These fields have the same name in both tables. One missing from the heading is skipped, but
    // the archive must have each field that is found.
    for (const char *campo :
        {"CODFIS", "PIVA", "LSEDELEG", "PSEDELEG", "CAPSEDELEG", "ISEDELEG", "NCIVICOSEDELEG", "FAX", "EMAIL"}) {
        if (const Field *f = intestazione.findField(QLatin1String(campo)))
            archivio.fieldByName(QLatin1String(campo)).setValue(f->value());
    }
    // The telephone number is handled apart because its field is named differently in the two
    // tables.
    if (const Field *tel = intestazione.findField(QStringLiteral("NUMTEL")))
        archivio.fieldByName(QStringLiteral("TELEFONO")).setValue(tel->value());
    archivio.post();
    return true;
}

void CopiaProfessionista(ClientDataSet &archivio, ClientDataSet &professionista)
{
    // The third argument selects between a new row and the current one: an empty table gets its
    // first row, otherwise the current row is overwritten and the number of rows does not change.
    if (professionista.isEmpty())
        CopiaCampiRecord(archivio, professionista, true, true);
    else
        CopiaCampiRecord(archivio, professionista, false, true);
}

void AppendiGiudice(ClientDataSet &archivio, ClientDataSet &soggetti)
{
    CopiaCampiRecord(archivio, soggetti, true, true);
}

QString QuesitoDefault(ClientDataSet &quesiti)
{
    DisableControlsGuard controlli(quesiti);
    // The search moves the cursor, so the row is remembered and restored. The first row marked as
    // default wins, and without one the text is empty.
    const Bookmark riga = quesiti.bookmark();
    QString testo;
    for (quesiti.first(); !quesiti.eof(); quesiti.next()) {
        if (quesiti.fieldByName(QStringLiteral("DEFAULT")).asBoolean()) {
            testo = TestoRichiesto(quesiti, "QUESITO");
            break;
        }
    }
    if (!riga.isNull() && quesiti.bookmarkValid(riga))
        quesiti.gotoBookmark(riga);
    return testo;
}

std::function<void()> CollegaDefaultQuesito(ClientDataSet &quesiti)
{
    // The handler keeps references to the dataset and its field, so both must outlive the
    // connection. The returned function detaches the handler and must itself be called while the
    // field exists.
    Field &campo = quesiti.fieldByName(QStringLiteral("DEFAULT"));
    // The handler changes the very field it listens to, which would call it again for each row it
    // clears. This flag, shared by all copies of the handler, makes those inner calls return at
    // once.
    auto attivo = std::make_shared<bool>(true);
    auto id = campo.onChange().attach([&quesiti, attivo](Field &f) {
        if (!*attivo)
            return;
        *attivo = false;
        // Re-arms the handler on every way out, an exception included; otherwise later ticks would
        // go unnoticed.
        const ScopeGuard riattiva([attivo] { *attivo = true; });
        DisableControlsGuard controlli(quesiti);
        if (f.asBoolean()) {
            // The tick is posted before the cursor leaves the row. With row 1 as default and row 3
            // just ticked, the loop clears row 1, skips row 3 by its id, and the final locate
            // returns to row 3.
            quesiti.post();
            const qint64 id = quesiti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            for (quesiti.first(); !quesiti.eof(); quesiti.next()) {
                if (quesiti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt() != id && f.asBoolean()) {
                    quesiti.edit();
                    f.setAsBoolean(false);
                    quesiti.post();
                }
            }
            quesiti.locate(QStringLiteral("IDUNICO"), {id});
        } else {
            // Removing the tick from the default is undone, so a default is replaced only by
            // ticking another question.
            f.setAsBoolean(true);
            quesiti.post();
        }
    });
    return [&campo, id] { campo.onChange().detach(id); };
}

void SpuntaMetodoStima(QList<bool> &aSpunte, int nRiga, bool lSpunta)
{
    if (nRiga < 0 || nRiga >= aSpunte.size())
        return;
    aSpunte[nRiga] = lSpunta;
    // The first two methods exclude each other: 1 - nRiga turns 0 into 1 and 1 into 0. Unticking
    // one does not tick the other, and rows from 2 on are independent.
    if (lSpunta && (nRiga == 0 || nRiga == 1) && aSpunte.size() > 1)
        aSpunte[1 - nRiga] = false;
}

QString TestiMetodiStima(ClientDataSet &metodi, const QList<qint64> &aId)
{
    DisableControlsGuard controlli(metodi);
    QString testo;
    for (qint64 id : aId) {
        if (!metodi.locate(QStringLiteral("IDUNICO"), {id}))
            continue;
        // The break depends on the text gathered so far, not on the position in aId, so skipped
        // ids or empty first descriptions leave no blank line at the top.
        if (!testo.isEmpty())
            testo += cCRLF;
        testo += TestoRichiesto(metodi, "DESCRIZIONE");
    }
    return testo;
}

void AppendiDocumentazione(ClientDataSet &documenti)
{
    // The id is read back after a first post and becomes ORDINE, the leading field of the index
    // made by IndicizzaDocumentazione.
    documenti.append();
    documenti.post();
    documenti.edit();
    documenti.fieldByName(QStringLiteral("ORDINE"))
        .setAsInteger(documenti.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    documenti.post();
}

ImpostazioniCheckList ImpostazioniDaStampa(ClientDataSet &impostazioniStampa)
{
    ImpostazioniCheckList i;
    // Without print settings the defaults of ImpostazioniCheckList apply; below, an empty font
    // name or a null page-number flag leaves its default in place as well.
    if (!impostazioniStampa.isActive() || impostazioniStampa.isEmpty())
        return i;
    impostazioniStampa.first();
    if (const Field *f = impostazioniStampa.findField(QStringLiteral("FONTNAME")); f && !f->asString().isEmpty())
        i.cFontName = f->asString();
    if (const Field *f = impostazioniStampa.findField(QStringLiteral("STAMPANUMEROPAGINE")); f && !f->isNull())
        i.lNumeriPagina = f->asBoolean();
    return i;
}

namespace {

// The check list's page: millimetres converted to the writer's device units.
class PaginaCheckList {
public:
    PaginaCheckList(QPdfWriter &writer, const ImpostazioniCheckList &impostazioni)
        : m_writer(writer)
        , m_impostazioni(impostazioni)
        , m_unita(writer.resolution() / 25.4)
    {
    }
    double mm(double v) const { return v * m_unita; }
    QFont font(int punti, bool grassetto) const
    {
        QFont f(m_impostazioni.cFontName);
        f.setPointSizeF(punti);
        f.setBold(grassetto);
        return f;
    }
    double altezza() const { return m_writer.height(); }
    double larghezza() const { return m_writer.width(); }

private:
    QPdfWriter &m_writer;
    const ImpostazioniCheckList &m_impostazioni;
    double m_unita;
};

// A paragraph broken into lines of the width given, justified but for its last line.
QList<QTextLine> RigheParagrafo(QTextLayout &layout, double larghezza)
{
    QTextOption opzione;
    opzione.setAlignment(Qt::AlignJustify);
    opzione.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opzione);
    QList<QTextLine> righe;
    layout.beginLayout();
    for (QTextLine riga = layout.createLine(); riga.isValid(); riga = layout.createLine()) {
        // The width must be given before the next line is created, since it decides where that
        // line starts.
        riga.setLineWidth(larghezza);
        // The lines refer to data inside the layout and are usable only as long as it lives.
        righe << riga;
    }
    layout.endLayout();
    return righe;
}

} // namespace

void StampaDocumentazioneOccorrente(
    ClientDataSet &documenti, const ImpostazioniCheckList &impostazioni, const QString &cFilePdf)
{
    QPdfWriter writer(cFilePdf);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("DOCUMENTAZIONE OCCORRENTE"));
    PaginaCheckList pagina(writer, impostazioni);

    // The entries' lines, laid out first: the footer needs the number of pages.
    struct Voce {
        // Held by pointer so that the layout keeps its address when the vector grows and moves its
        // entries; the lines in righe depend on it.
        std::unique_ptr<QTextLayout> layout;
        QList<QTextLine> righe;
    };
    const double w = pagina.larghezza();
    const QFont corpo = pagina.font(10, false);
    const QFont titolo = pagina.font(20, true);
    const QFont piede = pagina.font(9, false);
    std::vector<Voce> voci;
    {
        DisableControlsGuard controlli(documenti);
        const Bookmark riga = documenti.bookmark();
        for (documenti.first(); !documenti.eof(); documenti.next()) {
            QString testo = documenti.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
            // Trailing breaks would print as empty lines under the entry.
            while (testo.endsWith(cCRLF))
                testo.chop(2);
            // The text layout breaks at the line separator character. The CR LF pairs go first, as
            // replacing LF alone would leave the CR in the text.
            testo.replace(cCRLF, QString(QChar::LineSeparator));
            testo.replace(QLatin1Char('\n'), QChar::LineSeparator);
            Voce v;
            v.layout = std::make_unique<QTextLayout>(testo, corpo, &writer);
            // The 6 mm taken off are the left indent that holds the tick box.
            v.righe = RigheParagrafo(*v.layout, w - pagina.mm(6));
            voci.push_back(std::move(v));
        }
        if (!riga.isNull() && documenti.bookmarkValid(riga))
            documenti.gotoBookmark(riga);
    }

    const double altezzaRiga = QFontMetricsF(corpo, &writer).lineSpacing();
    const double altezzaPiede = QFontMetricsF(piede, &writer).lineSpacing() * 2;
    const double fondo = pagina.altezza() - altezzaPiede;
    const double altezzaTitolo = QFontMetricsF(titolo, &writer).lineSpacing();

    // Positions of every line: page and top edge; then the pages are drawn.
    struct Posizione {
        int pagina;
        double y;
    };
    std::vector<std::vector<Posizione>> posizioni(voci.size());
    int nPagine = 1;
    // The first entry starts below the title and two empty lines; on later pages y starts again
    // from 0.
    double y = altezzaTitolo + 2 * altezzaRiga;
    auto righeRimaste = [&] { return int((fondo - y) / altezzaRiga); };
    for (size_t i = 0; i < voci.size(); ++i) {
        for (qsizetype r = 0; r < voci[i].righe.size(); ++r) {
            // A line is placed only while at least three still fit above the footer. With room for
            // exactly three it is placed, the next one finds room for two and opens a new page.
            if (righeRimaste() < 3) {
                ++nPagine;
                y = 0;
            }
            posizioni[i].push_back({nPagine, y});
            y += altezzaRiga;
        }
        // The same test after an entry moves the next one to a new page. The spacing line is added
        // in either case, so after such a move the next entry starts one line below the top.
        if (righeRimaste() < 3) {
            ++nPagine;
            y = 0;
        }
        y += altezzaRiga;
    }

    // Drawing starts when all positions are known, because the first footer already prints the
    // total held in nPagine.
    QPainter painter;
    if (!painter.begin(&writer))
        throw ValtorError(QStringLiteral("Impossibile creare il file \"%1\".").arg(cFilePdf));
    // The footer changes the painter's font and pen, which is why the entries set their font again
    // before each line.
    auto disegnaPiede = [&](int nPagina) {
        painter.setFont(piede);
        const double top = pagina.altezza() - altezzaPiede;
        painter.setPen(QPen(Qt::black, pagina.mm(0.2)));
        painter.drawLine(QPointF(0, top), QPointF(w, top));
        const QRectF sinistra(pagina.mm(1), top, w / 2 - pagina.mm(1), altezzaPiede);
        const QRectF destra(w / 2, top, w / 2 - pagina.mm(1), altezzaPiede);
        painter.drawText(sinistra, Qt::AlignLeft | Qt::AlignVCenter, impostazioni.cRagioneSociale);
        if (impostazioni.lNumeriPagina)
            painter.drawText(
                destra, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pagina %1 di %2").arg(nPagina).arg(nPagine));
    };
    painter.setFont(titolo);
    painter.drawText(
        QRectF(0, 0, w, altezzaTitolo), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("DOCUMENTAZIONE OCCORRENTE"));
    int nCorrente = 1;
    painter.setPen(QPen(Qt::black, pagina.mm(0.2)));
    for (size_t i = 0; i < voci.size(); ++i) {
        for (qsizetype r = 0; r < voci[i].righe.size(); ++r) {
            const Posizione &p = posizioni[i][size_t(r)];
            // The page being left gets its footer before the new page begins, as the painter
            // cannot go back to it.
            while (nCorrente < p.pagina) {
                disegnaPiede(nCorrente);
                writer.newPage();
                ++nCorrente;
            }
            if (r == 0) {
                // The box stands on the baseline of the entry's first line: its top is 2.5 mm
                // above the baseline and it is 2.5 mm high.
                const double base = p.y + QFontMetricsF(corpo, &writer).ascent();
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(0, base - pagina.mm(2.5), pagina.mm(2.5), pagina.mm(2.5)));
            }
            painter.setFont(corpo);
            // Subtracting the line's own offset in its layout leaves p.y as the only vertical
            // position.
            voci[i].righe[r].draw(&painter, QPointF(pagina.mm(6), p.y - voci[i].righe[r].y()));
        }
    }
    // The layout may have counted a page after the last entry; it is produced here, so the pages
    // match the printed total.
    while (nCorrente < nPagine) {
        disegnaPiede(nCorrente);
        writer.newPage();
        ++nCorrente;
    }
    disegnaPiede(nCorrente);
    painter.end();
}

QString RisultatoZona(const ClientDataSet &zone)
{
    // The id comes first and holds no separator, so SeparaRisultatoZona can cut at the first one:
    // id 12 and zone "B1" give "12§B1", and a "§" inside the zone text would survive.
    return QString::number(zone.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()) + QStringLiteral("§")
        + TestoRichiesto(zone, "ZONA");
}

void SeparaRisultatoZona(const QString &cRisultato, qint64 &nIdZona, QString &cZona)
{
    const qsizetype p = cRisultato.indexOf(QStringLiteral("§"));
    // Text without a separator yields id 0 and an empty zone, the same as an empty result.
    if (cRisultato.isEmpty() || p < 0) {
        nIdZona = 0;
        cZona.clear();
        return;
    }
    nIdZona = cRisultato.left(p).toLongLong();
    cZona = cRisultato.mid(p + 1);
}

bool CercaComune(ClientDataSet &comuni, const QString &cTesto)
{
    // An empty search counts as found and goes to the first row.
    if (cTesto.isEmpty()) {
        comuni.first();
        return true;
    }
    const Bookmark riga = comuni.bookmark();
    for (comuni.first(); !comuni.eof(); comuni.next()) {
        // The first match in the table's current order wins and the cursor stays on it; "rom"
        // finds "Roma". Only a failed search restores the previous row.
        if (comuni.fieldByName(QStringLiteral("COMUNE")).asString().startsWith(cTesto, Qt::CaseInsensitive))
            return true;
    }
    if (!riga.isNull() && comuni.bookmarkValid(riga))
        comuni.gotoBookmark(riga);
    return false;
}

bool NomeFileUtenteValido(const QString &cNome)
{
    // Two dots in a row are refused anywhere, so "a..b" fails, and so does a name that begins with
    // a dot or holds only blanks.
    if (cNome.trimmed().isEmpty() || cNome.startsWith(QLatin1Char('.')) || cNome.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : cNome) {
        // Control characters are refused along with path separators and the characters Windows
        // does not allow in file names.
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

/*
 * Converts the land agency's semester files into local tables and fills the caches of zones and
 * quotations from them or from the agency's web service. The import pairs a zone file with its
 * quotation file, loose or zipped, writes both tables and creates an empty zone cache, by which
 * the semester is then listed. Loading looks in the cache first for zones, then in the semester's
 * table, and asks the service only when that table does not exist. Zones must be loaded before
 * quotations, because a zone absent from the zone dataset is refused. Failures of the files are
 * thrown as ValtorError, while network failures are mostly told to the user through the service
 * callbacks.
 */
#include "zoneomi.h"

#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "platform/archive/ziparchive.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/httptransport.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/waitwindow.h"
#include "valoreomi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Start of a zone cache name, completed with year and semester as in ZONE2018.01.CDS.
const QString kCacheZone = QStringLiteral("ZONE");

// The text of an agency file: UTF-8 when it is valid UTF-8, otherwise Windows-1252 (a superset of the
// ISO-8859-1 of the older files).
QString decodifica(const QByteArray &dati)
{
    // UTF-8 is tried first because it can fail: accented single-byte text is rarely valid UTF-8,
    // while a single-byte decoder would accept UTF-8 and garble its accents.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = utf8(dati);
    if (!utf8.hasError())
        return testo;
    QStringDecoder windows("windows-1252");
    // Qt may be built without this codec. Latin-1 is the last resort since it maps every byte to a
    // character and cannot fail.
    if (windows.isValid()) {
        const QString t = windows(dati);
        if (!windows.hasError())
            return t;
    }
    return QString::fromLatin1(dati);
}

// A CSV of the agency: a caption line, a header line, then ";"-separated rows with a trailing ";".
struct FileAgenzia {
    QString cAnno;
    // Two digits, "01" or "02", as used in folder and cache names.
    QString cSemestre;
    // Position of each column by its trimmed header name, so the order of the columns in the file
    // does not matter.
    QHash<QString, int> colonne;
    QList<QStringList> righe;
    // Runs parallel to righe: both lists grow together, and numeri[i] belongs to righe[i].
    QList<int> numeri; // each row's line in the file, 1-based
};

// Reads the whole file and checks its shape before any row is used: a caption with the semester
// and all the columns in aColonne. Anything else throws a ValtorError naming the file.
FileAgenzia leggiFileAgenzia(const QString &cFile, const QStringList &aColonne)
{
    QFile f(cFile);
    if (!f.open(QIODevice::ReadOnly))
        throw ValtorError(QStringLiteral("Impossibile leggere il file OMI \"%1\": %2").arg(cFile, fileErrorText(f)));
    const QString testo = decodifica(f.readAll());
    // The two-character break comes first in the pattern; otherwise each CR LF would count as two
    // lines and the line numbers in the error messages would be wrong.
    const QStringList linee = testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const auto guasto = [&](const QString &motivo) {
        return ValtorError(QStringLiteral("Il file OMI \"%1\" non è nel formato dell'Agenzia delle Entrate: %2.")
                               .arg(QFileInfo(cFile).fileName(), motivo));
    };
    if (linee.size() < 2)
        throw guasto(QStringLiteral("mancano le righe di intestazione"));
    // "Semestre 2018/1" gives year 2018 and semester "01". The final word boundary refuses a
    // longer number such as 2018/12.
    static const QRegularExpression semestre(QStringLiteral("Semestre\\s+(\\d{4})/([12])\\b"));
    const QRegularExpressionMatch m = semestre.match(linee[0]);
    if (!m.hasMatch())
        throw guasto(QStringLiteral("la prima riga non indica il semestre"));
    FileAgenzia a;
    a.cAnno = m.captured(1);
    a.cSemestre = QStringLiteral("0") + m.captured(2);
    const QStringList intestazione = linee[1].split(u';');
    for (int i = 0; i < intestazione.size(); ++i)
        a.colonne.insert(intestazione[i].trimmed(), i);
    for (const QString &c : aColonne)
        if (!a.colonne.contains(c))
            throw guasto(QStringLiteral("manca la colonna %1").arg(c));
    for (qsizetype i = 2; i < linee.size(); ++i) {
        if (linee[i].trimmed().isEmpty())
            continue;
        a.righe << linee[i].split(u';');
        a.numeri << int(i + 1);
    }
    return a;
}

// The trimmed text of a cell without its enclosing single quotes, so 'B1' reads as B1. An unknown
// column or a row too short gives an empty text, so a caller that must tell missing from empty has
// to check the row length itself.
QString cella(const FileAgenzia &a, const QStringList &riga, const char *colonna)
{
    const int i = a.colonne.value(QLatin1String(colonna), -1);
    QString v = i >= 0 && i < riga.size() ? riga[i].trimmed() : QString();
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        v = v.mid(1, v.size() - 2).trimmed();
    return v;
}

// Reads Italian notation: dots group thousands and the comma is the decimal sign. "1.250,50"
// becomes 1250.50 and rounds to 1251. A text that is not a number gives 0, unlike in quotazione.
int intero(const QString &cTesto)
{
    return int(std::lround(QString(cTesto).remove(u'.').replace(u',', u'.').toDouble()));
}

// A quotation of the agency: a number, never "n.d." or nothing, which would value a property at 0.
int quotazione(const FileAgenzia &a, const QStringList &riga, const char *colonna, const QString &cFile, int nRiga)
{
    const QString v = cella(a, riga, colonna);
    bool ok = false;
    const double n = QString(v).remove(u'.').replace(u',', u'.').toDouble(&ok);
    // "1.150" passes as 1150, while "n.d." is left as "nd" once its dots are removed and stops the
    // conversion with the line number.
    if (!ok || v.isEmpty())
        throw ValtorError(QStringLiteral("Il file OMI \"%1\" è danneggiato alla riga %2: il valore %3 \"%4\" non è un "
                                         "numero. Il semestre non è stato convertito.")
                              .arg(QFileInfo(cFile).fileName())
                              .arg(nRiga)
                              .arg(QLatin1String(colonna), v));
    return int(std::lround(n));
}

// The destination of a tipologia code, as the agency's consultation groups them.
int destinazione(const QString &cCodice)
{
    static const QHash<QString, int> gruppi = {{QStringLiteral("02"), 2}, {QStringLiteral("03"), 2},
        {QStringLiteral("16"), 2}, {QStringLiteral("04"), 3}, {QStringLiteral("14"), 3}, {QStringLiteral("17"), 3},
        {QStringLiteral("10"), 4}, {QStringLiteral("11"), 4}, {QStringLiteral("12"), 4}, {QStringLiteral("18"), 4}};
    // A code outside the table belongs to group 1. The numbers are those CodiceDestinazioneOMI
    // gives to the destination names.
    return gruppi.value(cCodice, 1);
}

// These rows are copied into the zone cache field by field; the cache has the same three fields
// plus its own counter.
void definisciTabellaZone(ClientDataSet &t)
{
    t.close();
    t.clearFields();
    t.addField(QStringLiteral("CODICECOMUNE"), ftWideString, 4);
    t.addField(QStringLiteral("CODICE"), ftWideString, 10);
    t.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 200);
    t.createDataSet();
}

void definisciTabellaValori(ClientDataSet &t)
{
    t.close();
    t.clearFields();
    t.addField(QStringLiteral("IDZONA"), ftWideString, 10);
    t.addField(QStringLiteral("DESTINAZIONE"), ftWideString, 1);
    t.addField(QStringLiteral("IDTIPOLOGIA"), ftWideString, 2);
    // Eight characters: the code that fills this field cuts longer states to that length.
    t.addField(QStringLiteral("STATO"), ftWideString, 8);
    t.addField(QStringLiteral("MIN"), ftInteger);
    t.addField(QStringLiteral("MAX"), ftInteger);
    t.createDataSet();
}

QString cartellaSemestre(const QString &cCommonPath, const QString &cAnno, const QString &cSemestre)
{
    // Year 2018 and semester 01 give the folder OMI.2018.01.
    return QDir(cCommonPath).filePath(QStringLiteral("OMI.") + cAnno + u'.' + cSemestre);
}

// Writes the tables under temporary names, then gives them their names: both or neither.
void salvaInsieme(const QList<std::pair<const ClientDataSet *, QString>> &tabelle)
{
    QStringList temporanei;
    try {
        for (const auto &[t, cFile] : tabelle) {
            // The name is noted before the save, so a file left half written by a failure is
            // removed as well. No existing table is touched until all the temporary files are
            // complete.
            temporanei << cFile + QStringLiteral(".tmp");
            t->saveToFile(temporanei.last(), PacketFormat::Binary);
        }
        for (qsizetype i = 0; i < tabelle.size(); ++i) {
            // QFile::rename does not replace an existing file, so the old table must go first.
            QFile::remove(tabelle[i].second);
            if (!QFile::rename(temporanei[i], tabelle[i].second))
                throw ValtorError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(tabelle[i].second));
        }
    } catch (...) {
        // Temporaries already renamed no longer exist under these names, and removing them has no
        // effect.
        for (const QString &t : std::as_const(temporanei))
            QFile::remove(t);
        throw;
    }
}

// The network failures the user is told about; false after them.
bool richiesta(const QUrl &url, HttpResponse &risposta, const ServiziZoneOMI &servizi)
{
    // True means that a response arrived; the caller still has to look at its status. Failures of
    // kind Altro are passed on as exceptions, the others end here with false.
    try {
        // The window must live as long as the request: its callback cancels the transport, and the
        // cancelled request comes back as the Annullata error below.
        const WaitWindow attesa(
            QStringLiteral("Richiesta delle zone OMI al sito dell'Agenzia delle Entrate in corso..."),
            [] { HttpTransport::current().cancel(); });
        risposta = HttpTransport::current().get(url);
        return true;
    } catch (const HttpError &e) {
        if (e.tipo() == HttpError::Tipo::Altro)
            throw;
        // Stopped by the user: nothing to tell.
        if (e.tipo() == HttpError::Tipo::Annullata)
            return false;
        if (servizi.Informazione)
            servizi.Informazione(e.tipo() == HttpError::Tipo::Connessione
                    ? QStringLiteral("Nessuna connessione ad internet attiva, non è possibile proseguire con la "
                                     "consultazione dei dati")
                    : QStringLiteral("La connessione è stata chiusa per un errore imprevisto, non è possibile "
                                     "proseguire con la consultazione dei dati"));
        return false;
    }
}

QUrl indirizzo(const QString &cServizio, const QList<std::pair<QString, QString>> &parametri)
{
    QUrl url(cServizio.trimmed());
    // The path is fixed here, so whatever path cServizio holds is replaced and only its scheme and
    // host matter.
    url.setPath(QStringLiteral("/servizi/Consultazione/ricerca.htm"));
    QUrlQuery query;
    // Values are encoded beforehand because QUrlQuery leaves characters such as "+" as they are,
    // and a server would read that one as a blank.
    for (const auto &[chiave, valore] : parametri)
        query.addQueryItem(chiave, QString::fromLatin1(QUrl::toPercentEncoding(valore)));
    url.setQuery(query);
    return url;
}

} // namespace

// Both files are read and checked in memory and the tables are written only at the end, so a
// damaged row leaves the semester's folder as it was. The result carries the zone cache name and
// the two row counts.
SemestreOMI ConvertiSemestreOMI(const QString &cFileZone, const QString &cFileValori, const QString &cCommonPath)
{
    const FileAgenzia fz = leggiFileAgenzia(cFileZone,
        {QStringLiteral("Comune_amm"), QStringLiteral("Zona_Descr"), QStringLiteral("Zona"),
            QStringLiteral("LinkZona")});
    const FileAgenzia fv = leggiFileAgenzia(cFileValori,
        {QStringLiteral("LinkZona"), QStringLiteral("Descr_Tipologia"), QStringLiteral("Stato"),
            QStringLiteral("Compr_min"), QStringLiteral("Compr_max")});
    // The semester comes from the captions inside the files, so a wrongly named pair is caught
    // here.
    if (fz.cAnno != fv.cAnno || fz.cSemestre != fv.cSemestre)
        throw ValtorError(QStringLiteral("I file OMI \"%1\" e \"%2\" sono di semestri diversi.")
                              .arg(QFileInfo(cFileZone).fileName(), QFileInfo(cFileValori).fileName()));

    ClientDataSet zone;
    definisciTabellaZone(zone);
    for (const QStringList &r : fz.righe) {
        const QString cCodice = cella(fz, r, "LinkZona");
        // LinkZona is the key that ties quotations to a zone; a row without it could not be found
        // again.
        if (cCodice.isEmpty())
            continue;
        zone.append();
        zone.fieldByName(QStringLiteral("CODICECOMUNE")).setAsString(cella(fz, r, "Comune_amm"));
        zone.fieldByName(QStringLiteral("CODICE")).setAsString(cCodice);
        // The zone's short code goes before its description, as in "B1 - CENTRO", cut to the width
        // of the field.
        zone.fieldByName(QStringLiteral("DESCRIZIONE"))
            .setAsString((cella(fz, r, "Zona") + QStringLiteral(" - ") + cella(fz, r, "Zona_Descr")).left(200));
        zone.post();
    }
    ClientDataSet valori;
    definisciTabellaValori(valori);
    // The columns every quotation row holds: a row cut short is damage, not a quotation of 0.
    int nUltimaColonna = 0;
    // The largest index among the needed columns. leggiFileAgenzia has already made sure that each
    // of them exists.
    for (const char *c : {"LinkZona", "Descr_Tipologia", "Stato", "Compr_min", "Compr_max"})
        nUltimaColonna = std::max(nUltimaColonna, fv.colonne.value(QLatin1String(c)));
    for (qsizetype i = 0; i < fv.righe.size(); ++i) {
        const QStringList &r = fv.righe[i];
        // If the last needed column has index 12, a row must have at least 13 cells.
        if (r.size() <= nUltimaColonna)
            throw ValtorError(QStringLiteral("Il file OMI \"%1\" è danneggiato alla riga %2: la riga è incompleta. Il "
                                             "semestre non è stato convertito.")
                                  .arg(QFileInfo(cFileValori).fileName())
                                  .arg(fv.numeri[i]));
        const QString cZona = cella(fv, r, "LinkZona");
        const QString cTipo = CodiceTipologiaOMI(cella(fv, r, "Descr_Tipologia"));
        // Rows without a zone or with an unknown tipologia are dropped before their numbers are
        // read, so a missing number there does not stop the semester.
        if (cZona.isEmpty() || cTipo.isEmpty())
            continue;
        const int nMin = quotazione(fv, r, "Compr_min", cFileValori, fv.numeri[i]);
        const int nMax = quotazione(fv, r, "Compr_max", cFileValori, fv.numeri[i]);
        const QString cStato = cella(fv, r, "Stato").toUpper();
        valori.append();
        valori.fieldByName(QStringLiteral("IDZONA")).setAsString(cZona);
        valori.fieldByName(QStringLiteral("DESTINAZIONE")).setAsString(QString::number(destinazione(cTipo)));
        valori.fieldByName(QStringLiteral("IDTIPOLOGIA")).setAsString(cTipo);
        // A blank state is stored as NORMALE, the same default the page reader uses.
        valori.fieldByName(QStringLiteral("STATO"))
            .setAsString(cStato.isEmpty() ? QStringLiteral("NORMALE") : cStato.left(8));
        valori.fieldByName(QStringLiteral("MIN")).setAsInteger(nMin);
        valori.fieldByName(QStringLiteral("MAX")).setAsInteger(nMax);
        valori.post();
    }
    const QString cCartella = cartellaSemestre(cCommonPath, fz.cAnno, fz.cSemestre);
    // Created only once every row has been accepted; mkpath also succeeds when the folder is there
    // already.
    if (!QDir().mkpath(cCartella))
        throw ValtorError(QStringLiteral("Impossibile creare la cartella \"%1\".").arg(cCartella));
    // The order matters: the files get their names in this sequence, and the import takes the
    // presence of OMIVALORI.DAT as the sign of a converted semester, so it has to come last.
    salvaInsieme({{&zone, QDir(cCartella).filePath(QStringLiteral("OMIZONE.DAT"))},
        {&valori, QDir(cCartella).filePath(QStringLiteral("OMIVALORI.DAT"))}});
    return {
        kCacheZone + fz.cAnno + u'.' + fz.cSemestre + QStringLiteral(".CDS"), zone.recordCount(), valori.recordCount()};
}

// Returns only the semesters converted by this call. Running it again is cheap, since files whose
// name shows a semester with existing tables are passed over.
QList<SemestreOMI> ImportaSemestriOMI(const QString &cCommonPath, const QString &cSystemPath)
{
    QList<SemestreOMI> importati;
    // A missing shared folder is no error: there is simply nothing to import.
    if (cCommonPath.isEmpty() || !QFileInfo(cCommonPath).isDir())
        return importati;
    const QDir comune(cCommonPath);
    // A file named for a semester that has its tables already is not read again (the semester of a pair is read
    // from the files themselves).
    const auto giaConvertito = [&](const QString &cZone) {
        // A name ending in _20181_ZONE.csv is looked up in OMI.2018.01. A name of another shape
        // counts as not converted, so its files are read.
        static const QRegularExpression codice(
            QStringLiteral("_(\\d{4})([12])_ZONE\\.csv$"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = codice.match(cZone);
        return m.hasMatch()
            && QFileInfo::exists(QDir(cartellaSemestre(cCommonPath, m.captured(1), QStringLiteral("0") + m.captured(2)))
                                     .filePath(QStringLiteral("OMIVALORI.DAT")));
    };
    // A damaged semester is told and stays unconverted; the others convert all the same.
    QStringList errori;
    const auto converti = [&](const QString &cZone, const QString &cValori) {
        if (giaConvertito(cZone))
            return;
        SemestreOMI s;
        try {
            s = ConvertiSemestreOMI(cZone, cValori, cCommonPath);
        } catch (const ValtorError &e) {
            // Only ValtorError is collected; any other exception ends the whole import.
            errori << e.message();
            return;
        }
        const QString cCache = QDir(cSystemPath).filePath(QStringLiteral("OMI/") + s.cSemestre);
        // SemestriOMI finds semesters by these cache files, so a new semester needs one even while
        // it is empty. An existing cache is kept with the zones already in it.
        if (!QFileInfo::exists(cCache)) {
            QDir().mkpath(QDir(cSystemPath).filePath(QStringLiteral("OMI")));
            ClientDataSet cache;
            CreaCacheZoneOMI(cache);
            cache.saveToFile(cCache, PacketFormat::Binary);
        }
        importati << s;
    };
    const auto coppie = [&](const QDir &cartella) {
        for (const QFileInfo &z : cartella.entryInfoList({QStringLiteral("*_ZONE.csv")}, QDir::Files)) {
            // "ZONE.csv" is 8 characters long: X_20181_ZONE.csv leads to X_20181_VALORI.csv. A
            // zone file without its partner is ignored.
            const QString cValori
                = z.absoluteFilePath().left(z.absoluteFilePath().size() - 8) + QStringLiteral("VALORI.csv");
            if (QFileInfo::exists(cValori))
                converti(z.absoluteFilePath(), cValori);
        }
    };
    // Loose files go first, so an archive holding the same semester is then found converted and
    // need not be unpacked.
    coppie(comune);
    for (const QFileInfo &zip : comune.entryInfoList({QStringLiteral("*.zip")}, QDir::Files)) {
        ZipLimits limiti;
        // Shifting by 20 turns MiB into bytes: 200 MiB for a single member and, below, 400 MiB for
        // the whole archive.
        limiti.maxMemberSize = qint64(200) << 20;
        limiti.maxTotalSize = qint64(400) << 20;
        limiti.maxMembers = 10;
        ZipReader archivio(zip.absoluteFilePath(), limiti);
        const QStringList nomi = archivio.fileNames();
        // Unpacked only when it holds a semester still to convert.
        if (!std::any_of(nomi.begin(), nomi.end(), [&](const QString &n) {
                // This test sees only the member names; the semester inside the files is read
                // after unpacking.
                return n.endsWith(QLatin1String("_ZONE.csv"), Qt::CaseInsensitive) && !giaConvertito(n);
            }))
            continue;
        // The folder is deleted at the end of each round, so the conversion of its files has to
        // finish within it.
        QTemporaryDir estratti;
        if (!estratti.isValid())
            throw ValtorError(QStringLiteral("Impossibile creare una cartella temporanea."));
        archivio.extractAll(estratti.path());
        // Only the top level of the unpacked folder is searched for pairs.
        coppie(QDir(estratti.path()));
    }
    // Thrown after all pairs have been tried. The caller then gets the messages instead of the
    // list, but the semesters converted before stay on disk with their caches.
    if (!errori.isEmpty())
        throw ValtorError(errori.join(QStringLiteral("\r\n")));
    return importati;
}

// The names have a four-digit year and a two-digit semester, so alphabetical order is also order
// of time: ZONE2018.02.CDS comes before ZONE2019.01.CDS.
QStringList SemestriOMI(const QString &cSystemPath)
{
    QStringList lista;
    CercaFile(QDir(cSystemPath).filePath(QStringLiteral("OMI")), QStringLiteral("ZONE*.CDS"), lista, false);
    QStringList nomi;
    for (const QString &f : std::as_const(lista))
        nomi << QFileInfo(f).fileName();
    // By year and semester: the last one is the latest.
    std::sort(nomi.begin(), nomi.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return nomi;
}

void CreaCacheZoneOMI(ClientDataSet &zone)
{
    zone.close();
    zone.clearFields();
    // Fields and indexes of an earlier use are dropped, so the same dataset object can be set up
    // again.
    zone.clearIndexes();
    zone.addField(QStringLiteral("CODICECOMUNE"), ftWideString, 4);
    zone.addField(QStringLiteral("CODICE"), ftWideString, 10);
    zone.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 200);
    // The counter completes the unique index set by CaricaZoneOMI, so two zones of a municipality
    // may share a description.
    zone.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    zone.createDataSet();
}

int CodiceDestinazioneOMI(const QString &cTesto)
{
    static const char *const destinazioni[] = {"Residenziale", "Commerciale", "Terziaria", "Produttiva"};
    // The code is the position in the list plus one, ignoring case and outer blanks: "COMMERCIALE"
    // gives 2. A text that matches none falls to 1 as well.
    for (int i = 0; i < 4; ++i)
        if (cTesto.trimmed().compare(QLatin1String(destinazioni[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 1;
}

QString CodiceTipologiaPaginaOMI(const QString &cDescrizione)
{
    const QStringList tipologie = DescrizioniTipologieOMI();
    // Relies on the descriptions being in code order: the third one gives "03". An unknown
    // description becomes "01" here, whereas the file conversion drops such a row.
    for (int i = 0; i < tipologie.size(); ++i)
        if (tipologie[i].compare(cDescrizione.trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return QStringLiteral("01");
}

// Picks the zones out of the choice list named linkzona; a page without that list gives no zones.
QList<ZonaOMI> ZoneDaPaginaOMI(const QString &cPagina)
{
    QList<ZonaOMI> zone;
    const qsizetype inizio = cPagina.indexOf(QLatin1String("<select name=\"linkzona\""));
    if (inizio < 0)
        return zone;
    // Cutting at the end of the list keeps the options of other lists on the page out. If the
    // closing tag is missing, the rest of the page is searched.
    const qsizetype fine = cPagina.indexOf(QLatin1String("</select>"), inizio);
    const QString elenco = fine < 0 ? cPagina.mid(inizio) : cPagina.mid(inizio, fine - inizio);
    // The lazy group stops at the nearest closing tag, and the dot also matches line breaks, so a
    // description may span lines.
    static const QRegularExpression opzione(QStringLiteral("<option value=\"([^\"]*)\"[^>]*>(.*?)</option>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = opzione.globalMatch(elenco); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString cCodice = m.captured(1).trimmed();
        // An empty value stands for no zone, and a code longer than 10 characters would not fit
        // the CODICE field.
        if (cCodice.isEmpty() || cCodice.size() > 10)
            continue;
        zone << ZonaOMI {cCodice, m.captured(2).trimmed().left(200)};
    }
    return zone;
}

// Reduces the quotation table to one line per row and one piece per cell by removing known tags as
// plain text, then reads tipologia, state, minimum and maximum by position. A page without the
// expected header or cells gives an empty list. The destination is read once and applies to all
// the rows.
QList<QuotazioneOMI> QuotazioniDaPaginaOMI(const QString &cOriginale)
{
    QList<QuotazioneOMI> righe;
    // Capitals make the search independent of the page's letter case, so every text searched for
    // below must be in capitals too.
    const QString p = cOriginale.toUpper();
    const QString cTabella = QStringLiteral("<TH ROWSPAN=\"2\">TIPOLOGIA</TH>");
    const qsizetype nTabella = p.indexOf(cTabella);
    if (nTabella < 0)
        return righe;
    // The destination, between its caption and the first table.
    int nDestinazione = 1;
    const qsizetype nCaption = p.indexOf(QLatin1String("<STRONG>DESTINAZIONE: </STRONG>"));
    const qsizetype nPrimaTabella = p.indexOf(QLatin1String("<TABLE CLASS"));
    if (nCaption >= 0 && nPrimaTabella >= 0) {
        // The second argument is a length, not an end position, so the piece can run past the
        // table; the next search cuts it there.
        QString d = p.mid(nCaption, nPrimaTabella);
        if (const qsizetype t = d.indexOf(QLatin1String("<TABLE CLASS")); t >= 0)
            d = d.left(t);
        const qsizetype verde = d.indexOf(QLatin1String("<SPAN CLASS=\"GREEN\">"));
        if (verde >= 0)
            d = d.mid(verde);
        // Once tags and breaks are gone only the destination's name should remain, for instance
        // COMMERCIALE, which gives 2.
        for (const char *via : {"<SPAN CLASS=\"GREEN\">", "</SPAN>", "<BR>", "</P>", "\r", "\n", "\t"})
            d.remove(QLatin1String(via));
        if (const qsizetype div = d.indexOf(QLatin1String("<DIV")); div >= 0)
            d = d.left(div);
        nDestinazione = CodiceDestinazioneOMI(d);
    }
    QString t = p.mid(nTabella);
    const qsizetype nPrimaCella = t.indexOf(QLatin1String("<TD CLASS=\"SIN\">"));
    if (nPrimaCella < 0)
        return righe;
    // Starting from the first description cell leaves the header rows out.
    t = t.mid(nPrimaCella);
    // The 8 characters of the closing tag are kept, so that its removal further down finds it
    // whole.
    if (const qsizetype nFine = t.indexOf(QLatin1String("</TABLE>")); nFine >= 0)
        t = t.left(nFine + 8);
    // The page's own line breaks go together with the tags. This must happen before the row ends
    // become line breaks, otherwise a row spread over several source lines would be split.
    for (const char *via :
        {"<TD CLASS=\"SIN\">", "<TD CLASS=\"DX\" HEADERS=\"VM VMMIN\">", "<TD CLASS=\"DX\" HEADERS=\"VM VMMAX\">",
            "<TD CLASS=\"CENTER\">", "<TD CLASS=\"DX\" HEADERS=\"VL VLMAX\">", "<TR CLASS=\"EVEN\" NODEINDEX=\"4\">",
            "<TR NODEINDEX=\"5\">", "<TR CLASS=\"EVEN\" NODEINDEX=\"6\">", "<TR NODEINDEX=\"7\">",
            "<TR CLASS=\"EVEN\">", "\r\n", "\r", "\n", "\t"})
        t.remove(QLatin1String(via));
    t.replace(QLatin1String("</TR>"), QLatin1String("\r\n"));
    t.remove(QLatin1String("<TR>"));
    t.remove(QLatin1String("</TABLE>"));
    t = t.trimmed();
    t.remove(QLatin1String("</TBODY>"));
    t = t.trimmed();
    for (QString linea : t.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        linea.remove(QLatin1String("<TD>"));
        linea.remove(QLatin1String("<TBODY>"));
        // "X</TD>OTTIMO</TD>1.200</TD>1.600</TD>" splits into tipologia X, state OTTIMO, minimum
        // 1200 and maximum 1600, plus an empty last piece that is not read.
        const QStringList celle = linea.split(QLatin1String("</TD>"));
        if (celle.isEmpty())
            continue;
        QuotazioneOMI q;
        q.cTipologia = CodiceTipologiaPaginaOMI(celle.value(0));
        q.nDestinazione = nDestinazione;
        q.cStato = celle.value(1).trimmed().toUpper();
        if (q.cStato.isEmpty())
            q.cStato = QStringLiteral("NORMALE");
        q.cStato = q.cStato.left(8);
        // A cell that is missing or not a number counts as 0 here, where the file conversion would
        // stop.
        q.nMin = intero(celle.value(2).trimmed());
        q.nMax = intero(celle.value(3).trimmed());
        righe << q;
    }
    return righe;
}

// False means that the request to the service failed or was cancelled. True does not promise any
// zones: zone may still be empty for the municipality.
bool CaricaZoneOMI(ClientDataSet &zone, const QString &cFile, const QString &cCodiceComune, const QString &cProvincia,
    const QString &cCommonPath, const ServiziZoneOMI &servizi)
{
    // The cache's file name doubles as the name of the semester, from which the table path and the
    // service code are derived.
    const QString cSemestre = QFileInfo(cFile).fileName();
    if (QFileInfo(cFile).isFile())
        zone.loadFromFile(cFile);
    else
        CreaCacheZoneOMI(zone);
    // The indexes are rebuilt here, whether the dataset was loaded or just created. The
    // municipality has to be the first key field, because the range below works on it.
    zone.clearIndexes();
    zone.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("CODICECOMUNE;DESCRIZIONE;IDUNICO"),
        IndexOption::Primary | IndexOption::Unique);
    zone.setIndexName(QStringLiteral("PrimaryIndex"));
    zone.setRange({cCodiceComune}, {cCodiceComune});
    // Zones already cached need no further source, and without a municipality code there is
    // nothing to look up.
    if (!zone.isEmpty() || cCodiceComune.isEmpty())
        return true;
    const QString cTabella = PercorsoTabellaZoneOMI(cCommonPath, cSemestre);
    const auto aggiungi = [&](const QString &cCodice, const QString &cDescrizione) {
        zone.append();
        zone.fieldByName(QStringLiteral("CODICECOMUNE")).setAsString(cCodiceComune);
        zone.fieldByName(QStringLiteral("CODICE")).setAsString(cCodice);
        zone.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(cDescrizione);
        zone.post();
    };
    // An existing table is final: even when it holds no zone of this municipality, the cache is
    // saved and the service is not asked.
    if (!cTabella.isEmpty() && QFileInfo::exists(cTabella)) {
        ClientDataSet tabella;
        tabella.loadFromFile(cTabella);
        tabella.addIndex(QStringLiteral("ComuneIndex"), QStringLiteral("CODICECOMUNE"));
        tabella.setIndexName(QStringLiteral("ComuneIndex"));
        tabella.setRange({cCodiceComune}, {cCodiceComune});
        for (tabella.first(); !tabella.eof(); tabella.next())
            aggiungi(tabella.fieldByName(QStringLiteral("CODICE")).asString(),
                tabella.fieldByName(QStringLiteral("DESCRIZIONE")).asString());
        zone.saveToFile(cFile, PacketFormat::Binary);
        zone.first();
        return true;
    }
    if (servizi.cServizio.isEmpty())
        return true;
    // The agency's province code of Pesaro e Urbino.
    const QString pr = cProvincia == QLatin1String("PU") ? QStringLiteral("PS") : cProvincia;
    HttpResponse risposta;
    const HourglassGuard clessidra;
    // The semester is sent in the service's form, so ZONE2018.01.CDS goes out as 20181.
    if (!richiesta(indirizzo(servizi.cServizio,
                       {{QStringLiteral("level"), QStringLiteral("2")}, {QStringLiteral("pr"), pr},
                           {QStringLiteral("co"), cCodiceComune},
                           {QStringLiteral("anno_semestre"), CodiceServizioSemestreOMI(cSemestre)}}),
            risposta, servizi))
        return false;
    // With another status nothing is added or saved. An answer without zones is saved, but the
    // municipality's range stays empty, so the next call asks again.
    if (risposta.status == 200) {
        for (const ZonaOMI &z : ZoneDaPaginaOMI(decodifica(risposta.body)))
            aggiungi(z.cCodice, z.cDescrizione);
        zone.saveToFile(cFile, PacketFormat::Binary);
        zone.first();
    }
    return true;
}

// Leaves valori limited to the zone and returns whether it holds quotations. The order of sources
// is the semester's table, then the rows already cached, then the web page, the last one subject
// to the user's consent unless lSenzaDomanda is set.
bool CaricaValoriOMI(ClientDataSet &valori, const ClientDataSet &zone, const QString &cSystemPath,
    const QString &cCommonPath, const QString &cSemestre, const QString &cZona, bool lSenzaDomanda,
    const ServiziZoneOMI &servizi)
{
    const HourglassGuard clessidra;
    const QString cFile = PercorsoValoriOMI(cSystemPath, cSemestre);
    // The path is empty for a malformed semester name; without a path or a zone nothing is opened.
    if (cFile.isEmpty() || cZona.isEmpty())
        return false;
    // Without a cache an empty one is built in memory, and its folder is made now so that the
    // saves below have a place to go.
    if (!CaricaCacheValoriOMI(valori, cSystemPath, cSemestre, cZona)) {
        QDir().mkpath(QFileInfo(cFile).path());
        CreaCacheValoriOMI(valori);
    }
    // The zone must be one of the semester's zones.
    ClientDataSet elenco;
    // The cast serves only to clone the cursor: the clone is moved and read, and no record is
    // changed through it.
    elenco.cloneCursor(const_cast<ClientDataSet &>(zone));
    elenco.cancelRange();
    elenco.setFiltered(false);
    // A successful locate leaves elenco on the zone's record, whose municipality code goes into
    // the link further down.
    if (!elenco.locate(QStringLiteral("CODICE"), {cZona}))
        return false;
    const auto aggiungi
        = [&](const QString &cTipo, const QString &cDestinazione, const QString &cStato, qint64 nMin, qint64 nMax) {
              valori.append();
              valori.fieldByName(QStringLiteral("IDZONA")).setAsString(cZona);
              valori.fieldByName(QStringLiteral("IDTIPOLOGIA")).setAsString(cTipo);
              valori.fieldByName(QStringLiteral("DESTINAZIONE")).setAsString(cDestinazione);
              valori.fieldByName(QStringLiteral("STATO")).setAsString(cStato);
              valori.fieldByName(QStringLiteral("MIN")).setAsInteger(nMin);
              valori.fieldByName(QStringLiteral("MAX")).setAsInteger(nMax);
              valori.post();
          };
    // Keeps the removal loop below to the rows of this zone.
    valori.setRange({cZona}, {cZona});
    const QString cTabella = PercorsoTabellaValoriOMI(cCommonPath, cSemestre);
    if (!cTabella.isEmpty() && QFileInfo::exists(cTabella)) {
        // The semester's table replaces the zone's rows; the cache is saved also when that fails.
        try {
            valori.first();
            // Removing a record brings the following one into its place, so the loop has no
            // next().
            while (!valori.eof())
                valori.remove();
            ClientDataSet tabella;
            tabella.loadFromFile(cTabella);
            tabella.addIndex(QStringLiteral("ZonaIndex"), QStringLiteral("IDZONA"));
            tabella.setIndexName(QStringLiteral("ZonaIndex"));
            tabella.setRange({cZona}, {cZona});
            for (tabella.first(); !tabella.eof(); tabella.next())
                aggiungi(tabella.fieldByName(QStringLiteral("IDTIPOLOGIA")).asString(),
                    tabella.fieldByName(QStringLiteral("DESTINAZIONE")).asString(),
                    tabella.fieldByName(QStringLiteral("STATO")).asString(),
                    tabella.fieldByName(QStringLiteral("MIN")).asLargeInt(),
                    tabella.fieldByName(QStringLiteral("MAX")).asLargeInt());
        } catch (...) {
            valori.saveToFile(cFile, PacketFormat::Binary);
            throw;
        }
        valori.saveToFile(cFile, PacketFormat::Binary);
        valori.first();
        return !valori.isEmpty();
    }
    // The tests run from left to right, so the question is asked only when the zone has no rows
    // and there is a way to ask it. Otherwise the answer is what the cache holds.
    if (!lSenzaDomanda
        && (!valori.isEmpty() || !servizi.Conferma
            || !servizi.Conferma(QStringLiteral("Prelevare i valori OMI relativi al semestre e alla zona selezionata "
                                                "dal sito web dell'Agenzia delle Entrate?"))))
        return !valori.isEmpty();
    if (!servizi.ApriPaginaWeb || servizi.cServizio.isEmpty())
        return !valori.isEmpty();
    // The province is taken from the first two characters of the zone code, so no province has to
    // be passed in.
    const QUrl link = indirizzo(servizi.cServizio,
        {{QStringLiteral("level"), QStringLiteral("4")}, {QStringLiteral("pr"), cZona.left(2)},
            {QStringLiteral("co"), elenco.fieldByName(QStringLiteral("CODICECOMUNE")).asString()},
            {QStringLiteral("anno_semestre"), CodiceServizioSemestreOMI(cSemestre)},
            {QStringLiteral("linkzonastrada"), cZona}});
    QString cPagina;
    // 1 means that the page was obtained and 2 that the security code was wrong; any other result
    // adds nothing and shows no message.
    const int nEsito = servizi.ApriPaginaWeb(cPagina, link.toString());
    if (nEsito == 1) {
        for (const QuotazioneOMI &q : QuotazioniDaPaginaOMI(cPagina))
            aggiungi(q.cTipologia, QString::number(q.nDestinazione), q.cStato, q.nMin, q.nMax);
    } else if (nEsito == 2 && servizi.Informazione) {
        servizi.Informazione(QStringLiteral("Attenzione. Non è stato possibile prelevare i valori perchè è stato "
                                            "inserito un Codice di sicurezza errato!"));
    }
    // Saved whatever the outcome, so after an unsuccessful attempt the cache file exists too.
    valori.saveToFile(cFile, PacketFormat::Binary);
    valori.first();
    return !valori.isEmpty();
}

// Gives access to one page opener shared by the whole program. It is returned by reference, so
// assigning to the result installs it for later callers. Until then the function is empty, and
// calling an empty std::function throws, so it has to be tested first.
std::function<int(QString &cPagina, const QString &cLink)> &NavigatorePaginaOMI()
{
    static std::function<int(QString &, const QString &)> navigatore;
    return navigatore;
}

/*
 * Brings people over from the companion program by two routes. The exchange file is loaded into a
 * scratch dataset, deleted, listed in a question and, on Yes, mapped field by field into the
 * subjects, the consultant's record or the professionals archive. The drag route checks a two-line
 * text, opens the SQLite file in the folder it names and appends its rows by column name. Both
 * routes skip a column the destination lacks, so the layouts need not match.
 */
#include "imports/compagnostudio.h"

#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/hourglass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// 32 MiB, or 33,554,432 bytes, still accepted at exactly that size. Beyond it the exchange file
// raises an error, while a drag is quietly refused.
constexpr qint64 maxScambio = 32LL * 1024 * 1024;

// One field copied by value when both tables have it.
void copia(ClientDataSet &da, const char *origine, ClientDataSet &a, const char *destinazione)
{
    // A field missing on either side leaves the destination as it was, but a null source clears
    // it, so an old value does not survive when a record is overwritten.
    const Field *o = da.findField(QString::fromLatin1(origine));
    Field *d = a.findField(QString::fromLatin1(destinazione));
    if (!o || !d)
        return;
    if (o->isNull())
        d->clear();
    else
        d->setValue(o->value());
}

void copia(ClientDataSet &da, const char *campo, ClientDataSet &a)
{
    copia(da, campo, a, campo);
}

// An Italian resident's nationality as the document writes it.
void nazionalita(ClientDataSet &soggetti)
{
    // Works on the destination's open record, so it must run after NAZIONEDIRES has been copied
    // and before the post. Blank, "Italia" and " ITALIA " all become "italiana"; other
    // nationalities stay as they are.
    Field *n = soggetti.findField(QStringLiteral("NAZIONEDIRES"));
    if (n
        && (n->asString().trimmed().isEmpty()
            || n->asString().trimmed().compare(QStringLiteral("ITALIA"), Qt::CaseInsensitive) == 0))
        n->setAsString(QStringLiteral("italiana"));
}

// Neither opens nor posts the record: the caller must have put d into insert or edit first. The
// street number of the residence and that of the office have separate targets, NCIVICODIRES and
// NCIVICOSEDELEG.
void campiProfessionista(ClientDataSet &s, ClientDataSet &d)
{
    copia(s, "COGNOME", d, "COGNOME-RAGSOC");
    for (const char *c : {"NOME", "LDINAS", "PDINAS", "DDINAS", "SESSO", "CODFIS", "LDIRES", "PDIRES", "IDIRES",
             "CAPDIRES", "TELEFONO", "EMAIL", "FAX", "ALBO", "NUMEROALBO", "DATAALBO", "ASSICURAZIONENUMERO",
             "ASSICURAZIONEPRESSO", "ASSICURAZIONEDATA", "ASSICURAZIONEMASSIMALE"})
        copia(s, c, d);
    copia(s, "NCIVICO", d, "NCIVICODIRES");
    copia(s, "PARTITAIVA", d, "PIVA");
    copia(s, "SITO", d, "SITOWEB");
    copia(s, "PROFESSIO", d, "TITOLOPROFESSIONALE");
    copia(s, "LSEDE", d, "LSEDELEG");
    copia(s, "PSEDE", d, "PSEDELEG");
    copia(s, "ISEDE", d, "ISEDELEG");
    copia(s, "NCIVICOSEDE", d, "NCIVICOSEDELEG");
    copia(s, "CAPSEDE", d, "CAPSEDELEG");
}

} // namespace

bool LeggiFileScambio(const QString &cTempPath, ClientDataSet &scambio)
{
    const QFileInfo file(QDir(cTempPath).filePath(QString::fromLatin1(FileScambioCompagno)));
    if (!file.isFile())
        return false;
    // The size is tested before loading, so an oversized file never reaches memory.
    if (file.size() > maxScambio)
        throw ValtorError(QStringLiteral("Il file di scambio \"%1\" è troppo grande per essere letto.")
                              .arg(QDir::toNativeSeparators(file.filePath())));
    scambio.loadFromFile(file.filePath());
    return true;
}

QStringList NomiScambio(ClientDataSet &scambio)
{
    QStringList nomi;
    // Leaves the dataset at its end, which is why the import functions start again with first().
    // Trimming drops the joining space when one part is empty, so "ROSSI" without a name stays
    // "ROSSI".
    for (scambio.first(); !scambio.eof(); scambio.next())
        nomi << (TestoOVuoto(scambio, "COGNOME") + u' ' + TestoOVuoto(scambio, "NOME")).trimmed();
    return nomi;
}

void ImportaScambioInSoggetti(ClientDataSet &s, ClientDataSet &d, bool lAppend)
{
    const HourglassGuard clessidra;
    // TIPODOC stands for the whole group of identity document fields: without it none of the group
    // is copied.
    const bool lDocumento = s.findField(QStringLiteral("TIPODOC")) != nullptr;
    for (s.first(); !s.eof(); s.next()) {
        if (!lAppend) {
            // An edit already under way is taken up as it is. After each post the next row finds
            // the dataset in Browse and edits the same record again, so with two rows the second
            // one's values remain.
            if (d.state() == DataSetState::Browse) {
                if (d.isEmpty())
                    d.append();
                else
                    d.edit();
            }
            campiProfessionista(s, d);
            d.post();
            continue;
        }
        d.append();
        copia(s, "COGNOME", d, "COGNOME-RAGSOC");
        copia(s, "NOME", d);
        // Anything but the exact text "PERSONA FISICA", an empty type included, counts as an
        // organisation: its address goes to the registered office fields instead of the residence.
        if (TestoOVuoto(s, "TIPOLOGIA") != u"PERSONA FISICA") {
            copia(s, "LDIRES", d, "LSEDELEG");
            copia(s, "PDIRES", d, "PSEDELEG");
            copia(s, "IDIRES", d, "ISEDELEG");
            copia(s, "NCIVICO", d, "NCIVICOSEDELEG");
            copia(s, "CAPDIRES", d, "CAPSEDELEG");
            copia(s, "NAZIONEDIRES", d, "NAZIONESEDELEG");
            copia(s, "PARTITAIVA", d, "PIVA");
        } else {
            for (const char *c : {"LDINAS", "PDINAS", "DDINAS", "SESSO", "LDIRES", "PDIRES", "IDIRES", "CAPDIRES",
                     "SCIVILE", "NAZIONEDIRES"})
                copia(s, c, d);
            copia(s, "NCIVICO", d, "NCIVICODIRES");
            nazionalita(d);
        }
        copia(s, "CODFIS", d);
        copia(s, "TIPOLOGIA", d, "NATURA");
        copia(s, "TELEFONO", d);
        copia(s, "EMAIL", d);
        if (lDocumento) {
            copia(s, "TIPODOC", d);
            copia(s, "NUMDOC", d);
            copia(s, "DATADOC", d);
            copia(s, "RILASCIATARIODOC", d, "AUTDOC");
        }
        d.post();
    }
}

void ScambioInProfessionisti(ClientDataSet &s, ClientDataSet &professionisti)
{
    for (s.first(); !s.eof(); s.next()) {
        professionisti.append();
        campiProfessionista(s, professionisti);
        professionisti.post();
    }
}

namespace {

// The exchange file read and taken away, and the user's consent to what it holds; false to import nothing.
bool LeggiEConferma(const QString &cTempPath, ClientDataSet &scambio, const QString &cDomanda)
{
    const QString cFile = QDir(cTempPath).filePath(QString::fromLatin1(FileScambioCompagno));
    bool lLetto = false;
    try {
        lLetto = LeggiFileScambio(cTempPath, scambio);
    } catch (...) {
        // A file that cannot be loaded is deleted too, otherwise it would fail again at the next
        // import.
        QFile::remove(cFile);
        throw;
    }
    if (!lLetto)
        return false;
    // The rows are already in memory, so the file goes before the question is asked; answering No
    // discards the data as well.
    QFile::remove(cFile);
    const QStringList nomi = NomiScambio(scambio);
    if (nomi.isEmpty())
        return false;
    return ConfermaSiNo(cDomanda + QStringLiteral("\r\n\r\n") + nomi.join(QStringLiteral("\r\n")), MessageButton::Yes);
}

} // namespace

void ImportaDatiDaZavoVerediTecnico(ClientDataSet &destinazione, bool lAppend, const QString &cTempPath)
{
    ClientDataSet scambio;
    if (!LeggiEConferma(cTempPath, scambio,
            lAppend ? QStringLiteral("Importare da LUMA Studio Tecnico i soggetti seguenti?")
                    : QStringLiteral("Sostituire i dati del tecnico con quelli ricevuti da LUMA Studio Tecnico?")))
        return;
    ImportaScambioInSoggetti(scambio, destinazione, lAppend);
}

void ImportaProfessionistiStudio(ClientDataSet &professionisti, const QString &cTempPath)
{
    ClientDataSet scambio;
    if (!LeggiEConferma(cTempPath, scambio,
            QStringLiteral("Aggiungere all'archivio dei professionisti quelli ricevuti da LUMA Studio Tecnico?")))
        return;
    ScambioInProfessionisti(scambio, professionisti);
}

bool ImportaTrascinamentoCompagno(const QString &cTesto, qint64 nIdFinestraPropria, ClientDataSet &soggetti)
{
    // Empty parts are dropped, so a closing line break does no harm: "1234\r\nC:\\Temp\r\n" still
    // gives two lines.
    QStringList righe = cTesto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (righe.size() != 2)
        return false;
    bool ok = false;
    const qint64 nMittente = righe[0].trimmed().toLongLong(&ok);
    if (!ok || nMittente == nIdFinestraPropria)
        return false;
    // The folder is the companion's: an absolute, existing folder, and only its table file is opened.
    const QFileInfo cartella(righe[1].trimmed());
    if (!cartella.isAbsolute() || !cartella.isDir())
        return false;
    const QFileInfo file(QDir(cartella.absoluteFilePath())
                             .filePath(QString::fromLatin1(TabellaTrascinamentoCompagno) + QStringLiteral(".db")));
    if (!file.isFile() || file.size() > maxScambio)
        return false;
    // Qt registers connections by name for the whole program, so a fresh name keeps this one from
    // replacing another.
    const QString connessione = QStringLiteral("trascinamento-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool lImportati = false;
    {
        // The enclosing block destroys the query and the database handle before removeDatabase
        // runs; Qt requires that no object still uses the connection by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
        db.setDatabaseName(file.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromLatin1(TabellaTrascinamentoCompagno)))) {
                const HourglassGuard clessidra;
                while (q.next()) {
                    const QSqlRecord r = q.record();
                    soggetti.append();
                    for (int i = 0; i < r.count(); ++i) {
                        Field *f = soggetti.findField(r.fieldName(i));
                        // The automatic id is left to the destination, since the companion's
                        // number could already be in use there.
                        if (!f || f->dataType() == ftAutoInc)
                            continue;
                        if (r.isNull(i))
                            f->clear();
                        else
                            f->setValue(r.value(i));
                    }
                    nazionalita(soggetti);
                    soggetti.post();
                    // Set after a posted row, so a valid but empty table returns false.
                    lImportati = true;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connessione);
    return lImportati;
}

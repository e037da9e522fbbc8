/*
 * Fills a PDF form by laying text fields over a template at positions read from a table.
 * CompilaDelegaPlanimetrie loads the positions, gets the values as a plain list and writes them
 * into STRINGA one after the other; CompilaModuloPDF then turns the positions into fields and
 * saves the result under TEMPPDF. Values and positions are paired by order alone: the list follows
 * a fixed layout, and the table is sorted by RIGA and COLONNA. A value added to or dropped from
 * the list therefore shifts those that follow it.
 */
#include "composition/modulipdf.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/testi.h"
#include "composition/frasi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/pdf/pdfdocument.h"
#include "store/documentopratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A missing field and a null one both give an empty string, so the number of values doesn't depend
// on what is filled in.
QString testo(const ClientDataSet &ds, const char *campo)
{
    const Field *f = ds.findField(QString::fromLatin1(campo));
    if (!f || f->isNull())
        return {};
    if (f->dataType() == ftDate)
        return f->asDate().toString(QStringLiteral("dd/MM/yyyy"));
    return f->asString().trimmed();
}

// An address with its house number when there is one.
QString indirizzo(const ClientDataSet &ds, const char *via, const char *civico)
{
    const QString n = testo(ds, civico);
    return testo(ds, via) + (n.isEmpty() ? QString() : QStringLiteral(" n. ") + n);
}

// The characters of a code, one a value, for n values.
void caratteri(QStringList &valori, const QString &cCodice, int n)
{
    // Adds exactly n values: a shorter code is padded with empty ones and a longer one is cut, so
    // the values after it keep their places.
    for (int i = 0; i < n; ++i)
        valori << (i < cCodice.size() ? QString(cCodice[i]) : QString());
}

} // namespace

void CaricaTabellaPosizioni(ClientDataSet &posizioni, const QString &cFile)
{
    if (!QFileInfo::exists(cFile))
        throw ValtorError(
            QStringLiteral("La tabella delle posizioni \"%1\" non esiste.").arg(QDir::toNativeSeparators(cFile)));
    posizioni.loadFromFile(cFile);
    // This index sets the order in which values are handed out, by RIGA and then COLONNA; being
    // unique, it allows no two positions at the same point.
    posizioni.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("RIGA;COLONNA"), IndexOption::Primary | IndexOption::Unique);
    posizioni.setIndexName(QStringLiteral("PrimaryIndex"));
    posizioni.first();
}

void EliminaModuliCompilati(const QString &cTempPath, const QString &cTranne)
{
    const QDir cartella(QDir(cTempPath).filePath(QStringLiteral("TEMPPDF")));
    if (!cartella.exists())
        return;
    for (const QFileInfo &f : cartella.entryInfoList({QStringLiteral("*.PDF"), QStringLiteral("*.pdf")}, QDir::Files)) {
        // The result of remove isn't looked at, so a file that can't be deleted just stays in the
        // folder.
        if (f.absoluteFilePath() != QFileInfo(cTranne).absoluteFilePath())
            QFile::remove(f.absoluteFilePath());
    }
}

QString CompilaModuloPDF(ClientDataSet &posizioni, const QString &cModello, const QString &cTitolo, int nSuffisso,
    int nPagine, bool lApri, const Configurazione &configurazione)
{
    PdfDocument modulo = PdfDocument::load(cModello);
    int n = 1;
    // The same positions are repeated on each page, while n runs on so that field names stay
    // distinct: with 79 positions and suffix 0, the second page starts at CAMPO80_0.
    for (int p = 0; p < std::min(nPagine, modulo.pageCount()); ++p) {
        for (posizioni.first(); !posizioni.eof(); posizioni.next()) {
            const QString cNome = QStringLiteral("CAMPO%1_%2").arg(n++).arg(nSuffisso);
            const int nCodice = int(posizioni.fieldByName(QStringLiteral("FONTSIZE")).asInteger());
            // -1 and -2 are codes for sizes 7 and 8; any other value, a real size included, gives
            // 10.
            const double nDimensione = nCodice == -1 ? 7 : (nCodice == -2 ? 8 : 10);
            const double riga = posizioni.fieldByName(QStringLiteral("RIGA")).asFloat();
            const double colonna = posizioni.fieldByName(QStringLiteral("COLONNA")).asFloat();
            const double larghezza = posizioni.fieldByName(QStringLiteral("DIM")).asFloat();
            const QString giustifica = posizioni.fieldByName(QStringLiteral("GIUSTIFICA")).asString().trimmed();
            const int nAllineamento = giustifica == u"DESTRA" ? 2
                : giustifica == u"SINISTRA"                   ? 0
                : giustifica == u"CENTRO"                     ? 1
                                                              : -1;
            // The field is 5 high and starts 2 above RIGA: a RIGA of 50 spans 48 to 53.
            modulo.addTextField(p, cNome, QRectF(colonna, riga - 2, larghezza, 5),
                posizioni.fieldByName(QStringLiteral("STRINGA")).asString(), nDimensione, nAllineamento);
        }
    }
    modulo.generateFieldAppearances();
    modulo.setInformation(QStringLiteral("Author"), QStringLiteral("Brontel Srl"));
    modulo.setInformation(QStringLiteral("Title"), QString());
    modulo.setInformation(QStringLiteral("Creator"), QStringLiteral("Valtor"));
    modulo.setInformation(QStringLiteral("Producer"),
        QStringLiteral("Brontel Srl")
            + (configurazione.cHostServizi.isEmpty()
                    ? QString()
                    : QStringLiteral(" (https://") + configurazione.cHostServizi + u')'));
    const QString cCartella = QDir(configurazione.cartellaScratch()).filePath(QStringLiteral("TEMPPDF"));
    if (!QDir().mkpath(cCartella))
        throw ValtorError(
            QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QDir::toNativeSeparators(cCartella)));
    const QString cFile = QDir(cCartella).filePath(QStringLiteral("%1_%2.PDF").arg(cTitolo).arg(nSuffisso));
    // Clears out earlier modules but leaves one with the target name to the save below.
    EliminaModuliCompilati(configurazione.cartellaScratch(), cFile);
    modulo.save(cFile);
    if (lApri)
        ApriFileAssociato(cFile, ProvenienzaFile::Programma);
    return cFile;
}

// Returns 79 values in either case: 48 for the subject, 5 for the consultant, 25 for the cadastral
// data and 1 for place and date.
QStringList ValoriDelegaPlanimetrie(DocumentoPratica &d, qint64 nIdSoggetto, const QDate &dDataStampa)
{
    ClientDataSet soggetti;
    // The search runs on a clone, so the subject selected in the document's own table doesn't
    // change.
    soggetti.cloneCursor(d.ClientDataSetSOGGETTI);
    if (!soggetti.locate(QStringLiteral("IDUNICO"), {nIdSoggetto}))
        throw ValtorError(QStringLiteral("Il soggetto scelto non è più nel documento."));
    QStringList v;
    const bool lFisica = testo(soggetti, "NATURA") == u"PERSONA FISICA";
    if (lFisica) {
        v << (testo(soggetti, "COGNOME-RAGSOC") + u' ' + testo(soggetti, "NOME")).trimmed()
          << PulisciTitolo(testo(soggetti, "LDINAS")) << testo(soggetti, "DDINAS")
          << PulisciTitolo(testo(soggetti, "LDIRES")) << testo(soggetti, "PDIRES")
          << indirizzo(soggetti, "IDIRES", "NCIVICODIRES");
        caratteri(v, testo(soggetti, "CODFIS"), 16);
        v << testo(soggetti, "TELEFONO") << testo(soggetti, "EMAIL") << testo(soggetti, "TIPODOC")
          << testo(soggetti, "NUMDOC") << testo(soggetti, "AUTDOC") << testo(soggetti, "DATADOC");
        // The company's 20 places stay blank for a person: 6 details, 16 code characters and 6
        // contact and document values already make 28.
        for (int i = 29; i <= 48; ++i)
            v << QString();
    } else {
        for (int i = 1; i <= 28; ++i)
            v << QString();
        v << QStringLiteral("rappresentante legale") << testo(soggetti, "COGNOME-RAGSOC")
          << PulisciTitolo(testo(soggetti, "LSEDELEG")) << indirizzo(soggetti, "ISEDELEG", "NCIVICOSEDELEG");
        const QString piva = testo(soggetti, "PIVA");
        // An 11-character PIVA leaves the last five of the 16 places empty.
        caratteri(v, piva.isEmpty() ? testo(soggetti, "CODFIS") : piva, 16);
    }
    ClientDataSet &tecnico = d.ClientDataSetPROFESSIONISTA;
    // Unlike the subject's, this is the document's own cursor, and it is left on the first row.
    tecnico.first();
    v << (testo(tecnico, "COGNOME-RAGSOC") + u' ' + testo(tecnico, "NOME")).trimmed() << testo(tecnico, "TIPODOC")
      << testo(tecnico, "NUMDOC") << testo(tecnico, "DATADOC") << testo(tecnico, "AUTDOC");
    // Five groups for the focused property's first five cadastral rows.
    const ClientDataSet &immobile = d.ClientDataSetIMMOBILI;
    const qint64 nIdImmobile = immobile.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    const QString cComune = PulisciTitolo(testo(immobile, "COMUNE"));
    ClientDataSet catastali;
    catastali.cloneCursor(d.ClientDataSetDATICATASTALI);
    int nGruppi = 0;
    for (catastali.first(); !catastali.eof() && nGruppi < 5; catastali.next()) {
        if (catastali.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() != nIdImmobile)
            continue;
        v << cComune << testo(catastali, "SEZIONE") << testo(catastali, "FOGLIO") << testo(catastali, "MAPPALE")
          << testo(catastali, "SUB");
        ++nGruppi;
    }
    // Pads to five groups: with two matching rows, 15 empty values follow, so that place and date
    // keep the last position.
    for (; nGruppi < 5; ++nGruppi)
        v << QString() << QString() << QString() << QString() << QString();
    // The consultant's office town, else the studio's town of the letterhead.
    const QString cSede = testo(tecnico, "LSEDELEG").trimmed().isEmpty()
        ? SedeStudioIntestazione(d.ambiente().configurazione.cSystemPath)
        : testo(tecnico, "LSEDELEG");
    v << UnisciNonVuoti(
        {PulisciTitolo(cSede), dDataStampa.toString(QStringLiteral("dd/MM/yyyy"))}, QStringLiteral(", "));
    for (QString &s : v)
        s = MaiuscoloAccentato(s);
    return v;
}

QString CompilaDelegaPlanimetrie(DocumentoPratica &documento, qint64 nIdSoggetto, const QDate &dDataStampa,
    const Configurazione &configurazione, bool lApri)
{
    ClientDataSet posizioni;
    CaricaTabellaPosizioni(
        posizioni, QDir(configurazione.cTestiPath).filePath(QString::fromLatin1(PosizioniDelegaPlanimetrie)));
    const QStringList valori = ValoriDelegaPlanimetrie(documento, nIdSoggetto, dDataStampa);
    posizioni.first();
    for (const QString &valore : valori) {
        // Values beyond the last position are dropped; positions beyond the last value keep the
        // STRINGA read from the file.
        if (posizioni.eof())
            break;
        posizioni.edit();
        posizioni.fieldByName(QStringLiteral("STRINGA")).setAsString(valore);
        // STRINGA isn't part of the index, so posting doesn't move the row and next reaches the
        // following position.
        posizioni.post();
        posizioni.next();
    }
    return CompilaModuloPDF(posizioni,
        QDir(configurazione.cTestiPath).filePath(QString::fromLatin1(ModelloDelegaPlanimetrie)),
        QStringLiteral("DELEGA PLANIMETRIE"), 0, 1, lApri, configurazione);
}

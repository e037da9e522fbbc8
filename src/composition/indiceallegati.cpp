/*
 * Rebuilds the list of a document's printed attachments and gives them their letter-and-number
 * codes. CreaIndiceAllegati walks the sections from SezioniIndiceAllegati, whose order decides the
 * letters, and within a section the properties in the caller's order. For a row to be printed it
 * asks DescrizioneAllegato for the text, which picks a sentence builder by section code. The
 * result goes two ways: the code is written back to the source row, and a new row goes to a
 * temporary dataset that is saved to the working folder and then reloaded into the open table.
 */
#include "indiceallegati.h"

#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "oscuradati.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"
#include "store/tablelayout.h"

#include <QDir>

namespace {

// Gives an invalid QDate both when the table lacks the field and when the field is null, so
// callers need a single isValid check.
QDate data(const ClientDataSet &riga, const char *cCampo)
{
    const Field *campo = riga.findField(QString::fromLatin1(cCampo));
    return campo && !campo->isNull() ? campo->asDate() : QDate();
}

QString lunga(const ClientDataSet &riga, const char *cCampo)
{
    return DataEstesa(data(riga, cCampo));
}

QString oscurato(const ClientDataSet &riga, const char *cCampo)
{
    return OscuraDati(TestoOVuoto(riga, cCampo), false);
}

// A date "after zero": set and after 30 December 1899.
bool dataPiena(const ClientDataSet &riga, const char *cCampo)
{
    const QDate d = data(riga, cCampo);
    return d.isValid() && d > QDate(1899, 12, 30);
}

// The prefix carries the punctuation and the gender ending, as the rest of the phrase is shared.
// Date, number and volume go in without a test of their own, so callers test REGISTRATOPRESSO
// first.
QString registrazione(const ClientDataSet &r, const char *cPrefisso)
{
    return QString::fromLatin1(cPrefisso) + TestoOVuoto(r, "REGISTRATOPRESSO") + QStringLiteral(" in data ")
        + lunga(r, "REGISTRATODATA") + QStringLiteral(" al n. ") + TestoOVuoto(r, "REGISTRATONUM")
        + QStringLiteral(", vol. ") + TestoOVuoto(r, "REGISTRATOVOLUME");
}

QString trascrizione(const ClientDataSet &r, const char *cPrefisso)
{
    return QString::fromLatin1(cPrefisso) + TestoOVuoto(r, "TRASCRITTOPRESSO") + QStringLiteral(" in data ")
        + lunga(r, "TRASCRITTODATA") + QStringLiteral(" al n. ") + TestoOVuoto(r, "TRASCRITTONUM");
}

QString descrizioneAtto(const ClientDataSet &r)
{
    const QString cTipologia = TestoOVuoto(r, "TIPOLOGIA");
    QString s;
    // These two types take feminine endings and return before the notary part, so a NOTAIONOME in
    // the row isn't printed for them.
    if (cTipologia == u"Dichiarazione di successione" || cTipologia == u"Riunione di usufrutto") {
        s = cTipologia;
        if (!TestoOVuoto(r, "REGISTRATOPRESSO").isEmpty())
            s += registrazione(r, " registrata a ");
        if (!TestoOVuoto(r, "TRASCRITTOPRESSO").isEmpty())
            s += trascrizione(r, " e trascritta presso la Conservatoria dei RR.II. di ");
        return s;
    }
    s = cTipologia == u"Altro" ? TestoOVuoto(r, "DESCRIZIONE") : cTipologia;
    if (!TestoOVuoto(r, "NOTAIONOME").isEmpty())
        s += QStringLiteral(" a rogito Notaio ") + oscurato(r, "NOTAIONOME") + QStringLiteral(" di ")
            + TestoOVuoto(r, "NOTAIOCOMUNE") + QStringLiteral(" in data ") + lunga(r, "NOTAIODATA")
            + QStringLiteral(", repertorio ") + TestoOVuoto(r, "NOTAIOREP");
    if (!TestoOVuoto(r, "NOTAIORAC").isEmpty())
        s += QStringLiteral(", raccolta ") + TestoOVuoto(r, "NOTAIORAC");
    if (!TestoOVuoto(r, "REGISTRATOPRESSO").isEmpty())
        s += registrazione(r, ", registrato a ");
    if (!TestoOVuoto(r, "TRASCRITTOPRESSO").isEmpty())
        s += trascrizione(r, " e trascritto presso la Conservatoria dei RR.II. di ");
    return s;
}

QString descrizioneUrbanistica(const ClientDataSet &r)
{
    QString s = TestoOVuoto(r, "TIPOPRATICAEDILIZIA");
    // A date goes in as an empty string unless it falls after 30 December 1899, so a zero date
    // isn't spelled out as if it were a real one.
    s += EstremiPraticaEdilizia(TestoOVuoto(r, "NUMEROPRATICAEDILIZIA"),
        dataPiena(r, "DATAPRATICAEDILIZIA") ? lunga(r, "DATAPRATICAEDILIZIA") : QString(),
        TestoOVuoto(r, "NUMERODOCAUTORIZZATIVO"),
        dataPiena(r, "DATADOCAUTORIZZATIVO") ? lunga(r, "DATADOCAUTORIZZATIVO") : QString());
    return s;
}

// Starts with a comma because it is appended to a sentence already begun. REGISTRATOVOLUME is
// printed here as the sottonumero, not as a volume.
QString serieNumero(const ClientDataSet &r)
{
    QString s = QStringLiteral(", serie ") + TestoOVuoto(r, "REGISTRATOSERIE") + QStringLiteral(" numero ")
        + TestoOVuoto(r, "REGISTRATONUM");
    if (!TestoOVuoto(r, "REGISTRATOVOLUME").isEmpty())
        s += QStringLiteral(" sottonumero ") + TestoOVuoto(r, "REGISTRATOVOLUME");
    return s;
}

QString descrizioneStatoPossesso(const ClientDataSet &r)
{
    // STATO decides first: 0 is free and 2 takes the row's own text, whatever QUALITA holds. Other
    // values go on to QUALITA, where 2 is a lease, 5 a free loan and the rest name the occupant.
    switch (InteroOZero(r, "STATO")) {
    case 0:
        return QStringLiteral("Libero");
    case 2:
        return TestoOVuoto(r, "STATOALTRO");
    default:
        break;
    }
    switch (InteroOZero(r, "QUALITA")) {
    case 2: {
        if (TestoOVuoto(r, "REGISTRATOPRESSO").isEmpty())
            return QStringLiteral("Contratto di locazione non registrato");
        QString s = QStringLiteral("Contratto di locazione registrato presso AdE di ")
            + TestoOVuoto(r, "REGISTRATOPRESSO") + QStringLiteral(" in data ") + lunga(r, "REGISTRATODATA");
        const QString cCodice = TestoOVuoto(r, "CODICEIDENTIFICATIVOCONTRATTO");
        return s + (cCodice.isEmpty() ? serieNumero(r) : QStringLiteral(", identificativo ") + cCodice);
    }
    case 5: {
        QString s = QStringLiteral("Contratto di comodato d'uso gratuito");
        // Both series and number must be filled before the registration is mentioned; with one
        // missing, the line ends at the bare contract type. An invalid date leaves its place
        // blank.
        if (!TestoOVuoto(r, "REGISTRATOSERIE").isEmpty() && !TestoOVuoto(r, "REGISTRATONUM").isEmpty()) {
            const QDate d = data(r, "REGISTRATODATA");
            s += QStringLiteral(", registrato in data ")
                + (d.isValid() ? d.toString(FormatSettings::current().shortDateFormat) : QString())
                + QStringLiteral(" presso AdE di ") + TestoOVuoto(r, "REGISTRATOPRESSO") + serieNumero(r);
        }
        return s;
    }
    default:
        return QStringLiteral("Occupato da ") + oscurato(r, "NOMEOCCUPANTE");
    }
}

// cAltro covers negative numbers as well as those past the end. With the eight entries of $FOR$,
// TIPO 6 gives "Pignoramento" and TIPO 8 gives the row's TIPOALTRO; $GIU$ passes an empty cAltro,
// so its TIPO 4 gives an empty text.
QString voceElenco(const QStringList &voci, int n, const QString &cAltro)
{
    return n >= 0 && n < voci.size() ? voci.at(n) : cAltro;
}

} // namespace

// The order here is the order of the chapter letters, so moving an entry changes the printed
// codes. cTabella must be a name findLayout knows, and cCodice must match one of the tests in
// DescrizioneAllegato, or the description comes out empty.
QList<SezioneIndiceAllegati> SezioniIndiceAllegati(bool lEsecuzioneImmobiliare)
{
    if (lEsecuzioneImmobiliare)
        return {{"SOPRALLUOGHI", "$SPL$", "Sopralluoghi e rilievi"},
            {"STATOPOSSESSO", "$STA$", "Stati di possesso del bene"},
            {"FORMALITA", "$FOR$", "Formalità, vincoli ed oneri"}, {"URBANISTICA", "$URB$", "Situazione urbanistica"},
            {"IPOCATASTALE", "$IPO$", "Situazione ipo-catastale"},
            {"GIUDIZICONFORMITA", "$GIU$", "Giudizi di conformità"}, {"SPESE", "$SPE$", "Spese"},
            {"ATTI", "$ATT$", "Atti di provenienza"}, {"CERTIFICAZIONI", "$CER$", "Certificazioni"},
            {"ALTRO", "$ALT$", "Altra documentazione"}, {"DOCFOTO", "$DOC$", "Documentazione fotografica"}};
    return {{"ATTI", "$ATT$", "Atti di provenienza"}, {"IPOCATASTALE", "$IPO$", "Situazione ipo-catastale"},
        {"URBANISTICA", "$URB$", "Situazione urbanistica"}, {"CERTIFICAZIONI", "$CER$", "Certificazioni"},
        {"SOPRALLUOGHI", "$SPL$", "Sopralluoghi e rilievi"}, {"DOCFOTO", "$DOC$", "Documentazione fotografica"},
        {"ALTRO", "$ALT$", "Altra documentazione"}};
}

QString DescrizioneAllegato(const ClientDataSet &riga, const QString &cCodice)
{
    if (cCodice == u"$ATT$")
        return descrizioneAtto(riga);
    if (cCodice == u"$URB$")
        return descrizioneUrbanistica(riga);
    if (cCodice == u"$CER$") {
        QString s = TestoOVuoto(riga, "TIPOLOGIA");
        if (!TestoOVuoto(riga, "REDATTORE").isEmpty())
            s += QStringLiteral(", redatto da ") + oscurato(riga, "REDATTORE");
        if (dataPiena(riga, "DATA"))
            s += QStringLiteral(" in data ") + lunga(riga, "DATA");
        return s;
    }
    // These notes pass through OscuraDati with its second argument true, where names use false;
    // the notes of $DOC$ are returned as they are.
    if (cCodice == u"$SPL$")
        return OscuraDati(TestoOVuoto(riga, "NOTE"), true);
    if (cCodice == u"$DOC$")
        return TestoOVuoto(riga, "NOTE");
    if (cCodice == u"$IPO$" || cCodice == u"$ALT$" || cCodice == u"$SPE$")
        return TestoOVuoto(riga, "DESCRIZIONE");
    if (cCodice == u"$GIU$")
        return voceElenco(
            {QStringLiteral("Conformità edilizia"), QStringLiteral("Conformità catastale"),
                QStringLiteral("Conformità urbanistica"), QStringLiteral("Conformità tecnico/impiantistica")},
            InteroOZero(riga, "TIPO"), QString());
    if (cCodice == u"$FOR$")
        return voceElenco({QStringLiteral("Iscrizione ipotecaria"), QStringLiteral("Trascrizione pregiudizievole"),
                              QStringLiteral("Domanda giudiziale"), QStringLiteral("Convenzione matrimoniale"),
                              QStringLiteral("Provvedimento di assegnazione della casa coniugale"),
                              QStringLiteral("Atto di asservimento urbanistico"), QStringLiteral("Pignoramento"),
                              QStringLiteral("Sentenza di fallimento")},
            InteroOZero(riga, "TIPO"), TestoOVuoto(riga, "TIPOALTRO"));
    if (cCodice == u"$STA$")
        return descrizioneStatoPossesso(riga);
    return QString();
}

void CreaIndiceAllegati(DocumentoPratica &documento, const QList<int> &aIdImmobili)
{
    const TableLayout &layoutIndice = layoutOf(DocTable::ALLEGATI);
    ClientDataSet indice;
    defineFields(indice, layoutIndice, TableLayout::Form::Created);
    indice.createDataSet();

    // Starts one before 'A', because the letter advances when a section meets its first printed
    // row. If only the first and third sections have such rows, they become A and B, with no
    // letter lost on the second.
    QChar cCapitolo(u'A' - 1);
    for (const SezioneIndiceAllegati &sezione : SezioniIndiceAllegati(documento.lPraticaEsecuzioneImmobiliare)) {
        const TableLayout *layout = findLayout(QString::fromLatin1(sezione.cTabella));
        ClientDataSet &tabella = documento.tabella(layout->table);
        if (!tabella.isActive())
            continue;
        const QString cCodice = QString::fromLatin1(sezione.cCodice);
        // A cursor of its own: the window's range, filter and row stay as they are.
        ClientDataSet righe;
        righe.cloneCursor(tabella);
        // A range taken over from the window's cursor would hide rows of the other properties; the
        // filter below does the selecting instead.
        righe.cancelRange();
        // A section's table may lack these two columns, so they are looked up once and left out of
        // the filter and the reading when absent.
        const bool lVediVoce = righe.findField(QStringLiteral("VEDIVOCE")) != nullptr;
        const bool lPaginaIntera = righe.findField(QStringLiteral("PAGINAINTERA")) != nullptr;
        // Set outside the property loop so that numbering runs on: two printed rows for the first
        // property and one for the second give 1, 2 and 3. An id listed twice in aIdImmobili would
        // number its rows again, so the ids have to be distinct.
        int nParagrafo = 0;
        bool lCapitolo = false;
        for (int nIdImmobile : aIdImmobili) {
            QString cFiltro = QStringLiteral("IDIMMOBILE=%1").arg(nIdImmobile);
            if (lVediVoce)
                cFiltro += QStringLiteral(" AND (VEDIVOCE=0 OR VEDIVOCE=NULL)");
            righe.setFilter(cFiltro);
            righe.setFiltered(true);
            for (righe.first(); !righe.eof(); righe.next()) {
                const QString cPrima = righe.fieldByName(QStringLiteral("CODICEALLEGATO")).asString();
                // Stays empty for a row that isn't printed, so the comparison below clears a code
                // left from an earlier run.
                QString cNuovo;
                if (righe.fieldByName(QStringLiteral("STAMPAALLEGATI")).asBoolean()) {
                    if (!lCapitolo) {
                        cCapitolo = QChar(cCapitolo.unicode() + 1);
                        lCapitolo = true;
                    }
                    ++nParagrafo;
                    cNuovo = cCapitolo + u'.' + QString::number(nParagrafo);
                    indice.append();
                    indice.fieldByName(QStringLiteral("CAPITOLO")).setAsString(cCapitolo);
                    indice.fieldByName(QStringLiteral("PARAGRAFO")).setAsInteger(nParagrafo);
                    indice.fieldByName(QStringLiteral("TIPO")).setAsString(cCodice);
                    indice.fieldByName(QStringLiteral("TIPODESCRIZIONE"))
                        .setAsString(QString::fromUtf8(sezione.cTitolo));
                    indice.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(DescrizioneAllegato(righe, cCodice));
                    const bool lIntera = lPaginaIntera && righe.fieldByName(QStringLiteral("PAGINAINTERA")).asBoolean();
                    indice.fieldByName(QStringLiteral("PAGINAINTERA"))
                        .setAsString(lIntera ? QStringLiteral("1") : QStringLiteral("0"));
                    indice.fieldByName(QStringLiteral("ID"))
                        .setAsInteger(righe.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
                    indice.post();
                }
                // Writing only on a difference keeps lPraticaModificata untouched when a rebuild
                // yields the same codes. The filter doesn't test CODICEALLEGATO, so the posted row
                // stays in the set being walked.
                if (cNuovo != cPrima) {
                    righe.edit();
                    righe.fieldByName(QStringLiteral("CODICEALLEGATO")).setAsString(cNuovo);
                    righe.post();
                    documento.lPraticaModificata = true;
                }
            }
        }
        righe.setFiltered(false);
        righe.setFilter(QString());
    }
    const QString cFile = QDir(documento.cArchivioPath).filePath(QString::fromLatin1(layoutIndice.fileName));
    // Saved even with no rows, so an earlier list doesn't outlive its attachments. The save has to
    // come before the reload, which reads this same file.
    indice.saveToFile(cFile, layoutIndice.form);
    if (documento.ClientDataSetALLEGATI.isActive())
        documento.ClientDataSetALLEGATI.loadFromFile(cFile);
}

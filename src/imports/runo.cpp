/*
 * Reads a succession declaration into work tables and later copies the ticked rows into the
 * document. The data comes either from fixed-width text lines, by LeggiFileRuno, or from the
 * tables inside an archive, by LeggiFileRunoX, and both fill the same TabelleRuno. Each reader
 * gives the subjects new ids, so subjects have to be read before the share lines that name them,
 * and ends in concludi, which attaches the shares to the items through their note number. The
 * IMPORT field set while reading decides what ScriviDatiRuno copies. ScriviDatiRuno puts the
 * document's tables back as they were if any step throws.
 */
#include "imports/runo.h"

#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "imports/archivivisura.h"
#include "imports/scritturavisura.h"
#include "platform/archive/ziparchive.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/richtext/rtfcodepage.h"
#include "store/documentopratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {

// One column of a table definition. The name is a plain pointer, so it must refer to text that
// outlives the entry, such as a literal.
struct Campo {
    const char *nome;
    FieldType tipo;
    int dimensione;
};

void definisci(ClientDataSet &t, std::initializer_list<Campo> campi)
{
    // Closing and clearing first lets the same table be defined again for another reading; indexes
    // go with the fields they name.
    if (t.isActive())
        t.close();
    t.clearIndexes();
    t.clearFields();
    for (const Campo &c : campi)
        t.addField(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
    t.createDataSet();
}

QString decodifica(const QByteArray &riga)
{
    QString s;
    s.reserve(riga.size());
    // One character is appended per byte, so the column positions of the fixed-width lines hold
    // for the decoded text too. A multi-byte decoding would shift them after an accented letter.
    for (const char c : riga)
        s.append(rtf::cp1252Char(static_cast<unsigned char>(c)));
    return s;
}

// A fixed-width field, 1-based; what lies beyond the line reads as empty.
QString campo(const QString &riga, int nPosizione, int nLunghezza)
{
    // Position 13 with length 40 covers columns 13 to 52.
    return riga.mid(nPosizione - 1, nLunghezza);
}

[[noreturn]] void errore(int nRiga, const QString &cCampo, const QString &cValore)
{
    // LeggiFileRuno recognises this message by its opening words, "Il file Runo", and passes it on
    // unchanged because it already holds the row number. Changing the opening would add the row a
    // second time.
    throw ValtorError(QStringLiteral("Il file Runo non è leggibile: alla riga %1 il campo %2 contiene \"%3\", che "
                                     "non è un valore valido.")
                          .arg(nRiga)
                          .arg(cCampo, cValore.trimmed()));
}

// A whole number into an integer field; blank leaves it empty.
void numero(ClientDataSet &t, const char *cCampo, const QString &cTesto, int nRiga)
{
    const QString v = cTesto.trimmed();
    Field &f = t.fieldByName(QString::fromLatin1(cCampo));
    // Blank and 0 stay distinct: blank clears the field, "0" writes 0.
    if (v.isEmpty()) {
        f.clear();
        return;
    }
    bool ok = false;
    // Text such as "1,5" or "12A" is not a whole number and stops the reading with the row and the
    // field named.
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        errore(nRiga, QString::fromLatin1(cCampo), cTesto);
    f.setAsInteger(n);
}

double numeroTollerante(const QString &cTesto)
{
    // Unlike numero this does not raise: "1,5" gives 1.5 and unreadable text gives 0.
    QString t = cTesto.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QString testoCampo(const QVariantHash &riga, const char *cCampo)
{
    // A column the record lacks reads as empty, like a blank one.
    return riga.value(QString::fromLatin1(cCampo)).toString().trimmed();
}

// "1" MASCHILE, "2" FEMMINILE.
QString sesso(const QString &cCodice)
{
    if (cCodice == u"1")
        return QStringLiteral("MASCHILE");
    if (cCodice == u"2")
        return QStringLiteral("FEMMINILE");
    return QString();
}

// The target of an item (kinds 3 and 4): the entry of its municipality and kind, matched by the whole
// municipality text of the entry, or a new one; kinds 1 and 2 take the caller's property.
void assegnaDestinazione(ClientDataSet &riga, const ContestoRuno &c, bool lTerreno)
{
    // COMUNE and PROVINCIA must already be in the row, since the label is built from them. Without
    // a list of entries the caller's property is used whatever the kind of import.
    if (c.nTipoImportazione == 1 || c.nTipoImportazione == 2 || !c.elenco) {
        riga.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(c.nIDImmobile);
        riga.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(c.nTipoImmobile);
        return;
    }
    // Entries count building as 0 and land as 1, whereas TIPOIMMOBILE counts them as 1 and 2,
    // hence the k + 1 further down.
    const int k = lTerreno ? 1 : 0;
    const QString cComune = riga.fieldByName(QStringLiteral("COMUNE")).asString();
    const QString cEtichetta = cComune.isEmpty()
        ? QStringLiteral("Immobile")
        : cComune + QStringLiteral(" (") + riga.fieldByName(QStringLiteral("PROVINCIA")).asString() + u')';
    int nValore = 0;
    bool lTrovata = false;
    for (const VoceImmobileVisura &v : c.elenco->voci()) {
        // Strips the entry's number: in "2) ROMA (RM)" the first ") " is at index 1, so the text
        // from index 3, "ROMA (RM)", is compared. A description without ") " is compared whole.
        const qsizetype p = v.cDescrizione.indexOf(QLatin1String(") "));
        const QString cTesto = p < 0 ? v.cDescrizione : v.cDescrizione.mid(p + 2);
        // The label must fill the text or be followed by a comma, so "ROMA (RM), ..." matches
        // while a longer name that merely begins alike does not.
        if (v.nImmagine == k && (cTesto == cEtichetta || cTesto.startsWith(cEtichetta + u','))) {
            nValore = v.nValore;
            lTrovata = true;
            break;
        }
    }
    // The new entry joins the shared list, so the next item of the same municipality and kind
    // finds it and gets the same negative value.
    if (!lTrovata)
        nValore
            = c.elenco->AggiungiVoceImmobile(cComune, riga.fieldByName(QStringLiteral("PROVINCIA")).asString(), k + 1);
    riga.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nValore);
    riga.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(k + 1);
}

// The value, the preset tick and the count of an item being appended.
void completaImmobile(ClientDataSet &riga, const ContestoRuno &c, EsitoRuno &esito)
{
    // Reads the cadastre, category, income, share, right and municipality from the open row, so it
    // has to run after they are written and before the post.
    const QString cCatasto = riga.fieldByName(QStringLiteral("CATASTO")).asString();
    // The field exists only in tables created with lCalValore. Without it the value is calculated;
    // with it set to false the value already in the row is kept.
    if (!riga.findField(QStringLiteral("CALVALORECATASTALE"))
        || riga.fieldByName(QStringLiteral("CALVALORECATASTALE")).asBoolean()) {
        // Land is valued under the fixed category "TERRENI", as the callback takes one category
        // text for both kinds. Without a callback the value is 0.
        const double v = c.valoreCatastale
            ? c.valoreCatastale(cCatasto == u"CF" ? riga.fieldByName(QStringLiteral("CATEGORIA")).asString()
                                                  : QStringLiteral("TERRENI"),
                riga.fieldByName(QStringLiteral("DIVENDO")).asInteger(),
                riga.fieldByName(QStringLiteral("RENDITA")).asFloat(),
                riga.fieldByName(QStringLiteral("DIVORE")).asInteger(),
                riga.fieldByName(QStringLiteral("DIRITTO")).asString(), 0)
            : 0.0;
        riga.fieldByName(QStringLiteral("VALORECATASTALE")).setAsFloat(v);
    }
    bool lSpunta = true;
    // Other kinds tick every item. Kind 2 feeds one property: an item of another municipality,
    // compared without case, is not ticked, nor is one of the other cadastre (1 takes CF, 2 takes
    // CT). When the property has no municipality yet, only the cadastre counts.
    if (c.nTipoImportazione == 2) {
        if (!c.cComuneImmobile.isEmpty()
            && c.cComuneImmobile.compare(riga.fieldByName(QStringLiteral("COMUNE")).asString(), Qt::CaseInsensitive)
                != 0)
            lSpunta = false;
        else
            lSpunta = (c.nTipoFocalizzato == 1 && cCatasto == u"CF") || (c.nTipoFocalizzato == 2 && cCatasto == u"CT");
    }
    // The ticked count feeds the message concludi builds.
    riga.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(lSpunta);
    if (lSpunta)
        ++esito.nSpuntati;
}

// The subject ids of the run: a share's subject named by its source id takes the new one.
// Looked up for every share line: a hash, so that a large declaration stays linear. The first subject of a
// source id keeps it.
struct IdSoggetti {
    QHash<QString, QString> mappa;
    void aggiungi(const QString &cSorgente, const QString &cNuovo)
    {
        if (!mappa.contains(cSorgente))
            mappa.insert(cSorgente, cNuovo);
    }
    QString nuovo(const QString &cSorgente) const { return mappa.value(cSorgente, cSorgente); }
};

void componiQuote(TabelleRuno &t)
{
    // Share lines are read for kind 3 only, so for the other kinds this ends here and the items
    // have no QUOTE text.
    if (t.INTESTANOTE.isEmpty())
        return;
    // The names go by the new subject ids, the same ones IDSOGGETTO holds after the mapping.
    QHash<qint64, QString> nomi;
    for (t.SOGGETTI.first(); !t.SOGGETTI.eof(); t.SOGGETTI.next())
        nomi.insert(t.SOGGETTI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(),
            (t.SOGGETTI.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString() + u' '
                + t.SOGGETTI.fieldByName(QStringLiteral("NOME")).asString())
                .trimmed());
    // The share lines of each note, gathered once in their order: walking them all for every item made a large
    // declaration quadratic.
    struct Quota {
        qint64 nSoggetto;
        int nDivendo, nDivore;
        QString cDiritto;
    };
    QHash<qint64, QList<Quota>> quotePerNota;
    for (t.INTESTANOTE.first(); !t.INTESTANOTE.eof(); t.INTESTANOTE.next()) {
        quotePerNota[t.INTESTANOTE.fieldByName(QStringLiteral("IDNOTA")).asLargeInt()].append(
            {t.INTESTANOTE.fieldByName(QStringLiteral("IDSOGGETTO")).asLargeInt(),
                t.INTESTANOTE.fieldByName(QStringLiteral("DIVENDO")).asInteger(),
                t.INTESTANOTE.fieldByName(QStringLiteral("DIVORE")).asInteger(),
                DescrizioneDirittoRuno(t.INTESTANOTE.fieldByName(QStringLiteral("DIRITTO")).asString())});
    }
    for (t.IMMOBILI.first(); !t.IMMOBILI.eof(); t.IMMOBILI.next()) {
        const qint64 nNota = t.IMMOBILI.fieldByName(QStringLiteral("IDNOTA")).asLargeInt();
        // An item whose note number is blank or 0 belongs to no note and keeps its share texts
        // unset.
        if (nNota <= 0)
            continue;
        QStringList righe, parti;
        for (const Quota &q : quotePerNota.value(nNota)) {
            // One line per share: subject 3 with one half gives "3", "1", "2" and the right,
            // separated by tabs. scrivi splits QUOTE by the same tabs and line ends to add up
            // shares, so both must change together.
            righe << QStringLiteral("%1\t%2\t%3\t%4").arg(q.nSoggetto).arg(q.nDivendo).arg(q.nDivore).arg(q.cDiritto);
            // A share without a positive numerator stays in QUOTE but is left out of the readable
            // text.
            if (q.nDivendo > 0) {
                QString d = q.cDiritto.toLower();
                // The right's trailing apostrophe becomes an accent: "PIENA PROPRIETA'" ends up as
                // "piena proprietà", shown after the name as "(1/2 piena proprietà)".
                d.replace(QLatin1String("a'"), QStringLiteral("à")).replace(QLatin1String("u'"), QStringLiteral("ù"));
                parti << nomi.value(q.nSoggetto) + QStringLiteral(" (%1/%2 %3)").arg(q.nDivendo).arg(q.nDivore).arg(d);
            }
        }
        t.IMMOBILI.edit();
        t.IMMOBILI.fieldByName(QStringLiteral("QUOTE")).setAsString(righe.join(QStringLiteral("\r\n")));
        t.IMMOBILI.fieldByName(QStringLiteral("QUOTETESTO")).setAsString(parti.join(QStringLiteral("; ")));
        t.IMMOBILI.post();
    }
}

void concludi(TabelleRuno &t, const ContestoRuno &c, EsitoRuno &esito, bool lRunoX)
{
    // Runs through SOGGETTI and IMMOBILI to their end, so the cursors are set back to the first
    // row afterwards.
    componiQuote(t);
    esito.lDati = !t.SOGGETTI.isEmpty() || !t.IMMOBILI.isEmpty();
    t.SOGGETTI.first();
    t.IMMOBILI.first();
    // The message speaks of one property's municipality, so it is built only for kind 2, with data
    // read and the municipality known.
    if (!esito.lDati || c.nTipoImportazione != 2 || c.cComuneImmobile.isEmpty())
        return;
    const QString cCatasto
        = c.nTipoFocalizzato == 1 ? QStringLiteral("catasto fabbricati") : QStringLiteral("catasto terreni");
    // The closing words differ by source: after the text file the user is also told to enter the
    // shares and rights transferred.
    const QString cChiusura = lRunoX
        ? QStringLiteral("Verranno ora mostrati i dati rilevati al fine di effettuarne il controllo e la selezione")
        : QStringLiteral("Verranno ora mostrati i dati rilevati al fine di effettuare il controllo, la selezione e "
                         "l'inserimento delle quote e dei diritti trasferiti");
    if (esito.nSpuntati == 0)
        esito.cMessaggio
            = QStringLiteral("Il file selezionato non contiene immobili situati nel comune di ") + c.cComuneImmobile;
    else if (esito.nSpuntati == 1)
        esito.cMessaggio = QStringLiteral("È stato importato un immobile situato nel comune di %1 (%2).\r\n\r\n%3")
                               .arg(c.cComuneImmobile, cCatasto, cChiusura);
    else
        esito.cMessaggio = QStringLiteral("Sono stati importati %1 immobili situati nel comune di %2 (%3).\r\n\r\n%4")
                               .arg(esito.nSpuntati)
                               .arg(c.cComuneImmobile, cCatasto, cChiusura);
}

qint64 ettariInMetri(const QString &cEttari)
{
    const QStringList parti = cEttari.trimmed().split(u'.');
    // "1.23.45" gives 10000 + 2300 + 45 = 12345. Anything other than three whole numbers separated
    // by dots gives 0.
    if (parti.size() != 3)
        return 0;
    qint64 v[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parti.at(i).trimmed().toLongLong(&ok);
        if (!ok)
            return 0;
    }
    return v[0] * 10000 + v[1] * 100 + v[2];
}

} // namespace

void CreaTabelleRuno(TabelleRuno &t, bool lCalValore)
{
    definisci(t.SOGGETTI,
        {{"TIPOSOGGETTO", ftWideString, 1}, {"IDUNICO", ftInteger, 0}, {"COGNOME-RAGSOC", ftWideString, 28},
            {"NOME", ftWideString, 31}, {"LDINAS", ftWideString, 40}, {"PDINAS", ftWideString, 2},
            {"DDINAS", ftDate, 0}, {"SESSO", ftWideString, 9}, {"CALCCODICE", ftInteger, 0},
            {"CODFIS", ftWideString, 16}, {"LDIRES", ftWideString, 40}, {"PDIRES", ftWideString, 2},
            {"IDIRES", ftWideString, 46}, {"NCIVICODIRES", ftWideString, 6}, {"CAPDIRES", ftWideString, 6},
            {"IMPORT", ftBoolean, 0}, {"TIPO", ftWideString, 1}});
    // Makes type and id together unique, and selecting the index orders the subjects by type, then
    // by id.
    t.SOGGETTI.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("TIPOSOGGETTO;IDUNICO"), IndexOption::Unique);
    t.SOGGETTI.setIndexName(QStringLiteral("PrimaryIndex"));
    QList<Campo> immobili {{"COMUNE", ftWideString, 40}, {"PROVINCIA", ftWideString, 2}, {"CATASTO", ftWideString, 2},
        {"UBICAZIONE", ftWideString, 50}, {"ZONA", ftWideString, 7}, {"SEZIONE", ftWideString, 4},
        {"FOGLIO", ftWideString, 4}, {"MAPPALE", ftWideString, 8}, {"SUB", ftWideString, 5},
        {"CATEGORIA", ftWideString, 5}, {"CLASSE", ftWideString, 4}, {"RENDITA", ftBCD, 2}};
    // Only the archive says item by item whether the value is to be calculated; completaImmobile
    // tests for the presence of this field.
    if (lCalValore)
        immobili << Campo {"CALVALORECATASTALE", ftBoolean, 0};
    immobili << QList<Campo> {{"VALORECATASTALE", ftBCD, 2}, {"CONSISTENZA", ftWideString, 9},
        {"DIVENDO", ftInteger, 0}, {"DIVORE", ftInteger, 0}, {"DIRITTO", ftWideString, 25}, {"ETA", ftInteger, 0},
        {"IMPORT", ftBoolean, 0}, {"IDNOTA", ftInteger, 0}, {"QUOTE", ftWideMemo, 0}, {"QUOTETESTO", ftWideMemo, 0},
        {"IDIMMOBILE", ftInteger, 0}, {"TIPOIMMOBILE", ftInteger, 0}, {"SUPCAT", ftBCD, 2}};
    // Takes the same steps as definisci, which accepts only a fixed list, whereas this one is put
    // together at run time.
    ClientDataSet &im = t.IMMOBILI;
    if (im.isActive())
        im.close();
    im.clearIndexes();
    im.clearFields();
    for (const Campo &c : immobili)
        im.addField(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
    im.createDataSet();
    // DIRITTO is the short code here, such as "01S"; componiQuote turns it into words. In IMMOBILI
    // the field of the same name holds a text of up to 25 characters.
    definisci(t.INTESTANOTE,
        {{"IDNOTA", ftInteger, 0}, {"IDSOGGETTO", ftInteger, 0}, {"DIVENDO", ftInteger, 0}, {"DIVORE", ftInteger, 0},
            {"DIRITTO", ftWideString, 3}});
    definisci(t.DATI,
        {{"REGISTRATOPRESSO", ftWideString, 40}, {"REGISTRATODATA", ftDate, 0}, {"REGISTRATONUM", ftWideString, 10},
            {"REGISTRATOVOLUME", ftWideString, 10}, {"DECUIUS", ftWideString, 30}});
}

QString DescrizioneDirittoRuno(const QString &cCodice)
{
    // Built once at the first call. The apostrophes stand for accents, which componiQuote restores
    // in the readable text.
    static const QHash<QString, QString> diritti {{QStringLiteral("01"), QStringLiteral("PIENA PROPRIETA'")},
        {QStringLiteral("01S"), QStringLiteral("PROPRIETA' SUPERFICIARIA")},
        {QStringLiteral("01T"), QStringLiteral("PROPRIETA' PER L'AREA")},
        {QStringLiteral("02"), QStringLiteral("NUDA PROPRIETA'")},
        {QStringLiteral("02S"), QStringLiteral("NUDA PROPRIETA' SUPERFICIARIA")},
        {QStringLiteral("02T"), QStringLiteral("NUDA PROPRIETA' PER L'AREA")},
        {QStringLiteral("03"), QStringLiteral("ABITAZIONE")},
        {QStringLiteral("03S"), QStringLiteral("ABITAZIONE SU PROPRIETA' SUPERFICIARIA")},
        {QStringLiteral("04"), QStringLiteral("DIRITTO DEL CONCEDENTE")},
        {QStringLiteral("05"), QStringLiteral("DIRITTO DELL'ENFITEUTA")},
        {QStringLiteral("06"), QStringLiteral("SUPERFICIE")}, {QStringLiteral("07"), QStringLiteral("USO")},
        {QStringLiteral("07S"), QStringLiteral("USO SU PROPRIETA' SUPERFICIARIA")},
        {QStringLiteral("08"), QStringLiteral("USUFRUTTO")},
        {QStringLiteral("08S"), QStringLiteral("USUFRUTTO SU PROPRIETA' SUPERFICIARIA")},
        {QStringLiteral("08T"), QStringLiteral("USUFRUTTO SU PROPRIETA' PER L'AREA")},
        {QStringLiteral("10"), QStringLiteral("ONERI REALI")}};
    // A code not in the table gives an empty description, not an error.
    return diritti.value(cCodice);
}

QDate LeggiDataRuno(const QString &cTesto)
{
    const QString t = cTesto.trimmed();
    // Blank gives an invalid date without an error, so callers test isValid before writing.
    if (t.isEmpty())
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    // Day, month and year in eight digits: "15032020" is 15 March 2020. A date that does not
    // exist, like "31022020", raises.
    const QDate d(t.mid(4, 4).toInt(&ok3), t.mid(2, 2).toInt(&ok2), t.left(2).toInt(&ok1));
    if (!ok1 || !ok2 || !ok3 || !d.isValid())
        throw ValtorError(QStringLiteral("\"%1\" non è una data valida.").arg(t));
    // The text raised above carries no row number; LeggiFileRuno adds it when it catches the
    // error.
    return d;
}

double LeggiImportoRuno(const QString &cTesto)
{
    QString t = cTesto;
    // The minus may stand after leading zeros. "0000-012345" has its sign replaced by 0 and put at
    // the front, giving "-0000012345", so that the column positions below still hold.
    if (const qsizetype p = t.indexOf(u'-'); p >= 0) {
        t[p] = u'0';
        if (!t.isEmpty())
            t[0] = u'-';
    }
    bool ok = false;
    // Only the success of this conversion matters: the text has to be a number as a whole before
    // it is cut into pieces. Blank or unreadable text gives 0.
    t.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    // Nine digits of euros and two of cents, with no decimal mark: "00000123456" is 1234 and 56,
    // that is 1234.56.
    const qint64 i = t.left(9).trimmed().toLongLong();
    const qint64 d = t.mid(9, 2).trimmed().toLongLong();
    // The cents are added to the magnitude and the sign applied last, so -123 and 45 give -123.45.
    // The sign is read from the text because "-0000000050" has a whole part of 0, yet means -0.50.
    return t.startsWith(u'-') || i < 0 ? -(std::abs(double(i)) + d / 100.0) : double(i) + d / 100.0;
}

EsitoRuno LeggiFileRuno(const QByteArray &dati, TabelleRuno &t, const ContestoRuno &c)
{
    // Created without CALVALORECATASTALE, so completaImmobile calculates the value of every item
    // read here.
    CreaTabelleRuno(t, false);
    EsitoRuno esito;
    IdSoggetti ids;
    // New ids continue from the caller's last one; the first subject read gets nUltimoIdSoggetto +
    // 1.
    qint64 nContatore = c.nUltimoIdSoggetto;
    int nRiga = 0;
    for (const QByteArray &grezza : dati.split('\n')) {
        // Counted for every line, blank or unhandled ones included, so the number in an error
        // message matches the row of the file.
        ++nRiga;
        QString r = decodifica(grezza);
        if (r.endsWith(u'\r'))
            r.chop(1);
        // The first two characters name the record type. Types without a branch below are passed
        // over.
        const QString tipo = r.left(2);
        try {
            if (tipo == u"01" || tipo == u"02") {
                ClientDataSet &d = t.DATI;
                // Records 01 and 02 fill different fields of one DATI row: whichever comes first
                // appends it and later ones edit it.
                if (d.isEmpty())
                    d.append();
                else
                    d.edit();
                if (tipo == u"01") {
                    d.fieldByName(QStringLiteral("REGISTRATOPRESSO")).setAsString(campo(r, 7, 40).trimmed());
                    if (const QDate data = LeggiDataRuno(campo(r, 161, 8)); data.isValid())
                        d.fieldByName(QStringLiteral("REGISTRATODATA")).setAsDate(data);
                    d.fieldByName(QStringLiteral("REGISTRATONUM")).setAsString(campo(r, 169, 5).trimmed());
                    d.fieldByName(QStringLiteral("REGISTRATOVOLUME")).setAsString(campo(r, 174, 5).trimmed());
                } else {
                    // Surname and name are joined and cut to the 30 characters DECUIUS holds.
                    d.fieldByName(QStringLiteral("DECUIUS"))
                        .setAsString((campo(r, 7, 28).trimmed() + u' ' + campo(r, 35, 31).trimmed()).left(30));
                }
                d.post();
            } else if (tipo == u"04") {
                // Such a subject is left out entirely: no row, no new id and no entry in the id
                // mapping.
                if (campo(r, 285, 1) == u"2")
                    continue;
                ClientDataSet &s = t.SOGGETTI;
                s.append();
                s.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("1"));
                // A type other than 2 is kept, and ticked only when it is 1. Type 2 is written,
                // unticked, when column 285 holds 1; otherwise type and tick stay unset.
                const QString c7 = campo(r, 7, 1);
                if (c7 != u"2") {
                    s.fieldByName(QStringLiteral("TIPOSOGGETTO")).setAsString(c7);
                    s.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(c7 == u"1");
                } else if (campo(r, 285, 1) == u"1") {
                    s.fieldByName(QStringLiteral("TIPOSOGGETTO")).setAsString(QStringLiteral("2"));
                    s.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(false);
                }
                s.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(++nContatore);
                // Links the file's own id to the new one for the share lines, which are translated
                // as they are read; a 04 record must therefore come before the 13 records naming
                // it.
                ids.aggiungi(campo(r, 8, 4).trimmed(), QString::number(nContatore));
                s.fieldByName(QStringLiteral("COGNOME-RAGSOC")).setAsString(campo(r, 13, 28).trimmed());
                s.fieldByName(QStringLiteral("NOME")).setAsString(campo(r, 41, 31).trimmed());
                s.fieldByName(QStringLiteral("LDINAS")).setAsString(campo(r, 72, 40).trimmed());
                s.fieldByName(QStringLiteral("PDINAS")).setAsString(campo(r, 112, 2).trimmed());
                if (const QDate data = LeggiDataRuno(campo(r, 114, 8)); data.isValid())
                    s.fieldByName(QStringLiteral("DDINAS")).setAsDate(data);
                s.fieldByName(QStringLiteral("SESSO")).setAsString(sesso(campo(r, 122, 1)));
                // Blank is allowed, but text that is no whole number stops the reading.
                numero(s, "CALCCODICE", campo(r, 123, 1), nRiga);
                s.fieldByName(QStringLiteral("CODFIS")).setAsString(campo(r, 124, 16).trimmed());
                s.fieldByName(QStringLiteral("LDIRES")).setAsString(campo(r, 140, 40).trimmed());
                s.fieldByName(QStringLiteral("PDIRES")).setAsString(campo(r, 180, 2).trimmed());
                s.fieldByName(QStringLiteral("IDIRES")).setAsString(campo(r, 182, 46).trimmed());
                s.fieldByName(QStringLiteral("NCIVICODIRES")).setAsString(campo(r, 228, 6).trimmed());
                s.fieldByName(QStringLiteral("CAPDIRES")).setAsString(campo(r, 234, 5).trimmed());
                s.post();
            } else if (tipo == u"05") {
                ClientDataSet &i = t.IMMOBILI;
                i.append();
                i.fieldByName(QStringLiteral("COMUNE")).setAsString(campo(r, 13, 40).trimmed());
                i.fieldByName(QStringLiteral("PROVINCIA")).setAsString(campo(r, 53, 2).trimmed());
                const QString cCatasto = campo(r, 55, 2).trimmed();
                i.fieldByName(QStringLiteral("CATASTO")).setAsString(cCatasto);
                // Placed after municipality and province because the target is chosen by them.
                assegnaDestinazione(i, c, cCatasto == u"CT");
                i.fieldByName(QStringLiteral("UBICAZIONE")).setAsString(campo(r, 94, 50).trimmed());
                i.fieldByName(QStringLiteral("ZONA")).setAsString(campo(r, 61, 7).trimmed());
                i.fieldByName(QStringLiteral("SEZIONE")).setAsString(campo(r, 57, 4).trimmed());
                i.fieldByName(QStringLiteral("FOGLIO")).setAsString(campo(r, 77, 4).trimmed());
                i.fieldByName(QStringLiteral("MAPPALE")).setAsString(campo(r, 81, 8).trimmed());
                i.fieldByName(QStringLiteral("SUB")).setAsString(campo(r, 89, 5).trimmed());
                i.fieldByName(QStringLiteral("CATEGORIA")).setAsString(campo(r, 148, 5).trimmed());
                i.fieldByName(QStringLiteral("CLASSE")).setAsString(campo(r, 144, 4).trimmed());
                i.fieldByName(QStringLiteral("RENDITA")).setAsFloat(LeggiImportoRuno(campo(r, 193, 11)));
                const QString ha = campo(r, 153, 9).trimmed(), are = campo(r, 162, 5).trimmed(),
                              ca = campo(r, 167, 5).trimmed();
                // The three measure columns mean hectares, ares and centiares for land: 1, 23 and
                // 45 give 12345 square metres. For buildings the same columns hold other units,
                // handled in the else branch.
                if (cCatasto == u"CT") {
                    const double nSup = (ha.isEmpty() ? 0 : numeroTollerante(ha)) * 10000
                        + (are.isEmpty() ? 0 : numeroTollerante(are)) * 100 + (ca.isEmpty() ? 0 : numeroTollerante(ca));
                    i.fieldByName(QStringLiteral("SUPCAT")).setAsFloat(nSup);
                    // The land's size as its square metres, as the archive form writes it.
                    if (nSup > 0)
                        i.fieldByName(QStringLiteral("CONSISTENZA")).setAsString(QString::number(qint64(nSup)));
                } else {
                    // The first filled measure wins: rooms, then square metres, cubic metres,
                    // hectares. Four rooms are written as "vani 4".
                    const QString vani = campo(r, 172, 4).trimmed();
                    QString cConsistenza;
                    if (!vani.isEmpty())
                        cConsistenza = QStringLiteral("vani ") + vani;
                    else if (!are.isEmpty())
                        cConsistenza = are + QStringLiteral(" m²");
                    else if (!ca.isEmpty())
                        cConsistenza = ca + QStringLiteral(" m³");
                    else if (!ha.isEmpty())
                        cConsistenza = ha + QStringLiteral(" ha");
                    // Cut to the nine characters of the field.
                    i.fieldByName(QStringLiteral("CONSISTENZA")).setAsString(cConsistenza.left(9));
                }
                numero(i, "DIVENDO", campo(r, 215, 8), nRiga);
                numero(i, "DIVORE", campo(r, 223, 8), nRiga);
                i.fieldByName(QStringLiteral("DIRITTO")).setAsString(campo(r, 231, 20).trimmed());
                numero(i, "ETA", campo(r, 251, 3), nRiga);
                // The key by which componiQuote finds this item's shares among the 13 records.
                numero(i, "IDNOTA", campo(r, 287, 3), nRiga);
                // Comes last because it reads the fields set above; it also sets the tick, so it
                // has to precede the post.
                completaImmobile(i, c, esito);
                i.post();
            } else if (tipo == u"13" && c.nTipoImportazione == 3) {
                ClientDataSet &q = t.INTESTANOTE;
                q.append();
                numero(q, "IDNOTA", campo(r, 3, 4), nRiga);
                const QString cSoggetto = campo(r, 11, 4).trimmed();
                // The source id is translated first and then checked as a number, like any other
                // numeric field.
                numero(q, "IDSOGGETTO", ids.nuovo(cSoggetto), nRiga);
                numero(q, "DIVENDO", campo(r, 15, 8), nRiga);
                numero(q, "DIVORE", campo(r, 23, 8), nRiga);
                q.fieldByName(QStringLiteral("DIRITTO")).setAsString(campo(r, 31, 3).trimmed());
                q.post();
            }
        } catch (const ValtorError &e) {
            // Drops the row that was being filled, so no table is left in the middle of an append
            // or edit. Rows posted before the error stay in the work tables.
            for (ClientDataSet *d : {&t.DATI, &t.SOGGETTI, &t.IMMOBILI, &t.INTESTANOTE}) {
                if (d->state() != DataSetState::Browse)
                    d->cancel();
            }
            // Errors from numero already name the row and pass unchanged; others, such as a bad
            // date, get it added below.
            if (e.message().startsWith(QLatin1String("Il file Runo")))
                throw;
            throw ValtorError(
                QStringLiteral("Il file Runo non è leggibile alla riga %1: %2").arg(nRiga).arg(e.message()));
        }
    }
    concludi(t, c, esito, false);
    return esito;
}

namespace {

// Stands in where no real table reader is supplied. LeggiFileRunoX unpacks and checks the archive
// first, so an unreadable archive is reported before this message is reached.
class LettoreNonDisponibile : public LettoreTabelleRuno {
public:
    RigheTabellaRuno leggi(const QString &, const QString &) override
    {
        throw ValtorError(QStringLiteral("Le tabelle del file .RUNOX sono in un formato di archivio non pubblico che "
                                         "questa versione del programma non sa leggere: importare la dichiarazione "
                                         "dal file .RUNO (Modello 4)."));
    }
};

} // namespace

LettoreTabelleRuno &LettoreTabelleRunoPredefinito()
{
    // One instance for the whole run; the reference returned stays valid after the call.
    static LettoreNonDisponibile lettore;
    return lettore;
}

EsitoRuno LeggiFileRunoX(
    const QString &cFile, const QString &cTempPath, TabelleRuno &t, const ContestoRuno &c, LettoreTabelleRuno &lettore)
{
    // Created with CALVALORECATASTALE, as the archive states for each item whether the value is to
    // be calculated.
    CreaTabelleRuno(t, true);
    // The folder and what was unpacked into it are deleted when this object goes out of scope,
    // also when an exception leaves the function.
    QTemporaryDir cartella(
        QDir(cTempPath.isEmpty() ? QDir::tempPath() : cTempPath).filePath(QStringLiteral("RUNOX-XXXXXX")));
    if (!cartella.isValid())
        throw ValtorError(QStringLiteral("Impossibile creare la cartella temporanea per il file \"%1\".")
                              .arg(QDir::toNativeSeparators(cFile)));
    try {
        ZipLimits limiti;
        // 256 MiB for one member and 512 MiB in all. The limits concern unpacked data, since a
        // small archive can expand enormously.
        limiti.maxMemberSize = qint64(256) << 20;
        limiti.maxTotalSize = qint64(512) << 20;
        limiti.maxMembers = 2000;
        static const QStringList tabelle {QStringLiteral("SOGGETTI"), QStringLiteral("IMMOBILI"),
            QStringLiteral("INTESTANOTE"), QStringLiteral("GENERALI")};
        for (const auto &[cNome, dati] : readZipPackage(cFile, limiti)) {
            // A member that names a path outside the archive's own folders refuses the whole archive.
            const QStringList parti = QString(cNome).replace(u'\\', u'/').split(u'/');
            if (cNome.startsWith(u'/') || cNome.contains(u'\\') || cNome.contains(u':')
                || parti.contains(QStringLiteral(".."))
                || std::any_of(cNome.begin(), cNome.end(), [](QChar ch) { return ch.unicode() < 32; }))
                throw ValtorError(QStringLiteral("contiene il file \"%1\" con un percorso non valido").arg(cNome));
            const QString cBase = parti.last();
            // Case and folder are ignored: "dati/Soggetti.dat" becomes "SOGGETTI.DAT" directly in
            // the temporary folder. A name outside the four tables, or without exactly one dot, is
            // skipped.
            const QString cTabella = cBase.section(u'.', 0, 0).toUpper();
            if (!tabelle.contains(cTabella) || cBase.count(u'.') != 1)
                continue;
            const QString cTabellaFile
                = QDir(cartella.path()).filePath(cTabella + u'.' + cBase.section(u'.', 1).toUpper());
            FileReplacement::writeFile(cTabellaFile, dati);
            QFile::setPermissions(cTabellaFile, QFile::ReadOwner | QFile::WriteOwner);
        }
    } catch (const std::exception &e) {
        throw ValtorError(QStringLiteral("Il file \"%1\" non è un archivio Runo leggibile: %2")
                              .arg(QDir::toNativeSeparators(cFile), QString::fromUtf8(e.what())));
    }
    // Only the four tables are read; whatever else the archive held goes with the folder.
    EsitoRuno esito;
    IdSoggetti ids;
    qint64 nContatore = 0;
    for (const QVariantHash &r : lettore.leggi(cartella.path(), QStringLiteral("SOGGETTI"))) {
        // STATO plays the part of column 285 in the text file: 2 leaves the subject out, and 1
        // lets a type 2 subject in unticked.
        const int nStato = r.value(QStringLiteral("STATO")).toInt();
        if (nStato == 2)
            continue;
        ClientDataSet &s = t.SOGGETTI;
        s.append();
        s.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("1"));
        const int nTipo = r.value(QStringLiteral("TIPOSOGGETTO")).toInt();
        if (nTipo != 2) {
            s.fieldByName(QStringLiteral("TIPOSOGGETTO")).setAsString(QString::number(nTipo));
            s.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(nTipo == 1);
        } else if (nStato == 1) {
            s.fieldByName(QStringLiteral("TIPOSOGGETTO")).setAsString(QStringLiteral("2"));
            s.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(false);
        }
        s.fieldByName(QStringLiteral("IDUNICO")).setAsInteger(++nContatore);
        // Filled for all subjects before INTESTANOTE is read, so the order of the share records
        // does not matter here.
        ids.aggiungi(testoCampo(r, "IDUNICO"), QString::number(nContatore));
        // Source column first, target field second; the two differ for surname, house number and
        // postcode.
        const std::pair<const char *, const char *> copie[] = {{"COGNOME", "COGNOME-RAGSOC"}, {"NOME", "NOME"},
            {"LDINAS", "LDINAS"}, {"PDINAS", "PDINAS"}, {"CODFIS", "CODFIS"}, {"LDIRES", "LDIRES"},
            {"PDIRES", "PDIRES"}, {"IDIRES", "IDIRES"}, {"NCIVICO", "NCIVICODIRES"}, {"CAP", "CAPDIRES"}};
        for (const auto &[da, a] : copie) {
            Field &f = s.fieldByName(QString::fromLatin1(a));
            // Longer source text is cut to the size of the target field.
            f.setAsString(testoCampo(r, da).left(f.size()));
        }
        // Unlike the text file, an unreadable date is left unset and does not stop the reading.
        if (const QDate d = r.value(QStringLiteral("DDINAS")).toDate(); d.isValid())
            s.fieldByName(QStringLiteral("DDINAS")).setAsDate(d);
        s.fieldByName(QStringLiteral("SESSO")).setAsString(sesso(testoCampo(r, "SESSO")));
        s.fieldByName(QStringLiteral("CALCCODICE")).setAsInteger(r.value(QStringLiteral("CALCCOD")).toInt());
        s.post();
    }
    for (const QVariantHash &r : lettore.leggi(cartella.path(), QStringLiteral("IMMOBILI"))) {
        ClientDataSet &i = t.IMMOBILI;
        const QString cSorgente = testoCampo(r, "CATASTO");
        // CT and TT both count as land; any other value is treated as a building.
        const bool lTerreno = cSorgente == u"CT" || cSorgente == u"TT";
        i.append();
        i.fieldByName(QStringLiteral("COMUNE")).setAsString(testoCampo(r, "COMUNE").left(40));
        i.fieldByName(QStringLiteral("PROVINCIA")).setAsString(testoCampo(r, "PROVINCIA").left(2));
        // The kind is passed in because CATASTO is written only afterwards; COMUNE and PROVINCIA
        // have to be there already.
        assegnaDestinazione(i, c, lTerreno);
        i.fieldByName(QStringLiteral("CATASTO")).setAsString(lTerreno ? QStringLiteral("CT") : QStringLiteral("CF"));
        const qint64 nMetri = ettariInMetri(testoCampo(r, "ETTARI"));
        // Only CT takes its size from ETTARI: "1.23.45" is stored as "12345". TT keeps the
        // source's own text, though its surface in SUPCAT also comes from ETTARI.
        i.fieldByName(QStringLiteral("CONSISTENZA"))
            .setAsString(cSorgente == u"CT" ? QString::number(nMetri) : testoCampo(r, "CONSISTENZA").left(9));
        const std::pair<const char *, const char *> testi[] = {{"UBICAZIONE", "UBICAZIONE"}, {"ZONA", "ZONA"},
            {"SEZIONE", "SEZIONE"}, {"FOGLIO", "FOGLIO"}, {"NUMERO", "MAPPALE"}, {"SUBALTERNO", "SUB"},
            {"CATEGORIA", "CATEGORIA"}, {"CLASSE", "CLASSE"}, {"DIRITTO", "DIRITTO"}};
        for (const auto &[da, a] : testi) {
            Field &f = i.fieldByName(QString::fromLatin1(a));
            f.setAsString(testoCampo(r, da).left(f.size()));
        }
        i.fieldByName(QStringLiteral("RENDITA")).setAsFloat(r.value(QStringLiteral("RENDITA")).toDouble());
        i.fieldByName(QStringLiteral("DIVENDO")).setAsInteger(r.value(QStringLiteral("DIVENDO")).toInt());
        i.fieldByName(QStringLiteral("DIVORE")).setAsInteger(r.value(QStringLiteral("DIVORE")).toInt());
        i.fieldByName(QStringLiteral("ETA")).setAsInteger(r.value(QStringLiteral("ETA")).toInt());
        if (lTerreno)
            i.fieldByName(QStringLiteral("SUPCAT")).setAsFloat(double(nMetri));
        const bool lCalVal = r.value(QStringLiteral("CALVAL")).toBool();
        // Must be set before completaImmobile, which calculates the value when it is true and
        // otherwise leaves the one copied from VALORE.
        i.fieldByName(QStringLiteral("CALVALORECATASTALE")).setAsBoolean(lCalVal);
        if (!lCalVal)
            i.fieldByName(QStringLiteral("VALORECATASTALE")).setAsFloat(r.value(QStringLiteral("VALORE")).toDouble());
        i.fieldByName(QStringLiteral("IDNOTA")).setAsInteger(r.value(QStringLiteral("IDNOTA")).toInt());
        completaImmobile(i, c, esito);
        i.post();
    }
    if (c.nTipoImportazione == 3) {
        for (const QVariantHash &r : lettore.leggi(cartella.path(), QStringLiteral("INTESTANOTE"))) {
            ClientDataSet &q = t.INTESTANOTE;
            q.append();
            q.fieldByName(QStringLiteral("IDNOTA")).setAsInteger(r.value(QStringLiteral("IDNOTA")).toInt());
            q.fieldByName(QStringLiteral("IDSOGGETTO"))
                .setAsInteger(ids.nuovo(testoCampo(r, "IDSOGGETTO")).toLongLong());
            q.fieldByName(QStringLiteral("DIVENDO")).setAsInteger(r.value(QStringLiteral("DIVENDO")).toInt());
            q.fieldByName(QStringLiteral("DIVORE")).setAsInteger(r.value(QStringLiteral("DIVORE")).toInt());
            q.fieldByName(QStringLiteral("DIRITTO")).setAsString(testoCampo(r, "DIRITTO").left(3));
            q.post();
        }
    }
    const RigheTabellaRuno generali = lettore.leggi(cartella.path(), QStringLiteral("GENERALI"));
    // Only the first general record counts; without one the empty hash makes the texts below
    // blank.
    const QVariantHash g = generali.isEmpty() ? QVariantHash() : generali.first();
    ClientDataSet &d = t.DATI;
    d.append();
    d.fieldByName(QStringLiteral("REGISTRATOPRESSO")).setAsString(testoCampo(g, "UFFREG").left(40));
    if (const QDate data = g.value(QStringLiteral("DDIPRES")).toDate(); data.isValid())
        d.fieldByName(QStringLiteral("REGISTRATODATA")).setAsDate(data);
    d.fieldByName(QStringLiteral("REGISTRATONUM")).setAsString(testoCampo(g, "NUMEROREG").left(10));
    d.fieldByName(QStringLiteral("REGISTRATOVOLUME")).setAsString(testoCampo(g, "VOLUMEREG").left(10));
    d.fieldByName(QStringLiteral("DECUIUS"))
        .setAsString((testoCampo(g, "COGNOME") + u' ' + testoCampo(g, "NOME")).trimmed().left(30));
    d.post();
    concludi(t, c, esito, true);
    return esito;
}

// ---------------------------------------------------------------- into the document

namespace {

QString dirittoAtto(const QString &cDiritto)
{
    // The first match wins, so "NUDA PROPRIETA' SUPERFICIARIA" is a bare ownership. The tests
    // expect upper case, as DescrizioneDirittoRuno writes it, and a right such as "USO" matches
    // nothing and gives an empty text.
    if (cDiritto.contains(QLatin1String("PIENA")))
        return QStringLiteral("della piena proprietà");
    if (cDiritto.contains(QLatin1String("NUDA")))
        return QStringLiteral("della nuda proprietà");
    if (cDiritto.contains(QLatin1String("DIRITTO")))
        return QStringLiteral("del diritto di costruzione");
    if (cDiritto.contains(QLatin1String("USUFRUTTO")))
        return QStringLiteral("dell'usufrutto");
    if (cDiritto.contains(QLatin1String("SUPERFICIE")))
        return QStringLiteral("del diritto di superficie");
    return QString();
}

void comuneInImmobile(ClientDataSet &immobile, const QString &cComune, const ArchiviVisura &archivi)
{
    // Expects the property row to be in edit state. The name is written in any case, province and
    // postcode only when the lookup exists and finds the municipality; both callers check first
    // that the field is empty.
    immobile.fieldByName(QStringLiteral("COMUNE")).setAsString(cComune);
    if (const auto dati = archivi.comune ? archivi.comune(cComune) : std::nullopt) {
        immobile.fieldByName(QStringLiteral("PROVINCIA")).setAsString(dati->cProvincia);
        immobile.fieldByName(QStringLiteral("CAP")).setAsString(dati->cCap);
    }
}

// Kind 1 copies the subjects only, kind 2 puts the items into the property nIDImmobile, kind 3
// copies both, and any other kind copies the items alone to their own targets. Deeds are written
// last, from the cadastral rows just added. Undoing a partial run is left to ScriviDatiRuno.
void scrivi(DocumentoPratica &d, TabelleRuno &t, int nTipo, qint64 nIDImmobile, const ArchiviVisura &archivi)
{
    QStringList importati;
    if (nTipo == 1 || nTipo == 3) {
        auto soggetti = CursoreTabella(d.ClientDataSetSOGGETTI);
        for (t.SOGGETTI.first(); !t.SOGGETTI.eof(); t.SOGGETTI.next()) {
            if (!t.SOGGETTI.fieldByName(QStringLiteral("IMPORT")).asBoolean())
                continue;
            CopiaCampiRecord(t.SOGGETTI, *soggetti, true, false);
            // Subjects read from a file get TIPO 1 and so are not clients; a 2 has to be set in
            // the work table before this point.
            soggetti->fieldByName(QStringLiteral("COMMITTENTE"))
                .setAsBoolean(t.SOGGETTI.fieldByName(QStringLiteral("TIPO")).asString() == u"2");
            soggetti->fieldByName(QStringLiteral("NATURA")).setAsString(QStringLiteral("PERSONA FISICA"));
            soggetti->fieldByName(QStringLiteral("NAZIONEDIRES")).setAsString(QStringLiteral("italiana"));
            soggetti->post();
            // The work table's id is kept, not the document's, because the share lines in QUOTE
            // use it.
            importati << t.SOGGETTI.fieldByName(QStringLiteral("IDUNICO")).asString();
        }
    }
    if (nTipo == 1)
        return;
    QStringList comuni;
    // From the negative value of an entry to the IDUNICO of the property created for it: two items
    // with -1 create one property and share it.
    std::map<qint64, qint64> creati;
    auto catasto = CursoreTabella(d.ClientDataSetDATICATASTALI);
    auto immobili = CursoreTabella(d.ClientDataSetIMMOBILI);
    const qint64 nLotto
        = d.ClientDataSetLOTTI.isEmpty() ? 0 : d.ClientDataSetLOTTI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    for (t.IMMOBILI.first(); !t.IMMOBILI.eof(); t.IMMOBILI.next()) {
        if (!t.IMMOBILI.fieldByName(QStringLiteral("IMPORT")).asBoolean())
            continue;
        const QString cComune = t.IMMOBILI.fieldByName(QStringLiteral("COMUNE")).asString();
        // Collects the distinct municipalities without regard to case; the last step uses them for
        // kind 2.
        if (!cComune.isEmpty() && std::none_of(comuni.begin(), comuni.end(), [&](const QString &c) {
                return c.compare(cComune, Qt::CaseInsensitive) == 0;
            }))
            comuni << cComune;
        CopiaCampiRecord(t.IMMOBILI, *catasto, true, false);
        qint64 nDestinazione = t.IMMOBILI.fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt();
        if (nTipo == 2) {
            nDestinazione = nIDImmobile;
        } else {
            if (nDestinazione < 0) {
                auto it = creati.find(nDestinazione);
                if (it == creati.end())
                    it = creati
                             .emplace(nDestinazione,
                                 AppendiImmobileImportato(
                                     *immobili, t.IMMOBILI.fieldByName(QStringLiteral("TIPOIMMOBILE")).asInteger()))
                             .first;
                nDestinazione = it->second;
            }
            // A target not found in the document leaves the properties unchanged; the cadastral
            // row is still written with that id.
            if (immobili->locate(QStringLiteral("IDUNICO"), {nDestinazione})) {
                immobili->edit();
                immobili->fieldByName(QStringLiteral("QUOTEUNIVOCHE")).setAsBoolean(false);
                // A municipality already entered is kept, so the first imported item with one
                // decides for an empty property.
                if (immobili->fieldByName(QStringLiteral("COMUNE")).asString().isEmpty())
                    comuneInImmobile(*immobili, cComune, archivi);
                if (nLotto > 0)
                    immobili->fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(nLotto);
                immobili->post();
            }
        }
        // Replaces whatever the row held with the final id, since a negative entry value has no
        // meaning in the document.
        catasto->fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nDestinazione);
        catasto->post();
        CopiaValoreCampo(*catasto, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
    }

    // The succession deeds, for every property of the document.
    t.DATI.first();
    const bool lRegistro = !t.DATI.eof();
    auto atti = CursoreTabella(d.ClientDataSetATTI);
    // Compares counts: true when every subject of the work table was copied. Then the share in the
    // rows already is the total.
    const bool lTuttiImportati = importati.size() == t.SOGGETTI.recordCount();
    for (immobili->first(); !immobili->eof(); immobili->next()) {
        const qint64 nImmobile = immobili->fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        // The cadastral rows of one property with the same share and right, which become one deed.
        // cChiave looks like "1/2*PIENA PROPRIETA'", cParticelle lists all the parcels, and cQuote
        // comes from the first row of the group.
        struct Gruppo {
            QString cChiave, cParticelle, cQuote;
        };
        QList<Gruppo> gruppi;
        for (catasto->first(); !catasto->eof(); catasto->next()) {
            if (catasto->fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt() != nImmobile)
                continue;
            const QString cChiave = catasto->fieldByName(QStringLiteral("DIVENDO")).asString() + u'/'
                + catasto->fieldByName(QStringLiteral("DIVORE")).asString() + u'*'
                + catasto->fieldByName(QStringLiteral("DIRITTO")).asString();
            const QString cParticella = QStringLiteral("Foglio %1, Mappale %2, Sub %3")
                                            .arg(catasto->fieldByName(QStringLiteral("FOGLIO")).asString(),
                                                catasto->fieldByName(QStringLiteral("MAPPALE")).asString(),
                                                catasto->fieldByName(QStringLiteral("SUB")).asString());
            auto g = std::find_if(gruppi.begin(), gruppi.end(), [&](const Gruppo &x) { return x.cChiave == cChiave; });
            if (g == gruppi.end())
                gruppi.append({cChiave, cParticella, catasto->fieldByName(QStringLiteral("QUOTE")).asString()});
            else
                g->cParticelle += QStringLiteral("; ") + cParticella;
        }
        for (const Gruppo &g : std::as_const(gruppi)) {
            int nDivendo = 0, nDivore = 0;
            const auto quotaChiave = [&] {
                // In "1/2*PIENA PROPRIETA'" the slash is at 1 and the asterisk at 3, which gives 1
                // and 2. An empty part converts to 0.
                const qsizetype s = g.cChiave.indexOf(u'/'), a = g.cChiave.indexOf(u'*');
                nDivendo = int(g.cChiave.left(s).toDouble());
                nDivore = int(g.cChiave.mid(s + 1, a - s - 1).toDouble());
            };
            if (lTuttiImportati) {
                quotaChiave();
            } else {
                for (const QString &riga : g.cQuote.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                    const QStringList p = riga.split(u'\t');
                    // Incomplete lines and those of subjects that were not imported do not count.
                    if (p.size() < 3 || !importati.contains(p.at(0)))
                        continue;
                    // With three subjects at 1/3 each and two of them imported, the numerators add
                    // up to 2 and the denominator stays 3: the deed shows 2/3.
                    nDivendo += p.at(1).toInt();
                    if (nDivore == 0)
                        nDivore = p.at(2).toInt();
                }
                // No share line of an imported subject (no share records read): the rows' own share, never 0/0.
                if (nDivore == 0)
                    quotaChiave();
            }
            atti->append();
            atti->fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nImmobile);
            atti->fieldByName(QStringLiteral("TIPOLOGIA")).setAsString(QStringLiteral("Dichiarazione di successione"));
            atti->fieldByName(QStringLiteral("DIVENDO")).setAsInteger(nDivendo);
            atti->fieldByName(QStringLiteral("DIVORE")).setAsInteger(nDivore);
            atti->fieldByName(QStringLiteral("STAMPASCHEDAIMMOBILE")).setAsBoolean(true);
            atti->fieldByName(QStringLiteral("STAMPAALLEGATI")).setAsBoolean(true);
            atti->fieldByName(QStringLiteral("DIRITTO"))
                .setAsString(dirittoAtto(g.cChiave.mid(g.cChiave.indexOf(u'*') + 1)));
            // The parcels are named only when the property has several deeds; a single one covers
            // them all.
            if (gruppi.size() > 1)
                atti->fieldByName(QStringLiteral("NOTE2")).setAsString(g.cParticelle);
            // Without a DATI row, as when the text file has neither a 01 nor a 02 record, the
            // registration details stay out of the deed.
            if (lRegistro) {
                for (const char *c : {"REGISTRATOPRESSO", "REGISTRATONUM", "REGISTRATOVOLUME"})
                    atti->fieldByName(QString::fromLatin1(c))
                        .setAsString(t.DATI.fieldByName(QString::fromLatin1(c)).asString());
                if (const QDate data = t.DATI.fieldByName(QStringLiteral("REGISTRATODATA")).asDate(); data.isValid())
                    atti->fieldByName(QStringLiteral("REGISTRATODATA")).setAsDate(data);
                atti->fieldByName(QStringLiteral("NOTE"))
                    .setAsString(
                        QStringLiteral("in morte di ") + t.DATI.fieldByName(QStringLiteral("DECUIUS")).asString());
            }
            atti->post();
            CopiaValoreCampo(*atti, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"));
        }
    }

    // For kind 2 the loop leaves the property itself alone. Its empty municipality is filled here,
    // once the loop is over, and only if the imported items agree on a single one.
    if (nTipo == 2 && comuni.size() == 1 && immobili->locate(QStringLiteral("IDUNICO"), {nIDImmobile})
        && immobili->fieldByName(QStringLiteral("COMUNE")).asString().isEmpty()) {
        immobili->edit();
        comuneInImmobile(*immobili, comuni.first(), archivi);
        immobili->post();
    }
}

} // namespace

void ScriviDatiRuno(DocumentoPratica &d, TabelleRuno &t, int nTipo, qint64 nIDImmobile, const ArchiviVisura &archivi)
{
    // The four document tables scrivi writes to. One written there in addition has to be listed
    // here too, or an error would leave its rows half done.
    QList<ClientDataSet *> tabelle {
        &d.ClientDataSetSOGGETTI, &d.ClientDataSetIMMOBILI, &d.ClientDataSetDATICATASTALI, &d.ClientDataSetATTI};
    std::vector<RowsSnapshot> prima;
    for (ClientDataSet *x : tabelle) {
        // A pending edit is posted first, so the snapshot includes it and a restore does not lose
        // it.
        PostSeInModifica(*x);
        prima.push_back(x->snapshotRows());
    }
    try {
        scrivi(d, t, nTipo, nIDImmobile, archivi);
    } catch (...) {
        // Snapshots and tables match by position. All four are restored whichever one failed, and
        // the original error goes on to the caller.
        for (int i = 0; i < tabelle.size(); ++i)
            tabelle.at(i)->restoreRows(prima.at(size_t(i)));
        throw;
    }
    // Reached only after a complete write, so a failed import does not mark the document as
    // changed.
    d.lPraticaModificata = true;
}

/*
 * Builds the texts that describe one property from the XML tables of a working folder. The
 * functions that walk a table open it through righe, which orders the rows and ranges them on the
 * property, then turn them into lines with elenco or with a loop of their own where notes, titles
 * or attestations go around the rows. Tables are loaded again on each call and nothing is kept
 * between calls. Masked values pass through intero or nota, which read the program-wide privacy
 * switch at that moment, so a caller that wants masking must keep a PrivacyStampaGuard alive
 * around the call.
 */
#include "paragrafischeda.h"

#include "common/numeri_date.h"
#include "common/testi.h"
#include "frasicomuni.h"
#include "oscuradati.h"
#include "platform/dataset/clientdataset.h"
#include "store/tabellaperid.h"
#include "valuation/quotediritti.h"

#include <QDir>
#include <algorithm>
#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The rows of one property: index "IDIMMOBILE;ORDINE;IDUNICO" (with TIPO after IDIMMOBILE when nTipo > 0),
// ranged on the property, only the sheet's rows when lSoloScheda.
std::unique_ptr<ClientDataSet> righe(
    const QString &cArchivioPath, const char *tabella, qint64 nIdImmobile, bool lSoloScheda, int nTipo = 0)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->loadFromFile(QDir(cArchivioPath).filePath(QString::fromLatin1(tabella) + QStringLiteral(".XML")));
    // IDUNICO closes the key so that two rows with the same ORDINE still have distinct keys and a
    // fixed order.
    ds->addIndex(QStringLiteral("PrimaryIndex"),
        nTipo > 0 ? QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO") : QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        IndexOption::Unique);
    // The index must be the active one before setRange, whose values are matched against its
    // leading fields.
    ds->setIndexName(QStringLiteral("PrimaryIndex"));
    // Both ends of the range are the same, so only rows equal on the leading fields remain:
    // property 7 and kind 3 give {7, 3} to {7, 3}, still sorted by ORDINE and IDUNICO.
    if (nTipo > 0)
        ds->setRange({nIdImmobile, nTipo}, {nIdImmobile, nTipo});
    else
        ds->setRange({nIdImmobile}, {nIdImmobile});
    // A table without the STAMPASCHEDAIMMOBILE field is left unfiltered, so its rows are all taken
    // even when the caller asks for the sheet's rows.
    if (lSoloScheda && ds->findField(QStringLiteral("STAMPASCHEDAIMMOBILE"))) {
        ds->setFilter(QStringLiteral("STAMPASCHEDAIMMOBILE=True"));
        ds->setFiltered(true);
    }
    ds->first();
    return ds;
}

// The property's row of IMMOBILI, or none.
std::unique_ptr<ClientDataSet> immobile(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = std::make_unique<ClientDataSet>();
    ApriTabellaPerId(*ds, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    // findKey searches on the identifier and leaves the cursor on the row found, so callers can
    // read fields at once. They must test the pointer first, since a missing property gives null.
    if (!ds->findKey({nIdImmobile}))
        return nullptr;
    return ds;
}

QString campo(const ClientDataSet &ds, const char *nome)
{
    return TestoOVuoto(ds, nome);
}

// An amount with the euro sign in front and two decimals.
QString importo(double n)
{
    return QStringLiteral("€ ") + FormattaNumero(n, 2);
}

// Masks a plain value whole. With the switch on even an empty value becomes the masking text, so
// callers test the field for emptiness before they call this; otherwise a missing name would print
// as a masked one.
QString intero(const QString &nome)
{
    return OscuraDati(nome, false);
}

// Turns an RTF note into plain text, with its struck parts masked or shown according to the
// switch. Callers test the result and not the field, because RTF markup can be present with no
// visible text.
QString nota(const QString &testo)
{
    return OscuraDati(testo, true);
}

// Lines joined by CR LF.
class Righe {
public:
    // The separator goes before each line except the first, so the text never ends with a CR LF.
    void operator<<(const QString &riga)
    {
        if (m_lPrima)
            m_lPrima = false;
        else
            m_testo += kCrLf;
        m_testo += riga;
    }
    QString testo() const { return m_testo; }

private:
    QString m_testo;
    // A flag and not a test on m_testo, because an empty first line still counts as a line: ""
    // followed by "- a" gives CR LF and then "- a".
    bool m_lPrima = true;
};

// Registration and transcription details of a deed, each part written only when its office is
// filled in. The two openings come from the caller with their own separators, since they must
// agree in gender with the deed: "registrato" for a notary's deed, "registrata" for a succession.
QString registrazione(const ClientDataSet &ds, const QString &cRegistrato, const QString &cTrascritto)
{
    QString t;
    if (!campo(ds, "REGISTRATOPRESSO").isEmpty())
        t += cRegistrato + campo(ds, "REGISTRATOPRESSO") + QStringLiteral(" in data ")
            + DataEstesaCampo(ds, "REGISTRATODATA") + QStringLiteral(" al n. ") + campo(ds, "REGISTRATONUM")
            + QStringLiteral(", vol. ") + campo(ds, "REGISTRATOVOLUME");
    if (!campo(ds, "TRASCRITTOPRESSO").isEmpty())
        t += cTrascritto + campo(ds, "TRASCRITTOPRESSO") + QStringLiteral(" in data ")
            + DataEstesaCampo(ds, "TRASCRITTODATA") + QStringLiteral(" al n. ") + campo(ds, "TRASCRITTONUM");
    return t;
}

// One line for each row in the current index, range and filter. A row whose function returns an
// empty string still takes up a line.
QString elenco(ClientDataSet &ds, const std::function<QString(const ClientDataSet &)> &riga)
{
    Righe r;
    for (ds.first(); !ds.eof(); ds.next())
        r << riga(ds);
    return r.testo();
}

} // namespace

QString TestoSchedaAtti(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "ATTI", nIdImmobile, true);
    return elenco(*ds, [](const ClientDataSet &a) {
        QString t;
        // The share is written only when both numbers are above zero. They are tested as numbers
        // but printed from the fields: 1 and 2 give "- per la quota pari a 1/2 ", then the right
        // and ", tramite ".
        const double dividendo = NumeroOZero(a, "DIVENDO");
        const double divisore = NumeroOZero(a, "DIVORE");
        if (dividendo > 0 && divisore > 0)
            t = QStringLiteral("- per la quota pari a ") + campo(a, "DIVENDO") + u'/' + campo(a, "DIVORE") + u' '
                + campo(a, "DIRITTO") + QStringLiteral(", tramite ");
        else
            t = QStringLiteral("- ");
        // These two kinds take the other branch: no notary is named, NOTE is printed instead, and
        // the registration wording is feminine.
        const QString tipologia = campo(a, "TIPOLOGIA");
        if (tipologia != QLatin1String("Dichiarazione di successione")
            && tipologia != QLatin1String("Riunione di usufrutto")) {
            // "Altro" says nothing by itself, so the free description takes its place. Either is
            // put in lower case because it continues a sentence.
            const QString nome = (tipologia == QLatin1String("Altro") ? campo(a, "DESCRIZIONE") : tipologia).toLower();
            if (!campo(a, "NOTAIONOME").isEmpty()) {
                t += nome + QStringLiteral(" a rogito Notaio ") + intero(campo(a, "NOTAIONOME"))
                    + QStringLiteral(" di ") + campo(a, "NOTAIOCOMUNE") + QStringLiteral(" in data ")
                    + DataEstesaCampo(a, "NOTAIODATA") + QStringLiteral(", repertorio ") + campo(a, "NOTAIOREP");
                if (!campo(a, "NOTAIORAC").isEmpty())
                    t += QStringLiteral(", raccolta ") + campo(a, "NOTAIORAC");
            }
            t += registrazione(a, QStringLiteral(", registrato a "),
                QStringLiteral(" e trascritto presso la Conservatoria dei RR.II. di "));
        } else {
            t += tipologia.toLower();
            if (const QString note = nota(campo(a, "NOTE")); !note.isEmpty())
                t += u' ' + note;
            t += registrazione(a, QStringLiteral(" registrata a "),
                QStringLiteral(" e trascritta presso la Conservatoria dei RR.II. di "));
        }
        // When nothing has followed the dash yet, the note replaces it and stands alone; otherwise
        // it is added as a new sentence after ". ". The comparison works only while the bare
        // opening is exactly "- ".
        if (const QString note2 = nota(campo(a, "NOTE2")); !note2.isEmpty())
            t = t == QLatin1String("- ") ? note2 : t + QStringLiteral(". ") + note2;
        return t + RiferimentoAllegato(a);
    });
}

QString TestoSchedaDatiCatastali(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "DATICATASTALI", nIdImmobile, false);
    return elenco(*ds, [](const ClientDataSet &c) {
        // Gives the prefix and the value, or nothing when the field is empty, so no label is left
        // hanging. With SUB 6 the result is ", sub. 6".
        const auto se = [&c](const char *nome, const QString &prima) {
            const QString v = campo(c, nome);
            return v.isEmpty() ? QString() : prima + v;
        };
        QString t;
        const QString catasto = campo(c, "CATASTO");
        // Sheet 12, parcel 345 and sub 6 give "- Catasto Fabbricati, foglio 12, particella 345,
        // sub. 6". Sheet and parcel are written without a test, the later details only when
        // filled.
        if (catasto == QLatin1String("CF")) {
            t = QStringLiteral("- Catasto Fabbricati, foglio ") + campo(c, "FOGLIO") + QStringLiteral(", particella ")
                + campo(c, "MAPPALE") + se("SUB", QStringLiteral(", sub. "))
                + se("SEZIONE", QStringLiteral(", sezione ")) + se("CATEGORIA", QStringLiteral(", cat. "))
                + se("CLASSE", QStringLiteral(", classe ")) + se("CONSISTENZA", QStringLiteral(", consistenza "));
            if (NumeroOZero(c, "RENDITA") > 0)
                t += QStringLiteral(", rendita ") + importo(NumeroOZero(c, "RENDITA"));
            t += se("GRAFFATITESTO", QStringLiteral(", "));
        } else if (catasto == QLatin1String("CT")) {
            t = QStringLiteral("- Catasto Terreni, foglio ") + campo(c, "FOGLIO") + QStringLiteral(", particella ")
                + campo(c, "MAPPALE") + se("SUB", QStringLiteral(", sub. "))
                + se("SEZIONE", QStringLiteral(", sezione ")) + se("UBICAZIONE", QStringLiteral(", "));
            if (NumeroOZero(c, "SUPCAT") > 0)
                t += QStringLiteral(", m² ") + FormattaNumero(NumeroOZero(c, "SUPCAT"), 0);
            t += se("CLASSE", QStringLiteral(", classe "));
            // RENDITA serves both registers: it is printed as "rendita" for buildings and as
            // "reddito dominicale" for land, where RAL holds the agricultural income.
            if (NumeroOZero(c, "RENDITA") > 0)
                t += QStringLiteral(", reddito dominicale ") + importo(NumeroOZero(c, "RENDITA"));
            if (NumeroOZero(c, "RAL") > 0)
                t += QStringLiteral(", reddito agrario ") + importo(NumeroOZero(c, "RAL"));
        }
        // The planning zone follows only the two registers handled above; with another value t
        // stays empty.
        if (!catasto.isEmpty() && (catasto == QLatin1String("CF") || catasto == QLatin1String("CT")))
            t += se("ZONATESTO", QStringLiteral(", zona urbanistica "));
        return t;
    });
}

QString TestoQuoteAttuale(const QString &cArchivioPath, const QString &cQuote, const QString &cQuoteTesto)
{
    // With no shares to rebuild from, the stored sentence is the only source, and SOGGETTI.XML
    // need not be loaded.
    if (cQuote.trimmed().isEmpty())
        return cQuoteTesto;
    ClientDataSet soggetti;
    soggetti.loadFromFile(QDir(cArchivioPath).filePath(QStringLiteral("SOGGETTI.XML")));
    // This local name hides the function righe for the rest of the body.
    const std::vector<QuotaSoggetto> righe = QuoteIniziali(soggetti, cQuote);
    // Each line of cQuote describes one subject, with the identifier before the first tab: a line
    // starting with "12" and a tab is looked up as 12.
    for (const QString &riga : cQuote.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qint64 nId = riga.section(u'\t', 0, 0).toLongLong();
        // One subject missing from the rebuilt rows is enough to fall back on the stored sentence.
        // Rebuilding from the others would print shares with an owner left out.
        if (std::none_of(righe.begin(), righe.end(), [nId](const QuotaSoggetto &q) { return q.nIdSoggetto == nId; }))
            return cQuoteTesto;
    }
    return ConfermaQuote(righe).cQuoteTesto;
}

QString TestoSchedaQuote(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "DATICATASTALI", nIdImmobile, false);
    QString t;
    const int n = ds->recordCount();
    int i = 0;
    for (ds->first(); !ds->eof(); ds->next()) {
        ++i;
        // The sentence is tested before masking, so a parcel without shares gets no line. It is
        // then masked whole because it contains the subjects' names.
        if (const QString quote = TestoQuoteAttuale(cArchivioPath, campo(*ds, "QUOTE"), campo(*ds, "QUOTETESTO"));
            !quote.isEmpty()) {
            t += QStringLiteral("- Foglio ") + campo(*ds, "FOGLIO") + QStringLiteral(", particella ")
                + campo(*ds, "MAPPALE")
                + (campo(*ds, "SUB").isEmpty() ? QString() : QStringLiteral(", sub. ") + campo(*ds, "SUB"))
                + QStringLiteral(": ") + intero(quote);
        }
        if (i < n && !t.isEmpty())
            t += kCrLf;
    }
    return t;
}

QString TestoSchedaUrbanistica(const QString &cArchivioPath, qint64 nIdImmobile, bool lNote, bool lAttestazione)
{
    // May be null when the property has no row in IMMOBILI; the note and the attestation both test
    // it, and the permits are listed all the same.
    const auto im = immobile(cArchivioPath, nIdImmobile);
    QString t;
    if (lNote && im)
        t = nota(campo(*im, "NOTEURBANISTICA"));
    auto ds = righe(cArchivioPath, "URBANISTICA", nIdImmobile, true);
    for (ds->first(); !ds->eof(); ds->next()) {
        const ClientDataSet &u = *ds;
        // The separator depends on the text so far and not on the row number, because the planning
        // note may already stand above the first permit.
        if (!t.isEmpty())
            t += kCrLf;
        t += QStringLiteral("- ") + campo(u, "TIPOPRATICAEDILIZIA");
        t += EstremiPraticaEdilizia(campo(u, "NUMEROPRATICAEDILIZIA"), DataEstesaCampo(u, "DATAPRATICAEDILIZIA"),
            campo(u, "NUMERODOCAUTORIZZATIVO"), DataEstesaCampo(u, "DATADOCAUTORIZZATIVO"));
        // Label and field go in pairs, in printing order. Each name is masked by itself, so with
        // the switch on the reader still sees which roles were filled.
        for (const auto &[nome, prima] : {std::pair {"INTESTATARIO", ", intestatario "},
                 std::pair {"PROGETTISTA", ", progettista "}, std::pair {"ESECUTORE", ", esecutore "}}) {
            if (!campo(u, nome).isEmpty())
                t += QString::fromLatin1(prima) + intero(campo(u, nome));
        }
        if (const QString note = nota(campo(u, "NOTE")); !note.isEmpty())
            t += QStringLiteral(". ") + note;
        t += RiferimentoAllegato(u);
    }
    // The attestation needs both its flag and a text. Two CR LF leave a blank line between it and
    // the permits, and are left out when it is the only content.
    if (lAttestazione && im && FlagOFalso(*im, "ATTESTAZIONEURBANISTICA")
        && !campo(*im, "ATTESTAZIONEURBANISTICATESTO").isEmpty())
        t += (t.isEmpty() ? QString() : kCrLf + kCrLf) + campo(*im, "ATTESTAZIONEURBANISTICATESTO");
    return t;
}

QString TestoSchedaVincoli(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "VINCOLI", nIdImmobile, true);
    return elenco(*ds, [](const ClientDataSet &v) {
        return QStringLiteral("- ") + campo(v, "DESCRIZIONE")
            + (campo(v, "NOTE").isEmpty() ? QString() : QStringLiteral(". ") + campo(v, "NOTE"));
    });
}

QString TestoSchedaServitu(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "SERVITU", nIdImmobile, true);
    QString t;
    // The rows are walked once for each title, so the easements to be created come first whatever
    // their ORDINE. A row whose TIPOLOGIA matches neither string exactly is not printed.
    for (const auto &[tipologia, titolo] :
        {std::pair {"Da costituire", "Servitù da costituire:"}, std::pair {"Esistente", "Servitù esistenti:"}}) {
        // Each entry starts with CR LF because the title, put in front afterwards, has no line end
        // of its own. An empty group therefore means no title either.
        QString gruppo;
        for (ds->first(); !ds->eof(); ds->next()) {
            if (campo(*ds, "TIPOLOGIA") != QLatin1String(tipologia))
                continue;
            gruppo += kCrLf + QStringLiteral("- ") + campo(*ds, "DESCRIZIONE")
                + (campo(*ds, "MANUTENZIONE").isEmpty() ? QString()
                                                        : QStringLiteral(" (") + campo(*ds, "MANUTENZIONE") + u')');
        }
        // The titles are decoded as UTF-8 because they contain an accented letter, while the
        // TIPOLOGIA values compared above are plain ASCII.
        if (!gruppo.isEmpty())
            t += (t.isEmpty() ? QString() : kCrLf) + QString::fromUtf8(titolo) + gruppo;
    }
    return t;
}

QString TestoSchedaCertificazioni(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "CERTIFICAZIONI", nIdImmobile, true);
    return elenco(*ds, [](const ClientDataSet &c) {
        QString t = QStringLiteral("- ") + campo(c, "TIPOLOGIA");
        if (!campo(c, "REDATTORE").isEmpty())
            t += QStringLiteral(", redatto da ") + intero(campo(c, "REDATTORE"));
        if (!DataEstesaCampo(c, "DATA").isEmpty())
            t += QStringLiteral(" in data ") + DataEstesaCampo(c, "DATA");
        // The energy class is tied to the index: it is printed only when EPGLNREN is above zero.
        if (NumeroOZero(c, "EPGLNREN") > 0)
            t += QStringLiteral(", EPgl,nren di ") + FormattaNumero(NumeroOZero(c, "EPGLNREN"), 2)
                + QStringLiteral(" kWh/m² e classe energetica ") + campo(c, "CLASSEENERGETICA");
        if (const QString note = nota(campo(c, "NOTE")); !note.isEmpty())
            t += QStringLiteral(". ") + note;
        return t + RiferimentoAllegato(c);
    });
}

QString TestoSchedaSopralluoghi(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "SOPRALLUOGHI", nIdImmobile, true);
    return elenco(*ds, [](const ClientDataSet &s) {
        QString t = QStringLiteral("- ");
        // An inspection without a date keeps its line, with the note and the attachment reference
        // after the dash.
        if (!DataEstesaCampo(s, "DATA").isEmpty())
            t += QStringLiteral(" in data ") + DataEstesaCampo(s, "DATA");
        if (const QString note = nota(campo(s, "NOTE")); !note.isEmpty())
            t += QStringLiteral(". ") + note;
        return t + RiferimentoAllegato(s);
    });
}

QString TestoSchedaAltro(const QString &cArchivioPath, qint64 nIdImmobile)
{
    auto ds = righe(cArchivioPath, "ALTRO", nIdImmobile, true);
    return elenco(*ds, [](const ClientDataSet &a) {
        QString t = QStringLiteral("- ") + campo(a, "DESCRIZIONE");
        if (const QString note = nota(campo(a, "NOTE")); !note.isEmpty())
            t += QStringLiteral(". ") + note;
        return t + RiferimentoAllegato(a);
    });
}

QString TestoSchedaIpocatastale(const QString &cArchivioPath, qint64 nIdImmobile, int nTipo)
{
    const auto im = immobile(cArchivioPath, nIdImmobile);
    QString t;
    // Each kind has its own note field: kind 3 reads NOTEIPOCATASTALI3. The name is kept in a
    // local variable because constData points into it.
    const QByteArray campoNote = "NOTEIPOCATASTALI" + QByteArray::number(nTipo);
    if (im)
        t = nota(campo(*im, campoNote.constData()));
    // nTipo must be above zero here. With zero, righe would leave the kind out of the range and
    // return the property's rows of every kind.
    auto ds = righe(cArchivioPath, "IPOCATASTALE", nIdImmobile, true, nTipo);
    // This CR LF and the one the loop adds before the first row leave a blank line between the
    // note and the list. With no rows the note ends without a line break.
    if (!ds->isEmpty() && !t.isEmpty())
        t += kCrLf;
    for (ds->first(); !ds->eof(); ds->next()) {
        if (!t.isEmpty())
            t += kCrLf;
        t += QStringLiteral("- ") + campo(*ds, "DESCRIZIONE");
        if (const QString note = nota(campo(*ds, "NOTE")); !note.isEmpty())
            t += QStringLiteral(". ") + note;
        t += RiferimentoAllegato(*ds);
    }
    // Only the cadastral plans, kind 3, carry the cadastral attestation, under the same conditions
    // as the planning one.
    if (nTipo == 3 && im && FlagOFalso(*im, "ATTESTAZIONECATASTALE")
        && !campo(*im, "ATTESTAZIONECATASTALETESTO").isEmpty())
        t += (t.isEmpty() ? QString() : kCrLf + kCrLf) + campo(*im, "ATTESTAZIONECATASTALETESTO");
    return t;
}

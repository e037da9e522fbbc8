/*
 * Writes the phrases that describe a lot, one routine per placeholder, in plain text or with RTF
 * codes according to lRTF. TestoLotto picks the routine by name; the routine loads its tables from
 * the working folder, takes the lot's properties in print order from immobiliDelLotto and narrows
 * a table to one property with suImmobile. Several routines leave headings, spacing and fallback
 * word to cornice and supply the words of a single property. The phrases for a single row, such as
 * TestoStatoPossesso and TestoFormalita, have no knowledge of the lot around them.
 */
#include "testilotto.h"

#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "frasi.h"
#include "frasicomuni.h"
#include "oscuradati.h"
#include "paragrafischeda.h"
#include "platform/dataset/clientdataset.h"
#include "store/tabellaperid.h"
#include "tabellecomposizione.h"
#include "valuation/riepilogovalori.h"

#include <QDir>
#include <functional>
#include <memory>

namespace {

// Not trimmed: a field of blanks counts as filled in a plain isEmpty test, which is why some tests
// below trim first.
QString campo(const ClientDataSet &ds, const char *nome)
{
    return TestoOVuoto(ds, nome);
}

QString cifra(double n)
{
    return FormattaNumero(n, 2);
}

// Free text is passed through OscuraDati before it enters a sentence. The names of occupants,
// notaries and parties go through it where they are used, with the other value of the flag.
QString nota(const ClientDataSet &ds, const char *nome)
{
    return OscuraDati(campo(ds, nome), true);
}

// One of the two wordings is chosen in any case, so a flag that is not set reads as a contract
// made afterwards.
QString antecedente(const ClientDataSet &ds)
{
    return FlagOFalso(ds, "ANTECEDENTEPIGNORAMENTO")
        ? QStringLiteral(" stipulato in data antecedente il pignoramento o la sentenza di fallimento")
        : QStringLiteral(" stipulato in data successiva al pignoramento o la sentenza di fallimento");
}

// Loads a private copy of a table and orders it by the given fields. The index is unique, so the
// field list has to end with IDUNICO: two rows with the same ORDINE would otherwise collide. The
// leading fields also decide which ranges can be set on the table later.
std::unique_ptr<ClientDataSet> tabella(const TabelleComposizione &t, const char *file, const char *indice)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->loadFromFile(QDir(t.cArchivioPath).filePath(QString::fromLatin1(file)));
    ds->addIndex(QStringLiteral("PrimaryIndex"), QString::fromLatin1(indice), IndexOption::Unique);
    ds->setIndexName(QStringLiteral("PrimaryIndex"));
    return ds;
}

// The usual order of a per-property table. IDIMMOBILE comes first because suImmobile sets its
// range on the leading field of the index.
std::unique_ptr<ClientDataSet> sezione(const TabelleComposizione &t, const char *file)
{
    return tabella(t, file, "IDIMMOBILE;ORDINE;IDUNICO");
}

// Narrows the table to one property, replacing the range set before, and stands on its first row.
// When eof is true straight after this call, the property has no rows.
void suImmobile(ClientDataSet &ds, qint64 nId)
{
    ds.setRange({nId}, {nId});
    ds.first();
}

// The lot's properties in print order.
struct ImmobiliLotto {
    // Kept open with its filter so that callers can go to a property by id with findKey and read
    // its fields.
    std::unique_ptr<ClientDataSet> immobili;
    // Position k in this list is printed as "Immobile k+1".
    QList<qint64> ids;
};

// Walks the document's print order rather than the table, and keeps the ids that findKey finds
// under the lot's filter. With print order 7, 3, 9 and a lot made of 9 and 7, the result is 7, 9.
// A property missing from aImmobiliOrdinati is therefore left out of the lot's texts.
ImmobiliLotto immobiliDelLotto(const TabelleComposizione &t, qint64 nIdLotto)
{
    ImmobiliLotto l;
    l.immobili = std::make_unique<ClientDataSet>();
    ApriTabellaPerId(*l.immobili, t.cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    l.immobili->setFilter(QStringLiteral("IDLOTTO=%1").arg(nIdLotto));
    l.immobili->setFiltered(true);
    for (const QString &cId : t.aImmobiliOrdinati) {
        if (l.immobili->findKey({cId.toLongLong()}))
            l.ids << cId.toLongLong();
    }
    return l;
}

// The common frame: each property that has something to say, under its heading when the lot has more than
// one; the fallback word when nothing was said.
QString cornice(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF, const QString &cRipiego,
    const std::function<QString(ClientDataSet &immobile, qint64 nId)> &parte)
{
    ImmobiliLotto l = immobiliDelLotto(t, nIdLotto);
    QString testo;
    for (qsizetype k = 0; k < l.ids.size(); ++k) {
        // The callback receives the dataset itself, so it must be on the right property before the
        // call.
        l.immobili->findKey({l.ids[k]});
        const QString p = parte(*l.immobili, l.ids[k]);
        // Null and empty mean different things here: a null string skips the property altogether,
        // while an empty string that is not null keeps its place and its heading.
        if (p.isNull())
            continue;
        // The text opens with one break; later properties are set apart by two, which leaves an
        // empty line.
        testo += AcapoTesto(lRTF, testo.isEmpty() ? 1 : 2);
        // The number is the property's place in the lot, so a skipped one leaves a gap: if the
        // second of three has nothing to say, the headings are "Immobile 1" and "Immobile 3".
        if (l.ids.size() > 1)
            testo += QStringLiteral("Immobile %1").arg(k + 1) + AcapoTesto(lRTF, 1);
        testo += p;
    }
    // The fallback word also serves when the RTF text consists of the opening break alone. That
    // break is then kept rather than added a second time, so the word is preceded by a single
    // break either way.
    if (testo.isEmpty() || (lRTF && testo == AcapoTesto(true, 1)))
        testo = (testo.isEmpty() ? AcapoTesto(lRTF, 1) : QString()) + cRipiego;
    // Typographic apostrophes become plain ones throughout the finished text, field contents
    // included.
    return testo.replace(QChar(0x2019), u'\'');
}

// " prefisso valore", or nothing when the value is missing.
QString seNonVuoto(const char *prefisso, const QString &valore)
{
    // Blanks count as missing, but a value that is present is printed untrimmed.
    return valore.trimmed().isEmpty() ? QString() : QString::fromUtf8(prefisso) + valore;
}

QString dettagliLocazione(const ClientDataSet &r)
{
    // What the contract leaves empty is left out with the words that announce it.
    const QString inizio = DataEstesaCampo(r, "INIZIOLOCAZIONE");
    const QString fine = DataEstesaCampo(r, "FINELOCAZIONE");
    QString t = QStringLiteral(" con contratto di affitto") + seNonVuoto(" tipo ", campo(r, "TIPOCONTRATTOLOCAZIONE"))
        + seNonVuoto(" stipulato il ", DataEstesaCampo(r, "DATASTIPULA"));
    // Start and end together form one phrase, "con durata dal ... al ..."; a single date gets its
    // own wording, and with neither nothing is said.
    if (!inizio.isEmpty() && !fine.isEmpty())
        t += QStringLiteral(" con durata dal ") + inizio + QStringLiteral(" al ") + fine;
    else
        t += seNonVuoto(" con decorrenza dal ", inizio) + seNonVuoto(" con scadenza al ", fine);
    t += FlagOFalso(r, "ANTECEDENTEPIGNORAMENTO")
        ? QStringLiteral(", il contratto è stato stipulato in data antecedente il pignoramento o la sentenza di "
                         "fallimento,")
        : QStringLiteral(", il contratto è stato stipulato in data successiva al pignoramento o la sentenza di "
                         "fallimento,");
    t += QStringLiteral(" con l'importo dichiarato di € ") + cifra(NumeroOZero(r, "IMPORTODICHIARATO")) + u'.';
    // The office decides whether the contract counts as registered. Without it the closing
    // sentence says it is not, and the remaining registration fields are not looked at.
    if (!campo(r, "REGISTRATOPRESSO").isEmpty()) {
        t += QStringLiteral(" Il contratto è stato registrato presso l'Agenzia delle Entrate di ")
            + campo(r, "REGISTRATOPRESSO") + seNonVuoto(" in data ", DataEstesaCampo(r, "REGISTRATODATA"));
        // The identification code takes the place of series, number and sub-number: when it is
        // filled those are not printed.
        if (!campo(r, "CODICEIDENTIFICATIVOCONTRATTO").isEmpty()) {
            t += QStringLiteral(" con codice identificativo ") + campo(r, "CODICEIDENTIFICATIVOCONTRATTO") + u'.';
        } else {
            t += QStringLiteral(" con serie ") + campo(r, "REGISTRATOSERIE") + QStringLiteral(" numero ")
                + campo(r, "REGISTRATONUM");
            if (!campo(r, "REGISTRATOVOLUME").isEmpty())
                t += QStringLiteral(" sottonumero ") + campo(r, "REGISTRATOVOLUME");
            t += u'.';
        }
    } else {
        t += QStringLiteral(" Il contratto non risulta registrato.");
    }
    return t;
}

// Series and number are both required. If one is missing the whole detail is left out, including
// the words on when the contract was made.
QString dettagliComodato(const ClientDataSet &r)
{
    if (campo(r, "REGISTRATOSERIE").isEmpty() || campo(r, "REGISTRATONUM").isEmpty())
        return {};
    const Field *f = r.findField(QStringLiteral("REGISTRATODATA"));
    const QDate d = f && !f->isNull() ? f->asDate() : QDate();
    // A date that DataSuccessivaAZero rejects, such as the invalid one made for a null field, is
    // printed as nothing.
    QString t = antecedente(r) + QStringLiteral(", registrato in data ")
        + (DataSuccessivaAZero(d) ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString())
        + QStringLiteral(" presso l'ufficio dell'Agenzia delle Entrate di ") + campo(r, "REGISTRATOPRESSO")
        + QStringLiteral(" con serie ") + campo(r, "REGISTRATOSERIE") + QStringLiteral(" numero ")
        + campo(r, "REGISTRATONUM");
    if (!campo(r, "REGISTRATOVOLUME").isEmpty())
        t += QStringLiteral(" sottonumero ") + campo(r, "REGISTRATOVOLUME");
    return t;
}

QString dettagliRegistrazione(const ClientDataSet &r)
{
    // The registry office is the condition for the entire detail: without it the transcription
    // further down is not mentioned either.
    if (campo(r, "REGISTRATOPRESSO").isEmpty())
        return {};
    QString t = antecedente(r) + QStringLiteral(", registrato a ") + campo(r, "REGISTRATOPRESSO")
        + seNonVuoto(" in data ", DataEstesaCampo(r, "REGISTRATODATA"))
        + seNonVuoto(" al n. ", campo(r, "REGISTRATONUM")) + seNonVuoto(", vol. ", campo(r, "REGISTRATOVOLUME"));
    if (!campo(r, "TRASCRITTOPRESSO").isEmpty())
        t += QStringLiteral(" e trascritto presso la Conservatoria dei RR.II. di ") + campo(r, "TRASCRITTOPRESSO")
            + seNonVuoto(" in data ", DataEstesaCampo(r, "TRASCRITTODATA"))
            + seNonVuoto(" al n. ", campo(r, "TRASCRITTONUM"));
    return t;
}

} // namespace

// Turns one row into a sentence: subject, state, occupant and title with the contract's details,
// then the notes and the attachment. STATO 0 is free, 1 occupied and 2 described by STATOALTRO;
// another value adds no state, and the sentence goes on with the notes.
QString TestoStatoPossesso(const ClientDataSet &r, bool lRTF)
{
    const QString riferito = nota(r, "RIFERITOA");
    QString t
        = QStringLiteral("Alla data del sopralluogo ") + (riferito.isEmpty() ? QStringLiteral("l'immobile") : riferito);
    switch (InteroOZero(r, "STATO")) {
    case 0:
        t += QStringLiteral(" risulta libero");
        break;
    case 2:
        t += QStringLiteral(" risulta ") + campo(r, "STATOALTRO");
        break;
    case 1: {
        t += QStringLiteral(" risulta occupato");
        // An occupant without a name is left out, and so are the words that announce it.
        if (const QString occupante = campo(r, "NOMEOCCUPANTE"); !occupante.trimmed().isEmpty())
            t += QStringLiteral(" da ") + OscuraDati(occupante, false);
        static const char *const titoli[] = {" in qualità di proprietario", " in qualità di comproprietario",
            " in qualità di conduttore", " in qualità di contratto di usufrutto",
            " in qualità di coniuge con diritto di abitazione", " in qualità di titolare di comodato d'uso gratuito",
            " in qualità di promittente acquirente", " senza alcun titolo"};
        // Values 0 to 7 index the table above, so its order is tied to the stored codes and the
        // limit to its length. Value 8 takes the free text of QUALITAALTRO; beyond that no title
        // is named.
        const qint64 q = InteroOZero(r, "QUALITA");
        if (q >= 0 && q <= 7)
            t += QString::fromUtf8(titoli[q]);
        else if (q == 8)
            t += QStringLiteral(" in qualità di ") + campo(r, "QUALITAALTRO");
        // The details depend on the title: 2 has the lease, 5 the free loan, 3, 4 and 6 the
        // registration and transcription. The other titles stop at their name.
        if (q == 2)
            t += dettagliLocazione(r);
        else if (q == 5)
            t += dettagliComodato(r);
        else if (q == 3 || q == 4 || q == 6)
            t += dettagliRegistrazione(r);
        break;
    }
    default:
        break;
    }
    // In plain text a rich note gives its words.
    if (const QString note = lRTF ? nota(r, "NOTE") : TestoDaRTF(nota(r, "NOTE")); !note.isEmpty())
        t += AcapoTesto(lRTF, 1) + note;
    return t + RiferimentoAllegato(r);
}

// The position in the list is the stored code, so entries cannot be reordered. Codes 8 and 9 both
// give the free text handed in, and a code outside 0 to 9 gives an empty string.
QString TestoTipoFormalita(int nTipo, const QString &cTipoAltro)
{
    static const QStringList tipi {QStringLiteral("Iscrizione ipotecaria"),
        QStringLiteral("Trascrizione pregiudizievole"), QStringLiteral("Domanda giudiziale"),
        QStringLiteral("Convenzione matrimoniale"),
        QStringLiteral("Provvedimento di assegnazione della casa coniugale"),
        QStringLiteral("Atto di asservimento urbanistico"), QStringLiteral("Pignoramento"),
        QStringLiteral("Sentenza di fallimento")};
    if (nTipo >= 0 && nTipo < tipi.size())
        return tipi.at(nTipo);
    return nTipo == 8 || nTipo == 9 ? cTipoAltro : QString();
}

// Here too the stored code is the position in the list; a code outside it gives an empty string
// instead of an access out of bounds. TestoStatoIpoteca follows the same rule.
QString TestoTipoIpoteca(int nTipo)
{
    static const QStringList tipi {QStringLiteral("volontaria"), QStringLiteral("giudiziale"),
        QStringLiteral("convenzionale"), QStringLiteral("legale")};
    return nTipo >= 0 && nTipo < tipi.size() ? tipi.at(nTipo) : QString();
}

QString TestoStatoIpoteca(int nStato)
{
    static const QStringList stati {QStringLiteral("attiva"), QStringLiteral("annotata"),
        QStringLiteral("in corso di cancellazione"), QStringLiteral("cancellata")};
    return nStato >= 0 && nStato < stati.size() ? stati.at(nStato) : QString();
}

// Builds one sentence out of clauses, most of them hanging on a single field: REGISTRATOPRESSO
// opens the registration, TRASCRITTOPRESSO the transcription, AFAVORE the parties. The full stop
// closes the clauses; mortgage figures, notes and references follow on lines of their own.
QString TestoFormalita(const ClientDataSet &r, bool lRTF)
{
    const int nTipo = int(InteroOZero(r, "TIPO"));
    QString t = TestoTipoFormalita(nTipo, campo(r, "TIPOALTRO")) + u' ';
    // A mortgage takes its kind and state in place of a description: TIPO 0, TIPOIPOTECA 1 and
    // STATOIPOTECA 0 give "Iscrizione ipotecaria giudiziale attiva,". Types 6 and 7 are complete
    // with their name, so DESCRIZIONEFORMALITA is not printed for them.
    if (nTipo == 0)
        t += TestoTipoIpoteca(int(InteroOZero(r, "TIPOIPOTECA"))) + u' '
            + TestoStatoIpoteca(int(InteroOZero(r, "STATOIPOTECA"))) + u',';
    else if (nTipo != 6 && nTipo != 7)
        t += nota(r, "DESCRIZIONEFORMALITA");
    const QString notaio = campo(r, "NOTAIONOME");
    const qint64 presso = InteroOZero(r, "FORMALITAPRESSO");
    if (!notaio.isEmpty() || presso == 2) {
        // A notary's name is named whatever the office says; the court only when there is no name.
        if (!notaio.isEmpty() && presso != 2)
            t += (nTipo == 5 ? QStringLiteral(" autenticato da ") : QStringLiteral(" a rogito Notaio "))
                + OscuraDati(notaio, false) + QStringLiteral(" di ");
        else
            t += QStringLiteral(" a firma di Tribunale di ");
        // Town, date and register number are shared by both wordings above, so they are printed
        // when the name or the office code has opened the clause.
        t += campo(r, "NOTAIOCOMUNE") + QStringLiteral(" in data ") + DataEstesaCampo(r, "NOTAIODATA")
            + QStringLiteral(", repertorio ") + campo(r, "NOTAIOREP");
    }
    // Outside the notary's clause on purpose of the test: this number is printed whenever it is
    // filled, even if no name or office opened that clause.
    if (!campo(r, "NOTAIORAC").isEmpty())
        t += QStringLiteral(", raccolta ") + campo(r, "NOTAIORAC");
    if (!campo(r, "REGISTRATOPRESSO").isEmpty())
        t += QStringLiteral(", registrato a ") + campo(r, "REGISTRATOPRESSO") + QStringLiteral(" in data ")
            + DataEstesaCampo(r, "REGISTRATODATA") + QStringLiteral(" al n. ") + campo(r, "REGISTRATONUM")
            + QStringLiteral(", vol. ") + campo(r, "REGISTRATOVOLUME");
    if (!campo(r, "TRASCRITTOPRESSO").isEmpty())
        t += QStringLiteral(" e trascritto presso la Conservatoria dei RR.II. di ") + campo(r, "TRASCRITTOPRESSO")
            + QStringLiteral(" in data ") + DataEstesaCampo(r, "TRASCRITTODATA") + QStringLiteral(" al n. ")
            + campo(r, "TRASCRITTONUM");
    // The parties are announced by AFAVORE; CONTRO on its own is not printed. Both pass through
    // OscuraDati.
    if (!campo(r, "AFAVORE").isEmpty())
        t += QStringLiteral(" a favore di ") + OscuraDati(campo(r, "AFAVORE"), false) + QStringLiteral(", contro ")
            + OscuraDati(campo(r, "CONTRO"), false) + QStringLiteral(", ");
    if (!campo(r, "DERIVANTEDA").isEmpty())
        t += QStringLiteral(" derivante da ") + campo(r, "DERIVANTEDA");
    t += u'.';
    // These three lines belong to mortgages and are printed whatever their value, so an amount of
    // zero appears as a zero.
    if (nTipo == 0) {
        t += AcapoTesto(lRTF, 1) + QStringLiteral("Importo ipoteca: € ") + cifra(NumeroOZero(r, "IMPORTOIPOTECA"))
            + u'.';
        t += AcapoTesto(lRTF, 1) + QStringLiteral("Importo capitale: € ") + cifra(NumeroOZero(r, "IMPORTOCAPITALE"))
            + u'.';
        t += AcapoTesto(lRTF, 1) + QStringLiteral("Durata ipoteca: ") + campo(r, "DURATAIPOTECA")
            + QStringLiteral(" anni.");
    }
    if (const QString note = nota(r, "NOTE"); !note.isEmpty())
        t += AcapoTesto(lRTF, 1) + note;
    if (const QString riferito = nota(r, "RIFERITOA"); !riferito.isEmpty())
        t += AcapoTesto(lRTF, 1) + QStringLiteral("Riferito a ") + riferito;
    return t + RiferimentoAllegato(r);
}

// TIPO 1 is an expense with an amount, marked when overdue; any other type is printed as a piece
// of information with its value. The unnamed flag is not used, because the wording contains no
// line break or code that would depend on the format.
QString TestoSpesa(const ClientDataSet &r, bool)
{
    if (InteroOZero(r, "TIPO") == 1)
        return campo(r, "DESCRIZIONE")
            + (FlagOFalso(r, "SCADUTA") ? QStringLiteral(" (spesa scaduta): ") : QStringLiteral(": "))
            + QStringLiteral(" € ") + cifra(NumeroOZero(r, "IMPORTOSPESA"));
    return QStringLiteral("Inf. ") + campo(r, "DESCRIZIONE") + QStringLiteral(": ") + campo(r, "VALOREINFORMAZIONE");
}

// Gives cornice a callback that composes one property: place and address, cadastral data, shares,
// then the descriptive fields. It returns text for any property, so none is skipped and the
// fallback word is left to a lot without properties.
QString TestoIdentificazioneBeniLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    // Loaded once, outside the callback, and narrowed again for each property.
    auto catasto = sezione(t, "DATICATASTALI.XML");
    // A lot's only property has no heading "Immobile k": without its typology the sentence takes that word.
    const bool lIntestati = immobiliDelLotto(t, nIdLotto).ids.size() > 1;
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuna"), [&](ClientDataSet &im, qint64 nId) {
        QString p;
        if (!campo(im, "TIPOLOGIAIMMOBILE").isEmpty())
            p += campo(im, "TIPOLOGIAIMMOBILE") + u' ';
        else if (!lIntestati)
            p += QStringLiteral("Immobile ");
        p += QStringLiteral("sito in Comune di ") + MaiuscoleIniziali(PulisciTitolo(campo(im, "COMUNE")))
            + TraParentesi(campo(im, "PROVINCIA"));
        if (const QString frazione = MaiuscoleIniziali(campo(im, "FRAZIONE")); !frazione.isEmpty())
            p += frazione.contains(QLatin1String("frazione")) || frazione.contains(QLatin1String("fraz."))
                ? QStringLiteral(", ") + frazione
                : QStringLiteral(", frazione ") + frazione;
        // As with the other optional parts, the words that introduce a value are added together
        // with it, and the house number depends on the address.
        if (!campo(im, "INDIRIZZO").isEmpty()) {
            p += QStringLiteral(", ") + campo(im, "INDIRIZZO");
            if (!campo(im, "NCIVICO").isEmpty())
                p += QStringLiteral(" n. ") + campo(im, "NCIVICO");
        }
        for (const auto &[nome, prima] :
            {std::pair {"PIANO", ", piano "}, std::pair {"SCALA", ", scala "}, std::pair {"INTERNO", ", int. "}}) {
            if (!campo(im, nome).isEmpty())
                p += QString::fromLatin1(prima) + campo(im, nome);
        }
        // The cadastral rows, when the property has any.
        QString catastale;
        suImmobile(*catasto, nId);
        QString foglio;
        bool lPrima = true;
        for (; !catasto->eof(); catasto->next()) {
            const ClientDataSet &r = *catasto;
            // A sheet is named again when it changes from the previous row, so rows 5/10 sub 1 and
            // 5/10 sub 2 read "foglio 5, particella 10 sub. 1, particella 10 sub. 2". The first
            // row names its sheet even when the field is empty, thanks to lPrima.
            if (lPrima || campo(r, "FOGLIO") != foglio) {
                catastale
                    += (lPrima ? QString() : QStringLiteral(", ")) + QStringLiteral("foglio ") + campo(r, "FOGLIO");
                foglio = campo(r, "FOGLIO");
            }
            lPrima = false;
            catastale += QStringLiteral(", particella ") + campo(r, "MAPPALE");
            if (!campo(r, "SUB").isEmpty())
                catastale += QStringLiteral(" sub. ") + campo(r, "SUB");
            if (!campo(r, "CATEGORIA").isEmpty())
                catastale += QStringLiteral(", cat. ") + campo(r, "CATEGORIA");
            // Printed above zero; a missing income is read as zero and left out with its label.
            if (NumeroOZero(r, "RENDITA") > 0)
                catastale += QStringLiteral(", rendita ") + TestoEuro(NumeroOZero(r, "RENDITA"), true);
            if (!campo(r, "GRAFFATITESTO").isEmpty())
                catastale += QStringLiteral(", ") + campo(r, "GRAFFATITESTO");
        }
        if (!catastale.isEmpty())
            p += QStringLiteral(", censito al ") + catastale;
        p += u'.';
        // The shares' line only when there are shares to say.
        const QString quote = PrivacyStampaAttiva() ? QString::fromLatin1(kDatiOscurati)
            : FlagOFalso(im, "QUOTEUNIVOCHE")
            ? TestoQuoteAttuale(t.cArchivioPath, campo(im, "QUOTE"), campo(im, "QUOTETESTO"))
            : TestoSchedaQuote(t.cArchivioPath, nId);
        // With the print privacy active, quote is the fixed kDatiOscurati and neither source of
        // shares is consulted. Otherwise QUOTEUNIVOCHE chooses between the QUOTE and QUOTETESTO
        // fields of the property and the text TestoSchedaQuote builds from its id.
        if (!quote.trimmed().isEmpty())
            p += AcapoTesto(lRTF, 1) + QStringLiteral("Quote di proprietà: ") + quote + u'.';
        // The order here is the print order. A label appears on a new line together with its
        // field, and the content passes through TestoParagrafiRTF to suit the requested format.
        for (const auto &[nome, etichetta] : {std::pair {"DESCRIZIONE", "Descrizione dell'immobile e confini: "},
                 std::pair {"STATOCONSERVAZIONE", "Stato di conservazione e manutenzione: "},
                 std::pair {"IMPIANTITECNOLOGICI", "Impianti tecnologici: "}, std::pair {"FINITURE", "Finiture: "}}) {
            if (!campo(im, nome).isEmpty())
                p += AcapoTesto(lRTF, 1) + QString::fromLatin1(etichetta) + TestoParagrafiRTF(campo(im, nome), lRTF);
        }
        return p;
    });
}

// Sums over the rows of two tables, property by property. The callback returns text even when
// there are no rows, so a property without surfaces is shown with zeros rather than skipped.
QString TestoRiepilogoValutazioneLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto oneri = sezione(t, "ONERIREGOLARIZZAZIONE.XML");
    auto superfici = sezione(t, "SUPERFICI.XML");
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuna"), [&](ClientDataSet &im, qint64 nId) {
        double costi = 0;
        for (suImmobile(*oneri, nId); !oneri->eof(); oneri->next())
            costi += NumeroOZero(*oneri, "COSTO");
        double principali = 0;
        double accessori = 0;
        // The conditional picks which of the two totals receives the row. A coefficient of exactly
        // 100 makes it a main surface and any other an accessory: SUPCOMM 80 at 100, 6 at 30 and 4
        // at 25 give 80 and 10.
        for (suImmobile(*superfici, nId); !superfici->eof(); superfici->next())
            (NumeroOZero(*superfici, "COEFFICIENTE") == 100 ? principali : accessori)
                += NumeroOZero(*superfici, "SUPCOMM");
        // The rounded figure is used when the property is flagged so. The costs are taken off
        // afterwards: 150000 less 4500 prints 145500, so the result need not be round any more.
        const double valore = FlagOFalso(im, "VALORESTIMATOROUNDED") ? NumeroOZero(im, "VALORESTIMATOTOTROUND")
                                                                     : NumeroOZero(im, "VALORESTIMATOTOT");
        return QStringLiteral("Consistenza commerciale complessiva unità principali: ") + cifra(principali)
            + QStringLiteral(" m²") + AcapoTesto(lRTF, 1)
            + QStringLiteral("Consistenza commerciale complessiva accessori: ") + cifra(accessori)
            + QStringLiteral(" m²") + AcapoTesto(lRTF, 1)
            + QStringLiteral("Valore di Mercato dell'immobile nello stato di fatto e di diritto in cui si trova: € ")
            + cifra(valore - costi);
    });
}

QString TestoStatoPossessoLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto possesso = sezione(t, "STATOPOSSESSO.XML");
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuno"), [&](ClientDataSet &, qint64 nId) {
        suImmobile(*possesso, nId);
        // The null string tells cornice to skip this property; if all are skipped the text is
        // "Nessuno".
        if (possesso->eof())
            return QString();
        QStringList frasi;
        for (; !possesso->eof(); possesso->next())
            frasi << TestoStatoPossesso(*possesso, lRTF);
        return frasi.join(AcapoTesto(lRTF, 1));
    });
}

// Does not use cornice, because the same properties are gone through twice: first the burdens left
// to the buyer, then those to be cancelled. Either part has its title, which appears even when
// there is nothing under it but the sentence saying so.
QString TestoFormalitaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto formalita = sezione(t, "FORMALITA.XML");
    const ImmobiliLotto l = immobiliDelLotto(t, nIdLotto);
    QString testo;
    for (bool lAcquirente : {true, false}) {
        testo += AcapoTesto(lRTF, lAcquirente ? 1 : 2);
        const QString titolo = lAcquirente
            ? QStringLiteral("VINCOLI ED ONERI GIURIDICI CHE RESTERANNO A CARICO DELL'ACQUIRENTE")
            : QStringLiteral("VINCOLI ED ONERI GIURIDICI CHE SARANNO CANCELLATI A CURA E SPESE DELLA PROCEDURA");
        testo += lRTF ? CodiceRTF(QStringLiteral("\\b ")) + titolo + CodiceRTF(QStringLiteral(" \\b0")) : titolo;
        // The first pass leaves the range on the last property it visited. Unless it is lifted,
        // the eof test below would look at that property alone instead of the whole filtered
        // table.
        formalita->cancelRange();
        // The filter stays active while suImmobile sets its ranges, so the rows met below satisfy
        // both: this property and this kind of burden.
        formalita->setFilter(
            lAcquirente ? QStringLiteral("ACARICOACQUIRENTE") : QStringLiteral("NOT ACARICOACQUIRENTE"));
        formalita->setFiltered(true);
        formalita->first();
        if (formalita->eof()) {
            testo += AcapoTesto(lRTF, 2) + QStringLiteral("Nessuna formalità, vincolo o onere.");
            continue;
        }
        for (qsizetype k = 0; k < l.ids.size(); ++k) {
            suImmobile(*formalita, l.ids[k]);
            // A property without rows of this kind gets no heading; the others keep their number
            // in the lot.
            if (formalita->eof())
                continue;
            testo += AcapoTesto(lRTF, 2);
            if (l.ids.size() > 1)
                testo += QStringLiteral("Immobile %1").arg(k + 1) + AcapoTesto(lRTF, 1);
            QStringList frasi;
            for (; !formalita->eof(); formalita->next())
                frasi << TestoFormalita(*formalita, lRTF);
            testo += frasi.join(AcapoTesto(lRTF, 2));
        }
    }
    return testo.replace(QChar(0x2019), u'\'');
}

// Says on which days the properties were inspected, with three outcomes: no inspection in the
// whole table, none for one property, or a sentence with its dates. Unlike the routines built on
// cornice, a property without rows is named and not skipped.
QString TestoSopralluoghiLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto sopralluoghi = sezione(t, "SOPRALLUOGHI.XML");
    if (sopralluoghi->isEmpty())
        return AcapoTesto(lRTF, 2) + QStringLiteral("Sopralluoghi non effettuati.");
    const ImmobiliLotto l = immobiliDelLotto(t, nIdLotto);
    QString testo;
    for (qsizetype k = 0; k < l.ids.size(); ++k) {
        suImmobile(*sopralluoghi, l.ids[k]);
        // Counted while the range is set, so this is the number of inspections of this property
        // alone.
        const int nRighe = sopralluoghi->recordCount();
        if (nRighe == 0) {
            testo += AcapoTesto(lRTF, 2);
            if (l.ids.size() > 1)
                testo += QStringLiteral("Immobile %1").arg(k + 1) + AcapoTesto(lRTF, 1);
            testo += QStringLiteral("Sopralluoghi non effettuati.");
            continue;
        }
        testo += AcapoTesto(lRTF, testo.isEmpty() ? 1 : 2);
        if (l.ids.size() > 1)
            testo += QStringLiteral("Immobile %1").arg(k + 1) + AcapoTesto(lRTF, 1);
        QString date;
        int j = 0;
        for (; !sopralluoghi->eof(); sopralluoghi->next()) {
            // Counts rows, not printed dates, since it is compared with nRighe to recognise the
            // last row. Three dated rows read "a, b e c": a comma before the second, where j is 2,
            // and " e " before the third.
            ++j;
            const QString d = DataEstesaCampo(*sopralluoghi, "DATA");
            if (d.isEmpty())
                continue;
            if (!date.isEmpty())
                date += j < nRighe ? QStringLiteral(", ") : QStringLiteral(" e ");
            date += d;
            // The attachment is mentioned when the row asks for it and also has a code; the flag
            // alone would print empty words.
            if (FlagOFalso(*sopralluoghi, "STAMPAALLEGATI") && !campo(*sopralluoghi, "CODICEALLEGATO").isEmpty())
                date += QStringLiteral(" (allegato ") + campo(*sopralluoghi, "CODICEALLEGATO") + u')';
        }
        // Singular or plural follows the number of rows.
        testo += nRighe < 2
            ? QStringLiteral("Lo stato dell'immobile è stato rilevato durante un sopralluogo, con accesso "
                             "allo stesso, svolto in data ")
            : QStringLiteral("Lo stato dell'immobile è stato rilevato durante i sopralluoghi, con accesso "
                             "allo stesso, svolti in data ");
        testo += date + u'.';
    }
    return testo.replace(QChar(0x2019), u'\'');
}

QString TestoSpeseLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    // TIPO and ORDINE sort the rows inside a property. IDIMMOBILE still leads the index, as
    // suImmobile requires.
    auto spese = tabella(t, "SPESE.XML", "IDIMMOBILE;TIPO;ORDINE;IDUNICO");
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuna"), [&](ClientDataSet &, qint64 nId) {
        suImmobile(*spese, nId);
        if (spese->eof())
            return QString();
        QStringList voci;
        QStringList note;
        // One pass per type, expenses first and information after. suImmobile at the start of the
        // inner loop goes back to the property's first row. Rows of other types are left out,
        // their notes included.
        for (int nTipo : {1, 2}) {
            for (suImmobile(*spese, nId); !spese->eof(); spese->next()) {
                const ClientDataSet &s = *spese;
                if (InteroOZero(s, "TIPO") != nTipo)
                    continue;
                // An expense without a positive amount is not listed, and neither is information
                // without a value, yet the row's note is still collected below.
                if (nTipo == 1 && NumeroOZero(s, "IMPORTOSPESA") > 0)
                    voci << TestoSpesa(s, lRTF);
                else if (nTipo == 2 && !campo(s, "VALOREINFORMAZIONE").isEmpty())
                    voci << campo(s, "DESCRIZIONE") + QStringLiteral(": ") + campo(s, "VALOREINFORMAZIONE");
                // Notes are put aside and printed together after the items, under their own
                // heading.
                if (const QString n = nota(s, "NOTE"); !n.isEmpty())
                    note << n;
            }
        }
        QString p = voci.join(AcapoTesto(lRTF, 1));
        if (!note.isEmpty())
            p += AcapoTesto(lRTF, 1) + QStringLiteral("Ulteriori annotazioni:") + AcapoTesto(lRTF, 1)
                + note.join(AcapoTesto(lRTF, 1));
        // The property has rows here, so it must not be taken for a silent one: a null string
        // would make cornice drop its heading, an empty one does not.
        return p.isNull() ? QStringLiteral("") : p;
    });
}

QString TestoAttiProvenienzaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto atti = sezione(t, "ATTI.XML");
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuna"), [&](ClientDataSet &, qint64 nId) {
        suImmobile(*atti, nId);
        // The table is opened just to learn whether the property has deeds; the text comes from
        // TestoSchedaAtti, which is given the folder and the id.
        if (atti->eof())
            return QString();
        const QString p = TestoParagrafiRTF(TestoSchedaAtti(t.cArchivioPath, nId), lRTF);
        // Null becomes empty for cornice's sake: deeds exist, so the property keeps its place even
        // if they yield no words.
        return p.isNull() ? QStringLiteral("") : p;
    });
}

QString TestoCertificazioniLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto certificazioni = sezione(t, "CERTIFICAZIONI.XML");
    auto altro = sezione(t, "ALTRO.XML");
    return cornice(t, nIdLotto, lRTF, QStringLiteral("Nessuna"), [&](ClientDataSet &, qint64 nId) {
        suImmobile(*certificazioni, nId);
        suImmobile(*altro, nId);
        // Both tables have to be empty for the property to be skipped, so both are positioned
        // before the test.
        if (certificazioni->eof() && altro->eof())
            return QString();
        QString p = TestoSchedaCertificazioni(t.cArchivioPath, nId);
        // The break joins the two texts when both are present. It is added before
        // TestoParagrafiRTF, so that the joined text is converted as a whole.
        if (const QString a = TestoSchedaAltro(t.cArchivioPath, nId); !a.isEmpty())
            p += (p.isEmpty() ? QString() : QStringLiteral("\r\n")) + a;
        p = TestoParagrafiRTF(p, lRTF);
        // Same rule as for the deeds: rows were found, so cornice must not receive a null string.
        return p.isNull() ? QStringLiteral("") : p;
    });
}

namespace {

// In RTF the title is enclosed between the codes that switch bold on and off; in plain text it
// comes back unchanged.
QString grassetto(const QString &cTesto, bool lRTF)
{
    return lRTF ? CodiceRTF(QStringLiteral("\\b ")) + cTesto + CodiceRTF(QStringLiteral(" \\b0")) : cTesto;
}

// A code outside 0 to 2 gives an empty string, so the sentence around it stays without a
// judgement.
QString testoGiudizio(qint64 nGiudizio)
{
    switch (nGiudizio) {
    case 0:
        return QStringLiteral("conforme");
    case 1:
        return QStringLiteral("non conforme ma regolarizzabile");
    case 2:
        return QStringLiteral("non conforme e non regolarizzabile");
    default:
        return {};
    }
}

// The situation part of one property: building permits, planning rules and notes, cadastral documents. Null
// when the part has no heading (planning notes without rules).
QString parteSituazione(const TabelleComposizione &t, const ClientDataSet &immobile, qint64 nId, int nSezione,
    bool lRTF, bool &lIntestazione)
{
    // The caller's flag lIntestazione says whether a heading must be printed before the returned
    // text. An empty return makes the caller write "Nessun dato" instead.
    QString parte;
    if (nSezione == 0) {
        parte = TestoSchedaUrbanistica(t.cArchivioPath, nId, false, false);
        lIntestazione = !parte.isEmpty();
    } else if (nSezione == 1) {
        parte = campo(immobile, "NORMEPRGPUC");
        // Decided before the notes are appended, so the flag speaks of the planning rules alone.
        // Notes without rules then come back with the break that precedes them and no heading.
        lIntestazione = !parte.isEmpty();
        if (const QString note = nota(immobile, "NOTEURBANISTICA"); !note.isEmpty())
            parte += AcapoTesto(lRTF, 1) + note;
    } else {
        QStringList documenti;
        static const char *const etichette[] = {"Estratti di mappa: ", "Visure catastali: ", "Planimetrie: "};
        // The document types run from 1 to 3 while the labels are indexed from 0, hence nTipo - 1.
        // A type without text is skipped together with its label.
        for (int nTipo = 1; nTipo <= 3; ++nTipo) {
            if (const QString p = TestoSchedaIpocatastale(t.cArchivioPath, nId, nTipo); !p.isEmpty())
                documenti << QString::fromUtf8(etichette[nTipo - 1]) + AcapoTesto(lRTF, 1) + p;
        }
        parte = documenti.join(AcapoTesto(lRTF, 1));
        lIntestazione = !parte.isEmpty();
    }
    return TestoParagrafiRTF(parte, lRTF);
}

} // namespace

// Four stages over the same properties: the three situations, the identification remarks, then the
// four kinds of judgement with their costs. It prints its own headings instead of using cornice,
// since the properties repeat under each title.
QString TestoConformitaLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    ImmobiliLotto l = immobiliDelLotto(t, nIdLotto);
    const qsizetype n = l.ids.size();
    // Takes a number that starts from 1 and gives an empty string when the lot has a single
    // property.
    auto intestazione
        = [&](qsizetype k) { return n > 1 ? QStringLiteral("Immobile %1").arg(k) + AcapoTesto(lRTF, 1) : QString(); };
    QString testo;
    static const char *const sezioni[] = {"SITUAZIONE EDILIZIA", "SITUAZIONE URBANISTICA", "SITUAZIONE CATASTALE"};
    for (int nSezione = 0; nSezione < 3; ++nSezione) {
        testo += AcapoTesto(lRTF, nSezione == 0 ? 1 : 2) + grassetto(QString::fromLatin1(sezioni[nSezione]), lRTF);
        for (qsizetype j = 0; j < n; ++j) {
            // parteSituazione reads the property's fields from the current row, so the table is
            // moved first.
            l.immobili->findKey({l.ids[j]});
            bool lIntestazione = false;
            const QString parte = parteSituazione(t, *l.immobili, l.ids[j], nSezione, lRTF, lIntestazione);
            // "Nessun dato" says of which property, when the lot has several.
            if (parte.isEmpty()) {
                testo += AcapoTesto(lRTF, 2) + intestazione(j + 1) + QStringLiteral("Nessun dato");
                continue;
            }
            if (lIntestazione)
                testo += AcapoTesto(lRTF, 2) + intestazione(j + 1);
            testo += parte;
        }
    }

    testo += AcapoTesto(lRTF, 2) + grassetto(QStringLiteral("GIUDIZI DI CONFORMITA"), lRTF);
    for (qsizetype i = 0; i < n; ++i) {
        l.immobili->findKey({l.ids[i]});
        // The remark is printed for the flagged properties; with none flagged the title stands
        // without text below it.
        if (!FlagOFalso(*l.immobili, "IDENTIFICAZIONECATASTALE"))
            continue;
        testo += AcapoTesto(lRTF, 2) + intestazione(i + 1)
            + QStringLiteral("L'dentificazione catastale non è corrispondente a quella indicata "
                             "nell'atto di pignoramento o alla sentenza di fallimento");
    }

    auto giudizi = sezione(t, "GIUDIZICONFORMITA.XML");
    // Indexed by property and judgement so that the range further down can isolate the costs of a
    // single judgement; the index made by sezione has no IDGIUDIZIO.
    auto oneri = tabella(t, "ONERIREGOLARIZZAZIONE.XML", "IDIMMOBILE;IDGIUDIZIO;ORDINE;IDUNICO");
    static const char *const tipi[] = {"CONFORMITA' EDILIZIA", "CONFORMITA' CATASTALE", "CONFORMITA' URBANISTICA",
        "CONFORMITA' TECNICO/IMPIANTISTICA"};
    const QString tab = lRTF ? CodiceRTF(QStringLiteral("\\tab ")) : QStringLiteral("\t");
    for (int nTipo = 0; nTipo < 4; ++nTipo) {
        testo += AcapoTesto(lRTF, 2) + QString::fromLatin1(tipi[nTipo]) + AcapoTesto(lRTF, 2);
        QString parte;
        int k = 0;
        for (const qint64 nId : std::as_const(l.ids)) {
            // TIPO is not part of the index, so the property's rows are scanned for it. The first
            // row of the type is the one described; running to eof means the property has no
            // judgement of this kind.
            suImmobile(*giudizi, nId);
            while (!giudizi->eof() && InteroOZero(*giudizi, "TIPO") != nTipo)
                giudizi->next();
            if (giudizi->eof())
                continue;
            const ClientDataSet &g = *giudizi;
            ++k;
            if (k > 1)
                parte += AcapoTesto(lRTF, 2);
            parte += intestazione(k) + QStringLiteral("L'immobile risulta ") + testoGiudizio(InteroOZero(g, "GIUDIZIO"))
                + u'.';
            const qint64 nIdGiudizio = InteroOZero(g, "IDUNICO");
            // Both bounds are the same pair, which selects exactly the costs tied to this
            // judgement of this property.
            oneri->setRange({nId, nIdGiudizio}, {nId, nIdGiudizio});
            oneri->first();
            // The time needed is inside this block as well: without cost rows
            // TEMPIREGOLARIZZAZIONE is not printed.
            if (!oneri->eof()) {
                parte += AcapoTesto(lRTF, 1) + QStringLiteral("Costi di regolarizzazione:") + AcapoTesto(lRTF, 1);
                for (; !oneri->eof(); oneri->next())
                    parte += tab + QStringLiteral(" -") + campo(*oneri, "DESCRIZIONE") + QStringLiteral(": € ")
                        + cifra(NumeroOZero(*oneri, "COSTO")) + AcapoTesto(lRTF, 1);
                if (const QString tempi = campo(g, "TEMPIREGOLARIZZAZIONE"); !tempi.trimmed().isEmpty())
                    parte += AcapoTesto(lRTF, 1) + QStringLiteral("Tempi necessari per la regolarizzazione: ") + tempi;
            }
            if (const QString note = nota(g, "NOTE"); !note.isEmpty())
                parte += AcapoTesto(lRTF, 1) + note;
            if (const QString v = campo(g, "STATODIFATTO"); !v.isEmpty())
                parte += AcapoTesto(lRTF, 1) + QStringLiteral("Stato di fatto: ") + v;
            if (const QString v = campo(g, "STATOAUTORIZZATO"); !v.isEmpty())
                parte += AcapoTesto(lRTF, 1) + QStringLiteral("Stato autorizzato: ") + v;
            if (const QString v = campo(g, "RIFERITOA"); !v.isEmpty())
                parte += AcapoTesto(lRTF, 1) + QStringLiteral("Riferito a ") + v + u'.';
        }
        // A heading is never left without content.
        if (parte.isEmpty())
            parte = QStringLiteral("Nessun dato");
        // Converted once per kind of judgement, after all its properties have been joined.
        testo += TestoParagrafiRTF(parte, lRTF);
    }
    return testo.replace(QChar(0x2019), u'\'');
}

// Prints the method, the market value and the judicial sale value, the second figure being derived
// from the first. The totals come from TotaliLotto and RiduzioneOccupazioneLotto; the other
// deductions are amounts stored in the lot's row.
QString TestoValutazioneLotto(const TabelleComposizione &t, qint64 nIdLotto, bool lRTF)
{
    auto lotti = tabella(t, "LOTTI.XML", "ORDINE;IDUNICO");
    // If the lot has no row, numero returns 0 for whatever is asked and the text is still
    // complete, with zeros.
    const bool lLotto = lotti->locate(QStringLiteral("IDUNICO"), {nIdLotto});
    const auto numero = [&](const char *nome) { return lLotto ? NumeroOZero(*lotti, nome) : 0.0; };
    double nValore = 0;
    double nOneri = 0;
    // Fills nValore and nOneri through its last two arguments.
    TotaliLotto(t, nIdLotto, nValore, nOneri);
    const double nOccupazione
        = RiduzioneOccupazioneLotto(t.cArchivioPath, nIdLotto, numero("PERCRIDUZIONEOCCUPAZIONE"));

    const ClientDataSet &dati = t.ClientDataSetDATI;
    QString metodo = TestoParagrafiRTF(campo(dati, "METODOLOGIASTIMA"), lRTF);
    // Puts an empty line before the new sentence when the method already has text, so the first
    // sentence does not start with one.
    auto aggiungi
        = [&](const QString &cFrase) { metodo += (metodo.isEmpty() ? QString() : AcapoTesto(lRTF, 2)) + cFrase; };
    if (FlagOFalso(dati, "CONFORMEUNI11612"))
        aggiungi(campo(dati, "CONFORMEUNI11612DESC"));
    if (FlagOFalso(dati, "DIVIETOTRATTAMENTODATI"))
        aggiungi(QStringLiteral("È vietata la pubblicazione completa o parziale nonchè l'utilizzazione "
                                "del rapporto per finalità diverse da quelle per cui è stato redatto."));
    QString testo = AcapoTesto(lRTF, 1) + metodo;

    testo += AcapoTesto(lRTF, 2) + grassetto(QStringLiteral("VALORE DI MERCATO (OMV)"), lRTF) + AcapoTesto(lRTF, 2);
    const QString divisibilita = lLotto ? campo(*lotti, "GIUDIZIODIVISIBILITA") : QString();
    // An empty judgement is printed as "Non necessario", so the label is not left without an
    // answer.
    testo += QStringLiteral("Giudizio di divisibilità della quota: ")
        + (divisibilita.isEmpty() ? QStringLiteral("Non necessario") : TestoParagrafiRTF(divisibilita, lRTF));
    if (nOccupazione > 0)
        testo += AcapoTesto(lRTF, 1) + QStringLiteral("Riduzione del ") + cifra(numero("PERCRIDUZIONEOCCUPAZIONE"))
            + QStringLiteral("% per lo stato di occupazione: € ") + cifra(nOccupazione);
    testo += AcapoTesto(lRTF, 1) + QStringLiteral("Spese di regolarizzazione delle difformità: € ") + cifra(nOneri);
    // Costs and the reduction for occupation are both taken off: a value of 200000 with costs of
    // 5000 and a reduction of 10000 gives 185000.
    const double nMercato = nValore - nOneri - nOccupazione;
    testo += AcapoTesto(lRTF, 1)
        + QStringLiteral("Valore di mercato degli immobili del lotto nello stato di fatto e di diritto in cui si "
                         "trovano: € ")
        + cifra(nMercato);

    testo += AcapoTesto(lRTF, 2) + grassetto(QStringLiteral("VALORE DI VENDITA GIUDIZIARIA (FJV)"), lRTF)
        + AcapoTesto(lRTF, 2);
    // The percentage decides whether the line is shown. The amount is read from RIDUZIONEVALORE,
    // not worked out here, and it is subtracted below whether or not the line was printed.
    if (numero("PERCRIDUZIONEVALORE") > 0)
        testo += QStringLiteral("Riduzione del ") + cifra(numero("PERCRIDUZIONEVALORE"))
            + QStringLiteral("% del valore per immediatezza della vendita giudiziaria: € ")
            + cifra(numero("RIDUZIONEVALORE")) + AcapoTesto(lRTF, 1);
    testo += QStringLiteral("Oneri notarili e provvigioni mediatori a carico dell'acquirente: € ")
        + cifra(numero("ONERINOTARILI")) + AcapoTesto(lRTF, 1);
    testo += QStringLiteral("Spese di cancellazione delle trascrizioni ed iscrizioni a carico dell'acquirente: € ")
        + cifra(numero("CANCELLAZIONETRASCRIZIONI")) + AcapoTesto(lRTF, 1);
    // Continues from the market value: 185000 less a reduction of 27750, notary charges of 3000
    // and cancellations of 500 gives 153750.
    testo += QStringLiteral("Valore di vendita giudiziaria del lotto al netto dello stato di fatto e di diritto in "
                            "cui si trovano: € ")
        + cifra(nMercato - numero("RIDUZIONEVALORE") - numero("ONERINOTARILI") - numero("CANCELLAZIONETRASCRIZIONI"));
    // The minimum offer is also read from the lot's row; the 25% belongs to the fixed wording and
    // no calculation here applies it.
    if (lLotto && FlagOFalso(*lotti, "APPLICAOFFERTAMINIMA"))
        testo += AcapoTesto(lRTF, 1)
            + QStringLiteral("Valore dell'offerta minima (ai sensi dell'art 571 c.p.c.) ottenuto mediante "
                             "abbattimento del 25% del valore della vendita giudiziaria: € ")
            + cifra(numero("VALOREOFFERTAMINIMA"));
    return testo.replace(QChar(0x2019), u'\'');
}

// Looks the placeholder up by its exact name, case included, and runs the routine found on the
// tables this object holds. An unknown name gives a null string.
QString TestiLottoPratica::TestoLotto(const QString &cNome, qint64 nIDLotto, bool lRTF) const
{
    using Routine = QString (*)(const TabelleComposizione &, qint64, bool);
    // The routines share one signature so that they can sit in a table; a new placeholder needs a
    // function of this form and a line here.
    static const std::pair<const char *, Routine> routine[] = {
        {"$IDENTIFICAZIONE-BENI-LOTTO$", &TestoIdentificazioneBeniLotto},
        {"$RIEPILOGO-VALUTAZIONE-LOTTO$", &TestoRiepilogoValutazioneLotto},
        {"$STATO-POSSESSO-BENE$", &TestoStatoPossessoLotto},
        {"$FORMALITA-VINCOLI-ONERI-LOTTI$", &TestoFormalitaLotto},
        {"$SOPRALLUOGHI$", &TestoSopralluoghiLotto},
        {"$SPESE-LOTTI$", &TestoSpeseLotto},
        {"$ATTI-PROVENIENZA-LOTTI$", &TestoAttiProvenienzaLotto},
        {"$CERTIFICAZIONI-ALTRIDOC-LOTTI$", &TestoCertificazioniLotto},
        {"$SITUAZIONE-EDILIZIA-URBANISTICA-CONFORMITA$", &TestoConformitaLotto},
        {"$VALUTAZIONE-LOTTO$", &TestoValutazioneLotto},
    };
    for (const auto &[nome, r] : routine) {
        if (cNome == QLatin1String(nome))
            return r(m_tabelle, nIDLotto, lRTF);
    }
    return {};
}

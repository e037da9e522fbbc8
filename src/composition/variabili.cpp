/*
 * Turns the placeholders of a report text into the data of the document being composed. A lot
 * paragraph first receives its lot texts and loses its "~" markers, then goes through the same
 * passes as other text: agreement forms, then ordinary values, then a few RTF escapes. A value may
 * bring in further placeholders, so passes repeat until the text stands still or a limit is met.
 * The tables are shared by reference, and looking up an agreement key moves that table's cursor.
 * Front-page lines take a separate route of a single pass with their own names.
 */
#include "variabili.h"

#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "frasi.h"
#include "frasicomuni.h"
#include "platform/dataset/clientdataset.h"
#include "tabellecomposizione.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kConcordanza = QStringLiteral("#IMMOBILI$");
const QString kFraseSopralluogo
    = QStringLiteral("durante un sopralluogo, con accesso agli stessi, svolto in data $DATASOPRALLUOGO$");
const QString kEuroCentrato = QStringLiteral("\\pard\\qc\\'80 ");

// The numbers are positions in VariabiliOrdinarie(): passata hands over the list index and valore
// casts it back to this type. Keep both in the same order, or placeholders receive the value of
// another one.
enum Variabile {
    DATAEFIRMA,
    COMUNIIMMOBILI,
    INDIRIZZIIMMOBILI,
    NOMICOMMITTENTI,
    ELENCOCOMMITTENTI,
    ELENCOPROPRIETARI,
    TIPOLOGIASTIMA,
    METODOLOGIASTIMA,
    NOME_CONSULENTE,
    DATIBREVI_CONSULENTE,
    DATIESTESI_CONSULENTE,
    ILSOTTOSCRITTO_CONSULENTE,
    ILSOTTOSCRITTO_CONSULENTE_MINUSCOLO,
    ELENCOIMMOBILI,
    ELENCOALLEGATI,
    DATASOPRALLUOGO,
    DATASTAMPA,
    DATAINCARICO,
    IMPORTOSTIMATOTALE,
    IMPORTOSTIMATOTALEINLETTERE,
    COMUNE_CONSULENTE,
    TRIBUNALE,
    DATA_GIURAMENTO,
    DATI_CONSULENTE_VERBALE,
    CONSULENTE_DOCIDENTITA,
    QUESITOCTU,
    DATAGIURAMENTO,
    NOME_GIUDICEESECUTIVO,
    NUMPROCEDURA,
};

// The words that lead to a placeholder, left out with it when its value is empty, so that no sentence of the
// shipped templates is printed with a hole ("eseguito in data ;"). %1 stands for the placeholder; "\\par" and
// blanks may stand between a list's lead-in and its list paragraph; "à" is written as RTF writes it.
struct Attacco {
    Variabile variabile;
    // A regular expression that takes in the placeholder itself as %1, so lead-in and name go in
    // one replacement.
    const char *cPrima;
    // What stays in place of the match. The clients' list leaves a full stop, since its lead-in
    // starts at the comma.
    const char *cAlPosto;
};
// With no assignment date, "eseguito in data $DATAINCARICO$;" matches from the blank before "in"
// and becomes "eseguito;".
constexpr Attacco kAttacchi[] = {
    {DATASOPRALLUOGO, R"(\s+in data\s+%1)", ""},
    {DATAINCARICO, R"(\s+in data\s+%1)", ""},
    {DATAGIURAMENTO, R"(\s+in data\s+%1)", ""},
    {ELENCOCOMMITTENTI, R"(,\s*da:(?:\s|\\par\b)*%1)", "."},
    {ELENCOPROPRIETARI, R"(I beni risultano di propriet(?:à|\\'e0) di:(?:\s|\\par\b)*%1(?:\\par\b)?)", ""},
    {TRIBUNALE, R"(\s+presso il Tribunale di\s+%1)", ""},
    {NUMPROCEDURA, R"(,\s*nella procedura esecutiva immobiliare n\.\s*%1)", ""},
};

// The text without the lead-in of each occurrence of the placeholder, for a value that is empty.
QString SenzaAttacco(Variabile variabile, const QString &cNome, QString testo)
{
    for (const Attacco &a : kAttacchi) {
        if (a.variabile != variabile)
            continue;
        // The name is escaped because its "$" would otherwise be read as an end anchor and the
        // pattern would not match.
        const QRegularExpression prima(QString::fromUtf8(a.cPrima).arg(QRegularExpression::escape(cNome)));
        testo.replace(prima, QString::fromUtf8(a.cAlPosto));
    }
    return testo;
}

QDate data(const ClientDataSet &ds, const char *nome)
{
    const Field *field = ds.findField(QString::fromLatin1(nome));
    return field ? field->asDate() : QDate();
}

// A text that grows beyond this after a pass holds a value that names itself more than once.
qsizetype limiteLunghezza(const QString &testo)
{
    // Measured on the original text, so growth cannot raise its own limit. The fixed part leaves
    // room for long values in short templates: 1000 characters may grow to 4194304 + 16000 =
    // 4210304.
    return 4 * 1024 * 1024 + 16 * testo.size();
}

} // namespace

// passata calls this after the values and not before, because valore still looks for the raw
// "\'80" when it handles $IMPORTOSTIMATOTALE$.
QString ConvertiEscapeRTF(const QString &cTesto)
{
    QString testo = cTesto;
    testo.replace(QStringLiteral("\\'80"), QStringLiteral("€"));
    testo.replace(QStringLiteral("\\'85"), QStringLiteral("…"));
    testo.replace(QStringLiteral("\\tab"), QStringLiteral("  "));
    testo.replace(QStringLiteral("\\rquote "), QStringLiteral("'"));
    testo.replace(QStringLiteral("\\lquote "), QStringLiteral("'"));
    return testo;
}

// The order must follow enum Variabile. It also decides when nested names resolve: in plain text,
// a value holding a name further down the list is completed in the same pass, while one holding an
// earlier name waits for the next pass.
const QStringList &VariabiliOrdinarie()
{
    static const QStringList nomi = {
        QStringLiteral("$DATAEFIRMA$"),
        QStringLiteral("$COMUNIIMMOBILI$"),
        QStringLiteral("$INDIRIZZIIMMOBILI$"),
        QStringLiteral("$NOMICOMMITTENTI$"),
        QStringLiteral("$ELENCOCOMMITTENTI$"),
        QStringLiteral("$ELENCOPROPRIETARI$"),
        QStringLiteral("$TIPOLOGIASTIMA$"),
        QStringLiteral("$METODOLOGIASTIMA$"),
        QStringLiteral("$NOME-CONSULENTE$"),
        QStringLiteral("$DATIBREVI-CONSULENTE$"),
        QStringLiteral("$DATIESTESI-CONSULENTE$"),
        QStringLiteral("$ILSOTTOSCRITTO-CONSULENTE$"),
        QStringLiteral("$ILSOTTOSCRITTO-CONSULENTE-MINUSCOLO$"),
        QStringLiteral("$ELENCOIMMOBILI$"),
        QStringLiteral("$ELENCOALLEGATI$"),
        QStringLiteral("$DATASOPRALLUOGO$"),
        QStringLiteral("$DATASTAMPA$"),
        QStringLiteral("$DATAINCARICO$"),
        QStringLiteral("$IMPORTOSTIMATOTALE$"),
        QStringLiteral("$IMPORTOSTIMATOTALEINLETTERE$"),
        QStringLiteral("$COMUNE-CONSULENTE$"),
        QStringLiteral("$TRIBUNALE$"),
        QStringLiteral("$DATA-GIURAMENTO$"),
        QStringLiteral("$DATI-CONSULENTE-VERBALE$"),
        QStringLiteral("$CONSULENTE-DOCIDENTITA$"),
        QStringLiteral("$QUESITOCTU$"),
        QStringLiteral("$DATAGIURAMENTO$"),
        QStringLiteral("$NOME-GIUDICEESECUTIVO$"),
        // The court template names the procedure in its text too, as the front page does.
        QStringLiteral("$NUMPROCEDURA$"),
    };
    return nomi;
}

const QStringList &VariabiliLotto()
{
    static const QStringList nomi = {
        QStringLiteral("~$IDENTIFICAZIONE-BENI-LOTTO$"),
        QStringLiteral("~$RIEPILOGO-VALUTAZIONE-LOTTO$"),
        QStringLiteral("~$SOPRALLUOGHI$"),
        QStringLiteral("~$STATO-POSSESSO-BENE$"),
        QStringLiteral("~$FORMALITA-VINCOLI-ONERI-LOTTI$"),
        QStringLiteral("~$SITUAZIONE-EDILIZIA-URBANISTICA-CONFORMITA$"),
        QStringLiteral("~$CERTIFICAZIONI-ALTRIDOC-LOTTI$"),
        QStringLiteral("~$SPESE-LOTTI$"),
        QStringLiteral("~$ATTI-PROVENIENZA-LOTTI$"),
        QStringLiteral("~$VALUTAZIONE-LOTTO$"),
    };
    return nomi;
}

// Tables, agreement dataset and lot texts are not copied, so they must outlive this object.
// Without testiLotto a lot name only loses its marker: "~$SPESE-LOTTI$" comes out as
// "$SPESE-LOTTI$".
SostituzioneVariabili::SostituzioneVariabili(const TabelleComposizione &tabelle, ClientDataSet &coniugazioni,
    bool lDettaglioDocFoto, const TestiLotto *testiLotto)
    : m_tabelle(tabelle)
    , m_coniugazioni(coniugazioni)
    , m_lDettaglioDocFoto(lDettaglioDocFoto)
    , m_testiLotto(testiLotto)
{
}

// The end is recognised by a pass that changes nothing, so one plain value takes two passes: "n.
// $NUMPROCEDURA$" becomes "n. 12/2020" in the first, and the second finds nothing to change.
QString SostituzioneVariabili::SostituisciVariabili(const QString &cTesto, bool lRTF) const
{
    QString testo = cTesto;
    for (int n = 0; n < kMassimoPassate; ++n) {
        const QString nuovo = passata(testo, lRTF);
        if (nuovo == testo)
            return nuovo;
        // This can end the loop before the last pass: a value that names itself several times
        // multiplies its copies at each pass.
        const bool troppoLungo = nuovo.size() > limiteLunghezza(cTesto);
        testo = nuovo;
        if (troppoLungo)
            break;
    }
    // A value that names itself (or a chain that comes back) never settles: show where it is.
    for (const QString &nome : VariabiliOrdinarie())
        testo.replace(nome, QString::fromLatin1(kErroreVariabile));
    return testo;
}

// The order of the steps matters. Lot names are found by their "~", so the markers go only
// afterwards; the ordinary passes come last, so that placeholders inside a lot text are filled in
// too.
QString SostituzioneVariabili::SostituisciVariabiliLotto(qint64 nIDLotto, const QString &cTesto, bool lRTF) const
{
    QString testo = cTesto;
    if (m_testiLotto) {
        for (const QString &nome : VariabiliLotto()) {
            if (testo.contains(nome)) {
                const QString valore = m_testiLotto->TestoLotto(nome.mid(1), nIDLotto, lRTF);
                testo.replace(nome, lRTF ? RTFDaTestoMarcato(valore) : valore);
            }
        }
    }
    // The marker of a lot paragraph is not printed ("\~" of RTF is a non-breaking space, not the marker).
    for (qsizetype i = testo.indexOf(u'~'); i >= 0; i = testo.indexOf(u'~', i)) {
        // After a removal i stays, because the next character has moved into its place, so "~~"
        // goes whole. In RTF "a\~b~c" becomes "a\~bc": the first is stepped over, the second
        // removed.
        if (lRTF && i > 0 && testo.at(i - 1) == u'\\')
            ++i;
        else
            testo.remove(i, 1);
    }
    testo = ConvertiEscapeRTF(testo);
    return testo.isEmpty() ? testo : SostituisciVariabili(testo, lRTF);
}

// Replaces the key with its form from the agreement table, singular for zero or one property and
// plural from two on. A leading "^" asks for a capital and is not part of the key:
// "$^ubicato#IMMOBILI$" looks up "ubicato", and a form "ubicato" is printed as "Ubicato".
QString SostituzioneVariabili::concordanze(QString testo) const
{
    const bool lSingolare = m_tabelle.ClientDataSetIMMOBILI.recordCount() < 2;
    // Every round takes at least one "$" out of the text (forms holding "$" are refused), so the loop ends.
    for (qsizetype posizione = testo.indexOf(kConcordanza); posizione >= 0; posizione = testo.indexOf(kConcordanza)) {
        // The nearest "$" before the tail opens the placeholder. Position 0 is handled apart
        // because lastIndexOf reads -1 as the last character and could find a "$" after the tail.
        const qsizetype dollaro = posizione > 0 ? testo.lastIndexOf(u'$', posizione - 1) : -1;
        if (dollaro < 0) {
            testo.replace(posizione, kConcordanza.size(), QString::fromLatin1(kErroreVariabile));
            continue;
        }
        const QString chiave = testo.mid(dollaro + 1, posizione - dollaro - 1);
        const bool lMaiuscola = chiave.startsWith(u'^');
        QString forma = QString::fromLatin1(kErroreVariabile);
        // A closed table or an unknown key leaves the error word set above. An empty form is
        // accepted and simply removes the placeholder.
        if (m_coniugazioni.isActive()
            && m_coniugazioni.locate(QStringLiteral("CHIAVE"), {lMaiuscola ? chiave.mid(1) : chiave})) {
            forma
                = m_coniugazioni
                      .fieldByName(lSingolare ? QStringLiteral("SINGOLAREMASCHILE") : QStringLiteral("PLURALEMASCHILE"))
                      .asString();
            if (forma.contains(u'$'))
                forma = QString::fromLatin1(kErroreVariabile);
            else if (lMaiuscola && !forma.isEmpty())
                forma = MaiuscoloAccentato(forma.left(1)) + forma.mid(1);
        }
        // Equal placeholders are replaced together, so a key repeated in the text is looked up
        // once.
        testo.replace(u'$' + chiave + kConcordanza, forma);
    }
    return testo;
}

QString SostituzioneVariabili::passata(const QString &cTesto, bool lRTF) const
{
    // Agreement forms come before the values, so one that arrives inside a value waits for the
    // next pass.
    QString testo = concordanze(cTesto);
    const QStringList &nomi = VariabiliOrdinarie();
    for (int i = 0; i < nomi.size(); ++i) {
        if (testo.contains(nomi.at(i)))
            testo = valore(i, testo, lRTF);
    }
    return ConvertiEscapeRTF(testo);
}

// The text with every occurrence of placeholder nVariabile replaced by its value.
QString SostituzioneVariabili::valore(int nVariabile, const QString &cTesto, bool lRTF) const
{
    const TabelleComposizione &t = m_tabelle;
    const ClientDataSet &dati = t.ClientDataSetDATI;
    const ClientDataSet &stampa = t.ClientDataSetIMPOSTAZIONISTAMPA;
    const QString &nome = VariabiliOrdinarie().at(nVariabile);
    QString testo = cTesto;
    QString v;
    // A case prepares v, and the steps after the switch put it in the text. Two cases also edit
    // the wording around the placeholder.
    switch (Variabile(nVariabile)) {
    case DATAEFIRMA:
        break;
    case COMUNIIMMOBILI:
        v = ElencoUbicazioniImmobili(t, false, 0, false, false);
        break;
    case INDIRIZZIIMMOBILI:
        v = ElencoUbicazioniImmobili(t, true, 0, false, true);
        break;
    case NOMICOMMITTENTI:
        v = NomiSoggetti(t, true, true, false);
        break;
    case ELENCOCOMMITTENTI:
        v = ElencoSoggetti(t, lRTF, false, true);
        break;
    case ELENCOPROPRIETARI:
        v = ElencoSoggetti(t, lRTF, false, false);
        break;
    case TIPOLOGIASTIMA: {
        static const char *const tipi[]
            = {"giudizio di stima", "perizia di stima sommaria", "perizia di stima analitica"};
        static const char *const giurate[]
            = {"giudizio di stima giurato", "perizia di stima sommaria giurata", "perizia di stima analitica giurata"};
        const int tipo = dati.fieldByName(QStringLiteral("TIPOSTIMA")).asInteger();
        // Types 1 to 3 index arrays that start at 0: type 2 with GIURATA set gives "perizia di
        // stima sommaria giurata". Another number leaves v empty.
        if (tipo >= 1 && tipo <= 3)
            v = QString::fromLatin1(FlagOFalso(dati, "GIURATA") ? giurate[tipo - 1] : tipi[tipo - 1]);
        break;
    }
    case METODOLOGIASTIMA: {
        // The separator ends with a blank, so that the text after it is not read as part of a control word.
        const QString separatore = lRTF ? CodiceRTF(QStringLiteral("\\par\\par ")) : kCrLf + kCrLf;
        v = TestoOVuoto(dati, "METODOLOGIASTIMA");
        // Puts the separator only between parts, so an empty METODOLOGIASTIMA does not leave blank
        // paragraphs at the start.
        const auto aggiungi = [&](const QString &parte) {
            if (!v.isEmpty())
                v += separatore;
            v += parte;
        };
        if (FlagOFalso(dati, "CONFORMEUNI11612"))
            aggiungi(TestoOVuoto(dati, "CONFORMEUNI11612DESC"));
        if (FlagOFalso(dati, "DIVIETOTRATTAMENTODATI")) {
            aggiungi(QStringLiteral("È vietata la pubblicazione completa o parziale nonchè l'utilizzazione ")
                + QStringLiteral("del rapporto per finalità diverse da quelle per cui è stato redatto."));
        }
        break;
    }
    case NOME_CONSULENTE:
        v = TestoProfessionista(t, false, false, true);
        break;
    case DATIBREVI_CONSULENTE:
        v = TestoProfessionista(t, false, true, false);
        break;
    case DATIESTESI_CONSULENTE:
        v = TestoProfessionista(t, false, false, false);
        break;
    case ILSOTTOSCRITTO_CONSULENTE:
        // Only the exact value "MASCHILE" gives the masculine; an empty or different one gives the
        // feminine.
        v = TestoOVuoto(t.ClientDataSetPROFESSIONISTA, "SESSO") == QLatin1String("MASCHILE")
            ? QStringLiteral("Il sottoscritto")
            : QStringLiteral("La sottoscritta");
        break;
    case ILSOTTOSCRITTO_CONSULENTE_MINUSCOLO:
        v = TestoOVuoto(t.ClientDataSetPROFESSIONISTA, "SESSO") == QLatin1String("MASCHILE")
            ? QStringLiteral("il sottoscritto")
            : QStringLiteral("la sottoscritta");
        break;
    case ELENCOIMMOBILI:
        v = ElencoImmobili(t, lRTF);
        break;
    case ELENCOALLEGATI:
        v = ElencoAllegati(t, lRTF, !m_lDettaglioDocFoto);
        break;
    case DATASOPRALLUOGO: {
        int nDate = 0;
        v = DateSopralluoghi(t, nDate);
        if (nDate > 1) {
            // With two or more dates the whole singular phrase, placeholder included, gives way to
            // a plural one with the count in words. This must precede the common replacement at
            // the end, which would consume the name by which the phrase is recognised.
            testo.replace(kFraseSopralluogo,
                QStringLiteral("durante ") + NumeroInLettere(nDate, false, false)
                    + QStringLiteral(" sopralluoghi, con accesso agli stessi, svolti in data ") + v);
        }
        break;
    }
    case DATASTAMPA:
        v = TestoDataStampa(t);
        break;
    case DATAINCARICO:
        v = TestoDataIncarico(t);
        break;
    case IMPORTOSTIMATOTALE:
        // With several lots the amount is asked for in another form and the first centred euro
        // prefix is taken out of the text. That prefix can be found only while its "\'80" is still
        // an escape, before ConvertiEscapeRTF has run.
        if (t.ClientDataSetLOTTI.recordCount() > 1) {
            if (const qsizetype euro = testo.indexOf(kEuroCentrato); euro >= 0)
                testo.remove(euro, kEuroCentrato.size());
            v = TestoImportoStimaTotale(t, lRTF, false, true);
        } else {
            v = TestoImportoStimaTotale(t, lRTF, false, false);
        }
        break;
    case IMPORTOSTIMATOTALEINLETTERE:
        v = TestoImportoStimaTotale(t, lRTF, true, false);
        break;
    case COMUNE_CONSULENTE:
        v = TestoLuogoFirma(t);
        break;
    case TRIBUNALE:
        // The print settings' court; without one, the court typed on the general data.
        v = TestoOVuoto(stampa, "TRIBUNALE");
        if (v.trimmed().isEmpty())
            v = TestoOVuoto(dati, "TRIBUNALE");
        break;
    case DATA_GIURAMENTO: {
        const QDate giuramento = data(stampa, "DATAGIURAMENTO");
        // Without a date, underscores leave room to fill in the year, day and month. The value is
        // then not blank, so the lead-in step after the switch does not apply.
        if (DataSuccessivaAZero(giuramento)) {
            v = QStringLiteral("L'anno %1 (%2), addì %3 (%4) del mese di %5")
                    .arg(giuramento.year())
                    .arg(NumeroInLettere(giuramento.year(), false, false))
                    .arg(giuramento.day())
                    .arg(NumeroInLettere(giuramento.day(), false, false), NomeMese(giuramento.month()));
        } else {
            v = QStringLiteral("L'anno %1 ( %2 ), addì %3 ( %4 ) del mese di %5 ")
                    .arg(QString(6, u'_'), QString(25, u'_'), QString(5, u'_'), QString(18, u'_'), QString(18, u'_'));
        }
        break;
    }
    case DATI_CONSULENTE_VERBALE:
        v = TestoProfessionista(t, false, true, true);
        break;
    case CONSULENTE_DOCIDENTITA: {
        const ClientDataSet &p = t.ClientDataSetPROFESSIONISTA;
        v = TestoOVuoto(p, "TIPODOC") + QStringLiteral(" n. ") + TestoOVuoto(p, "NUMDOC")
            + QStringLiteral(" rilasciata da ") + TestoOVuoto(p, "AUTDOC") + QStringLiteral(" in data ")
            + DataEstesa(data(p, "DATADOC"));
        break;
    }
    case QUESITOCTU:
        v = TestoQuesitoCTU(t, lRTF);
        break;
    case DATAGIURAMENTO: {
        const QDate giuramento = data(stampa, "DATAGIURAMENTO");
        // Unlike $DATA-GIURAMENTO$, a missing date gives an empty value here, and the " in data"
        // before it goes too.
        v = DataSuccessivaAZero(giuramento) ? DataEstesa(giuramento) : QString();
        break;
    }
    case NOME_GIUDICEESECUTIVO:
        v = TestoGiudiceEsecutivo(t, lRTF);
        break;
    case NUMPROCEDURA:
        v = TestoOVuoto(t.ClientDataSetDATI, "NUMEROANNOPROCEDURA");
        break;
    }
    // A value of blanks counts as empty. Lead-ins must be cut before the final replacement, since
    // their patterns need the name still in the text.
    if (v.trimmed().isEmpty())
        testo = SenzaAttacco(Variabile(nVariabile), nome, testo);
    // The value's own text cannot act as RTF: only the routines' codes stay codes.
    return testo.replace(nome, lRTF ? RTFDaTestoMarcato(v) : v);
}

// Names are tried in the order of the calls, so a value may hold a name handled later, while one
// already passed would stay as written. $TRIBUNALE$ reads the general data alone here, whereas
// valore looks at the print settings first.
QString SostituisciVariabiliTitolo(const TabelleComposizione &t, const QString &cTesto, bool lAllegati)
{
    const ClientDataSet &dati = t.ClientDataSetDATI;
    QString testo = cTesto;
    const auto sostituisci = [&](const char *nome, const auto &calcola) {
        const QString variabile = QString::fromLatin1(nome);
        if (testo.contains(variabile))
            testo.replace(variabile, calcola());
    };
    sostituisci("$TIPOSTIMA$", [&] {
        const QString titolo = TestoOVuoto(t.ClientDataSetIMPOSTAZIONISTAMPA, "TITOLOSTAMPA");
        if (!lAllegati)
            return FlagOFalso(dati, "GIURATA") ? titolo + QStringLiteral(" GIURATA") : titolo;
        if (titolo == QLatin1String("PERIZIA DI STIMA SOMMARIA")
            || titolo == QLatin1String("PERIZIA DI STIMA ANALITICA"))
            return QStringLiteral("ALLEGATI ALLA PERIZIA DI STIMA");
        // The masculine title needs "AL"; the titles left after this get "ALLA", so "RELAZIONE"
        // gives "ALLEGATI ALLA RELAZIONE".
        if (titolo == QLatin1String("GIUDIZIO DI STIMA"))
            return QStringLiteral("ALLEGATI AL GIUDIZIO DI STIMA");
        return QStringLiteral("ALLEGATI ALLA ") + titolo;
    });
    sostituisci("$COMMITTENTI$",
        [&] { return ContaSoggetti(t, true) <= 1 ? QStringLiteral("Committente") : QStringLiteral("Committenti"); });
    sostituisci("$NOMICOMMITTENTI$", [&] { return NomiSoggetti(t, true, true, true); });
    sostituisci("$IMMOBILEUBICATO$", [&] {
        return t.ClientDataSetIMMOBILI.recordCount() == 1 ? QStringLiteral("dell'immobile ubicato")
                                                          : QStringLiteral("degli immobili ubicati");
    });
    sostituisci("$TESTOACAPO$", [&] { return kCrLf; });
    sostituisci("$COMUNIIMMOBILI$", [&] { return ElencoUbicazioniImmobili(t, false, 0, true, false); });
    sostituisci("$TRIBUNALE$", [&] { return TestoOVuoto(dati, "TRIBUNALE"); });
    sostituisci("$NUMPROCEDURA$", [&] { return TestoOVuoto(dati, "NUMEROANNOPROCEDURA"); });
    sostituisci("$PROMOSSO-DEBITORE$", [&] { return TestoPartiProcedura(t, true, true, false); });
    sostituisci("$GIUDICE-CUSTODE$", [&] { return TestoPartiProcedura(t, true, false, false); });
    sostituisci("$SOGGETTI-ESECUZIONE$", [&] { return TestoSoggettiEsecuzione(t, true, false); });
    return testo;
}

// Closing and dropping the indexes first lets the same dataset be loaded again. Until this has run
// on an inactive dataset, concordanze turns its keys into the error word.
void ApriConiugazioni(ClientDataSet &coniugazioni, const QString &cSystemPath)
{
    coniugazioni.close();
    coniugazioni.clearIndexes();
    coniugazioni.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("CONIUGAZIONI.CDS")));
    // CHIAVE leads the index because concordanze searches by it; IDUNICO tells rows with equal
    // keys apart.
    coniugazioni.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("CHIAVE;IDUNICO"), IndexOption::Primary);
    coniugazioni.setIndexName(QStringLiteral("PrimaryIndex"));
}

std::vector<VoceMenuVariabili> VociMenuVariabili(const QString &cSystemPath, const QString &cTipo)
{
    ClientDataSet variabili;
    variabili.loadFromFile(QDir(cSystemPath).filePath(QStringLiteral("VARIABILI.CDS")));
    variabili.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("ORDINE;IDUNICO"), IndexOption::Primary);
    variabili.setIndexName(QStringLiteral("PrimaryIndex"));
    std::vector<VoceMenuVariabili> voci;
    for (variabili.first(); !variabili.eof(); variabili.next()) {
        const QString tipo = TestoOVuoto(variabili, "TIPO");
        // Rows of type "11" go to every caller; the rest must equal cTipo as text, leading zeros
        // included.
        if (tipo != QLatin1String("11") && tipo != cTipo)
            continue;
        voci.push_back({FlagOFalso(variabili, "SEPARATOR"), TestoOVuoto(variabili, "NOME"),
            TestoOVuoto(variabili, "DESCRIZIONE")});
    }
    return voci;
}

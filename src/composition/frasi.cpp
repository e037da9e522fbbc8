/*
 * Composes the Italian phrases of a report (people, professional, places, properties, attachments,
 * dates, values) as plain text or with RTF codes passed through CodiceRTF. Some functions describe
 * the row on which a dataset of TabelleComposizione already stands, so the caller positions it
 * first. Others walk such a dataset under PosizioneGuard, which puts the row back, or load a
 * private copy of an archive table with CaricaTabellaArchivio and leave the shared cursors alone.
 * Small helpers return optional fragments that carry their own leading comma and are empty when
 * the data is missing, so a sentence grows by plain appending.
 */
#include "frasi.h"

#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "frasicomuni.h"
#include "oscuradati.h"
#include "platform/core/clock.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/hourglass.h"
#include "store/archivisistema.h"
#include "store/tablelayout.h"
#include "tabellecomposizione.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <memory>

namespace {

// Line break of the plain-text output, and also the exact pair that TestoParagrafiRTF looks for
// when it turns stored text into RTF paragraphs.
const QString kCrLf = QStringLiteral("\r\n");

// Any value other than MASCHILE, an empty one included, selects the feminine wording.
bool maschile(const ClientDataSet &ds)
{
    return TestoOVuoto(ds, "SESSO") == QLatin1String("MASCHILE");
}

// The match is exact: every other value, an empty one included, sends TestoSoggetto down its
// company branch.
bool personaFisica(const ClientDataSet &ds)
{
    return TestoOVuoto(ds, "NATURA") == QLatin1String("PERSONA FISICA");
}

// In RTF the space after the opening code ends the code word and is not printed, so the text that
// follows cannot be read as part of it.
QString grassetto(const QString &testo, bool lRTF)
{
    return lRTF ? CodiceRTF(QStringLiteral("\\b ")) + testo + CodiceRTF(QStringLiteral("\\b0")) : testo;
}

// Town as the sentences write it: without its bracketed part, with initial capitals.
QString comune(const QString &testo)
{
    return MaiuscoleIniziali(PulisciTitolo(testo));
}

// An unset date gives an empty string, so callers test the text and drop the whole phrase around
// it.
QString dataEstesaValida(const QDate &data)
{
    return DataSuccessivaAZero(data) ? DataEstesa(data) : QString();
}

// ", " + street + " n. " + number, each part only when present.
QString indirizzo(const QString &via, const QString &civico)
{
    QString frase;
    if (!via.isEmpty()) {
        frase += QStringLiteral(", ") + via;
        // The number is nested under the street: without a street it is left out, since a number
        // alone would locate nothing.
        if (!civico.isEmpty())
            frase += QStringLiteral(" n. ") + civico;
    }
    return frase;
}

// The phrase for a marital status code, in the gender asked for. An unknown code gives an empty
// string, so the sentence simply goes on without a status.
QString statoCivile(const QString &codice, bool lMaschile)
{
    struct Voce {
        const char *codice;
        const char *maschile;
        const char *femminile;
    };
    // The codes must match the stored SCIVILE values to the letter; each one carries a masculine
    // and a feminine phrase with its own leading comma.
    static const Voce voci[] = {
        {"CONIUGATO/A COMUNIONE BENI", ", coniugato in regime di comunione dei beni",
            ", coniugata in regime di comunione dei beni"},
        {"CONIUGATO/A SEPARAZIONE BENI", ", coniugato in regime di separazione dei beni",
            ", coniugata in regime di separazione dei beni"},
        {"VEDOVO/A", ", vedovo", ", vedova"},
        {"DIVORZIATO/A", ", divorziato", ", divorziata"},
        {"SEPARATO/A LEGALMENTE", ", separato legalmente dal proprio coniuge",
            ", separata legalmente dal proprio coniuge"},
        {"CELIBE/NUBILE", ", celibe", ", nubile"},
    };
    for (const Voce &v : voci) {
        if (codice == QLatin1String(v.codice))
            return QString::fromUtf8(lMaschile ? v.maschile : v.femminile);
    }
    return {};
}

// Only the relative pronoun changes with the gender, because the phrase follows directly on the
// person it refers to.
QString fotocopia(bool lMaschile)
{
    return lMaschile
        ? QStringLiteral(", del quale si allega fotocopia semplice di un documento identificativo in corso di validità")
        : QStringLiteral(", della quale si allega fotocopia semplice di un documento identificativo in corso di "
                         "validità");
}

// Birth and residence of a person; lEsteroSenzaProvincia leaves the province "EE" out (the professional).
QString nascitaResidenza(const ClientDataSet &ds, bool lEsteroSenzaProvincia)
{
    const bool lMaschile = maschile(ds);
    QString frase;
    const QString luogo = TestoOVuoto(ds, "LDINAS");
    if (!luogo.isEmpty()) {
        const QString provincia = TestoOVuoto(ds, "PDINAS");
        // Province EE changes the preposition from "a" to "in". With LDINAS "Francia" a man gives
        // ", nato in Francia (EE)", or ", nato in Francia" when lEsteroSenzaProvincia is set.
        const bool estero = provincia == QLatin1String("EE");
        frase += lMaschile ? QStringLiteral(", nato ") : QStringLiteral(", nata ");
        frase += (estero ? QStringLiteral("in ") : QStringLiteral("a ")) + comune(luogo);
        if (!provincia.isEmpty() && !(estero && lEsteroSenzaProvincia))
            frase += QStringLiteral(" (") + provincia + u')';
        // The birth date hangs on the birth town: with no LDINAS it is not written at all.
        // findField is used with a null test because the table may lack the column.
        const Field *nascita = ds.findField(QStringLiteral("DDINAS"));
        if (nascita) {
            const QString data = dataEstesaValida(nascita->asDate());
            if (!data.isEmpty())
                frase += QStringLiteral(" il giorno ") + data;
        }
    }
    // Residence is independent of birth, so either part can appear without the other. The street
    // comes last and depends on the town being present.
    const QString residenza = TestoOVuoto(ds, "LDIRES");
    if (!residenza.isEmpty()) {
        const QString provincia = TestoOVuoto(ds, "PDIRES");
        frase += QStringLiteral(", residente in ") + comune(residenza);
        if (!provincia.isEmpty() && !(provincia == QLatin1String("EE") && lEsteroSenzaProvincia))
            frase += QStringLiteral(" (") + provincia + u')';
        frase += indirizzo(TestoOVuoto(ds, "IDIRES"), TestoOVuoto(ds, "NCIVICODIRES"));
    }
    return frase;
}

// The location's hamlet part.
QString frazione(const QString &testo)
{
    if (testo.isEmpty())
        return {};
    if (testo.contains(QLatin1String("frazione")) || testo.contains(QLatin1String("fraz.")))
        return QStringLiteral(", ") + testo;
    return QStringLiteral(", frazione ") + testo;
}

// Floor, staircase and unit number of the current property, each independent of the others, so any
// combination of the three reads correctly.
QString dettaglioUnita(const ClientDataSet &immobili)
{
    QString frase;
    if (const QString piano = TestoOVuoto(immobili, "PIANO"); !piano.isEmpty())
        frase += QStringLiteral(", piano ") + piano;
    if (const QString scala = TestoOVuoto(immobili, "SCALA"); !scala.isEmpty())
        frase += QStringLiteral(", scala ") + scala;
    if (const QString interno = TestoOVuoto(immobili, "INTERNO"); !interno.isEmpty())
        frase += QStringLiteral(", int. ") + interno;
    return frase;
}

// The trim removes the separating space when one of the two parts is empty, as for a company
// without NOME.
QString nomeCompleto(const ClientDataSet &ds)
{
    return (TestoOVuoto(ds, "COGNOME-RAGSOC") + u' ' + TestoOVuoto(ds, "NOME")).trimmed();
}

// The flag on the row decides whether the rounded or the exact total counts. Both the lot totals
// and the grand total go through here, so they apply the same choice to a given property.
double valoreStimato(const ClientDataSet &immobili)
{
    return immobili.fieldByName(QStringLiteral("VALORESTIMATOROUNDED")).asBoolean()
        ? immobili.fieldByName(QStringLiteral("VALORESTIMATOTOTROUND")).asFloat()
        : immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")).asFloat();
}

} // namespace

// 30 December 1899 is day zero of the serial date scale, so it counts as "no date" although QDate
// holds it as valid. The comparison is strict: 31 December 1899 is the first date accepted.
bool DataSuccessivaAZero(const QDate &data)
{
    return data.isValid() && data > QDate(1899, 12, 30);
}

// A missing column, a null value and a day-zero date all end in the same empty string, so the
// caller needs one test.
QString DataEstesaCampo(const ClientDataSet &ds, const char *campo)
{
    const Field *f = ds.findField(QString::fromLatin1(campo));
    if (!f || f->isNull())
        return {};
    const QDate d = f->asDate();
    return DataSuccessivaAZero(d) ? DataEstesa(d) : QString();
}

// Needs both the print flag and a code. With code "3.2" it gives " (allegato 3.2)"; the leading
// space lets the caller append it straight to a phrase.
QString RiferimentoAllegato(const ClientDataSet &ds)
{
    const QString codice = TestoOVuoto(ds, "CODICEALLEGATO");
    return FlagOFalso(ds, "STAMPAALLEGATI") && !codice.isEmpty() ? QStringLiteral(" (allegato ") + codice + u')'
                                                                 : QString();
}

// Returns a separate dataset owned by the caller, read from the file in the archive folder.
// Moving, filtering or ranging it leaves the shared datasets untouched, and changes they hold in
// memory but not yet in the file are not seen here. Load errors are not caught.
std::unique_ptr<ClientDataSet> CaricaTabellaArchivio(
    const TabelleComposizione &t, const QString &cFile, const QString &cIndice)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->loadFromFile(QDir(t.cArchivioPath).filePath(cFile));
    // Callers that use setRange or findKey must pass an index whose first column is the key they
    // search. An empty cIndice adds no index, which is enough for locate or a full walk.
    if (!cIndice.isEmpty()) {
        ds->addIndex(QStringLiteral("PrimaryIndex"), cIndice);
        ds->setIndexName(QStringLiteral("PrimaryIndex"));
    }
    ds->first();
    return ds;
}

// Controls are disabled before the bookmark is taken, so bound views do not follow the walk that
// comes next. Hold one guard for the whole time the cursor is being moved.
PosizioneGuard::PosizioneGuard(ClientDataSet &dataSet)
    : m_dataSet(dataSet)
{
    m_dataSet.disableControls();
    // A closed or empty dataset has no row to mark; the bookmark then stays null and the
    // destructor skips the return.
    if (m_dataSet.isActive() && !m_dataSet.isEmpty())
        m_posizione = m_dataSet.bookmark();
}

PosizioneGuard::~PosizioneGuard()
{
    // The dataset may have been closed while the guard was alive, so its state is tested again
    // before going back.
    if (!m_posizione.isNull() && m_dataSet.isActive())
        m_dataSet.gotoBookmark(m_posizione);
    // Runs on every path to balance the constructor's disableControls, and after the row is
    // restored, so the views wake up on the original row.
    m_dataSet.enableControls();
}

// Joins names as Italian prose: A, B, C gives "A, B e C" and A, B gives "A e B". One item comes
// back unchanged and an empty list gives an empty string.
QString UnisciElenco(const QStringList &aVoci)
{
    QString testo;
    for (qsizetype i = 0; i < aVoci.size(); ++i) {
        if (i > 0)
            testo += i == aVoci.size() - 1 ? QStringLiteral(" e ") : QStringLiteral(", ");
        testo += aVoci.at(i);
    }
    return testo;
}

// Splits a 16-character code into groups of 3, 3, 5 and 5: "ABCDEF12G34H567I" becomes "ABC DEF
// 12G34 H567I". Any other length is returned as it is, which covers the shorter numeric codes.
QString CodiceFiscaleRaggruppato(const QString &cCodice)
{
    if (cCodice.size() != 16)
        return cCodice;
    return cCodice.mid(0, 3) + u' ' + cCodice.mid(3, 3) + u' ' + cCodice.mid(6, 5) + u' ' + cCodice.mid(11, 5);
}

// Returns n line breaks for the chosen format; with n zero or negative the loop does not run and
// the result is empty.
QString AcapoTesto(bool lRTF, int n)
{
    QStringList interruzioni;
    for (int i = 0; i < n; ++i)
        interruzioni << (lRTF ? CodiceRTF(QStringLiteral("\\par ")) : kCrLf);
    return interruzioni.join(lRTF ? QStringLiteral(" ") : QString());
}

// The replacement works in place, so it is made on a copy of the constant argument.
QString TestoParagrafiRTF(const QString &cTesto, bool lRTF)
{
    return lRTF ? QString(cTesto).replace(kCrLf, CodiceRTF(QStringLiteral("\\par "))) : cTesto;
}

// Describes the subject on which SOGGETTI stands, without moving it. A natural person is finished
// in the first branch, which returns; what follows it is for companies and other bodies.
QString TestoSoggetto(const TabelleComposizione &t, bool lRTF, bool lStatoCivile, bool lFotocopia, bool lDocumento)
{
    const ClientDataSet &s = t.ClientDataSetSOGGETTI;
    const bool lMaschile = maschile(s);
    const auto campo = [&](const char *nome) { return TestoOVuoto(s, nome); };
    QString frase;
    if (personaFisica(s)) {
        // Masking comes before the bold codes are added, so OscuraDati receives the bare name and
        // not RTF.
        const QString nome = OscuraDati(campo("COGNOME-RAGSOC") + u' ' + campo("NOME"), false);
        frase = lRTF ? grassetto(nome, true) : nome.trimmed();
        frase += nascitaResidenza(s, false);
        // The code is grouped before it is masked, because the grouping depends on the length of
        // the original value.
        if (!campo("CODFIS").isEmpty())
            frase += QStringLiteral(", codice fiscale ") + OscuraDati(CodiceFiscaleRaggruppato(campo("CODFIS")), false);
        if (lStatoCivile && !campo("SCIVILE").isEmpty())
            frase += statoCivile(campo("SCIVILE"), lMaschile);
        // The photocopy phrase and the document details exclude each other, and the photocopy wins
        // when both are asked for. The details need both a type and a number.
        if (lFotocopia) {
            frase += fotocopia(lMaschile);
        } else if (lDocumento && !campo("TIPODOC").isEmpty() && !campo("NUMDOC").isEmpty()) {
            // The lowercase type is printed and also decides the gender of the participle:
            // "passaporto" takes "rilasciato da", the other types take "rilasciata da".
            const QString tipo = campo("TIPODOC").toLower();
            frase += QStringLiteral(", ") + tipo + QStringLiteral(" n. ") + OscuraDati(campo("NUMDOC"), false);
            // Authority and date share one clause, so if either is missing the clause is dropped
            // whole.
            if (!campo("AUTDOC").isEmpty() && !campo("DATADOC").isEmpty()) {
                frase += tipo == QLatin1String("passaporto") ? QStringLiteral(" rilasciato da ")
                                                             : QStringLiteral(" rilasciata da ");
                frase += campo("AUTDOC") + QStringLiteral(" in data ") + campo("DATADOC");
            }
        }
        if (!campo("LEGALI").isEmpty())
            frase += QStringLiteral(", in qualità di ") + OscuraDati(campo("LEGALI"), false);
        return frase;
    }

    // For a company the name is COGNOME-RAGSOC alone, and the registered office takes the place of
    // birth and residence.
    frase = grassetto(OscuraDati(campo("COGNOME-RAGSOC"), false), lRTF);
    if (!campo("LSEDELEG").isEmpty()) {
        frase += QStringLiteral(", con sede legale in ") + comune(campo("LSEDELEG"));
        frase += TraParentesi(campo("PSEDELEG"));
        frase += indirizzo(campo("ISEDELEG"), campo("NCIVICOSEDELEG"));
    }
    // The business register numbers complete the court clause, so REGIMP and REA are printed only
    // when TRIBUNALE is filled in.
    if (!campo("TRIBUNALE").isEmpty()) {
        frase += QStringLiteral(", iscritta presso il Tribunale di ") + campo("TRIBUNALE");
        if (!campo("REGIMP").isEmpty())
            frase += QStringLiteral(", Reg. Imp. ") + campo("REGIMP");
        if (!campo("REA").isEmpty())
            frase += QStringLiteral(", R.E.A. n. ") + campo("REA");
    }
    if (!campo("CODFIS").isEmpty())
        frase += QStringLiteral(", codice fiscale ") + OscuraDati(campo("CODFIS"), false);
    if (!campo("PIVA").isEmpty())
        frase += QStringLiteral(", partita IVA ") + OscuraDati(campo("PIVA"), false);
    // Here the photocopy concerns the representative, not the company, so lFotocopia has no effect
    // when LEGALI is empty.
    if (!campo("LEGALI").isEmpty()) {
        frase += QStringLiteral(", rappresentata da ") + OscuraDati(campo("LEGALI"), false);
        if (lFotocopia)
            frase += fotocopia(true);
    }
    return frase;
}

// Three lengths of the same sentence: lSoloNome stops after title and name and prevails over
// lBreve; lBreve leaves out birth, residence and tax codes but keeps studio, register and
// insurance; with both false everything is written. None of these fields goes through OscuraDati.
QString TestoProfessionista(const TabelleComposizione &t, bool lRTF, bool lBreve, bool lSoloNome)
{
    const ClientDataSet &p = t.ClientDataSetPROFESSIONISTA;
    const auto campo = [&](const char *nome) { return TestoOVuoto(p, nome); };
    const bool lMaschile = maschile(p);
    QString frase = grassetto(
        (campo("TITOLOPROFESSIONALE") + u' ' + campo("NOME") + u' ' + campo("COGNOME-RAGSOC")).trimmed(), lRTF);
    if (!lBreve && !lSoloNome) {
        // Passing true omits the "(EE)" of a foreign town, unlike the subjects, where it is
        // printed.
        frase += nascitaResidenza(p, true);
        if (!campo("CODFIS").isEmpty())
            frase += QStringLiteral(", codice fiscale ") + CodiceFiscaleRaggruppato(campo("CODFIS"));
        if (!campo("PIVA").isEmpty())
            frase += QStringLiteral(", partita IVA ") + campo("PIVA");
    }
    if (lSoloNome)
        return frase;
    if (!campo("LSEDELEG").isEmpty()) {
        frase += QStringLiteral(", con studio in ") + comune(campo("LSEDELEG"));
        frase += TraParentesi(campo("PSEDELEG"));
        frase += indirizzo(campo("ISEDELEG"), campo("NCIVICOSEDELEG"));
    }
    // The insurance clause is nested in the register clause, so a policy is mentioned only for a
    // professional with ALBO filled in.
    if (!campo("ALBO").isEmpty()) {
        frase += lMaschile ? QStringLiteral(", iscritto") : QStringLiteral(", iscritta");
        // The preposition follows the title: "Agente Immobiliare" takes "nella", any other title
        // takes the elided "all'", so the ALBO text has to fit the one chosen.
        frase += campo("TITOLOPROFESSIONALE") == QLatin1String("Agente Immobiliare")
            ? QStringLiteral(" nella ") + campo("ALBO")
            : QStringLiteral(" all'") + campo("ALBO");
        frase += QStringLiteral(" al n. ") + campo("NUMEROALBO");
        if (!campo("ASSICURAZIONEPRESSO").isEmpty()) {
            frase += lMaschile ? QStringLiteral(", assicurato") : QStringLiteral(", assicurata");
            frase += QStringLiteral(" con la compagnia ") + campo("ASSICURAZIONEPRESSO")
                + QStringLiteral(", polizza n. ") + campo("ASSICURAZIONENUMERO")
                + QStringLiteral(", con scadenza in data ") + campo("ASSICURAZIONEDATA");
        }
    }
    return frase;
}

// Names the first subject with execution role 1, the judge, and gives an empty string when there
// is none. The name is not masked.
QString TestoGiudiceEsecutivo(const TabelleComposizione &t, bool lRTF)
{
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    if (!s.locate(QStringLiteral("TIPOSOGGETTOESECUZIONE"), {1}))
        return {};
    const QString nome = TestoOVuoto(s, "NOME") + u' ' + TestoOVuoto(s, "COGNOME-RAGSOC");
    return lRTF
        ? CodiceRTF(QStringLiteral("\\b ")) + QStringLiteral("Dott. ") + nome + CodiceRTF(QStringLiteral(" \\b0"))
        : QStringLiteral("Dott. ") + nome;
}

QString ElencoSoggetti(const TabelleComposizione &t, bool lRTF, bool lDocumento, bool lSoloCommittenti)
{
    HourglassGuard clessidra;
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    PosizioneGuard posizione(s);
    QStringList descrizioni;
    // TestoSoggetto reads this same dataset through t, so advancing s is what moves it on to the
    // next subject.
    for (s.first(); !s.eof(); s.next()) {
        if (!lSoloCommittenti || s.fieldByName(QStringLiteral("COMMITTENTE")).asBoolean())
            descrizioni << TestoSoggetto(t, lRTF, true, false, lDocumento);
    }
    QString testo;
    for (qsizetype i = 0; i < descrizioni.size(); ++i) {
        // The phrases are collected first because the ending depends on how many are still to
        // come. With three subjects the first ends in ";", the second in " e" and the last in ".".
        const qsizetype resto = descrizioni.size() - 1 - i;
        const QString fine = resto == 0 ? QStringLiteral(".") : resto == 1 ? QStringLiteral(" e") : QStringLiteral(";");
        // In RTF each item opens by resetting the paragraph format, so it does not inherit indents
        // or alignment from the text before it.
        testo += lRTF ? CodiceRTF(QStringLiteral("\\pard ")) + QStringLiteral("- ") + descrizioni.at(i) + fine
                + CodiceRTF(QStringLiteral("\\par"))
                      : QStringLiteral("- ") + descrizioni.at(i) + fine + kCrLf;
    }
    return testo;
}

// The subjects' names as one list, such as "Sig. A, Sig.ra B e C". The courtesy title and the
// change of capitals apply to natural persons; a company keeps its name as stored, apart from
// masking.
QString NomiSoggetti(const TabelleComposizione &t, bool lMaiuscole, bool lSoloCommittenti, bool lTitolo)
{
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    PosizioneGuard posizione(s);
    QStringList nomi;
    for (s.first(); !s.eof(); s.next()) {
        if (lSoloCommittenti && !s.fieldByName(QStringLiteral("COMMITTENTE")).asBoolean())
            continue;
        const bool fisica = personaFisica(s);
        QString voce;
        if (lTitolo && fisica)
            voce = maschile(s) ? QStringLiteral("Sig. ") : QStringLiteral("Sig.ra ");
        voce += OscuraDati(nomeCompleto(s), false);
        nomi << (lMaiuscole && fisica ? MaiuscoleInizialiNome(voce) : voce);
    }
    return UnisciElenco(nomi);
}

int ContaSoggetti(const TabelleComposizione &t, bool lSoloCommittenti)
{
    HourglassGuard clessidra;
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    // Without the filter the record count answers directly and the cursor stays still; counting
    // the committenti takes a walk, hence the guard further down.
    if (!lSoloCommittenti)
        return s.recordCount();
    PosizioneGuard posizione(s);
    int n = 0;
    for (s.first(); !s.eof(); s.next())
        n += s.fieldByName(QStringLiteral("COMMITTENTE")).asBoolean() ? 1 : 0;
    return n;
}

QString TestoQuesitoCTU(const TabelleComposizione &t, bool lRTF)
{
    const QString quesito = TestoOVuoto(t.ClientDataSetDATI, "QUESITOCTU");
    // The plain form starts with a space to follow the words before it; the RTF form has none and
    // gets paragraph codes in place of the line breaks.
    return lRTF ? TestoParagrafiRTF(quesito, true) : u' ' + quesito;
}

QString ElencoUbicazioniImmobili(
    const TabelleComposizione &t, bool lIndirizzo, qint64 nIdImmobile, bool lSoloComune, bool lDettaglio)
{
    ClientDataSet &im = t.ClientDataSetIMMOBILI;
    // Builds the location of the current row. The flag is a parameter because the single-property
    // path passes false whatever lSoloComune says.
    const auto ubicazione = [&](bool lSoloComuneQui) {
        const QString citta = MaiuscoleInizialiNome(PulisciTitolo(TestoOVuoto(im, "COMUNE")));
        const QString provincia = TraParentesi(TestoOVuoto(im, "PROVINCIA"));
        // A property without its town names no town: the list leaves it out.
        if (citta.isEmpty() && (lSoloComuneQui || !lIndirizzo))
            return QString();
        if (lSoloComuneQui)
            return citta + provincia;
        if (!lIndirizzo)
            return QStringLiteral("Comune di ") + citta + provincia;
        QString frase = citta + provincia + frazione(TestoOVuoto(im, "FRAZIONE"))
            + indirizzo(TestoOVuoto(im, "INDIRIZZO"), TestoOVuoto(im, "NCIVICO"));
        if (lDettaglio)
            frase += dettaglioUnita(im);
        return frase;
    };
    // A positive id means the property on which IMMOBILI already stands: the id is not searched
    // for, so the caller must position the dataset first.
    if (nIdImmobile > 0)
        return im.isEmpty() ? QString() : ubicazione(false);

    QStringList luoghi;
    // Keys are lowercase, so places that differ only in capitals count once; the list keeps the
    // first spelling met, in dataset order.
    QSet<QString> visti;
    {
        PosizioneGuard posizione(im);
        for (im.first(); !im.eof(); im.next()) {
            const QString luogo = ubicazione(lSoloComune);
            if (!luogo.trimmed().isEmpty() && !visti.contains(luogo.toLower())) {
                visti.insert(luogo.toLower());
                luoghi << luogo;
            }
        }
    }
    const QString elenco = UnisciElenco(luoghi);
    if (!lSoloComune || luoghi.isEmpty())
        return elenco;
    // The choice of singular or plural counts distinct towns, not properties: two properties in
    // the same town give "in Comune di".
    return (luoghi.size() == 1 ? QStringLiteral("in Comune di ") : QStringLiteral("nei Comuni di ")) + elenco;
}

// Lists the properties in the order of aImmobiliOrdinati, numbered within each lot. It works on
// its own copies of both tables, because it searches one and sets ranges on the other.
QString ElencoImmobili(const TabelleComposizione &t, bool lRTF)
{
    auto catastali = CaricaTabellaArchivio(t, QString::fromLatin1(layoutOf(DocTable::DATICATASTALI).fileName),
        QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    auto immobili = CaricaTabellaArchivio(t, QString::fromLatin1(layoutOf(DocTable::IMMOBILI).fileName), QString());

    QString testo;
    qint64 nLottoPrecedente = 0;
    int numero = 0;
    for (const QString &id : t.aImmobiliOrdinati) {
        // An id in the ordered list with no row in the table is passed over without using up a
        // number.
        if (!immobili->locate(QStringLiteral("IDUNICO"), {id.toLongLong()}))
            continue;
        const ClientDataSet &im = *immobili;
        if (!testo.isEmpty())
            testo += lRTF ? CodiceRTF(QStringLiteral("\\par \\par ")) : kCrLf + kCrLf;
        const qint64 nLotto = im.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt();
        // Numbering restarts whenever the lot changes: lots 5, 5, 7 give 1, 2, 1. A first property
        // with lot id 0 equals the initial value, so it takes the other branch, where numero goes
        // from 0 to 1 and the list still starts at 1.
        if (nLotto != nLottoPrecedente) {
            const QString lotto = DescrizioneLotto(t, nLotto);
            // DescrizioneLotto is empty when the report has fewer than two lots, so the heading is
            // left out while the numbering goes on as usual.
            if (!lotto.isEmpty()) {
                testo += lRTF
                    ? CodiceRTF(QStringLiteral(" \\ul ")) + lotto + CodiceRTF(QStringLiteral(" \\ul0\\par \\par "))
                    : u' ' + lotto + kCrLf + kCrLf;
            }
            numero = 1;
            nLottoPrecedente = nLotto;
        } else {
            ++numero;
        }
        const QString n = QString::number(numero);
        testo += n + QStringLiteral(") Immobile sito in Comune di ") + comune(TestoOVuoto(im, "COMUNE"))
            + TraParentesi(TestoOVuoto(im, "PROVINCIA")) + frazione(MaiuscoleIniziali(TestoOVuoto(im, "FRAZIONE")))
            + indirizzo(TestoOVuoto(im, "INDIRIZZO"), TestoOVuoto(im, "NCIVICO")) + dettaglioUnita(im);

        // The range covers the first index column, IDIMMOBILE, so the loop below sees only this
        // property's rows, already in their ORDINE.
        catastali->setRange({id.toLongLong()}, {id.toLongLong()});
        // The cadastral rows, when the property has any.
        QString catasto;
        QString foglioPrecedente;
        bool primo = true;
        for (catastali->first(); !catastali->eof(); catastali->next()) {
            const QString foglio = TestoOVuoto(*catastali, "FOGLIO");
            // The sheet is repeated only when it changes. Rows 12/100, 12/101 and 13/5 give
            // "foglio 12, particella 100, particella 101, foglio 13, particella 5". The primo test
            // makes the first row write its sheet even when that is empty and equals the initial
            // foglioPrecedente.
            if (primo || foglio != foglioPrecedente)
                catasto += (primo ? QString() : QStringLiteral(", ")) + QStringLiteral("foglio ") + foglio;
            primo = false;
            foglioPrecedente = foglio;
            catasto += QStringLiteral(", particella ") + TestoOVuoto(*catastali, "MAPPALE");
            if (const QString sub = TestoOVuoto(*catastali, "SUB"); !sub.isEmpty())
                catasto += QStringLiteral(" sub. ") + sub;
            if (const QString graffati = TestoOVuoto(*catastali, "GRAFFATITESTO"); !graffati.isEmpty())
                catasto += QStringLiteral(", ") + graffati;
        }
        if (!catasto.isEmpty())
            testo += QStringLiteral(", censito al ") + catasto;
        const QString schede = QStringLiteral("Scheda immobile n. ") + n + QStringLiteral(" e ")
            + QStringLiteral("Scheda di valutazione n. ") + n;
        testo += lRTF ? QStringLiteral(" (vedasi ") + CodiceRTF(QStringLiteral("\\i ")) + schede
                + CodiceRTF(QStringLiteral("\\i0")) + QStringLiteral(");")
                      : QStringLiteral(" (vedasi ") + schede + QStringLiteral(");");
    }
    // Each property ends in a semicolon, and here the last one becomes a full stop. The test also
    // keeps back() from being called on an empty text.
    if (testo.endsWith(u';'))
        testo.back() = u'.';
    return testo;
}

// One line per attachment, in chapter and paragraph order. With lRaggruppaFoto the rows of type
// $DOC$ shrink to a single line, placed where the first of them occurs and showing its chapter
// without a paragraph.
QString ElencoAllegati(const TabelleComposizione &t, bool lRTF, bool lRaggruppaFoto)
{
    auto allegati
        = CaricaTabellaArchivio(t, QString::fromLatin1(FileAllegati), QStringLiteral("CAPITOLO;PARAGRAFO;IDUNICO"));
    QStringList righe;
    bool fotoScritte = false;
    for (allegati->first(); !allegati->eof(); allegati->next()) {
        const QString capitolo = TestoOVuoto(*allegati, "CAPITOLO");
        if (lRaggruppaFoto && TestoOVuoto(*allegati, "TIPO") == QLatin1String("$DOC$")) {
            if (!fotoScritte) {
                righe << (lRTF ? CodiceRTF(QStringLiteral("\\b ")) + capitolo + QStringLiteral(". ")
                            + CodiceRTF(QStringLiteral("\\b0 ")) + QStringLiteral("- Documentazione fotografica")
                               : capitolo + QStringLiteral(". - Documentazione fotografica"));
            }
            // Set once the heading is written, so later photo rows are skipped while other
            // attachments are still listed.
            fotoScritte = true;
            continue;
        }
        const QString numero = capitolo + u'.' + TestoOVuoto(*allegati, "PARAGRAFO");
        const QString descrizione = TestoOVuoto(*allegati, "DESCRIZIONE");
        righe << (lRTF ? CodiceRTF(QStringLiteral("\\b ")) + numero + CodiceRTF(QStringLiteral(" \\b0 "))
                    + QStringLiteral("- ") + descrizione
                       : numero + QStringLiteral(" - ") + descrizione);
    }
    return righe.join(lRTF ? CodiceRTF(QStringLiteral("\\par ")) : kCrLf);
}

// Returns the distinct inspection dates as prose and their number in nDate, which is 0 when there
// is none. The order is that of the index, property by property, and not the calendar.
QString DateSopralluoghi(const TabelleComposizione &t, int &nDate)
{
    auto sopralluoghi = CaricaTabellaArchivio(
        t, QString::fromLatin1(layoutOf(DocTable::SOPRALLUOGHI).fileName), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    QStringList date;
    QSet<QString> viste;
    for (sopralluoghi->first(); !sopralluoghi->eof(); sopralluoghi->next()) {
        const QString data = dataEstesaValida(sopralluoghi->fieldByName(QStringLiteral("DATA")).asDate());
        // Several properties are often visited on one day; the set keeps that day from being
        // listed and counted again.
        if (!data.isEmpty() && !viste.contains(data.toLower())) {
            viste.insert(data.toLower());
            date << data;
        }
    }
    nDate = int(date.size());
    return UnisciElenco(date);
}

QString TestoDataIncarico(const TabelleComposizione &t)
{
    return dataEstesaValida(t.ClientDataSetDATI.fieldByName(QStringLiteral("DATAINCARICO")).asDate());
}

QString TestoDataStampa(const TabelleComposizione &t)
{
    // Without a print date set, today's date is taken from Clock, so the result follows whatever
    // clock is installed there.
    const QDate data = t.ClientDataSetIMPOSTAZIONISTAMPA.fieldByName(QStringLiteral("DATASTAMPA")).asDate();
    return DataEstesa(DataSuccessivaAZero(data) ? data : Clock::current().today());
}

// Tries the professional's studio town, then the town of residence, then the letterhead. The
// cleaning by comune comes at the end, so it applies to whichever source answered.
QString TestoLuogoFirma(const TabelleComposizione &t)
{
    QString luogo = TestoOVuoto(t.ClientDataSetPROFESSIONISTA, "LSEDELEG");
    if (luogo.trimmed().isEmpty())
        luogo = TestoOVuoto(t.ClientDataSetPROFESSIONISTA, "LDIRES");
    // A consultant with neither town: the studio's town of the letterhead, so that no date stands alone.
    if (luogo.trimmed().isEmpty())
        luogo = SedeStudioIntestazione(t.cSystemPath);
    return comune(luogo);
}

// Always two entries, street with number and postal code with town, even when their fields are
// empty, so callers can rely on the positions.
QStringList IndirizzoIntestazione(const ClientDataSet &intestazione)
{
    const auto c = [&](const char *nome) { return TestoOVuoto(intestazione, nome); };
    return {UnisciNonVuoti({c("ISEDELEG"), c("NCIVICOSEDELEG")}, QStringLiteral(", ")),
        UnisciNonVuoti(
            {c("CAPSEDELEG"), PulisciTitolo(c("LSEDELEG")) + TraParentesi(c("PSEDELEG"))}, QStringLiteral(" - "))};
}

QString TestoLuogoEData(const TabelleComposizione &t)
{
    return UnisciNonVuoti({TestoLuogoFirma(t), TestoDataStampa(t)}, QStringLiteral(", "));
}

// An empty path, a missing file, a table without rows and a load failure all give an empty string:
// the town is a last resort and its absence must not stop the report.
QString SedeStudioIntestazione(const QString &cSystemPath)
{
    if (cSystemPath.isEmpty())
        return {};
    const QString cFile = QDir(cSystemPath).filePath(fINTESTAZIONE);
    if (!QFileInfo(cFile).isFile())
        return {};
    try {
        ClientDataSet intestazione;
        intestazione.loadFromFile(cFile);
        intestazione.first();
        return intestazione.isEmpty() ? QString() : TestoOVuoto(intestazione, "LSEDELEG");
    } catch (const ValtorError &) {
        return {}; // an unreadable letterhead names no town
    }
}

// Adds up the values and the regularisation costs of one lot. Both outputs are reset first, so
// earlier contents are lost. The costs are kept apart and not deducted: values 100000 and 50000
// with costs 2000 and 500 give 150000 and 2500.
void TotaliLotto(const TabelleComposizione &t, qint64 nIdLotto, double &nValore, double &nOneri)
{
    nValore = 0;
    nOneri = 0;
    auto immobili = CaricaTabellaArchivio(
        t, QString::fromLatin1(layoutOf(DocTable::IMMOBILI).fileName), QStringLiteral("IDUNICO"));
    // The filter hides the properties of other lots, so findKey in the loop fails on their ids and
    // they are skipped.
    immobili->setFilter(QStringLiteral("IDLOTTO=%1").arg(nIdLotto));
    immobili->setFiltered(true);
    auto oneri = CaricaTabellaArchivio(t, QString::fromLatin1(layoutOf(DocTable::ONERIREGOLARIZZAZIONE).fileName),
        QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    for (const QString &id : t.aImmobiliOrdinati) {
        if (!immobili->findKey({id.toLongLong()}))
            continue;
        nValore += valoreStimato(*immobili);
        // Limits the costs to the property just found; the range relies on IDIMMOBILE being the
        // first column of the index.
        oneri->setRange({id.toLongLong()}, {id.toLongLong()});
        for (oneri->first(); !oneri->eof(); oneri->next())
            nOneri += oneri->fieldByName(QStringLiteral("COSTO")).asFloat();
    }
}

// The total in words prevails over lPerLotto and comes without any breakdown. The grand total is
// summed over the whole IMMOBILI table and not from the lot figures.
QString TestoImportoStimaTotale(const TabelleComposizione &t, bool lRTF, bool lInLettere, bool lPerLotto)
{
    double totale = 0;
    {
        auto immobili = CaricaTabellaArchivio(t, QString::fromLatin1(layoutOf(DocTable::IMMOBILI).fileName), QString());
        for (immobili->first(); !immobili->eof(); immobili->next())
            totale += valoreStimato(*immobili);
    }
    if (lInLettere)
        return ImportoInLettere(totale);
    if (!lPerLotto)
        return FormattaNumero(totale, 2);

    auto lotti = CaricaTabellaArchivio(
        t, QString::fromLatin1(layoutOf(DocTable::LOTTI).fileName), QStringLiteral("ORDINE;IDUNICO"));
    QString testo;
    for (lotti->first(); !lotti->eof(); lotti->next()) {
        double valore = 0;
        double oneri = 0;
        // TotaliLotto returns both sums, but the line for the lot prints the value alone.
        TotaliLotto(t, lotti->fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), valore, oneri);
        if (!testo.isEmpty())
            testo += AcapoTesto(lRTF, 1);
        testo += QStringLiteral("- per il ") + TestoOVuoto(*lotti, "DESCRIZIONE") + QStringLiteral(" € ")
            + FormattaNumero(valore, 2);
    }
    // The blank line separates the lots from the total; with no lots the text is just the closing
    // sentence.
    if (!testo.isEmpty())
        testo += AcapoTesto(lRTF, 2);
    return testo + QStringLiteral("per un valore totale pari a: € ") + FormattaNumero(totale, 2);
}

namespace {

// Members of the subjects of one execution role, each through the given form.
QStringList membriEsecuzione(ClientDataSet &s, int nTipo, bool lMaiuscole, bool lDott, bool lOscura)
{
    QStringList membri;
    // This walk leaves the cursor past the last row, so the callers hold a PosizioneGuard around
    // it.
    for (s.first(); !s.eof(); s.next()) {
        if (s.fieldByName(QStringLiteral("TIPOSOGGETTOESECUZIONE")).asInteger() != nTipo)
            continue;
        const QString nome = nomeCompleto(s);
        // The mask is applied to the name before the title is added, so "Dott. " stays readable in
        // front of a masked name.
        QString membro = (lDott ? QStringLiteral("Dott. ") : QString()) + (lOscura ? OscuraDati(nome, false) : nome);
        if (lMaiuscole && personaFisica(s))
            membro = MaiuscoleInizialiNome(membro);
        membri << membro;
    }
    return membri;
}

} // namespace

// The flag picks the pair of roles: true gives promoter (2) and debtor (3), false gives judge (1)
// and custodian (4). Either group may be missing, and the break between them is written only when
// both have members.
QString TestoPartiProcedura(const TabelleComposizione &t, bool lMaiuscole, bool lPromotoreDebitore, bool lRTF)
{
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    PosizioneGuard posizione(s);
    // The title belongs to the judge and the custodian, so it is the opposite of the flag that
    // selects the parties.
    const bool lDott = !lPromotoreDebitore;
    // The judge is a public officer: never masked.
    const QStringList primi = membriEsecuzione(s, lPromotoreDebitore ? 2 : 1, lMaiuscole, lDott, lPromotoreDebitore);
    const QStringList secondi = membriEsecuzione(s, lPromotoreDebitore ? 3 : 4, lMaiuscole, lDott, true);
    QString testo;
    if (!primi.isEmpty())
        testo = (lPromotoreDebitore ? QStringLiteral("Promotore ") : QStringLiteral("Giudice ")) + UnisciElenco(primi);
    if (!secondi.isEmpty()) {
        if (!primi.isEmpty())
            testo += lRTF ? CodiceRTF(QStringLiteral("\\par ")) : kCrLf;
        testo += (lPromotoreDebitore ? QStringLiteral(" ") : QStringLiteral("Custode ")) + UnisciElenco(secondi);
    }
    return testo;
}

QString TestoSoggettiEsecuzione(const TabelleComposizione &t, bool lMaiuscole, bool lRTF)
{
    struct Gruppo {
        int nTipo;
        const char *etichetta;
    };
    // The order of this table is the order of printing, independent of the role numbers.
    static const Gruppo gruppi[] = {{2, "Promotore: "}, {3, "Debitore: "}, {1, "Giudice: "}, {4, "Custode: "}};
    ClientDataSet &s = t.ClientDataSetSOGGETTI;
    PosizioneGuard posizione(s);
    QString testo;
    for (const Gruppo &g : gruppi) {
        // The break is added before the members are looked up, so the text always has four breaks,
        // and a role with nobody leaves an empty line.
        testo += lRTF ? CodiceRTF(QStringLiteral("\\par ")) : kCrLf;
        // Judge and custodian get the "Dott." title; the debtor is the one role masked in this
        // list.
        const QStringList membri = membriEsecuzione(s, g.nTipo, lMaiuscole, g.nTipo == 1 || g.nTipo == 4, g.nTipo == 3);
        if (!membri.isEmpty())
            testo += QString::fromLatin1(g.etichetta) + UnisciElenco(membri);
    }
    return testo;
}

// A lot's description, empty when the id is unknown or the report has fewer than two lots, since a
// single lot needs no heading. Each call reads the table from its file again.
QString DescrizioneLotto(const TabelleComposizione &t, qint64 nIdLotto)
{
    auto lotti = CaricaTabellaArchivio(t, QString::fromLatin1(layoutOf(DocTable::LOTTI).fileName), QString());
    if (lotti->recordCount() < 2 || !lotti->locate(QStringLiteral("IDUNICO"), {nIdLotto}))
        return {};
    return TestoOVuoto(*lotti, "DESCRIZIONE");
}

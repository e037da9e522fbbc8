/*
 * Composes a base text: an RTF model whose $...$ placeholders give way to values read from an open
 * document, the studio's letterhead and the print date. The dialog collects the date and the
 * ticked subjects into a ContestoTestoBase. ComponiTestoBaseRTF then reads the model,
 * SostituisciVariabiliTestoBase finds the placeholders, ValoreVariabileTestoBase supplies their
 * values, and the result is saved in the working folder. Many values come from the row a dataset
 * is standing on, so moving the subjects' or properties' cursor changes the text. A model without
 * the RTF extension goes to CompilaDelegaPlanimetrie instead.
 */
#include "composition/testibase.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "common/testi.h"
#include "common/testirtf.h"
#include "composition/frasi.h"
#include "composition/modulipdf.h"
#include "composition/tabellecomposizione.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/scopeguard.h"
#include "platform/ui/valtorapplication.h"
#include "store/documentopratica.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The placeholders searched for, in replacement order: a value that contains a later token of this
// list gets it replaced too, an earlier one stays as text. A new token needs both an entry here
// and a branch in ValoreVariabileTestoBase, which otherwise gives the token back unchanged. The
// closing $ keeps "$DATI-CATASTALI$" from matching inside "$DATI-CATASTALI-CT$".
const QStringList &variabili()
{
    static const QStringList v {"$ILSOTTOSCRITTOPROFESSIONISTA$", "$DATI-PROFESSIONISTA$", "$DATI-SOGGETTO$",
        "$COMUNE-IMMOBILE$", "$INDIRIZZO-IMMOBILE$", "$DATI-CATASTALI$", "$INTESTA-IMMOBILE$", "$LUOGOSTUDIO$",
        "$LUOGOSTAMPA$", "$DATASTAMPA$", "$INTESTAZIONE-RAGIONESOCIALE$", "$INTESTAZIONE-SEDE$",
        "$INTESTAZIONE-PROVINCIA$", "$INTESTAZIONE-CAP$", "$INTESTAZIONE-INDIRIZZO$", "$INTESTAZIONE-NCIVICO$",
        "$INTESTAZIONE-CODICEFISCALE$", "$INTESTAZIONE-PARTITAIVA$", "$INTESTAZIONE-TELEFONO$", "$INTESTAZIONE-FAX$",
        "$INTESTAZIONE-EMAIL$", "$INTESTAZIONE-PEC$", "$INTESTAZIONE-SITOWEB$", "$INTESTAZIONE-TITOLARE-PRIVACY$",
        "$ILSOTTOSCRITTO$", "$DATI-CATASTALI-CT$", "$DIRETTO-INTERESSATO$", "$IMMOBILE-I$", "$DETTAGLIO-IMMOBILE$",
        "$FINALITA-VALUTAZIONE$", "$DATA-VALOREMERCATO$", "$DATI-POLIZZA$", "$SITUAZIONE-URBANISTICA$"};
    return v;
}

// Models recognised by file name, without folder and with upper and lower case as written here.
// Renaming one on disk changes how it is composed: the first is repeated per subject, the other
// two change the subjects' list and the form of the subject's data.
const QString cInformativa = QStringLiteral("Informativa relativa al trattamento dei dati personali.rtf");
const QString cDelegaAtti = QStringLiteral("Delega per l'accesso agli atti urbanistici.rtf");
const QString cIncarico = QStringLiteral("Incarico professionale.rtf");

// Trimmed, so a field holding just blanks counts as empty in the isEmpty tests that decide whether
// a phrase is printed.
QString testo(const ClientDataSet &ds, const char *campo)
{
    return TestoOVuoto(ds, campo).trimmed();
}

// A field that is missing, null or not of type ftDate gives an invalid QDate; callers test isValid
// before writing the date out.
QDate data(const ClientDataSet &ds, const char *campo)
{
    const Field *f = ds.findField(QString::fromLatin1(campo));
    return f && !f->isNull() && f->dataType() == ftDate ? f->asDate() : QDate();
}

QString luogo(const QString &cTesto)
{
    return MaiuscoleIniziali(PulisciTitolo(cTesto));
}

// Reads the current row. Both conditions are required, so a row that is not a PERSONA FISICA takes
// the masculine wording whatever its SESSO says.
bool donna(const ClientDataSet &s)
{
    return testo(s, "NATURA") == u"PERSONA FISICA" && testo(s, "SESSO") == u"FEMMINILE";
}

// The property the document's dataset is standing on; the placeholders about a single property all
// start from it.
qint64 idImmobile(DocumentoPratica &d)
{
    return d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

// The rows of a per-property table that belong to the focused property, in table order.
template <typename Riga> void perRighe(ClientDataSet &tabella, qint64 nId, Riga riga)
{
    // The walk runs on a clone, so the dataset passed in is not itself moved through its rows.
    ClientDataSet c;
    c.cloneCursor(tabella);
    for (c.first(); !c.eof(); c.next()) {
        if (c.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() == nId)
            riga(c);
    }
}

// One line for each CF row of the focused property, with "\r\n" between lines and none at the end,
// for instance "- foglio 12, particella 345, sub. 6, cat. A/3". Sheet and parcel are written even
// when empty; the other parts need a value.
QString datiCatastaliCF(DocumentoPratica &d)
{
    QString out;
    bool lPrimo = true;
    perRighe(d.ClientDataSetDATICATASTALI, idImmobile(d), [&](ClientDataSet &c) {
        if (testo(c, "CATASTO") != u"CF")
            return;
        if (!lPrimo)
            out += QStringLiteral("\r\n");
        // Cleared after the CATASTO test, so CT rows that come first do not leave an empty line at
        // the top.
        lPrimo = false;
        out += QStringLiteral("- foglio ") + testo(c, "FOGLIO") + QStringLiteral(", particella ") + testo(c, "MAPPALE");
        // Listed in print order. The comma belongs to the prefix, so a part left out leaves no
        // stray separator behind.
        const QList<std::pair<const char *, const char *>> parti {
            {"SUB", ", sub. "}, {"CATEGORIA", ", cat. "}, {"CLASSE", ", classe "}, {"CONSISTENZA", ", consistenza "}};
        for (const auto &[campo, prefisso] : parti) {
            if (!testo(c, campo).isEmpty())
                out += QString::fromUtf8(prefisso) + testo(c, campo);
        }
        // An income of zero is left out together with its words.
        const double rendita = c.fieldByName(QStringLiteral("RENDITA")).asFloat();
        if (rendita > 0)
            out += QStringLiteral(", rendita € ") + FormattaNumero(rendita, 2);
        if (!testo(c, "GRAFFATITESTO").isEmpty())
            out += QStringLiteral(", ") + testo(c, "GRAFFATITESTO");
    });
    return out;
}

// The CT rows of the same table, in a different wording and without income or GRAFFATITESTO. The
// line break can depend on out being empty because a row contributes its fixed words at least.
QString datiCatastaliCT(DocumentoPratica &d)
{
    QString out;
    perRighe(d.ClientDataSetDATICATASTALI, idImmobile(d), [&](ClientDataSet &c) {
        if (testo(c, "CATASTO") != u"CT")
            return;
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QStringLiteral("foglio di mappa numero ") + testo(c, "FOGLIO") + QStringLiteral(", particella ")
            + testo(c, "MAPPALE");
        const QList<std::pair<const char *, const char *>> parti {
            {"SUB", ", sub. "}, {"SEZIONE", ", sezione "}, {"CONSISTENZA", ", consistenza "}};
        for (const auto &[campo, prefisso] : parti) {
            if (!testo(c, campo).isEmpty())
                out += QString::fromUtf8(prefisso) + testo(c, campo);
        }
    });
    return out;
}

// Lists the document's properties, not just the focused one, numbered from 1 in dataset order with
// an empty line between them. The walk uses a clone, so the focused property stays what it was for
// the other placeholders.
QString dettaglioImmobili(DocumentoPratica &d)
{
    QStringList voci;
    ClientDataSet immobili;
    immobili.cloneCursor(d.ClientDataSetIMMOBILI);
    int n = 0;
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        QString v = QString::number(++n) + QStringLiteral(") Immobile sito in Comune di ")
            + luogo(testo(immobili, "COMUNE")) + TraParentesi(testo(immobili, "PROVINCIA"));
        const QString frazione = testo(immobili, "FRAZIONE");
        if (!frazione.isEmpty()) {
            // Avoids saying the word twice: "Borgo" is introduced by ", frazione ", while
            // "Frazione Borgo" or "fraz. Borgo" gets just the comma.
            const bool lDetta = frazione.contains(QStringLiteral("frazione"), Qt::CaseInsensitive)
                || frazione.contains(QStringLiteral("fraz."), Qt::CaseInsensitive);
            v += (lDetta ? QStringLiteral(", ") : QStringLiteral(", frazione ")) + MaiuscoleIniziali(frazione);
        }
        if (!testo(immobili, "INDIRIZZO").isEmpty()) {
            v += QStringLiteral(", ") + testo(immobili, "INDIRIZZO");
            // The house number is printed inside the address test: without an address it would
            // stand alone.
            if (!testo(immobili, "NCIVICO").isEmpty())
                v += QStringLiteral(" n. ") + testo(immobili, "NCIVICO");
        }
        const QList<std::pair<const char *, const char *>> parti {
            {"PIANO", ", piano "}, {"SCALA", ", scala "}, {"INTERNO", ", int. "}};
        for (const auto &[campo, prefisso] : parti) {
            if (!testo(immobili, campo).isEmpty())
                v += QString::fromUtf8(prefisso) + testo(immobili, campo);
        }
        QString catasto;
        QString foglio;
        bool lPrimo = true;
        // CF and CT rows are both taken here, unlike in the two cadastral placeholders.
        perRighe(d.ClientDataSetDATICATASTALI, immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(),
            [&](ClientDataSet &c) {
                // The sheet is repeated when it differs from the previous row's. Rows 12/34, 12/35
                // and 13/7 give "foglio 12, particella 34, particella 35, foglio 13, particella
                // 7". lPrimo is needed for a first row with an empty sheet, which would equal the
                // initial foglio.
                if (lPrimo || testo(c, "FOGLIO") != foglio) {
                    catasto
                        += (lPrimo ? QString() : QStringLiteral(", ")) + QStringLiteral("foglio ") + testo(c, "FOGLIO");
                    foglio = testo(c, "FOGLIO");
                }
                lPrimo = false;
                catasto += QStringLiteral(", particella ") + testo(c, "MAPPALE");
                if (!testo(c, "SUB").isEmpty())
                    catasto += QStringLiteral(" sub. ") + testo(c, "SUB");
                if (!testo(c, "GRAFFATITESTO").isEmpty())
                    catasto += QStringLiteral(", ") + testo(c, "GRAFFATITESTO");
            });
        if (!catasto.isEmpty())
            v += QStringLiteral(", censito al ") + catasto;
        voci << v;
    }
    return voci.join(QStringLiteral("\r\n\r\n"));
}

// Three blocks about the focused property, in this order: the planning notes, one line per
// URBANISTICA row, the attestation text. Rich notes are reduced to their words, because the value
// is inserted as plain text.
QString situazioneUrbanistica(DocumentoPratica &d)
{
    QString out = TestoDaRTF(testo(d.ClientDataSetIMMOBILI, "NOTEURBANISTICA"));
    // Together with the break put before the first permit below, this leaves an empty line between
    // notes and permits.
    if (!out.isEmpty())
        out += QStringLiteral("\r\n");
    perRighe(d.ClientDataSetURBANISTICA, idImmobile(d), [&](ClientDataSet &u) {
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QStringLiteral("- ") + testo(u, "TIPOPRATICAEDILIZIA");
        const QDate autorizzazione = data(u, "DATADOCAUTORIZZATIVO");
        const QDate domanda = data(u, "DATAPRATICAEDILIZIA");
        // An invalid date is handed over as an empty string, so EstremiPraticaEdilizia receives
        // text in all four places.
        out += EstremiPraticaEdilizia(testo(u, "NUMEROPRATICAEDILIZIA"),
            domanda.isValid() ? DataEstesa(domanda) : QString(), testo(u, "NUMERODOCAUTORIZZATIVO"),
            autorizzazione.isValid() ? DataEstesa(autorizzazione) : QString());
        const QString note = TestoDaRTF(testo(u, "NOTE"));
        if (!note.isEmpty())
            out += QStringLiteral(": ") + note;
    });
    // The attestation is set off by an empty line when something precedes it, and opens the text
    // when nothing does.
    const QString attestazione = testo(d.ClientDataSetIMMOBILI, "ATTESTAZIONEURBANISTICATESTO");
    if (!attestazione.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + attestazione;
    return out;
}

// TestoSoggetto works on the row the document's own subjects dataset is on, which is why this
// function moves that dataset instead of a clone. Without a list the current row is described;
// with one ticked subject that subject; with several, one "- " line per subject. No ticked subject
// gives an empty text.
QString datiSoggetto(ContestoTestoBase &c)
{
    DocumentoPratica &d = c.documento;
    const TabelleComposizione t = TabelleDaDocumento(d, {});
    ClientDataSet &s = d.ClientDataSetSOGGETTI;
    if (!c.lElenco)
        return TestoSoggetto(t, false, true, false, false).trimmed();
    // The row to return to after the walk over several subjects, remembered by id because the
    // locates below change the position.
    const QString segnaposto = s.fieldByName(QStringLiteral("IDUNICO")).asString();
    if (c.soggetti.size() == 1) {
        // The dataset stays on this subject afterwards, so a placeholder resolved later from the
        // current row, such as $ILSOTTOSCRITTO$, agrees with it.
        if (!s.locate(QStringLiteral("IDUNICO"), {c.soggetti.first()}))
            return {};
        // In these two models the subject stands inside a sentence: no dash before it, and
        // TestoSoggetto is called with its last flag set.
        const bool lDocumento = c.cNomeFile == cDelegaAtti || c.cNomeFile == cIncarico;
        return (lDocumento ? QString() : QStringLiteral("- "))
            + TestoSoggetto(t, false, true, false, lDocumento).trimmed();
    }
    QString out;
    for (qint64 id : c.soggetti) {
        // An id no longer in the table is passed over without leaving an empty line; the final
        // trimmed removes the last line break.
        if (s.locate(QStringLiteral("IDUNICO"), {id}))
            out += QStringLiteral("- ") + TestoSoggetto(t, false, true, false, false).trimmed()
                + QStringLiteral("\r\n");
    }
    s.locate(QStringLiteral("IDUNICO"), {segnaposto.toLongLong()});
    return out.trimmed();
}

} // namespace

// The rule table of the dialog: list shown, single choice, caption. The names are compared
// exactly, and a name found in no branch gets the default value, that is no list. The first group
// admits several subjects, the remaining named models one.
SceltaSoggettiTestoBase SceltaSoggetti(const QString &cNomeFile)
{
    const QString cDefault = QStringLiteral("Selezionare soggetti affidatari dell'incarico");
    if (cNomeFile == u"Attestazione di conformità catastale.rtf"
        || cNomeFile == u"Attestazione di conformità urbanistica.rtf" || cNomeFile == cIncarico)
        return {true, false, cDefault};
    if (cNomeFile == u"Richiesta certificato di destinazione urbanistica.rtf")
        return {true, true, QStringLiteral("Selezione soggetto richiedente")};
    if (cNomeFile == cDelegaAtti || cNomeFile == QString::fromLatin1(ModelloDelegaPlanimetrie))
        return {true, true, QStringLiteral("Selezione soggetto")};
    return {};
}

// Resolves one placeholder by comparing it with each known token in turn. An empty result is a
// valid value and makes the placeholder vanish, whereas an unknown token comes back as it was
// written.
QString ValoreVariabileTestoBase(const QString &cVariabile, ContestoTestoBase &c)
{
    DocumentoPratica &d = c.documento;
    const ClientDataSet &h = c.intestazione;
    const ClientDataSet &im = d.ClientDataSetIMMOBILI;
    ClientDataSet &s = d.ClientDataSetSOGGETTI;
    // QTextDocument::find ignores case unless told otherwise, so the token found may be written
    // "$DataStampa$"; the comparisons below are all with upper case.
    const QString v = cVariabile.toUpper();
    const TabelleComposizione t = TabelleDaDocumento(d, {});
    if (v == u"$ILSOTTOSCRITTOPROFESSIONISTA$") {
        // Characters 10 and 11 of an Italian personal tax code hold the day of birth, increased by
        // 40 for women. So "12" is a man born on the 12th and "52" a woman born the same day; 32
        // separates the two ranges. An empty code, or no digits there, gives the masculine form.
        const QString cf = testo(h, "CODFIS");
        QString cifre;
        for (QChar ch : cf.mid(9, 2))
            if (ch.isDigit())
                cifre += ch;
        return cf.isEmpty() || cifre.toInt() < 32 ? QStringLiteral("Il sottoscritto")
                                                  : QStringLiteral("La sottoscritta");
    }
    if (v == u"$DATI-PROFESSIONISTA$")
        return TestoProfessionista(t, false, c.cNomeFile == cDelegaAtti, false).trimmed();
    if (v == u"$DATI-SOGGETTO$")
        return datiSoggetto(c);
    if (v == u"$COMUNE-IMMOBILE$")
        return luogo(testo(im, "COMUNE"));
    if (v == u"$INDIRIZZO-IMMOBILE$")
        return MaiuscoleIniziali(testo(im, "INDIRIZZO") + QStringLiteral(", ") + testo(im, "NCIVICO"));
    if (v == u"$DATI-CATASTALI$")
        return datiCatastaliCF(d);
    if (v == u"$INTESTA-IMMOBILE$") {
        // Two or more ticked subjects take the plural without looking at their sex.
        if (c.soggetti.size() >= 2)
            return QStringLiteral("quali intestatari");
        ClientDataSet copia;
        // The sex is read on a clone, so looking up the ticked subject does not move the
        // document's dataset.
        copia.cloneCursor(s);
        if (c.soggetti.size() == 1)
            copia.locate(QStringLiteral("IDUNICO"), {c.soggetti.first()});
        // Anything other than MASCHILE takes the feminine form, an empty SESSO included; donna,
        // used further down, has the opposite default.
        return testo(copia, "SESSO") == u"MASCHILE" ? QStringLiteral("quale intestatario")
                                                    : QStringLiteral("quale intestataria");
    }
    if (v == u"$LUOGOSTUDIO$")
        return luogo(testo(h, "LSEDELEG"));
    if (v == u"$LUOGOSTAMPA$") {
        ClientDataSet copia;
        copia.cloneCursor(s);
        // The first subject flagged COMMITTENTE decides, and the field read depends on its NATURA.
        // Without such a subject the value is empty.
        for (copia.first(); !copia.eof(); copia.next()) {
            if (copia.fieldByName(QStringLiteral("COMMITTENTE")).asBoolean())
                return luogo(testo(copia, testo(copia, "NATURA") == u"PERSONA FISICA" ? "LDIRES" : "LSEDELEG"));
        }
        return {};
    }
    if (v == u"$DATASTAMPA$")
        return DataEstesa(c.dDataStampa);
    // Letterhead fields copied just as they are. $INTESTAZIONE-SEDE$ is kept apart below because
    // its value passes through PulisciTitolo first.
    const QList<std::pair<const char *, const char *>> intestazione {
        {"$INTESTAZIONE-RAGIONESOCIALE$", "RAGIONESOCIALE"}, {"$INTESTAZIONE-PROVINCIA$", "PSEDELEG"},
        {"$INTESTAZIONE-CAP$", "CAPSEDELEG"}, {"$INTESTAZIONE-INDIRIZZO$", "ISEDELEG"},
        {"$INTESTAZIONE-NCIVICO$", "NCIVICOSEDELEG"}, {"$INTESTAZIONE-CODICEFISCALE$", "CODFIS"},
        {"$INTESTAZIONE-PARTITAIVA$", "PIVA"}, {"$INTESTAZIONE-TELEFONO$", "NUMTEL"}, {"$INTESTAZIONE-FAX$", "FAX"},
        {"$INTESTAZIONE-EMAIL$", "EMAIL"}, {"$INTESTAZIONE-PEC$", "PEC"}, {"$INTESTAZIONE-SITOWEB$", "SITOWEB"},
        {"$INTESTAZIONE-TITOLARE-PRIVACY$", "TITOLAREPRIVACY"}};
    for (const auto &[token, campo] : intestazione) {
        if (v == QLatin1String(token))
            return testo(h, campo);
    }
    if (v == u"$INTESTAZIONE-SEDE$")
        return PulisciTitolo(testo(h, "LSEDELEG"));
    if (v == u"$ILSOTTOSCRITTO$")
        return donna(s) ? QStringLiteral("la sottoscritta") : QStringLiteral("il sottoscritto");
    if (v == u"$DATI-CATASTALI-CT$")
        return datiCatastaliCT(d);
    if (v == u"$DIRETTO-INTERESSATO$")
        return donna(s) ? QStringLiteral("diretta interessata") : QStringLiteral("diretto interessato");
    // Counts the properties of the whole document; none at all still gives the singular.
    if (v == u"$IMMOBILE-I$")
        return d.ClientDataSetIMMOBILI.recordCount() < 2 ? QStringLiteral("IMMOBILE") : QStringLiteral("IMMOBILI");
    if (v == u"$DETTAGLIO-IMMOBILE$")
        return dettaglioImmobili(d);
    if (v == u"$FINALITA-VALUTAZIONE$")
        return testo(d.ClientDataSetDATI, "FINALITA");
    if (v == u"$DATA-VALOREMERCATO$") {
        const QDate dv = data(d.ClientDataSetDATI, "DATAVALOREMERCATO");
        return dv.isValid() ? DataEstesa(dv) : QString();
    }
    if (v == u"$DATI-POLIZZA$") {
        const ClientDataSet &p = d.ClientDataSetPROFESSIONISTA;
        // The sentence disappears when number and company are both missing; one of the two is
        // enough to print it.
        if (testo(p, "ASSICURAZIONENUMERO").isEmpty() && testo(p, "ASSICURAZIONEPRESSO").isEmpty())
            return {};
        return QStringLiteral("polizza n. ") + testo(p, "ASSICURAZIONENUMERO")
            + QStringLiteral(" contratta con la compagnia di assicurazioni ") + testo(p, "ASSICURAZIONEPRESSO");
    }
    if (v == u"$SITUAZIONE-URBANISTICA$")
        return situazioneUrbanistica(d);
    return cVariabile;
}

// Goes through the document once per listed token. The value is computed afresh for each
// occurrence, at the moment it is replaced, so it reflects the dataset positions left by the
// replacements before it.
void SostituisciVariabiliTestoBase(QTextDocument &documento, ContestoTestoBase &contesto)
{
    for (const QString &variabile : variabili()) {
        // Each occurrence once, forwards: a value holding its own placeholder cannot start a loop.
        int nPosizione = 0;
        for (;;) {
            QTextCursor trovato = documento.find(variabile, nPosizione);
            if (trovato.isNull())
                break;
            const QString valore = ValoreVariabileTestoBase(trovato.selectedText(), contesto);
            QString testo = valore;
            // insertText starts a new paragraph at a line feed, so a value of several lines
            // becomes several paragraphs in the placeholder's format.
            testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            trovato.insertText(testo);
            // After the insertion the cursor stands behind the new text, which is where the next
            // search begins.
            nPosizione = trovato.position();
        }
    }
}

// Composes into an empty document, so one or several filled copies of the model can be appended in
// the same way. The steps depend on their order: copies first, then capitals over the joined text,
// then the file, then its registration and opening.
QString ComponiTestoBaseRTF(const QString &cFileTestoBase, ContestoTestoBase &contesto, bool lApri)
{
    QFile file(cFileTestoBase);
    if (!file.open(QIODevice::ReadOnly))
        throw ValtorError(QStringLiteral("Impossibile leggere il testo base \"%1\": %2.")
                              .arg(QDir::toNativeSeparators(cFileTestoBase), fileErrorText(file)));
    const QByteArray rtf = file.readAll();
    DocumentoPratica &d = contesto.documento;
    QTextDocument risultato;
    QTextCursor fine(&risultato);
    // Parses the model's bytes anew for each copy, because the replacement consumes the
    // placeholders. The end cursor is moved before each insertion, so copies follow one another.
    auto componi = [&] {
        QTextDocument copia;
        RtfReader::read(rtf, copia);
        SostituisciVariabiliTestoBase(copia, contesto);
        fine.movePosition(QTextCursor::End);
        InserisciRTF(copia, fine);
    };
    if (QFileInfo(cFileTestoBase).fileName() == cInformativa) {
        ClientDataSet &s = d.ClientDataSetSOGGETTI;
        // The walk moves the document's own subjects dataset, since the placeholders read its
        // current row: that is what makes each copy speak of another subject. This id brings the
        // dataset back afterwards.
        const qint64 nPrima = s.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        for (s.first(); !s.eof(); s.next())
            componi();
        s.locate(QStringLiteral("IDUNICO"), {nPrima});
        // The last two lines after the last copy go.
        for (int i = 0; i < 2; ++i) {
            // The selection covers the last paragraph and the separator before it, which trimmed
            // counts as white space. Text in that paragraph therefore stops the deletion, and the
            // blockCount test keeps at least one paragraph.
            QTextCursor c(&risultato);
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            if (c.selectedText().trimmed().isEmpty() && risultato.blockCount() > 1) {
                QTextCursor ultimo(&risultato);
                ultimo.movePosition(QTextCursor::End);
                ultimo.deletePreviousChar();
            }
        }
    } else {
        componi();
    }
    // Applied after the replacements, so inserted values are treated like the model's own words.
    ApplicaMaiuscoleTesto(risultato);
    // chopped(4) takes off ".rtf": "Incarico professionale.rtf" becomes "INCARICO PROFESSIONALE"
    // after the sortable date and a dot. The name must therefore end in a three-letter extension.
    const QString cBase = QDir(d.cArchivioPath)
                              .filePath(DataOrdinabile(contesto.dDataStampa) + u'.'
                                  + QFileInfo(cFileTestoBase).fileName().chopped(4).toUpper());
    const QString cUscita = NomeFileUscita(cBase, QStringLiteral("RTF"), true, false);
    FileReplacement::writeFile(cUscita, RtfWriter::write(risultato));
    d.RegistraUscitaStampa(cUscita);
    // With lApri false the file is still written and registered, and the caller just gets its
    // path.
    if (lApri)
        ApriFileAssociato(cUscita, ProvenienzaFile::Documento);
    return cUscita;
}

// Builds the widgets, then fills the subjects' list if the model asks for one. m_scelta is worked
// out from the file name once, here, and both the constructor and the print button rely on it.
TComponiTestiBaseForm::TComponiTestiBaseForm(
    DocumentoPratica &documento, const Configurazione &configurazione, const QString &cFile, QWidget *parent)
    : QDialog(parent)
    , cFileName(cFile)
    , m_documento(documento)
    , m_configurazione(configurazione)
    , m_scelta(SceltaSoggetti(QFileInfo(cFile).fileName()))
{
    setObjectName(QStringLiteral("TComponiTestiBaseForm"));
    setWindowTitle(QStringLiteral("Composizione testi base"));
    auto *colonna = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cxDateEditDATASTAMPA = new QDateEdit(QDate::currentDate());
    cxDateEditDATASTAMPA->setCalendarPopup(true);
    cxDateEditDATASTAMPA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campi->addRow(QStringLiteral("Data di stampa:"), cxDateEditDATASTAMPA);
    colonna->addLayout(campi);
    dxLayoutControlTESTIBASEGroupSOGGETTI
        = new QGroupBox(m_scelta.cTitolo.isEmpty() ? QStringLiteral("Selezionare soggetti affidatari dell'incarico")
                                                   : m_scelta.cTitolo);
    auto *gruppo = new QVBoxLayout(dxLayoutControlTESTIBASEGroupSOGGETTI);
    cxCheckListBoxSOGGETTI = new QListWidget;
    gruppo->addWidget(cxCheckListBoxSOGGETTI);
    colonna->addWidget(dxLayoutControlTESTIBASEGroupSOGGETTI);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    cxButtonSTAMPA = new QPushButton(QStringLiteral("Stampa"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    pulsanti->addWidget(cxButtonSTAMPA);
    pulsanti->addWidget(annulla);
    colonna->addLayout(pulsanti);
    // The composition can throw ValtorError, so the click is run through runReporting.
    connect(cxButtonSTAMPA, &QPushButton::clicked, this, [this] { runReporting([this] { cxButtonSTAMPAClick(); }); });
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    dxLayoutControlTESTIBASEGroupSOGGETTI->setVisible(m_scelta.lElenco);
    // The list stays empty for these models, and soggettiSpuntati then returns no ids.
    if (!m_scelta.lElenco)
        return;
    ClientDataSet soggetti;
    soggetti.cloneCursor(documento.ClientDataSetSOGGETTI);
    bool lPrimoCommittente = true;
    for (soggetti.first(); !soggetti.eof(); soggetti.next()) {
        const bool lFisica = testo(soggetti, "NATURA") == u"PERSONA FISICA";
        auto *voce = new QListWidgetItem(lFisica ? testo(soggetti, "COGNOME-RAGSOC") + u' ' + testo(soggetti, "NOME")
                                                 : testo(soggetti, "COGNOME-RAGSOC"));
        // The subject's id travels with the item; the visible name need not be unique.
        voce->setData(Qt::UserRole, soggetti.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        bool lSpunta = soggetti.fieldByName(QStringLiteral("COMMITTENTE")).asBoolean();
        // For this single-choice model the first COMMITTENTE alone starts ticked: with rows 2 and
        // 4 flagged, row 2 is ticked, lPrimoCommittente turns false and row 4 is not.
        if (lSpunta && m_scelta.lSingola
            && QFileInfo(cFile).fileName() == u"Richiesta certificato di destinazione urbanistica.rtf") {
            lSpunta = lPrimoCommittente;
            lPrimoCommittente = false;
        }
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(lSpunta ? Qt::Checked : Qt::Unchecked);
        cxCheckListBoxSOGGETTI->addItem(voce);
    }
    // Without subjects there is nothing to compose for, so printing is disabled. A lone subject is
    // ticked even when it is not a COMMITTENTE.
    if (cxCheckListBoxSOGGETTI->count() == 0) {
        cxButtonSTAMPA->setEnabled(false);
        MessaggioInformazione(
            QStringLiteral("Per procedere con la composizione è necessario inserire almeno un soggetto"));
    } else if (cxCheckListBoxSOGGETTI->count() == 1) {
        cxCheckListBoxSOGGETTI->item(0)->setCheckState(Qt::Checked);
    }
    // Connected after the list is filled, so the starting ticks do not set off the handler.
    if (m_scelta.lSingola) {
        // Ticking one unticks the others.
        connect(cxCheckListBoxSOGGETTI, &QListWidget::itemChanged, this, [this](QListWidgetItem *voce) {
            if (voce->checkState() != Qt::Checked)
                return;
            // Unticking the others would emit itemChanged again for each of them; the blocker
            // lasts until the handler returns.
            const QSignalBlocker blocco(cxCheckListBoxSOGGETTI);
            for (int i = 0; i < cxCheckListBoxSOGGETTI->count(); ++i) {
                if (cxCheckListBoxSOGGETTI->item(i) != voce)
                    cxCheckListBoxSOGGETTI->item(i)->setCheckState(Qt::Unchecked);
            }
        });
    }
}

TComponiTestiBaseForm::~TComponiTestiBaseForm() = default;

// Ids in list order, which is the table's order and not the order of the clicks.
QList<qint64> TComponiTestiBaseForm::soggettiSpuntati() const
{
    QList<qint64> ids;
    for (int i = 0; i < cxCheckListBoxSOGGETTI->count(); ++i) {
        if (cxCheckListBoxSOGGETTI->item(i)->checkState() == Qt::Checked)
            ids << cxCheckListBoxSOGGETTI->item(i)->data(Qt::UserRole).toLongLong();
    }
    return ids;
}

// Checks the choice, composes according to the extension and closes the dialog. An exception skips
// both the assignment to cFileName and accept, so the dialog stays open on the same base text and
// the command can be repeated.
void TComponiTestiBaseForm::cxButtonSTAMPAClick()
{
    const QList<qint64> ids = soggettiSpuntati();
    if (m_scelta.lElenco && ids.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Per proseguire è necessario selezionare almeno un soggetto"));
        return;
    }
    cxButtonSTAMPA->setEnabled(false);
    // Turns the button on again however the function is left, exceptions included.
    const ScopeGuard riattiva([this] { cxButtonSTAMPA->setEnabled(true); });
    if (QFileInfo(cFileName).suffix().toUpper() == u"RTF") {
        ClientDataSet intestazione;
        const QString cIntestazione = QDir(m_configurazione.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
        // Tested before loading so that the message can name the missing file.
        if (!QFileInfo::exists(cIntestazione))
            throw ValtorError(QStringLiteral("Manca la tabella dell'intestazione dello studio \"%1\".")
                                  .arg(QDir::toNativeSeparators(cIntestazione)));
        intestazione.loadFromFile(cIntestazione);
        intestazione.first();
        // The context keeps references to the document and to the local letterhead, so it must not
        // be used beyond this block.
        ContestoTestoBase contesto {m_documento, intestazione, cxDateEditDATASTAMPA->date(),
            QFileInfo(cFileName).fileName(), m_scelta.lElenco, ids};
        cFileName = ComponiTestoBaseRTF(cFileName, contesto);
    } else {
        // value(0) gives 0 instead of failing when no subject was ticked, as happens for a model
        // without a list.
        cFileName = CompilaDelegaPlanimetrie(m_documento, ids.value(0), cxDateEditDATASTAMPA->date(), m_configurazione);
    }
    accept();
}

void ComponiTestoBase(DocumentoPratica &documento, const Configurazione &configurazione, const QString &cFileTestoBase)
{
    TComponiTestiBaseForm form(documento, configurazione, cFileTestoBase);
    ModalRunner::exec(form);
}

/*
 * Builds and cleans Italian strings: capitalised names, shortened titles and phrases that leave
 * out their empty pieces. The functions share no state and return new strings, so their arguments
 * stay unchanged. Case changes rest on helpers that know only the ASCII letters, with accented
 * letters handled as a separate step. The phrase builders test each piece first and add the
 * connecting words only around pieces that have content.
 */
#include "testi.h"

#include <QStringList>

namespace {

// Touches only A to Z, where lower case lies 32 above upper case ("A" 65, "a" 97). An accented
// capital passes through unchanged.
QString minuscoleAscii(const QString &testo)
{
    QString risultato = testo;
    for (QChar &c : risultato) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return risultato;
}

QString maiuscoleAscii(const QString &testo)
{
    QString risultato = testo;
    for (QChar &c : risultato) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return risultato;
}

// Lowers the whole text, then raises each character that opens the text or follows a separator.
// With blank and apostrophe as separators, "SANT'ANGELO DI ROMA" gives "Sant'Angelo Di Roma".
QString iniziali(const QString &testo, const QString &separatori)
{
    QString risultato = minuscoleAscii(testo);
    for (qsizetype i = 0; i < risultato.size(); ++i) {
        const bool inizio = i == 0 || separatori.contains(risultato[i - 1]);
        // toUpper knows Unicode, so an accented first letter is raised too, unlike in the ASCII
        // helpers.
        if (inizio && !separatori.contains(risultato[i]))
            risultato[i] = risultato[i].toUpper();
    }
    return risultato;
}

} // namespace

QString MaiuscoleIniziali(const QString &cTesto)
{
    // The replacement runs last and over the whole text: "CITTÀ" becomes "CittÀ" in iniziali and
    // then "Città". An "À" that opens a word is lowered as well.
    return iniziali(cTesto, QStringLiteral(" '")).replace(u'À', u'à');
}

QString MaiuscoleInizialiNome(const QString &cTesto)
{
    return iniziali(cTesto, QStringLiteral(" '-"));
}

QString MaiuscoloAccentato(const QString &cTesto)
{
    QString risultato = cTesto;
    // maiuscoleAscii skips these six letters, so they are raised here: "città" becomes "cittÀ" and
    // then "CITTÀ".
    risultato.replace(u'à', u'À')
        .replace(u'è', u'È')
        .replace(u'é', u'É')
        .replace(u'ì', u'Ì')
        .replace(u'ò', u'Ò')
        .replace(u'ù', u'Ù');
    return maiuscoleAscii(risultato);
}

QString PulisciTitolo(const QString &cTesto)
{
    QString risultato = cTesto;
    // Drops a single full stop, so "Roma.." keeps one. A text that starts with "(" ends up empty.
    if (risultato.endsWith(u'.'))
        risultato.chop(1);
    const qsizetype parentesi = risultato.indexOf(u'(');
    if (parentesi >= 0)
        risultato.truncate(parentesi);
    return risultato.trimmed();
}

bool ModelloPeriziaProtetto(const QString &cNomeModello)
{
    return cNomeModello.contains(QLatin1String("01 -"));
}

QString SostituisciSeValorizzato(
    const QString &cTesto, const QString &cVariabile, const QString &cValore, const QString &cPrefisso)
{
    // With an empty value the placeholder stays in the text. An empty placeholder is refused
    // because it would match at every position.
    if (cValore.isEmpty() || cVariabile.isEmpty())
        return cTesto;
    QString risultato = cTesto;
    return risultato.replace(cVariabile, cPrefisso + cValore, Qt::CaseSensitive);
}

QString TestoParticelleGraffate(const QString &cRighe)
{
    QStringList pezzi;
    for (QString riga : cRighe.split(QLatin1Char('\n'))) {
        // Rows are split at LF, so the CR of a CR LF pair is still attached here. Rows ending in a
        // bare LF work as well.
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        if (riga.isEmpty())
            continue;
        const QStringList campi = riga.split(u'\t');
        // value() gives an empty string for a missing column, so a short row is accepted. Columns
        // after the third are ignored.
        const QString foglio = campi.value(0);
        const QString particella = campi.value(1);
        const QString subalterno = campi.value(2);
        if (foglio.isEmpty() && particella.isEmpty() && subalterno.isEmpty())
            continue;
        QString pezzo;
        // The row "12", "345", "6" grows to "foglio 12/345 " and then "foglio 12/345 sub. 6 ",
        // trimmed at the end. Without a sheet it reads "345 sub. 6".
        if (!foglio.isEmpty()) {
            pezzo = QStringLiteral("foglio ") + foglio;
            if (!particella.isEmpty())
                pezzo += u'/' + particella + u' ';
        } else if (!particella.isEmpty()) {
            pezzo = u' ' + particella + u' ';
        }
        if (!subalterno.isEmpty()) {
            // A sheet without a parcel would otherwise run into "sub.".
            if (!pezzo.isEmpty() && !pezzo.endsWith(u' '))
                pezzo += u' ';
            pezzo += QStringLiteral("sub. ") + subalterno + u' ';
        }
        pezzi.append(pezzo.trimmed());
    }
    if (pezzi.isEmpty())
        return QString();
    if (pezzi.size() == 1)
        return (QStringLiteral("graffata alla particella ") + pezzi.first()).trimmed();
    QString testo = QStringLiteral("graffata alle particelle ") + pezzi.first();
    // The last piece is joined with "e" and the ones before it with commas: three pieces A, B and
    // C give "A, B e C".
    for (qsizetype i = 1; i < pezzi.size(); ++i)
        testo += (i == pezzi.size() - 1 ? QStringLiteral(" e ") : QStringLiteral(", ")) + pezzi.at(i);
    return testo.trimmed();
}

QString TogliACapoFinali(const QString &cTesto)
{
    QString risultato = cTesto;
    // Only whole CR LF pairs go; a lone LF at the end stays and stops the loop.
    while (risultato.endsWith(QLatin1String("\r\n")))
        risultato.chop(2);
    return risultato;
}

QString TraParentesi(const QString &cTesto)
{
    return cTesto.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + cTesto + u')';
}

QString UnisciNonVuoti(const QStringList &aParti, const QString &cSeparatore)
{
    QStringList piene;
    // Blankness is judged on the trimmed part, but the part is joined with its own blanks kept.
    for (const QString &p : aParti)
        if (!p.trimmed().isEmpty())
            piene << p;
    return piene.join(cSeparatore);
}

QString EstremiPraticaEdilizia(const QString &cNumeroDomanda, const QString &cDataDomanda, const QString &cNumeroTitolo,
    const QString &cDataTitolo)
{
    // With " n. ", "12" and "01/02/2020" this gives " n. 12 del 01/02/2020". If the number is
    // blank its prefix goes too, leaving only " del " and the date.
    const auto estremi = [](const QString &cPrima, const QString &cNumero, const QString &cData) {
        QString t;
        if (!cNumero.trimmed().isEmpty())
            t += cPrima + cNumero.trimmed();
        if (!cData.isEmpty())
            t += QStringLiteral(" del ") + cData;
        return t;
    };
    // Either a number or a date is enough for the permit to count as present.
    if (cNumeroTitolo.trimmed().isEmpty() && cDataTitolo.isEmpty())
        return estremi(QStringLiteral(", prot. "), cNumeroDomanda, cDataDomanda);
    QString t = estremi(QStringLiteral(" n. "), cNumeroTitolo, cDataTitolo);
    // The join puts a comma only between two filled parts: application 45 of 03/03/2019 adds "
    // (domanda in data 03/03/2019, prot. 45)".
    if (!cDataDomanda.isEmpty() || !cNumeroDomanda.trimmed().isEmpty()) {
        QStringList domanda;
        if (!cDataDomanda.isEmpty())
            domanda << QStringLiteral("in data ") + cDataDomanda;
        if (!cNumeroDomanda.trimmed().isEmpty())
            domanda << QStringLiteral("prot. ") + cNumeroDomanda.trimmed();
        t += QStringLiteral(" (domanda ") + domanda.join(QStringLiteral(", ")) + u')';
    }
    return t;
}

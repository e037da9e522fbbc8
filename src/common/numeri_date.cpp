/*
 * Converts numbers, dates, amounts and versions between text and values, following the separators
 * and date order of the current FormatSettings. Reading goes through one strict number parser,
 * which the tolerant readers reach after tidying the text. Writing goes through a decimal digit
 * string, so rounding and grouping work on digits instead of on binary fractions. The amount in
 * words reuses that formatting for its cents, and the date functions share one value that counts
 * as no date.
 */
#include "numeri_date.h"

#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// This day counts as an empty date in the formatters and replaces an invalid date when months are
// counted.
const QDate kDataZero(1899, 12, 30);

// Only ASCII digits pass, unlike QChar::isDigit(), so the narrowing to char in leggiNumero loses
// nothing.
bool isCifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a number written with the given decimal separator: blanks around it, a sign, digits with at most
// one separator, an optional exponent. No thousands separators.
bool leggiNumero(const QString &testo, QChar decimale, double &valore)
{
    // The text is rebuilt with "." as separator so that the C locale can convert it whatever the
    // user's settings are. valore is meaningful only when the result is true.
    const QString s = testo.trimmed();
    QByteArray c;
    c.reserve(s.size());
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        c.append(char(s[i++].unicode()));
    int cifre = 0;
    while (i < n && isCifra(s[i])) {
        c.append(char(s[i++].unicode()));
        ++cifre;
    }
    if (i < n && s[i] == decimale) {
        c.append('.');
        ++i;
        while (i < n && isCifra(s[i])) {
            c.append(char(s[i++].unicode()));
            ++cifre;
        }
    }
    // Digits on either side of the separator are enough, so "5," and ",5" pass this test while ","
    // alone does not.
    if (cifre == 0)
        return false;
    if (i < n && (s[i] == u'E' || s[i] == u'e')) {
        c.append('e');
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            c.append(char(s[i++].unicode()));
        int cifreEsponente = 0;
        while (i < n && isCifra(s[i])) {
            c.append(char(s[i++].unicode()));
            ++cifreEsponente;
        }
        if (cifreEsponente == 0)
            return false;
    }
    // Anything left over refuses the whole text: with "," as decimal separator, "1.234,5" stops at
    // the point.
    if (i != n)
        return false;
    bool ok = false;
    valore = QLocale::c().toDouble(QString::fromLatin1(c), &ok);
    // A number too large for a double, such as 1E999, is refused too.
    return ok && std::isfinite(valore);
}

// The 18 (or 15) significant digits of |v| and the decimal exponent of the first one.
struct Cifre {
    QByteArray cifre;
    int esponente = 0;
};

Cifre cifreSignificative(double v, int quante)
{
    char buffer[64];
    // One digit stands before the point, hence quante - 1 after it. 1234.5 with 15 digits prints
    // as 1.23450000000000e+03, giving the digits 123450000000000 and the exponent 3.
    std::snprintf(buffer, sizeof buffer, "%.*e", quante - 1, std::fabs(v));
    Cifre risultato;
    const char *p = buffer;
    // Skipping whatever is not a digit makes the point character of the C runtime's locale
    // irrelevant.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            risultato.cifre.append(*p);
    }
    if (*p == 'e')
        risultato.esponente = std::atoi(p + 1);
    return risultato;
}

// Adds 1 to a decimal digit string.
QByteArray incrementa(QByteArray cifre)
{
    // The carry moves left through the nines: "199" becomes "200" and "999" grows to "1000". An
    // empty string gives "1", which FormattaNumero relies on.
    for (qsizetype i = cifre.size() - 1; i >= 0; --i) {
        if (cifre[i] != '9') {
            cifre[i] = char(cifre[i] + 1);
            return cifre;
        }
        cifre[i] = '0';
    }
    return '1' + cifre;
}

QString raggruppa(const QByteArray &intero, QChar migliaia)
{
    QString risultato;
    const qsizetype n = intero.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Groups are counted from the right: in "1234567" separators fall where 6 and 3 digits
        // remain. The text must hold digits only, because a sign would be counted as one.
        if (i > 0 && (n - i) % 3 == 0)
            risultato += migliaia;
        risultato += QChar::fromLatin1(intero[i]);
    }
    return risultato;
}

QDate dataDaTesto(const QString &testo)
{
    const FormatSettings &impostazioni = FormatSettings::current();
    const QString &formato = impostazioni.shortDateFormat;
    QChar separatore = u'/';
    for (QChar c : formato) {
        if (!c.isLetter()) {
            separatore = c;
            break;
        }
    }
    // The order of day, month and year in the format.
    QList<QChar> ordine;
    for (QChar c : formato) {
        const QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !ordine.contains(l))
            ordine.append(l);
    }
    // A format that does not name all three fields falls back to day, month, year.
    if (ordine.size() != 3)
        ordine = {u'd', u'm', u'y'};

    const QStringList parti = testo.trimmed().split(separatore);
    if (parti.size() < 2 || parti.size() > 3)
        return QDate();
    int giorno = 0, mese = 0, anno = Clock::current().today().year();
    int indice = 0;
    for (QChar campo : ordine) {
        // With two parts the year is left out and stays the current one. The index advances only
        // for fields actually read, so "03-15" under a year-month-day format gives month 3 and day
        // 15.
        if (campo == u'y' && parti.size() == 2)
            continue;
        const QString parte = parti.at(indice++);
        // At most four digits are taken, which also keeps the conversion to int from overflowing.
        if (parte.isEmpty() || parte.size() > 4)
            return QDate();
        for (QChar c : parte) {
            if (!isCifra(c))
                return QDate();
        }
        const int valore = parte.toInt();
        if (campo == u'd') {
            giorno = valore;
        } else if (campo == u'm') {
            mese = valore;
        } else {
            anno = valore;
            if (parte.size() <= 2) {
                // Two-digit years fall within fifty years of the current one.
                const int corrente = Clock::current().today().year();
                // If the current year is 2024, the window starts at 1974 and the base is 1900:
                // "80" gives 1980, while "30" gives 1930, which is too early and becomes 2030.
                anno += (corrente - 50) / 100 * 100;
                if (anno < corrente - 50)
                    anno += 100;
            }
        }
    }
    if (anno < 1)
        return QDate();
    // QDate itself rejects impossible days such as 31 February by being invalid, and IsData relies
    // on that.
    return QDate(anno, mese, giorno);
}

bool isDataZero(const QDate &d)
{
    return !d.isValid() || d == kDataZero;
}

} // namespace

bool IsNumero(const QString &cTesto, bool lTogliMigliaia)
{
    const FormatSettings &impostazioni = FormatSettings::current();
    QString testo = cTesto;
    // Thousands separators are dropped wherever they stand; their grouping is not checked.
    if (lTogliMigliaia)
        testo.remove(impostazioni.thousandSeparator);
    double valore = 0;
    return leggiNumero(testo, impostazioni.decimalSeparator, valore);
}

double NumeroDaTestoTollerante(const QString &cTesto)
{
    const FormatSettings &impostazioni = FormatSettings::current();
    const QChar decimale = impostazioni.decimalSeparator;
    const QChar migliaia = impostazioni.thousandSeparator;
    QString testo = cTesto;
    const qsizetype n = testo.size();

    bool negativo = false;
    qsizetype primo = 0;
    // Each leading minus flips the sign, so "--5" is positive. Parentheses are just skipped and do
    // not make a number negative.
    for (; primo < n; ++primo) {
        const QChar c = testo[primo];
        if (c == u'-')
            negativo = !negativo;
        else if (c != u' ' && c != u'(' && c != u'+')
            break;
    }

    // A text that evidently uses the separators the other way round.
    bool scambia = false;
    // With "," as decimal and "." as thousands separator, three signs lead to a swap: a leading
    // point (".5" is 0.5), a repeated comma ("1,234,567" is 1234567) and a comma before the first
    // point ("1,234.56" is 1234.56). "1.234" shows none of them and stays 1234.
    if (primo < n) {
        if (testo[primo] == migliaia) {
            scambia = true;
        } else {
            const qsizetype posDecimale = testo.indexOf(decimale, primo + 1);
            if (posDecimale >= 0) {
                const bool piuVolte = testo.indexOf(decimale, posDecimale + 1) >= 0;
                const qsizetype posMigliaia = testo.indexOf(migliaia);
                scambia = piuVolte || (posMigliaia >= 0 && posDecimale < posMigliaia);
            }
        }
    }
    if (scambia) {
        for (QChar &c : testo) {
            if (c == decimale)
                c = migliaia;
            else if (c == migliaia)
                c = decimale;
        }
    }

    QString pulito;
    pulito.reserve(n);
    // Thousands separators, units and currency signs drop out here, so "12 kg" reads as 12. This
    // must follow the swap, which needs both separators.
    for (QChar c : testo) {
        if (isCifra(c) || c == decimale)
            pulito += c;
    }
    // A text without digits or separator counts as 0 and is not an error.
    if (pulito.isEmpty())
        return 0;
    if (pulito.front() == decimale)
        pulito.prepend(u'0');
    if (pulito.back() == decimale)
        pulito.append(u'0');
    double valore = 0;
    // More than one decimal separator can still be left: "1,2.3.4" is swapped, becomes "12,3,4"
    // and raises the error.
    if (!leggiNumero(pulito, decimale, valore))
        throw ValtorError(QStringLiteral("\"%1\" non è un valore numerico valido").arg(cTesto));
    return negativo ? -valore : valore;
}

qint64 InteroDaTestoTollerante(const QString &cTesto)
{
    // The fraction is cut toward zero: "2,9" gives 2 and "-2,9" gives -2.
    const double valore = std::trunc(NumeroDaTestoTollerante(cTesto));
    // The limit lies just below the largest qint64, so the cast that follows stays in range.
    if (std::fabs(valore) >= 9.2e18)
        throw ValtorError(QStringLiteral("\"%1\" non è un numero intero valido").arg(cTesto));
    return qint64(valore);
}

QString TogliZeriDecimali(const QString &cTesto)
{
    // Without this test the zeros of a whole number would go too, turning "100" into "1".
    if (!cTesto.contains(FormatSettings::current().decimalSeparator))
        return cTesto;
    QString testo = cTesto;
    while (testo.endsWith(u'0'))
        testo.chop(1);
    // "10,00" has become "10," by now, and the bare separator goes as well.
    if (testo.endsWith(u',') || testo.endsWith(u'.'))
        testo.chop(1);
    return testo;
}

double Arrotonda(double nValore, int nDecimali)
{
    const double y = nValore * std::pow(10.0, nDecimali);
    // Fixing the scaled value to four decimals absorbs binary noise before the half is judged.
    // 2.675 with 2 decimals becomes 2675000, that is 267 and a remainder of 5000, and so rounds to
    // 2.68.
    const double fissato = std::nearbyint(y * 10000.0);
    // Beyond the range of the four-decimal fixing the value is rounded directly.
    if (!std::isfinite(fissato) || std::fabs(fissato) >= 9.2e18)
        return ArrotondaSemplice(nValore, nDecimali);
    const qint64 t = qint64(fissato);
    const qint64 intero = t / 10000;
    // The remainder takes the sign of t, so negative values test -resto and move away from zero:
    // -2.675 gives -2.68.
    const qint64 resto = t % 10000;
    qint64 r = intero;
    if (t >= 0 && resto >= 5000)
        r = intero + 1;
    else if (t < 0 && -resto >= 5000)
        r = intero - 1;
    // The result is rebuilt in ten-thousandths, so on this path it has at most four decimals.
    return std::nearbyint(double(r) * std::pow(10.0, 4 - nDecimali)) / 10000.0;
}

double ArrotondaSemplice(double nValore, int nDecimali)
{
    // The product in extended precision: 2,675 x 100 stays below 267,5 as the stored value is.
    const long double y = static_cast<long double>(nValore) * std::pow(10.0L, nDecimali);
    // Halves move away from zero, so -2.5 with no decimals gives -3.
    long double r = std::trunc(y);
    const long double frazione = y - r;
    if (y >= 0 && frazione >= 0.5L)
        r += 1;
    else if (y < 0 && -frazione >= 0.5L)
        r -= 1;
    // Negative nDecimali rounds to tens or hundreds: 1260 with -2 becomes 12.6, then 13, then
    // 1300. Multiplying here keeps the power of ten a whole number.
    return double(nDecimali >= 0 ? r / std::pow(10.0L, nDecimali) : r * std::pow(10.0L, -nDecimali));
}

QString FormattaNumero(double nValore, int nDecimali)
{
    if (!std::isfinite(nValore))
        return QString::number(nValore);
    const FormatSettings &impostazioni = FormatSettings::current();
    const int decimali = qMax(0, nDecimali);
    const Cifre c = cifreSignificative(nValore, 18);

    // Keep the digits up to the last decimal, then round half up on the next one.
    const int taglio = c.esponente + 1 + decimali;
    QByteArray tenute;
    if (taglio > 0) {
        tenute = c.cifre.left(taglio);
        while (tenute.size() < taglio)
            tenute.append('0');
    }
    // With taglio at 0 no digit is kept but the first may still round up: 0.05 with 1 decimal
    // turns the empty string into "1" and prints 0,1. Below 0 the value is too small to round up.
    if (taglio >= 0 && taglio < c.cifre.size() && c.cifre[taglio] >= '5')
        tenute = incrementa(tenute);
    if (tenute.isEmpty())
        tenute = "0";
    // At least one digit must be left for the whole part once the decimals are split off.
    while (tenute.size() < decimali + 1)
        tenute.prepend('0');

    // Decimals are counted from the right because a carry may have added a digit: 9.996 with 2
    // decimals becomes "1000" and splits into 10 and 00.
    QByteArray intero = tenute.left(tenute.size() - decimali);
    const QByteArray frazione = tenute.right(decimali);
    while (intero.size() > 1 && intero.front() == '0')
        intero.remove(0, 1);
    // A value rounded to zero loses its minus: -0.001 with 2 decimals shows 0,00.
    const bool zero = tenute.count('0') == tenute.size();

    QString risultato;
    if (nValore < 0 && !zero)
        risultato += u'-';
    risultato += raggruppa(intero, impostazioni.thousandSeparator);
    if (decimali > 0)
        risultato += impostazioni.decimalSeparator + QString::fromLatin1(frazione);
    return risultato;
}

QString FormattaGenerale(double nValore)
{
    if (!std::isfinite(nValore))
        return QString::number(nValore);
    if (nValore == 0)
        return QStringLiteral("0");
    const QChar decimale = FormatSettings::current().decimalSeparator;
    // Fifteen digits hide binary noise: 0.1 + 0.2 comes out as 0,3 once the trailing zeros are
    // cut.
    Cifre c = cifreSignificative(nValore, 15);
    while (c.cifre.size() > 1 && c.cifre.back() == '0')
        c.cifre.chop(1);

    QString risultato = nValore < 0 ? QStringLiteral("-") : QString();
    const QString cifre = QString::fromLatin1(c.cifre);
    // Plain notation covers exponents from -5 to 14: 0.00001 is written out, while 0.000001
    // becomes 1E-6 and a 1 with fifteen zeros becomes 1E15.
    if (c.esponente >= 15 || c.esponente < -5) {
        risultato += cifre.left(1);
        if (cifre.size() > 1)
            risultato += decimale + cifre.mid(1);
        risultato += u'E' + QString::number(c.esponente);
    } else if (c.esponente >= 0) {
        QString intero = cifre.left(c.esponente + 1);
        // Zeros cut above may belong to the whole part: 1200 is left as "12" with exponent 3 and
        // needs two back.
        while (intero.size() < c.esponente + 1)
            intero += u'0';
        risultato += intero;
        if (cifre.size() > c.esponente + 1)
            risultato += decimale + cifre.mid(c.esponente + 1);
    } else {
        // 0.025 has exponent -2, so one zero goes between the separator and "25".
        risultato += u'0' + QString(decimale) + QString(-c.esponente - 1, u'0') + cifre;
    }
    return risultato;
}

QString CentinaiaInLettere(int n)
{
    static const char *const unita[] = {"", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"};
    static const char *const decina[] = {"dieci", "undici", "dodici", "tredici", "quattordici", "quindici", "sedici",
        "diciassette", "diciotto", "diciannove"};
    static const char *const decine[]
        = {"", "", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
    static const char *const centinaia[] = {"", "cento", "duecento", "trecento", "quattrocento", "cinquecento",
        "seicento", "settecento", "ottocento", "novecento"};
    // Zero has no word here; callers get an empty text and decide for themselves.
    if (n <= 0 || n > 999)
        return QString();
    QString risultato = QString::fromLatin1(centinaia[n / 100]);
    const int t = (n % 100) / 10;
    const int u = n % 10;
    // The words from 10 to 19 already include the unit, so the unit must not be added again.
    if (t == 1) {
        risultato += QString::fromLatin1(decina[u]);
        return risultato;
    }
    if (t >= 2) {
        QString parola = QString::fromLatin1(decine[t]);
        // The final vowel drops before "uno" and "otto": 21 is "ventuno" and 28 is "ventotto".
        if (u == 1 || u == 8)
            parola.chop(1);
        risultato += parola;
    }
    if (u > 0)
        risultato += QString::fromLatin1(unita[u]);
    return risultato;
}

QString NumeroInLettere(double nImporto, bool lZeroCentesimi, bool lSpaziato)
{
    int centesimi = 0;
    if (nImporto - std::trunc(nImporto) > 0)
        centesimi = FormattaNumero(nImporto, 2).right(2).toInt();

    // The amount is cut into groups of three digits: 1234567 gives 1 million, 234 thousands and
    // 567 units.
    const double miliardi = std::trunc(nImporto / 1e9);
    const qint64 resto = qint64(std::trunc(nImporto - miliardi * 1e9));
    const int milioni = int(resto / 1000000);
    const int migliaia = int((resto % 1000000) / 1000);
    const int unita = int(resto % 1000);

    // One group: its words and name, "un milione" / "mille" for one.
    auto gruppo = [lSpaziato](int n, const char *uno, const char *molti) {
        const QString parole = CentinaiaInLettere(n);
        const QString spazio = lSpaziato ? QStringLiteral(" ") : QString();
        // Only a group of exactly one takes the singular: 1000 is "mille", but 21000 is
        // "ventunomila".
        if (parole == QLatin1String("uno"))
            return QString::fromLatin1(uno) + spazio;
        return parole + QString::fromLatin1(molti) + spazio;
    };

    QString testo;
    if (miliardi > 0)
        testo += gruppo(int(std::fmod(miliardi, 1000.0)), lSpaziato ? "un miliardo" : "unmiliardo",
            lSpaziato ? " miliardi" : "miliardi");
    if (milioni > 0)
        testo += gruppo(milioni, lSpaziato ? "un milione" : "unmilione", lSpaziato ? " milioni" : "milioni");
    if (migliaia > 0)
        testo += gruppo(migliaia, "mille", "mila");
    // Units skip the group helper because they have no name to add and 1 must stay "uno".
    if (unita > 0)
        testo += CentinaiaInLettere(unita);
    // Cents are padded to two digits, so five cents read "/05".
    if (centesimi > 0)
        testo += u'/' + QStringLiteral("%1").arg(centesimi, 2, 10, QLatin1Char('0'));
    else if (lZeroCentesimi)
        testo += QStringLiteral("/00");

    testo = testo.trimmed();
    // An amount below one has only its cents so far: 0.50 is "/50" and becomes "zero/50".
    if (testo.startsWith(u'/'))
        testo.prepend(QStringLiteral("zero"));
    // A zero amount gives an empty text here, which ImportoInLettere turns back into "zero/00".
    if (testo == QLatin1String("zero/00") || testo == QLatin1String("/00"))
        return QString();
    return testo;
}

QString ImportoInLettere(double nImporto)
{
    const QString testo = NumeroInLettere(nImporto, true, false);
    return testo.isEmpty() ? QStringLiteral("zero/00") : testo;
}

qint64 MassimoComuneDivisore(qint64 a, qint64 b)
{
    // Euclid's algorithm: 48 and 18 go through 18 and 12, then 12 and 6, to 6. With b at zero the
    // result is a itself, so a whole number in FrazioneDaDecimale gets the denominator 1.
    while (b != 0) {
        const qint64 t = b;
        b = a % b;
        a = t;
    }
    return a;
}

QString FrazioneDaDecimale(double nValore)
{
    const double intero = std::trunc(nValore);
    const double frazione = nValore - intero;
    constexpr qint64 kScala = 100000000;

    // The fraction is taken to eight decimals and reduced: 0.75 is 75000000 over 100000000, and
    // dividing both by 25000000 gives 3/4.
    qint64 numeratore = qint64(std::trunc(frazione * double(kScala)));
    // The divisor's sign would otherwise carry into the denominator of a negative value.
    const qint64 divisore = qAbs(MassimoComuneDivisore(kScala, numeratore));
    numeratore /= divisore;
    qint64 denominatore = kScala / divisore;

    // A large denominator suggests a periodic decimal, so the nearest fraction with a denominator
    // up to 2000 is searched instead. One third reduces badly from eight decimals but is found as
    // 1/3.
    if (denominatore >= 2000) {
        double migliore = 1;
        for (int k = 2; k <= 2000; ++k) {
            qint64 h = qint64(std::nearbyint(frazione * k));
            if (h == 0)
                h = 1;
            const double errore = std::fabs(frazione - double(h) / k);
            // The strict comparison keeps the smallest denominator among equals, so 1/3 is not
            // replaced by 2/6.
            if (errore < migliore) {
                migliore = errore;
                denominatore = k;
                numeratore = h;
            }
        }
    }
    // The whole part joins the numerator: 2.75 is 3/4 plus 2 times 4 quarters, that is 11/4.
    if (intero > 0)
        numeratore += qint64(intero) * denominatore;
    // Zero and negative values both end as "0".
    if (numeratore <= 0)
        return QStringLiteral("0");
    return QStringLiteral("%1/%2").arg(numeratore).arg(denominatore);
}

QString TestoEuro(double nValore, bool lEuro)
{
    // Only an exact zero is left blank; 0.001 with lEuro still shows a zero amount.
    if (nValore == 0)
        return QString();
    if (lEuro)
        return QStringLiteral("€ ") + FormattaNumero(nValore, 2);
    return FormattaGenerale(nValore);
}

QString BinarioDaIntero(qint64 nValore, int nCifre)
{
    const int cifre = qMin(nCifre, 32);
    QString risultato;
    // The highest bit comes first: 5 in 4 digits is "0101". Bits beyond nCifre are dropped, and a
    // count of zero or less gives an empty text.
    for (int i = cifre - 1; i >= 0; --i)
        risultato += ((nValore >> i) & 1) ? u'1' : u'0';
    return risultato;
}

qint64 VersioneNumerica(const QString &cVersione)
{
    const qsizetype primo = cVersione.indexOf(u'.');
    if (primo < 0)
        return 0;
    const qsizetype secondo = cVersione.indexOf(u'.', primo + 1);
    if (secondo < 0)
        return 0;
    QStringList parti
        = {cVersione.left(primo), cVersione.mid(primo + 1, secondo - primo - 1), cVersione.mid(secondo + 1, 99)};
    const QChar decimale = FormatSettings::current().decimalSeparator;
    double valori[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // An empty part counts as zero: "1..5" gives 10005.
        if (parti[i].isEmpty())
            parti[i] = QStringLiteral("0");
        // Only whole numbers make a version or a surface in hectares, ares and centiares.
        if (!leggiNumero(parti[i], decimale, valori[i]) || valori[i] != std::trunc(valori[i])
            || std::fabs(valori[i]) > 1e12)
            return 0;
    }
    // "2.10.5" gives 20000 + 1000 + 5 = 21005. The bound checked above keeps these products within
    // qint64.
    return qint64(valori[0]) * 10000 + qint64(valori[1]) * 100 + qint64(valori[2]);
}

int ConfrontaVersioni(const QString &cVersione1, const QString &cVersione2)
{
    const QStringList parti1 = cVersione1.trimmed().split(u'.');
    const QStringList parti2 = cVersione2.trimmed().split(u'.');
    const qsizetype n = qMax(parti1.size(), parti2.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Parts compare as numbers, so "1.10" comes after "1.9". A missing part counts as 0,
        // making "1.2" equal to "1.2.0", and so does one that is not a number.
        const qint64 a = i < parti1.size() ? parti1.at(i).trimmed().toLongLong() : 0;
        const qint64 b = i < parti2.size() ? parti2.at(i).trimmed().toLongLong() : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool IsData(const QString &cTesto)
{
    return dataDaTesto(cTesto).isValid();
}

QString NomeMese(int nMese)
{
    static const char *const mesi[] = {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto",
        "settembre", "ottobre", "novembre", "dicembre"};
    if (nMese < 1 || nMese > 12)
        return QString();
    return QString::fromLatin1(mesi[nMese - 1]);
}

QString DataEstesa(const QDate &dData)
{
    if (isDataZero(dData))
        return QString();
    const QString giorno = dData.day() == 1 ? QStringLiteral("1° ") : QString::number(dData.day()) + u' ';
    return giorno + NomeMese(dData.month()) + u' ' + QString::number(dData.year());
}

QString DataOrdinabile(const QDate &dData)
{
    if (isDataZero(dData) || dData < kDataZero)
        return QString();
    // Year first and zero padding make text order match date order, as in 2024.03.05.
    return QStringLiteral("%1.%2.%3")
        .arg(dData.year(), 4, 10, QLatin1Char('0'))
        .arg(dData.month(), 2, 10, QLatin1Char('0'))
        .arg(dData.day(), 2, 10, QLatin1Char('0'));
}

int MesiTraDate(const QDate &dData1, const QDate &dData2)
{
    const QDate d1 = dData1.isValid() ? dData1 : kDataZero;
    const QDate d2 = dData2.isValid() ? dData2 : kDataZero;
    constexpr double kGiorniMese = 365.0 / 12.0;
    // Both end days count and the order of the dates does not matter.
    const qint64 giorni = qAbs(d1.daysTo(d2)) + 1;
    const qint64 mesi = qint64(std::trunc(double(giorni) / kGiorniMese));
    // A remainder of more than 15 days counts as a month. From 1 January to 15 February there are
    // 46 days: one month of about 30.42 leaves 15.58, so the result is 2; one day less leaves
    // 14.58 and gives 1.
    return int(giorni - double(mesi) * kGiorniMese > 15 ? mesi + 1 : mesi);
}

/*
 * Evaluates a typed arithmetic expression by recursive descent, computing values while reading,
 * without building a tree. CalcolaEspressione creates a Valutatore and calls espressione, which
 * goes down through termine to fattore; fattore reads a number, a function call or a parenthesis,
 * and the last two lead back to espressione. All the steps share m_pos, which each leaves on the
 * first character it did not use. An error is recorded as message and position, then Interruzione
 * unwinds the recursion to CalcolaEspressione, which fills the result.
 */
#include "formule.h"

#include "platform/core/formatsettings.h"

#include <QList>
#include <QLocale>
#include <cmath>
#include <numbers>

namespace {

constexpr double kLimite = 1e37; // sums and differences
// Compared with sums or differences of base 10 logarithms, so the size of a result is known before
// it is computed.
constexpr double kEsponenteLimite = 37; // orders of magnitude of products, quotients, squares, exponentials
// Deeper nesting would exhaust the stack of the recursive descent.
constexpr int kAnnidamentoMassimo = 1000;

const QString Q = QStringLiteral("\"");

// Unwinds the parse once an error has been recorded.
struct Interruzione { };

// Accepts ASCII digits alone; QChar::isDigit would also take digits of other scripts.
bool cifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits are not part of a name, so in "PI2" the name ends at PI and the 2 is reported as an
// unexpected character.
bool carattereDiNome(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'&';
}

double segno(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

// An instance reads its text once: the position, nesting depth and error are not reset, so each
// expression needs a new one.
class Valutatore {
public:
    Valutatore(const QString &testo, QChar separatore)
        : m_testo(testo)
        , m_separatore(separatore)
    {
    }

    double espressione();
    void saltaSpazi()
    {
        while (!fine() && m_testo.at(m_pos) == u' ')
            ++m_pos;
    }
    bool fine() const { return m_pos >= m_testo.size(); }
    QChar corrente() const { return m_testo.at(m_pos); }
    // Counted from 1, which leaves 0 free to mean that no error was recorded.
    int posizione() const { return int(m_pos) + 1; }

    // Records the error at the current position; the last one recorded is the one reported.
    void segnala(const QString &messaggio)
    {
        m_messaggio = QStringLiteral("Errore: ") + messaggio;
        m_posizioneErrore = posizione();
    }
    // Being noreturn, it lets fattore and calcolaFunzione end with a call to it instead of a
    // return value.
    [[noreturn]] void interrompi(const QString &messaggio)
    {
        segnala(messaggio);
        throw Interruzione {};
    }

    QString m_messaggio;
    int m_posizioneErrore = 0;

private:
    double termine();
    double fattore();
    double numero();
    double funzione();
    double calcolaFunzione(const QString &nome, const QList<double> &argomenti);

    double somma(double a, double b);
    double differenza(double a, double b);
    double prodotto(double a, double b);
    double quoziente(double a, double b);
    double potenza(double a, double b);

    // Called for each opening parenthesis, plain or of a function, because those are the two ways
    // the recursion goes deeper. The count is lowered at the matching close; after an error it no
    // longer matters, as evaluation ends.
    void entra()
    {
        if (++m_annidamento > kAnnidamentoMassimo)
            interrompi(QStringLiteral("Troppe parentesi annidate nell'espressione"));
    }

    QString m_testo;
    QChar m_separatore;
    // Index of the next unread character; it equals the text's size at the end, so fine must be
    // tested before corrente.
    qsizetype m_pos = 0;
    int m_annidamento = 0;
};

// A sign is accepted here, at the start of a whole expression, and covers the entire first term:
// -2^2 is -(2^2) = -4. After an operator it is refused, so 2*-3 is an error and has to be written
// 2*(-3).
double Valutatore::espressione()
{
    saltaSpazi();
    if (fine())
        interrompi(QStringLiteral("Non è presente nessuna espressione"));
    bool negativo = false;
    if (corrente() == u'+' || corrente() == u'-') {
        negativo = corrente() == u'-';
        ++m_pos;
    }
    double valore = termine();
    if (negativo)
        valore = -valore;
    // Works from left to right, so 10-4-3 is 3. An unknown character ends the loop without an
    // error, because it may be the ')' or ';' that the caller is waiting for.
    for (;;) {
        saltaSpazi();
        if (fine())
            break;
        const QChar op = corrente();
        if (op == u'+') {
            ++m_pos;
            valore = somma(valore, termine());
        } else if (op == u'-') {
            ++m_pos;
            valore = differenza(valore, termine());
        } else {
            break;
        }
    }
    return valore;
}

// The operators *, / and ^ share one level of precedence and are applied from left to right: 2*3^2
// is 6^2 = 36, and 2^3^2 is 8^2 = 64. Giving ^ a level of its own would change the results of
// existing expressions.
double Valutatore::termine()
{
    saltaSpazi();
    if (fine())
        interrompi(QStringLiteral("Manca un termine nell'espressione"));
    double valore = fattore();
    for (;;) {
        saltaSpazi();
        if (fine())
            break;
        const QChar op = corrente();
        if (op == u'*') {
            ++m_pos;
            valore = prodotto(valore, fattore());
        } else if (op == u'/') {
            ++m_pos;
            valore = quoziente(valore, fattore());
        } else if (op == u'^') {
            ++m_pos;
            valore = potenza(valore, fattore());
        } else {
            break;
        }
    }
    return valore;
}

double Valutatore::fattore()
{
    saltaSpazi();
    if (fine())
        interrompi(QStringLiteral("Fattore mancante nell'espressione"));
    const QChar c = corrente();
    if (c == u'(') {
        // Counted before moving on, so the error position is that of the parenthesis that goes too
        // deep.
        entra();
        ++m_pos;
        const double valore = espressione();
        saltaSpazi();
        if (fine())
            interrompi(Q + u')' + Q + QStringLiteral(" mancante nell'espressione"));
        // Reached when the inner expression stopped at something it could not use, such as the ';'
        // in (1;2).
        if (corrente() != u')')
            interrompi(QStringLiteral("Espressione non seguita da ") + Q + u')' + Q);
        ++m_pos;
        --m_annidamento;
        return valore;
    }
    if (cifra(c))
        return numero();
    if (carattereDiNome(c))
        return funzione();
    interrompi(QStringLiteral("Funzione, numero, o ") + Q + u'(' + Q + QStringLiteral(" mancante"));
}

double Valutatore::numero()
{
    const qsizetype inizio = m_pos;
    // Significant digits of the whole part: more than 37, or 37 other than 10^36, exceed 10^36.
    qsizetype significative = 0;
    bool soloPotenza = true;
    while (!fine() && cifra(corrente())) {
        // Leading zeros are not counted, so 007 has one significant digit.
        if (significative > 0 || corrente() != u'0') {
            if (significative > 0 && corrente() != u'0')
                soloPotenza = false;
            if (significative == 0 && corrente() != u'1')
                soloPotenza = false;
            ++significative;
        }
        // Tested before m_pos moves, so the error points at the digit that goes too far. A 1
        // followed by 36 zeros passes with 37 digits; with any other digit among them the 37th
        // stops the reading.
        if (significative > 37 || (significative == 37 && !soloPotenza))
            interrompi(QStringLiteral("Overflow"));
        ++m_pos;
    }
    QString cifre = m_testo.mid(inizio, m_pos - inizio);
    // A separator must be followed by at least one digit, so "3," is an error. There is no
    // exponent notation: in 1E5 the number ends at 1 and the E is reported as unexpected.
    if (!fine() && corrente() == m_separatore) {
        ++m_pos;
        if (fine())
            interrompi(QStringLiteral("Raggiunta la fine dell'espressione dove dovevano esserci i decimali"));
        if (!cifra(corrente()))
            interrompi(QStringLiteral("Decimali mancanti nell'espressione"));
        const qsizetype inizioDecimali = m_pos;
        while (!fine() && cifra(corrente()))
            ++m_pos;
        // Joined with a point whatever the user's separator is, because the conversion below uses
        // the C locale.
        cifre += u'.' + m_testo.mid(inizioDecimali, m_pos - inizioDecimali);
    }
    // The digits converted at once: the nearest double, as a typed constant should be.
    return QLocale::c().toDouble(cifre);
}

double Valutatore::funzione()
{
    const qsizetype inizio = m_pos;
    while (!fine() && carattereDiNome(corrente()))
        ++m_pos;
    // Names are compared in upper case, so sin and SIN are the same function.
    const QString nome = m_testo.mid(inizio, m_pos - inizio).toUpper();
    QList<double> argomenti;
    saltaSpazi();
    // Without a parenthesis the argument list stays empty, which is how PI is written. Once opened
    // it needs at least one argument: PI() stops in fattore at the ')'.
    if (!fine() && corrente() == u'(') {
        entra();
        ++m_pos;
        for (;;) {
            // Each argument is a full expression and may start with its own sign, as in ABS(-2).
            argomenti.append(espressione());
            saltaSpazi();
            if (fine())
                interrompi(QStringLiteral("Manca la ") + Q + u')' + Q + QStringLiteral(" per terminare la funzione"));
            if (corrente() == u';') {
                ++m_pos;
                continue;
            }
            if (corrente() != u')')
                interrompi(QStringLiteral("Manca il punto e virgola tra i parametri"));
            ++m_pos;
            break;
        }
        --m_annidamento;
    }
    // The arguments have been read by now, so errors found in the function are placed after its
    // closing parenthesis.
    return calcolaFunzione(nome, argomenti);
}

// Tries the functions of one argument first, then PI, then those with several parameters; a name
// that matches none reaches the error at the end. The name must already be in upper case.
double Valutatore::calcolaFunzione(const QString &nome, const QList<double> &argomenti)
{
    // Functions of one argument; INT names itself in lower case.
    static const QStringList unArgomento = {QStringLiteral("ABS"), QStringLiteral("ARCTAN"), QStringLiteral("COS"),
        QStringLiteral("SIN"), QStringLiteral("EXP"), QStringLiteral("LN"), QStringLiteral("SQR"),
        QStringLiteral("SQRT"), QStringLiteral("INT")};
    if (unArgomento.contains(nome)) {
        const QString n = Q + (nome == QLatin1String("INT") ? QStringLiteral("int") : nome) + Q;
        if (argomenti.isEmpty())
            interrompi(QStringLiteral("Manca il parametro della funzione ") + n);
        if (argomenti.size() > 1)
            interrompi(QStringLiteral("Argomento estraneo alla funzione ") + n);
        const double x = argomenti.first();
        if (nome == QLatin1String("ABS"))
            return std::fabs(x);
        if (nome == QLatin1String("ARCTAN"))
            return std::atan(x);
        if (nome == QLatin1String("COS"))
            return std::cos(x);
        if (nome == QLatin1String("SIN"))
            return std::sin(x);
        if (nome == QLatin1String("EXP")) {
            // The power of ten of the result: for x = 100 it is about 43.4, an overflow, while 85
            // gives about 36.9 and passes. Results that are too small become 0 without an error.
            const double e = x / std::numbers::ln10;
            if (e < -kEsponenteLimite)
                return 0;
            if (e > kEsponenteLimite)
                interrompi(QStringLiteral("Overflow nel calcolare la funzione ") + n);
            return std::exp(x);
        }
        if (nome == QLatin1String("LN")) {
            if (x <= 0)
                interrompi(
                    QStringLiteral("Il parametro della funzione ") + n + QStringLiteral(" deve essere positivo"));
            return std::log(x);
        }
        if (nome == QLatin1String("SQR")) {
            if (x == 0)
                return 0;
            // A square doubles the order of magnitude, so an argument of 10^19 gives 38 and
            // overflows.
            const double e = 2 * std::log10(std::fabs(x));
            if (e < -kEsponenteLimite)
                return 0;
            if (e > kEsponenteLimite)
                interrompi(QStringLiteral("Overflow nel calcolare la funzione ") + n);
            return x * x;
        }
        if (nome == QLatin1String("SQRT")) {
            if (x < 0)
                interrompi(
                    QStringLiteral("Il parametro della funzione ") + n + QStringLiteral(" deve essere positivo"));
            return std::sqrt(x);
        }
        // Cuts towards zero: -2.7 gives -2, where rounding down would give -3.
        return std::trunc(x); // INT
    }
    if (nome == QLatin1String("PI")) {
        if (!argomenti.isEmpty())
            interrompi(QStringLiteral("Argomento estraneo alla funzione ") + Q + nome + Q);
        return std::numbers::pi;
    }

    // Functions with a display name: the count is checked first, then (for some) the values; the last
    // message raised is the one reported.
    bool errore = false;
    // Unlike interrompi it returns, so the checks after it still run and may replace the message.
    // Each path must therefore test errore or end in termina before giving a value.
    auto errato = [&](const QString &messaggio) {
        segnala(messaggio);
        errore = true;
    };
    // Arguments fill the parameters from the last one backwards; missing leading ones count as 0.
    auto parametri = [&](int quanti, const QString &d, const QString &verbo) {
        const QString D = Q + d + Q;
        if (argomenti.isEmpty())
            errato(QStringLiteral("Mancano i parametri per la funzione ") + D);
        else if (argomenti.size() > quanti)
            errato(QStringLiteral("La funzione ") + D + u' ' + verbo
                + QStringLiteral(" più parametri di quelli necessari"));
        else if (argomenti.size() < quanti)
            errato(QStringLiteral("La funzione ") + D + u' ' + verbo
                + QStringLiteral(" meno parametri di quelli necessari"));
        // The list has the full length whatever was typed, so the callers can index it even after
        // a count error. With three parameters, the arguments 5;7 give 0, 5, 7, and 1;2;3;4 give
        // 2, 3, 4.
        QList<double> p(quanti, 0.0);
        for (qsizetype i = 1; i <= quanti && i <= argomenti.size(); ++i)
            p[quanti - i] = argomenti.at(argomenti.size() - i);
        return p;
    };
    auto termina = [&](double valore, const QString &d) {
        // A result that is not finite is reported as an overflow, unless an error is already
        // recorded, whose message must stay.
        if (!errore && !std::isfinite(valore))
            errato(QStringLiteral("Overflow nel calcolare la funzione ") + Q + d + Q);
        if (errore)
            throw Interruzione {};
        return valore;
    };
    const QString contiente = QStringLiteral("contiente");

    if (nome == QLatin1String("&")) {
        const QString d = QStringLiteral("&& (erone)");
        const QList<double> p = parametri(3, d, QStringLiteral("contiene"));
        const double a = p[0], b = p[1], c = p[2];
        // Half the perimeter, as in Heron's formula: sides 3, 4 and 5 give s = 6 and the area
        // sqrt(6*3*2*1) = 6. A side longer than s exceeds the other two together and cannot close
        // a triangle; one equal to s passes and gives area 0.
        const double s = (a + b + c) / 2;
        if (a <= 0 || b <= 0 || c <= 0)
            errato(QStringLiteral("I parametri della funzione ") + Q + d + Q
                + QStringLiteral(" devono essere maggiori di zero"));
        else if (a > s || b > s || c > s)
            errato(QStringLiteral("I parametri della funzione ") + Q + d + Q + QStringLiteral(" sono errati"));
        if (errore)
            throw Interruzione {};
        return termina(std::sqrt(s * (s - a) * (s - b) * (s - c)), d);
    }
    if (nome == QLatin1String("TRAPL")) {
        const QString d = QStringLiteral("TrapL (Area Trapezio)");
        const QString dValori = Q + QStringLiteral("TrapL (area trapezio)") + Q;
        const QList<double> p = parametri(4, d, contiente);
        const double B = p[0], l1 = p[1], b = p[2], l2 = p[3];
        // Stays 0 when the bases are equal, which is then refused below: the sides of a
        // parallelogram do not fix its height.
        double h2 = 0;
        if (B <= 0 || l1 <= 0 || b <= 0 || l2 <= 0) {
            errato(QStringLiteral("I parametri della funzione ") + dValori
                + QStringLiteral(" devono essere maggiori di zero"));
        } else {
            // Projection of the right side on the larger base, then the height from the right side.
            if (B != b) {
                // Bases 10 and 4 with sides of 5 give pr = 36 / 12 = 3, h2 = 25 - 9 = 16 and the
                // area 4 * 14 / 2 = 28.
                const double pr = ((B - b) * (B - b) + l2 * l2 - l1 * l1) / (2 * (B - b));
                h2 = l2 * l2 - pr * pr;
            }
            // Written as a negation so that a NaN is refused too.
            if (!(h2 > 0))
                errato(QStringLiteral("I parametri della funzione ") + dValori + QStringLiteral(" sono errati"));
        }
        if (errore)
            throw Interruzione {};
        return termina(std::sqrt(h2) * (B + b) / 2, d);
    }
    if (nome == QLatin1String("TRAPH")) {
        const QString d = QStringLiteral("TrapH (Area Trapezio)");
        const QList<double> p = parametri(3, d, contiente);
        const double B = p[0], b = p[1], h = p[2];
        if (B <= 0 || b <= 0 || h <= 0)
            errato(QStringLiteral("I parametri della funzione ") + Q + d + Q
                + QStringLiteral(" devono essere maggiori di zero"));
        // No test of errore is needed before this, since termina throws when one is recorded.
        return termina(h * (B + b) / 2, d);
    }
    if (nome == QLatin1String("INTP") || nome == QLatin1String("INTPERC")) {
        const bool tronca = nome == QLatin1String("INTP");
        const QString d
            = tronca ? QStringLiteral("intp (interpolazione)") : QStringLiteral("intperc (interpolazione percentuale)");
        const QList<double> p = parametri(5, d, contiente);
        // Leaves before the values are checked, so that the message about the count is the one
        // reported.
        if (errore)
            throw Interruzione {};
        const double x = p[0], x1 = p[1], x2 = p[2], y1 = p[3], y2 = p[4];
        if (x2 == x1 || y2 == y1)
            errato(QStringLiteral("La funzione ") + Q + d + Q + QStringLiteral(" contiente dei parametri non validi"));
        if (errore)
            throw Interruzione {};
        // The line through (x1, y1) and (x2, y2), also outside that interval. The arguments
        // 15;10;20;100;205 give 100 + 105 * 5 / 10 = 152.5, which INTP cuts to 152 and INTPERC
        // keeps.
        const double y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        return termina(tronca ? std::trunc(y) : y, d);
    }
    if (nome == QLatin1String("ELEV")) {
        const QString d = QStringLiteral("elev");
        const QList<double> p = parametri(2, d, contiente);
        if (errore)
            throw Interruzione {};
        const double base = p[0], esponente = p[1];
        // The zero base is tested before the zero exponent, so ELEV(0;0) is 0 and not 1.
        if (base == 0)
            return 0;
        if (esponente == 0)
            return 1;
        return termina(segno(base) * std::pow(std::fabs(base), esponente), d);
    }
    if (nome == QLatin1String("AMMFR")) {
        const QString d = QStringLiteral("ammfr (ammortamento francese)");
        const QList<double> p = parametri(5, d, contiente);
        const double C = p[0], r = p[1], n = p[2], k1 = p[3], k2 = p[4];
        const double i = r / 100;
        // The power is taken of the absolute value, because pow of a negative base with a
        // fractional exponent gives NaN; the sign is put back afterwards. A base of 0 is set
        // apart, as a negative n would make it infinite.
        const double q = (1 + i) == 0 ? 0 : segno(1 + i) * std::pow(std::fabs(1 + i), n);
        // A zero divisor (k1 x k2, or q - 1) has no instalment either.
        if (r == 0 || n == 0 || k1 * k2 == 0 || q == 1)
            errato(QStringLiteral("la funzione ") + Q + d + Q + QStringLiteral(" contiente un parametro errato"));
        if (errore)
            throw Interruzione {};
        // With C = 1000, r = 10, n = 2 and both k1 and k2 equal to 1, q is 1.21 and the result
        // 1000 * 0.1 * 1.21 / 0.21, about 576.19.
        return termina(C * i * q / (q - 1) / (k1 * k2), d);
    }
    interrompi(QStringLiteral("La funzione ") + Q + nome + Q + QStringLiteral(" è sconosciuta"));
}

// Only operands of the same sign can make a sum larger than both, so the limit is tested just for
// those.
double Valutatore::somma(double a, double b)
{
    const double s = a + b;
    if ((a > 0 && b > 0 && s > kLimite) || (a < 0 && b < 0 && s < -kLimite))
        interrompi(QStringLiteral("Overflow nel calcolare l'addizione"));
    return s;
}

// The mirror case of somma: a difference grows beyond its operands when their signs are opposite.
double Valutatore::differenza(double a, double b)
{
    const double d = a - b;
    if ((a < 0 && b > 0 && d < -kLimite) || (a > 0 && b < 0 && d > kLimite))
        interrompi(QStringLiteral("Overflow nel calcolare la sottrazione"));
    return d;
}

double Valutatore::prodotto(double a, double b)
{
    if (a == 0 || b == 0)
        return 0;
    // The order of magnitude of the product: 10^20 * 10^18 gives 38 and overflows. Below -37 the
    // product counts as 0 and is not an error.
    const double e = std::log10(std::fabs(a)) + std::log10(std::fabs(b));
    if (e < -kEsponenteLimite)
        return 0;
    if (e > kEsponenteLimite)
        interrompi(QStringLiteral("Overflow nel calcolare la moltiplicazione"));
    return a * b;
}

double Valutatore::quoziente(double a, double b)
{
    // Tested before the zero dividend, so 0/0 is reported as a division by zero.
    if (b == 0)
        interrompi(QStringLiteral("Di divisione per zero"));
    if (a == 0)
        return 0;
    const double e = std::log10(std::fabs(a)) - std::log10(std::fabs(b));
    if (e < -kEsponenteLimite)
        return 0;
    if (e > kEsponenteLimite)
        interrompi(QStringLiteral("Overflow nel calcolare la divisione"));
    return a / b;
}

// The sign of the base survives whatever the exponent: (-2) ^ 2 is -4.
double Valutatore::potenza(double a, double b)
{
    if (a == 0)
        return 0; // as ELEV: a zero base gives 0
    // Working on the absolute value allows fractional exponents of negative bases: (-8)^(1/3)
    // gives about -2 instead of NaN.
    const double valore = segno(a) * std::pow(std::fabs(a), b);
    // The bound here is the range of a double and not 37 orders of magnitude: 10^50 passes by
    // itself, but 10^50*1 is then refused by prodotto.
    if (!std::isfinite(valore))
        interrompi(QStringLiteral("Overflow nel calcolare l'elevamento a potenza"));
    return valore;
}

} // namespace

RisultatoFormula CalcolaEspressione(const QString &cTesto)
{
    const QChar separatore = FormatSettings::current().decimalSeparator;
    QString testo = cTesto;
    // Allows ",5" for "0,5" at the very start of the text. Elsewhere a number needs its whole
    // part, so 1+,5 is an error.
    if (!testo.isEmpty() && testo.front() == separatore)
        testo.prepend(u'0');

    // Declared outside the try, so that the recorded message and position can still be read after
    // the unwinding.
    Valutatore valutatore(testo, separatore);
    RisultatoFormula risultato;
    try {
        risultato.nValore = valutatore.espressione();
        valutatore.saltaSpazi();
        // espressione stops at the first character it cannot use, so text left over, as in "2)",
        // has to be caught here.
        if (!valutatore.fine())
            valutatore.segnala(QStringLiteral("Carattere ") + Q + valutatore.corrente() + Q
                + QStringLiteral(" non previsto alla posizione ") + QString::number(valutatore.posizione()));
    } catch (const Interruzione &) {
    }
    risultato.nPosizioneErrore = valutatore.m_posizioneErrore;
    risultato.lErrore = risultato.nPosizioneErrore != 0;
    if (risultato.lErrore) {
        // A value may have been computed before the error was found, as the 2 in "2 3", and must
        // not reach the caller.
        risultato.nValore = 0;
        risultato.cMessaggio = valutatore.m_messaggio;
    }
    return risultato;
}

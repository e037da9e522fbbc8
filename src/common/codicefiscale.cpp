#include "codicefiscale.h"

#include "common/messaggi.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <array>
#include <optional>

namespace {

const QString kTreSpazi = QStringLiteral("   ");
const QString kQuattroSpazi = QStringLiteral("    ");
const QString kLettereMesi = QStringLiteral("ABCDEHLMPRST");

// Capitals of the letters a to z only.
QString MaiuscoleAZ(QString testo)
{
    for (QChar &c : testo) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return testo;
}

QString SenzaSpaziIniziali(const QString &testo)
{
    qsizetype i = 0;
    while (i < testo.size() && testo.at(i) <= u' ')
        ++i;
    return testo.mid(i);
}

// The letter A to Z that a character counts as: accented letters count as their plain letter (À as A, é as
// E); null for anything that is no letter of the alphabet.
QChar LetteraDelCodice(QChar c)
{
    if (c >= u'A' && c <= u'Z')
        return c;
    if (c >= u'a' && c <= u'z')
        return QChar(c.unicode() - u'a' + u'A');
    if (c.unicode() < 0x80 || !c.isLetter())
        return {};
    const QChar base = QString(c).normalized(QString::NormalizationForm_D).front();
    if (base.unicode() < 0x80 && base != c)
        return LetteraDelCodice(base);
    return {};
}

// Three characters of a surname or first name: consonants first, then vowels, then "X"; a first name of
// four consonants or more takes the first, third and fourth. Three blanks when there is no letter.
QString ParteNominativo(const QString &testo, bool nome)
{
    QString consonanti;
    QString vocali;
    for (const QChar c : testo) {
        const QChar lettera = LetteraDelCodice(c);
        if (lettera.isNull())
            continue;
        if (QStringView(u"AEIOU").contains(lettera))
            vocali += lettera;
        else
            consonanti += lettera;
    }
    if (consonanti.isEmpty() && vocali.isEmpty())
        return kTreSpazi;
    if (nome && consonanti.size() >= 4)
        return QString(consonanti.at(0)) + consonanti.at(2) + consonanti.at(3);
    return (consonanti + vocali + QStringLiteral("XXX")).left(3);
}

// The control character of the first fifteen characters; null when one of them is not a capital letter or
// a digit.
QChar CarattereControllo(QStringView quindici)
{
    // Values of the odd positions for 0/A, 1/B, ... 9/J, then K to Z.
    static constexpr std::array<int, 26> kDispari
        = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    if (quindici.size() != 15)
        return {};
    int somma = 0;
    for (qsizetype i = 0; i < 15; ++i) {
        const QChar c = quindici.at(i);
        int valore;
        if (c >= u'0' && c <= u'9')
            valore = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'Z')
            valore = c.unicode() - u'A';
        else
            return {};
        // Positions count from 1: index 0 is the first odd position.
        somma += i % 2 == 0 ? kDispari[valore] : valore;
    }
    return QChar(u'A' + somma % 26);
}

// Reads a date written in the locale's short date form: day, month and year in the order of the form,
// separated by its separator, with one or two digits for day and month and a two-digit year taken within
// fifty years of the current one.
std::optional<QDate> LeggiData(const QString &testo)
{
    const QString formato = FormatSettings::current().shortDateFormat;
    QChar separatore = u'/';
    QString ordine;
    for (const QChar c : formato) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y') {
            if (!ordine.contains(l))
                ordine += l;
        } else if (ordine.size() == 1 && separatore == u'/') {
            separatore = c;
        }
    }
    if (ordine.size() != 3)
        ordine = QStringLiteral("dmy");

    const QStringList parti = testo.trimmed().split(separatore);
    if (parti.size() != 3)
        return std::nullopt;
    int giorno = 0;
    int mese = 0;
    int anno = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString parte = parti.at(i).trimmed();
        const qsizetype massimo = ordine.at(i) == u'y' ? 4 : 2;
        if (parte.isEmpty() || parte.size() > massimo)
            return std::nullopt;
        for (const QChar c : parte) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const int numero = parte.toInt();
        switch (ordine.at(i).unicode()) {
        case u'd':
            giorno = numero;
            break;
        case u'm':
            mese = numero;
            break;
        default:
            anno = numero;
            if (parte.size() <= 2) {
                const int inizio = Clock::current().today().year() - 50;
                anno += inizio / 100 * 100;
                if (anno < inizio)
                    anno += 100;
            }
            break;
        }
    }
    if (anno < 1)
        return std::nullopt;
    const QDate data(anno, mese, giorno);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

} // namespace

TCodiceFiscale::TCodiceFiscale(QObject *owner)
    : QObject(owner)
{
}

void TCodiceFiscale::SetCognome(const QString &valore)
{
    if (valore != m_cognome)
        m_cognome = valore;
}

void TCodiceFiscale::SetNome(const QString &valore)
{
    if (valore != m_nome)
        m_nome = valore;
}

void TCodiceFiscale::SetLuogodiNascita(const QString &valore)
{
    if (valore != m_luogodiNascita)
        m_luogodiNascita = valore;
}

void TCodiceFiscale::SetDatadiNascita(const QString &valore)
{
    if (valore == m_datadiNascita)
        return;
    if (valore.isEmpty()) {
        m_datadiNascita.clear();
        return;
    }
    const std::optional<QDate> data = LeggiData(valore);
    if (!data) {
        m_datadiNascita.clear();
        MessaggioErrore(QStringLiteral("Data non valida"));
        return;
    }
    m_datadiNascita = data->toString(FormatSettings::current().shortDateFormat);
}

void TCodiceFiscale::SetSesso(const QString &valore)
{
    if (valore != m_sesso)
        m_sesso = valore;
}

void TCodiceFiscale::SetCodiceFiscale(const QString &valore)
{
    if (valore != m_codiceFiscale)
        m_codiceFiscale = valore;
}

QString TCodiceFiscale::Calcola(QString &codice)
{
    codice = Calcola();
    return codice;
}

QString TCodiceFiscale::Calcola()
{
    m_cognome = SenzaSpaziIniziali(MaiuscoleAZ(m_cognome));
    m_nome = SenzaSpaziIniziali(MaiuscoleAZ(m_nome));
    m_luogodiNascita = SenzaSpaziIniziali(m_luogodiNascita);
    bool completo = true;

    m_codiceComune = TrovaCodiceComune();
    if (m_codiceComune.trimmed().isEmpty()) {
        m_codiceComune = kQuattroSpazi;
        completo = false;
    }

    QString anno = QStringLiteral("  ");
    QString mese = QStringLiteral(" ");
    QString giorno = QStringLiteral("  ");
    const std::optional<QDate> data = m_datadiNascita.isEmpty() ? std::nullopt : LeggiData(m_datadiNascita);
    if (data) {
        anno = QStringLiteral("%1").arg(data->year() % 100, 2, 10, QChar(u'0'));
        mese = kLettereMesi.at(data->month() - 1);
        const QString sesso = MaiuscoleAZ(m_sesso);
        if (sesso == QLatin1String("MASCHILE") || sesso == QLatin1String("FEMMINILE")) {
            const int numero = data->day() + (sesso == QLatin1String("FEMMINILE") ? 40 : 0);
            giorno = QStringLiteral("%1").arg(numero, 2, 10, QChar(u'0'));
        } else {
            completo = false;
        }
    } else {
        completo = false;
    }

    const QString parteCognome = ParteNominativo(m_cognome, false);
    const QString parteNome = ParteNominativo(m_nome, true);
    if (parteCognome == kTreSpazi || parteNome == kTreSpazi)
        completo = false;

    const QString primi
        = parteCognome + parteNome + anno + mese + giorno + m_codiceComune.left(4).leftJustified(4, u' ');
    const QChar controllo = completo ? CarattereControllo(primi) : QChar();
    m_codiceFiscale = primi + (controllo.isNull() ? QChar(u' ') : controllo);
    return m_codiceFiscale;
}

void TCodiceFiscale::Verifica()
{
    // A code typed in small letters is the same code.
    const QString codice = MaiuscoleAZ(m_codiceFiscale);
    if (codice.size() < 16) {
        m_valido = false;
        return;
    }
    const QChar controllo = CarattereControllo(QStringView(codice).left(15));
    m_valido = !controllo.isNull() && codice.at(15) == controllo;
}

// CODICE of the first row whose COMUNE is the place of birth without regard to case; empty when none.
QString TCodiceFiscale::TrovaCodiceComune()
{
    if (m_dataSetCOMUNI == nullptr || !m_dataSetCOMUNI->isActive())
        return {};
    m_dataSetCOMUNI->first();
    if (m_luogodiNascita.isEmpty()
        || !m_dataSetCOMUNI->locate(QStringLiteral("COMUNE"), {m_luogodiNascita}, LocateOption::CaseInsensitive))
        return {};
    return m_dataSetCOMUNI->fieldByName(QStringLiteral("CODICE")).asString();
}

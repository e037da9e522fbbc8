/*
 * Keeps one mutable, process-wide format, filled from the system locale on first use, and reads
 * typed dates by its field order. Changes made through the shared reference are seen by every
 * later caller, which is how the scoped override works: it saves a copy of the whole format and
 * puts it back at the end.
 */
#include "formatsettings.h"

#include <QLocale>
#include <QRegularExpression>

FormatSettings FormatSettings::fromSystemLocale()
{
    FormatSettings settings;
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return settings;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (decimal.size() == 1)
        settings.decimalSeparator = decimal.front();
    if (group.size() == 1)
        settings.thousandSeparator = group.front();
    // Equal separators would make a number ambiguous. With a comma for both, grouping becomes a
    // point; with any other shared character it becomes a comma.
    if (settings.thousandSeparator == settings.decimalSeparator)
        settings.thousandSeparator = settings.decimalSeparator == u',' ? u'.' : u',';
    return settings;
}

QDate FormatSettings::parseDate(const QString &text, const QDate &today) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QStringList parts = t.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
    // A single run of digits is cut by position: "100570" gives 10, 05 and 70, "10051970" gives
    // 10, 05 and 1970.
    if (parts.size() == 1 && (parts[0].size() == 6 || parts[0].size() == 8))
        parts = {parts[0].left(2), parts[0].mid(2, 2), parts[0].mid(4)};
    if (parts.size() != 3 || (parts[2].size() != 2 && parts[2].size() != 4) || parts[0].size() > 2
        || parts[1].size() > 2)
        return {};
    // Only digits and separators make a date: "1o/05/2020" is no date.
    if (t.contains(QRegularExpression(QStringLiteral("[^0-9/.\\- ]"))))
        return {};
    // Only the relative order of the first d and the first M counts; if either is missing, the day
    // is read first. The year is taken from the last part whatever the format says.
    const qsizetype posDay = shortDateFormat.indexOf(u'd');
    const qsizetype posMonth = shortDateFormat.indexOf(u'M');
    const bool monthFirst = posMonth >= 0 && posDay >= 0 && posMonth < posDay;
    const int day = (monthFirst ? parts[1] : parts[0]).toInt();
    const int month = (monthFirst ? parts[0] : parts[1]).toInt();
    int year = parts[2].toInt();
    // With today in 2025, 45 stays 2045, while 46 becomes 2046, is past the limit and drops to
    // 1946. Late in a century the other branch applies: in 2099, 10 becomes 2010 and moves up to
    // 2110.
    if (parts[2].size() == 2) {
        const int base = today.isValid() ? today.year() : 2000;
        year += (base / 100) * 100;
        if (year > base + 20)
            year -= 100;
        else if (year <= base - 80)
            year += 100;
    }
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

FormatSettings &FormatSettings::current()
{
    static FormatSettings settings = fromSystemLocale();
    return settings;
}

ScopedFormatSettings::ScopedFormatSettings(QChar decimalSeparator, QChar thousandSeparator)
    : m_previous(FormatSettings::current())
{
    FormatSettings::current().decimalSeparator = decimalSeparator;
    FormatSettings::current().thousandSeparator = thousandSeparator;
}

// Nested scopes must end in reverse order, since each one restores the whole format it found.
ScopedFormatSettings::~ScopedFormatSettings()
{
    FormatSettings::current() = m_previous;
}

#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The program's number and date format: the separators of the user's locale (LC_NUMERIC), or the Italian
// ones under the C/POSIX locale. Every routine that reads or writes numbers takes them from here.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");

    // Separators of the system locale, Italian under the C locale.
    static FormatSettings fromSystemLocale();

    static FormatSettings &current();

    // A date typed by the user in the order of shortDateFormat: day, month and year separated by any
    // non-digit ("10/5/1970", "10-05-70", "10.05.1970") or run together ("10051970", "100570"). A two-digit
    // year falls within twenty years ahead of today's year and the eighty before it. An impossible date
    // ("31/02/2025") or an unreadable text gives an invalid QDate.
    QDate parseDate(const QString &text, const QDate &today) const;
};

// Sets the format for its lifetime (tests), then restores the previous one.
class ScopedFormatSettings {
public:
    ScopedFormatSettings(QChar decimalSeparator, QChar thousandSeparator);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    FormatSettings m_previous;
};

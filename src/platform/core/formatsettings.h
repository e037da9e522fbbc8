#pragma once

#include <QChar>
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

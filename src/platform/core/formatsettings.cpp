#include "formatsettings.h"

#include <QLocale>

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
    if (settings.thousandSeparator == settings.decimalSeparator)
        settings.thousandSeparator = settings.decimalSeparator == u',' ? u'.' : u',';
    return settings;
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

ScopedFormatSettings::~ScopedFormatSettings()
{
    FormatSettings::current() = m_previous;
}

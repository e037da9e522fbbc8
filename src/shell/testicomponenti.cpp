/*
 * Puts Italian texts in place of the English ones of the interface components, through two
 * translators installed in the application. ImpostaTestiComponenti installs one that answers from
 * a fixed table; TraduciComponenti loads Qt's own catalogue and then puts the table back in front
 * of it. The two can be called in either order, and both need the application object, which owns
 * the translators.
 */
#include "testicomponenti.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Built at the first call and shared afterwards. Keys match exactly, case and ampersand included:
// "&Copy" is found, "Copy" is not.
const QHash<QString, QString> &testi()
{
    static const QHash<QString, QString> tabella = {
        {QStringLiteral("<No data to display>"),
            QStringLiteral("Nessun record inserito. Premere il pulsante Appendi [+].")},
        {QStringLiteral("Delete record?"), QStringLiteral("Eliminare il record selezionato?")},
        {QStringLiteral("Value out of bounds"), QStringLiteral("Valore non consentito")},
        {QStringLiteral("Today"), QStringLiteral("Oggi")},
        {QStringLiteral("Invalid Date"), QStringLiteral("Data non valida")},
        {QStringLiteral("Clear"), QStringLiteral("Annulla")},
        {QStringLiteral("&Cancel"), QStringLiteral("Annulla")},
        {QStringLiteral("&Undo"), QStringLiteral("Annulla")},
        {QStringLiteral("&Redo"), QStringLiteral("Ripeti")},
        {QStringLiteral("Cu&t"), QStringLiteral("Taglia")},
        {QStringLiteral("&Copy"), QStringLiteral("Copia")},
        {QStringLiteral("&Paste"), QStringLiteral("Incolla")},
        {QStringLiteral("&Delete"), QStringLiteral("Elimina")},
        {QStringLiteral("Select &All"), QStringLiteral("Seleziona tutto")},
    };
    return tabella;
}

// Answers the core texts in every context, ahead of the other translators (the last installed is asked
// first).
class TraduttoreComponenti : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no catalogue loaded reports itself as empty. This one has its texts in
    // the table, so it must say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        // A text that isn't in the table gives a null string, which makes Qt go on to the next
        // translator.
        return testi().value(QString::fromUtf8(sourceText));
    }
};

// Returns a reference to the pointer, so that ImpostaTestiComponenti can set it and
// TraduciComponenti can find the same translator.
TraduttoreComponenti *&traduttoreComponenti()
{
    static TraduttoreComponenti *traduttore = nullptr;
    return traduttore;
}

} // namespace

QString TestoComponente(const QString &cTesto)
{
    return testi().value(cTesto, cTesto);
}

void ImpostaTestiComponenti()
{
    TraduttoreComponenti *&traduttore = traduttoreComponenti();
    if (traduttore)
        return;
    traduttore = new TraduttoreComponenti(QCoreApplication::instance());
    QCoreApplication::installTranslator(traduttore);
}

bool TraduciComponenti()
{
    static QTranslator *traduttore = nullptr;
    if (traduttore)
        return true;
    // The components' own dates and names (the file dialog's months and days) in Italian.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto *qt = new QTranslator(QCoreApplication::instance());
    // The catalogue is looked for by language, with names such as "qtbase_it". On failure nothing
    // is remembered, so a later call tries again, but the Italian default locale set above stays.
    if (!qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    traduttore = qt;
    QCoreApplication::installTranslator(traduttore);
    // The core texts stay ahead of Qt's own wording.
    if (TraduttoreComponenti *componenti = traduttoreComponenti()) {
        // Removing and installing again moves the translator to the front. If it has not been
        // installed yet there is nothing to move: installed later, it comes first anyway.
        QCoreApplication::removeTranslator(componenti);
        QCoreApplication::installTranslator(componenti);
    }
    return true;
}

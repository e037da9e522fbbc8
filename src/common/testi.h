#pragma once

#include <QString>
#include <QStringList>

// Plain-text routines for Italian names, titles and composed sentences.

// Place names: lower case, each word's first letter upper case (breaks: blank, apostrophe); "À" back to "à".
QString MaiuscoleIniziali(const QString &cTesto);
// Person names and addresses: the same with the hyphen as a break too, accented capitals kept.
QString MaiuscoleInizialiNome(const QString &cTesto);
// Upper case in which à è é ì ò ù become À È É Ì Ò Ù.
QString MaiuscoloAccentato(const QString &cTesto);
// Without a final "." and without everything from the first "(", trimmed: "Roma (RM)." gives "Roma".
QString PulisciTitolo(const QString &cTesto);
// True for the built-in report templates, whose names hold "01 -".
bool ModelloPeriziaProtetto(const QString &cNomeModello);
// Every cVariabile (exact case) replaced by cPrefisso + cValore when the value is not empty.
QString SostituisciSeValorizzato(
    const QString &cTesto, const QString &cVariabile, const QString &cValore, const QString &cPrefisso);
// "graffata alla particella ..." from CR LF rows of sheet TAB parcel TAB sub-parcel.
QString TestoParticelleGraffate(const QString &cRighe);
// What follows a building permit's kind: " n. " number " del " date of the permit, then " (domanda in data "
// date ", prot. " number ")" of the application; without a permit, ", prot. " number " del " date of the
// application. Dates come as printed, empty when not set; whatever is empty is left out with its words.
QString EstremiPraticaEdilizia(const QString &cNumeroDomanda, const QString &cDataDomanda, const QString &cNumeroTitolo,
    const QString &cDataTitolo);
// The text without its trailing CR LF pairs.
QString TogliACapoFinali(const QString &cTesto);
// " (" + the text + ")", or nothing when the text is blank: "Frascati (RM)", never "Frascati ()".
QString TraParentesi(const QString &cTesto);
// The parts that are not blank, joined with the separator.
QString UnisciNonVuoti(const QStringList &aParti, const QString &cSeparatore);

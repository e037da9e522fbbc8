/*
 * Composes the texts that grids show for one record by joining several of its fields, plus amounts
 * and editor titles. Two private helpers read the fields so that an unset value arrives as an
 * empty string, and the public functions then decide with isEmpty alone which pieces to join.
 * Nothing is stored or written here: the result depends on the record the dataset stands on at the
 * call, so the caller positions it first.
 */
#include "testipagine.h"

#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"

namespace {

// Trimming makes a field that holds only blanks count as empty in the isEmpty tests below.
QString testo(const ClientDataSet &ds, const char *campo)
{
    return TestoOVuoto(ds, campo).trimmed();
}

QString data(const ClientDataSet &ds, const char *campo)
{
    // A column the dataset does not have and a null value both give an empty string, so callers
    // need no separate test.
    const Field *f = ds.findField(QLatin1String(campo));
    return f && !f->isNull() ? f->displayText() : QString();
}

// "Registrato a <office> il <date>", each part when set.
QString pressoIl(const QString &cInizio, const QString &cPresso, const QString &cData)
{
    QString r = cInizio;
    if (!cPresso.isEmpty())
        r += QStringLiteral(" a ") + cPresso;
    if (!cData.isEmpty())
        r += QStringLiteral(" il ") + cData;
    return r;
}

} // namespace

QString TestoDatiRegistrazioneAtto(const ClientDataSet &atti, const QString &cTesto)
{
    const QString cPresso = testo(atti, "REGISTRATOPRESSO");
    const QString cData = data(atti, "REGISTRATODATA");
    const QString cNumero = testo(atti, "REGISTRATONUM");
    const QString cVolume = testo(atti, "REGISTRATOVOLUME");
    if (cPresso.isEmpty() && cData.isEmpty() && cNumero.isEmpty() && cVolume.isEmpty())
        return cTesto;
    // Office Roma, number 12, volume 3 and no date give "Registrato a Roma al Num. 12 / Vol. 3".
    QString r = pressoIl(QStringLiteral("Registrato"), cPresso, cData);
    if (!cNumero.isEmpty() || !cVolume.isEmpty()) {
        r += QStringLiteral(" al");
        if (!cNumero.isEmpty())
            r += QStringLiteral(" Num. ") + cNumero;
        // The slash only separates the volume from a number before it: volume 3 alone gives
        // "Registrato al Vol. 3".
        if (!cVolume.isEmpty())
            r += (cNumero.isEmpty() ? QString() : QStringLiteral(" /")) + QStringLiteral(" Vol. ") + cVolume;
    }
    return r;
}

QString TestoDatiTrascrizioneAtto(const ClientDataSet &atti, const QString &cTesto)
{
    const QString cPresso = testo(atti, "TRASCRITTOPRESSO");
    const QString cData = data(atti, "TRASCRITTODATA");
    if (cPresso.isEmpty() && cData.isEmpty())
        return cTesto;
    return pressoIl(QStringLiteral("Trascritto"), cPresso, cData);
}

QString TestoTipologiaAtto(const ClientDataSet &atti, const QString &cTesto)
{
    const QString cDescrizione = testo(atti, "DESCRIZIONE");
    // "Altro" with an empty description keeps the column's own text, so the cell does not go
    // blank.
    if (testo(atti, "TIPOLOGIA") == QLatin1String("Altro") && !cDescrizione.isEmpty())
        return cDescrizione;
    return cTesto;
}

QString TestoEstremiContratto(const ClientDataSet &statoPossesso, const QString &cTesto)
{
    const Field *stato = statoPossesso.findField(QStringLiteral("STATO"));
    // A row whose state is not set yet keeps the column's text; the returns further down blank the
    // cell instead.
    if (!stato || stato->isNull())
        return cTesto;
    if (stato->asInteger() != 1)
        return QString();
    const QString cPresso = testo(statoPossesso, "REGISTRATOPRESSO");
    const QString cData = data(statoPossesso, "REGISTRATODATA");
    if (cPresso.isEmpty() || cData.isEmpty())
        return QString();
    const QString cCodice = testo(statoPossesso, "CODICEIDENTIFICATIVOCONTRATTO");
    const QString cSerie = testo(statoPossesso, "REGISTRATOSERIE");
    const QString cNumero = testo(statoPossesso, "REGISTRATONUM");
    const QString cVolume = testo(statoPossesso, "REGISTRATOVOLUME");
    QString r
        = QStringLiteral("Contratto registrato presso l'ufficio di ") + cPresso + QStringLiteral(" in data ") + cData;
    if (!cCodice.isEmpty() || !cNumero.isEmpty())
        r += QStringLiteral(" con");
    // The identification code takes the place of series, number and volume, which are written only
    // without it: series 3T and number 12 with no code end the text with " con serie 3T numero
    // 12".
    if (!cCodice.isEmpty()) {
        r += QStringLiteral(" codice identificativo n. ") + cCodice;
    } else {
        if (!cSerie.isEmpty())
            r += QStringLiteral(" serie ") + cSerie;
        if (!cNumero.isEmpty())
            r += QStringLiteral(" numero ") + cNumero;
        if (!cVolume.isEmpty())
            r += QStringLiteral(" volume ") + cVolume;
    }
    return r;
}

QString TestoImportoGriglia(const Field &importo)
{
    if (importo.isNull() || importo.asFloat() <= 0)
        return QString();
    return QStringLiteral("€ ") + FormattaNumero(importo.asFloat(), 2);
}

QString TestoRiferitoA(int nTipo)
{
    static const char *const titoli[] = {
        "Iscrizione ipotecaria riferita a",
        "Trascrizione pregiudizievole riferita a",
        "Domanda giudiziale riferita a",
        "Convenzione matrimoniale riferita a",
        "Provvedimento di assegnazione della casa coniugale riferito a",
        "Atto di asservimento urbanistico riferito a",
        "Pignoramento riferito a",
        "Sentenza di fallimento riferita a",
        "Altre trascrizioni riferite a",
        "Altre limitazioni d'uso riferite a",
    };
    // The type is the index into the titles, 0 to 9 here; -1 or 10 falls through to the generic
    // title. A new type needs its title at the matching position.
    if (nTipo >= 0 && nTipo < int(std::size(titoli)))
        return QString::fromUtf8(titoli[nTipo]);
    return QStringLiteral("Riferito a");
}

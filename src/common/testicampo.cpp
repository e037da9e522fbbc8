/*
 * Turns field values into the text shown for them. Display numbers share one formatter that takes
 * its decimals from the field, and the public functions add a sign or blank out zero around it.
 * Requests for edit text bypass all of this, so that added signs do not come back as input.
 */
#include "testicampo.h"

#include "numeri_date.h"
#include "platform/dataset/clientdataset.h"

namespace {

// size() counts as a number of decimals only for BCD fields; other numeric types are shown without
// any.
int decimaliCampo(const Field &field)
{
    return field.dataType() == ftBCD ? field.size() : 0;
}

QString numeroCampo(const Field &field)
{
    return FormattaNumero(field.asFloat(), decimaliCampo(field));
}

// Tests the stored value and not the rounded text: 0.001 in a field with two decimals is not zero,
// so it is shown.
bool zero(const Field &field)
{
    return field.asFloat() == 0.0;
}

QString testoDi(const Field &field, const char *nome)
{
    // A dataset that lacks the field gives an empty text, the same as a field with no content.
    const Field *f = field.dataSet().findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

} // namespace

QString TestoCampoNumero(const Field &field, bool lVisualizzazione)
{
    if (!lVisualizzazione)
        return field.asString();
    return zero(field) ? QString() : numeroCampo(field);
}

QString TestoCampoNumeroZero(const Field &field, bool lVisualizzazione)
{
    return lVisualizzazione ? numeroCampo(field) : field.asString();
}

QString TestoCampoImporto(const Field &field, bool lVisualizzazione)
{
    return lVisualizzazione ? QStringLiteral("€ ") + numeroCampo(field) : field.asString();
}

QString TestoCampoPercentuale(const Field &field, bool lVisualizzazione)
{
    return lVisualizzazione ? numeroCampo(field) + u'%' : field.asString();
}

QString TestoCampoPercentualeNonZero(const Field &field, bool lVisualizzazione)
{
    if (!lVisualizzazione)
        return field.asString();
    return zero(field) ? QString() : numeroCampo(field) + u'%';
}

QString TestoCampoMemo(const Field &field, bool lVisualizzazione)
{
    // Editors write back what they were given: their text keeps its lines.
    return lVisualizzazione ? field.asString().remove(QLatin1String("\r\n")) : field.asString();
}

QString TestoCampoDocumento(const Field &field, bool lVisualizzazione)
{
    if (!lVisualizzazione)
        return field.asString();
    // The display text comes from these sibling fields; the value of the bound field itself is not
    // used.
    const QString tipo = testoDi(field, "TIPODOC");
    const QString numero = testoDi(field, "NUMDOC");
    if (tipo.isEmpty() || numero.isEmpty())
        return QString();
    QString testo = tipo + QStringLiteral(" n. ") + numero;
    const QString autorita = testoDi(field, "AUTDOC");
    const QString data = testoDi(field, "DATADOC");
    // Authority and date appear only together; with just one of them the text stops after the
    // number.
    if (!autorita.isEmpty() && !data.isEmpty()) {
        // "Passaporto" is masculine and takes "rilasciato"; any other type gets the feminine form,
        // as "Carta d'identità" and "Patente auto" need.
        const bool passaporto = tipo.toLower() == QLatin1String("passaporto");
        testo += (passaporto ? QStringLiteral(" rilasciato da ") : QStringLiteral(" rilasciata da ")) + autorita
            + QStringLiteral(" in data ") + data;
    }
    return testo;
}

/*
 * Reads one field of the current record through two lookups, one that accepts a missing field and
 * one that insists on it; both turn a null value into a null pointer, so each reader needs a
 * single test before it converts the value or falls back to its default.
 */
#include "common/letturecampi.h"

#include "platform/dataset/clientdataset.h"

namespace {

const Field *campoOppureNessuno(const ClientDataSet &ds, QAnyStringView campo)
{
    // Missing and null give the same result here, so callers cannot tell them apart.
    const Field *f = ds.findField(campo.toString());
    return f && !f->isNull() ? f : nullptr;
}

const Field *campoRichiesto(const ClientDataSet &ds, QAnyStringView campo)
{
    // The lookup by reference has no "not found" result to test, so only the null value is handled
    // here.
    const Field &f = ds.fieldByName(campo.toString());
    return f.isNull() ? nullptr : &f;
}

} // namespace

QString TestoOVuoto(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoOppureNessuno(ds, campo);
    return f ? f->asString() : QString();
}

double NumeroOZero(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoOppureNessuno(ds, campo);
    return f ? f->asFloat() : 0.0;
}

qint64 InteroOZero(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoOppureNessuno(ds, campo);
    return f ? f->asLargeInt() : 0;
}

bool FlagOFalso(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoOppureNessuno(ds, campo);
    return f && f->asBoolean();
}

QString TestoRichiesto(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoRichiesto(ds, campo);
    return f ? f->asString() : QString();
}

double NumeroRichiesto(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoRichiesto(ds, campo);
    return f ? f->asFloat() : 0.0;
}

qint64 InteroRichiesto(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoRichiesto(ds, campo);
    return f ? f->asLargeInt() : 0;
}

bool FlagRichiesto(const ClientDataSet &ds, QAnyStringView campo)
{
    const Field *f = campoRichiesto(ds, campo);
    return f && f->asBoolean();
}

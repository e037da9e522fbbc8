#pragma once

#include <QAnyStringView>
#include <QString>

class ClientDataSet;

// Readers of one field of a dataset's current record, by the field's name.
// The ...OVuoto / ...OZero / ...OFalso readers take a field the table lacks (a document of an older version) as
// empty, zero or false; the ...Richiesto readers raise the dataset's error for it. A null value reads as empty,
// zero or false in both.
QString TestoOVuoto(const ClientDataSet &ds, QAnyStringView campo);
double NumeroOZero(const ClientDataSet &ds, QAnyStringView campo);
qint64 InteroOZero(const ClientDataSet &ds, QAnyStringView campo);
bool FlagOFalso(const ClientDataSet &ds, QAnyStringView campo);

QString TestoRichiesto(const ClientDataSet &ds, QAnyStringView campo);
double NumeroRichiesto(const ClientDataSet &ds, QAnyStringView campo);
qint64 InteroRichiesto(const ClientDataSet &ds, QAnyStringView campo);
bool FlagRichiesto(const ClientDataSet &ds, QAnyStringView campo);

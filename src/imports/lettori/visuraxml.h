#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class ClientDataSet;

// Largest survey file read; a bigger one is refused before it is parsed.
inline constexpr qint64 nMassimaDimensioneVisura = 64 * 1024 * 1024;

// Reads a survey per subject in XML (UTF-8, root element holding VisuraSoggettoAttuale) into IMMOBILIVISURA
// (open, as made by CreaTabellaImmobiliVisura) and returns the number of rows appended. comuneDaCodice gives
// the municipality of a cadastral code (empty when unknown: the code is shown). Amounts are read with "." or
// "," as the decimal mark, whatever the user's locale. A file that is not well-formed UTF-8 XML, declares
// entities or nests too deep raises ValtorError before any row is appended.
int LeggiRigheVisuraXML(
    const QByteArray &dati, ClientDataSet &immobili, const std::function<QString(const QString &)> &comuneDaCodice);

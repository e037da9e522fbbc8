/*
 * Fills the shared lookup datasets from files in the system folder and puts each in its key order.
 * The COMUNI file is read twice, into two separate datasets, and the table of levels is set up by
 * hand because it needs a named unique index.
 */
#include "tabellericerca.h"

#include "file_cartelle.h"

namespace {

void carica(ClientDataSet &dataSet, const QString &cFile, const QString &cIndice)
{
    dataSet.loadFromFile(cFile);
    dataSet.setIndexFieldNames(cIndice);
}

} // namespace

void CaricaTabelleRicerca(TabelleRicerca &tabelle, const QString &cSystemPath)
{

    const QString comuni = FileInCartella(cSystemPath, QStringLiteral("COMUNI.CDS"));
    carica(tabelle.ClientDataSetCOMUNI, comuni, QStringLiteral("COMUNE"));
    // The second copy shares nothing with the first: lookups move its cursor freely.
    carica(tabelle.ClientDataSetCOMUNIFORLOOKUP, comuni, QStringLiteral("COMUNE"));
    carica(tabelle.ClientDataSetUFFICI, FileInCartella(cSystemPath, QStringLiteral("UFFICI.CDS")),
        QStringLiteral("CITTA"));
    carica(tabelle.ClientDataSetQUALITATERRENI, FileInCartella(cSystemPath, QStringLiteral("QUALITATERRENI.CDS")),
        QStringLiteral("DESCRIZIONE;IDUNICO"));

    ClientDataSet &livelli = tabelle.ClientDataSetVALORICARATTERISTICHESYS;
    // Drops earlier index definitions, so that a repeated load does not add the same name twice.
    livelli.clearIndexes();
    livelli.loadFromFile(FileInCartella(cSystemPath, QStringLiteral("VALORICARATTERISTICHE.CDS")));
    livelli.addIndex(QStringLiteral("TIPO;VALORE;IDUNICO"), QStringLiteral("TIPO;VALORE;IDUNICO"), IndexOption::Unique);
    // Must match the name given to addIndex, where the same string serves as both index name and
    // field list.
    livelli.setIndexName(QStringLiteral("TIPO;VALORE;IDUNICO"));
}

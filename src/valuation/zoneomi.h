#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;

// The OMI zones of a semester per municipality and the quotations per zone: two caches in the program data
// folder ("OMI/ZONE2018.01.CDS", "OMI/VALORI2018.01.CDS"), filled from the semester's tables in the shared
// folder ("OMI.2018.01/OMIZONE.DAT", "OMIVALORI.DAT") when they are there, otherwise from the land agency's
// consultation service. The semester tables are made from the files the agency delivers to its registered
// users (a ZONE and a VALORI CSV per semester, or their ZIP), put into the shared folder.

// A semester converted from the agency's files.
struct SemestreOMI {
    QString cSemestre; // "ZONE2018.01.CDS"
    int nZone = 0;
    int nQuotazioni = 0;
};

// Converts every semester whose agency files are in cCommonPath (CSV pairs or ZIP archives) and has no tables
// yet into its tables, and gives each converted semester its zone cache in cSystemPath, so that it is listed.
// A semester whose files cannot be read or hold a damaged row stays unconverted while the others convert; then
// ValtorError names each such file and line.
QList<SemestreOMI> ImportaSemestriOMI(const QString &cCommonPath, const QString &cSystemPath);
// One semester from its two CSV files into cCartella (OMIZONE.DAT and OMIVALORI.DAT, written whole or not at
// all); its zone cache name.
SemestreOMI ConvertiSemestreOMI(const QString &cFileZone, const QString &cFileValori, const QString &cCommonPath);

// The semester files of the program data folder, oldest first.
QStringList SemestriOMI(const QString &cSystemPath);
// The fields and index of a zone cache, created empty.
void CreaCacheZoneOMI(ClientDataSet &zone);

// 1 residential, 2 commercial, 3 tertiary, 4 productive ("Residenziale" ... without regard to case; 1 for
// any other text).
int CodiceDestinazioneOMI(const QString &cTesto);
// The tipologia code of a description of the agency's page (without regard to case; "01" when unknown).
QString CodiceTipologiaPaginaOMI(const QString &cDescrizione);

// The zones of the consultation page's zone list: code and description. Nothing for a page without it.
struct ZonaOMI {
    QString cCodice;
    QString cDescrizione;
};
QList<ZonaOMI> ZoneDaPaginaOMI(const QString &cPagina);
// The quotations of the consultation page's table. Nothing for a page without the table.
struct QuotazioneOMI {
    QString cTipologia;
    int nDestinazione = 1;
    QString cStato;
    int nMin = 0;
    int nMax = 0;
};
QList<QuotazioneOMI> QuotazioniDaPaginaOMI(const QString &cPagina);

// What filling the caches asks of the window.
struct ServiziZoneOMI {
    QString cServizio; // scheme and host of the consultation service
    // The browser on the quotation page: 0 closed, 1 the table was reached (its HTML in the page), 2 the security
    // code was rejected.
    std::function<int(QString &cPagina, const QString &cLink)> ApriPaginaWeb;
    std::function<bool(const QString &)> Conferma;
    std::function<void(const QString &)> Informazione;
};

// The browser the agency's quotation page opens in: the program installs it; without one no page is opened.
std::function<int(QString &cPagina, const QString &cLink)> &NavigatorePaginaOMI();

// The zones of a municipality (cCodiceComune, its cadastral code) into zone, restricted to it, from the cache
// file cFile; an empty municipality is filled from the semester's table or from the service page first. False
// when the network failed (the user was told).
bool CaricaZoneOMI(ClientDataSet &zone, const QString &cFile, const QString &cCodiceComune, const QString &cProvincia,
    const QString &cCommonPath, const ServiziZoneOMI &servizi);
// The quotations of a zone into valori (the semester's cache, created when missing), restricted to the zone:
// replaced from the semester's table, or fetched from the service page when lSenzaDomanda or when the zone has
// none and the user agrees. True when the zone has quotations afterwards.
bool CaricaValoriOMI(ClientDataSet &valori, const ClientDataSet &zone, const QString &cSystemPath,
    const QString &cCommonPath, const QString &cSemestre, const QString &cZona, bool lSenzaDomanda,
    const ServiziZoneOMI &servizi);

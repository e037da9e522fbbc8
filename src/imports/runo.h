#pragma once

#include "imports/lettori/tabellevisura.h"
#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DocumentoPratica;
struct ArchiviVisura;

// Inheritance declarations of the sibling product: ".RUNO" record files and ".RUNOX" table archives read into
// four work tables (subjects, cadastral items, shares, registration), then written into the document.

struct TabelleRuno {
    ClientDataSet SOGGETTI;
    ClientDataSet IMMOBILI;
    ClientDataSet INTESTANOTE;
    ClientDataSet DATI;
};

// The four tables defined empty and open; with lCalValore the items carry CALVALORECATASTALE.
void CreaTabelleRuno(TabelleRuno &t, bool lCalValore);

// "PIENA PROPRIETA'" for "01" ...; empty for a code it does not know.
QString DescrizioneDirittoRuno(const QString &cCodice);
// DDMMYYYY; a null date for a blank text; a text that is no date throws ValtorError.
QDate LeggiDataRuno(const QString &cTesto);
// Eleven digits with two decimals, a "-" anywhere making it negative: "00000123456" 1234.56, "00000-12345"
// -123.45; 0 when it is no number.
double LeggiImportoRuno(const QString &cTesto);

// What the readers take from the run.
struct ContestoRuno {
    int nTipoImportazione = 3; // 1 subjects, 2 parcels of nIDImmobile, 3 wizard, 4 wizard from the lot
    qint64 nIDImmobile = -1;
    int nTipoImmobile = 0;
    // Kind 2: the focused property's municipality and kind, for the preset ticks and the count message.
    QString cComuneImmobile;
    int nTipoFocalizzato = 0;
    // The first subject read gets nUltimoIdSoggetto + 1.
    qint64 nUltimoIdSoggetto = 0;
    ElencoImmobiliVisura *elenco = nullptr; // kinds 3 and 4
    std::function<double(
        const QString &cCategoria, int nDivendo, double nRendita, int nDivore, const QString &cDiritto, int nEta)>
        valoreCatastale;
};

struct EsitoRuno {
    bool lDati = false; // a subject or an item was read
    int nSpuntati = 0; // items ticked
    QString cMessaggio; // the count message of kind 2, empty when none is due
};

// A ".RUNO" file's bytes (Windows-1252) into the tables. A value that does not convert throws ValtorError
// naming its line.
EsitoRuno LeggiFileRuno(const QByteArray &dati, TabelleRuno &t, const ContestoRuno &c);

// The tables of a ".RUNOX" archive, read by field name: one QVariantHash per row.
using RigheTabellaRuno = QList<QVariantHash>;
class LettoreTabelleRuno {
public:
    virtual ~LettoreTabelleRuno() = default;
    // The rows of a table among the files extracted into cCartella; throws ValtorError when it cannot.
    virtual RigheTabellaRuno leggi(const QString &cCartella, const QString &cTabella) = 0;
};
// The program's reader: the sibling's embedded table format is not public, so it refuses in Italian.
LettoreTabelleRuno &LettoreTabelleRunoPredefinito();

// A ".RUNOX" archive: its table files extracted into a folder of this run under cTempPath (names checked,
// sizes bounded, removed afterwards whatever happens), read through the reader into the tables.
EsitoRuno LeggiFileRunoX(
    const QString &cFile, const QString &cTempPath, TabelleRuno &t, const ContestoRuno &c, LettoreTabelleRuno &lettore);

// The ticked data into the document: subjects (kinds 1 and 3), cadastral rows of nIDImmobile (kind 2) or of
// their targets (kinds 3 and 4, negative targets created), and the succession deeds of every property. All or
// nothing: a failure takes back every row it appended or changed, and throws.
void ScriviDatiRuno(DocumentoPratica &documento, TabelleRuno &t, int nTipoImportazione, qint64 nIDImmobile,
    const ArchiviVisura &archivi);

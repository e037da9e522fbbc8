#pragma once

#include <QString>
#include <vector>

class ClientDataSet;
class Report;
class SostituzioneVariabili;
struct TabelleComposizione;

// One entry of the report's index, collected while the body is printed.
struct ItemIndice {
    QString Titolo;
    int Tipo = 2; // 1 chapter line, 2 paragraph line
    int Pagina = 0; // page within the body
    int PagineAggiuntive = 0; // pages inserted into the body after this entry's page
    bool Italic = false;
};

// What the front page, the summary and the index read: the document's tables, the studio's letterhead and
// the court-execution layout.
struct DatiFrontespizio {
    const TabelleComposizione &tabelle;
    ClientDataSet &intestazione; // INTESTAZIONE.CDS, its first row
    bool lPraticaEsecuzioneImmobiliare = false;
};

// The front page: letterhead, titles, the picture or the list of a volume, signature, place and date, logo;
// a long volume list goes on over pages of its own. The report passes an empty volume title and list.
void StampaFrontespizio(Report &report, const DatiFrontespizio &dati, const QString &cTitoloVolume,
    const QString &cElencoVolume, const QString &cFontName);
// The "RIEPILOGO" page, on a new page: object, clients, consultant and valuation method.
void StampaRiepilogo(Report &report, const DatiFrontespizio &dati, const SostituzioneVariabili &variabili,
    bool lAllBorders, const QString &cFontName);
// The "INDICE" pages, from a new page: each entry with its body page plus the pages inserted before it.
void StampaIndice(Report &report, const std::vector<ItemIndice> &aIndice, const QString &cFontName);
// The object sentence of the summary by TIPOSTIMA and GIURATA, before its placeholders are replaced.
QString OggettoRiepilogo(int nTipoStima, bool lGiurata);

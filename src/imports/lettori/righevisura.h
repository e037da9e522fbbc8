#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;
class ElencoImmobiliVisura;

// What the survey line reader needs to know of the import that runs it.
struct ContestoRigheVisura {
    // Preset of IMPORT: without a document window it stays empty; a new document ticks every row; otherwise
    // a row is ticked when the focused property (cComuneImmobile, nTipoImmobile) matches it.
    bool lConFinestra = false;
    bool lNuovaPratica = false;
    bool lDaAlbero = false;
    QString cComuneImmobile;
    int nTipoImmobile = 0;
    // "Dividi particelle in porzioni".
    bool lDividiPorzioni = true;
    // Province of a municipality name, empty when unknown.
    std::function<QString(const QString &cComune)> provincia;
    // Land-cadastre section code of "COMUNE SEZIONE", empty when unknown.
    std::function<QString(const QString &cNome)> siglaSezione;
    // Target entries of the rows; none leaves IDIMMOBILE and TIPOIMMOBILE empty.
    ElencoImmobiliVisura *elenco = nullptr;
};

struct EsitoRigheVisura {
    int nRighe = 0;
    int nSpuntate = 0;
};

// Longest text line a survey may hold; a longer one makes the file unreadable.
inline constexpr int nMassimoCaratteriRigaVisura = 65536;

// A text piece of a survey page as the PDF reader gives it: "x,y,#colour,size,"font","text"", the position
// rewritten with two decimals and "." as the decimal mark.
QString NormalizzaRigaVisura(const QString &cRiga);

// Reads the lines of a survey (each a text piece of a page, in page order) into IMMOBILIVISURA (open, as made
// by CreaTabellaImmobiliVisura) and, when given, the owners into IMMOBILISOGGETTI. Numbers are read in the
// survey's own format whatever the user's locale. A line too long or a surface that is not a whole number
// raises ValtorError; the caller drops what was read.
EsitoRigheVisura LeggiRigheVisura(
    const QStringList &righe, const ContestoRigheVisura &contesto, ClientDataSet &immobili, ClientDataSet *soggetti);

#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct AmbientePratica;
class ClientDataSet;

// A municipality of the municipalities table.
struct DatiComuneVisura {
    QString cProvincia;
    QString cCap;
};

// The lookups of the survey import in the program's tables; tests fill them directly.
struct ArchiviVisura {
    // By exact name.
    std::function<std::optional<DatiComuneVisura>(const QString &cComune)> comune;
    // The municipality's name by its cadastral code, empty when unknown.
    std::function<QString(const QString &cCodice)> comuneDaCodice;
    // DESCRIZIONE of the land quality written cDescVoltura in cadastral documents, empty when unknown.
    std::function<QString(const QString &cDescVoltura)> qualita;
    // Land-cadastre section code of "COMUNE SEZIONE", empty when unknown.
    std::function<QString(const QString &cNome)> siglaSezione;
    // Cadastral value of one parcel (CalcolaValoreCatastale); 0 when not given.
    std::function<double(
        const QString &cCategoria, int nDivendo, double nRendita, int nDivore, const QString &cDiritto, int nEta)>
        valoreCatastale;

    QString provincia(const QString &cComune) const
    {
        const auto c = comune ? comune(cComune) : std::nullopt;
        return c ? c->cProvincia : QString();
    }
};

// The lookups over the main window's tables that an open document borrows, and SEZCT.CDS of the system
// folder (read once, when first needed; a missing table gives no code).
ArchiviVisura ArchiviDaAmbiente(const AmbientePratica &ambiente);

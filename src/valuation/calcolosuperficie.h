#pragma once

#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"

#include <QString>

// The commercial surface of a comparable, kept as one text: rows separated by CR LF, each row the
// description, the gross surface formula and the percentage, separated by TAB. The calculator turns the
// text into a working table of surface rows and back.
class CalcoloSuperficie {
public:
    CalcoloSuperficie();
    CalcoloSuperficie(const CalcoloSuperficie &) = delete;
    CalcoloSuperficie &operator=(const CalcoloSuperficie &) = delete;

    // DESCRIZIONE, SUPLORDA, FORMULASUPLORDA, COEFFICIENTE, SUPCOMM.
    ClientDataSet ClientDataSetSUPERFICI;

    // The working table filled from the text, on its first row. A row with missing parts reads them as
    // empty; a formula with an error leaves the gross surface at 0.
    void Apri(const QString &cFormulaSuperficie);
    void Appendi();
    // Rows from the records of a scheme or of the subject's surfaces: their same-named fields, the
    // percentage from cCampoCoefficiente; with lSenzaLorda the gross surface is left for the user.
    void AppendiDa(ClientDataSet &origine, const QString &cCampoCoefficiente, bool lSenzaLorda);
    // The records of a scheme file: their same-named fields, the percentage from VALORE.
    void AppendiDaSchema(const QString &cFile);
    // The gross surface typed as a formula: kept, evaluated, SUPCOMM recomputed.
    void ImpostaFormula(const QString &cFormula);

    // "OK": the text of the rows, the total commercial surface and the principal one (rows at 100 %).
    struct Risultato {
        QString cFormulaSuperficie;
        double nSuperficie = 0;
        double nSuperficiePrincipale = 0;
    };
    Risultato Conferma();

private:
    LegamiCampi m_legami;
};

// The scheme files ("*.CDS") of the folder, by name; the names shown drop the folder and the extension.
QStringList SchemiSuperfici(const QString &cCartella);
QString NomeSchema(const QString &cFile);

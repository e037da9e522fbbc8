#pragma once

#include "tabellevalutazione.h"

#include <QString>
#include <QtGlobal>

class ClientDataSet;
class Field;
class FinestraValutazione;
class LegamiCampi;

// Columns of the surfaces grid, as its handlers address them.
enum ColonnaSuperfici {
    ColonnaDESCRIZIONE = 0,
    ColonnaSUPLORDA = 1,
    ColonnaCOEFFICIENTE = 2,
    ColonnaSUPCOMM = 3,
    ColonnaNOTEDESCRIZIONE = 4,
    ColonnaFORMULASUPLORDA = 5,
    ColonnaNOTECOEFFICIENTE = 6,
    ColonnaDESCRIZIONE2 = 7,
    ColonnaSUPCATASTALE = 8,
    ColonnaFORMULASUPCATASTALE = 9,
    ColonnaSUPREALE = 10,
    ColonnaFORMULASUPREALE = 11,
};

// The surface rows (SUPERFICI: gross surface times percentage gives the row's commercial surface; the
// gross and real surfaces may come from a formula kept in "FORMULA" + field name) and the differentiation
// coefficients (COEFFICIENTI: their product is the property's COEFFGLOBALE) of the focused property. The
// surface handlers work on the sender's dataset, so that a working table of the same fields can use them.
class SuperficiCoefficienti {
public:
    SuperficiCoefficienti(const TabelleValutazione &tabelle, LegamiCampi &legami, FinestraValutazione &finestra);

    // Order for the next inserted row; 0 when none is chosen (the row goes after the current one).
    qint64 nOrdineSuperfici = 0;
    qint64 nOrdineCoefficienti = 0;

    // Change of SUPLORDA or COEFFICIENTE: SUPCOMM := SUPLORDA x COEFFICIENTE / 100.
    void ClientDataSetSUPERFICIOnChange(Field &Sender);
    // SUPLORDA and SUPREALE: edited as their formula, shown as the number or "Errore: " + formula.
    QString ClientDataSetSUPERFICIGetText(const Field &Sender, bool DisplayText) const;
    void ClientDataSetSUPERFICISetText(Field &Sender, const QString &Text);

    void ClientDataSetSUPERFICIBeforeInsert(ClientDataSet &DataSet);
    void ClientDataSetSUPERFICIAfterInsert(ClientDataSet &DataSet);
    void ClientDataSetCOEFFICIENTIBeforeInsert(ClientDataSet &DataSet);
    void ClientDataSetCOEFFICIENTIAfterInsert(ClientDataSet &DataSet);

    // COEFFGLOBALE of the current property from its coefficient rows (1 with the market comparison); the
    // write runs the valuation chain.
    void CalcolaCoeffGlobale();

    // The formula editor of a SUPLORDA or SUPREALE cell of the current surface row.
    void ModificaFormulaSuperficie(const QString &cCampo);

    // The real-surface column is shown for land (TIPO 2) when the flag is set.
    void FieldUSASUPREALIChange(Field &Sender);
    // Descriptions go into texts whose parts are separated by TAB and rows by line breaks: those become blanks.
    void DescrizioneSenzaSeparatori(Field &Sender);

private:
    void primaDellInserimento(ClientDataSet &dataSet, qint64 &nOrdine);
    void dopoInserimento(ClientDataSet &dataSet, qint64 &nOrdine);

    const TabelleValutazione m_tabelle;
    LegamiCampi &m_legami;
    FinestraValutazione &m_finestra;
};

// The hint beside the surfaces grid for the focused column of the current row: the text and its picture
// (1 description note, 2 formula, 3 percentage note; 0 with no text, when the item is hidden).
struct SuggerimentoSuperficie {
    QString cTesto;
    int nImmagine = 0;
};
SuggerimentoSuperficie SuggerimentoSuperfici(const ClientDataSet &ClientDataSetSUPERFICI, int nColonna);

// Gross surface cells whose formula is more than a plain number are painted apart.
bool FormulaSuperficieEvidenziata(const ClientDataSet &ClientDataSetSUPERFICI);
// The same of the real surface's cells.
bool FormulaSuperficieRealeEvidenziata(const ClientDataSet &ClientDataSetSUPERFICI);

// Footer of a sum column: "m² " + the sum, empty for 0 or less.
QString TestoPiedeSuperfici(double nSomma);

// Tabs and line breaks as blanks (a CR LF pair is one blank).
QString SenzaSeparatori(const QString &cTesto);

// The handlers of a surface table, for any table of the surface fields: SUPCOMM := SUPLORDA x COEFFICIENTE
// / 100; a gross or real surface edited as its formula and shown as the number or "Errore: " + formula.
void AggiornaSupComm(LegamiCampi &legami, Field &Sender);
QString TestoSuperficieFormula(const Field &Sender, bool DisplayText);
void ImpostaSuperficieFormula(LegamiCampi &legami, Field &Sender, const QString &Text);
// A surface typed below 0 is refused with ValtorError "La superficie non può essere negativa." before anything is
// written.
void RifiutaSuperficieNegativa(const QString &Text);
// A description with its tabs and line breaks as blanks.
void TogliSeparatoriDescrizione(LegamiCampi &legami, Field &Sender);
// The formula editor of a gross or real surface of the current row; the value is written when it changed.
void ModificaFormulaCampo(ClientDataSet &superfici, const QString &cCampo);

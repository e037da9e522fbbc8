#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;

// OMI quotations (the land agency's market observatory): per semester and zone a minimum and a maximum value per
// m² for each building type ("tipologia") and state of repair. The OMI value of each cadastral row of the
// buildings register and the OMI total of a property.

// Semesters are named by their zone cache file "ZONE2018.01.CDS" (OMISEMESTRE of a property).
// "2018.01": the semester folder name, or empty for a name of another shape.
QString CartellaSemestreOMI(const QString &cSemestre);
// "VALORI2018.01.CDS".
QString FileValoriSemestreOMI(const QString &cSemestre);
// "20181": the service code of the semester.
QString CodiceServizioSemestreOMI(const QString &cSemestre);
// "1° semestre 2018".
QString TestoSemestreOMI(const QString &cSemestre);
// The quotation cache of a semester in the program data folder (empty for a malformed semester name) and the
// shipped quotation table of the semester in the shared folder.
QString PercorsoValoriOMI(const QString &cSystemPath, const QString &cSemestre);
QString PercorsoTabellaValoriOMI(const QString &cCommonPath, const QString &cSemestre);
QString PercorsoTabellaZoneOMI(const QString &cCommonPath, const QString &cSemestre);

// The 19 tipologia codes "01".."19" and their descriptions.
QString CodiceTipologiaOMI(const QString &cDescrizione);
QString DescrizioneTipologiaOMI(const QString &cCodice);
QStringList DescrizioniTipologieOMI();
// Starting position of a residential tipologia in the substitution chain (1 to 4), -1 for the others.
int PosizioneTipologiaOMI(const QString &cCodice);
// The substitution walk from position nPosizione over the minimums of "13", "05", "01", "19", "06": the factor,
// CR LF and the code found (empty when none).
QString FattoreTipologiaOMI(int nPosizione, const QList<double> &aMinimi);
// The category coefficient of the current cadastral row (A/4 1/1.05 ... A/9 1.5, any other 1).
double CoefficienteCategoriaOMI(const ClientDataSet &datiCatastali);
// The category the OMI values use: CATEGORIAPEROMI when CATEGORIADIVERSAPEROMI is ticked and it is set.
QString CategoriaPerOMI(const ClientDataSet &datiCatastali);
// K = (3 x K2 + K1) / 4 from the floor number and the surface.
double FattoreK1OMI(double nSuperficie);
double FattoreK2OMI(int nPiano);
double FattoreKOMI(int nPiano, double nSuperficie);
double ValoreUnitarioOMI(double nMinimo, double nMassimo, double nK);
double ValoreOMISuperficie(bool lNuovaCostruzione, double nSuperficie, double nValoreUnitario);
// "Seminterrato" ... "Attico" for "1" to "6", empty otherwise.
QString DescrizionePianoOMI(const QString &cPiano);

// The states quoted for a tipologia in the zone, in table order ("NORMALE" when none), and the state the state
// editor starts from.
struct StatiOMI {
    QStringList aStati;
    QString cPrimo;
};
StatiOMI ElencoStatiOMI(ClientDataSet &valori, const QString &cZona, const QString &cCodice);
// The states of the current parcel's typology in the zone, or of the typology that stands for it when the zone
// quotes none of it (as the OMI value is computed); "NORMALE" when the zone quotes neither.
StatiOMI StatiOMIParticella(ClientDataSet &valori, const QString &cZona, const ClientDataSet &catasto);

// The fields and index of a quotation cache (IDZONA, IDTIPOLOGIA, IDUNICO, DESTINAZIONE, STATO, MIN, MAX),
// created empty.
void CreaCacheValoriOMI(ClientDataSet &valori);

// Loads the quotation cache of the property's semester into valori, restricted to its zone; closed when the
// property has no zone or semester or the cache does not exist.
bool CaricaCacheValoriOMI(
    ClientDataSet &valori, const QString &cSystemPath, const QString &cSemestre, const QString &cZona);

// The tables the OMI total works on: the property (current record of IMMOBILI), its cadastral rows (as the
// dataset shows them), the quotation dataset, the folders.
struct TabelleOMI {
    ClientDataSet &IMMOBILI;
    ClientDataSet &DATICATASTALI;
    ClientDataSet &VALORI;
    QString cSystemPath;
    QString cCommonPath;
    QString cArchivioPath;
};

// What the OMI total asks of the window; an empty one is skipped.
struct ServiziOMI {
    // The zone's quotations loaded without the dialog; true when quotations were loaded.
    std::function<bool()> CaricaValoriSilenzioso;
    // Yes/No question.
    std::function<bool(const QString &)> Conferma;
    // The caption of the OMI label: the anomaly text, or empty.
    std::function<void(const QString &)> Anomalie;
    // The state editor's choice list for a tipologia.
    std::function<void(const StatiOMI &)> Stati;
};

// One quotation applied to the current cadastral row: cCodice empty is the row's own tipologia. True when a
// quotation was found and applied.
bool CalcolaValoreOMIRiga(TabelleOMI &t, QString cCodice, double nCoefficiente, bool lSenzaRipiego);
// The OMI value of the current cadastral row, with the residential substitution when its own tipologia has no
// quotation in its state.
bool CalcolaValoreOMIParticella(TabelleOMI &t, const ServiziOMI &servizi);
// The OMI values of the property's cadastral rows, the property's total (times its share) and the OMI range in
// its mean values.
void CalcolaValoriOMIImmobile(TabelleOMI &t, const ServiziOMI &servizi);

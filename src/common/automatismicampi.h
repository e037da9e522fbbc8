#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;
class QLineEdit;
class QWidget;

// The commands an editor carries in its hint: leaving the editor fills other fields of its record (fiscal
// code, province, postal code, office code, cadastral value). The hint is a command when the editor's own
// hint display is off; its text after the prefix lists field names separated by ";".

// What the commands look things up in: the main window's tables, handed on explicitly.
struct ContestoAutomatismi {
    // ClientDataSetCOMUNI: COMUNE, PROVINCIA, CAP, CODICE, AUTOINC; current index on COMUNE.
    ClientDataSet *pComuni = nullptr;
    // ClientDataSetUFFICI: CITTA, CODICE; current index on CITTA.
    ClientDataSet *pUffici = nullptr;
    // The cadastral value of a cadastral row, installed by the valuation layer; absent until then, and the
    // command does nothing. It gets the field list after the prefix and the editor's dataset.
    std::function<void(const QString &cListaCampi, ClientDataSet &dataSet)> CalcolaValoreCatastaleRiga;
};

// The editor's hint and whether the editor shows it (dynamic properties "hint" and "showHint"). A hint
// that is shown becomes the editor's status tip too.
void ImpostaHint(QWidget &editor, const QString &cHint, bool lShowHint);
QString HintControllo(const QWidget &editor);
bool ShowHintControllo(const QWidget &editor);

// The field names of a command, empty items dropped.
QStringList ListaCampiAutomatismo(const QString &cLista);

// The exit of an editor: runs its hint command ("CALCOLACF;", "TROVAPROVINCIA;", "CALCOLAVALOREIMMOBILE;",
// "TROVACAP;", "TROVACODICEUFFICIO;") when the editor is of the kind the command is for and can change its
// record (enabled, not read-only, bound to an open dataset). Any other hint does nothing.
void EseguiAutomatismoCampo(QWidget &editor, const ContestoAutomatismi &contesto);

// The commands, on the current record; none of them posts. Fields the dataset lacks make them do nothing.

// Items: surname, first name, place of birth, sex, date of birth, the fiscal-code field and, optionally, a
// boolean field that allows the computation. The code is written only when it is complete (16 characters).
void CalcolaCodiceFiscaleCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet *pComuni);
// Field 2 becomes the PROVINCIA of the municipality named by field 1.
void TrovaProvinciaCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &comuni);
// Field 2 becomes the CAP of the municipality named by field 1 (looked up in capitals).
void TrovaCapCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &comuni);
// Item 3 names a combo box of the editor's form; the editor's text becomes the CAP of the municipality it
// shows.
void TrovaCapTesto(const QStringList &campi, QLineEdit &editor, ClientDataSet &comuni);
// Field 2 becomes the CODICE of the office of the town named by field 1 (looked up in capitals).
void TrovaCodiceUfficioCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &uffici);

// AUTOINC of the municipality of the current property (COMUNE and PROVINCIA of IMMOBILI both equal), -1
// when there is none. The municipalities keep their position.
int IdComuneImmobile(const ClientDataSet &immobili, ClientDataSet &comuni);

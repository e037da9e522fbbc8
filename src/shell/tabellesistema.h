#pragma once

#include "document/tabellearchivio.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QLineEdit;

// The municipalities and land qualities editors: they work on the main window's own datasets and write them
// back to the system folder when they close.
class TTabellaComuniForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaComuniForm(const AmbienteArchivi &ambiente, ClientDataSet &comuni, QWidget *parent = nullptr);
    void AppendiClick() override;
    void EliminaClick() override;
    void DoppioClickGriglia(int nRiga) override;
    void VisualizzaZoneClick();
    // The quick search: typed letters in capitals, the current row the first municipality beginning so.
    void edtRicercaChange(const QString &cTesto);
    QLineEdit *edtRicerca = nullptr;
    QAction *btnVisualizzaZone = nullptr;

protected:
    void FormClose(int nRisultato) override;
};

class TTabellaQualitaTerreniForm : public TTabellaArchivioForm {
    Q_OBJECT
public:
    TTabellaQualitaTerreniForm(const AmbienteArchivi &ambiente, ClientDataSet &qualita, QWidget *parent = nullptr);
    void AppendiClick() override;

protected:
    void FormClose(int nRisultato) override;
};

void ApriTabellaComuni(const AmbienteArchivi &ambiente, ClientDataSet &comuni);
void ApriTabellaQualitaTerreni(const AmbienteArchivi &ambiente, ClientDataSet &qualita);

// The files a folder submenu lists: those of cPath matching "*." + cExt, in the folder's order; with cExt2
// those matching "*." + cExt2 too, the whole list sorted without regard to case. Full paths, no subfolders.
QStringList FileMenuCartella(const QString &cPath, const QString &cExt, const QString &cExt2);
// The caption of a file's item: its name without folder and without its last four characters.
QString DidascaliaVoceFile(const QString &cFile);

// The entry routines of other subsystems the "Strumenti" menu opens; a command whose routine is absent says
// so and does nothing.
struct ServiziStrumenti {
    std::function<void(const QString &cFile)> ModificaModelloPerizia;
    std::function<void(const QString &cFile)> ModificaTestoBase;
    // The template chooser in new-template mode: the file of the template made, empty when cancelled.
    std::function<QString()> NuovoModelloPerizia;
    // The base-text chooser: the file of the text made, empty when cancelled.
    std::function<QString()> NuovoTestoBase;
    std::function<void(const QString &cFile)> ApriTabellaCoeffDiff;
    std::function<void(int nTipo, const QString &cSystemPath)> ApriTabellaValoriCaratteristiche;
    // A base-text item of the compose submenu: the document command with the item's path (its data).
};

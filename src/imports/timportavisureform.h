#pragma once

#include "imports/archivivisura.h"
#include "imports/lettori/tabellevisura.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>

class DataSetTableModel;
class FinestraDocumento;
class QCheckBox;
class QGroupBox;
class QMenu;
class QTableView;
class QToolButton;
class ModelloImmobiliVisura;

// The survey selection dialog: the rows read from a survey, the rows to take, their target property and the
// options of the writing. OK writes the ticked rows into the document.
class TImportaVisureForm : public QDialog {
    Q_OBJECT
public:
    TImportaVisureForm(FinestraDocumento *finestra, const ArchiviVisura &archivi, QWidget *parent = nullptr);
    ~TImportaVisureForm() override;

    QString cFileName;
    FinestraDocumento *fPraticaForm = nullptr;
    bool lDirittiQuoteOK = false;
    bool lXLS = false;
    int nIDImmobile = -1;
    bool lDaTree = false;
    bool lNuovaPratica = false;
    bool lResult = false;
    bool lScritturaFallita = false; // the last confirmation failed to write its rows

    ClientDataSet DBISAMTableIMMOBILIVISURA;
    ClientDataSet DBISAMTableSOGGETTIVISURA;
    ElencoImmobiliVisura elencoImmobili;
    const ArchiviVisura &archivi() const { return m_archivi; }

    // The readers: true when the file gave rows. A file that cannot be read shows its error and gives no row.
    bool LeggiVisuraPDF();
    bool LeggiVisuraXML();
    // New document: one target entry per property of the document.
    void CaricaElencoImmobili();
    // After a successful read: the layout of a new document or of an import into an existing one.
    void PreparaPerDocumento();

    // The dialog's parts, reachable by tests.
    QTableView *grigliaImmobili() const { return m_griglia; }
    // "Modifica dati per gruppi di immobili" on the selected rows (every row with fewer than two selected).
    void ModificaGruppo();
    QCheckBox *checkImmobilePerRiga() const { return m_immobilePerRiga; }
    QCheckBox *checkDividiPorzioni() const { return m_dividiPorzioni; }
    QMenu *menuGriglia() const { return m_menu; }
    QGroupBox *gruppoGriglia() const { return m_gruppo; }
    QMenu *menuSoloComune() const { return m_soloComune; }

    void SelezionaTutti(bool lSeleziona);
    // Ticks exactly the rows of the focused property's municipality in the cadastre "CF" or "CT".
    void SelezionaSoloComune(const QString &cCatasto);
    void InvertiImport(int nRiga);
    // OK: writes into the document and closes; the rights-and-shares question answered No leaves it open.
    void Conferma();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString comuneImmobileCorrente() const;
    QString ubicazioneImmobileCorrente() const;
    bool leggiFile(const std::function<bool()> &lettura);

    ArchiviVisura m_archivi;
    DataSetTableModel *m_modelloTabella = nullptr;
    ModelloImmobiliVisura *m_modello = nullptr;
    QGroupBox *m_gruppo = nullptr;
    QTableView *m_griglia = nullptr;
    QToolButton *m_pulsanteMenu = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_soloComune = nullptr;
    QCheckBox *m_immobilePerRiga = nullptr;
    QCheckBox *m_dividiPorzioni = nullptr;
};

// The survey import: reads the file, shows the selection dialog over the document window and writes the
// ticked rows on OK. True when the file gave rows (for a new document: when the dialog was confirmed).
// A survey PDF converted into a workbook without a document (the lookups from the environment).
bool ConvertiVisuraInFoglio(const QString &cFileName, const AmbientePratica &ambiente);
bool EseguiImportazioneVisura(const QString &cFileName, FinestraDocumento *finestra, bool lXLS, int nIDImmobile,
    bool lDaTree, bool lNuovaPratica);

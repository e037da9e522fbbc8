#pragma once

#include "common/automatismicampi.h"
#include "document/costruttorepagina.h"
#include "document/registroelementi.h"
#include "platform/dataset/clientdataset.h"

#include <QDialog>
#include <QHash>
#include <QIdentityProxyModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

class DataSetTableModel;
class DataSource;
class FinestraDocumento;
class QAction;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
struct Configurazione;

// What the archive editors borrow from the main window: the folders, the municipalities of the place lists
// and the lookups of the exit commands.
struct AmbienteArchivi {
    const Configurazione *configurazione = nullptr;
    ClientDataSet *ClientDataSetCOMUNIFORLOOKUP = nullptr;
    ContestoAutomatismi automatismi;
    // Asks the studio companion for its professionals; absent until the companion exchange is installed.
    std::function<void()> RichiediProfessionistiCompagno;
};

// The grid of an archive editor: column titles over the dataset's fields, a stored tick column (a boolean
// field ticked in the grid and posted at once) or an unbound one (ticks kept by the row's IDUNICO, never
// stored), and columns that cannot take the focus.
class ModelloGrigliaArchivio : public QIdentityProxyModel {
    Q_OBJECT
public:
    ModelloGrigliaArchivio(DataSetTableModel *sorgente, QStringList titoli, QObject *parent);
    void setColonnaSpuntaCampo(int nColonna) { m_spuntaCampo = nColonna; }
    // The unbound tick column; its field is the row's IDUNICO.
    void setColonnaSpuntaLibera(int nColonna) { m_spuntaLibera = nColonna; }
    void setColonneNonFocalizzabili(const QSet<int> &colonne) { m_nonFocalizzabili = colonne; }
    // Rows whose boolean column is true are drawn in silver.
    void setColonnaRigaSpenta(int nColonna) { m_rigaSpenta = nColonna; }
    bool spuntata(int nRiga) const;
    void setSpunta(int nRiga, bool lSpunta);
    void invertiSpunta(int nRiga) { setSpunta(nRiga, !spuntata(nRiga)); }
    // The ids of the ticked rows, in grid order.
    QList<qint64> idSpuntati() const;
    qint64 idRiga(int nRiga) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_titoli;
    int m_spuntaCampo = -1;
    int m_spuntaLibera = -1;
    int m_rigaSpenta = -1;
    QSet<int> m_nonFocalizzabili;
    QHash<qint64, bool> m_spunte;
};

// One column of an archive grid.
struct ColonnaArchivio {
    QString campo;
    QString titolo;
    int larghezza = 0;
};

// The pattern every archive editor shares: a grid over its table, a detail area beside it, a popup menu
// with "Appendi" (Ctrl+Ins) and "Elimina" (Ctrl+Del) in edit mode, "Chiudi", and in pick mode "Annulla" and
// "OK" with the detail area and the popup menu gone.
class TTabellaArchivioForm : public QDialog {
    Q_OBJECT
public:
    TTabellaArchivioForm(const QString &cTitolo, const AmbienteArchivi &ambiente, QWidget *parent = nullptr);
    ~TTabellaArchivioForm() override;

    // The table shown: the form's own, or one of the main window's datasets.
    ClientDataSet &tabella() const { return *m_tabella; }
    void usaTabellaEsterna(ClientDataSet &tabella);
    bool lSelezione() const { return m_lSelezione; }

    QTableView *cxGrid1DBTableView1 = nullptr;
    ModelloGrigliaArchivio *modelloGriglia = nullptr;
    QWidget *pannelloDettaglio = nullptr;
    QLabel *lblNessunRecord = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnChiudi = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *btnAppendi = nullptr;
    QAction *btnElimina = nullptr;

    // The commands, as the popup menu and the buttons run them; tests call them too.
    // By default "Appendi" appends an empty row and posts it, "Elimina" deletes the selected rows after the
    // question of cDomandaElimina (Yes/No, No preselected).
    virtual void AppendiClick();
    virtual void EliminaClick();
    virtual void OKClick() { accept(); }
    // A double click on a grid cell: toggles the tick in multiple picks, acts as "OK" in single picks.
    virtual void DoppioClickGriglia(int nRiga);

    // The detail area's editors, bound to the table.
    QGroupBox *gruppoDettaglio(const QString &cNome, const QList<DefinizioneEditore> &editori, int nColonne = 1);

protected:
    // Builds the grid over the columns given; the column of IDUNICO (when listed) carries the unbound ticks.
    void creaGriglia(const QList<ColonnaArchivio> &colonne, bool lModificabile);
    // Pick mode: "Annulla", "OK", no detail area, no popup menu.
    void impostaSelezione();
    // The detail area shown only while the table has a current row.
    void aggiornaDettaglio();
    // Runs on every close, after the dialog's result is set; failures are shown and the form closes.
    virtual void FormClose(int /*nRisultato*/) { }
    void done(int r) override;
    void showEvent(QShowEvent *event) override;
    // Shown once before the first display: the shared field behaviours.
    virtual void FormShow() { }

    AmbienteArchivi m_ambiente;
    ClientDataSet m_propria;
    ClientDataSet *m_tabella = &m_propria;
    DataSource *m_sorgente = nullptr;
    DataSetTableModel *m_modelloDati = nullptr;
    RegistroElementi m_elementi;
    QBoxLayout *m_corpo = nullptr;
    QBoxLayout *m_pulsanti = nullptr;
    bool m_lSelezione = false;
    bool m_lMostrato = false;
    bool m_lSpunteLibere = false;
    bool m_lSceltaSingola = false;
    QString m_cDomandaElimina;
};

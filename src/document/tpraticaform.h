#pragma once

#include "document/azionipratica.h"
#include "document/parentesistampa.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class DataSource;
class FinestraPrincipale;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeView;

// The window of one open document: a child of the main window's document area. It owns the document's
// tables (through its DocumentoPratica), binds its pages to them and carries the 54 commands.
class TPraticaForm : public QWidget, public FinestraDocumento, public OperazioniParentesiStampa {
    Q_OBJECT
public:
    explicit TPraticaForm(FinestraPrincipale &principale, QWidget *parent = nullptr);
    ~TPraticaForm() override;

    // First set-up, once, after cArchivioPath and cNomeFilePraticaQV are assigned.
    void InizializzaDocumento();

    // Runs command nAction (1..54) with its parameters; false when the number is out of range or the action
    // is disabled.
    bool Trafficator(int nAction, const QString &cFileName, int nIDImmobile, int nIDLotto);

    // The action list in command order.
    const QList<AzionePratica *> &ActionList1() const { return m_azioni; }
    AzionePratica *azione(int nNumero) const;
    // Installs the handler of a command and enables it.
    using GestoreAzione = std::function<void(AzionePratica &)>;
    void ImpostaGestore(int nNumero, GestoreAzione gestore);

    // Runs a print, composition or export command's work inside the print bracket.
    void EseguiInParentesiStampa(AzionePratica &azione, const std::function<void(ParentesiStampa &)> &lavoro);

    void AbilitaDataSource(bool lAbilita);
    DataSource *dataSource(const QString &cSuffisso) const;

    // The document name shown in the save question: the file name without folder and extension.
    QString NomeDocumento() const;

    // FinestraDocumento
    DocumentoPratica &documento() override { return m_documento; }
    void CongelaTutto(bool lParziale) override;
    void ScongelaTutto(bool lParziale) override;

    // OperazioniParentesiStampa
    void SalvaTutto() override;
    void RiattivaNodoFocalizzato() override;
    void ImpostaPrivacyStampa(bool lAttiva) override;
    void AggiornaRegistroDocumenti() override;

    FinestraPrincipale &principale() const { return m_principale; }

    QTreeView *cxTreeListIMMOBILI = nullptr;
    QStackedWidget *cxPageControlMAIN = nullptr;
    QTimer *TimerNASCONDI = nullptr;

signals:
    // The window was freed by its close (the main window drops its sub-window).
    void chiusa();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    bool FormClose();
    void FormDestroy();
    void creaAzioni();
    void creaDataSource();
    void eseguiAzione(AzionePratica &azione);

    FinestraPrincipale &m_principale;
    DocumentoPratica m_documento;
    QList<AzionePratica *> m_azioni;
    QHash<int, GestoreAzione> m_gestori;
    QList<DataSource *> m_dataSources; // in the enabling order
    QHash<QString, DataSource *> m_dataSourcePerNome;
    bool m_lMostrata = false;
    bool m_lPrivacyStampa = false;
};

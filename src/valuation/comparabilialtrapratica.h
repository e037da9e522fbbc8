#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class ClientDataSet;
class DocumentoPratica;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A comparable's price aligned from its asking price, and comparables taken over from another saved document.

// "Calcola prezzo allineato": edits copies of the focused comparable's sale price, asking price and alignment
// coefficient (0..1). OK gives the price to write and stores the offer fields (zeroed when the box is
// unticked); "Annulla" leaves the comparable as it was.
class TCalcolaPrezzoAllineatoForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalcolaPrezzoAllineatoForm(ClientDataSet &mca, QWidget *parent = nullptr);
    void cxCheckBoxOFFERTAClick();
    void cxButtonOKClick();

    QCheckBox *cxCheckBoxOFFERTA = nullptr;
    QDoubleSpinBox *cxDBCurrencyEditPREZZO = nullptr;
    QDoubleSpinBox *cxDBCurrencyEditPREZZOOFFERTA = nullptr;
    QDoubleSpinBox *cxDBCurrencyEditRAPPORTOSTRUMENTALE = nullptr;
    QPushButton *cxButtonOK = nullptr;
    double nResult = 0;

private:
    ClientDataSet &m_mca;
};

// Shows the dialog on the current comparable; a result above 0 is written into its PREZZO. The result.
double CalcolaPrezzoAllineatoComparabile(ClientDataSet &mca, QWidget *parent = nullptr);

// One comparable row of the other document, as the chooser lists it.
struct ComparabileSorgente {
    qint64 nIdUnico = 0;
    qint64 nIdImmobile = 0;
    bool lSubject = false;
    QString cTesto;
};
struct ImmobileSorgente {
    qint64 nIdUnico = 0;
    bool lFabbricato = true;
    QString cTesto;
    QList<ComparabileSorgente> comparabili;
};

// The tables of the other document's working folder that the copy reads.
class ComparabiliSorgente {
public:
    // Loads DATI, IMMOBILI and MCA; a missing or damaged table throws ValtorError.
    explicit ComparabiliSorgente(const QString &cCartella);
    ~ComparabiliSorgente();
    ComparabiliSorgente(const ComparabiliSorgente &) = delete;
    ComparabiliSorgente &operator=(const ComparabiliSorgente &) = delete;

    bool lMCA() const;
    // The properties with comparables, in the comparables' order, each with its rows.
    QList<ImmobileSorgente> elenco() const;
    // Replaces the comparables of nIdImmobile in mca (its subject row stays) with the chosen rows, in the order
    // given, numbered "COMPARABLE 1", ... and included; a subject copied is priced at its property's total
    // estimated value. The number of rows copied.
    // The attachment files of each row go with it into cArchivio (none when empty); a failure leaves the rows
    // and the folder as they were.
    int copia(ClientDataSet &mca, qint64 nIdImmobile, const QList<qint64> &scelti, const QString &cArchivio = {}) const;

private:
    int copiaRighe(ClientDataSet &mca, qint64 nIdImmobile, const QList<qint64> &scelti, const QString &cArchivio,
        QStringList &scritti) const;
    struct Tabelle;
    std::unique_ptr<Tabelle> m;
};

// The chooser of the other document's comparables.
class TCopiaComparabiliForm : public QDialog {
    Q_OBJECT
public:
    TCopiaComparabiliForm(const ComparabiliSorgente &sorgente, QWidget *parent = nullptr);
    void cambiaScelta(QTreeWidgetItem *nodo);
    QList<qint64> scelti() const;
    void cxButtonOKClick();

    QTreeWidget *cxTreeListCOMPARABILI = nullptr;
    QPushButton *cxButtonOK = nullptr;
};

// The whole command on the document: the other file asked, unpacked into a folder of this run (removed on
// every exit), refused when it is the open document or has no market comparison, the chooser shown and the
// focused property's comparables replaced. ricalcola() runs after a copy. True when rows were copied.
bool CopiaComparabiliDaPratica(DocumentoPratica &documento, qint64 nIdImmobile,
    const std::function<void(bool lAttiva)> &eventiComparabili, const std::function<void()> &ricalcola,
    QWidget *parent = nullptr);

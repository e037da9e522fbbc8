#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class ClientDataSet;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The sentences the pickers of another property borrow from the document routines, each on the current record of
// the dataset given.
struct TestiImmobile {
    // The location of a property (IMMOBILI).
    std::function<QString(const ClientDataSet &immobili)> TestoUbicazione;
    // The sentence of a possession row, a formality row, a cost row.
    std::function<QString(const ClientDataSet &riga)> TestoStatoPossesso;
    std::function<QString(const ClientDataSet &riga)> TestoFormalita;
    std::function<QString(const ClientDataSet &riga)> TestoSpesa;
};

// Roles of the pickers' tree nodes: the image number of the node's kind (column 0); the id is the hidden
// column 1's text.
enum RuoloNodoImmobile { RuoloImmagine = Qt::UserRole + 1 };

// The text a section record shows in the picker, by kind ("ATT", "IPO", "URB", "CER", "SPL", "ALT", "STA",
// "FOR", "SPE"); empty for other kinds.
QString TestoRiferimentoDato(const ClientDataSet &sezione, const QString &cTipo, const TestiImmobile &testi);
// The image number of a section record's node by kind; 255 for other kinds.
int ImmagineRiferimentoDato(const QString &cTipo);

// The picker of a section record of another property of the same document.
class TSelectDatoImmobileForm : public QDialog {
    Q_OBJECT
public:
    TSelectDatoImmobileForm(ClientDataSet &lotti, ClientDataSet &immobili, ClientDataSet &sezione,
        const TestiImmobile &testi, QWidget *parent = nullptr);
    ~TSelectDatoImmobileForm() override;

    qint64 nIDImmobile = 0;
    QString cTipo;
    int nSottoTipo = 0;
    qint64 nResult = 0;

    QTreeWidget *cxTreeListDATI = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    // Fills the tree with the records of the kind of every other property, under their lots; false (after
    // telling why) when there is no other property or none of them has such records.
    bool CaricaAlbero();
    void cxTreeListDATIFocusedNodeChanged();
    void cxButtonOKClick();

private:
    QTreeWidgetItem *NodoLotto(qint64 nIdLotto);

    struct Cursori;
    std::unique_ptr<Cursori> m_cursori;
    TestiImmobile m_testi;
};

// The IDUNICO of the chosen section record of another property (the current record of immobili is excluded),
// 0 when cancelled or when there is nothing to choose.
qint64 SelezionaDatoImmobile(ClientDataSet &lotti, ClientDataSet &immobili, ClientDataSet &sezione,
    const QString &cTipo, int nSottoTipo, const TestiImmobile &testi);

// The picker of another property of the same document, optionally with the two copy options.
class TSelectImmobileForm : public QDialog {
    Q_OBJECT
public:
    TSelectImmobileForm(
        ClientDataSet &immobili, ClientDataSet &lotti, const TestiImmobile &testi, QWidget *parent = nullptr);
    ~TSelectImmobileForm() override;

    qint64 nIDImmobile = 0;
    qint64 nResult = 0;
    QString cResult;

    QTreeWidget *cxTreeListIMMOBILI = nullptr;
    QGroupBox *cxGroupBoxOPZIONI = nullptr;
    QCheckBox *cxCheckBoxCOMPARABILI = nullptr;
    QCheckBox *cxCheckBoxCARATTERISTICHE = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    // Fills the tree with the lots and their properties but the excluded one; false when the document has fewer
    // than two properties.
    bool CaricaAlbero();
    // "OK" is enabled on a property node, with the options shown only when one of them is ticked.
    void AggiornaOK();
    void cxButtonOKClick();

private:
    struct Cursori;
    std::unique_ptr<Cursori> m_cursori;
    TestiImmobile m_testi;
};

// The id of the chosen property (the current record of immobili is excluded); 0 when cancelled; with lOffriNuovo,
// when there is no other property, -1 when the user wants a new one.
qint64 SelezionaImmobile(ClientDataSet &immobili, ClientDataSet &lotti, bool lOffriNuovo, const TestiImmobile &testi);
// The same with the copy options: the id, and in cResult the id + ";1" or ";0" for "Importa comparabili" + ";1" or
// ";0" for "Importa caratteristiche"; 0 and an empty text when cancelled or when there is no other property.
qint64 SelezionaImmobileOpzioni(
    ClientDataSet &immobili, ClientDataSet &lotti, QString &cResult, const TestiImmobile &testi);

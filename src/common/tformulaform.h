#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <type_traits>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// What the formula editor needs of its dataset: the text of a field of the current row, and writing one
// (edit, set, post).
struct DataSetFormula {
    std::function<QString(const QString &campo)> leggi;
    std::function<void(const QString &campo, const QString &testo)> scrivi;
};

// The formula editor of a numeric field: shows the result while the formula is typed, offers templates of
// the functions, stores the text in "FORMULA" + cCampo and hands the value back in nRisultato.
class TFormulaForm : public QDialog {
    Q_OBJECT
public:
    explicit TFormulaForm(QWidget *parent = nullptr);

    QString cCampo;
    double nOldRisultato = 0;
    double nRisultato = 0;
    DataSetFormula ClientDataSetTEMP;

    QPlainTextEdit *cxMemoFORMULA = nullptr;
    QLineEdit *cxTextEditFORMULA = nullptr;
    QPushButton *cxButtonSALVA = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    QMenu *PopupMenuFORMULE = nullptr;
    QAction *Taglia1 = nullptr;
    QAction *Copia1 = nullptr;
    QAction *Incolla1 = nullptr;
    QList<QAction *> aModelli; // the template items, in menu order

    void FormShow();
    void cxButtonSALVAClick();
    void cxButtonANNULLAClick();
    // Replaces the selection by the item's template and puts the caret where its "|" was.
    void ScriviFormulaInMemo(QAction *item);
    void ScriviRisultato();
    // Cut, copy and paste of the memo.
    void Incolla1Click(QAction *item);
    // A typed "." becomes the decimal separator.
    void cxMemoFORMULAKeyPress(QChar &key);
    void cxMemoFORMULAPropertiesChange();

    // Esc and every other way of closing without "Salva" are "Annulla".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows the formula editor of the field cCampo (its formula in "FORMULA" + cCampo of the dataset's current
// row) and returns the new value, or nOldRisultato when cancelled.
double ModificaFormula(const QString &cCampo, const DataSetFormula &dataset, double nOldRisultato);

// The same on a client dataset (anything with fieldByName(name).asString()/setAsString(), edit(), post()).
template <class DataSet>
requires requires(DataSet &d)
{
    d.edit();
    d.post();
    d.fieldByName(QString());
}
double ModificaFormula(const QString &cCampo, DataSet &dataset, double nOldRisultato)
{
    auto campo = [&dataset](const QString &nome) -> decltype(auto) {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(dataset.fieldByName(nome))>>)
            return *dataset.fieldByName(nome);
        else
            return dataset.fieldByName(nome);
    };
    DataSetFormula accesso;
    accesso.leggi = [campo](const QString &nome) { return campo(nome).asString(); };
    accesso.scrivi = [&dataset, campo](const QString &nome, const QString &testo) {
        dataset.edit();
        campo(nome).setAsString(testo);
        dataset.post();
    };
    return ModificaFormula(cCampo, accesso, nOldRisultato);
}

#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;
class Configurazione;
class DocumentoPratica;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTextDocument;

// How a named base text asks for its subjects.
struct SceltaSoggettiTestoBase {
    bool lElenco = false; // the subjects' check list is shown
    bool lSingola = false; // one subject only
    QString cTitolo; // the list's caption
};
SceltaSoggettiTestoBase SceltaSoggetti(const QString &cNomeFile);

// What a base text's placeholders read: the document, the letterhead, the print date and the subjects ticked.
struct ContestoTestoBase {
    DocumentoPratica &documento;
    ClientDataSet &intestazione;
    QDate dDataStampa;
    QString cNomeFile; // the base text's name without folder
    bool lElenco = false;
    QList<qint64> soggetti; // IDUNICO of the ticked subjects, in list order
};

// The value of one placeholder of the fixed list ("$DATASTAMPA$" ...); the text itself when it names none.
QString ValoreVariabileTestoBase(const QString &cVariabile, ContestoTestoBase &contesto);
// Every placeholder of the list replaced in the document, each occurrence once, in the text's formats; a
// placeholder whose value is empty disappears.
void SostituisciVariabiliTestoBase(QTextDocument &documento, ContestoTestoBase &contesto);
// The base text composed (the privacy notice once per subject), saved as
// "year.month.day.NAME.RTF" in the working folder and opened; the path. Throws ValtorError.
QString ComponiTestoBaseRTF(const QString &cFileTestoBase, ContestoTestoBase &contesto, bool lApri = true);

// "Composizione testi base": the print date and, for the texts that need them, the subjects concerned.
class TComponiTestiBaseForm : public QDialog {
    Q_OBJECT
public:
    TComponiTestiBaseForm(DocumentoPratica &documento, const Configurazione &configurazione, const QString &cFileName,
        QWidget *parent = nullptr);
    ~TComponiTestiBaseForm() override;

    QString cFileName; // the base text; after composition the file written
    QDateEdit *cxDateEditDATASTAMPA = nullptr;
    QGroupBox *dxLayoutControlTESTIBASEGroupSOGGETTI = nullptr;
    QListWidget *cxCheckListBoxSOGGETTI = nullptr;
    QPushButton *cxButtonSTAMPA = nullptr;

    void cxButtonSTAMPAClick();
    QList<qint64> soggettiSpuntati() const;

private:
    DocumentoPratica &m_documento;
    const Configurazione &m_configurazione;
    SceltaSoggettiTestoBase m_scelta;
};

// The dialog run on a base text of the document.
void ComponiTestoBase(DocumentoPratica &documento, const Configurazione &configurazione, const QString &cFileTestoBase);

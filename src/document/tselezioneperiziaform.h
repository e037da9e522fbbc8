#pragma once

#include <QDialog>
#include <QStringList>

class DocumentoPratica;
class QListWidget;
struct Configurazione;

// The report templates of the system folder's PERIZIE: listed, copied into a new template, deleted, or applied
// to a document in place of its report tree.

// The templates' display names (file names without ".XML"), by name.
QStringList ElencoModelliPerizia(const QString &cSystemPath);
// The shipped reference templates cannot be deleted: names holding "01 -" and the two base templates.
bool ModelloPeriziaNonEliminabile(const QString &cNome);
// The message refusing a typed name (separators, "..", control characters, a leading dot), empty when valid.
QString ErroreNomeModello(const QString &cNome);

class TSelezionePeriziaForm : public QDialog {
    Q_OBJECT
public:
    // documento none: creation mode (new template from the selected one, deletion offered).
    TSelezionePeriziaForm(const Configurazione &configurazione, DocumentoPratica *documento, QWidget *parent = nullptr);

    // "Conferma" with the name of the new template (creation mode; the input box's answer).
    bool Crea(const QString &cNome);
    // "Conferma" in the apply mode, after the question.
    bool Applica();
    void Elimina();

    QString cResult;
    bool lNuovaPerizia;
    QListWidget *cxListBox1 = nullptr;

private:
    void conferma();
    QString percorso(const QString &cNome) const;
    const Configurazione &m_configurazione;
    DocumentoPratica *fPraticaForm;
};

// The two commands: the path of the template created or applied, empty when nothing was done.
QString SelezioneModelloPerizia(const Configurazione &configurazione, DocumentoPratica *documento, bool lNuovaPerizia);

#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class DocumentoPratica;
class QListWidget;
struct Configurazione;

// The report templates of the system folder's PERIZIE: listed, copied into a new template, deleted, or applied
// to a document in place of its report tree.

// The shipped reference templates cannot be deleted: names holding "01 -" and the two base templates.
bool ModelloPeriziaNonEliminabile(const QString &cNome);
// The message refusing a typed name (separators, "..", control characters, a leading dot), empty when valid.
QString ErroreNomeModello(const QString &cNome);

// The chooser of a folder's files of one extension: a new file copied from the selected one under a checked
// free name, or the selected one deleted unless protected.
class SelezioneFileModello : public QDialog {
    Q_OBJECT
public:
    struct Testi {
        QString cCartella, cEstensione, cTitolo;
        QString cTitoloNome, cDomandaNome; // the input box of the new name
        QString cEsistente; // a name taken
        QString cProtetto; // deletion refused
        QString cDomandaElimina; // + the name in double quotation marks + "?"
        std::function<bool(const QString &cNome)> lProtetto;
    };
    SelezioneFileModello(Testi testi, bool lElimina, QWidget *parent = nullptr);

    // "Conferma" with the name of the new file (the input box's answer).
    bool Crea(const QString &cNome);
    void Elimina();

    QString cResult;
    QListWidget *cxListBox1 = nullptr;

protected:
    virtual void conferma();
    QString percorso(const QString &cNome) const;
    Testi m_testi;
};

class TSelezionePeriziaForm : public SelezioneFileModello {
    Q_OBJECT
public:
    // documento none: creation mode (new template from the selected one, deletion offered).
    TSelezionePeriziaForm(const Configurazione &configurazione, DocumentoPratica *documento, QWidget *parent = nullptr);
    // "Conferma" in the apply mode, after the question.
    bool Applica();

    bool lNuovaPerizia;

protected:
    void conferma() override;

private:
    DocumentoPratica *fPraticaForm;
};

// The base texts of the base-texts folder: a new one copied from the selected one, or one deleted.
class TSelezioneTestoBaseForm : public SelezioneFileModello {
    Q_OBJECT
public:
    explicit TSelezioneTestoBaseForm(const Configurazione &configurazione, QWidget *parent = nullptr);
};
// The shipped base texts that cannot be deleted.
bool TestoBaseProtetto(const QString &cNome);
// "Crea nuovo testo base ...": the path of the base text made, empty when none.
QString NuovoTestoBase(const Configurazione &configurazione);

// The two commands: the path of the template created or applied, empty when nothing was done.
QString SelezioneModelloPerizia(const Configurazione &configurazione, DocumentoPratica *documento, bool lNuovaPerizia);

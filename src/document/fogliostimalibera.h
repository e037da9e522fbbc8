#pragma once

#include "platform/spreadsheet/workbookeditor.h"

#include <QString>
#include <QWidget>

class QLabel;

// The free-valuation workbook of the values page. Its hint is the IDUNICO of the property whose workbook it
// holds, empty when none.
class FoglioStimaLibera {
public:
    virtual ~FoglioStimaLibera() = default;
    virtual QString hint() const = 0;
    virtual void setHint(const QString &cHint) = 0;
    virtual void carica(const QString &cFile) = 0;
    virtual void salva(const QString &cFile) = 0;
    // The workbook shown, nullptr when there is none to read.
    virtual const Workbook *cartella() const { return nullptr; }
    virtual void mostraSchede(bool lMostra) { Q_UNUSED(lMostra); }
    // Edited since it was loaded or saved.
    virtual bool modificata() const { return false; }
};

// The workbook on the values page, with its formula bar and sheet tabs. A file that cannot be read leaves an
// empty sheet and its error on show, and is never written over by a save.
class FoglioStimaLiberaEditor : public WorkbookEditor, public FoglioStimaLibera {
    Q_OBJECT
public:
    explicit FoglioStimaLiberaEditor(QWidget *parent = nullptr);

    QString hint() const override { return m_hint; }
    void setHint(const QString &cHint) override { m_hint = cHint; }
    void carica(const QString &cFile) override;
    // Writes the workbook under cFile when it changed or came from another file.
    void salva(const QString &cFile) override;
    const Workbook *cartella() const override { return m_lLetto ? &workbook() : nullptr; }
    void mostraSchede(bool lMostra) override { setTabsVisible(lMostra); }
    bool modificata() const override { return m_lLetto && isModified(); }
    const QString &fileCaricato() const { return m_file; }

private:
    QString m_hint;
    QString m_file;
    bool m_lLetto = false;
    QLabel *m_errore;
};

// The workbook of property cIdUnico for the sheet: the one shown is saved first under its own property's
// name; a property without one gets a copy of the model (never overwriting a file); then it is loaded.
void CaricaStimaLibera(
    FoglioStimaLibera &foglio, const QString &cArchivioPath, const QString &cSystemPath, const QString &cIdUnico);
// "STIMALIBERA" + id + ".xlsx" in the working folder.
QString FileStimaLibera(const QString &cArchivioPath, const QString &cIdUnico);

#pragma once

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
};

// The workbook's place on the page until a spreadsheet editor exists: it names the loaded file and opens it
// with the associated program. Saving writes the loaded file under the new name.
class FoglioStimaLiberaSegnaposto : public QWidget, public FoglioStimaLibera {
    Q_OBJECT
public:
    explicit FoglioStimaLiberaSegnaposto(QWidget *parent = nullptr);

    QString hint() const override { return m_hint; }
    void setHint(const QString &cHint) override { m_hint = cHint; }
    void carica(const QString &cFile) override;
    void salva(const QString &cFile) override;
    const QString &fileCaricato() const { return m_file; }

private:
    QString m_hint;
    QString m_file;
    QLabel *m_etichetta;
};

// The workbook of property cIdUnico for the sheet: the one shown is saved first under its own property's
// name; a property without one gets a copy of the model (never overwriting a file); then it is loaded.
void CaricaStimaLibera(
    FoglioStimaLibera &foglio, const QString &cArchivioPath, const QString &cSystemPath, const QString &cIdUnico);
// "STIMALIBERA" + id + ".xlsx" in the working folder.
QString FileStimaLibera(const QString &cArchivioPath, const QString &cIdUnico);

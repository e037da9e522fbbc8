#pragma once

#include "valuation/allegaticomparabili.h"

#include <QDialog>

class QGroupBox;
class QMenu;
class QSlider;
class QTableWidget;
class ScansioneDocumento;
struct Configurazione;

// "Allegati ..." of a comparable: its attachment entries, the files of the current entry, files added from a
// dialog, by drag and drop or from a scanner, renamed, given their stamp corner and deleted.
class TAllegatiComparabiliForm : public QDialog {
    Q_OBJECT
public:
    TAllegatiComparabiliForm(const QString &cAllegati, qint64 nIDMCA, const QString &cArchivioPath,
        const Configurazione &configurazione, QWidget *parent = nullptr);

    // The entry list as the comparable stores it.
    QString cAllegati() const;
    int voceCorrente() const;
    QStringList fileCorrenti() const;

    void Appendi(bool lFile);
    void Elimina(bool lFile);
    void Rinomina();
    void ImpostaAngolo(int nAngolo);
    void AggiornaFile();
    // Files dropped on the entries (each a new entry, described by its name) or on the files.
    void FileRilasciati(const QStringList &aFile, bool lSuVoci);

    QTableWidget *cxGridVOCI = nullptr;
    QTableWidget *cxGridFILE = nullptr;
    QGroupBox *cxGroupBoxFILE = nullptr;
    QSlider *cxTrackBarCOMPRESSIONE = nullptr;
    QMenu *PopupMenuALLEGATI = nullptr;
    ScansioneDocumento *scansione = nullptr;

private:
    void riempiVoci();
    void leggiDescrizioni();
    QList<VoceAllegatoMCA> m_voci;
    qint64 m_nIDMCA;
    QString m_cArchivioPath;
    const Configurazione &m_configurazione;
};

// Shows the dialog; the entry list text is rebuilt on return, whatever ended the dialog.
void ApriAllegatiComparabile(QString &cAllegati, qint64 nIDMCA, const QString &cArchivioPath,
    const QString &cDescrizione, const Configurazione &configurazione, QWidget *parent = nullptr);

#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;

class QComboBox;
class QImage;
class QTimer;

// Pages scanned into one A4 PDF attachment: the pages acquired are kept as TEMP1.BMP, TEMP2.BMP ... in a
// private folder of the scan until they are assembled, each as a JPEG of the quality chosen, centred on its page.

// Key + "-PAG" + the number padded to three digits + the extension: "$SPL$012-PAG003.PDF".
QString NomeFileScansione(const QString &cPrefisso, int nNumero, const QString &cEstensione);
// The scanned document's name with the first number from 1 that is free in the folder.
QString ProssimoFileScansione(const QString &cCartella, const QString &cPrefisso);
// Stores an acquired page as the first free TEMPn.BMP, 24 bits per pixel. Its path.
QString SalvaPaginaScansione(const QString &cCartella, const QImage &pagina);
// TEMP1.BMP to TEMP100.BMP (up to the first missing) become the pages of cFile, each fitted into A4 and
// centred, as JPEG of quality nQualita (1 to 100); the bitmaps are deleted once the document is written.
// Without pages the document holds one blank page. Throws on a file error, the bitmaps kept.
void AssemblaScansione(const QString &cCartella, const QString &cFile, int nQualita);

// "Scansione documenti": the chooser of the device.
class TScannerForm : public QDialog {
    Q_OBJECT
public:
    explicit TScannerForm(const QStringList &sorgenti, QWidget *parent = nullptr);
    QComboBox *cxComboBoxSORGENTE = nullptr;
    int nResult = -1;
};
int SelezionaSorgenteScanner(const QStringList &sorgenti);

// The scan of one window: the button starts it, a timer drives the acquisition and the assembly.
class ScansioneDocumento : public QObject {
    Q_OBJECT
public:
    explicit ScansioneDocumento(QObject *parent = nullptr);
    ~ScansioneDocumento() override;

    // The working folder; the scanned document's path at assembly (empty: nothing saved); the JPEG quality;
    // what follows a saved scan.
    std::function<QString()> cartella;
    std::function<QString()> destinazione;
    std::function<int()> qualita;
    std::function<void(const QString &cFile)> salvata;

    // The "Scanner" button: the devices listed, one chosen, the state set to "start".
    void Avvia();
    // One tick of the timer.
    void TimerSCANTimer();

    QString cScanState;
    int nTwainSource = -1;
    QTimer *TimerSCAN = nullptr;

private:
    // The target taken at the start, and the pages acquired for it until their document is written.
    QString m_cDestinazione;
    std::unique_ptr<QTemporaryDir> m_pagine;
};

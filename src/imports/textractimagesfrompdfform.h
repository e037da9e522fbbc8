#pragma once

#include "platform/pdf/immaginipdf.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

class Field;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

// "Estrazione immagini da file PDF": the pages of a PDF drawn as pictures and the pictures it holds, one at a
// time, the chosen one stored as JPEG into a picture field or beside the file.
class TExtractImagesFromPDFForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtractImagesFromPDFForm(QWidget *parent = nullptr);

    QString cFileName;
    Field *FieldIMMAGINE = nullptr;
    bool lSalvaSuFile = false;
    bool lResult = false;

    // Both tabs filled; true when there is a page or a picture. Throws nothing: a file that cannot be read
    // gives false.
    bool CaricaImmaginiPDF();
    // The active tab's current picture stored; throws ValtorError when it cannot be written.
    void SalvaImmagineScelta(int nScheda);

    int pagine() const { return int(m_pagine.size()); }
    int immagini() const { return int(m_immagini.size()); }
    QTabWidget *dxLayoutGroupTAB = nullptr;
    QSpinBox *cxSpinEditPAGINE = nullptr;
    QSpinBox *cxSpinEditIMMAGINI = nullptr;

    void cxButtonSELEZIONAClick();

private:
    // A page or picture of the file, read when it is shown or chosen: nothing is kept at full size.
    struct Voce {
        size_t nImmagine = 0; // the picture's index in the reader's list
    };
    QWidget *creaScheda(QStackedWidget *&pila, QSpinBox *&numero);
    void aggiungi(QStackedWidget *pila, const QImage &immagine);
    QImage pagina(int n) const;
    void mostraPagina(int n);
    void mostraImmagine(int n);

    std::unique_ptr<PdfPageRenderer> m_renderer;
    std::unique_ptr<PdfImageReader> m_lettore;
    std::vector<Voce> m_pagine;
    std::vector<Voce> m_immagini;
    QStackedWidget *m_pilaPagine = nullptr;
    QStackedWidget *m_pilaImmagini = nullptr;
    QWidget *m_schedaImmagini = nullptr;
};

// The picture of a PDF into the field (or as the file's name with ".JPG" when none): at once when there is one
// page and one picture, or one page and no picture; else chosen in the dialog. True when one was stored.
bool EstraiImmaginiDaPDF(Field *campo, const QString &cFilePdf);

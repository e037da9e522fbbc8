/*
 * Lets the user take one picture out of a PDF, either a whole page drawn as an image or a picture
 * embedded in the file. Loading puts an empty view in a stack for each page and readable picture;
 * the content is drawn when its view is first shown, and read again at full size when it is
 * chosen. A view's position in its stack is also its index in m_pagine or m_immagini, so the two
 * must grow together. EstraiImmaginiDaPDF drives it all and skips the dialog when there is nothing
 * to choose.
 */
#include "imports/textractimagesfrompdfform.h"

#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/immaginipdf.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TExtractImagesFromPDFForm::TExtractImagesFromPDFForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TExtractImagesFromPDFForm"));
    setWindowTitle(QStringLiteral("Estrazione immagini da file PDF"));
    resize(760, 820);
    auto *colonna = new QVBoxLayout(this);
    dxLayoutGroupTAB = new QTabWidget;
    // creaScheda assigns the stack pointer through its reference parameter, so the connect on that
    // stack has to come after it.
    dxLayoutGroupTAB->addTab(creaScheda(m_pilaPagine, cxSpinEditPAGINE), QStringLiteral("Pagine"));
    connect(m_pilaPagine, &QStackedWidget::currentChanged, this, [this](int n) { mostraPagina(n); });
    m_schedaImmagini = creaScheda(m_pilaImmagini, cxSpinEditIMMAGINI);
    connect(m_pilaImmagini, &QStackedWidget::currentChanged, this, [this](int n) { mostraImmagine(n); });
    dxLayoutGroupTAB->addTab(m_schedaImmagini, QStringLiteral("Immagini"));
    colonna->addWidget(dxLayoutGroupTAB, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    auto *seleziona = new QPushButton(QStringLiteral("Seleziona"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    seleziona->setDefault(true);
    pulsanti->addWidget(seleziona);
    pulsanti->addWidget(annulla);
    colonna->addLayout(pulsanti);
    connect(seleziona, &QPushButton::clicked, this, [this] { cxButtonSELEZIONAClick(); });
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds one tab and hands its stack and number box back through the references. The buttons
// change just the number box, which moves the stack: value 3 selects index 2, and the stack's
// currentChanged then draws that view.
QWidget *TExtractImagesFromPDFForm::creaScheda(QStackedWidget *&pila, QSpinBox *&numero)
{
    auto *scheda = new QWidget;
    auto *colonna = new QVBoxLayout(scheda);
    pila = new QStackedWidget;
    colonna->addWidget(pila, 1);
    auto *barra = new QHBoxLayout;
    auto pulsante = [&](const QString &testo, const QString &suggerimento) {
        auto *b = new QToolButton;
        b->setText(testo);
        b->setToolTip(suggerimento);
        barra->addWidget(b);
        return b;
    };
    QToolButton *primo = pulsante(QStringLiteral("|<"), QStringLiteral("Prima"));
    QToolButton *precedente = pulsante(QStringLiteral("<"), QStringLiteral("Precedente"));
    numero = new QSpinBox;
    numero->setMinimum(1);
    // Stays 1 until CaricaImmaginiPDF knows the count. The box keeps values within its range, so
    // the arrows need no checks at either end.
    numero->setMaximum(1);
    barra->addWidget(numero);
    QToolButton *successivo = pulsante(QStringLiteral(">"), QStringLiteral("Successiva"));
    QToolButton *ultimo = pulsante(QStringLiteral(">|"), QStringLiteral("Ultima"));
    barra->addStretch(1);
    colonna->addLayout(barra);
    QSpinBox *n = numero;
    QStackedWidget *p = pila;
    connect(primo, &QToolButton::clicked, n, [n] { n->setValue(1); });
    connect(precedente, &QToolButton::clicked, n, [n] { n->setValue(n->value() - 1); });
    connect(successivo, &QToolButton::clicked, n, [n] { n->setValue(n->value() + 1); });
    connect(ultimo, &QToolButton::clicked, n, [n] { n->setValue(n->maximum()); });
    connect(n, &QSpinBox::valueChanged, p, [p](int v) { p->setCurrentIndex(v - 1); });
    return scheda;
}

// n counts from 0. Gives a null image while no renderer exists.
QImage TExtractImagesFromPDFForm::pagina(int n) const
{
    return m_renderer ? m_renderer->render(n, 200) : QImage();
}

namespace {

// The label inside a page of a stack, which shows what it holds once it has been drawn.
QLabel *vistaDi(QStackedWidget *pila, int n)
{
    // Relies on the nesting built by aggiungi, a scroll area holding a label; an index outside the
    // stack gives null.
    auto *scorrimento = qobject_cast<QScrollArea *>(pila->widget(n));
    return scorrimento ? qobject_cast<QLabel *>(scorrimento->widget()) : nullptr;
}

// Side of the square a picture is fitted into with its proportions kept: 2800 x 2100 becomes 700 x
// 525, and 350 x 200 grows to 700 x 400.
constexpr int nLatoVista = 700;

} // namespace

// Draws a picture the first time its view is shown. A pixmap already present means the work is
// done; after a failure there is just text, so coming back to the view tries again.
void TExtractImagesFromPDFForm::mostraImmagine(int n)
{
    if (n < 0 || n >= int(m_immagini.size()) || !m_lettore)
        return;
    QLabel *vista = vistaDi(m_pilaImmagini, n);
    if (!vista || !vista->pixmap().isNull())
        return;
    try {
        // The stack position is translated to the reader's own index, which differs once an
        // undecodable picture has been left out.
        const PdfImage immagine = m_lettore->load(m_immagini[size_t(n)].nImmagine);
        QImage ridotta;
        if (immagine.jpeg) {
            // A JPEG is decoded straight at the size shown.
            QBuffer dati;
            dati.setData(immagine.jpegData);
            QImageReader lettore(&dati, "jpeg");
            // The size is asked for before decoding, because the scaled size must be set before
            // read; without a valid size the picture is decoded as it is.
            const QSize misura = lettore.size();
            if (misura.isValid())
                lettore.setScaledSize(misura.scaled(nLatoVista, nLatoVista, Qt::KeepAspectRatio));
            ridotta = lettore.read();
        } else if (!immagine.picture.isNull()) {
            ridotta = immagine.picture.scaled(nLatoVista, nLatoVista, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (ridotta.isNull())
            vista->setText(QStringLiteral("Immagine non leggibile"));
        else
            vista->setPixmap(QPixmap::fromImage(ridotta));
    } catch (const ValtorError &e) {
        vista->setText(e.message());
    }
}

// The same drawing on first show, for pages. An error is shown in place of the page, so the others
// remain usable.
void TExtractImagesFromPDFForm::mostraPagina(int n)
{
    if (n < 0 || n >= int(m_pagine.size()))
        return;
    QLabel *vista = vistaDi(m_pilaPagine, n);
    if (!vista || !vista->pixmap().isNull())
        return;
    try {
        vista->setPixmap(QPixmap::fromImage(pagina(n).scaled(700, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const ValtorError &e) {
        vista->setText(e.message());
    }
}

void TExtractImagesFromPDFForm::aggiungi(QStackedWidget *pila, const QImage &immagine)
{
    auto *vista = new QLabel;
    vista->setAlignment(Qt::AlignCenter);
    // Error messages are shown in this label, and plain text keeps them from being read as markup.
    vista->setTextFormat(Qt::PlainText);
    // A null image leaves the label empty, which is how mostraPagina and mostraImmagine recognise
    // a view still to be drawn.
    if (!immagine.isNull())
        vista->setPixmap(QPixmap::fromImage(immagine.scaled(700, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto *scorrimento = new QScrollArea;
    scorrimento->setWidget(vista);
    scorrimento->setWidgetResizable(true);
    pila->addWidget(scorrimento);
}

// Fills pictures first, then pages. A ValtorError from either reader empties both lists, so
// pictures already found are not offered when the pages cannot be opened.
bool TExtractImagesFromPDFForm::CaricaImmaginiPDF()
{
    const HourglassGuard clessidra;
    try {
        int nIllegibili = 0;
        m_lettore = std::make_unique<PdfImageReader>(cFileName);
        for (size_t i = 0; i < m_lettore->images().size(); ++i) {
            const PdfImage &immagine = m_lettore->images()[i];
            // Left out of both stack and list, which is why the reader's index is stored: with
            // pictures 0, 1 and 2 and 1 undecodable, the entries hold 0 and 2.
            if (!immagine.undecodable.isEmpty()) {
                ++nIllegibili;
                continue;
            }
            aggiungi(m_pilaImmagini, QImage());
            m_pilaImmagini->widget(m_pilaImmagini->count() - 1)
                ->setObjectName(QStringLiteral("Immagine %1").arg(immagine.position));
            m_immagini.push_back(Voce {i});
        }
        // Needed although the stack reports its first widget as current: that signal comes while
        // m_immagini is still empty, and mostraImmagine returns at once. The same holds for the
        // first page below.
        mostraImmagine(0);
        // The user learns why a picture the file holds is missing: its page can still be taken.
        if (nIllegibili > 0)
            MessaggioInformazione(nIllegibili == 1
                    ? QStringLiteral("Il file PDF contiene un'immagine in formato JBIG2 o JPEG 2000, che questo "
                                     "programma non può leggere: è possibile scegliere la pagina che la contiene")
                    : QStringLiteral("Il file PDF contiene %1 immagini in formato JBIG2 o JPEG 2000, che questo "
                                     "programma non può leggere: è possibile scegliere le pagine che le contengono")
                          .arg(nIllegibili));
        m_renderer = std::make_unique<PdfPageRenderer>(cFileName);
        // At most 500 pages are offered; a file with 620 shows the first 500.
        const int nPagine = std::min(m_renderer->pageCount(), 500);
        for (int p = 0; p < nPagine; ++p) {
            aggiungi(m_pilaPagine, QImage());
            m_pilaPagine->widget(p)->setObjectName(QStringLiteral("Pagina %1").arg(p + 1));
            // A page needs no index of its own, as its position is the page number from 0; the
            // entry serves for the count.
            m_pagine.push_back(Voce());
        }
        if (nPagine > 0)
            mostraPagina(0);
    } catch (const ValtorError &) {
        m_pagine.clear();
        m_immagini.clear();
        return false;
    }
    dxLayoutGroupTAB->setTabText(0, QStringLiteral("Pagine (%1)").arg(m_pagine.size()));
    // The tab is hidden, not removed.
    if (m_immagini.empty())
        dxLayoutGroupTAB->setTabVisible(1, false);
    else
        dxLayoutGroupTAB->setTabText(1, QStringLiteral("Immagini (%1)").arg(m_immagini.size()));
    // The maximum must not fall below the minimum of 1, even when the list is empty.
    cxSpinEditPAGINE->setMaximum(std::max(1, pagine()));
    cxSpinEditIMMAGINI->setMaximum(std::max(1, immagini()));
    return !m_pagine.empty() || !m_immagini.empty();
}

// Tab 0 means pages, any other value pictures. With an empty list nothing is stored and lResult
// stays as it was.
void TExtractImagesFromPDFForm::SalvaImmagineScelta(int nScheda)
{
    const std::vector<Voce> &voci = nScheda == 0 ? m_pagine : m_immagini;
    QStackedWidget *pila = nScheda == 0 ? m_pilaPagine : m_pilaImmagini;
    if (voci.empty())
        return;
    const int n = std::clamp(pila->currentIndex(), 0, int(voci.size()) - 1);
    // Read again at full size, now that it is chosen. A picture the file holds as JPEG is kept as it is; pages
    // and other pictures are encoded.
    QByteArray jpeg;
    if (nScheda == 0) {
        jpeg = ImmagineInJpeg(pagina(n));
    } else {
        const PdfImage immagine = m_lettore->load(voci[size_t(n)].nImmagine);
        jpeg = immagine.jpeg ? immagine.jpegData : ImmagineInJpeg(immagine.picture);
    }
    // A null field sends the JPEG to a file named after cFileName. lResult is set after the call,
    // so an exception leaves it false.
    SalvaJpegImportato(jpeg, lSalvaSuFile ? nullptr : FieldIMMAGINE, cFileName);
    lResult = true;
}

void TExtractImagesFromPDFForm::cxButtonSELEZIONAClick()
{
    // If storing throws, accept is not reached and the dialog is not closed by this click.
    SalvaImmagineScelta(dxLayoutGroupTAB->currentIndex() == 0 ? 0 : 1);
    accept();
}

bool EstraiImmaginiDaPDF(Field *campo, const QString &cFilePdf)
{
    TExtractImagesFromPDFForm form;
    form.FieldIMMAGINE = campo;
    form.cFileName = cFilePdf;
    form.lSalvaSuFile = campo == nullptr;
    if (!form.CaricaImmaginiPDF()) {
        MessaggioInformazione(QStringLiteral("Nessun immagine trovata nel file PDF selezionato"));
        return false;
    }
    // With one page and one picture the embedded picture is taken rather than a drawing of the
    // page, so a JPEG keeps its original bytes.
    if (form.pagine() == 1 && form.immagini() == 1) {
        form.dxLayoutGroupTAB->setCurrentIndex(1);
        form.SalvaImmagineScelta(1);
    } else if (form.pagine() == 1 && form.immagini() == 0) {
        form.SalvaImmagineScelta(0);
    } else {
        ModalRunner::exec(form);
    }
    // The answer is whether something was stored, not how the dialog was closed; cancelling leaves
    // false.
    return form.lResult;
}

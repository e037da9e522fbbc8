/*
 * Builds the picture context menu and the widget that shows a picture held in a field of the
 * current row. The menu adapts to the page it opens on and returns the name of the control to
 * focus. The widget keeps no record of its own: campo finds the field anew, and aggiorna repaints
 * from it whenever the data source signals a change or the widget is shown.
 */
#include "menuimmagine.h"

#include "common/pdf_immagini.h"
#include "common/tviewimgform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "store/elementipratica.h"

#include <QPainter>

MenuImmagine::MenuImmagine(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenuIMMAGINE"));
    m_inserisci = addAction(QStringLiteral("Inserisci immagine"));
    m_elimina = addAction(QStringLiteral("Elimina immagine"));
    addSeparator();
    m_visualizza = addAction(QStringLiteral("Visualizza immagine"));
}

// One menu serves the three pages, so each branch sets the visibility again, undoing what the page
// before it left. For another page name the visibility stays as it was.
QString MenuImmagine::PopupMenuIMMAGINEPopup(const QString &cPagina)
{
    if (cPagina == Elementi::cxTabSheetDOCFOTO) {
        m_visualizza->setVisible(false);
        return Elementi::cxImageDOCFOTO;
    }
    if (cPagina == Elementi::cxTabSheetPROFESSIONISTA) {
        m_visualizza->setVisible(false);
        return QStringLiteral("cxDBImageFIRMA");
    }
    if (cPagina == Elementi::cxTabSheetIMPOSTAZIONISTAMPA) {
        m_visualizza->setVisible(true);
        return QStringLiteral("cxDBImageIMMAGINEFSPZ");
    }
    return QString();
}

bool VisualizzaImmagineFrontespizio(DataSource *impostazioniStampa)
{
    // The source must be active before its data set is used; the viewer then opens only on a row
    // whose picture field is not null.
    if (!impostazioniStampa || !impostazioniStampa->isActive())
        return false;
    const ClientDataSet *stampa = impostazioniStampa->dataSet();
    const Field *immagine = stampa->findField(QStringLiteral("IMMAGINEFSPZ"));
    if (stampa->isEmpty() || !immagine || immagine->isNull())
        return false;
    VisualizzaImmagine(impostazioniStampa, QStringLiteral("IMMAGINEFSPZ"));
    return true;
}

ImmagineCampo::ImmagineCampo(DataSource *sorgente, const QString &cCampo, QWidget *parent)
    : ImmagineProporzionale(parent)
    , m_sorgente(sorgente)
    , m_cCampo(cCampo)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 120);
    // Whatever shows another record, or this one loaded again, shows its picture.
    if (sorgente) {
        connect(sorgente, &DataSource::currentChanged, this, [this] { aggiorna(); });
        connect(sorgente, &DataSource::fieldChanged, this, [this] { aggiorna(); });
        connect(sorgente, &DataSource::reset, this, [this] { aggiorna(); });
    }
    aggiorna();
}

// The field is looked up at each call because the source can close, empty or go away in the
// meantime; the QPointer turns null by itself when the source is destroyed.
Field *ImmagineCampo::campo() const
{
    ClientDataSet *d = m_sorgente ? m_sorgente->dataSet() : nullptr;
    if (!d || !d->isActive() || d->isEmpty())
        return nullptr;
    return d->findField(m_cCampo);
}

QString ImmagineCampo::domandaElimina() const
{
    return m_cCampo == QLatin1String("FIRMA") ? QStringLiteral("Eliminare l'immagine associata alla firma?")
                                              : QStringLiteral("Eliminare l'immagine associata al frontespizio?");
}

void ImmagineCampo::aggiorna()
{
    const Field *f = campo();
    QImage immagine;
    if (f && !f->isNull())
        CampoImmagineInBitmap(*f, immagine);
    // Without a row or with a null field the image is still null here, which clears the picture of
    // the record shown before.
    setImage(immagine);
}

void ImmagineCampo::showEvent(QShowEvent *event)
{
    aggiorna();
    ImmagineProporzionale::showEvent(event);
}

void ImmagineCampo::paintEvent(QPaintEvent *event)
{
    ImmagineProporzionale::paintEvent(event);
    if (!image().isNull())
        return;
    // Without a picture, what to do to give it one.
    QPainter p(this);
    p.setPen(palette().color(QPalette::PlaceholderText));
    // A one-pixel outline extends one pixel past the rectangle's size: at 240 x 120 it is drawn as
    // 239 x 119, which keeps the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nessuna immagine: tasto destro, \"Inserisci immagine\""));
}

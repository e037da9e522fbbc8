#include "menuimmagine.h"

#include "common/tviewimgform.h"
#include "platform/dbui/datasource.h"
#include "store/elementipratica.h"

MenuImmagine::MenuImmagine(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenuIMMAGINE"));
    m_inserisci = addAction(QStringLiteral("Inserisci immagine"));
    m_elimina = addAction(QStringLiteral("Elimina immagine"));
    addSeparator();
    m_visualizza = addAction(QStringLiteral("Visualizza immagine"));
}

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
    if (!impostazioniStampa || !impostazioniStampa->isActive())
        return false;
    const ClientDataSet *stampa = impostazioniStampa->dataSet();
    const Field *immagine = stampa->findField(QStringLiteral("IMMAGINEFSPZ"));
    if (stampa->isEmpty() || !immagine || immagine->isNull())
        return false;
    VisualizzaImmagine(impostazioniStampa, QStringLiteral("IMMAGINEFSPZ"));
    return true;
}

#pragma once

#include "common/tviewimgform.h"

#include <QMenu>
#include <QPointer>
#include <QString>

class DataSource;
class Field;

// The picture context menu PopupMenuIMMAGINE of the three picture controls: the photograph of the photo page,
// the consultant's signature and the front-page picture of the print settings. Its items run the window's
// Append and Delete commands and the picture viewer; the window connects them.
class MenuImmagine : public QMenu {
    Q_OBJECT
public:
    explicit MenuImmagine(QWidget *parent = nullptr);

    QAction *azioneInserisci() const { return m_inserisci; } // "Inserisci immagine"
    QAction *azioneElimina() const { return m_elimina; } // "Elimina immagine"
    QAction *azioneVisualizza() const { return m_visualizza; } // "Visualizza immagine"

    // PopupMenuIMMAGINEPopup: "Visualizza immagine" is shown on the print-settings page only. The name of the
    // picture control the page focuses (cxImageDOCFOTO, cxDBImageFIRMA, cxDBImageIMMAGINEFSPZ), empty on
    // another page.
    QString PopupMenuIMMAGINEPopup(const QString &cPagina);

private:
    QAction *m_inserisci;
    QAction *m_elimina;
    QAction *m_visualizza;
};

// "Visualizza immagine": the viewer on the front-page picture of the print settings, only when there is one.
// True when it was shown.
bool VisualizzaImmagineFrontespizio(DataSource *impostazioniStampa);

// A picture kept in a field of the current row (the consultant's signature, the front-page picture): shown in
// its proportions, loaded and deleted through the window's Append and Delete commands while it has the focus,
// and from its context menu.
class ImmagineCampo : public ImmagineProporzionale {
    Q_OBJECT
public:
    ImmagineCampo(DataSource *sorgente, const QString &cCampo, QWidget *parent = nullptr);

    // The field of the current row; null without a row.
    Field *campo() const;
    // The question asked before the picture is deleted.
    QString domandaElimina() const;
    void aggiorna();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<DataSource> m_sorgente;
    QString m_cCampo;
};

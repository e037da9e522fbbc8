#pragma once

#include "common/tviewimgform.h"
#include "platform/dbui/datasource.h"
#include "store/allegatipratica.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class ClientDataSet;
class DocumentoPratica;
class FinestraDocumento;
class QAbstractItemView;
class QActionGroup;
class QMimeData;

// The attachment lists, the file drops and the photograph of the section pages.

// The local files of a drop: its URLs, or the lines of its text (CR LF), empty pieces left out.
QStringList FileTrascinati(const QMimeData *dati);

// Opens the user's Documents folder, from which files are dragged onto the pages.
void ApriGestioneRisorse(const QString &cDocumentiPath);

// Files dropped on a section: every PDF, JPG, JPEG, BMP, PNG or DXF file is stored as an attachment of the
// current row (NomeFileAllegato), or with appendiRiga of a new row each (a drop on the section grid), whose
// field cCampo takes the file's name. Nothing happens without a current row or on a mirror row when no row is
// appended. The number of files stored.
int DropAllegatiSezione(const QStringList &aFile, DocumentoPratica &documento, ClientDataSet &sezione,
    const QString &cCodice, const QString &cCampo, const std::function<bool()> &appendiRiga = {});
// Pictures dropped on the photo page: asks once, before the first taken file, whether to fit the photographs
// to the print format, then stores each as the photograph of the current row or, with appendiRiga, of a new
// row each (AllegaFoto). The number of photographs stored.
int DropFotografie(
    const QStringList &aFile, DocumentoPratica &documento, const std::function<bool()> &appendiRiga = {});
// Surveys dropped on the parcels grid: every PDF runs the cadastral survey import for the current property and,
// when it succeeds, is copied into the working folder under a free "VISURA" name. The number imported.
int DropVisure(const QStringList &aFile, DocumentoPratica &documento, FinestraDocumento *finestra);
// An imported survey PDF copied into the working folder under the first free name of "VISURA" + ".PDF",
// neither replacing a file nor asking.
void CopiaVisuraInCartellaLavoro(const QString &cFile, DocumentoPratica &documento);

// "Adattamento automatico delle fotografie al formato di stampa": asks, then resamples every photograph of the
// focused property not printed on a whole page. False when the user declined.
bool AdattaFotografieImmobile(
    DocumentoPratica &documento, const std::function<void(int nPosizione, int nMassimo)> &avanzamento = {});

// Makes a widget (an item view's viewport) accept dropped files, handed to gestore; the filter is a child of
// the widget. For the section, photo and parcels grids, whose pages pass the matching Drop... routine.
class BersaglioFile : public QObject {
    Q_OBJECT
public:
    using Gestore = std::function<void(const QStringList &aFile)>;
    BersaglioFile(QWidget *widget, Gestore gestore);
    // For an item view: installed on its viewport.
    static BersaglioFile *installa(QAbstractItemView *vista, Gestore gestore);

signals:
    void fileRilasciati(const QStringList &aFile);

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    Gestore m_gestore;
};

// The attachment list of a section page (cxGrid...ALLEGATI): the files of the current row of its data source,
// by name, refilled when the row changes while the list is shown. Two columns (name, hidden full path), no
// header, no editing. Accepts dropped files, opens a file by double click through the allow-list of document
// files, and keeps the stamp-position submenu.
class ElencoAllegati : public QTableWidget {
    Q_OBJECT
public:
    ElencoAllegati(DocumentoPratica &documento, QWidget *parent = nullptr);
    ~ElencoAllegati() override;

    // The section whose rows' attachments are listed; cCodice "$ATT$" ...
    void setSezione(DataSource *sorgente, const QString &cCodice);
    DataSource *sorgente() const { return m_sorgente; }
    const QString &codice() const { return m_cCodice; }

    void AggiornaGrigliaAllegati();
    // Full path of the focused file; empty for an empty list.
    QString fileCorrente() const;
    // The section's dataset, nullptr when none is bound.
    ClientDataSet *dataSet() const;
    void ApriAllegatoCorrente();
    // Asks "Eliminare l'allegato selezionato?" and deletes the focused file; true when it was deleted.
    bool EliminaAllegatoSelezionato();

    // "Allineamento identificativo allegato" with its four items; opening it checks the focused file's position.
    QMenu *menuAllineamento() const { return m_menuAllineamento; }
    PosizioneIdentificativo SegnaPosizioneIdentificativo();
    // Sets the marker of the focused file and refills the list; false when there is no file or the rename failed.
    bool ImpostaPosizioneIdentificativo(PosizioneIdentificativo posizione);
    // The menu shown on right click; without one the stamp-position submenu alone.
    void setMenuContesto(QMenu *menu) { m_menuContesto = menu; }

    static QString testoVuoto();

signals:
    // Files were added, renamed or deleted.
    void allegatiCambiati();

protected:
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dragMoveEvent(QDragMoveEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void contextMenuEvent(QContextMenuEvent *evento) override;

private:
    void rowChanged();
    // A current row that is not a mirror: files may be written under it.
    bool accettaFile() const;

    DocumentoPratica &m_documento;
    QPointer<DataSource> m_sorgente;
    QString m_cCodice;
    QMenu *m_menuAllineamento = nullptr;
    QActionGroup *m_posizioni = nullptr;
    QPointer<QMenu> m_menuContesto;
    QList<QMetaObject::Connection> m_connessioni;
};

// The photograph of the current DOCFOTO row (cxImageDOCFOTO), scaled into the control with its proportions;
// empty when the file is missing. Pictures dropped on it become the current row's photograph.
class VistaFoto : public ImmagineProporzionale {
    Q_OBJECT
public:
    VistaFoto(DocumentoPratica &documento, QWidget *parent = nullptr);

    // Follows the photo section's rows.
    void setSorgente(DataSource *sorgente);
    void CaricaFotoCorrente();
    // The picture shown, at its own size; null when none.
    const QImage &immagine() const { return image(); }

signals:
    void fotoCambiata();

protected:
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dragMoveEvent(QDragMoveEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    DocumentoPratica &m_documento;
    QPointer<DataSource> m_sorgente;
    QList<QMetaObject::Connection> m_connessioni;
};

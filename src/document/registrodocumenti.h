#pragma once

#include <QString>
#include <QTreeWidget>

class TPraticaForm;

// True unless the file is a table of the document (".XML", ".CDS") or an attachment listed in its section
// (a name beginning with a section prefix such as "$ATT$").
bool FileVisibileInRegistro(const QString &cFile);

// A name the register accepts for a file of the working folder: not empty, no folder separators, not "." or
// "..", no control characters.
bool NomeFileRegistroValido(const QString &cNome);
// Renames or deletes a file of the working folder that the register shows; a name that is not valid, a file
// that is not listed, a target that exists or a failure of the file system raises a ValtorError with the text
// shown to the user.
void RinominaFileRegistro(const QString &cArchivioPath, const QString &cNome, const QString &cNuovoNome);
void EliminaFileRegistro(const QString &cArchivioPath, const QString &cNome);
// Copies a file into the working folder under its own name; an existing file is never overwritten.
void CopiaFileNelRegistro(const QString &cArchivioPath, const QString &cFile);

// The document register: the files of the working folder (no navigation above it). A double click opens a
// file with its program when its type is a document type; the context menu renames and deletes; files dropped
// on it are copied in.
class RegistroDocumenti : public QTreeWidget {
    Q_OBJECT
public:
    explicit RegistroDocumenti(TPraticaForm &finestra, QWidget *parent = nullptr);

    // Lists the working folder again; the first column is at least 500 pixels wide when it has items.
    void aggiorna();
    QStringList nomiElencati() const;

    void apri(const QString &cNome);
    void rinomina(const QString &cNome);
    void elimina(const QString &cNome);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void menu(const QPoint &posizione);
    QString cartella() const;

    TPraticaForm &m_finestra;
};

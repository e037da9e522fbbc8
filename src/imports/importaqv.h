#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>

class DocumentoPratica;
class FinestraDocumento;
class QComboBox;

// Chosen tables of a sibling document (transfer ".QV1" or due-diligence ".QV6") copied into the open document:
// its subjects, its cadastral rows and general data into the focused property, and its section tables with
// their attachment files.

enum class SceltaCopiaQV { NonCopiare = 0, Sovrascrivi = 1, Aggiungi = 2 };

// The choices by combo name (cxComboBoxDATI, cxComboBoxDANTI ...); a missing one does not copy.
using ScelteQV = std::map<QString, SceltaCopiaQV>;

// The copy from the unpacked sibling folder into the document, for the property nIdImmobile (the window's
// current IMMOBILI record). Every chosen table is read before anything is changed: a missing or damaged one
// throws ValtorError and the document stays as it was. Overwriting touches only the focused property's rows and
// their files (the subjects, a document table, all of them). passo() is called after each of the 13 steps.
void CopiaDocumentoQV(DocumentoPratica &documento, qint64 nIdImmobile, const QString &cArchivioSRC,
    const ScelteQV &scelte, bool lQV6, const std::function<void()> &passo = {});

// The dialog of either edition: a choice per table, every one starting at "do not copy".
class TImportaQVForm : public QDialog {
    Q_OBJECT
public:
    TImportaQVForm(FinestraDocumento &finestra, bool lQV6, QWidget *parent = nullptr);
    ~TImportaQVForm() override;
    // Unpacks the sibling document; false, with the user told why, when it cannot be read.
    bool ApriDocumentoQV(const QString &cFile);
    ScelteQV Scelte() const;
    QComboBox *combo(const QString &cNome) const;

    QString cArchivioSRC;

private:
    void cxButtonOKClick();
    FinestraDocumento &fPraticaForm;
    bool m_lQV6;
    bool m_lSoggettiUnici = false; // transfer of contract kind 4: one subjects list
    std::map<QString, QComboBox *> m_combo;
};

// The entries: the dialog shown on the unpacked document, the unpacked folder removed at the end.
void ImportaDocumentoQV1(FinestraDocumento &finestra, const QString &cFile);
void ImportaDocumentoQV6(FinestraDocumento &finestra, const QString &cFile);

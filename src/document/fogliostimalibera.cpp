/*
 * Keeps the free-valuation workbook of one property on screen and moves it between files in the
 * working folder. CaricaStimaLibera stores the outgoing property's sheet, provides a file for the
 * incoming one, loads it and sets the hint last. The flag m_lLetto, raised only by a successful
 * load, decides whether salva may write.
 */
#include "document/fogliostimalibera.h"

#include "common/file_cartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

FoglioStimaLiberaEditor::FoglioStimaLiberaEditor(QWidget *parent)
    : WorkbookEditor(parent)
    , m_errore(new QLabel(this))
{
    m_errore->setObjectName(QStringLiteral("erroreFoglio"));
    m_errore->setWordWrap(true);
    m_errore->setTextFormat(Qt::PlainText);
    m_errore->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_errore->hide();
    if (auto *colonna = qobject_cast<QVBoxLayout *>(layout()))
        colonna->insertWidget(0, m_errore);
}

void FoglioStimaLiberaEditor::carica(const QString &cFile)
{
    m_file = cFile;
    m_lLetto = false;
    m_errore->hide();
    if (!QFileInfo(cFile).isFile()) {
        setWorkbook(Workbook());
        m_errore->setText(QStringLiteral("Foglio di calcolo non disponibile: manca il modello di stima libera."));
        m_errore->show();
        return;
    }
    try {
        loadFile(cFile);
        m_lLetto = true;
    } catch (const ValtorError &errore) {
        setWorkbook(Workbook());
        m_errore->setText(errore.message() + QStringLiteral(" Il file non viene modificato."));
        m_errore->show();
    }
}

void FoglioStimaLiberaEditor::salva(const QString &cFile)
{
    // After a failed load nothing is written, so the blank sheet never replaces an unreadable
    // file. An unedited workbook is written too when cFile is not the file it came from.
    if (!m_lLetto || (!isModified() && QFileInfo(m_file) == QFileInfo(cFile)))
        return;
    workbook().saveXlsx(cFile);
    // A copy under another name leaves the modified flag as it was, because m_file has not been
    // saved.
    if (QFileInfo(m_file) == QFileInfo(cFile))
        setModified(false);
}

QString FileStimaLibera(const QString &cArchivioPath, const QString &cIdUnico)
{
    return QDir(cArchivioPath).filePath(QStringLiteral("STIMALIBERA") + cIdUnico + QStringLiteral(".xlsx"));
}

void CaricaStimaLibera(
    FoglioStimaLibera &foglio, const QString &cArchivioPath, const QString &cSystemPath, const QString &cIdUnico)
{
    if (foglio.hint() != cIdUnico) {
        // The hint still names the outgoing property here; its workbook has to be saved before
        // carica replaces it.
        if (!foglio.hint().isEmpty())
            foglio.salva(FileStimaLibera(cArchivioPath, foglio.hint()));
        const QString file = FileStimaLibera(cArchivioPath, cIdUnico);
        if (!QFileInfo::exists(file)) {
            const QString modello = FileInCartella(FileInCartella(cSystemPath, QStringLiteral("SCHEMISTIMALIBERA")),
                QStringLiteral("Esempio Confronto diretto.xlsx"));
            QFile::copy(modello, file);
        }
    }
    foglio.carica(FileStimaLibera(cArchivioPath, cIdUnico));
    foglio.mostraSchede(true);
    foglio.setHint(cIdUnico);
}

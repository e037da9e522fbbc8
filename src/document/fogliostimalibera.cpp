#include "document/fogliostimalibera.h"

#include "common/file_cartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FoglioStimaLiberaSegnaposto::FoglioStimaLiberaSegnaposto(QWidget *parent)
    : QWidget(parent)
    , m_etichetta(new QLabel(this))
{
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    m_etichetta->setWordWrap(true);
    riga->addWidget(m_etichetta, 1);
    auto *apri = new QPushButton(QStringLiteral("Apri il foglio di calcolo ..."), this);
    riga->addWidget(apri);
    connect(apri, &QPushButton::clicked, this, [this] {
        // The workbook travels inside the document: it opens only as a document type.
        if (!m_file.isEmpty())
            ApriFileAssociato(m_file, ProvenienzaFile::Documento);
    });
    m_etichetta->setText(QStringLiteral("Nessun foglio di calcolo caricato."));
}

void FoglioStimaLiberaSegnaposto::carica(const QString &cFile)
{
    m_file = cFile;
    m_etichetta->setText(QFileInfo(cFile).isFile()
            ? QStringLiteral("Foglio di calcolo: ") + QFileInfo(cFile).fileName()
            : QStringLiteral("Foglio di calcolo non disponibile: manca il modello di stima libera."));
}

void FoglioStimaLiberaSegnaposto::salva(const QString &cFile)
{
    if (m_file.isEmpty() || QFileInfo(m_file) == QFileInfo(cFile))
        return;
    QFile::remove(cFile);
    QFile::copy(m_file, cFile);
}

QString FileStimaLibera(const QString &cArchivioPath, const QString &cIdUnico)
{
    return QDir(cArchivioPath).filePath(QStringLiteral("STIMALIBERA") + cIdUnico + QStringLiteral(".xlsx"));
}

void CaricaStimaLibera(
    FoglioStimaLibera &foglio, const QString &cArchivioPath, const QString &cSystemPath, const QString &cIdUnico)
{
    if (foglio.hint() != cIdUnico) {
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
    foglio.setHint(cIdUnico);
}

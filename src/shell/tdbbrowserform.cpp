/*
 * Opens a table file in an editable grid and writes it back after keeping the previous file as a
 * ".bak" copy. Apri replaces the dataset, its grid model and the watch on unsaved changes
 * together, so the three must stay in step. SalvaClick writes to the file last opened and then
 * tells m_modifiche to take the saved state as its base. Closing asks m_modifiche first, and
 * lResult tells the caller whether a save took place.
 */
#include "shell/tdbbrowserform.h"

#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "platform/core/valtorerror.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/valtorapplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TDBBrowserForm::TDBBrowserForm(const QString &cCartella, const QString &cSystemPath, QWidget *parent)
    : QDialog(parent)
    , cCartellaIniziale(cCartella)
{
    setObjectName(QStringLiteral("TDBBrowserForm"));
    setWindowTitle(QStringLiteral("Database Browser"));
    resize(900, 560);
    if (cCartellaIniziale.isEmpty()) {
        // The folder above the system folder.
        cCartellaIniziale = QFileInfo(QDir::cleanPath(cSystemPath)).path();
    }
    auto *colonna = new QVBoxLayout(this);
    cxGridBROWSER = new QTableView;
    cxGridBROWSER->setObjectName(QStringLiteral("cxGridBROWSER"));
    colonna->addWidget(cxGridBROWSER, 1);
    auto *riga = new QHBoxLayout;
    auto *apri = new QPushButton(QStringLiteral("Apri"));
    auto *salva = new QPushButton(QStringLiteral("Salva"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"));
    riga->addWidget(apri);
    riga->addWidget(salva);
    riga->addStretch(1);
    riga->addWidget(chiudi);
    colonna->addLayout(riga);
    connect(apri, &QPushButton::clicked, this, [this] { ApriClick(); });
    // SalvaClick can throw when the copy or the write fails; runReporting wraps it so that the
    // exception doesn't leave a Qt slot.
    connect(salva, &QPushButton::clicked, this, [this] { runReporting([this] { SalvaClick(); }); });
    // Asks by itself and then calls accept, which doesn't pass through reject, so the question is
    // not put twice.
    connect(chiudi, &QPushButton::clicked, this, [this] {
        if (m_modifiche.confermaAbbandono())
            accept();
    });
}

void TDBBrowserForm::reject()
{
    if (m_modifiche.confermaAbbandono())
        QDialog::reject();
}

void TDBBrowserForm::Apri(const QString &cFile)
{
    // A trial load into a separate dataset: a file that can't be read fails here, before the open
    // table, its model and its name are touched.
    ClientDataSet nuovo;
    try {
        nuovo.loadFromFile(cFile);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
        return;
    }
    // The model reads ClientDataSetBROWSER, so it goes before the dataset is closed and loaded
    // again. The pointer is cleared so that no later delete meets a freed model if the load
    // throws.
    delete m_modello;
    m_modello = nullptr;
    ClientDataSetBROWSER.close();
    ClientDataSetBROWSER.loadFromFile(cFile);
    cFileName = cFile;
    m_modello = new DataSetTableModel(ClientDataSetBROWSER, this);
    cxGridBROWSER->setModel(m_modello);
    m_modifiche.osserva({&ClientDataSetBROWSER});
    setWindowTitle(QStringLiteral("Database Browser [") + QFileInfo(cFile).fileName() + QStringLiteral(" - ")
        + FormattaNumero(ClientDataSetBROWSER.recordCount(), 0) + QStringLiteral(" records]"));
}

void TDBBrowserForm::ApriClick()
{
    const QString cFile = Prompter::current().openFileName(
        QStringLiteral("Apri"), cCartellaIniziale, QStringLiteral("XML (*.XML *.xml);;CDS (*.CDS *.cds)"));
    if (!cFile.isEmpty())
        Apri(cFile);
}

void TDBBrowserForm::SalvaClick()
{
    // Nothing has been opened yet, so there is no file to write to.
    if (cFileName.isEmpty() || !ClientDataSetBROWSER.isActive())
        return;
    if (!ConfermaSiNo(
            QStringLiteral("Salvare le modifiche nel file \"%1\"? La versione precedente viene conservata "
                           "come \"%2\".")
                .arg(QFileInfo(cFileName).fileName(), QFileInfo(cFileName).fileName() + QStringLiteral(".bak")),
            MessageButton::No))
        return;
    const QString cCopia = cFileName + QStringLiteral(".bak");
    // QFile::copy doesn't overwrite, so an earlier ".bak" has to go first. If the copy then fails,
    // the throw stops the save before the table's file is written.
    QFile::remove(cCopia);
    if (!QFile::copy(cFileName, cCopia))
        throw ValtorError(QStringLiteral("Impossibile conservare la copia \"%1\"; il file non è stato salvato.")
                              .arg(QDir::toNativeSeparators(cCopia)));
    ClientDataSetBROWSER.mergeChangeLog();
    ClientDataSetBROWSER.saveToFile(cFileName, PacketFormat::Binary);
    // Reached when the write hasn't thrown: after a failed save the edits still count as unsaved
    // and lResult is not set by it.
    m_modifiche.fissa();
    lResult = true;
}

bool ApriDBBrowser(const QString &cCartella, const QString &cSystemPath)
{
    TDBBrowserForm form(cCartella, cSystemPath);
    ModalRunner::exec(form);
    return form.lResult;
}

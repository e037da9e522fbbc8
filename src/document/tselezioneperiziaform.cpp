/*
 * Lists the files with one extension in a folder and either copies the chosen one under a new name
 * or puts it in the place of an open document's report tree. The base dialog holds the listing,
 * the copy and the deletion; its two derived dialogs supply folder, extension, texts and the rule
 * for undeletable names. The report dialog changes behaviour with its document pointer: null means
 * a new report, set means replacement through Applica. The outcome travels in cResult, written
 * only after the file work has succeeded, and the two functions at the end return it to their
 * caller.
 */
#include "document/tselezioneperiziaform.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "common/testi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>

namespace {

QString cartellaModelli(const QString &cSystemPath)
{
    return QDir(cSystemPath).filePath(QStringLiteral("PERIZIE"));
}

} // namespace

// Extends the names refused by ModelloPeriziaProtetto with two more, compared without regard to
// case. It takes the name as listed, without extension, and is handed to the base dialog as its
// protection rule.
bool ModelloPeriziaNonEliminabile(const QString &cNome)
{
    return ModelloPeriziaProtetto(cNome) || cNome.compare(QLatin1String("RELAZIONE STANDARD"), Qt::CaseInsensitive) == 0
        || cNome.compare(QLatin1String("RELAZIONE ESECUZIONE"), Qt::CaseInsensitive) == 0;
}

// An empty return means the name is acceptable; otherwise the text is ready to show. The name is
// checked in trimmed form, so a caller must trim it too before building a path, as Crea does.
QString ErroreNomeModello(const QString &cNome)
{
    const QString n = cNome.trimmed();
    bool lControllo = false;
    for (const QChar c : n)
        lControllo = lControllo || c.category() == QChar::Other_Control;
    // The name becomes part of a path in percorso, so whatever could lead out of the template
    // folder is refused. A single inner dot is fine: "Casa 1.2" passes, while "Casa 1..2" and
    // ".Casa" do not.
    if (n.isEmpty() || n.startsWith(u'.') || n.contains(QLatin1String("..")) || n.contains(u'/') || n.contains(u'\\')
        || n.contains(u':') || lControllo)
        return QStringLiteral("Nome del modello non valido: non può contenere separatori di cartella, \"..\" o "
                              "caratteri di controllo, né iniziare con un punto");
    return {};
}

// Builds the list once from the folder, so files added later do not show up while the dialog is
// open. lElimina decides whether the list gets its delete command.
SelezioneFileModello::SelezioneFileModello(Testi testi, bool lElimina, QWidget *parent)
    : QDialog(parent)
    , m_testi(std::move(testi))
{
    setWindowTitle(m_testi.cTitolo);
    resize(420, 380);
    auto *layout = new QVBoxLayout(this);
    cxListBox1 = new QListWidget(this);
    cxListBox1->setObjectName(QStringLiteral("cxListBox1"));
    const QString cCoda = u'.' + m_testi.cEstensione;
    for (const QString &nome : QDir(m_testi.cCartella).entryList(QDir::Files, QDir::Name)) {
        // The suffix is cut by length, dot included: with extension XML, "Casa.XML" is listed as
        // "Casa". The other methods rely on the row text having no extension.
        if (nome.endsWith(cCoda, Qt::CaseInsensitive))
            cxListBox1->addItem(nome.left(nome.size() - cCoda.size()));
    }
    // Selecting the first row gives conferma a current item from the start; only an empty list
    // leaves it without one.
    if (cxListBox1->count() > 0)
        cxListBox1->setCurrentRow(0);
    connect(cxListBox1, &QListWidget::itemDoubleClicked, this, [this] { conferma(); });
    if (lElimina) {
        auto *elimina = new QAction(QStringLiteral("Elimina"), cxListBox1);
        elimina->setObjectName(QStringLiteral("Elimina1"));
        connect(elimina, &QAction::triggered, this, &SelezioneFileModello::Elimina);
        cxListBox1->addAction(elimina);
        // With this policy the list shows its own actions as the context menu, so no separate menu
        // has to be built.
        cxListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    layout->addWidget(cxListBox1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Conferma"), this);
    ok->setObjectName(QStringLiteral("cxButtonOK"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    connect(ok, &QPushButton::clicked, this, [this] { conferma(); });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    pulsanti->addWidget(ok);
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
}

// Turns a listed or typed name back into a full path: "Casa" becomes "Casa.XML" inside the
// dialog's folder. It does no checking of its own.
QString SelezioneFileModello::percorso(const QString &cNome) const
{
    return QDir(m_testi.cCartella).filePath(cNome + u'.' + m_testi.cEstensione);
}

void SelezioneFileModello::conferma()
{
    // With nothing listed there is nothing to take.
    if (!cxListBox1->currentItem())
        return;
    bool ok = false;
    const QString cNome
        = QInputDialog::getText(this, m_testi.cTitoloNome, m_testi.cDomandaNome, QLineEdit::Normal, QString(), &ok);
    // The dialog closes only when the copy was made. A cancelled or blank name, or one refused by
    // Crea, leaves it open for another try.
    if (ok && !cNome.trimmed().isEmpty() && Crea(cNome))
        accept();
}

// Copies the file of the current row to the new name and puts the new path in cResult. Each
// failure shows its message here, so the caller only needs the boolean.
bool SelezioneFileModello::Crea(const QString &cNome)
{
    const QString cErrore = ErroreNomeModello(cNome);
    if (!cErrore.isEmpty()) {
        MessaggioInformazione(cErrore);
        return false;
    }
    const QString cNuovo = percorso(cNome.trimmed());
    if (QFile::exists(cNuovo)) {
        MessaggioInformazione(m_testi.cEsistente);
        return false;
    }
    if (!cxListBox1->currentItem() || !QFile::copy(percorso(cxListBox1->currentItem()->text()), cNuovo)) {
        MessaggioErrore(QStringLiteral("Impossibile creare il file \"%1\".").arg(QDir::toNativeSeparators(cNuovo)));
        return false;
    }
    // QFile::copy carries the permissions of the source over, so a copy of a read-only template
    // would otherwise be read-only as well.
    QFile::setPermissions(cNuovo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    cResult = cNuovo;
    return true;
}

// Deletes the file behind the current row after the protection rule and the user's confirmation.
void SelezioneFileModello::Elimina()
{
    QListWidgetItem *voce = cxListBox1->currentItem();
    if (!voce)
        return;
    // The rule is optional: when lProtetto is not set, no name is held back.
    if (m_testi.lProtetto && m_testi.lProtetto(voce->text())) {
        MessaggioInformazione(m_testi.cProtetto);
        return;
    }
    if (!ConfermaOkAnnulla(
            m_testi.cDomandaElimina + u'"' + voce->text() + QStringLiteral("\"?"), MessageButton::Cancel))
        return;
    // The row goes only if its file was really removed, which keeps list and folder in step.
    // takeItem hands ownership to the caller, hence the delete.
    if (QFile::remove(percorso(voce->text())))
        delete cxListBox1->takeItem(cxListBox1->row(voce));
}

// A null documento selects the new-report mode, which also enables deletion; with a document the
// dialog only applies a template. The pointer is kept, not owned.
TSelezionePeriziaForm::TSelezionePeriziaForm(
    const Configurazione &configurazione, DocumentoPratica *documento, QWidget *parent)
    : SelezioneFileModello(
        {cartellaModelli(configurazione.cSystemPath), QStringLiteral("XML"),
            documento ? QStringLiteral("Selezione nuovo modello di perizia di stima")
                      : QStringLiteral("Selezione modello di riferimento"),
            QStringLiteral("Nuovo modello"), QStringLiteral("Nome del modello:"),
            QStringLiteral("Modello di perizia di stima già esistente. Impossibile proseguire"),
            QStringLiteral("Impossibile eliminare il modello di perizia di stima selezionato"),
            QStringLiteral("Eliminare il modello di perizia di stima "), ModelloPeriziaNonEliminabile},
        documento == nullptr, parent)
    , lNuovaPerizia(documento == nullptr)
    , fPraticaForm(documento)
{
    setObjectName(QStringLiteral("TSelezionePeriziaForm"));
}

// A new report follows the base path of naming and copying. For an open document the current row
// must be checked here, because Applica uses it without a test.
void TSelezionePeriziaForm::conferma()
{
    if (lNuovaPerizia) {
        SelezioneFileModello::conferma();
        return;
    }
    if (!cxListBox1->currentItem())
        return;
    if (ConfermaOkAnnulla(QStringLiteral("Attenzione! Tutte le eventuali modifiche apportate alla perizia di stima "
                                         "verranno sovrascritte. Proseguire con l'operazione?"),
            MessageButton::Cancel)
        && Applica())
        accept();
}

// Replaces the document's report tree in steps: copy the template beside it, test the copy, move
// the old tree aside, rename the copy into place, reopen. Until the test has passed, the
// document's own file and tables are untouched.
bool TSelezionePeriziaForm::Applica()
{
    const QString cModello = percorso(cxListBox1->currentItem()->text());
    const QString cRelazione = QDir(fPraticaForm->cArchivioPath).filePath(QStringLiteral("RELAZIONE STANDARD.XML"));
    // Both working names sit in the document's folder, so the later renames stay within one
    // directory.
    const QString cCopia = cRelazione + QStringLiteral(".nuova");
    const QString cPrecedente = cRelazione + QStringLiteral(".precedente");
    // QFile::copy refuses an existing target, so a copy left by an interrupted run would block
    // this one.
    QFile::remove(cCopia);
    if (!QFile::copy(cModello, cCopia)) {
        QFile::remove(cCopia);
        MessaggioErrore(
            QStringLiteral("Impossibile copiare il modello \"%1\".").arg(QDir::toNativeSeparators(cModello)));
        return false;
    }
    // A template that is no report tree leaves the document's tree as it is.
    try {
        // The trial load uses a separate dataset, and the scope ends before the file is renamed. A
        // file that loads but lacks TIPONODO is rejected through the same catch as one that does
        // not load.
        ClientDataSet prova;
        prova.loadFromFile(cCopia);
        if (!prova.findField(QStringLiteral("TIPONODO")))
            throw ValtorError(QStringLiteral("non contiene una perizia di stima"));
    } catch (const ValtorError &errore) {
        QFile::remove(cCopia);
        MessaggioErrore(QStringLiteral("Il modello \"%1\" non si può applicare: %2")
                            .arg(QDir::toNativeSeparators(cModello), errore.message()));
        return false;
    }
    // The document's tree is replaced by renames only; the old one comes back if the new one does not load.
    const QByteArray relazione = QFile::encodeName(cRelazione);
    // An older backup is cleared first, since renaming onto an existing name is not portable.
    QFile::remove(cPrecedente);
    fPraticaForm->ClientDataSetPERIZIA.close();
    const bool lConservato = std::rename(relazione.constData(), QFile::encodeName(cPrecedente).constData()) == 0;
    const auto ripristina = [&](const QString &cMotivo) {
        QFile::remove(cRelazione);
        if (lConservato)
            std::rename(QFile::encodeName(cPrecedente).constData(), relazione.constData());
        QFile::remove(cCopia);
        fPraticaForm->ApriTutto();
        MessaggioErrore(QStringLiteral("Il modello \"%1\" non si può applicare: %2")
                            .arg(QDir::toNativeSeparators(cModello), cMotivo));
        return false;
    };
    // errno is read while the argument is built, before the file operations inside ripristina can
    // change it.
    if (std::rename(QFile::encodeName(cCopia).constData(), relazione.constData()) != 0)
        return ripristina(systemErrorText(errno));
    // The copy inherited the template's permissions; the document's tree must stay writable by its
    // owner.
    QFile::setPermissions(cRelazione, QFile::ReadOwner | QFile::WriteOwner);
    try {
        fPraticaForm->ApriTutto();
    } catch (const ValtorError &errore) {
        // The failed opening may have left the table open, so it is closed before ripristina swaps
        // the files and opens everything again.
        fPraticaForm->ClientDataSetPERIZIA.close();
        return ripristina(errore.message());
    }
    // The backup is dropped only now, once the new tree has opened, because ripristina needs it
    // until then.
    QFile::remove(cPrecedente);
    fPraticaForm->lPraticaModificata = true;
    // Here the result is the template's path, not that of the document's file that was written.
    cResult = cModello;
    return true;
}

// The match is exact, case included, against names without extension. The list is built at the
// first call and reused.
bool TestoBaseProtetto(const QString &cNome)
{
    static const QStringList protetti {QStringLiteral("Attestazione di conformità catastale"),
        QStringLiteral("Attestazione di conformità urbanistica"),
        QStringLiteral("Delega per l'accesso agli atti urbanistici"),
        QStringLiteral("Richiesta certificato di destinazione urbanistica"),
        QStringLiteral("Informativa relativa al trattamento dei dati personali")};
    return protetti.contains(cNome);
}

// Uses the configured text folder directly, with RTF files, and always offers deletion.
TSelezioneTestoBaseForm::TSelezioneTestoBaseForm(const Configurazione &configurazione, QWidget *parent)
    : SelezioneFileModello(
        {configurazione.cTestiPath, QStringLiteral("RTF"), QStringLiteral("Selezione testo base di riferimento"),
            QStringLiteral("Nuovo testo base"), QStringLiteral("Nome del testo base:"),
            QStringLiteral("Testo base già esistente. Impossibile proseguire"),
            QStringLiteral("Impossibile eliminare il testo base selezionato"),
            QStringLiteral("Eliminare il testo base "), TestoBaseProtetto},
        true, parent)
{
    setObjectName(QStringLiteral("TSelezioneTestoBaseForm"));
}

// The value of exec is not needed: closing without a copy leaves cResult as it was at
// construction.
QString NuovoTestoBase(const Configurazione &configurazione)
{
    TSelezioneTestoBaseForm form(configurazione);
    form.exec();
    return form.cResult;
}

// lNuovaPerizia takes precedence over documento, which is then ignored. With the flag false and a
// null documento the dialog still opens in new-report mode, as the constructor looks only at the
// pointer.
QString SelezioneModelloPerizia(const Configurazione &configurazione, DocumentoPratica *documento, bool lNuovaPerizia)
{
    TSelezionePeriziaForm form(configurazione, lNuovaPerizia ? nullptr : documento);
    form.exec();
    return form.cResult;
}

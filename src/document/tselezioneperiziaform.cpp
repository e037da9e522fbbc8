#include "document/tselezioneperiziaform.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "common/testi.h"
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

namespace {

QString cartellaModelli(const QString &cSystemPath)
{
    return QDir(cSystemPath).filePath(QStringLiteral("PERIZIE"));
}

} // namespace

QStringList ElencoModelliPerizia(const QString &cSystemPath)
{
    QStringList l;
    for (const QString &nome : QDir(cartellaModelli(cSystemPath)).entryList(QDir::Files, QDir::Name)) {
        if (nome.endsWith(QLatin1String(".XML"), Qt::CaseInsensitive))
            l << nome.left(nome.size() - 4);
    }
    return l;
}

bool ModelloPeriziaNonEliminabile(const QString &cNome)
{
    return ModelloPeriziaProtetto(cNome) || cNome.compare(QLatin1String("RELAZIONE STANDARD"), Qt::CaseInsensitive) == 0
        || cNome.compare(QLatin1String("RELAZIONE ESECUZIONE"), Qt::CaseInsensitive) == 0;
}

QString ErroreNomeModello(const QString &cNome)
{
    const QString n = cNome.trimmed();
    bool lControllo = false;
    for (const QChar c : n)
        lControllo = lControllo || c.category() == QChar::Other_Control;
    if (n.isEmpty() || n.startsWith(u'.') || n.contains(QLatin1String("..")) || n.contains(u'/') || n.contains(u'\\')
        || n.contains(u':') || lControllo)
        return QStringLiteral("Nome del modello non valido: non può contenere separatori di cartella, \"..\" o "
                              "caratteri di controllo, né iniziare con un punto");
    return {};
}

TSelezionePeriziaForm::TSelezionePeriziaForm(
    const Configurazione &configurazione, DocumentoPratica *documento, QWidget *parent)
    : QDialog(parent)
    , lNuovaPerizia(documento == nullptr)
    , m_configurazione(configurazione)
    , fPraticaForm(documento)
{
    setObjectName(QStringLiteral("TSelezionePeriziaForm"));
    setWindowTitle(lNuovaPerizia ? QStringLiteral("Selezione modello di riferimento")
                                 : QStringLiteral("Selezione nuovo modello di perizia di stima"));
    resize(420, 380);
    auto *layout = new QVBoxLayout(this);
    cxListBox1 = new QListWidget(this);
    cxListBox1->setObjectName(QStringLiteral("cxListBox1"));
    cxListBox1->addItems(ElencoModelliPerizia(configurazione.cSystemPath));
    if (cxListBox1->count() > 0)
        cxListBox1->setCurrentRow(0);
    connect(cxListBox1, &QListWidget::itemDoubleClicked, this, &TSelezionePeriziaForm::conferma);
    if (lNuovaPerizia) {
        auto *elimina = new QAction(QStringLiteral("Elimina"), cxListBox1);
        elimina->setObjectName(QStringLiteral("Elimina1"));
        connect(elimina, &QAction::triggered, this, &TSelezionePeriziaForm::Elimina);
        cxListBox1->addAction(elimina);
        cxListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    layout->addWidget(cxListBox1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Conferma"), this);
    ok->setObjectName(QStringLiteral("cxButtonOK"));
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    connect(ok, &QPushButton::clicked, this, &TSelezionePeriziaForm::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    pulsanti->addWidget(ok);
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
}

QString TSelezionePeriziaForm::percorso(const QString &cNome) const
{
    return QDir(cartellaModelli(m_configurazione.cSystemPath)).filePath(cNome + QStringLiteral(".XML"));
}

void TSelezionePeriziaForm::conferma()
{
    // With no template listed there is nothing to take.
    if (!cxListBox1->currentItem())
        return;
    if (!lNuovaPerizia) {
        if (ConfermaOkAnnulla(QStringLiteral("Attenzione! Tutte le eventuali modifiche apportate alla perizia di stima "
                                             "verranno sovrascritte. Proseguire con l'operazione?"),
                MessageButton::Cancel)
            && Applica())
            accept();
        return;
    }
    bool ok = false;
    const QString cNome = QInputDialog::getText(
        this, QStringLiteral("Nuovo modello"), QStringLiteral("Nome del modello:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !cNome.trimmed().isEmpty() && Crea(cNome))
        accept();
}

bool TSelezionePeriziaForm::Crea(const QString &cNome)
{
    const QString cErrore = ErroreNomeModello(cNome);
    if (!cErrore.isEmpty()) {
        MessaggioInformazione(cErrore);
        return false;
    }
    const QString cNuovo = percorso(cNome.trimmed());
    if (QFile::exists(cNuovo)) {
        MessaggioInformazione(QStringLiteral("Modello di perizia di stima già esistente. Impossibile proseguire"));
        return false;
    }
    if (!QFile::copy(percorso(cxListBox1->currentItem()->text()), cNuovo)) {
        MessaggioErrore(QStringLiteral("Impossibile creare il modello \"%1\".").arg(QDir::toNativeSeparators(cNuovo)));
        return false;
    }
    QFile::setPermissions(cNuovo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    cResult = cNuovo;
    return true;
}

bool TSelezionePeriziaForm::Applica()
{
    const QString cModello = percorso(cxListBox1->currentItem()->text());
    const QString cRelazione = QDir(fPraticaForm->cArchivioPath).filePath(QStringLiteral("RELAZIONE STANDARD.XML"));
    const QString cCopia = cRelazione + QStringLiteral(".nuova");
    QFile::remove(cCopia);
    if (!QFile::copy(cModello, cCopia)) {
        MessaggioErrore(
            QStringLiteral("Impossibile copiare il modello \"%1\".").arg(QDir::toNativeSeparators(cModello)));
        return false;
    }
    // The document's tree is replaced only once the copy is complete.
    fPraticaForm->ClientDataSetPERIZIA.close();
    QFile::remove(cRelazione);
    QFile::rename(cCopia, cRelazione);
    QFile::setPermissions(cRelazione, QFile::ReadOwner | QFile::WriteOwner);
    fPraticaForm->ApriTutto();
    cResult = cModello;
    return true;
}

void TSelezionePeriziaForm::Elimina()
{
    QListWidgetItem *voce = cxListBox1->currentItem();
    if (!voce)
        return;
    if (ModelloPeriziaNonEliminabile(voce->text())) {
        MessaggioInformazione(QStringLiteral("Impossibile eliminare il modello di perizia di stima selezionato"));
        return;
    }
    if (!ConfermaOkAnnulla(
            QStringLiteral("Eliminare il modello di perizia di stima \"") + voce->text() + QStringLiteral("\"?"),
            MessageButton::Cancel))
        return;
    if (QFile::remove(percorso(voce->text())))
        delete cxListBox1->takeItem(cxListBox1->row(voce));
}

QString SelezioneModelloPerizia(const Configurazione &configurazione, DocumentoPratica *documento, bool lNuovaPerizia)
{
    TSelezionePeriziaForm form(configurazione, lNuovaPerizia ? nullptr : documento);
    form.exec();
    return form.cResult;
}

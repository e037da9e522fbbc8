#include "document/tpraticaform.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "document/finestraprincipale.h"
#include "platform/dbui/datasource.h"
#include "store/cartellelavoro.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

namespace {

// The data sources in the order in which AbilitaDataSource sets them.
const QStringList &suffissiDataSource()
{
    static const QStringList suffissi {QStringLiteral("DATI"), QStringLiteral("COMUNIFORLOOKUP"),
        QStringLiteral("IMMOBILI"), QStringLiteral("SOGGETTI"), QStringLiteral("PERIZIA"),
        QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("UFFICI"), QStringLiteral("ATTI"),
        QStringLiteral("CERTIFICAZIONI"), QStringLiteral("ALTRO"), QStringLiteral("SERVITU"),
        QStringLiteral("DATICATASTALI"), QStringLiteral("SOPRALLUOGHI"), QStringLiteral("SUPERFICI"),
        QStringLiteral("COEFFICIENTI"), QStringLiteral("DOCFOTO"), QStringLiteral("VINCOLI"),
        QStringLiteral("PROFESSIONISTA"), QStringLiteral("IMPOSTAZIONISTAMPA"), QStringLiteral("MCA"),
        QStringLiteral("QUALITATERRENI"), QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"),
        QStringLiteral("GIUDIZI"), QStringLiteral("ONERIREGOLARIZZAZIONE"), QStringLiteral("SPESE"),
        QStringLiteral("LOTTI")};
    return suffissi;
}

} // namespace

TPraticaForm::TPraticaForm(FinestraPrincipale &principale, QWidget *parent)
    : QWidget(parent)
    , m_principale(principale)
{
    setObjectName(QStringLiteral("PraticaForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 380);
    move(10, 10);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitterMAIN"));
    cxTreeListIMMOBILI = new QTreeView(splitter);
    cxTreeListIMMOBILI->setObjectName(QStringLiteral("cxTreeListIMMOBILI"));
    cxTreeListIMMOBILI->header()->hide();
    cxPageControlMAIN = new QStackedWidget(splitter);
    cxPageControlMAIN->setObjectName(QStringLiteral("cxPageControlMAIN"));
    splitter->addWidget(cxTreeListIMMOBILI);
    splitter->addWidget(cxPageControlMAIN);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 800});
    layout->addWidget(splitter);

    TimerNASCONDI = new QTimer(this);
    TimerNASCONDI->setObjectName(QStringLiteral("TimerNASCONDI"));
    TimerNASCONDI->setSingleShot(true);
    TimerNASCONDI->setInterval(100);
    connect(TimerNASCONDI, &QTimer::timeout, this, [this] {
        TimerNASCONDI->stop();
        m_principale.NascondiPannelloCopertura();
    });

    creaDataSource();
    creaAzioni();
    m_principale.CambiaNumeroFinestre(+1);
}

TPraticaForm::~TPraticaForm()
{
    FormDestroy();
}

void TPraticaForm::creaDataSource()
{
    for (const QString &suffisso : suffissiDataSource()) {
        auto *source = new DataSource(nullptr, this);
        source->setObjectName(QStringLiteral("DataSource") + suffisso);
        m_dataSources.append(source);
        m_dataSourcePerNome.insert(suffisso, source);
    }
}

void TPraticaForm::creaAzioni()
{
    for (const DefinizioneAzione &definizione : DefinizioniAzioniPratica()) {
        auto *azione = new AzionePratica(definizione, this);
        // Until its handler exists a command stays in the list, disabled.
        azione->setEnabled(false);
        connect(azione, &QAction::triggered, this, [this, azione] { eseguiAzione(*azione); });
        addAction(azione);
        m_azioni.append(azione);
    }
}

AzionePratica *TPraticaForm::azione(int nNumero) const
{
    if (nNumero < 1 || nNumero > m_azioni.size())
        return nullptr;
    return m_azioni.at(nNumero - 1);
}

void TPraticaForm::ImpostaGestore(int nNumero, GestoreAzione gestore)
{
    AzionePratica *a = azione(nNumero);
    if (!a)
        return;
    a->setEnabled(static_cast<bool>(gestore));
    m_gestori.insert(nNumero, std::move(gestore));
}

bool TPraticaForm::Trafficator(int nAction, const QString &cFileName, int nIDImmobile, int nIDLotto)
{
    AzionePratica *a = azione(nAction);
    if (!a)
        return false;
    a->Hint = cFileName;
    a->Tag = nIDImmobile;
    a->GroupIndex = nIDLotto;
    if (!a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void TPraticaForm::eseguiAzione(AzionePratica &azione)
{
    const auto gestore = m_gestori.value(azione.numero());
    if (!gestore)
        return;
    gestore(azione);
}

void TPraticaForm::EseguiInParentesiStampa(AzionePratica &azione, const std::function<void(ParentesiStampa &)> &lavoro)
{
    ParentesiStampa parentesi(*this, azione.numero());
    lavoro(parentesi);
    parentesi.Completa();
}

void TPraticaForm::AbilitaDataSource(bool lAbilita)
{
    for (DataSource *source : std::as_const(m_dataSources))
        source->setEnabled(lAbilita);
}

DataSource *TPraticaForm::dataSource(const QString &cSuffisso) const
{
    return m_dataSourcePerNome.value(cSuffisso);
}

QString TPraticaForm::NomeDocumento() const
{
    return QFileInfo(m_documento.cNomeFilePraticaQV).fileName().chopped(4);
}

void TPraticaForm::InizializzaDocumento()
{
    m_principale.AggiungiAElencoFinestre(*this);

    AbilitaDataSource(false);
    const TabelleLookupPrincipali lookup = m_principale.tabelleLookup();
    dataSource(QStringLiteral("COMUNIFORLOOKUP"))->setDataSet(lookup.COMUNIFORLOOKUP);
    dataSource(QStringLiteral("UFFICI"))->setDataSet(lookup.UFFICI);
    dataSource(QStringLiteral("QUALITATERRENI"))->setDataSet(lookup.QUALITATERRENI);
    struct Riabilita {
        TPraticaForm *finestra;
        ~Riabilita() { finestra->AbilitaDataSource(true); }
    } riabilita {this};
    m_documento.ApriTutto();
    for (const QString &suffisso : suffissiDataSource()) {
        if (ClientDataSet *tabella = m_documento.tabella(suffisso))
            dataSource(suffisso)->setDataSet(tabella);
    }
}

void TPraticaForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_lMostrata) {
        m_lMostrata = true;
        FormShow();
    }
}

void TPraticaForm::FormShow()
{
    if (cxPageControlMAIN->count() > 0)
        cxPageControlMAIN->setCurrentIndex(0);
    if (m_principale.NascondiPannelloDopoApertura())
        TimerNASCONDI->start();
}

void TPraticaForm::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        event->accept();
        emit chiusa();
    } else {
        event->ignore();
    }
}

bool TPraticaForm::FormClose()
{
    m_documento.PostaTutto();
    if (m_documento.lPraticaModificata) {
        const int risposta = ConfermaSiNoAnnulla(
            QStringLiteral("Salvare le modifiche a ") + NomeDocumento() + QStringLiteral("?"), MessageButton::Yes);
        repaint();
        if (risposta == 6) {
            m_principale.SalvaPratica(*this);
            if (m_documento.lPraticaModificata)
                return false;
        } else if (risposta == 7) {
            m_documento.lPraticaModificata = false;
        } else {
            return false;
        }
    }
    m_principale.CambiaNumeroFinestre(-1);
    return true;
}

void TPraticaForm::FormDestroy()
{
    // The save question belongs to the close; a window destroyed otherwise keeps its file as it was.
    m_principale.RimuoviDaElencoFinestre(*this);
    try {
        EliminaCartellaLavoro(m_documento.cArchivioPath, m_principale.configurazione().cTempPath);
    } catch (const ValtorError &) {
        // A folder that cannot be removed stays; the program goes on.
    }
}

void TPraticaForm::CongelaTutto(bool lParziale)
{
    m_documento.CongelaTutto(lParziale);
}

void TPraticaForm::ScongelaTutto(bool lParziale)
{
    m_documento.ScongelaTutto(lParziale);
}

void TPraticaForm::SalvaTutto()
{
    m_documento.SalvaTutto();
}

void TPraticaForm::RiattivaNodoFocalizzato()
{
}

void TPraticaForm::ImpostaPrivacyStampa(bool lAttiva)
{
    m_lPrivacyStampa = lAttiva;
}

void TPraticaForm::AggiornaRegistroDocumenti()
{
}

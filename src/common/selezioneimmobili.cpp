#include "selezioneimmobili.h"

#include "comportamenticampi.h"
#include "messaggi.h"
#include "numeri_date.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"
#include "testi.h"
#include "testirtf.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A field's words: a rich-text note gives its plain text.
QString Testo(const ClientDataSet &d, const char *campo)
{
    return TestoDaRTF(d.fieldByName(QLatin1String(campo)).asString());
}

bool Impostato(const ClientDataSet &d, const char *campo)
{
    const Field &f = d.fieldByName(QLatin1String(campo));
    if (f.isNull())
        return false;
    if (f.dataType() == ftDate)
        return f.asDate().isValid() && f.asDate() != QDate(1899, 12, 30);
    return !f.asString().isEmpty();
}

QString Data(const ClientDataSet &d, const char *campo)
{
    return DataEstesa(d.fieldByName(QLatin1String(campo)).asDate());
}

QString TestoAtto(const ClientDataSet &d)
{
    const QString cTipologia = Testo(d, "TIPOLOGIA");
    QString testo;
    if (cTipologia == u"Dichiarazione di successione" || cTipologia == u"Riunione di usufrutto") {
        testo = cTipologia;
        if (Impostato(d, "REGISTRATOPRESSO"))
            testo += QStringLiteral(" registrata a ") + Testo(d, "REGISTRATOPRESSO") + QStringLiteral(" in data ")
                + Data(d, "REGISTRATODATA") + QStringLiteral(" al n. ") + Testo(d, "REGISTRATONUM")
                + QStringLiteral(", vol. ") + Testo(d, "REGISTRATOVOLUME");
        if (Impostato(d, "TRASCRITTOPRESSO"))
            testo += QStringLiteral(" e trascritta presso la Conservatoria dei RR.II. di ")
                + Testo(d, "TRASCRITTOPRESSO") + QStringLiteral(" in data ") + Data(d, "TRASCRITTODATA")
                + QStringLiteral(" al n. ") + Testo(d, "TRASCRITTONUM");
        return testo;
    }
    testo = cTipologia == u"Altro" ? Testo(d, "DESCRIZIONE") : cTipologia;
    if (Impostato(d, "NOTAIONOME"))
        testo += QStringLiteral(" a rogito Notaio ") + Testo(d, "NOTAIONOME") + QStringLiteral(" di ")
            + Testo(d, "NOTAIOCOMUNE") + QStringLiteral(" in data ") + Data(d, "NOTAIODATA")
            + QStringLiteral(", repertorio ") + Testo(d, "NOTAIOREP");
    if (Impostato(d, "NOTAIORAC"))
        testo += QStringLiteral(", raccolta ") + Testo(d, "NOTAIORAC");
    if (Impostato(d, "REGISTRATOPRESSO"))
        testo += QStringLiteral(", registrato a ") + Testo(d, "REGISTRATOPRESSO") + QStringLiteral(" in data ")
            + Data(d, "REGISTRATODATA") + QStringLiteral(" al n. ") + Testo(d, "REGISTRATONUM")
            + QStringLiteral(", vol. ") + Testo(d, "REGISTRATOVOLUME");
    if (Impostato(d, "TRASCRITTOPRESSO"))
        testo += QStringLiteral(" e trascritto presso la Conservatoria dei RR.II. di ") + Testo(d, "TRASCRITTOPRESSO")
            + QStringLiteral(" in data ") + Data(d, "TRASCRITTODATA") + QStringLiteral(" al n. ")
            + Testo(d, "TRASCRITTONUM");
    return testo;
}

QString TestoUrbanistica(const ClientDataSet &d)
{
    QString testo = Testo(d, "TIPOPRATICAEDILIZIA");
    testo += EstremiPraticaEdilizia(Testo(d, "NUMEROPRATICAEDILIZIA"),
        Impostato(d, "DATAPRATICAEDILIZIA") ? Data(d, "DATAPRATICAEDILIZIA") : QString(),
        Testo(d, "NUMERODOCAUTORIZZATIVO"),
        Impostato(d, "DATADOCAUTORIZZATIVO") ? Data(d, "DATADOCAUTORIZZATIVO") : QString());
    return testo;
}

QString TestoCertificazione(const ClientDataSet &d)
{
    QString testo = Testo(d, "TIPOLOGIA");
    if (Impostato(d, "REDATTORE"))
        testo += QStringLiteral(", redatto da ") + Testo(d, "REDATTORE");
    if (Impostato(d, "DATA"))
        testo += QStringLiteral(" in data ") + Data(d, "DATA");
    return testo;
}

QString Chiamata(const std::function<QString(const ClientDataSet &)> &testo, const ClientDataSet &d)
{
    return testo ? testo(d) : QString();
}

// The caption of a property node: its location, or "Immobile" when it has no town.
QString DidascaliaImmobile(const ClientDataSet &immobili, const TestiImmobile &testi)
{
    if (Testo(immobili, "COMUNE").isEmpty())
        return QStringLiteral("Immobile");
    return Chiamata(testi.TestoUbicazione, immobili);
}

QTreeWidgetItem *NuovoNodo(const QString &cDidascalia, qint64 nId, int nImmagine)
{
    auto *nodo = new QTreeWidgetItem({cDidascalia, QString::number(nId)});
    nodo->setData(0, RuoloImmagine, nImmagine);
    return nodo;
}

int Livello(const QTreeWidgetItem *nodo)
{
    int n = 0;
    for (; nodo; nodo = nodo->parent())
        ++n;
    return n;
}

QTreeWidget *NuovoAlbero(QWidget *parent)
{
    auto *albero = new QTreeWidget(parent);
    albero->setColumnCount(2);
    albero->setHeaderHidden(true);
    albero->setColumnHidden(1, true);
    albero->header()->setStretchLastSection(false);
    albero->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    AssegnaComportamentiVista(*albero);
    return albero;
}

QHBoxLayout *Pulsanti(QPushButton *ok, QPushButton *annulla)
{
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ok);
    pulsanti->addWidget(annulla);
    return pulsanti;
}

qint64 IdNodo(const QTreeWidgetItem *nodo)
{
    return nodo ? nodo->text(1).toLongLong() : 0;
}

// The properties but the excluded one, in table order.
void EscludiImmobile(ClientDataSet &immobili, qint64 nIDImmobile)
{
    immobili.setFilter(QStringLiteral("IDUNICO<>%1").arg(nIDImmobile));
    immobili.setFiltered(true);
}

} // namespace

QString TestoRiferimentoDato(const ClientDataSet &sezione, const QString &cTipo, const TestiImmobile &testi)
{
    if (cTipo == u"ATT")
        return TestoAtto(sezione);
    if (cTipo == u"IPO" || cTipo == u"ALT")
        return Testo(sezione, "DESCRIZIONE");
    if (cTipo == u"URB")
        return TestoUrbanistica(sezione);
    if (cTipo == u"CER")
        return TestoCertificazione(sezione);
    if (cTipo == u"SPL")
        return Testo(sezione, "NOTE");
    if (cTipo == u"STA")
        return Chiamata(testi.TestoStatoPossesso, sezione);
    if (cTipo == u"FOR")
        return Chiamata(testi.TestoFormalita, sezione);
    if (cTipo == u"SPE")
        return Chiamata(testi.TestoSpesa, sezione);
    return {};
}

int ImmagineRiferimentoDato(const QString &cTipo)
{
    static const QHash<QString, int> immagini {{"ATT", 12}, {"IPO", 10}, {"URB", 11}, {"CER", 14}, {"SPL", 8},
        {"ALT", 4}, {"STA", 25}, {"FOR", 26}, {"SPE", 28}};
    return immagini.value(cTipo, 255);
}

struct TSelectDatoImmobileForm::Cursori {
    ClientDataSet lotti;
    ClientDataSet immobili;
    ClientDataSet sezione;
};

TSelectDatoImmobileForm::TSelectDatoImmobileForm(
    ClientDataSet &lotti, ClientDataSet &immobili, ClientDataSet &sezione, const TestiImmobile &testi, QWidget *parent)
    : QDialog(parent)
    , m_cursori(std::make_unique<Cursori>())
    , m_testi(testi)
{
    setWindowTitle(QStringLiteral("Selezione documento"));
    resize(577, 497);
    m_cursori->lotti.cloneCursor(lotti);
    m_cursori->immobili.cloneCursor(immobili);
    m_cursori->sezione.cloneCursor(sezione);

    cxTreeListDATI = NuovoAlbero(this);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonOK->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxTreeListDATI);
    layout->addLayout(Pulsanti(cxButtonOK, cxButtonANNULLA));

    connect(cxTreeListDATI, &QTreeWidget::currentItemChanged, this,
        &TSelectDatoImmobileForm::cxTreeListDATIFocusedNodeChanged);
    connect(cxTreeListDATI, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cxButtonOK->isEnabled())
            cxButtonOKClick();
    });
    connect(cxButtonOK, &QPushButton::clicked, this, &TSelectDatoImmobileForm::cxButtonOKClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

TSelectDatoImmobileForm::~TSelectDatoImmobileForm() = default;

QTreeWidgetItem *TSelectDatoImmobileForm::NodoLotto(qint64 nIdLotto)
{
    const QString cId = QString::number(-nIdLotto);
    for (int i = 0; i < cxTreeListDATI->topLevelItemCount(); ++i) {
        if (cxTreeListDATI->topLevelItem(i)->text(1) == cId)
            return cxTreeListDATI->topLevelItem(i);
    }
    ClientDataSet &lotti = m_cursori->lotti;
    const QString cDescrizione = lotti.locate(QStringLiteral("IDUNICO"), {nIdLotto})
        ? lotti.fieldByName(QStringLiteral("DESCRIZIONE")).asString()
        : QString();
    QTreeWidgetItem *nodo = NuovoNodo(cDescrizione, -nIdLotto, 0);
    cxTreeListDATI->addTopLevelItem(nodo);
    return nodo;
}

bool TSelectDatoImmobileForm::CaricaAlbero()
{
    ClientDataSet &immobili = m_cursori->immobili;
    ClientDataSet &sezione = m_cursori->sezione;
    cxTreeListDATI->clear();
    EscludiImmobile(immobili, nIDImmobile);
    if (immobili.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Non sono presenti altri immobili"));
        return false;
    }
    const bool lSottoTipo = nSottoTipo >= 1;
    if (sezione.indexName().isEmpty() && sezione.indexFieldNames().isEmpty())
        sezione.setIndexFieldNames(lSottoTipo ? QStringLiteral("IDIMMOBILE;TIPO") : QStringLiteral("IDIMMOBILE"));

    for (immobili.first(); !immobili.eof(); immobili.next()) {
        const qint64 nId = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        const QVariantList chiave = lSottoTipo ? QVariantList {nId, nSottoTipo} : QVariantList {nId};
        sezione.setRange(chiave, chiave);
        if (sezione.isEmpty())
            continue;
        QTreeWidgetItem *lotto = NodoLotto(immobili.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt());
        QTreeWidgetItem *immobile = NuovoNodo(DidascaliaImmobile(immobili, m_testi), nId,
            immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1 ? 2 : 18);
        lotto->addChild(immobile);
        for (sezione.first(); !sezione.eof(); sezione.next())
            immobile->addChild(NuovoNodo(TestoRiferimentoDato(sezione, cTipo, m_testi),
                sezione.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), ImmagineRiferimentoDato(cTipo)));
    }
    sezione.cancelRange();

    if (cxTreeListDATI->topLevelItemCount() == 0) {
        MessaggioInformazione(QStringLiteral("Negli altri immobili non sono presenti documenti del tipo selezionato"));
        return false;
    }
    cxTreeListDATI->expandAll();
    return true;
}

void TSelectDatoImmobileForm::cxTreeListDATIFocusedNodeChanged()
{
    cxButtonOK->setEnabled(Livello(cxTreeListDATI->currentItem()) == 3);
}

void TSelectDatoImmobileForm::cxButtonOKClick()
{
    nResult = IdNodo(cxTreeListDATI->currentItem());
    accept();
}

qint64 SelezionaDatoImmobile(ClientDataSet &lotti, ClientDataSet &immobili, ClientDataSet &sezione,
    const QString &cTipo, int nSottoTipo, const TestiImmobile &testi)
{
    TSelectDatoImmobileForm form(lotti, immobili, sezione, testi);
    form.nIDImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    form.cTipo = cTipo;
    form.nSottoTipo = nSottoTipo;
    if (!form.CaricaAlbero())
        return 0;
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return 0;
    return form.nResult;
}

struct TSelectImmobileForm::Cursori {
    ClientDataSet immobili;
    ClientDataSet lotti;
};

TSelectImmobileForm::TSelectImmobileForm(
    ClientDataSet &immobili, ClientDataSet &lotti, const TestiImmobile &testi, QWidget *parent)
    : QDialog(parent)
    , m_cursori(std::make_unique<Cursori>())
    , m_testi(testi)
{
    setWindowTitle(QStringLiteral("Selezione immobile"));
    resize(577, 497);
    m_cursori->immobili.cloneCursor(immobili);
    m_cursori->lotti.cloneCursor(lotti);

    cxTreeListIMMOBILI = NuovoAlbero(this);
    cxGroupBoxOPZIONI = new QGroupBox(this);
    cxCheckBoxCOMPARABILI = new QCheckBox(QStringLiteral("Importa comparabili"), cxGroupBoxOPZIONI);
    cxCheckBoxCARATTERISTICHE = new QCheckBox(QStringLiteral("Importa caratteristiche"), cxGroupBoxOPZIONI);
    cxCheckBoxCOMPARABILI->setChecked(true);
    cxCheckBoxCARATTERISTICHE->setChecked(true);
    auto *opzioni = new QVBoxLayout(cxGroupBoxOPZIONI);
    opzioni->addWidget(cxCheckBoxCOMPARABILI);
    opzioni->addWidget(cxCheckBoxCARATTERISTICHE);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    cxButtonOK->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxTreeListIMMOBILI);
    layout->addWidget(cxGroupBoxOPZIONI);
    layout->addLayout(Pulsanti(cxButtonOK, cxButtonANNULLA));

    connect(cxTreeListIMMOBILI, &QTreeWidget::currentItemChanged, this, &TSelectImmobileForm::AggiornaOK);
    connect(cxTreeListIMMOBILI, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cxButtonOK->isEnabled())
            cxButtonOKClick();
    });
    connect(cxCheckBoxCOMPARABILI, &QCheckBox::toggled, this, &TSelectImmobileForm::AggiornaOK);
    connect(cxCheckBoxCARATTERISTICHE, &QCheckBox::toggled, this, &TSelectImmobileForm::AggiornaOK);
    connect(cxButtonOK, &QPushButton::clicked, this, &TSelectImmobileForm::cxButtonOKClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

TSelectImmobileForm::~TSelectImmobileForm() = default;

bool TSelectImmobileForm::CaricaAlbero()
{
    ClientDataSet &immobili = m_cursori->immobili;
    ClientDataSet &lotti = m_cursori->lotti;
    cxTreeListIMMOBILI->clear();
    if (immobili.recordCount() < 2)
        return false;
    for (lotti.first(); !lotti.eof(); lotti.next()) {
        const qint64 nIdLotto = lotti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        QTreeWidgetItem *lotto = NuovoNodo(lotti.fieldByName(QStringLiteral("DESCRIZIONE")).asString(), nIdLotto, 0);
        immobili.setFilter(QStringLiteral("IDLOTTO=%1").arg(nIdLotto));
        immobili.setFiltered(true);
        int nPosizione = 0;
        for (immobili.first(); !immobili.eof(); immobili.next()) {
            ++nPosizione;
            const qint64 nId = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            if (nId == nIDImmobile)
                continue;
            lotto->addChild(
                NuovoNodo(QString::number(nPosizione) + QStringLiteral(") ") + DidascaliaImmobile(immobili, m_testi),
                    nId, immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1 ? 1 : 2));
        }
        if (lotto->childCount() > 0)
            cxTreeListIMMOBILI->addTopLevelItem(lotto);
        else
            delete lotto;
    }
    immobili.setFiltered(false);
    cxTreeListIMMOBILI->expandAll();
    return true;
}

void TSelectImmobileForm::AggiornaOK()
{
    const bool lImmobile = Livello(cxTreeListIMMOBILI->currentItem()) == 2;
    const bool lOpzioni
        = cxGroupBoxOPZIONI->isHidden() || cxCheckBoxCOMPARABILI->isChecked() || cxCheckBoxCARATTERISTICHE->isChecked();
    cxButtonOK->setEnabled(lImmobile && lOpzioni);
}

void TSelectImmobileForm::cxButtonOKClick()
{
    nResult = IdNodo(cxTreeListIMMOBILI->currentItem());
    cResult = QString::number(nResult) + (cxCheckBoxCOMPARABILI->isChecked() ? ";1" : ";0")
        + (cxCheckBoxCARATTERISTICHE->isChecked() ? ";1" : ";0");
    accept();
}

qint64 SelezionaImmobile(ClientDataSet &immobili, ClientDataSet &lotti, bool lOffriNuovo, const TestiImmobile &testi)
{
    TSelectImmobileForm form(immobili, lotti, testi);
    form.nIDImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    form.cxGroupBoxOPZIONI->hide();
    if (!form.CaricaAlbero()) {
        if (lOffriNuovo
            && ConfermaSiNo(QStringLiteral("Non sono presenti altri immobili. Si desidera inserirne uno nuovo?"),
                MessageButton::No))
            return -1;
        return 0;
    }
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return 0;
    return form.nResult;
}

qint64 SelezionaImmobileOpzioni(
    ClientDataSet &immobili, ClientDataSet &lotti, QString &cResult, const TestiImmobile &testi)
{
    cResult.clear();
    TSelectImmobileForm form(immobili, lotti, testi);
    form.nIDImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    if (!form.CaricaAlbero() || ModalRunner::exec(form) != QDialog::Accepted)
        return 0;
    cResult = form.cResult;
    return form.nResult;
}

#include "document/costruttorepagina.h"

#include "common/griglie.h"
#include "document/legamipagina.h"
#include "document/registroelementi.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datelineedit.h"
#include "platform/dbui/editorbindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <memory>

namespace {

// Column titles of a section grid over the dataset's field names.
class TitoliGriglia : public QIdentityProxyModel {
public:
    TitoliGriglia(QStringList titoli, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_titoli(std::move(titoli))
    {
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titoli.size())
            return m_titoli.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QStringList m_titoli;
};

} // namespace

CostruttorePagina::CostruttorePagina(RegistroElementi &elementi, DataSource *sorgente, const QString &cTabella)
    : m_elementi(elementi)
    , m_sorgente(sorgente)
    , m_tabella(cTabella)
{
}

QWidget *CostruttorePagina::editore(const DefinizioneEditore &d, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (d.tipo) {
    case TipoEditore::Testo: {
        auto *e = new QLineEdit(parent);
        new LineEditBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Numero: {
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(160);
        new NumberEditBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Memo: {
        auto *e = new QPlainTextEdit(parent);
        e->setMinimumHeight(60);
        e->setTabChangesFocus(true);
        new MemoBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Data: {
        auto *e = new DateLineEdit(parent);
        e->setMaximumWidth(130);
        new DateEditBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Spunta: {
        auto *e = new QCheckBox(d.etichetta, parent);
        new CheckBoxBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Elenco:
    case TipoEditore::ElencoLibero: {
        auto *e = new QComboBox(parent);
        e->setEditable(d.tipo == TipoEditore::ElencoLibero);
        e->addItems(d.voci);
        new ComboBoxBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Indice: {
        auto *e = new QComboBox(parent);
        e->addItems(d.voci);
        new IndiceComboBinding(e, m_sorgente, d.campo);
        widget = e;
        break;
    }
    case TipoEditore::Lookup: {
        auto *e = new QComboBox(parent);
        e->setEditable(true);
        new LookupComboBinding(e, m_sorgente, d.campo, d.sorgenteElenco, d.campoChiave, d.campoElenco);
        widget = e;
        break;
    }
    }
    widget->setObjectName(d.nomeEditore.isEmpty() ? QStringLiteral("cxDB") + m_tabella + d.campo : d.nomeEditore);
    if (!d.nomeEditore.isEmpty())
        m_elementi.dichiara(d.nomeEditore, QString(), widget);
    return widget;
}

QGroupBox *CostruttorePagina::gruppo(
    const QString &cNome, const QString &cTitolo, const QList<DefinizioneEditore> &editori, int nColonne)
{
    auto *box = new QGroupBox(cTitolo);
    box->setObjectName(cNome);
    auto *griglia = new QGridLayout(box);
    griglia->setHorizontalSpacing(8);
    griglia->setVerticalSpacing(4);
    m_elementi.dichiara(cNome, cTitolo, box);
    aggiungiEditori(box, editori, nColonne);
    return box;
}

void CostruttorePagina::aggiungiEditori(QGroupBox *box, const QList<DefinizioneEditore> &editori, int nColonne)
{
    auto *griglia = static_cast<QGridLayout *>(box->layout());
    int riga = griglia->rowCount();
    if (riga == 1 && !griglia->itemAtPosition(0, 0))
        riga = 0;
    int colonna = 0;
    for (const DefinizioneEditore &d : editori) {
        const int span = qMax(1, qMin(d.colonne, nColonne));
        if (colonna + span > nColonne) {
            ++riga;
            colonna = 0;
        }
        // An item is the label with its editor; the layout rules hide and caption both.
        auto *voce = new QWidget(box);
        auto *interno = new QHBoxLayout(voce);
        interno->setContentsMargins(0, 0, 0, 0);
        QWidget *e = editore(d, voce);
        QLabel *etichetta = nullptr;
        if (d.tipo != TipoEditore::Spunta && !d.etichetta.isEmpty()) {
            etichetta = new QLabel(d.etichetta, voce);
            etichetta->setMinimumWidth(140);
            // A long label wraps rather than being cut where the column is narrow.
            if (d.etichetta.size() > 40) {
                etichetta->setWordWrap(true);
                etichetta->setMinimumWidth(230);
                etichetta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            }
            etichetta->setAlignment(
                d.tipo == TipoEditore::Memo ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
            etichetta->setBuddy(e);
            interno->addWidget(etichetta);
        }
        // Short editors (numbers, dates) stand next to their label.
        if (d.tipo == TipoEditore::Numero || d.tipo == TipoEditore::Data) {
            interno->addWidget(e);
            interno->addStretch(1);
        } else {
            interno->addWidget(e, 1);
        }
        const QString nome = d.elemento.isEmpty()
            ? QStringLiteral("dxLayoutControl") + m_tabella + QStringLiteral("Item") + d.campo
            : d.elemento;
        voce->setObjectName(nome);
        ElementoLayout &elemento = m_elementi.dichiara(nome, QString(), voce);
        elemento.setCaption(d.etichetta);
        if (etichetta)
            elemento.setApplicaCaption([etichetta](const QString &t) { etichetta->setText(t); });
        else if (auto *spunta = qobject_cast<QCheckBox *>(e))
            elemento.setApplicaCaption([spunta](const QString &t) { spunta->setText(t); });
        griglia->addWidget(voce, riga, colonna, 1, span);
        colonna += span;
        if (colonna >= nColonne) {
            ++riga;
            colonna = 0;
        }
    }
}

QTableView *CostruttorePagina::griglia(const QString &cNome, const QList<ColonnaGriglia> &colonne, bool lModificabile)
{
    auto *vista = new QTableView;
    vista->setObjectName(cNome);
    auto *modello = new DataSetTableModel(m_sorgente, vista);
    QStringList campi, titoli;
    for (const ColonnaGriglia &c : colonne) {
        campi << c.campo;
        titoli << c.titolo;
    }
    modello->setFieldNames(campi);
    modello->setReadOnly(!lModificabile);
    auto *titolato = new TitoliGriglia(titoli, vista);
    titolato->setSourceModel(modello);
    vista->setModel(titolato);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setAlternatingRowColors(true);
    vista->verticalHeader()->setDefaultSectionSize(22);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setStretchLastSection(true);
    // Widths and hidden columns are given again whenever the columns come back (a data source bound later
    // resets the header).
    QList<int> larghezze;
    QStringList nomi;
    for (const ColonnaGriglia &c : colonne) {
        larghezze << c.larghezza;
        nomi << cNome + QStringLiteral("DBTableView1") + (c.nome.isEmpty() ? c.campo : c.nome);
    }
    auto nascoste = std::make_shared<QList<bool>>(colonne.size(), false);
    auto applicaColonne = [vista, larghezze, nascoste] {
        for (int i = 0; i < larghezze.size(); ++i) {
            if (larghezze.at(i) > 0)
                vista->setColumnWidth(i, larghezze.at(i));
            vista->setColumnHidden(i, nascoste->at(i));
        }
    };
    applicaColonne();
    QObject::connect(titolato, &QAbstractItemModel::modelReset, vista, applicaColonne);
    for (int i = 0; i < colonne.size(); ++i) {
        ElementoLayout &colonna = m_elementi.dichiara(nomi.at(i), colonne.at(i).titolo);
        colonna.setApplicaStato([vista, i, nascoste](const ElementoLayout &e) {
            (*nascoste)[i] = !e.visibile();
            vista->setColumnHidden(i, !e.visibile());
        });
    }
    // The grid's current row follows the dataset and moves it.
    CollegaRigaCorrente(vista, modello);
    m_elementi.dichiara(cNome, QString(), vista);
    return vista;
}

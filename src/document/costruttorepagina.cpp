/*
 * Turns declared page descriptions into widgets bound to the fields of the document's datasets. A
 * page becomes a title over a scrolling column of groups; each group may nest others and holds
 * tabs, a grid, editors, labels, buttons and attachments. The builder carries a current table
 * name, data source and page name, so usaTabella() has to run before an editor or grid is bound to
 * a table. Named widgets are declared in the element register, through which the layout later
 * hides, captions or switches them. Callbacks capture the window by value, not the builder, so
 * they do not depend on its lifetime.
 */
#include "document/costruttorepagina.h"

#include "common/automatismicampi.h"
#include "common/editorrichtext.h"
#include "common/griglie.h"
#include "common/testirtf.h"
#include "common/tqeleditorform.h"
#include "document/editoripagine.h"
#include "document/elencoallegati.h"
#include "document/layoutpratica.h"
#include "document/legamipagina.h"
#include "document/registroelementi.h"
#include "document/scansionepagine.h"
#include "document/tpraticaform.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datelineedit.h"
#include "platform/dbui/editorbindings.h"
#include "platform/spell/spellhighlighter.h"
#include "platform/ui/valtorapplication.h"
#include "store/righepratica.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The section tables whose grids jump from a mirror row to its original.
bool grigliaDiSezione(DocTable tabella)
{
    using D = DocTable;
    // A table outside this list gets no double-click filter in gruppo(), so its grid keeps the
    // standard behaviour everywhere.
    for (D t : {D::IPOCATASTALE, D::URBANISTICA, D::ATTI, D::CERTIFICAZIONI, D::ALTRO, D::SERVITU, D::SOPRALLUOGHI,
             D::DOCFOTO, D::VINCOLI})
        if (t == tabella)
            return true;
    return false;
}

// A double click on a section grid's row that mirrors another property's row offers to go to the original;
// on the print switches and on the other rows the grid does what it always does.
class DoppioClicSezione : public QObject {
public:
    // The filter is a child of the view, so it is destroyed with it and m_vista stays valid for as
    // long as events can arrive.
    DoppioClicSezione(TPraticaForm &f, QTableView *vista, DocTable tabella)
        : QObject(vista)
        , m_f(f)
        , m_vista(vista)
        , m_tabella(tabella)
    {
        // An item view receives its mouse events on the viewport; a filter on the view itself
        // would not see the double click.
        vista->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() != QEvent::MouseButtonDblClick)
            return false;
        // The position is relative to the viewport, which is what indexAt() expects. A click below
        // the last row gives an invalid index, which is left to the grid.
        const QModelIndex cella = m_vista->indexAt(static_cast<QMouseEvent *>(evento)->position().toPoint());
        // The view's model is the titles proxy, which passes this role on to the dataset model, so
        // the test goes by field name and not by column position or title.
        const QString campo = cella.data(DataSetTableModel::FieldNameRole).toString();
        if (!cella.isValid() || campo == QLatin1String("STAMPASCHEDAIMMOBILE")
            || campo == QLatin1String("STAMPAALLEGATI"))
            return false;
        // The result says whether the jump took the click. True stops the event here, false lets
        // the grid go on with it, for instance to open a cell editor.
        bool lPreso = false;
        runReporting([&] { lPreso = SaltaAlRecordOriginario(m_f, m_tabella); });
        return lPreso;
    }

private:
    TPraticaForm &m_f;
    QTableView *m_vista;
    DocTable m_tabella;
};

// A court note edited as rich text (the pages' rich-text menu, live spelling) or, in the ordinary layout, as
// plain text; what it holds is written before the switch.
void ImpostaNotaRicca(EditorRichText &nota, bool lRicco)
{
    // Nothing happens for an editor without a rich-text binding, or for one already in the
    // requested state: with lRicco true and semplice() false both sides of the comparison are
    // false, and the call returns.
    auto *legame = qobject_cast<RichTextBinding *>(FieldBinding::of(&nota));
    if (!legame || nota.semplice() == !lRicco)
        return;
    // The editor and its binding change mode together; if only one did, the editor would show one
    // form of the text while the field was read or written in the other.
    nota.setSemplice(!lRicco);
    legame->setSoloTesto(!lRicco);
    // The highlighter is looked for among the direct children because it is made a child of the
    // note when it is created below. Without that reparenting a later switch would neither find it
    // to delete it nor know that one already exists.
    auto *ortografia = nota.findChild<SpellHighlighter *>(QString(), Qt::FindDirectChildrenOnly);
    if (lRicco && !ortografia) {
        if (SpellHighlighter *h = AttivaControlloOrtografico(nota.document()))
            h->setParent(&nota);
    } else if (!lRicco && ortografia) {
        delete ortografia;
    }
}

// Column titles of a section grid over the dataset's field names, and the cells its columns paint apart.
class TitoliGriglia : public QIdentityProxyModel {
public:
    using Evidenziata = bool (*)(const ClientDataSet &);
    // Both lists run in column order. A null function in the second means that the column has no
    // colouring of its own.
    TitoliGriglia(QStringList titoli, QList<Evidenziata> evidenziate, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_titoli(std::move(titoli))
        , m_evidenziate(std::move(evidenziate))
    {
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Columns beyond the given titles fall back to the source model's header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titoli.size())
            return m_titoli.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The column's function is tested before the dataset is touched, so columns without one
        // cost nothing more than the normal lookup.
        if (role == Qt::BackgroundRole && index.isValid() && index.column() < m_evidenziate.size()
            && m_evidenziate.at(index.column())) {
            auto *modello = qobject_cast<DataSetTableModel *>(sourceModel());
            ClientDataSet *righe = modello ? modello->dataSet() : nullptr;
            // The row is checked against the dataset itself, since the view can ask for a row
            // while the dataset is closed or has fewer records.
            if (righe && righe->isActive() && index.row() < righe->recordCount()) {
                // The column's function receives only the dataset and no row number, so it has to
                // be called while this Peek on the index's row is alive.
                const ClientDataSet::Peek riga(*righe, index.row());
                if (m_evidenziate.at(index.column())(*righe))
                    return QApplication::palette().toolTipBase();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QStringList m_titoli;
    QList<Evidenziata> m_evidenziate;
};

// A drop-down list that reads its items when it opens, keeping the text it shows.
class ElencoAlMomento : public QComboBox {
public:
    ElencoAlMomento(std::function<QStringList()> voci, QWidget *parent)
        : QComboBox(parent)
        , m_voci(std::move(voci))
    {
    }

    // The items are read again at each opening, so they follow changes made to the document since
    // the page was built.
    void showPopup() override
    {
        const QString testo = currentText();
        {
            // Clearing and refilling the list would signal changes of index and text; with signals
            // blocked, what listens to the combo does not take the refill for a choice by the
            // user.
            const QSignalBlocker blocco(this);
            clear();
            addItems(m_voci());
            // findText() gives -1 when the new items lack the shown text; nothing is then
            // selected, and setEditText() keeps a free text in an editable list.
            setCurrentIndex(findText(testo));
            setEditText(testo);
        }
        QComboBox::showPopup();
    }

private:
    std::function<QStringList()> m_voci;
};

// A label that runs its command when clicked.
class ClicEtichetta : public QObject {
public:
    // QLabel has no clicked signal, so the label is watched through an event filter that it also
    // owns. The command must not be null; aggiungiEditori() creates the filter only when one is
    // declared.
    ClicEtichetta(TPraticaForm *finestra, GestorePagina comando, QLabel *etichetta)
        : QObject(etichetta)
        , m_finestra(finestra)
        , m_comando(comando)
    {
        etichetta->setCursor(Qt::PointingHandCursor);
        etichetta->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // Only the release of the left button runs the command, and that event is consumed; the
        // press and the other buttons reach the label as usual.
        if (evento->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
            runReporting([this] { m_comando(*m_finestra); });
            return true;
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    TPraticaForm *m_finestra;
    GestorePagina m_comando;
};

} // namespace

// The result is used both to ask the window for a data source and to compose element names, so a
// change here affects bindings and layout rules together.
QString SorgenteTabella(DocTable tabella)
{
    // The judgements' data source keeps the short name its elements are named by.
    if (tabella == DocTable::GIUDIZICONFORMITA)
        return QStringLiteral("GIUDIZI");
    return QString::fromLatin1(layoutOf(tabella).name);
}

// For the judgements' table and a field X the name is dxLayoutControlGIUDIZIItemX.
// aggiungiEditori() composes the same name when an editor declares neither its own element nor its
// own item name.
QString NomeVoce(DocTable tabella, const QString &cCampo)
{
    return QStringLiteral("dxLayoutControl") + SorgenteTabella(tabella) + QStringLiteral("Item") + cCampo;
}

// The first button has no number and the following ones count from 2: index 0 gives "...Button",
// index 1 gives "...Button2".
QString NomePulsanteEditore(const QString &cEditore, int nIndice)
{
    return cEditore + QStringLiteral("Button") + (nIndice > 0 ? QString::number(nIndice + 1) : QString());
}

QString NomeGruppoDettaglio(DocTable tabella)
{
    return QStringLiteral("dxLayoutControl") + SorgenteTabella(tabella) + QStringLiteral("GroupDETTAGLIO");
}

// This form works on one given source and sets no window. The building methods test the window
// before using it, so editor buttons, click commands, factories, attachments and the check of
// declared fields are left out.
CostruttorePagina::CostruttorePagina(RegistroElementi &elementi, DataSource *sorgente, const QString &cTabella)
    : m_elementi(elementi)
    , m_sorgente(sorgente)
    , m_tabella(cTabella)
{
}

// No source is current yet: usaTabella() has to be called, directly or through gruppo() and
// griglia() with a table, before any editor is made.
CostruttorePagina::CostruttorePagina(TPraticaForm &finestra)
    : m_finestra(&finestra)
    , m_elementi(finestra.elementi())
    , m_sorgente(nullptr)
{
}

// The table stays current until the next call, for everything built in between. Without a window
// the source becomes null.
void CostruttorePagina::usaTabella(DocTable tabella)
{
    m_tabella = SorgenteTabella(tabella);
    m_sorgente = m_finestra ? m_finestra->dataSource(m_tabella) : nullptr;
}

// Creates the widget of the declared type, binds it to the field on the current source, then gives
// it its names and extras. A case added to the switch must set the widget, because the lines after
// it use it without a test.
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
        if (m_finestra
            && (NotaRiccaInEsecuzione(d.elemento) || NotaRiccaInEsecuzione(d.nomeEditore)
                || NotaRiccaInEsecuzione(d.alias))) {
            // A note that the court layout turns into rich text; plain until then.
            auto *e = new EditorRichText(parent);
            e->setTag(1);
            // The editor and its binding both start in plain mode, the matching pair of states
            // that ImpostaNotaRicca() later switches together.
            e->setSemplice(true);
            e->setMinimumHeight(60);
            e->setTabChangesFocus(true);
            (new RichTextBinding(e, m_sorgente, d.campo))->setSoloTesto(true);
            widget = e;
            break;
        }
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
        QComboBox *e = nullptr;
        // The list is computed at opening time only when the definition has a function and there
        // is a window to pass to it; otherwise the fixed items are all it shows.
        if (d.vociAlMomento && m_finestra)
            e = new ElencoAlMomento([f = m_finestra, voci = d.vociAlMomento] { return voci(*f); }, parent);
        else
            e = new QComboBox(parent);
        e->setEditable(d.tipo == TipoEditore::ElencoLibero);
        // The items go in before the binding exists: filling an empty, non-editable combo selects
        // its first item, and no binding should take that for a choice.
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
        // A source given directly wins; otherwise the list is looked up by name in the window.
        // With neither it stays null.
        DataSource *elenco = d.sorgenteElenco;
        if (!elenco && m_finestra && !d.elencoDa.isEmpty())
            elenco = m_finestra->dataSource(d.elencoDa);
        new LookupComboBinding(e, m_sorgente, d.campo, elenco, d.campoChiave, d.campoElenco);
        widget = e;
        break;
    }
    // A total has no binding: it only displays a value that other code sets on the widget.
    case TipoEditore::Totale: {
        auto *e = new QDoubleSpinBox(parent);
        e->setReadOnly(true);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // The default range of a spin box ends at 99.99 and larger values would be clamped to it.
        // With the settings below, 1234.5 is shown as 1.234,50.
        e->setRange(-1e12, 1e12);
        e->setDecimals(2);
        e->setGroupSeparatorShown(true);
        e->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        e->setMaximumWidth(160);
        widget = e;
        break;
    }
    }
    // An editor without its own name is called cxDB plus the table and field. Only explicit names
    // and aliases are declared in the register; an editor with a default name is reached there
    // through its item.
    widget->setObjectName(d.nomeEditore.isEmpty() ? QStringLiteral("cxDB") + m_tabella + d.campo : d.nomeEditore);
    if (!d.nomeEditore.isEmpty())
        m_elementi.dichiara(d.nomeEditore, QString(), widget);
    if (!d.alias.isEmpty())
        m_elementi.dichiara(d.alias, QString(), widget);
    if (!d.comando.isEmpty())
        ImpostaHint(*widget, d.comando, false);
    // This is null for editors that are not a QLineEdit, so read-only mode and trailing buttons
    // have no effect on memos, lists, check boxes and totals.
    auto *linea = qobject_cast<QLineEdit *>(widget);
    if (linea && d.solaLettura) {
        linea->setReadOnly(true);
        // A read-only field is also skipped by the Tab key and by clicks, so the focus passes only
        // through fields that can be edited.
        linea->setFocusPolicy(Qt::NoFocus);
    }
    for (int i = 0; linea && m_finestra && i < d.pulsanti.size(); ++i) {
        const PulsanteEditore &p = d.pulsanti.at(i);
        QAction *pulsante = linea->addAction(linea->style()->standardIcon(p.icona), QLineEdit::TrailingPosition);
        pulsante->setObjectName(NomePulsanteEditore(widget->objectName(), i));
        pulsante->setToolTip(p.suggerimento);
        // The handler's address is also kept on the action as an integer, so the command behind a
        // button can be read back from the object.
        pulsante->setProperty("gestore", QVariant::fromValue(quintptr(p.esegui)));
        // The handler is copied into the lambda because p refers to the definition, which need not
        // live as long as the page. It is called without a null test, so every declared editor
        // button needs one.
        QObject::connect(pulsante, &QAction::triggered, linea,
            [f = m_finestra, esegui = p.esegui] { runReporting([f, esegui] { esegui(*f); }); });
    }
    return widget;
}

// The box is returned without a parent; the caller has to place it in a layout, which then takes
// it over.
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

void CostruttorePagina::aggiungiEditori(QWidget *box, const QList<DefinizioneEditore> &editori, int nColonne)
{
    // The box must already have a QGridLayout; the cast does not check it.
    auto *griglia = static_cast<QGridLayout *>(box->layout());
    // An empty QGridLayout already counts one row. Without the correction below, the first editors
    // would leave row 0 empty; on a grid already in use, the new ones start on the row after the
    // last.
    int riga = griglia->rowCount();
    if (riga == 1 && !griglia->itemAtPosition(0, 0))
        riga = 0;
    int colonna = 0;
    for (const DefinizioneEditore &d : editori) {
        // The width is held between 1 and nColonne. With two columns and widths 1, 2, 1, the first
        // editor takes row 0, the second no longer fits beside it and fills row 1, and the third
        // starts row 2.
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
        // A check box carries its caption itself, so a separate label would repeat it.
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
            if (!d.testoLungo.isEmpty() && m_finestra) {
                // The label with, under it, the button of the text editor dialog.
                auto *colonna = new QVBoxLayout;
                colonna->setContentsMargins(0, 0, 0, 0);
                // A label that does not wrap gets at least the width of its whole text, so one
                // longer than the common 140 pixels is not cut.
                if (!etichetta->wordWrap())
                    etichetta->setMinimumWidth(qMax(etichetta->minimumWidth(), etichetta->sizeHint().width()));
                colonna->addWidget(etichetta);
                auto *avanzata = new QToolButton(voce);
                avanzata->setObjectName(d.testoLungo);
                avanzata->setText(QStringLiteral("Modifica avanzata"));
                avanzata->setToolTip(QStringLiteral("Modifica il testo nell'editor esteso"));
                // The guarded pointer covers an editor destroyed before its button: the click then
                // does nothing. Using the button as context ends the connection with it.
                QObject::connect(avanzata, &QToolButton::clicked, avanzata,
                    [f = m_finestra, campo = QPointer<QWidget>(e), nome = d.testoLungo] {
                        if (campo)
                            runReporting([f, &campo, &nome] { ApriEditoreTestoLungo(f->documento(), *campo, nome); });
                    });
                m_elementi.dichiara(d.testoLungo, QString(), avanzata);
                colonna->addWidget(avanzata);
                colonna->addStretch(1);
                interno->addLayout(colonna);
            } else {
                interno->addWidget(etichetta);
            }
        }
        // Short editors (numbers, dates) stand next to their label.
        if (d.tipo == TipoEditore::Numero || d.tipo == TipoEditore::Data) {
            // The stretch after a short editor takes up the spare width and keeps the field beside
            // its label; the other editors take that width themselves.
            interno->addWidget(e);
            interno->addStretch(1);
        } else {
            interno->addWidget(e, 1);
        }
        // The declared element name wins; otherwise the name is composed from the current table,
        // which must therefore still be the one the editor was bound to.
        const QString nome = d.elemento.isEmpty() ? QStringLiteral("dxLayoutControl") + m_tabella
                + QStringLiteral("Item") + (d.voce.isEmpty() ? d.campo : d.voce)
                                                  : d.elemento;
        voce->setObjectName(nome);
        // This reference is used again after further accesses to the register, so the register
        // must not move its elements when it grows.
        ElementoLayout &elemento = m_elementi.dichiara(nome, QString(), voce);
        elemento.setCaption(d.etichetta);
        // The court layout turns a note rich through the element that names it.
        if (auto *nota = qobject_cast<EditorRichText *>(e); nota && nota->semplice()) {
            // The layout may refer to the note by any of its three names, so each name marked as a
            // rich note gets the same handler. The guarded pointer makes a late call harmless once
            // the editor is gone.
            for (const QString &n : {nome, d.nomeEditore, d.alias}) {
                if (NotaRiccaInEsecuzione(n))
                    m_elementi[n].setApplicaStato([nota = QPointer<EditorRichText>(nota)](const ElementoLayout &s) {
                        if (nota)
                            ImpostaNotaRicca(*nota, s.testoRicco());
                    });
            }
        }
        if (etichetta && d.clicEtichetta && m_finestra)
            new ClicEtichetta(m_finestra, d.clicEtichetta, etichetta);
        // A caption set by the layout goes to the label or, without one, to the check box. Other
        // unlabelled editors get no caption handler.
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

// Data goes from the current source through the dataset model and the titles proxy to the view.
// Fields, titles, widths, colouring and hidden flags are all matched by position in the column
// list, so their order must stay the same.
QTableView *CostruttorePagina::griglia(const QString &cNome, const QList<ColonnaGriglia> &colonne, bool lModificabile)
{
    auto *vista = new QTableView;
    vista->setObjectName(cNome);
    auto *modello = new DataSetTableModel(m_sorgente, vista);
    QStringList campi, titoli;
    QList<TitoliGriglia::Evidenziata> evidenziate;
    for (const ColonnaGriglia &c : colonne) {
        campi << c.campo;
        titoli << c.titolo;
        evidenziate << c.evidenziata;
    }
    modello->setFieldNames(campi);
    for (int i = 0; i < colonne.size(); ++i) {
        // A column's own text function replaces the conversion below: it receives the stored text
        // as it is, rich-text codes included.
        if (colonne.at(i).testo)
            modello->setColumnText(i, colonne.at(i).testo);
        else
            // A note kept as rich text (the court notes, a note written by the rich dialog) shows its words.
            modello->setColumnText(i, [](const ClientDataSet &, const QString &t) {
                return t.startsWith(QLatin1String("{\\rtf")) ? TestoDaRTF(t).simplified() : t;
            });
    }
    modello->setReadOnly(!lModificabile);
    auto *titolato = new TitoliGriglia(titoli, evidenziate, vista);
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
    // The element name uses the column's own name when it has one, so two columns on the same
    // field can be told apart.
    for (const ColonnaGriglia &c : colonne) {
        larghezze << c.larghezza;
        nomi << cNome + QStringLiteral("DBTableView1") + (c.nome.isEmpty() ? c.campo : c.nome);
    }
    // The hidden flags are shared by the reset handler and by each column's layout handler, and
    // live as long as any of them. A column the layout hid stays hidden after a reset because the
    // flag, not the header, remembers it.
    auto nascoste = std::make_shared<QList<bool>>(colonne.size(), false);
    auto applicaColonne = [vista, larghezze, nascoste] {
        for (int i = 0; i < larghezze.size(); ++i) {
            // Never narrower than its title.
            if (larghezze.at(i) > 0)
                vista->setColumnWidth(i, std::max(larghezze.at(i), vista->horizontalHeader()->sectionSizeHint(i)));
            vista->setColumnHidden(i, nascoste->at(i));
        }
    };
    // Applied once now, since a source that is already bound may cause no later reset.
    applicaColonne();
    // Connected after setModel(), so the view and its header have already handled the reset when
    // the widths are given again; in the opposite order they would be lost.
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
    // The grid and its inner view are two elements for the layout but one widget here, so hiding
    // either name acts on the same table. The second name is also the prefix of the column names.
    m_elementi.dichiara(cNome, QString(), vista);
    m_elementi.dichiara(cNome + QStringLiteral("DBTableView1"), QString(), vista);
    return vista;
}

// The table stays current after the call, so editors added next without another usaTabella() bind
// to it too.
QTableView *CostruttorePagina::griglia(DocTable tabella, const QString &cNome, const QList<ColonnaGriglia> &colonne)
{
    usaTabella(tabella);
    return griglia(cNome, colonne);
}

QWidget *CostruttorePagina::pulsante(const DefinizionePulsante &d)
{
    auto *b = new QPushButton(d.testo);
    b->setObjectName(d.nome);
    b->setToolTip(d.suggerimento);
    // The enabled state goes through the register's element and not straight to the button, so the
    // register knows the starting state.
    m_elementi.dichiara(d.nome, d.testo, b).setAbilitato(d.abilitato);
    // Without a handler or a window the button is still built and declared, but a click does
    // nothing here.
    if (d.esegui && m_finestra) {
        b->setProperty("gestore", QVariant::fromValue(quintptr(d.esegui)));
        QObject::connect(b, &QPushButton::clicked, b,
            [f = m_finestra, esegui = d.esegui] { runReporting([f, esegui] { esegui(*f); }); });
    }
    if (d.menu && m_finestra)
        d.menu(*m_finestra, *b);
    return b;
}

namespace {

// A declared field its table lacks would bind an editor to nothing: the page is not built.
void verificaCampo(const QString &cPagina, const DefinizioneGruppo &g, DocTable tabella, const QString &cCampo)
{
    // An empty name is accepted, for an editor or column that reads no field, such as a total.
    if (cCampo.isEmpty())
        return;
    const TableLayout &layout = layoutOf(tabella);
    for (const FieldLayout &f : layout.fields) {
        // The comparison ignores case, so a declaration may write the field in capitals or not.
        if (cCampo.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return;
    }
    throw ValtorError(QStringLiteral("La pagina %1, gruppo \"%2\", dichiara il campo %3, che la tabella %4 non ha.")
                          .arg(cPagina, g.nome.isEmpty() ? g.titolo : g.nome, cCampo, QLatin1String(layout.name)));
}

} // namespace

QWidget *CostruttorePagina::gruppo(const DefinizioneGruppo &g, DocTable tabellaPagina)
{
    // A group without a table takes that of the group around it. If the page is on table A and a
    // group declares B, a nested group that declares none works on B.
    const DocTable tabella = g.tabella.value_or(tabellaPagina);
    if (m_finestra) {
        // Checked before any widget of this group exists, so a wrong declaration stops with the
        // page, group and field named in the message.
        for (const DefinizioneEditore &e : g.editori)
            verificaCampo(m_pagina, g, tabella, e.campo);
        for (const ColonnaGriglia &c : g.colonneGriglia)
            verificaCampo(m_pagina, g, tabella, c.campo);
    }
    QWidget *box = nullptr;
    if (g.riquadro) {
        box = new QGroupBox(g.titolo);
    } else {
        box = new QWidget;
    }
    box->setObjectName(g.nome);
    auto *colonna = new QVBoxLayout(box);
    colonna->setSpacing(4);
    if (!g.riquadro)
        colonna->setContentsMargins(0, 0, 0, 0);
    if (!g.nome.isEmpty())
        m_elementi.dichiara(g.nome, g.titolo, box);
    if (!g.schede.isEmpty()) {
        auto *barra = new QTabBar;
        barra->setExpanding(false);
        barra->setDrawBase(true);
        for (int i = 0; i < g.schede.size(); ++i) {
            barra->addTab(g.schede.at(i).second);
            // Each tab is an element without a widget of its own; its visibility reaches the bar
            // through the tab's index.
            ElementoLayout &scheda = m_elementi.dichiara(g.schede.at(i).first, g.schede.at(i).second);
            scheda.setApplicaStato([barra, i](const ElementoLayout &e) { barra->setTabVisible(i, e.visibile()); });
        }
        // The tab bar is the page control of the group's name.
        const QString nomeBarra = QStringLiteral("cxPageControl") + SorgenteTabella(tabella);
        barra->setObjectName(nomeBarra);
        m_elementi.dichiara(nomeBarra, QString(), barra);
        // Connected after the tabs are added: the first tab added becomes current and signals it,
        // and the handler should not run while the group is still incomplete.
        if (g.schedaCambiata && m_finestra)
            QObject::connect(barra, &QTabBar::currentChanged, barra,
                [f = m_finestra, cambiata = g.schedaCambiata](int i) { cambiata(*f, i); });
        colonna->addWidget(barra);
    }
    if (!g.griglia.isEmpty()) {
        QTableView *vista = griglia(tabella, g.griglia, g.colonneGriglia);
        if (g.altezzaGriglia > 0)
            vista->setMinimumHeight(g.altezzaGriglia);
        colonna->addWidget(vista, 1);
        // The filter needs no owner here, as its constructor makes it a child of the view.
        if (m_finestra && grigliaDiSezione(tabella))
            new DoppioClicSezione(*m_finestra, vista, tabella);
    }
    if (g.fabbrica && m_finestra) {
        // The factory receives this builder and may bind editors through it, so the group's table
        // is made current first, even when there is no grid to have done it.
        usaTabella(tabella);
        colonna->addWidget(g.fabbrica(*m_finestra, *this), 1);
    }
    if (!g.editori.isEmpty()) {
        // Set again because the factory above may have left another table current on the shared
        // builder.
        usaTabella(tabella);
        auto *editori = new QWidget(box);
        auto *griglia = new QGridLayout(editori);
        griglia->setContentsMargins(0, 0, 0, 0);
        griglia->setHorizontalSpacing(8);
        griglia->setVerticalSpacing(4);
        aggiungiEditori(editori, g.editori, g.colonne);
        colonna->addWidget(editori);
    }
    for (const DefinizioneEtichetta &e : g.etichette) {
        auto *l = new QLabel(e.testo);
        l->setObjectName(e.nome);
        // Text labels wrap to the width of the group; a picture label has no text to wrap and gets
        // a centred, framed area instead.
        l->setWordWrap(e.ruolo != DefinizioneEtichetta::Ruolo::Immagine);
        if (e.ruolo == DefinizioneEtichetta::Ruolo::Calcolo)
            l->setStyleSheet(QStringLiteral("QLabel { color: palette(dark); }"));
        if (e.ruolo == DefinizioneEtichetta::Ruolo::Immagine) {
            l->setAlignment(Qt::AlignCenter);
            l->setMinimumHeight(180);
            l->setFrameShape(QFrame::StyledPanel);
        }
        l->setVisible(e.visibile);
        if (!e.nome.isEmpty())
            m_elementi.dichiara(e.nome, QString(), l);
        colonna->addWidget(l);
    }
    if (!g.pulsanti.isEmpty()) {
        auto *riga = new QHBoxLayout;
        // The stretch goes before or after the buttons, pushing them to the right or to the left
        // at their natural width.
        if (g.pulsantiADestra)
            riga->addStretch(1);
        for (const DefinizionePulsante &p : g.pulsanti)
            riga->addWidget(pulsante(p));
        if (!g.pulsantiADestra)
            riga->addStretch(1);
        colonna->addLayout(riga);
    }
    if (!g.allegati.isEmpty() && m_finestra) {
        auto *elenco = new ElencoAllegati(m_finestra->documento());
        elenco->setObjectName(g.allegati);
        elenco->setMaximumHeight(110);
        // The attachments follow the current row of the group's table, under the code of the page
        // being built, so m_pagina must already be set.
        elenco->setSezione(m_finestra->dataSource(SorgenteTabella(tabella)), CodiceAllegatiPagina(m_pagina));
        m_elementi.dichiara(g.allegati, QString(), elenco);
        colonna->addWidget(elenco);
        colonna->addWidget(ControlliScansione(*m_finestra, *elenco, m_elementi));
    }
    // Nested groups come last, below the group's own parts. Each may change the builder's current
    // table, so nothing after this loop may rely on it.
    for (const DefinizioneGruppo &figlio : g.gruppi)
        colonna->addWidget(gruppo(figlio, tabella), figlio.estensione);
    return box;
}

QWidget *CostruttorePagina::pagina(const DefinizionePagina &p)
{
    // Set before the groups are built, because the field check and the attachments read it.
    m_pagina = p.nome;
    auto *pagina = new QWidget;
    auto *colonna = new QVBoxLayout(pagina);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    auto *intestazione = new QLabel(p.titolo, pagina);
    intestazione->setProperty("ruolo", QStringLiteral("titoloPagina"));
    intestazione->setStyleSheet(QStringLiteral("QLabel { font-size: 11pt; font-weight: bold; padding: 6px 10px; "
                                               "border-bottom: 1px solid palette(mid); }"));
    if (!p.elementoTitolo.isEmpty()) {
        // The title follows the layout as the tree's item does.
        intestazione->setObjectName(p.elementoTitolo);
        m_elementi.dichiara(p.elementoTitolo, p.titolo, intestazione);
    }
    colonna->addWidget(intestazione);
    // Only the groups scroll; the title sits outside the area and stays in view.
    auto *scorrimento = new QScrollArea(pagina);
    scorrimento->setWidgetResizable(true);
    scorrimento->setFrameShape(QFrame::NoFrame);
    auto *contenuto = new QWidget;
    auto *corpo = new QVBoxLayout(contenuto);
    corpo->setContentsMargins(10, 8, 10, 8);
    corpo->setSpacing(8);
    scorrimento->setWidget(contenuto);
    colonna->addWidget(scorrimento, 1);
    if (!p.layout.isEmpty())
        m_elementi.dichiara(p.layout, QString()).collegaRiferimento(pagina);
    // A spacer is added at the bottom only when no group asks to grow. With stretches 0 and 0 it
    // keeps both groups at the top; with 0 and 1 the second group fills the page and a spacer
    // would compete for the room.
    bool estesa = false;
    for (const DefinizioneGruppo &g : p.gruppi) {
        corpo->addWidget(gruppo(g, p.tabella), g.estensione);
        estesa = estesa || g.estensione > 0;
    }
    if (!estesa)
        corpo->addStretch();
    // Runs last, when every widget and element of the page exists and can be found by name.
    if (p.collega && m_finestra)
        p.collega(*m_finestra, *pagina);
    return pagina;
}

/*
 * Shows the subjects and cadastral items read from a RUNO or RUNOX file on two dialog pages and
 * writes them into the document on OK. EseguiImportazioneRuno fixes the order: the target list is
 * loaded first for kinds 3 and 4, then LeggiFile fills tabelle and the grids, then the dialog
 * runs. The two datasets in tabelle are the shared state: grid row r stands for record r, and
 * ticks, combos and the new-property button post their edits straight into them, so nothing is
 * collected from the widgets at the end. nTipoImportazione decides the starting page, the visible
 * controls and whether OK first acts as a step forward.
 */
#include "imports/timportarunoform.h"

#include "common/configurazione.h"
#include "common/messaggi.h"
#include "imports/archivivisura.h"
#include "imports/scritturavisura.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"
#include "store/nuovoimmobileform.h"
#include "store/operazionipratica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used both for an extension LeggiFile does not know and for a file that was read but held no
// data.
const char *const cNessunDato = "Il file selezionato non contiene dati relativi a soggetti ed immobili";

// Cells are not editable in place: changes go through the widgets that the row builders put in
// columns 0 and 1.
QTableWidget *griglia(QWidget *parent, const QString &cNome, const QStringList &titoli)
{
    auto *g = new QTableWidget(0, int(titoli.size()), parent);
    g->setObjectName(cNome);
    g->setHorizontalHeaderLabels(titoli);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Any code other than 1, 2 or 3, the empty one included, gives an empty cell.
QString tipoSoggetto(const QString &c)
{
    if (c == u"1")
        return QStringLiteral("Erede");
    if (c == u"2")
        return QStringLiteral("Rinunciatario");
    if (c == u"3")
        return QStringLiteral("Altro soggetto");
    return QString();
}

// The table's row r made current (the grids show the tables in their order).
void vaiA(ClientDataSet &t, int r)
{
    // Counts forward from the first record, so r = 2 means first() and two next() calls. A row
    // past the end stops at eof instead of looping on. The cursor stays where it lands, and
    // callers rely on that for the fields they read or edit next.
    t.first();
    for (int i = 0; i < r && !t.eof(); ++i)
        t.next();
}

// The tick of row r, posted into IMPORT at each change.
QCheckBox *spunta(ClientDataSet &t, int r)
{
    vaiA(t, r);
    auto *c = new QCheckBox;
    // Set before the signal is connected, so building the grid posts nothing back.
    c->setChecked(t.fieldByName(QStringLiteral("IMPORT")).asBoolean());
    // The row is captured by number, so the table must keep its records in the same order while
    // the grid is up. The handler moves to r again because the other handlers share this cursor.
    QObject::connect(c, &QCheckBox::toggled, c, [&t, r](bool l) {
        vaiA(t, r);
        t.edit();
        t.fieldByName(QStringLiteral("IMPORT")).setAsBoolean(l);
        t.post();
    });
    return c;
}

// A group of read-only fields in two columns of caption and value.
QGroupBox *gruppoDettaglio(const QString &cTitolo, const QStringList &etichette, QList<QLineEdit *> &campi)
{
    auto *g = new QGroupBox(cTitolo);
    auto *griglia = new QGridLayout(g);
    griglia->setHorizontalSpacing(8);
    griglia->setVerticalSpacing(3);
    for (int i = 0; i < etichette.size(); ++i) {
        auto *campo = new QLineEdit(g);
        campo->setReadOnly(true);
        // Keeps the detail boxes out of the tab order, as there is nothing to type in them.
        campo->setFocusPolicy(Qt::NoFocus);
        // The order of appending is the only link to the field names: mostraDettaglio puts the
        // field at position i of its name list into campi[i].
        campi << campo;
        // Two pairs to a row: entry 5 goes to row 2, its caption in column 2 and its value in
        // column 3.
        griglia->addWidget(new QLabel(etichette.at(i), g), i / 2, (i % 2) * 2);
        griglia->addWidget(campo, i / 2, (i % 2) * 2 + 1);
    }
    return g;
}

// Matched by position with the twelve captions given to gruppoDettaglio in the constructor; adding
// or moving a name here needs the same change there.
const QStringList campiDettaglioSoggetto {"COGNOME-RAGSOC", "NOME", "LDINAS", "PDINAS", "DDINAS", "SESSO", "CODFIS",
    "LDIRES", "PDIRES", "CAPDIRES", "IDIRES", "NCIVICODIRES"};
// Eleven names, in the order of the captions of the parcel details; the two lists must change
// together.
const QStringList campiDettaglioImmobile {"CATASTO", "UBICAZIONE", "ZONA", "SEZIONE", "FOGLIO", "MAPPALE", "SUB",
    "CATEGORIA", "CLASSE", "CONSISTENZA", "RENDITA"};

} // namespace

// Builds widgets only; the grids have no rows until MostraTabelle. Both pages exist for every
// kind, even where just one is used, so the filling code needs no cases.
TImportaRunoForm::TImportaRunoForm(FinestraDocumento &finestra, int nTipo, qint64 nId, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(finestra)
    , nTipoImportazione(nTipo)
    , nIDImmobile(nId)
{
    setWindowTitle(QStringLiteral("Importazione dati da Runo"));
    resize(764, 462);
    auto *layout = new QVBoxLayout(this);
    cxPageControlRUNO = new QStackedWidget(this);
    cxPageControlRUNO->setObjectName(QStringLiteral("cxPageControlRUNO"));
    layout->addWidget(cxPageControlRUNO, 1);

    auto *soggetti = new QGroupBox(QStringLiteral("Elenco dei soggetti"));
    auto *ls = new QVBoxLayout(soggetti);
    cxGridSOGGETTI = griglia(soggetti, QStringLiteral("cxGridSOGGETTI"),
        {QString(), QStringLiteral("Importa come"), QStringLiteral("Tipo soggetto"),
            QStringLiteral("Cognome (o ragione sociale)"), QStringLiteral("Nome"), QStringLiteral("Città"),
            QStringLiteral("Prov.")});
    ls->addWidget(cxGridSOGGETTI, 1);
    ls->addWidget(gruppoDettaglio(QStringLiteral("Dettaglio anagrafica del soggetto selezionato"),
        {QStringLiteral("Cognome:"), QStringLiteral("Nome:"), QStringLiteral("Luogo di nascita:"),
            QStringLiteral("Provincia:"), QStringLiteral("Data di nascita:"), QStringLiteral("Sesso:"),
            QStringLiteral("Codice fiscale:"), QStringLiteral("Luogo di residenza:"), QStringLiteral("Provincia:"),
            QStringLiteral("C.A.P.:"), QStringLiteral("Indirizzo di residenza:"), QStringLiteral("Num. civico:")},
        dettaglioSoggetto));
    cxPageControlRUNO->addWidget(soggetti);

    auto *immobili = new QGroupBox(QStringLiteral("Dati catastali"));
    auto *li = new QVBoxLayout(immobili);
    lblImmobile = new QLabel(immobili);
    lblImmobile->setWordWrap(true);
    li->addWidget(lblImmobile);
    cxGridDATICATASTALI = griglia(immobili, QStringLiteral("cxGridDATICATASTALI"),
        {QString(), QStringLiteral("Immobile"), QStringLiteral("Comune"), QStringLiteral("Prov."),
            QStringLiteral("Catasto"), QStringLiteral("Foglio"), QStringLiteral("Mappale"), QStringLiteral("Sub."),
            QStringLiteral("Categoria"), QStringLiteral("Rendita")});
    li->addWidget(cxGridDATICATASTALI, 1);
    li->addWidget(gruppoDettaglio(QStringLiteral("Dettaglio del mappale/particella selezionata"),
        {QStringLiteral("Catasto:"), QStringLiteral("Ubicazione:"), QStringLiteral("Zona censuaria:"),
            QStringLiteral("Sezione:"), QStringLiteral("Foglio:"), QStringLiteral("Mappale:"),
            QStringLiteral("Subalterno:"), QStringLiteral("Categoria:"), QStringLiteral("Classe:"),
            QStringLiteral("Consistenza:"), QStringLiteral("Rendita")},
        dettaglioImmobile));
    auto *nuovo = new QPushButton(QStringLiteral("Appendi nuovo immobile ..."), immobili);
    nuovo->setObjectName(QStringLiteral("cxButtonNUOVOIMMOBILE"));
    li->addWidget(nuovo, 0, Qt::AlignLeft);
    connect(nuovo, &QPushButton::clicked, this, [this] { NuovoImmobile(); });
    // The button adds to the target list, which is loaded only for kinds 3 and 4.
    nuovo->setVisible(nTipoImportazione >= 3);
    cxPageControlRUNO->addWidget(immobili);

    // One menu serves both grids: SelezionaTutti works on the grid of the current page, which is
    // the one that was clicked.
    for (QTableWidget *g : {cxGridSOGGETTI, cxGridDATICATASTALI}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &p) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("PopupMenuRUNO"));
            menu.addAction(QStringLiteral("Seleziona tutti"), this, [this] { SelezionaTutti(true); });
            menu.addAction(QStringLiteral("Deseleziona tutti"), this, [this] { SelezionaTutti(false); });
            menu.exec(g->viewport()->mapToGlobal(p));
        });
    }

    // The details follow the current cell, so the setCurrentCell calls in MostraTabelle are what
    // fills them the first time.
    connect(cxGridSOGGETTI, &QTableWidget::currentCellChanged, this,
        [this] { mostraDettaglio(cxGridSOGGETTI, tabelle.SOGGETTI, dettaglioSoggetto, campiDettaglioSoggetto); });
    connect(cxGridDATICATASTALI, &QTableWidget::currentCellChanged, this,
        [this] { mostraDettaglio(cxGridDATICATASTALI, tabelle.IMMOBILI, dettaglioImmobile, campiDettaglioImmobile); });

    auto *pulsanti = new QHBoxLayout;
    cxButtonINDIETRO = new QPushButton(QStringLiteral("<< Indietro"), this);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(cxButtonINDIETRO);
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(annulla);
    layout->addLayout(pulsanti);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(cxButtonINDIETRO, &QPushButton::clicked, this, [this] { cxButtonINDIETROClick(); });
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxPageControlRUNO, &QStackedWidget::currentChanged, this, [this] { aggiornaPulsanti(); });

    const bool lProcedura = nTipoImportazione >= 3;
    // Kinds 1 and 3 open on the subjects, 2 and 4 on the cadastral items.
    cxPageControlRUNO->setCurrentIndex(nTipoImportazione == 3 || nTipoImportazione == 1 ? 0 : 1);
    cxButtonINDIETRO->setVisible(lProcedura);
    // Without the target list the combos of column 1 would be empty, so the column is hidden for
    // kinds 1 and 2.
    if (!lProcedura)
        cxGridDATICATASTALI->setColumnHidden(1, true);
    // Called by hand because setCurrentIndex emits nothing when the page is already current, as
    // with index 0 on a new stack.
    aggiornaPulsanti();
}

// The test for "Avanti >>" mirrors the one in cxButtonOKClick, and the two must stay in step. Kind
// 4 shows OK on both pages: after going back to the subjects, OK writes at once.
void TImportaRunoForm::aggiornaPulsanti()
{
    const bool lProcedura = nTipoImportazione >= 3;
    cxButtonOK->setText(lProcedura && nTipoImportazione == 3 && cxPageControlRUNO->currentIndex() == 0
            ? QStringLiteral("Avanti >>")
            : QStringLiteral("OK"));
    cxButtonINDIETRO->setEnabled(cxPageControlRUNO->currentIndex() > 0);
}

// Must run before LeggiFile: contesto hands this list and the resolved nIDImmobile to the readers,
// and rigaImmobile fills its combos from the list.
void TImportaRunoForm::CaricaElencoImmobili()
{
    int nPrimo = 0, nTipo = 0;
    CaricaVociImmobiliDocumento(elenco, fPraticaForm.documento().ClientDataSetIMMOBILI, nPrimo, nTipo);
    nTipoImmobile = 1;
    // An id of -1 stands for no property chosen. It is replaced, together with its kind, only if
    // the document yielded one; with nPrimo at 0 it stays -1.
    if (nIDImmobile == -1 && nPrimo > 0) {
        nIDImmobile = nPrimo;
        nTipoImmobile = nTipo;
    }
}

// Collects what the readers need to know about the document. It searches on cloned cursors, so the
// document's own current records do not move.
ContestoRuno TImportaRunoForm::contesto()
{
    DocumentoPratica &d = fPraticaForm.documento();
    ContestoRuno c;
    c.nTipoImportazione = nTipoImportazione;
    c.nIDImmobile = nIDImmobile;
    c.nTipoImmobile = nTipoImmobile;
    // Null tells the readers that there is no target list, since kinds 1 and 2 never load one.
    c.elenco = nTipoImportazione >= 3 ? &elenco : nullptr;
    if (nTipoImportazione == 2) {
        ClientDataSet i;
        i.cloneCursor(d.ClientDataSetIMMOBILI);
        // The range is lifted on the clone so that the search is not held to the records the
        // document is showing.
        i.cancelRange();
        // If the id is not found, the comune and the focused kind keep their defaults and
        // nTipoImmobile stays as the form had it.
        if (i.locate(QStringLiteral("IDUNICO"), {nIDImmobile})) {
            c.cComuneImmobile = i.fieldByName(QStringLiteral("COMUNE")).asString();
            c.nTipoFocalizzato = i.fieldByName(QStringLiteral("TIPO")).asInteger();
            c.nTipoImmobile = c.nTipoFocalizzato;
        }
    }
    ClientDataSet s;
    s.cloneCursor(d.ClientDataSetSOGGETTI);
    s.cancelRange();
    // Finds the highest subject id in use: ids 3, 7 and 5 leave 7, given a lower starting value.
    // With no subjects the starting value stays.
    for (s.first(); !s.eof(); s.next())
        c.nUltimoIdSoggetto = std::max(c.nUltimoIdSoggetto, s.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    c.valoreCatastale = ArchiviDaAmbiente(d.ambiente()).valoreCatastale;
    return c;
}

bool TImportaRunoForm::LeggiFile(const QString &cFile, LettoreTabelleRuno &lettore)
{
    // Only the part after the last dot counts, and case does not matter: "a.b.runo" gives RUNO.
    const QString cEstensione = QFileInfo(cFile).suffix().toUpper();
    EsitoRuno esito;
    try {
        // Lives inside the try block, so an exception ends the hourglass before the handler opens
        // its message box.
        HourglassGuard clessidra;
        if (cEstensione == QLatin1String("RUNO")) {
            QFile f(cFile);
            if (!f.open(QIODevice::ReadOnly))
                throw ValtorError(QStringLiteral("Impossibile aprire il file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(cFile), fileErrorText(f)));
            // The limit is 64 * 1,048,576 = 67,108,864 bytes, and a file of exactly that size
            // still passes. The test comes before readAll so that a larger file is never loaded
            // into memory.
            if (f.size() > (qint64(64) << 20))
                throw ValtorError(QStringLiteral("Il file \"%1\" è troppo grande per una dichiarazione di successione.")
                                      .arg(QDir::toNativeSeparators(cFile)));
            esito = LeggiFileRuno(f.readAll(), tabelle, contesto());
        } else if (cEstensione == QLatin1String("RUNOX")) {
            // Unlike the RUNO branch, this one passes the path rather than the bytes, with a
            // temporary folder and the table reader supplied by the caller.
            esito = LeggiFileRunoX(
                cFile, fPraticaForm.documento().ambiente().configurazione.cTempPath, tabelle, contesto(), lettore);
        } else {
            MessaggioInformazione(QString::fromUtf8(cNessunDato));
            return false;
        }
    } catch (const std::exception &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return false;
    }
    // A read can end without an exception and still find nothing; the dialog is then not shown.
    if (!esito.lDati) {
        MessaggioInformazione(QString::fromUtf8(cNessunDato));
        return false;
    }
    // This message does not stop the import: the grids are filled after it.
    if (!esito.cMessaggio.isEmpty())
        MessaggioInformazione(esito.cMessaggio);
    if (nTipoImportazione == 2) {
        ClientDataSet i;
        i.cloneCursor(fPraticaForm.documento().ClientDataSetIMMOBILI);
        i.cancelRange();
        // If the property is not found the label keeps its empty text.
        if (i.locate(QStringLiteral("IDUNICO"), {nIDImmobile}))
            lblImmobile->setText(QStringLiteral("Selezionare i dati catastali da importare per l'immobile sito in ")
                + TestoUbicazione(i));
    } else {
        lblImmobile->hide();
    }
    MostraTabelle();
    return true;
}

// The row count is set first because cell widgets and items can only be placed in rows that exist.
void TImportaRunoForm::MostraTabelle()
{
    cxGridSOGGETTI->setRowCount(tabelle.SOGGETTI.recordCount());
    for (int r = 0; r < cxGridSOGGETTI->rowCount(); ++r)
        rigaSoggetto(r);
    cxGridDATICATASTALI->setRowCount(tabelle.IMMOBILI.recordCount());
    for (int r = 0; r < cxGridDATICATASTALI->rowCount(); ++r)
        rigaImmobile(r);
    cxGridSOGGETTI->resizeColumnsToContents();
    cxGridDATICATASTALI->resizeColumnsToContents();
    // The first rows selected, their details shown.
    for (QTableWidget *g : {cxGridSOGGETTI, cxGridDATICATASTALI}) {
        // Column 2 is the first one with plain text, as 0 and 1 hold widgets and 1 may be hidden.
        // An empty grid gets no current row and its details stay blank.
        if (g->rowCount() > 0)
            g->setCurrentCell(0, 2);
    }
}

void TImportaRunoForm::mostraDettaglio(
    QTableWidget *griglia, ClientDataSet &tabella, const QList<QLineEdit *> &campi, const QStringList &nomi)
{
    const int r = griglia->currentRow();
    // With no valid row, or a table not yet open, the loop below still runs and blanks each box,
    // so no details of an earlier row linger.
    const bool lRiga = r >= 0 && tabella.isActive() && r < tabella.recordCount();
    if (lRiga)
        vaiA(tabella, r);
    for (int i = 0; i < campi.size() && i < nomi.size(); ++i) {
        // A name the table lacks leaves its box empty instead of failing.
        const Field *f = lRiga ? tabella.findField(nomi.at(i)) : nullptr;
        QString testo;
        if (f && !f->isNull()) {
            // Dates appear as day/month/year. BCD amounts use Italian separators and two decimals,
            // so 12345.5 shows as 12.345,50, while zero shows as blank.
            if (f->dataType() == ftDate)
                testo = f->asDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (f->dataType() == ftBCD)
                testo = f->asFloat() == 0 ? QString()
                                          : QLocale(QLocale::Italian, QLocale::Italy).toString(f->asFloat(), 'f', 2);
            else
                testo = f->asString();
        }
        campi.at(i)->setText(testo);
    }
}

void TImportaRunoForm::rigaSoggetto(int r)
{
    ClientDataSet &s = tabelle.SOGGETTI;
    cxGridSOGGETTI->setCellWidget(r, 0, spunta(s, r));
    vaiA(s, r);
    auto *come = new QComboBox;
    come->addItems({QStringLiteral("PROPRIETARIO"), QStringLiteral("COMMITTENTE")});
    // Only "2" selects COMMITTENTE; any other value, empty included, shows PROPRIETARIO. The
    // choice is set before connecting, so displaying a row does not alter its TIPO.
    come->setCurrentIndex(s.fieldByName(QStringLiteral("TIPO")).asString() == u"2" ? 1 : 0);
    connect(come, &QComboBox::currentIndexChanged, this, [this, r](int i) {
        vaiA(tabelle.SOGGETTI, r);
        tabelle.SOGGETTI.edit();
        tabelle.SOGGETTI.fieldByName(QStringLiteral("TIPO"))
            .setAsString(i == 1 ? QStringLiteral("2") : QStringLiteral("1"));
        tabelle.SOGGETTI.post();
    });
    cxGridSOGGETTI->setCellWidget(r, 1, come);
    const QStringList testi {tipoSoggetto(s.fieldByName(QStringLiteral("TIPOSOGGETTO")).asString()),
        s.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), s.fieldByName(QStringLiteral("NOME")).asString(),
        s.fieldByName(QStringLiteral("LDIRES")).asString(), s.fieldByName(QStringLiteral("PDIRES")).asString()};
    for (int c = 0; c < testi.size(); ++c)
        cxGridSOGGETTI->setItem(r, c + 2, new QTableWidgetItem(testi.at(c)));
    // Column 3 is the surname, entry 1 of testi after the two widget columns. All seven values go
    // into a single arg call, so a percent sign in a name cannot be taken for a placeholder.
    cxGridSOGGETTI->item(r, 3)->setToolTip(
        QStringLiteral("Nato a %1 (%2) il %3, codice fiscale %4, %5 %6 %7")
            .arg(s.fieldByName(QStringLiteral("LDINAS")).asString(), s.fieldByName(QStringLiteral("PDINAS")).asString(),
                s.fieldByName(QStringLiteral("DDINAS")).asDate().toString("dd/MM/yyyy"),
                s.fieldByName(QStringLiteral("CODFIS")).asString(), s.fieldByName(QStringLiteral("IDIRES")).asString(),
                s.fieldByName(QStringLiteral("NCIVICODIRES")).asString(),
                s.fieldByName(QStringLiteral("CAPDIRES")).asString()));
}

// Refills the combos after the list has grown. Each row's choice comes back from IDIMMOBILE in the
// table, not from the old combo.
void TImportaRunoForm::vociImmobili()
{
    for (int r = 0; r < cxGridDATICATASTALI->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(cxGridDATICATASTALI->cellWidget(r, 1));
        if (!combo)
            continue;
        // clear and addItem change the current index; without the block, the handler from
        // rigaImmobile would post the first entry as the target of each row.
        const QSignalBlocker blocco(combo);
        vaiA(tabelle.IMMOBILI, r);
        const int nValore = tabelle.IMMOBILI.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger();
        combo->clear();
        for (const VoceImmobileVisura &v : elenco.voci())
            combo->addItem(v.cDescrizione, v.nValore);
        // A target that is not in the list gives index -1, and the combo shows no choice.
        combo->setCurrentIndex(combo->findData(nValore));
    }
}

void TImportaRunoForm::rigaImmobile(int r)
{
    ClientDataSet &i = tabelle.IMMOBILI;
    cxGridDATICATASTALI->setCellWidget(r, 0, spunta(i, r));
    vaiA(i, r);
    auto *destinazione = new QComboBox;
    for (const VoceImmobileVisura &v : elenco.voci())
        destinazione->addItem(v.cDescrizione, v.nValore);
    destinazione->setCurrentIndex(destinazione->findData(i.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger()));
    // The combo was filled in list order, so k indexes both. The item data becomes IDIMMOBILE, and
    // the entry's picture plus one the kind: picture 0 gives 1, picture 1 gives 2.
    connect(destinazione, &QComboBox::currentIndexChanged, this, [this, r, destinazione](int k) {
        // Index -1 means no choice, and the row then keeps its stored target.
        if (k < 0 || k >= elenco.count())
            return;
        vaiA(tabelle.IMMOBILI, r);
        tabelle.IMMOBILI.edit();
        tabelle.IMMOBILI.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(destinazione->itemData(k).toInt());
        tabelle.IMMOBILI.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(elenco.voci().at(k).nImmagine + 1);
        tabelle.IMMOBILI.post();
    });
    cxGridDATICATASTALI->setCellWidget(r, 1, destinazione);
    const QStringList testi {i.fieldByName(QStringLiteral("COMUNE")).asString(),
        i.fieldByName(QStringLiteral("PROVINCIA")).asString(), i.fieldByName(QStringLiteral("CATASTO")).asString(),
        i.fieldByName(QStringLiteral("FOGLIO")).asString(), i.fieldByName(QStringLiteral("MAPPALE")).asString(),
        i.fieldByName(QStringLiteral("SUB")).asString(), i.fieldByName(QStringLiteral("CATEGORIA")).asString(),
        i.fieldByName(QStringLiteral("RENDITA")).asFloat() == 0
            ? QString()
            : QLocale(QLocale::Italian, QLocale::Italy)
                  .toString(i.fieldByName(QStringLiteral("RENDITA")).asFloat(), 'f', 2)};
    for (int c = 0; c < testi.size(); ++c)
        cxGridDATICATASTALI->setItem(r, c + 2, new QTableWidgetItem(testi.at(c)));
    // The share text has no column of its own; it is reachable only as the tooltip of the comune.
    cxGridDATICATASTALI->item(r, 2)->setToolTip(i.fieldByName(QStringLiteral("QUOTETESTO")).asString());
}

// Adds a target entry located in the comune and province of the current item, then assigns that
// item to it. With no current row it does nothing.
void TImportaRunoForm::NuovoImmobile()
{
    const int r = cxGridDATICATASTALI->currentRow();
    if (r < 0 || r >= tabelle.IMMOBILI.recordCount())
        return;
    const int nTipo = ChiediTipoNuovoImmobile();
    // Any answer other than 1 or 2 leaves both list and table untouched.
    if (nTipo != 1 && nTipo != 2)
        return;
    vaiA(tabelle.IMMOBILI, r);
    const int nValore = elenco.AggiungiVoceImmobile(tabelle.IMMOBILI.fieldByName(QStringLiteral("COMUNE")).asString(),
        tabelle.IMMOBILI.fieldByName(QStringLiteral("PROVINCIA")).asString(), nTipo);
    tabelle.IMMOBILI.edit();
    tabelle.IMMOBILI.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nValore);
    tabelle.IMMOBILI.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(nTipo);
    tabelle.IMMOBILI.post();
    // Runs after the post, because it reads the targets from the table: the current row now
    // selects the new entry and the other rows can choose it too.
    vociImmobili();
}

void TImportaRunoForm::SelezionaTutti(bool lSeleziona)
{
    QTableWidget *g = cxPageControlRUNO->currentIndex() == 0 ? cxGridSOGGETTI : cxGridDATICATASTALI;
    for (int r = 0; r < g->rowCount(); ++r) {
        // Ticking goes through the boxes, so each one that changes posts its own IMPORT; those
        // already in the wanted state post nothing.
        if (auto *c = qobject_cast<QCheckBox *>(g->cellWidget(r, 0)))
            c->setChecked(lSeleziona);
    }
}

void TImportaRunoForm::cxButtonINDIETROClick()
{
    cxPageControlRUNO->setCurrentIndex(0);
}

void TImportaRunoForm::cxButtonOKClick()
{
    // On the first page of kind 3 the button only turns the page, and nothing is written yet.
    if (nTipoImportazione == 3 && cxPageControlRUNO->currentIndex() == 0) {
        cxPageControlRUNO->setCurrentIndex(1);
        return;
    }
    try {
        HourglassGuard clessidra;
        ScriviDatiRuno(fPraticaForm.documento(), tabelle, nTipoImportazione, nIDImmobile,
            ArchiviDaAmbiente(fPraticaForm.documento().ambiente()));
        // Reached only when the write returned normally; a thrown error leaves it false.
        lResult = true;
    } catch (const std::exception &e) {
        MessaggioErrore(QStringLiteral("Importazione non riuscita, la pratica non è stata modificata: %1")
                            .arg(QString::fromUtf8(e.what())));
    }
    // Closes the dialog after a failed write too; the caller tells the two cases apart by lResult.
    accept();
}

bool EseguiImportazioneRuno(
    FinestraDocumento &finestra, const QString &cFile, int nTipo, qint64 nIdImmobile, LettoreTabelleRuno &lettore)
{
    TImportaRunoForm form(finestra, nTipo, nIdImmobile);
    form.lResult = false;
    if (nTipo >= 3)
        form.CaricaElencoImmobili();
    // When nothing could be read, the user has already had a message and the dialog never opens.
    if (!form.LeggiFile(cFile, lettore))
        return false;
    ModalRunner::exec(form);
    // The result of exec is not used: what counts is whether the write succeeded, not how the
    // dialog was closed.
    return form.lResult;
}

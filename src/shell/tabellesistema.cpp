/*
 * Provides the editors for municipalities and land qualities, and the helpers that list and
 * caption the files of a folder submenu. Both editors build on TTabellaArchivioForm: they give it
 * a dataset owned by the caller, describe its columns and override the commands that differ. Edits
 * reach the caller's dataset at once, and FormClose writes that dataset to its archive in the
 * system folder. The dataset must therefore outlive the dialog, which the modal Apri functions
 * ensure by returning after it has ended.
 */
#include "shell/tabellesistema.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "document/formarchivi.h"
#include "platform/dbui/datasettablemodel.h"
#include "platform/dbui/datasource.h"
#include "platform/ui/modalrunner.h"
#include "store/archivisistema.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Without a configuration the folder handed to PercorsoArchivio is empty.
QString Archivio(const AmbienteArchivi &ambiente, const QString &cFile)
{
    return PercorsoArchivio(ambiente.configurazione ? ambiente.configurazione->cSystemPath : QString(), cFile);
}

} // namespace

TTabellaComuniForm::TTabellaComuniForm(const AmbienteArchivi &ambiente, ClientDataSet &comuni, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella comuni e C.A.P."), ambiente, parent)
{
    setObjectName(QStringLiteral("TTabellaComuniForm"));
    usaTabellaEsterna(comuni);
    creaGriglia({{QStringLiteral("CODICE"), QStringLiteral("Codice"), 70},
                    {QStringLiteral("COMUNE"), QStringLiteral("Comune"), 260},
                    {QStringLiteral("PROVINCIA"), QStringLiteral("Provincia"), 70},
                    {QStringLiteral("CAP"), QStringLiteral("C.A.P."), 70}, {QStringLiteral("SOPPRESSO"), QString()}},
        true);
    // Column 4, counted from 0, is SOPPRESSO in the list above. It is kept in the model because
    // its value governs the row's look, but hidden from the user. A column put before it requires
    // both 4s to change.
    modelloGriglia->setColonnaRigaSpenta(4);
    cxGrid1DBTableView1->setColumnHidden(4, true);
    // Editing starts from the keyboard. Double click is left out of the triggers because
    // DoppioClickGriglia uses it to open the zones.
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    lblNessunRecord->setText(QString());

    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(new QLabel(QStringLiteral("Ricerca:"), this));
    edtRicerca = new QLineEdit(this);
    edtRicerca->setObjectName(QStringLiteral("edtRicerca"));
    ricerca->addWidget(edtRicerca, 1);
    auto *link = new QPushButton(QStringLiteral("Visualizza Zone urbanistiche"), this);
    link->setObjectName(QStringLiteral("lnkVisualizzaZone"));
    link->setFlat(true);
    ricerca->addWidget(link);
    auto *colonna = new QVBoxLayout;
    // The grid already sits in m_corpo. It is taken out and put back inside a column, so that the
    // search row stands above it and not beside it.
    m_corpo->removeWidget(cxGrid1DBTableView1);
    colonna->addLayout(ricerca);
    colonna->addWidget(cxGrid1DBTableView1, 1);
    m_corpo->addLayout(colonna, 1);
    // textEdited is emitted for the user's typing and not for setText, so the capitals written
    // back by edtRicercaChange don't call it again.
    connect(edtRicerca, &QLineEdit::textEdited, this, &TTabellaComuniForm::edtRicercaChange);
    connect(link, &QPushButton::clicked, this, &TTabellaComuniForm::VisualizzaZoneClick);

    btnAppendi->setText(QStringLiteral("Appendi nuovo comune"));
    btnElimina->setText(QStringLiteral("Elimina comune"));
    btnVisualizzaZone = PopupMenu1->addAction(QStringLiteral("Visualizza Zone urbanistiche"));
    btnVisualizzaZone->setObjectName(QStringLiteral("btnVisualizzaZone"));
    connect(btnVisualizzaZone, &QAction::triggered, this, &TTabellaComuniForm::VisualizzaZoneClick);
    resize(640, 520);
}

void TTabellaComuniForm::edtRicercaChange(const QString &cTesto)
{
    const QString maiuscolo = cTesto.toUpper();
    if (maiuscolo != edtRicerca->text()) {
        // setText moves the cursor to the end. Restoring it lets the user type in the middle of
        // the text: "rma" corrected after the "R" goes on from there.
        const int cursore = edtRicerca->cursorPosition();
        edtRicerca->setText(maiuscolo);
        edtRicerca->setCursorPosition(cursore);
    }
    CercaComune(tabella(), maiuscolo);
    // The search works on the dataset; the grid's selection has to be brought to the row found.
    SelezionaRigaCorrente(cxGrid1DBTableView1);
}

void TTabellaComuniForm::AppendiClick()
{
    if (!ConfermaOkAnnulla(QStringLiteral("Inserire un nuovo comune?"), MessageButton::Cancel))
        return;
    // The record is posted at once under a placeholder name, so it is a complete row of the table
    // that the user then renames in the grid.
    tabella().append();
    tabella().fieldByName(QStringLiteral("COMUNE")).setAsString(QStringLiteral("Nuovo comune ..."));
    tabella().post();
}

void TTabellaComuniForm::EliminaClick()
{
    // The question quotes the current record's name, so there must be a record.
    if (tabella().isEmpty())
        return;
    const QString domanda = QStringLiteral("Eliminare dalla tabella il comune di ")
        + tabella().fieldByName(QStringLiteral("COMUNE")).asString() + QLatin1Char('?');
    EliminaRigheSelezionate(tabella(), cxGrid1DBTableView1, domanda, domanda);
}

void TTabellaComuniForm::DoppioClickGriglia(int)
{
    VisualizzaZoneClick();
}

// Reached from the link button, the popup menu and a double click. The municipality is passed by
// its AUTOINC key; the text beside it is a caption such as "Roma (RM)".
void TTabellaComuniForm::VisualizzaZoneClick()
{
    if (tabella().isEmpty())
        return;
    SelezionaZonaUrbanistica(m_ambiente, tabella().fieldByName(QStringLiteral("AUTOINC")).asLargeInt(),
        tabella().fieldByName(QStringLiteral("COMUNE")).asString() + QStringLiteral(" (")
            + tabella().fieldByName(QStringLiteral("PROVINCIA")).asString() + QLatin1Char(')'),
        -1);
}

// The result code is ignored: the table is written whatever result the dialog closes with.
void TTabellaComuniForm::FormClose(int)
{
    ScriviArchivio(tabella(), Archivio(m_ambiente, fCOMUNI));
}

TTabellaQualitaTerreniForm::TTabellaQualitaTerreniForm(
    const AmbienteArchivi &ambiente, ClientDataSet &qualita, QWidget *parent)
    : TTabellaArchivioForm(QStringLiteral("Tabella qualità dei terreni"), ambiente, parent)
{
    setObjectName(QStringLiteral("TTabellaQualitaTerreniForm"));
    // EliminaClick is not overridden here, so deletion is left to the base class, with this
    // question. Appending, unlike for municipalities, asks nothing.
    m_cDomandaElimina = QStringLiteral("Eliminare il record selezionato?");
    usaTabellaEsterna(qualita);
    creaGriglia({{QStringLiteral("DESCRIZIONE"), QStringLiteral("Qualità")}}, true);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setMinimumSize(360, 420);
    adjustSize();
}

void TTabellaQualitaTerreniForm::AppendiClick()
{
    tabella().append();
    tabella().fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Nuovo record ..."));
    tabella().post();
}

void TTabellaQualitaTerreniForm::FormClose(int)
{
    ScriviArchivio(tabella(), Archivio(m_ambiente, fQUALITATERRENI));
}

void ApriTabellaComuni(const AmbienteArchivi &ambiente, ClientDataSet &comuni)
{
    TTabellaComuniForm form(ambiente, comuni);
    ModalRunner::exec(form);
}

void ApriTabellaQualitaTerreni(const AmbienteArchivi &ambiente, ClientDataSet &qualita)
{
    TTabellaQualitaTerreniForm form(ambiente, qualita);
    ModalRunner::exec(form);
}

// An empty folder gives an empty list, without a search. Sorting takes place just when a second
// extension is given, because two searches would otherwise leave one group of files after the
// other.
QStringList FileMenuCartella(const QString &cPath, const QString &cExt, const QString &cExt2)
{
    QStringList file;
    if (cPath.isEmpty())
        return file;
    CercaFile(cPath, QStringLiteral("*.") + cExt, file, false);
    if (!cExt2.isEmpty()) {
        CercaFile(cPath, QStringLiteral("*.") + cExt2, file, false);
        // Full paths are compared; since they share the folder, this orders them by name: "A.doc"
        // comes before "b.rtf", though the two come from different searches.
        std::sort(file.begin(), file.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    // remove_if gathers the paths to keep at the front and erase cuts the rest. Besides the dot
    // entries this drops folders whose name matches the pattern, such as one called "vecchi.rtf".
    file.erase(std::remove_if(file.begin(), file.end(),
                   [](const QString &f) {
                       const QString nome = QFileInfo(f).fileName();
                       return nome == QLatin1String(".") || nome == QLatin1String("..") || !QFileInfo(f).isFile();
                   }),
        file.end());
    return file;
}

// "perizia.rtf" gives "perizia". chopped requires a count no larger than the length, hence the
// minimum: a three-letter name "abc" loses 3 characters and gives an empty caption.
QString DidascaliaVoceFile(const QString &cFile)
{
    return QFileInfo(cFile).fileName().chopped(qMin<qsizetype>(4, QFileInfo(cFile).fileName().size()));
}

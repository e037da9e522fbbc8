/*
 * Runs the three clipboard commands on one of two targets: the text of the focused editor or whole
 * rows of the active page's grid. The editor is tried first and, if there is one, ends the
 * command; cutting goes no further in either case. For rows, the name of the active page selects
 * the table and grid, and the rows travel through clipboard tables reached from the main window
 * and not through the system clipboard.
 */
#include "document/comandiappunti.h"

#include "common/comportamenticampi.h"
#include "common/editorrichtext.h"
#include "common/griglie.h"
#include "document/finestraprincipale.h"
#include "document/tpraticaform.h"
#include "platform/ui/valtorapplication.h"
#include "store/appuntipratica.h"
#include "store/elementipratica.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// These values are also the command numbers in the action table, because RegistraComandiAppunti
// uses the same number for registering a handler and for nAzione.
constexpr int nTaglia = 1;
constexpr int nCopia = 2;
constexpr int nIncolla = 3;

// A template because the Qt editor classes used here have cut, copy and paste without a common
// base that declares them. A value other than 1 or 2 pastes.
template <typename Editore> void eseguiSuEditore(Editore &editore, int nAzione)
{
    if (nAzione == nTaglia)
        editore.cut();
    else if (nAzione == nCopia)
        editore.copy();
    else
        editore.paste();
}

// The editor case; false when the focus is not in a text editor.
bool comandoEditore(TPraticaForm &f, int nAzione)
{
    // qobject_cast turns a null pointer into null, so a missing editor fails all three casts and
    // ends in false, like a widget of another class.
    QWidget *editore = EditorAttivo();
    if (auto *riga = qobject_cast<QLineEdit *>(editore)) {
        eseguiSuEditore(*riga, nAzione);
        return true;
    }
    if (auto *testo = qobject_cast<QPlainTextEdit *>(editore)) {
        eseguiSuEditore(*testo, nAzione);
        return true;
    }
    auto *ricco = qobject_cast<QTextEdit *>(editore);
    if (!ricco)
        return false;
    // The notes that a court appraisal shows as rich text take pasted text without its formatting; the
    // user's clipboard is left as it is.
    const ElementoLayout *elemento = f.elementi().trova(ricco->objectName());
    const auto *nota = qobject_cast<EditorRichText *>(ricco);
    // Either sign is enough: tag 1 on the editor or a layout element marked as rich text. An
    // editor whose name the layout does not know is judged by its tag alone.
    const bool lSoloTesto = (nota && nota->tag() == 1) || (elemento && elemento->testoRicco());
    if (nAzione == nIncolla && lSoloTesto)
        ricco->insertPlainText(QGuiApplication::clipboard()->text());
    else
        eseguiSuEditore(*ricco, nAzione);
    return true;
}

// Gives null both for a name the layout does not know and for a widget that is not an item view;
// righeSelezione accepts that null and returns no rows.
QAbstractItemView *griglia(TPraticaForm &f, const QString &cNome)
{
    const ElementoLayout *elemento = f.elementi().trova(cNome);
    return elemento ? qobject_cast<QAbstractItemView *>(elemento->widget()) : nullptr;
}

// The selected rows in the order of the selection, each once; none without a selection.
QList<int> righeSelezione(QAbstractItemView *vista)
{
    QList<int> righe;
    if (!vista || !vista->selectionModel())
        return righe;
    for (const QModelIndex &indice : vista->selectionModel()->selectedIndexes()) {
        // The selection lists cells, so a row comes up once per selected column. Cells (2,0),
        // (2,1) and (0,0) give rows 2 and 0.
        if (!righe.contains(indice.row()))
            righe << indice.row();
    }
    return righe;
}

// After a paste, also a refused or failed one: the focused row alone is selected and the page follows the
// section's current row.
class DopoIncollaGuard {
public:
    DopoIncollaGuard(TPraticaForm &f, QAbstractItemView *vista, ClientDataSet &tabella)
        : m_f(f)
        , m_vista(vista)
        , m_tabella(tabella)
    {
    }
    ~DopoIncollaGuard()
    {
        // The destructor can run while an exception from the paste is unwinding, and a second one
        // leaving it would end the program, so both steps go through runReporting.
        runReporting([this] {
            SelezionaRigaCorrente(m_vista);
            m_f.ClientDataSetAfterScroll(m_tabella);
        });
    }
    // A copy of the guard would run the closing steps twice.
    DopoIncollaGuard(const DopoIncollaGuard &) = delete;
    DopoIncollaGuard &operator=(const DopoIncollaGuard &) = delete;

private:
    TPraticaForm &m_f;
    QAbstractItemView *m_vista;
    ClientDataSet &m_tabella;
};

void comandoSoggetti(TPraticaForm &f, int nAzione)
{
    DocumentoPratica &d = f.documento();
    ClientDataSet &copia = f.principale().appunti().ClientDataSetSOGGETTICOPIA;
    QAbstractItemView *vista = griglia(f, Elementi::cxGridSOGGETTI);
    if (nAzione == nCopia) {
        CopiaSoggetti(d.ClientDataSetSOGGETTI, copia, righeSelezione(vista));
    } else if (copia.isActive()) {
        IncollaSoggetti(copia, d.ClientDataSetSOGGETTI);
        SelezionaRigaCorrente(vista);
    }
}

void comandoSezione(TPraticaForm &f, int nAzione, const QString &cSezione)
{
    DocumentoPratica &d = f.documento();
    ClientDataSet &appunti = f.principale().appunti().ClientDataSetALLEGATIAPPOGGIO;
    QAbstractItemView *vista = griglia(f, QStringLiteral("cxGrid") + cSezione);
    if (nAzione == nCopia) {
        CopiaSezione(d, appunti, cSezione, righeSelezione(vista));
        return;
    }
    // Looked up before the guard is made, because the guard needs a table to refer to; a section
    // without one pastes nothing.
    ClientDataSet *tabella = TabellaSezione(d, cSezione);
    if (!tabella)
        return;
    // Declared before the paste so that its destructor runs after it, whether IncollaSezione
    // returns or throws.
    DopoIncollaGuard dopo(f, vista, *tabella);
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    // With no open or current property the paste gets id 0.
    const int idImmobile
        = immobili.isActive() && !immobili.isEmpty() ? immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger() : 0;
    IncollaSezione(d, appunti, cSezione, idImmobile);
}

} // namespace

void ComandoAppunti(TPraticaForm &f, int nAzione)
{
    if (comandoEditore(f, nAzione) || nAzione == nTaglia)
        return;
    const QString pagina = f.paginaAttiva();
    // Drops the ten characters of the prefix: "cxTabSheetATTI" gives "ATTI", from which
    // comandoSezione forms "cxGridATTI". Any page name is cut this way, so the prefix is tested
    // below before the result is used.
    const QString sezione = pagina.mid(QStringLiteral("cxTabSheet").size());
    if (pagina == Elementi::cxTabSheetSOGGETTI)
        comandoSoggetti(f, nAzione);
    else if (pagina.startsWith(QLatin1String("cxTabSheet")) && SezioniAppunti().contains(sezione))
        comandoSezione(f, nAzione, sezione);
}

void RegistraComandiAppunti(TPraticaForm &f)
{
    // The number is captured by value because the loop variable changes; the window is captured by
    // reference and must outlive its handlers.
    for (int n : {nTaglia, nCopia, nIncolla})
        f.ImpostaGestore(n, [&f, n](AzionePratica &) { ComandoAppunti(f, n); });
}

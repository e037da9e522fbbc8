/*
 * Checks copy and paste of subjects and section rows between document windows, together with the
 * attachment files that belong to the rows. The windows share one main window object, whose
 * soggettiCopia and allegatiAppoggio tables carry the copied rows, while the files are matched on
 * disk by a key built from a section code and the row id. Some tests send command 1, 2 or 3 (cut,
 * copy, paste) through Trafficator, which needs the right page shown and rows selected first;
 * others call CopiaSezione and IncollaSezione directly. The last group adds keyboard focus, which
 * decides whether a command reaches a text editor or the grid.
 */
#include "document/comandiappunti.h"
#include "document/menuoperazioni.h"
#include "document/tpraticaform.h"
#include "finestraprincipalefinta.h"
#include "store/appuntipratica.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/righepratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Compared with startsWith, so the message may go on after this text without failing the test.
const QString cMessaggioSezione = QStringLiteral("Attenzione si sta tentando di copiare nella sezione sbagliata");

// Builds the start of an attachment's file name: the code, then the id padded with zeros to at
// least three digits. With "$ATT$", id 7 gives "$ATT$007" and id 1234 gives "$ATT$1234", because
// the width is a minimum and longer ids are not cut.
QString chiave(const QString &codice, qint64 id)
{
    return codice + QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'));
}

// Windows on new documents sharing one main window, hence its clipboards.
class Appunti : public ::testing::Test {
protected:
    // Declared before the windows because members are destroyed in reverse order: the windows go
    // first, then the main window they refer to, and last the folder that holds their files.
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    ScriptedPrompter prompter;
    std::vector<std::unique_ptr<TPraticaForm>> finestre;

    Appunti() { principale.config.cTempPath = temp.path(); }

    // Builds a window on a fresh document in its own working folder. The order matters: the path
    // is set first, the tables are created in that folder, and only then is the document
    // initialised from them.
    TPraticaForm &nuovaFinestra()
    {
        auto f = std::make_unique<TPraticaForm>(principale);
        // The vector owns the window through unique_ptr. If Qt also deleted it on close, it would
        // be destroyed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->documento().cArchivioPath = CreaCartellaLavoro(temp.path());
        // The number is the count of windows held at this moment, so the first window gets
        // Prova0.RI3.
        f->documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova%1.RI3").arg(finestre.size());
        CreaTabelleDocumento(f->documento().cArchivioPath, 1, principale.config);
        f->InizializzaDocumento();
        finestre.push_back(std::move(f));
        // The reference is to the window itself, not to the slot in the vector, so it stays valid
        // when later calls make the vector grow.
        return *finestre.back();
    }

    // Reads the id from the current record of the property table, so the result changes when a
    // test moves that cursor or adds a property.
    static int immobileCorrente(TPraticaForm &f)
    {
        return f.documento().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger();
    }

    // A row of the page for the current property; its id.
    static qint64 riga(TPraticaForm &f, const QString &pagina, const QString &descrizione = {})
    {
        ContestoNuovaRiga c;
        c.cPagina = pagina;
        c.nIdImmobile = immobileCorrente(f);
        EXPECT_TRUE(AppendiRigaPagina(f.documento(), c));
        ClientDataSet &t = *TabellaRighePagina(f.documento(), pagina);
        // Tables without a DESCRIZIONE field are left alone, so a caller may pass any page that
        // AppendiRigaPagina accepts.
        if (!descrizione.isEmpty() && t.findField("DESCRIZIONE")) {
            t.edit();
            t.fieldByName("DESCRIZIONE").setAsString(descrizione);
            t.post();
        }
        // Relies on the appended row still being the current record, also after the edit and post
        // above.
        return t.fieldByName("IDUNICO").asLargeInt();
    }

    // Puts a file straight into the document's working folder, replacing one of the same name, and
    // returns its full path. Tests use it to create attachments without going through the program.
    static QString scrivi(TPraticaForm &f, const QString &nome, const QByteArray &contenuto = "x")
    {
        const QString percorso = QDir(f.documento().cArchivioPath).filePath(nome);
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        return percorso;
    }

    // Lists file names in the working folder that begin with the prefix, sorted by name so they
    // can be compared with a fixed list. The prefix is a plain wildcard: "$ATT$100" would also
    // match "$ATT$1000-mille.pdf". With the default, every name starting with "$" is returned.
    static QStringList allegati(TPraticaForm &f, const QString &prefisso = QStringLiteral("$"))
    {
        return QDir(f.documento().cArchivioPath).entryList({prefisso + QStringLiteral("*")}, QDir::Files, QDir::Name);
    }

    // Gives null both when the layout has no element of that name and when its widget is not an
    // item view; callers check before use.
    static QAbstractItemView *griglia(TPraticaForm &f, const QString &nome)
    {
        const ElementoLayout *e = f.elementi().trova(nome);
        return e ? qobject_cast<QAbstractItemView *>(e->widget()) : nullptr;
    }

    // Selects the rows of the grid, in that order.
    static void seleziona(TPraticaForm &f, const QString &nome, const QList<int> &righe)
    {
        QAbstractItemView *vista = griglia(f, nome);
        // A fatal assertion leaves only this helper, not the test that called it, so the test goes
        // on after a failure here.
        ASSERT_TRUE(vista && vista->model());
        vista->selectionModel()->clearSelection();
        for (int r : righe) {
            ASSERT_LT(r, vista->model()->rowCount());
            // Rows are added one at a time so that the selection model receives them in the
            // caller's order, which a single range could not express.
            vista->selectionModel()->select(
                vista->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Returns -1 when there is no view or no model, so a missing grid cannot be mistaken for an
    // empty selection.
    static int selezionate(QAbstractItemView *vista)
    {
        return vista && vista->selectionModel() ? int(vista->selectionModel()->selectedRows().size()) : -1;
    }

    // Requires that the command was accepted, not that it changed something: a paste with nothing
    // copied still has to return true here.
    static void comando(TPraticaForm &f, int n) { ASSERT_TRUE(f.Trafficator(n, QString(), 0, 0)); }

    // IDUNICO -> field value of every row of the table.
    static QMap<qint64, QString> righe(ClientDataSet &t, const char *campo)
    {
        // The map is keyed by id, so two rows with the same id would collapse into one entry.
        // Comparing its size with the expected row count therefore also proves the ids distinct.
        QMap<qint64, QString> valori;
        ClientDataSet c;
        // Walks the rows on a cloned cursor, so the current record of the table under test does
        // not move.
        c.cloneCursor(t);
        for (c.first(); !c.eof(); c.next())
            valori.insert(c.fieldByName("IDUNICO").asLargeInt(), c.fieldByName(campo).asString());
        return valori;
    }
};

// Copies three of four subjects, tries an empty copy from the other window, then pastes twice. It
// checks that the clipboard outlives a paste and that the source rows and cursor are untouched.
TEST_F(Appunti, SubjectsCopiedInOneWindowArePastedInAnotherWithNewIds)
{
    TPraticaForm &a = nuovaFinestra();
    TPraticaForm &b = nuovaFinestra();
    ClientDataSet &soggettiA = a.documento().ClientDataSetSOGGETTI;
    ClientDataSet &soggettiB = b.documento().ClientDataSetSOGGETTI;
    for (const char *nome : {"Rossi", "Bianchi", "Verdi", "Neri"}) {
        riga(a, "cxTabSheetSOGGETTI");
        soggettiA.edit();
        soggettiA.fieldByName("COGNOME-RAGSOC").setAsString(nome);
        soggettiA.post();
    }
    a.mostraPagina("cxTabSheetSOGGETTI");
    b.mostraPagina("cxTabSheetSOGGETTI");
    ASSERT_TRUE(soggettiB.isEmpty());

    // Before any copy the paste does nothing; a copy of no subject leaves the clipboard as it was.
    comando(b, 3);
    EXPECT_TRUE(soggettiB.isEmpty());
    EXPECT_FALSE(principale.soggettiCopia.isActive());

    QAbstractItemView *vista = griglia(a, "cxGridSOGGETTI");
    ASSERT_TRUE(vista);
    // The expected names are read from the first grid column, so the test does not depend on how
    // the grid orders its rows.
    QStringList attesi;
    for (int r : {3, 0, 2})
        attesi << vista->model()->index(r, 0).data().toString();
    seleziona(a, "cxGridSOGGETTI", {3, 0, 2});
    // The cursor is placed after the selection is made, because the copy has to visit other
    // records and then come back to record 2.
    soggettiA.setRecNo(2);
    comando(a, 2);
    EXPECT_EQ(soggettiA.recNo(), 2) << "the current subject stays current";
    ASSERT_EQ(principale.soggettiCopia.recordCount(), 3);

    comando(b, 2); // B has no subject: the clipboard keeps A's three
    ASSERT_EQ(principale.soggettiCopia.recordCount(), 3);

    comando(b, 3);
    comando(b, 3);
    // Two pastes of three subjects must give six map entries. If the second paste reused the ids
    // of the first, only three would remain.
    const QMap<qint64, QString> incollati = righe(soggettiB, "COGNOME-RAGSOC");
    EXPECT_EQ(incollati.size(), 6) << "six subjects, each with its own id";
    QStringList nomi = incollati.values();
    QStringList doppi = attesi + attesi;
    // The map returns names in id order while the expected list is in selection order, so both are
    // sorted before comparing.
    nomi.sort();
    doppi.sort();
    EXPECT_EQ(nomi, doppi);
    EXPECT_EQ(selezionate(griglia(b, "cxGridSOGGETTI")), 1);
    EXPECT_EQ(soggettiA.recordCount(), 4) << "the source window is unchanged";
}

// Follows one row with two files through two pastes, first to another property of the same
// document and then to a second document. The clipboard is filled once and has to serve both.
TEST_F(Appunti, ARowCarriesItsFilesToAnotherPropertyAndAnotherDocument)
{
    TPraticaForm &a = nuovaFinestra();
    TPraticaForm &b = nuovaFinestra();
    const int primo = immobileCorrente(a);
    const qint64 atto = riga(a, "cxTabSheetATTI", "Rogito di compravendita");
    riga(a, "cxTabSheetATTI", "Altro atto");
    scrivi(a, chiave("$ATT$", atto) + "-rogito.pdf", "rogito");
    scrivi(a, chiave("$ATT$", atto) + "-nota.pdf", "nota");
    a.mostraPagina("cxTabSheetATTI");
    QAbstractItemView *vista = griglia(a, "cxGridATTI");
    ASSERT_TRUE(vista);
    // Finds which grid row shows the deed, since the helper that selects needs a row index. Grid
    // rows count from 0 and record numbers from 1, hence the r + 1; a value still at -1 stops the
    // test below.
    int posizione = -1;
    for (int r = 0; r < vista->model()->rowCount(); ++r) {
        ClientDataSet c;
        c.cloneCursor(a.documento().ClientDataSetATTI);
        c.setRecNo(r + 1);
        if (c.fieldByName("IDUNICO").asLargeInt() == atto)
            posizione = r;
    }
    ASSERT_GE(posizione, 0);
    seleziona(a, "cxGridATTI", {posizione});
    comando(a, 2);
    ASSERT_EQ(principale.allegatiAppoggio.recordCount(), 1);
    EXPECT_EQ(principale.allegatiAppoggio.fieldByName("IDUNICO").asLargeInt(), atto);
    // The clipboard row remembers its source folder as well as its id and section, which is what a
    // later paste needs to find the files.
    EXPECT_EQ(principale.allegatiAppoggio.fieldByName("ARCHIVIOPATH").asString(), a.documento().cArchivioPath);
    EXPECT_EQ(principale.allegatiAppoggio.fieldByName("TIPOORIGINE").asString(), "ATTI");

    // Another property of the same document.
    ClientDataSet &immobili = a.documento().ClientDataSetIMMOBILI;
    // Adds a second property to the same lot and leaves it current, so the next paste has a
    // different target. The assertion below stops the test if the current property did not change.
    ValoriDefaultImmobile(immobili, immobili.fieldByName("IDLOTTO").asInteger(), 1);
    const int secondo = immobileCorrente(a);
    ASSERT_NE(secondo, primo);
    comando(a, 3);
    ClientDataSet &attiA = a.documento().ClientDataSetATTI;
    // The paste leaves its new row current, so its fields can be read without searching for it.
    const qint64 nuovoA = attiA.fieldByName("IDUNICO").asLargeInt();
    EXPECT_NE(nuovoA, atto);
    EXPECT_EQ(attiA.fieldByName("IDIMMOBILE").asInteger(), secondo);
    // The order value follows the new id; keeping the copied one would give two rows the same
    // position.
    EXPECT_EQ(attiA.fieldByName("ORDINE").asLargeInt(), nuovoA);
    EXPECT_EQ(attiA.fieldByName("DESCRIZIONE").asString(), "Rogito di compravendita");
    // Only the key part of each name changes. The rest is kept, and "-nota.pdf" comes first
    // because the listing is sorted.
    EXPECT_EQ(allegati(a, chiave("$ATT$", nuovoA)),
        (QStringList {chiave("$ATT$", nuovoA) + "-nota.pdf", chiave("$ATT$", nuovoA) + "-rogito.pdf"}));

    // Another document.
    b.mostraPagina("cxTabSheetATTI");
    comando(b, 3);
    ClientDataSet &attiB = b.documento().ClientDataSetATTI;
    ASSERT_EQ(attiB.recordCount(), 1);
    const qint64 nuovoB = attiB.fieldByName("IDUNICO").asLargeInt();
    EXPECT_EQ(attiB.fieldByName("IDIMMOBILE").asInteger(), immobileCorrente(b));
    EXPECT_EQ(attiB.fieldByName("DESCRIZIONE").asString(), "Rogito di compravendita");
    // Lists the whole folder rather than one key, so a file that arrived under the old id would
    // also be noticed.
    EXPECT_EQ(
        allegati(b), (QStringList {chiave("$ATT$", nuovoB) + "-nota.pdf", chiave("$ATT$", nuovoB) + "-rogito.pdf"}));
    QFile rogito(QDir(b.documento().cArchivioPath).filePath(chiave("$ATT$", nuovoB) + "-rogito.pdf"));
    ASSERT_TRUE(rogito.open(QIODevice::ReadOnly));
    EXPECT_EQ(rogito.readAll(), "rogito");
    EXPECT_EQ(selezionate(griglia(b, "cxGridATTI")), 1);
}

// The folder of a closed window is numbered again for the next document: its files must not follow a paste.
TEST_F(Appunti, RowsCopiedFromAClosedWindowPasteWithoutFiles)
{
    TPraticaForm &a = nuovaFinestra();
    TPraticaForm &b = nuovaFinestra();
    const qint64 atto = riga(a, "cxTabSheetATTI", "Rogito di compravendita");
    scrivi(a, chiave("$ATT$", atto) + "-rogito.pdf", "rogito");
    a.mostraPagina("cxTabSheetATTI");
    seleziona(a, "cxGridATTI", {0});
    comando(a, 2);
    // Saved now because the next line destroys window a, after which its reference must not be
    // used.
    const QString cartellaA = a.documento().cArchivioPath;
    // Erasing shifts the remaining pointer in the vector but does not move the window, so the
    // reference b stays valid.
    finestre.erase(finestre.begin());

    TPraticaForm &c = nuovaFinestra();
    // The test depends on the folder being reused. With a different path the stray file below
    // could not be confused with the deed's own attachment.
    ASSERT_EQ(c.documento().cArchivioPath, cartellaA);
    // Same folder and same key as the copied row, so a paste that looked only at path and id would
    // pick up this file.
    scrivi(c, chiave("$ATT$", atto) + "-estraneo.pdf", "di un altro documento");
    b.mostraPagina("cxTabSheetATTI");
    comando(b, 3);

    ClientDataSet &attiB = b.documento().ClientDataSetATTI;
    ASSERT_EQ(attiB.recordCount(), 1);
    EXPECT_EQ(attiB.fieldByName("DESCRIZIONE").asString(), "Rogito di compravendita");
    EXPECT_TRUE(allegati(b).isEmpty());
    EXPECT_EQ(allegati(c), QStringList {chiave("$ATT$", atto) + "-estraneo.pdf"});
}

// Fills the section clipboard once, then sends copy and paste on three pages that have none. The
// commands are accepted, yet clipboard, rows and messages must stay as they were.
TEST_F(Appunti, PagesWithoutAClipboardIgnoreCopyAndPaste)
{
    TPraticaForm &f = nuovaFinestra();
    const qint64 id = riga(f, "cxTabSheetATTI");
    f.mostraPagina("cxTabSheetATTI");
    CopiaSezione(f.documento(), principale.allegatiAppoggio, "ATTI", {0});
    ASSERT_EQ(principale.allegatiAppoggio.fieldByName("IDUNICO").asLargeInt(), id);
    for (const char *pagina : {"cxTabSheetGIUDIZI", "cxTabSheetDATI", "cxTabSheetVALORIESTIME"}) {
        f.mostraPagina(pagina);
        ASSERT_EQ(f.paginaAttiva(), pagina);
        comando(f, 2);
        comando(f, 3);
    }
    EXPECT_EQ(principale.allegatiAppoggio.recordCount(), 1) << "the clipboard is left as it was";
    EXPECT_EQ(f.documento().ClientDataSetATTI.recordCount(), 1);
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// A section row with a chosen id, for the current property.
qint64 rigaConId(TPraticaForm &f, ClientDataSet &t, qint64 id)
{
    // Writes the row directly instead of using AppendiRigaPagina, so a test can choose ids with
    // three or four digits. IDIMMOBILE ties it to the current property and ORDINE takes the id.
    t.append();
    t.fieldByName("IDUNICO").setAsInteger(id);
    t.fieldByName("IDIMMOBILE").setAsInteger(f.documento().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
    t.fieldByName("ORDINE").setAsInteger(id);
    t.post();
    return id;
}

// The record position of a row.
int posizione(ClientDataSet &t, qint64 id)
{
    ClientDataSet c;
    c.cloneCursor(t);
    for (c.first(); !c.eof(); c.next()) {
        // recNo counts from 1 while CopiaSezione takes positions from 0, hence the subtraction. An
        // id that is not found gives -1.
        if (c.fieldByName("IDUNICO").asLargeInt() == id)
            return c.recNo() - 1;
    }
    return -1;
}

// One section with the files placed beside its source row and the endings that must reappear
// beside each pasted row. An ending that is in the first list but not in the second is one the
// paste has to leave behind.
struct CasoSezione {
    const char *name;
    const char *sezione;
    QStringList file; // written for the source row, after its key ("" for none)
    QStringList copiati; // expected for each pasted row, after its key
};
VALTOR_PRINT_CASE_NAME(CasoSezione)

class IncollaSezioneCaso : public Appunti, public ::testing::WithParamInterface<CasoSezione> { };

// Copies a row once and pastes it twice into the same property. Each paste must get its own id,
// order value and files, and the files of the source row must remain.
TEST_P(IncollaSezioneCaso, PastedTwiceGivesTwoRowsWithTheirOwnFiles)
{
    const CasoSezione &caso = GetParam();
    TPraticaForm &f = nuovaFinestra();
    DocumentoPratica &d = f.documento();
    const QString sezione = QString::fromLatin1(caso.sezione);
    ClientDataSet &t = *TabellaSezione(d, sezione);
    const QString codice = CodiceAllegatiTabella(sezione);
    const qint64 id = riga(f, QStringLiteral("cxTabSheet") + sezione);
    // Not every section table has this field, so its presence decides whether the mirror link is
    // set here and checked after the paste.
    const bool lSpecchio = t.findField("VEDIVOCE") != nullptr;
    if (lSpecchio) { // a mirror row stays one
        t.edit();
        t.fieldByName("VEDIVOCE").setAsInteger(7);
        t.post();
    }
    // A section with an empty attachment code still gets a file, under a made-up "$XXX$" key, to
    // show that the paste does not copy it.
    for (const QString &resto : caso.file)
        scrivi(f, chiave(codice.isEmpty() ? QStringLiteral("$XXX$") : codice, id) + resto);
    const QStringList prima = allegati(f);

    CopiaSezione(d, principale.allegatiAppoggio, sezione, {posizione(t, id)});
    const QList<qint64> primi = IncollaSezione(d, principale.allegatiAppoggio, sezione, immobileCorrente(f));
    const QList<qint64> secondi = IncollaSezione(d, principale.allegatiAppoggio, sezione, immobileCorrente(f));
    ASSERT_EQ(primi.size(), 1);
    ASSERT_EQ(secondi.size(), 1);
    EXPECT_NE(primi.first(), secondi.first());
    EXPECT_EQ(t.recordCount(), 3);
    // Starts from the files present before the copy and adds those due to each new row. For the
    // "Deeds" case that is four files plus two for each of two pastes, eight in all.
    QStringList attesi = prima;
    for (qint64 nuovo : {primi.first(), secondi.first()}) {
        ASSERT_TRUE(t.locate("IDUNICO", {nuovo}));
        if (lSpecchio) {
            EXPECT_EQ(t.fieldByName("VEDIVOCE").asInteger(), 7);
        }
        EXPECT_EQ(t.fieldByName("ORDINE").asLargeInt(), nuovo);
        for (const QString &resto : caso.copiati)
            attesi << chiave(codice, nuovo) + resto;
    }
    attesi.sort();
    EXPECT_EQ(allegati(f), attesi);
    EXPECT_TRUE(prompter.messageTexts().isEmpty());
}

// In the "Deeds" case only endings that start with a dash are copied, so ".JPG" and "x.pdf" stay
// behind. The photo section also takes the picture, whose name is the key followed directly by the
// extension, in upper or lower case.
INSTANTIATE_TEST_SUITE_P(Sezioni, IncollaSezioneCaso,
    ::testing::Values(CasoSezione {"Deeds", "ATTI", {"-rogito.pdf", "-[AS]-nota.pdf", ".JPG", "x.pdf"},
                          {"-[AS]-nota.pdf", "-rogito.pdf"}},
        CasoSezione {"Inspections", "SOPRALLUOGHI", {"-verbale.pdf"}, {"-verbale.pdf"}},
        CasoSezione {"PhotoAndItsPicture", "DOCFOTO", {".JPG", "-scheda.pdf"}, {"-scheda.pdf", ".JPG"}},
        CasoSezione {"PhotoPictureInLowerCase", "DOCFOTO", {".jpg"}, {".jpg"}},
        CasoSezione {"EasementsHaveNoFiles", "SERVITU", {"-x.pdf"}, {}},
        CasoSezione {"Expenses", "SPESE", {"-fattura.pdf"}, {"-fattura.pdf"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Uses ids where one key is the beginning of another: "$ATT$100" also starts
// "$ATT$1000-mille.pdf". Matching by prefix alone would give row 100 the file of row 1000.
TEST_F(Appunti, ARowTakesOnlyTheFilesOfItsOwnId)
{
    TPraticaForm &f = nuovaFinestra();
    DocumentoPratica &d = f.documento();
    ClientDataSet &atti = d.ClientDataSetATTI;
    for (qint64 id : {100, 1000, 1234})
        rigaConId(f, atti, id);
    scrivi(f, "$ATT$100-cento.pdf");
    scrivi(f, "$ATT$1000-mille.pdf");
    scrivi(f, "$ATT$1234-lungo.pdf");
    // The longer id is selected first, against the order of the table, so the result also shows
    // which order the paste follows.
    CopiaSezione(d, principale.allegatiAppoggio, "ATTI", {posizione(atti, 1234), posizione(atti, 100)});
    const QList<qint64> nuovi = IncollaSezione(d, principale.allegatiAppoggio, "ATTI", immobileCorrente(f));
    ASSERT_EQ(nuovi.size(), 2);
    // In the order of the selection.
    EXPECT_EQ(allegati(f, chiave("$ATT$", nuovi.at(0))), QStringList {chiave("$ATT$", nuovi.at(0)) + "-lungo.pdf"});
    EXPECT_EQ(allegati(f, chiave("$ATT$", nuovi.at(1))), QStringList {chiave("$ATT$", nuovi.at(1)) + "-cento.pdf"});
}

// Tells apart four states of the clipboard: never filled, which is silent; filled from another
// section and open but empty, which both give a message; and closed by a copy from an unknown
// section.
TEST_F(Appunti, AClipboardOfAnotherSectionOrOfNoRowIsRefused)
{
    TPraticaForm &f = nuovaFinestra();
    DocumentoPratica &d = f.documento();
    ClientDataSet &appunti = principale.allegatiAppoggio;
    const qint64 foto = riga(f, "cxTabSheetDOCFOTO");
    riga(f, "cxTabSheetATTI");

    EXPECT_TRUE(IncollaSezione(d, appunti, "ATTI", immobileCorrente(f)).isEmpty()) << "never copied: nothing";
    EXPECT_TRUE(prompter.messageTexts().isEmpty());

    CopiaSezione(d, appunti, "DOCFOTO", {posizione(d.ClientDataSetDOCFOTO, foto)});
    EXPECT_TRUE(IncollaSezione(d, appunti, "ATTI", immobileCorrente(f)).isEmpty());
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().startsWith(cMessaggioSezione));
    EXPECT_EQ(d.ClientDataSetATTI.recordCount(), 1);

    CopiaSezione(d, appunti, "ATTI", {});
    EXPECT_TRUE(appunti.isActive()) << "a copy of no row leaves an open, empty clipboard";
    EXPECT_TRUE(appunti.isEmpty());
    EXPECT_TRUE(IncollaSezione(d, appunti, "ATTI", immobileCorrente(f)).isEmpty());
    // The count is cumulative: one message from the wrong section above and one from the empty
    // clipboard here.
    EXPECT_EQ(prompter.messageTexts().size(), 2);

    CopiaSezione(d, appunti, "VINCOLI", {0});
    EXPECT_FALSE(appunti.isActive()) << "constraints are not one of the sections";
}

TEST_F(Appunti, PastedFilesStayInTheWorkingFolderWithoutExecutePermission)
{
    TPraticaForm &a = nuovaFinestra();
    TPraticaForm &b = nuovaFinestra();
    const qint64 id = riga(a, "cxTabSheetALTRO");
    const QString eseguibile = scrivi(a, chiave("$ALT$", id) + "-script.sh", "#!/bin/sh\n");
    // The source gets execute permission on purpose, otherwise its absence on the copy would prove
    // nothing.
    QFile::setPermissions(eseguibile, QFile::permissions(eseguibile) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    const QString esterno = QDir(temp.path()).filePath("segreto.txt");
    {
        QFile s(esterno);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("segreto");
    }
    // The link carries the row's own key, so its name alone would qualify it for copying. It
    // points to a file outside the working folder, whose content must not arrive in the other
    // document.
    ASSERT_TRUE(QFile::link(esterno, QDir(a.documento().cArchivioPath).filePath(chiave("$ALT$", id) + "-link.txt")));
    CopiaSezione(
        a.documento(), principale.allegatiAppoggio, "ALTRO", {posizione(a.documento().ClientDataSetALTRO, id)});

    // A file already there under the new name is kept.
    const qint64 atteso = b.documento().ClientDataSetALTRO.autoIncValue();
    scrivi(b, chiave("$ALT$", atteso) + "-script.sh", "mio");
    const QList<qint64> nuovi
        = IncollaSezione(b.documento(), principale.allegatiAppoggio, "ALTRO", immobileCorrente(b));
    ASSERT_EQ(nuovi, QList<qint64> {atteso});
    EXPECT_EQ(allegati(b), QStringList {chiave("$ALT$", atteso) + "-script.sh"}) << "the link is not followed";
    QFile mio(QDir(b.documento().cArchivioPath).filePath(chiave("$ALT$", atteso) + "-script.sh"));
    ASSERT_TRUE(mio.open(QIODevice::ReadOnly));
    EXPECT_EQ(mio.readAll(), "mio");

    // This paste gets a fresh id with no file in the way, so the script really is copied and its
    // permissions can be examined.
    const QList<qint64> altri
        = IncollaSezione(b.documento(), principale.allegatiAppoggio, "ALTRO", immobileCorrente(b));
    ASSERT_EQ(altri.size(), 1);
    const QString copiato = QDir(b.documento().cArchivioPath).filePath(chiave("$ALT$", altri.first()) + "-script.sh");
    ASSERT_TRUE(QFileInfo::exists(copiato));
    EXPECT_FALSE(QFile::permissions(copiato)
        & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    // The source document closed: its rows arrive without files.
    QDir(a.documento().cArchivioPath).removeRecursively();
    const QList<qint64> senza
        = IncollaSezione(b.documento(), principale.allegatiAppoggio, "ALTRO", immobileCorrente(b));
    ASSERT_EQ(senza.size(), 1);
    EXPECT_TRUE(allegati(b, chiave("$ALT$", senza.first())).isEmpty());
}

// A shown, active window with the focus on one of its widgets.
class AppuntiConFuoco : public Appunti {
protected:
    TPraticaForm *f = nullptr;

    void SetUp() override
    {
        f = &nuovaFinestra();
        f->show();
        // Qt gives keyboard focus only inside the active window, so the tests wait for activation
        // before they set it.
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }

    // Events are processed before the check so that handlers reacting to the focus change have run
    // by the time a command is sent.
    void fuoco(QWidget *w)
    {
        ASSERT_TRUE(w);
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    // Creates an editor as a child of the active page, which then owns it, so mostraPagina has to
    // be called first. The explicit show is needed because a child added to an already visible
    // parent stays hidden.
    template <typename Editore> Editore *editore(const char *nome)
    {
        auto *e = new Editore(f->pagina(f->paginaAttiva()));
        e->setObjectName(QString::fromLatin1(nome));
        e->show();
        return e;
    }
};

TEST_F(AppuntiConFuoco, TheCommandsCutCopyAndPasteTheTextOfTheFocusedEditor)
{
    f->mostraPagina("cxTabSheetATTI");
    riga(*f, "cxTabSheetATTI");
    // From here on this name hides the fixture's function riga, which is why the row is added on
    // the line before.
    auto *riga = editore<QLineEdit>("cxTextEditPROVA");
    riga->setText("via Roma 1");
    fuoco(riga);
    // Selects "via", so the cut must leave " Roma 1" with its leading space.
    riga->setSelection(0, 3);
    comando(*f, 1);
    EXPECT_EQ(riga->text(), " Roma 1");
    EXPECT_EQ(QApplication::clipboard()->text(), "via");
    // Moves the cursor to the end without selecting, so the pasted text is appended and replaces
    // nothing.
    riga->end(false);
    comando(*f, 3);
    EXPECT_EQ(riga->text(), " Roma 1via");
    EXPECT_TRUE(principale.allegatiAppoggio.fieldCount() == 0) << "no row went to the section clipboard";

    // With the section grid focused "Taglia" does nothing.
    QAbstractItemView *vista = griglia(*f, "cxGridATTI");
    fuoco(vista);
    // A row is selected before the cut, so the lack of effect comes from the command and not from
    // an empty selection. The copy that follows works on this same selection.
    seleziona(*f, "cxGridATTI", {0});
    comando(*f, 1);
    EXPECT_FALSE(principale.allegatiAppoggio.isActive());
    EXPECT_EQ(f->documento().ClientDataSetATTI.recordCount(), 1);
    comando(*f, 2);
    EXPECT_EQ(principale.allegatiAppoggio.recordCount(), 1);
}

// Pastes the same HTML clipboard into two rich-text editors. The notes field must end up with
// plain text, the other must keep the bold, and the clipboard must still offer HTML in between.
TEST_F(AppuntiConFuoco, CourtNotesTakePastedTextWithoutFormattingAndLeaveTheClipboard)
{
    f->mostraPagina("cxTabSheetATTI");
    auto *note = editore<QTextEdit>("cxDBMemoATTINOTE2");
    auto *altro = editore<QTextEdit>("cxRichEditALTRO");
    // Not deleted here because setMimeData passes ownership to the clipboard.
    auto *dati = new QMimeData;
    dati->setHtml("<b>grassetto</b>");
    dati->setText("grassetto");
    QApplication::clipboard()->setMimeData(dati);

    // Rich text is switched on first, so that losing the bold is the work of the paste and not of
    // a field that holds plain text anyway.
    f->elementi()["cxDBMemoATTINOTE2"].setTestoRicco(true);
    fuoco(note);
    comando(*f, 3);
    EXPECT_EQ(note->toPlainText(), "grassetto");
    // Qt writes bold text as font-weight:700 in its HTML, so this string shows whether the
    // formatting came through.
    EXPECT_FALSE(note->toHtml().contains("font-weight:700")) << note->toHtml().toStdString();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasHtml()) << "the user's clipboard is left as it was";

    altro->setProperty("Tag", 0);
    fuoco(altro);
    comando(*f, 3);
    EXPECT_TRUE(altro->toHtml().contains("font-weight:700")) << "other rich-text editors paste the clipboard unchanged";
}

TEST_F(AppuntiConFuoco, TheMenuFollowsTheFocusedGridAndItsCurrentRow)
{
    f->mostraPagina("cxTabSheetATTI");
    riga(*f, "cxTabSheetATTI");
    ClientDataSet &atti = f->documento().ClientDataSetATTI;
    // The two flags get opposite values so that the tick on each menu entry can be traced to its
    // own field: entry 26 must be ticked and entry 27 not.
    atti.edit();
    atti.fieldByName("STAMPASCHEDAIMMOBILE").setAsBoolean(true);
    atti.fieldByName("STAMPAALLEGATI").setAsBoolean(false);
    atti.post();
    fuoco(griglia(*f, "cxGridATTI"));
    QList<VoceMenuOperazioni> voci = PopupMenuOPERAZIONIPopup(*f);
    EXPECT_TRUE(voci.at(9).lVisibile); // Copia
    EXPECT_TRUE(voci.at(26).lVisibile && voci.at(26).lSpuntata);
    EXPECT_TRUE(voci.at(27).lVisibile && !voci.at(27).lSpuntata);
    EXPECT_EQ(voci.at(12).cCaption, "Appendi ed associa ad atto di provenienza di altro immobile");

    const ElementoLayout *allegati = f->elementi().trova("cxGridATTALLEGATI");
    ASSERT_TRUE(allegati && allegati->widget());
    fuoco(allegati->widget());
    // The list is a snapshot, so it has to be requested again after the focus moves to the
    // attachments.
    voci = PopupMenuOPERAZIONIPopup(*f);
    EXPECT_FALSE(voci.at(9).lVisibile);
    EXPECT_FALSE(voci.at(26).lVisibile || voci.at(26).lSpuntata);
    EXPECT_TRUE(voci.at(11).lVisibile);
    EXPECT_EQ(voci.at(11).cCaption, "Rinomina");
    EXPECT_TRUE(voci.at(30).lVisibile);
}

} // namespace

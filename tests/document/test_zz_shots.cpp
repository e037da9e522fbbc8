/*
 * Renders the tab pages of the main document form to image and text files for inspection by eye,
 * rather than asserting on them. It runs only when an environment variable names an output folder.
 * A work folder is created and its tables are written, then the form loads them, sample data is
 * added and the pages are shown one after another. Each page yields a screenshot and a dump of its
 * widget tree.
 */
#include "document/alberopratica.h"
#include "document/tpraticaform.h"
#include "document/registroelementi.h"
#include "finestraprincipalefinta.h"
#include "store/creatabelle.h"
#include "store/operazionipratica.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Writes one line per widget, then recurses into its children with two more spaces of indent.
// Visibility is judged relative to the window, so v means not hidden along the way, even if the
// window itself is not shown; "vd" is a visible but disabled widget. Positions are relative to the
// parent.
void dump(QWidget *w, QTextStream &out, int livello)
{
    QString testo;
    if (auto *g = qobject_cast<QGroupBox *>(w)) testo = g->title();
    else if (auto *l = qobject_cast<QLabel *>(w)) testo = l->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w)) testo = b->text();
    out << QString(livello * 2, ' ') << w->metaObject()->className() << " " << w->objectName() << " [" << testo
        << "] " << (w->isVisibleTo(w->window()) ? "v" : "h") << (w->isEnabled() ? "e" : "d") << " "
        << w->geometry().x() << "," << w->geometry().y() << "," << w->width() << "x" << w->height() << "\n";
    for (QObject *o : w->children())
        if (auto *c = qobject_cast<QWidget *>(o))
            dump(c, out, livello + 1);
}

TEST(Shots, Pages)
{
    // The folder must already exist, as opening a file or saving an image does not create it.
    const QString cartella = qEnvironmentVariable("VALTOR_SHOTS");
    if (cartella.isEmpty())
        GTEST_SKIP();
    TempFolder temp;
    FinestraPrincipaleFinta principale;
    principale.config.cTempPath = temp.path();
    principale.caricaTabelleRicerca();
    TPraticaForm f(principale);
    // The path must be set before the tables are written there and before InizializzaDocumento.
    f.documento().cArchivioPath = CreaCartellaLavoro(temp.path());
    f.documento().cNomeFilePraticaQV = QStringLiteral("/documenti/Prova.RI3");
    CreaTabelleDocumento(f.documento().cArchivioPath, 1, principale.config);
    f.InizializzaDocumento();
    {
        ClientDataSet &catasto = f.documento().ClientDataSetDATICATASTALI;
        catasto.append();
        // Ties the new cadastral row to the property the dataset is currently on.
        catasto.fieldByName("IDIMMOBILE").setAsInteger(f.documento().ClientDataSetIMMOBILI.fieldByName("IDUNICO").asInteger());
        catasto.fieldByName("CATASTO").setAsString("CF");
        catasto.post();
        DocumentoPratica &d = f.documento();
        d.ClientDataSetDATI.edit();
        // The values are combined as bits: 1 | 4 | 8 stores 13, leaving the bit of value 2 clear.
        d.ClientDataSetDATI.fieldByName("METODOLOGIA").setAsInteger(1 | 4 | 8);
        d.ClientDataSetDATI.post();
    }
    f.resize(1200, 900);
    f.show();
    QTest::qWait(50);
    // Keeps only names that have a page, which lets the loop below use f.pagina(n) without a null
    // check.
    QStringList nomi;
    for (const QString &n : f.elementi().nomi())
        if (n.startsWith("cxTabSheet") && f.pagina(n))
            nomi << n;
    QFile elenco(cartella + "/elementi.txt");
    elenco.open(QIODevice::WriteOnly);
    // Declared after its file, the stream is destroyed first and flushes its text while the file
    // is still open.
    QTextStream e(&elenco);
    for (const QString &n : f.elementi().nomi()) {
        const ElementoLayout *x = f.elementi().trova(n);
        e << n << " [" << x->caption() << "] " << (x->widget() ? x->widget()->metaObject()->className() : "-") << "\n";
    }
    for (const QModelIndex &nodo : f.albero().tuttiINodi())
        if (f.albero().tipo(nodo) == NodoFabbricato)
            f.focalizzaNodo(nodo);
    for (const QString &n : nomi) {
        f.mostraPagina(n);
        // Lets pending layout and paint events run, so the grab shows the page just selected.
        QApplication::processEvents();
        QTest::qWait(20);
        f.grab().save(cartella + "/" + n + ".png");
        // Grabbing the inner widget captures the full content, including what is scrolled out of
        // view.
        if (auto *area = f.pagina(n)->findChild<QScrollArea *>())
            area->widget()->grab().save(cartella + "/" + n + "-intera.png");
        QFile file(cartella + "/" + n + ".txt");
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        dump(f.pagina(n), out, 0);
    }
}

} // namespace

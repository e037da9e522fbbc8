#include "documentodiprova.h"
#include "platform/core/valtorerror.h"
#include "store/allegatipratica.h"
#include "store/copiadatipratica.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void scrivi(const QString &cFile, const QByteArray &contenuto = "pdf")
{
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

// Every row of a window table, through a cursor of its own.
QList<qint64> ids(ClientDataSet &t)
{
    ClientDataSet c;
    c.cloneCursor(t);
    c.setIndexName(QString());
    c.cancelRange();
    c.setFiltered(false);
    QList<qint64> l;
    for (c.first(); !c.eof(); c.next())
        l << c.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    return l;
}

// The open document and the other one both hold two lots, three properties, two rows per property in every
// section and a report tree; the other one's first deed has a file, and a deed of a property outside its lots
// has one too.
class CopiaPratica : public ::testing::Test {
protected:
    void SetUp() override
    {
        aperta.riempi();
        altra.riempi();
        altra.modifica(DocTable::ATTI, [&](ClientDataSet &atti) {
            atti.first();
            nAttoCopiato = atti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            atti.append();
            atti.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(99);
            atti.post();
            nAttoEscluso = atti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        });
        scrivi(QDir(altra.cartella).filePath(ChiaveAllegato(QStringLiteral("$ATT$"), nAttoCopiato) + "atto.pdf"));
        scrivi(QDir(altra.cartella).filePath(ChiaveAllegato(QStringLiteral("$ATT$"), nAttoEscluso) + "altro.pdf"));
        scrivi(QDir(aperta.cartella).filePath(QStringLiteral("$ATT$001-mio.pdf")));
        d = &aperta.aperto();
        prima = fotografia();
    }

    struct Stato {
        QList<qint64> lotti, immobili, particelle, atti, soggetti, perizia;
        QStringList file;
        bool operator==(const Stato &) const = default;
    };
    Stato fotografia()
    {
        return {ids(d->ClientDataSetLOTTI), ids(d->ClientDataSetIMMOBILI), ids(d->ClientDataSetDATICATASTALI),
            ids(d->ClientDataSetATTI), ids(d->ClientDataSetSOGGETTI), ids(d->ClientDataSetPERIZIA),
            QDir(aperta.cartella).entryList(QDir::Files, QDir::Name)};
    }
    OpzioniCopiaPratica tutto(ModoCopiaPratica modo)
    {
        OpzioniCopiaPratica o;
        o.soggetti = o.immobili = modo;
        for (const QString &s : SezioniCopiaPratica())
            o.sezioni << s;
        return o;
    }

    TempFolder temp;
    DocumentoDiProva aperta {temp.filePath(QStringLiteral("aperta"))};
    DocumentoDiProva altra {temp.filePath(QStringLiteral("altra"))};
    DocumentoPratica *d = nullptr;
    qint64 nAttoCopiato = 0, nAttoEscluso = 0;
    Stato prima;
};

TEST_F(CopiaPratica, OverwriteReplacesTheRowsWithNewIdsAndRemapsEveryReferenceAndFile)
{
    int nPassi = 0;
    CopiaDatiPratica(*d, altra.cartella, tutto(ModoCopiaPratica::Sovrascrivi), [&] { ++nPassi; });
    EXPECT_EQ(nPassi, nPassiCopiaPratica);
    const Stato dopo = fotografia();
    EXPECT_EQ(dopo.lotti.size(), 2);
    EXPECT_EQ(dopo.immobili.size(), 3);
    // The property outside the other document's lots brings nothing.
    EXPECT_EQ(dopo.atti.size(), 3 * DocumentoDiProva::nRighePerImmobile);
    for (qint64 n : dopo.lotti)
        EXPECT_FALSE(prima.lotti.contains(n));
    ClientDataSet immobili;
    immobili.cloneCursor(d->ClientDataSetIMMOBILI);
    immobili.cancelRange();
    for (immobili.first(); !immobili.eof(); immobili.next())
        EXPECT_TRUE(dopo.lotti.contains(immobili.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt()));
    ClientDataSet atti;
    atti.cloneCursor(d->ClientDataSetATTI);
    atti.cancelRange();
    for (atti.first(); !atti.eof(); atti.next())
        EXPECT_TRUE(dopo.immobili.contains(atti.fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt()));
    // The report tree's parents name copied nodes, the hidden one's too.
    ClientDataSet perizia;
    perizia.cloneCursor(d->ClientDataSetPERIZIA);
    perizia.setFiltered(false);
    int nNodi = 0;
    for (perizia.first(); !perizia.eof(); perizia.next(), ++nNodi) {
        const qint64 nPadre = perizia.fieldByName(QStringLiteral("PADRE")).asLargeInt();
        EXPECT_TRUE(nPadre <= 0 || dopo.perizia.contains(nPadre)) << nPadre;
    }
    EXPECT_GT(nNodi, 0);
    // The first deed's copy is the first new deed; its file follows it, the other property's and ours go.
    const QString cAtteso = ChiaveAllegato(QStringLiteral("$ATT$"), dopo.atti.first()) + "atto.pdf";
    EXPECT_TRUE(dopo.file.contains(cAtteso)) << dopo.file.join(u' ').toStdString();
    EXPECT_EQ(dopo.file.filter(QStringLiteral("$ATT$")).size(), 1) << dopo.file.join(u' ').toStdString();
    EXPECT_TRUE(d->lPraticaModificata);
}

TEST_F(CopiaPratica, AddKeepsTheOpenDocumentsRowsAndFiles)
{
    CopiaDatiPratica(*d, altra.cartella, tutto(ModoCopiaPratica::Aggiungi));
    const Stato dopo = fotografia();
    EXPECT_EQ(dopo.lotti.size(), 4);
    EXPECT_EQ(dopo.immobili.size(), 6);
    EXPECT_EQ(dopo.soggetti.size(), prima.soggetti.size() * 2);
    EXPECT_EQ(dopo.atti.mid(0, prima.atti.size()), prima.atti);
    EXPECT_TRUE(dopo.file.contains(QStringLiteral("$ATT$001-mio.pdf")));
}

TEST_F(CopiaPratica, NothingChosenChangesNothing)
{
    OpzioniCopiaPratica o;
    o.dati = o.consulente = o.soggetti = o.testo = o.immobili = ModoCopiaPratica::NonCopiare;
    o.sezioni = {QStringLiteral("ATTI")};
    CopiaDatiPratica(*d, altra.cartella, o);
    EXPECT_EQ(fotografia(), prima);
}

// A missing table fails before anything changes; a section table that cannot be walked fails halfway, after
// the lots, properties, parcels and files before it were copied: everything is taken back.
TEST_F(CopiaPratica, AFailureBeforeOrHalfwayLeavesTheDocumentAsItWas)
{
    const QString cLotti = QDir(altra.cartella).filePath(QString::fromLatin1(layoutOf(DocTable::LOTTI).fileName));
    ASSERT_TRUE(QFile::rename(cLotti, cLotti + ".via"));
    EXPECT_THROW(CopiaDatiPratica(*d, altra.cartella, tutto(ModoCopiaPratica::Sovrascrivi)), ValtorError);
    EXPECT_EQ(fotografia(), prima);

    ASSERT_TRUE(QFile::rename(cLotti + ".via", cLotti));
    ClientDataSet senzaImmobile;
    senzaImmobile.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    senzaImmobile.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 50);
    senzaImmobile.createDataSet();
    senzaImmobile.append();
    senzaImmobile.post();
    senzaImmobile.saveToFile(
        QDir(altra.cartella).filePath(QString::fromLatin1(layoutOf(DocTable::SPESE).fileName)), PacketFormat::XmlUtf8);
    const QByteArray stabili = [&] {
        QFile f(d->percorsoFile(DocTable::STABILI));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_ANY_THROW(CopiaDatiPratica(*d, altra.cartella, tutto(ModoCopiaPratica::Sovrascrivi)));
    EXPECT_EQ(fotografia(), prima);
    QFile f(d->percorsoFile(DocTable::STABILI));
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), stabili);
    // The rows taken back are the window's own again: a new one gets the next id after them.
    ClientDataSet &lotti = d->ClientDataSetLOTTI;
    lotti.append();
    lotti.post();
    EXPECT_GT(lotti.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(), prima.lotti.last());
}

} // namespace

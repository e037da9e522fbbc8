/*
 * Exercises the lock that admits one holder per document file and the fingerprint that tells
 * whether a saved file has changed since. The lock tests work on real files in a temporary folder
 * and rely on scope: destroying a BloccoDocumento releases its lock, so the inner blocks mark how
 * long a lock or a simulated full disk lasts. The save test writes once normally and once on a
 * full disk, then compares both outcomes with the first fingerprint.
 */
#include "platform/core/valtorerror.h"
#include "store/filedocumento.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(BloccoDocumento, OneHolderAtATimeAndTheHolderNamed)
{
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("Rossi.RI3"), "documento");
    EXPECT_EQ(BloccoDocumento::NomeFileBlocco(file), cartella.filePath(QStringLiteral(".Rossi.RI3.lock")));
    {
        BloccoDocumento primo(file);
        ASSERT_EQ(primo.prendi(), BloccoDocumento::Esito::Preso);
        EXPECT_EQ(primo.prendi(), BloccoDocumento::Esito::Preso) << "taking it again is no conflict";
        EXPECT_FALSE(primo.titolare().has_value());

        // A second object in the same process is refused too, so the lock belongs to the object
        // and not to the process. The holder it reports is therefore this test's own process id.
        BloccoDocumento secondo(file);
        EXPECT_EQ(secondo.prendi(), BloccoDocumento::Esito::Occupato);
        const auto titolare = secondo.titolare();
        ASSERT_TRUE(titolare.has_value());
        EXPECT_EQ(titolare->nProcesso, QCoreApplication::applicationPid());
        EXPECT_FALSE(titolare->cUtente.isEmpty());
        EXPECT_LE(qAbs(titolare->dDal.secsTo(QDateTime::currentDateTime())), 60);
        EXPECT_TRUE(DescriviTitolare(*titolare).contains(
            QStringLiteral("(processo %1) dal ").arg(QCoreApplication::applicationPid())));
    }
    EXPECT_FALSE(QFileInfo::exists(BloccoDocumento::NomeFileBlocco(file))) << "released with its holder";

    // A holder that ended without releasing it leaves a stale lock, taken over.
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // _exit ends the child without running destructors, so the lock file stays behind.
        // Assertions made in the child would not reach the parent, hence the result travels as the
        // exit code.
        BloccoDocumento morto(file);
        ::_exit(morto.prendi() == BloccoDocumento::Esito::Preso ? 0 : 1);
    }
    // Waiting also reaps the child. Until then its process id would still exist as a zombie, and
    // the lock could pass for one with a living holder.
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    ASSERT_EQ(WEXITSTATUS(stato), 0);
    ASSERT_TRUE(QFileInfo::exists(BloccoDocumento::NomeFileBlocco(file)));
    BloccoDocumento erede(file);
    EXPECT_EQ(erede.prendi(), BloccoDocumento::Esito::Preso);
}

TEST(BloccoDocumento, ADiskThatTakesNoLockOpensUnlockedAndLeavesNothing)
{
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("Rossi.RI3"), "documento");
    {
        // The simulated disk lasts until the block closes, so the attempt made by dopo further
        // down runs on a working disk.
        SimulatedFullDisk pieno(0);
        BloccoDocumento blocco(file);
        EXPECT_EQ(blocco.prendi(), BloccoDocumento::Esito::NonPossibile);
    }
    EXPECT_FALSE(QFileInfo::exists(BloccoDocumento::NomeFileBlocco(file)));
    BloccoDocumento dopo(file);
    EXPECT_EQ(dopo.prendi(), BloccoDocumento::Esito::Preso);
}

// The fingerprint a save takes is the file it wrote, and a save on a full disk leaves the old one and its
// fingerprint good.
TEST(ImprontaFileDocumento, TheSavedFileIsTheOneKnownAndAFailedSaveChangesNothing)
{
    TempFolder cartella;
    const QString lavoro = cartella.filePath(QStringLiteral("lavoro"));
    QDir().mkpath(lavoro);
    QFile dati(QDir(lavoro).filePath(QStringLiteral("DATI.XML")));
    ASSERT_TRUE(dati.open(QIODevice::WriteOnly));
    QByteArray casuali(200000, Qt::Uninitialized);
    // The fixed seed makes each run write the same bytes, and 200000 / 4 = 50000 values fill the
    // buffer exactly. Random data hardly compresses, so the content stays large even if packed.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(casuali.data()), casuali.size() / 4);
    dati.write(casuali);
    dati.close();
    const QString file = cartella.filePath(QStringLiteral("Rossi.RI3"));
    ImprontaFileDocumento scritto;
    SalvaDocumento(lavoro, file, {}, &scritto);
    EXPECT_FALSE(FileDocumentoCambiato(file, scritto));
    EXPECT_EQ(scritto.digest.get(), ImprontaFileDocumento::di(file).digest.get());
    {
        SimulatedFullDisk pieno(1000);
        ImprontaFileDocumento fallito;
        EXPECT_THROW(SalvaDocumento(lavoro, file, {}, &fallito), ValtorError);
        // The failed save must leave the caller's fingerprint as constructed, describing no file.
        EXPECT_FALSE(fallito.lEsiste);
    }
    EXPECT_FALSE(FileDocumentoCambiato(file, scritto));
}

} // namespace

/*
 * Exercises the helpers that delete folders, list and match files, choose output names and open
 * files, against real files in temporary folders instead of a simulated disk. Behaviour with many
 * variants is table driven: a struct holds one row, a parameterized test builds the files that row
 * asks for, calls the helper and compares the outcome, and the row's name becomes the test's name.
 * Helpers that show a message or start a program are not handed the scripted prompter or the
 * recording opener, so those objects must be constructed before the call and stay alive through
 * it. Permissions, file locks and the application version are process or disk state, which the
 * tests set up and put back themselves.
 */
#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "platform/core/shellopener.h"
#include "platform/core/valtorerror.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Permission bits do not stop the superuser, so expectations that rest on a read-only file or
// folder hold only when this is false.
bool siamoRoot()
{
    return geteuid() == 0;
}

// A folder keeps its execute bit so that it can still be entered and its files reached by path.
// What it loses is write permission, and with it the creation, renaming and removal of its
// entries.
void rendiSolaLettura(const QString &percorso, bool cartella)
{
    QFile::setPermissions(percorso, cartella ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner);
}

// The execute bit is granted to plain files as well, because the same call has to make a folder
// enterable again.
void rendiScrivibile(const QString &percorso)
{
    QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Deleting folders

TEST(EliminaCartella, RemovesEverythingReadOnlyEntriesToo)
{
    TempFolder root;
    root.write(QStringLiteral("lavoro/IMMOBILI.XML"), "x");
    root.write(QStringLiteral("lavoro/sola lettura.pdf"), "x");
    root.write(QStringLiteral("lavoro/sotto/profonda/$DOC$001.JPG"), "x");
    root.write(QStringLiteral("lavoro/bloccata/dentro.txt"), "x");
    rendiSolaLettura(root.filePath(QStringLiteral("lavoro/sola lettura.pdf")), false);
    // This must come after dentro.txt is written, since nothing can be created in the folder
    // afterwards. It is also the harder case: on Linux, removing a file needs write permission on
    // its folder, not on the file, so the deletion has to unlock bloccata before emptying it.
    rendiSolaLettura(root.filePath(QStringLiteral("lavoro/bloccata")), true);

    EliminaCartella(root.filePath(QStringLiteral("lavoro")), root.path());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("lavoro"))));
    // The second argument is only the boundary of the deletion, so it has to survive when a folder
    // below it goes.
    EXPECT_TRUE(QFileInfo::exists(root.path()));
}

TEST(EliminaCartella, RemovesLinksWithoutFollowingThem)
{
    TempFolder root;
    TempFolder altrove;
    // write returns the full path of the new file, which the second link below uses as its target.
    const QString prezioso = altrove.write(QStringLiteral("dati/prezioso.txt"), "da non perdere");
    root.write(QStringLiteral("lavoro/a.txt"), "x");
    // The link to a folder is the dangerous one: a deletion that walked through it would empty
    // dati, which lies outside the root. Only the link itself may go.
    ASSERT_TRUE(
        QFile::link(altrove.filePath(QStringLiteral("dati")), root.filePath(QStringLiteral("lavoro/cartella"))));
    ASSERT_TRUE(QFile::link(prezioso, root.filePath(QStringLiteral("lavoro/file"))));

    EliminaCartella(root.filePath(QStringLiteral("lavoro")), root.path());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("lavoro"))));
    EXPECT_EQ(altrove.read(QStringLiteral("dati/prezioso.txt")), QByteArray("da non perdere"));
}

TEST(EliminaCartella, TheCallersOwnFolderAndAMissingFolder)
{
    TempFolder root;
    const QString creata = root.filePath(QStringLiteral("creata"));
    root.write(QStringLiteral("creata/x.txt"), "x");
    // With a path as second argument the folder may be the root itself. The overload that takes a
    // Configurazione refuses the same thing, as the next test shows.
    EliminaCartella(creata, creata);
    EXPECT_FALSE(QFileInfo::exists(creata));
    // A folder that is already gone counts as deleted, so callers need not test for it first.
    EXPECT_NO_THROW(EliminaCartella(root.filePath(QStringLiteral("mai esistita")), root.path()));
}

TEST(EliminaCartella, InsideTheConfiguredTemporaryFolder)
{
    TempFolder temp;
    Configurazione configurazione;
    // This overload takes its boundary from cTempPath, so the field must be set before the call.
    configurazione.cTempPath = temp.path();
    temp.write(QStringLiteral("00001/IMMOBILI.XML"), "x");
    EliminaCartella(temp.filePath(QStringLiteral("00001")), configurazione);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("00001"))));
    // The temporary folder is shared by the working folders below it, so only its subfolders may
    // be deleted: 00001 goes, while the folder itself raises an error and stays.
    EXPECT_THROW(EliminaCartella(temp.path(), configurazione), ValtorError);
    EXPECT_TRUE(QFileInfo::exists(temp.path()));
}

// The paths come from a function because the table is built before the test's temporary folders
// exist. The function returns the folder to delete first and its root second.
struct CasoRifiuto {
    const char *name;
    // Builds the folder to delete and its root inside the two temporary folders.
    std::function<std::pair<QString, QString>(const TempFolder &root, const TempFolder &altrove)> percorsi;
};
VALTOR_PRINT_CASE_NAME(CasoRifiuto)

class EliminaCartellaRifiuta : public ::testing::TestWithParam<CasoRifiuto> { };

// Every row runs against the same two witness files, one inside the root and one outside. Some
// rows name real folders of the machine, such as the home folder, so a refusal has to come before
// the first deletion, not halfway through.
TEST_P(EliminaCartellaRifiuta, WithAClearErrorAndNothingDeleted)
{
    TempFolder root;
    TempFolder altrove;
    root.write(QStringLiteral("dentro/a.txt"), "x");
    altrove.write(QStringLiteral("fuori/b.txt"), "y");
    // Only the aLinkToAFolder row uses this link, but it is made for all rows so that they share
    // one layout.
    ASSERT_TRUE(QFile::link(altrove.filePath(QStringLiteral("fuori")), root.filePath(QStringLiteral("collegamento"))));

    const auto [cartella, radice] = GetParam().percorsi(root, altrove);
    try {
        EliminaCartella(cartella, radice);
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "no error";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Eliminazione della cartella"))) << e.message().toStdString();
    }
    // Checked after the error, because a message alone would not show that nothing had been
    // removed first.
    EXPECT_EQ(root.read(QStringLiteral("dentro/a.txt")), QByteArray("x"));
    EXPECT_EQ(altrove.read(QStringLiteral("fuori/b.txt")), QByteArray("y"));
}

// The last argument turns the row's name into the test's name, so names must be unique within the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EliminaCartellaRifiuta,
    ::testing::Values(CasoRifiuto {"outsideTheRoot",
                          [](const TempFolder &r, const TempFolder &a) {
                              return std::pair(a.filePath(QStringLiteral("fuori")), r.path());
                          }},
        CasoRifiuto {"climbingOutWithDots",
            [](const TempFolder &r, const TempFolder &a) {
                // With the root at /tmp/A and the other folder at /tmp/B this gives
                // /tmp/A/dentro/../../B, which resolves to /tmp/B. The text starts with the root's
                // path, so a plain prefix comparison would accept it.
                return std::pair(
                    r.path() + QStringLiteral("/dentro/../../") + QFileInfo(a.path()).fileName(), r.path());
            }},
        CasoRifiuto {"theRootsParent",
            [](const TempFolder &r, const TempFolder &) {
                return std::pair(QFileInfo(r.path()).absolutePath(), r.path());
            }},
        CasoRifiuto {"aLinkToAFolder",
            [](const TempFolder &r, const TempFolder &) {
                // The link's own path lies inside the root while its target lies outside, so a
                // check on the path text alone is not enough.
                return std::pair(r.filePath(QStringLiteral("collegamento")), r.path());
            }},
        CasoRifiuto {
            "emptyPath", [](const TempFolder &r, const TempFolder &) { return std::pair(QString(), r.path()); }},
        CasoRifiuto {"emptyRoot",
            [](const TempFolder &r, const TempFolder &) {
                return std::pair(r.filePath(QStringLiteral("dentro")), QString());
            }},
        CasoRifiuto {"fileSystemRoot",
            [](const TempFolder &, const TempFolder &) { return std::pair(QStringLiteral("/"), QStringLiteral("/")); }},
        CasoRifiuto {"homeFolder",
            [](const TempFolder &, const TempFolder &) { return std::pair(QDir::homePath(), QDir::homePath()); }},
        CasoRifiuto {"rootIsAboveHome",
            [](const TempFolder &r, const TempFolder &) {
                // Here the folder does lie below the root. The refusal is due to the root, which
                // is too high to be a useful boundary.
                return std::pair(r.filePath(QStringLiteral("dentro")), QStringLiteral("/"));
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// Listing files

class CercaFileTest : public ::testing::Test {
protected:
    // Extensions differ in case on purpose, and the tree has two branches, one of them two levels
    // deep, so that case handling, recursion and order can all be told apart.
    void SetUp() override
    {
        for (const char *nome :
            {"A.PDF", "b.pdf", "c.txt", "sub/D.PDF", "sub/note.txt", "sub/deeper/e.Pdf", "altra/F.PDF"})
            m_cartella.write(QString::fromLatin1(nome), "x");
    }
    // Gives the full path, the form in which CercaFile returns its results.
    QString p(const char *relativo) const { return m_cartella.filePath(QString::fromLatin1(relativo)); }
    TempFolder m_cartella;
};

TEST_F(CercaFileTest, MaskWithoutRegardToCaseInTheFolderOnly)
{
    // The list starts with an entry to show that CercaFile appends to it and does not clear it.
    QStringList lista {QStringLiteral("già presente")};
    CercaFile(m_cartella.path(), QStringLiteral("*.PDF"), lista, false);
    // The order in which a folder yields its files is not fixed, so the list is sorted before it
    // is compared. The full paths start with a slash and therefore come before the entry that was
    // already there.
    lista.sort();
    EXPECT_EQ(lista, (QStringList {p("A.PDF"), p("b.pdf"), QStringLiteral("già presente")}));
}

TEST_F(CercaFileTest, RecursionListsAFoldersEntriesBeforeItsSubfolders)
{
    QStringList lista;
    CercaFile(m_cartella.path(), QStringLiteral("*.pdf"), lista, true);
    // The count must be right before positions are compared: a missing path would get index -1 and
    // pass as coming before everything else.
    ASSERT_EQ(lista.size(), 5) << lista.join(u'\n').toStdString();
    auto pos = [&](const char *r) { return lista.indexOf(p(r)); };
    // Only the folder's own files are required to come first. Which of sub and altra follows is
    // left open.
    for (const char *inCima : {"A.PDF", "b.pdf"}) {
        EXPECT_LT(pos(inCima), pos("sub/D.PDF"));
        EXPECT_LT(pos(inCima), pos("altra/F.PDF"));
    }
    // Depth first: a subfolder's own subfolders come right after its entries.
    EXPECT_EQ(pos("sub/deeper/e.Pdf"), pos("sub/D.PDF") + 1);
}

TEST_F(CercaFileTest, EveryKindOfEntryAndLinksNotEntered)
{
    // The link points back to the top folder, so a search that entered it would go round through
    // sub/giro/sub/giro and on.
    ASSERT_TRUE(QFile::link(m_cartella.path(), p("sub/giro")));
    QStringList lista;
    CercaFile(m_cartella.path(), QStringLiteral("*.*"), lista, true);
    EXPECT_TRUE(lista.contains(p("sub")));
    // With this mask the listing also reports folders and the dot entry, not just plain files.
    EXPECT_TRUE(lista.contains(p(".")));
    EXPECT_TRUE(lista.contains(p("sub/giro")));
    // The link's own path ends in giro without a slash, so this filter counts only entries reached
    // through the link.
    EXPECT_EQ(lista.filter(QStringLiteral("giro/")).size(), 0);
    EXPECT_TRUE(lista.contains(p("sub/deeper/e.Pdf")));
}

struct CasoMaschera {
    const char *name;
    const char *nome;
    const char *maschera;
    bool atteso;
};
VALTOR_PRINT_CASE_NAME(CasoMaschera)

class Maschera : public ::testing::TestWithParam<CasoMaschera> { };

TEST_P(Maschera, MatchesWithoutRegardToCase)
{
    // Names are read as UTF-8 because one row has an accented letter, whose case must be ignored
    // as well.
    EXPECT_EQ(CorrispondeMaschera(QString::fromUtf8(GetParam().nome), QString::fromUtf8(GetParam().maschera)),
        GetParam().atteso);
}

// A mask has to cover the whole name: schema does not match schema1.xml, nor does *.PDF match
// relazione.pdfx. A question mark takes exactly one character, so ?.txt fits c.txt but not .txt.
// The mask *.* also matches LEGGIMI, which has no dot, and the dollar signs in $SOG$001-* stand
// for themselves.
INSTANTIATE_TEST_SUITE_P(Table, Maschera,
    ::testing::Values(CasoMaschera {"extensionOtherCase", "relazione.pdf", "*.PDF", true},
        CasoMaschera {"otherExtension", "relazione.pdfx", "*.PDF", false},
        CasoMaschera {"exactName", "opzioni.cds", "OPZIONI.CDS", true},
        CasoMaschera {"allWithoutDot", "LEGGIMI", "*.*", true}, CasoMaschera {"questionMark", "c.txt", "?.TXT", true},
        CasoMaschera {"questionMarkNeedsOne", ".txt", "?.txt", false},
        CasoMaschera {"starInside", "$SOG$001-atto.pdf", "$SOG$001-*", true},
        CasoMaschera {"accentedCase", "CITTÀ.txt", "città.TXT", true},
        CasoMaschera {"prefixOnly", "schema1.xml", "schema", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Safe tests

TEST(CartelleSicure, ExistenceAndCreation)
{
    TempFolder root;
    const QString file = root.write(QStringLiteral("a.txt"), "x");
    EXPECT_TRUE(EsisteFileSicuro(file));
    EXPECT_FALSE(EsisteFileSicuro(root.path()));
    EXPECT_FALSE(EsisteFileSicuro(root.filePath(QStringLiteral("b.txt"))));
    EXPECT_TRUE(EsisteCartellaSicura(root.path()));
    EXPECT_FALSE(EsisteCartellaSicura(file));
    EXPECT_FALSE(EsisteCartellaSicura(QString()));

    const QString nuova = root.filePath(QStringLiteral("x/y/z"));
    EXPECT_TRUE(CreaCartellaSicura(nuova));
    EXPECT_TRUE(QFileInfo(nuova).isDir());
    // Asking again for a folder that already exists is a success, so callers can request it
    // without looking first.
    EXPECT_TRUE(CreaCartellaSicura(nuova));
    // A path that runs through a plain file cannot be created and gives false, whereas the empty
    // path below raises an error.
    EXPECT_FALSE(CreaCartellaSicura(file + QStringLiteral("/sotto")));
    try {
        CreaCartellaSicura(QString());
        FAIL() << "no error";
    } catch (const ValtorError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to create directory"));
    }
}

// Output names

// NonEliminabile: a folder of that name; InUso: a file another program holds locked.
enum class Voce { Nessuna, File, NonEliminabile, InUso };

// The three Voce fields say what already stands at Stima.pdf, Stima (1).pdf and Stima (2).pdf. The
// two flags go to NomeFileUscita unchanged.
struct CasoUscita {
    const char *name;
    Voce semplice;
    Voce primo;
    Voce secondo;
    bool sovrascrivi;
    bool chiedi;
    int risposta; // ModalResult::None for no box expected
    const char *risultato; // name without folder, or the cancel marker
    // Whether something named Stima.pdf, file or folder, exists after the call. In the table this
    // is true exactly when it existed before, since choosing a name neither creates nor deletes
    // anything.
    bool sempliceResta;
};
VALTOR_PRINT_CASE_NAME(CasoUscita)

// Locks held on files for the test's length.
struct Blocchi {
    std::vector<int> fd;
    // Closing the descriptor releases its lock. A copy of this struct would close the same
    // descriptors twice, so it is passed by reference.
    ~Blocchi()
    {
        for (int f : fd)
            ::close(f);
    }
};

// Voce::Nessuna creates nothing. The ASSERT macros need a void function and leave only this one,
// so the calling test goes on after a failure here.
void crea(const TempFolder &cartella, const QString &nome, Voce voce, Blocchi &blocchi)
{
    if (voce == Voce::File || voce == Voce::InUso)
        cartella.write(nome, "vecchio");
    if (voce == Voce::InUso) {
        // A flock lock belongs to the open file, not to the process, so this separate descriptor
        // conflicts with a later exclusive lock as another program's would. The shared lock still
        // allows other shared ones.
        const int fd = ::open(QFile::encodeName(cartella.filePath(nome)).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        blocchi.fd.push_back(fd);
    } else if (voce == Voce::NonEliminabile) // a non-empty folder of that name cannot be deleted as a file
        cartella.write(nome + QStringLiteral("/occupato"), "x");
}

class NomeUscita : public ::testing::TestWithParam<CasoUscita> { };

TEST_P(NomeUscita, FreeOrNumberedName)
{
    const CasoUscita &c = GetParam();
    TempFolder cartella;
    // Declared after the folder and so destroyed before it: the locks are released while the files
    // still exist.
    Blocchi blocchi;
    crea(cartella, QStringLiteral("Stima.pdf"), c.semplice, blocchi);
    crea(cartella, QStringLiteral("Stima (1).pdf"), c.primo, blocchi);
    crea(cartella, QStringLiteral("Stima (2).pdf"), c.secondo, blocchi);
    ScriptedPrompter prompter;
    // An answer is queued only when the row expects a question, and the message count further down
    // confirms that no other box appeared.
    if (c.risposta != ModalResult::None)
        prompter.answerMessage(c.risposta);

    const QString nome
        = NomeFileUscita(cartella.filePath(QStringLiteral("Stima")), QStringLiteral("pdf"), c.sovrascrivi, c.chiedi);
    const QString atteso = QString::fromUtf8(c.risultato);
    // The cancel marker comes back as it is, without a folder, so it must not be turned into a
    // path before the comparison.
    EXPECT_EQ(nome, atteso == cOperazioneAnnullata ? atteso : cartella.filePath(atteso));
    EXPECT_EQ(QFileInfo::exists(cartella.filePath(QStringLiteral("Stima.pdf"))), c.sempliceResta);
    EXPECT_EQ(prompter.messages().size(), c.risposta == ModalResult::None ? 0 : 1);
    // No old output is deleted: the writer replaces it once the new one is whole.
    for (const char *n : {"Stima.pdf", "Stima (1).pdf", "Stima (2).pdf"}) {
        // Skips names that do not exist or are folders, which have no old content to compare.
        if (QFileInfo(cartella.filePath(QString::fromUtf8(n))).isFile()) {
            EXPECT_EQ(cartella.read(QString::fromUtf8(n)), QByteArray("vecchio")) << n;
        }
    }
}

using enum Voce;
INSTANTIATE_TEST_SUITE_P(Table, NomeUscita,
    ::testing::Values(
        CasoUscita {"bothFlagsFreeName", Nessuna, Nessuna, Nessuna, true, true, ModalResult::None, "Stima.pdf", false},
        CasoUscita {
            "bothFlagsReplacesOldOutputLater", File, File, Nessuna, true, true, ModalResult::None, "Stima.pdf", true},
        CasoUscita {"bothFlagsFolderTakesFirstFreeOrReplaceable", NonEliminabile, NonEliminabile, Nessuna, true, true,
            ModalResult::None, "Stima (2).pdf", true},
        CasoUscita {"bothFlagsFolderReplacesNumbered", NonEliminabile, File, Nessuna, true, true, ModalResult::None,
            "Stima (1).pdf", true},
        CasoUscita {"overwriteInUseKeepsItsName", InUso, Nessuna, Nessuna, true, false, ModalResult::None,
            "Stima (1).pdf", true},
        CasoUscita {"overwriteInUseSkipsNumberedInUse", InUso, InUso, File, true, false, ModalResult::None,
            "Stima (2).pdf", true},
        CasoUscita {"askInUseNumbersWithoutAsking", InUso, Nessuna, Nessuna, false, true, ModalResult::None,
            "Stima (1).pdf", true},
        CasoUscita {
            "noFlagsKeepsEveryFile", File, File, Nessuna, false, false, ModalResult::None, "Stima (2).pdf", true},
        CasoUscita {"noFlagsFreeName", Nessuna, File, Nessuna, false, false, ModalResult::None, "Stima.pdf", false},
        CasoUscita {"askYesOverwritesLater", File, Nessuna, Nessuna, false, true, ModalResult::Yes, "Stima.pdf", true},
        CasoUscita {"askNoNumbers", File, Nessuna, Nessuna, false, true, ModalResult::No, "Stima (1).pdf", true},
        CasoUscita {"askCancel", File, Nessuna, Nessuna, false, true, ModalResult::Cancel, "OPERAZIONEANNULLATA", true},
        CasoUscita {"askNotNeeded", Nessuna, Nessuna, Nessuna, false, true, ModalResult::None, "Stima.pdf", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NomeUscita, QuestionNamesTheProposal)
{
    TempFolder cartella;
    cartella.write(QStringLiteral("Stima.pdf"), "vecchio");
    cartella.write(QStringLiteral("Stima (1).pdf"), "vecchio");
    ScriptedPrompter prompter;
    prompter.answerMessage(ModalResult::Cancel);
    // Both Stima.pdf and Stima (1).pdf exist, so the name offered in the question must be the next
    // free one, Stima (2).
    NomeFileUscita(cartella.filePath(QStringLiteral("Stima")), QStringLiteral("pdf"), false, true);
    ASSERT_EQ(prompter.messages().size(), 1);
    const MessageRequest &m = prompter.messages().first();
    EXPECT_EQ(m.text,
        QStringLiteral("Documento già esistente nel registro documenti. Sovrascrivere? (Premendo NO "
                       "verrà creato il documento \"Stima (2)\")."));
    EXPECT_EQ(m.buttons, (QList<MessageButton> {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}));
    EXPECT_EQ(m.defaultButton, MessageButton::Yes);
    EXPECT_EQ(cartella.read(QStringLiteral("Stima.pdf")), QByteArray("vecchio"));
}

TEST(NomeUscita, ReadOnlyFolderKeepsTheOldOutput)
{
    if (siamoRoot())
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder cartella;
    cartella.write(QStringLiteral("uscite/Stima.pdf"), "vecchio");
    const QString uscite = cartella.filePath(QStringLiteral("uscite"));
    // From here on the folder accepts no new, renamed or deleted entries, while its files can
    // still be read.
    rendiSolaLettura(uscite, true);
    const QString nome = NomeFileUscita(uscite + QStringLiteral("/Stima"), QStringLiteral("pdf"), true, true);
    // Write permission is restored before the checks so that the folder's content can be removed
    // afterwards, whatever they find.
    rendiScrivibile(uscite);
    // The old output is never deleted before the new one is written: its writer's rename reports the folder.
    EXPECT_EQ(nome, uscite + QStringLiteral("/Stima.pdf"));
    EXPECT_EQ(cartella.read(QStringLiteral("uscite/Stima.pdf")), QByteArray("vecchio"));
}

// Opening files

struct CasoApertura {
    const char *name;
    const char *file; // created unless it starts with "-"
    ProvenienzaFile provenienza;
    // The result the recording opener is set up to give, which matters only if the opener is
    // reached.
    bool riesce;
    // Whether the opener is called at all. A failed attempt counts too: noAssociatedProgram has
    // riesce false and aperto true.
    bool aperto;
    const char *errore; // empty when nothing is shown
};
VALTOR_PRINT_CASE_NAME(CasoApertura)

class Apertura : public ::testing::TestWithParam<CasoApertura> { };

TEST_P(Apertura, ThroughTheShellOrWithAnItalianError)
{
    const CasoApertura &c = GetParam();
    TempFolder cartella;
    QString file = QString::fromUtf8(c.file);
    // The dash is only a marker: -manca.pdf becomes the path of manca.pdf, and no file is created
    // there.
    if (file.startsWith(u'-'))
        file = cartella.filePath(file.mid(1));
    else
        file = cartella.write(file, "x");
    RecordingShellOpener opener(c.riesce);
    ScriptedPrompter prompter;

    ApriFileAssociato(file, c.provenienza);
    EXPECT_EQ(opener.opened.size(), c.aperto ? 1 : 0);
    const QString errore = QString::fromUtf8(c.errore);
    if (errore.isEmpty()) {
        EXPECT_TRUE(prompter.messages().isEmpty());
    } else {
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
        // A file no program opened is named where it is.
        const QString atteso = QStringLiteral("Impossibile avviare il file\r\n") + errore
            + (c.aperto ? QStringLiteral("\r\n\r\nIl file si trova in:\r\n") + QDir::toNativeSeparators(file)
                        : QString());
        // For dati.xyz the text is the fixed first line, the reason with .XYZ, and then the file's
        // location. A missing or refused file never reached the opener, so its message ends after
        // the reason.
        EXPECT_EQ(prompter.messages().first().text, atteso);
    }
}

using P = ProvenienzaFile;
// Files that came with a document are refused by their last extension, so apri.pdf.desktop counts
// as .DESKTOP, and a name without an extension is refused too. Those rows use an opener that would
// succeed, so only the refusal explains why nothing was opened. The program's own HTML output
// opens normally.
INSTANTIATE_TEST_SUITE_P(Table, Apertura,
    ::testing::Values(CasoApertura {"attachedPdf", "$SOG$001-atto.pdf", P::Documento, true, true, ""},
        CasoApertura {"attachedPictureUpperCase", "$DOC$001.JPG", P::Documento, true, true, ""},
        CasoApertura {"missingFile", "-manca.pdf", P::Documento, true, false, "File non trovato."},
        CasoApertura {"noAssociatedProgram", "dati.xyz", P::Programma, false, true,
            "Nessun programma associato a questo tipo di file (.XYZ)."},
        CasoApertura {
            "pdfReaderMissing", "relazione.pdf", P::Programma, false, true, "Nessun programma per aprire i file PDF."},
        CasoApertura {"attachedProgram", "$ALT$002-fattura.exe", P::Documento, true, false,
            "Per sicurezza i file di tipo .EXE contenuti nei documenti non vengono aperti: potrebbero "
            "avviare un programma."},
        CasoApertura {"attachedScript", "$ALT$002-leggimi.sh", P::Documento, true, false,
            "Per sicurezza i file di tipo .SH contenuti nei documenti non vengono aperti: potrebbero "
            "avviare un programma."},
        CasoApertura {"attachedDesktopEntry", "$ALT$002-apri.pdf.desktop", P::Documento, true, false,
            "Per sicurezza i file di tipo .DESKTOP contenuti nei documenti non vengono aperti: potrebbero "
            "avviare un programma."},
        CasoApertura {"attachedWithoutExtension", "$ALT$002-documento", P::Documento, true, false,
            "Per sicurezza i file di tipo senza estensione contenuti nei documenti non vengono aperti: "
            "potrebbero avviare un programma."},
        CasoApertura {"programsOwnOutput", "foglio.html", P::Programma, true, true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// When nothing opens an output, the user can open its folder or save a copy where they choose.
TEST(NessunProgramma, TheFolderOpensOrACopyIsSaved)
{
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("Scheda di valutazione.pdf"), "%PDF-1.4 contenuto");
    {
        // The inner block ends the first opener and prompter before the second pair is made, so
        // that recorded calls and queued answers do not mix.
        RecordingShellOpener opener(false);
        ScriptedPrompter prompter;
        prompter.answerMessage(ModalResult::Yes);
        ApriFileAssociato(file, ProvenienzaFile::Programma);
        // The opener fails for the folder as well as for the file, and a second message follows
        // the first.
        ASSERT_EQ(prompter.messages().size(), 2);
        // The buttons have their own captions but still return the standard results: Yes opens the
        // folder and No saves a copy.
        EXPECT_EQ(prompter.messages().first().captions,
            (QStringList {QStringLiteral("Apri la &cartella"), QStringLiteral("&Salva una copia ..."),
                QStringLiteral("&Chiudi")}));
        EXPECT_EQ(opener.opened, (QStringList {file, cartella.path()}));
    }
    RecordingShellOpener opener(false);
    ScriptedPrompter prompter;
    prompter.answerMessage(ModalResult::No);
    const QString copia = cartella.filePath(QStringLiteral("altrove/copia.pdf"));
    // The destination folder is made beforehand, so the test covers the copying only and not the
    // creation of folders.
    QDir().mkpath(QFileInfo(copia).absolutePath());
    prompter.answerText(copia);
    ApriFileAssociato(file, ProvenienzaFile::Programma);
    EXPECT_EQ(cartella.read(QStringLiteral("altrove/copia.pdf")), QByteArray("%PDF-1.4 contenuto"));
    // A copy that succeeds is not followed by another message.
    EXPECT_EQ(prompter.messages().size(), 1);
}

// The extension is passed with its dot and matched in any case. Types without a text of their own
// get the general one with the extension in capitals. No final full stop is included, unlike in
// the message ApriFileAssociato shows.
TEST(TestoErroreTipoFile, KnownReadersAndTheRest)
{
    EXPECT_EQ(TestoErroreTipoFile(QStringLiteral(".pdf")), QStringLiteral("Nessun programma per aprire i file PDF"));
    EXPECT_EQ(TestoErroreTipoFile(QStringLiteral(".Qel")), QStringLiteral("Penvar non installato correttamente"));
    EXPECT_EQ(TestoErroreTipoFile(QStringLiteral(".runo")), QStringLiteral("RU.N.O. II non installato correttamente"));
    EXPECT_EQ(TestoErroreTipoFile(QStringLiteral(".dwg")),
        QStringLiteral("Nessun programma associato a questo tipo di file (.DWG)"));
}

// Administrator test, version, processes

TEST(IsAmministratore, WritabilityOfTheMachineWideSettings)
{
    TempFolder cartella;
    const QString file = cartella.write(QStringLiteral("xdg/Brontel/vtrVezor.conf"), "[x]\n");
    EXPECT_TRUE(IsAmministratore(file));
    // Neither the file nor its folders exist yet. The answer is still yes, because they could be
    // created below a writable folder.
    EXPECT_TRUE(IsAmministratore(cartella.filePath(QStringLiteral("nuova/sotto/vtrVezor.conf"))));
    // Here the path runs through a plain file, so the settings could not be created there and the
    // answer is no.
    EXPECT_FALSE(IsAmministratore(file + QStringLiteral("/sotto/vtrVezor.conf")));
    EXPECT_FALSE(IsAmministratore(QString()));
    if (!siamoRoot()) {
        rendiSolaLettura(file, false);
        EXPECT_FALSE(IsAmministratore(file));
        rendiScrivibile(file);
    }
}

TEST(VersioneProgramma, FourDecimalNumbersWithoutLeadingZeros)
{
    // The version belongs to the whole process, so it is saved here and put back at the end. The
    // checks between are EXPECT, which continue after a failure and let the last line run.
    const QString prima = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.02.0.17"));
    EXPECT_EQ(VersioneProgramma(), QStringLiteral("3.2.0.17"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2"));
    EXPECT_EQ(VersioneProgramma(), QStringLiteral("3.2.0.0"));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(VersioneProgramma(), QString());
    QCoreApplication::setApplicationVersion(prima);
}

TEST(ProcessoAttivo, ByExecutableNameWithoutRegardToCase)
{
    // The test program itself is the one process certain to be running, so its own file name
    // serves as the positive case.
    const QString proprio = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(ProcessoAttivo(proprio.toUpper()));
    EXPECT_TRUE(ProcessoAttivo(proprio.toLower()));
    EXPECT_FALSE(ProcessoAttivo(QStringLiteral("SETPOINT.EXE")));
    // An empty name must match no process.
    EXPECT_FALSE(ProcessoAttivo(QString()));
}

} // namespace

/*
 * Carries section rows and subjects from one document to another through clipboard datasets.
 * Copying fills the clipboard and notes in each section row where its files lie; pasting appends
 * the rows to the target table and only then copies the files, because their new names contain the
 * id the new row received. Forgetting a working folder blanks its path in the clipboard, after
 * which a paste still brings the rows but none of their files. The copying loops run under two
 * guards, so the source table returns to its row.
 */
#include "store/appuntipratica.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "store/allegatipratica.h"
#include "store/creatabelle.h"
#include "store/documentopratica.h"
#include "store/righepratica.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString cIdUnico = QStringLiteral("IDUNICO");

// Brings a table back to the row it was on, on every exit path.
class RigaCorrenteGuard {
public:
    explicit RigaCorrenteGuard(ClientDataSet &tabella)
        : m_tabella(tabella)
        , m_riga(tabella.bookmark())
    {
    }
    ~RigaCorrenteGuard()
    {
        // A table closed in the meantime, or one whose bookmarked row is gone, is left where it
        // is.
        if (m_tabella.isActive() && m_tabella.bookmarkValid(m_riga))
            m_tabella.gotoBookmark(m_riga);
    }
    RigaCorrenteGuard(const RigaCorrenteGuard &) = delete;
    RigaCorrenteGuard &operator=(const RigaCorrenteGuard &) = delete;

private:
    ClientDataSet &m_tabella;
    Bookmark m_riga;
};

// Copies the attachment files of source row nDa (and its photograph in the photo section) from the folder
// the row came from into the working folder, renamed to row nA. A file that cannot be copied is skipped.
void copiaFileDellaRiga(
    const QString &cDa, const QString &cA, const QString &cCodice, qint64 nDa, qint64 nA, bool lFoto)
{
    // An empty source path is what DimenticaCartellaAppunti leaves behind, so the paste of such a
    // row ends here.
    if (cDa.isEmpty() || cA.isEmpty())
        return;
    const QString origine = PrefissoAllegati(cCodice, nDa);
    const QString destinazione = PrefissoAllegati(cCodice, nA);
    const QDir cartella(cA);
    for (const QString &percorso : FileDellaRiga(cDa, cCodice, nDa)) {
        const QFileInfo file(percorso);
        // A link could bring in a file from outside the document.
        if (file.isSymLink() || !file.isFile())
            continue;
        // The rest of the name is kept as it stands, marker included: from row 7 to row 12,
        // "$ATT$007-[AS]-pianta.pdf" has the rest "-[AS]-pianta.pdf" and becomes
        // "$ATT$012-[AS]-pianta.pdf".
        const QString resto = file.fileName().mid(origine.size());
        // The dash is required because the prefix "$ATT$123" also begins "$ATT$1234-pianta.pdf";
        // there the rest is "4-pianta.pdf" and the file is passed over.
        const bool lAllegato = resto.startsWith(QLatin1Char('-'));
        const bool lFotografia = lFoto && resto.compare(QLatin1String(".JPG"), Qt::CaseInsensitive) == 0;
        if (!lAllegato && !lFotografia)
            continue;
        const QString bersaglio = cartella.filePath(destinazione + resto);
        // The target must lie directly in cA, and a file already there is kept.
        if (QFileInfo(bersaglio).absolutePath() != QFileInfo(cA).absoluteFilePath() || QFileInfo::exists(bersaglio))
            continue;
        if (!QFile::copy(percorso, bersaglio))
            continue;
        // Only the execute bits are cleared; the other permissions of the copy stay.
        QFile::setPermissions(bersaglio,
            QFile::permissions(bersaglio)
                & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }
}

} // namespace

const QStringList &SezioniAppunti()
{
    // TabellaSezione accepts these names only, so a section left out here can be neither copied
    // nor pasted.
    static const QStringList sezioni {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"),
        QStringLiteral("ATTI"), QStringLiteral("CERTIFICAZIONI"), QStringLiteral("SERVITU"), QStringLiteral("ALTRO"),
        QStringLiteral("SOPRALLUOGHI"), QStringLiteral("DOCFOTO"), QStringLiteral("STATOPOSSESSO"),
        QStringLiteral("FORMALITA"), QStringLiteral("SPESE")};
    return sezioni;
}

ClientDataSet *TabellaSezione(DocumentoPratica &d, const QString &cSezione)
{
    if (!SezioniAppunti().contains(cSezione))
        return nullptr;
    const TableLayout *layout = findLayout(cSezione);
    return layout ? &d.tabella(layout->table) : nullptr;
}

void CopiaSezione(DocumentoPratica &d, ClientDataSet &appunti, const QString &cSezione, const QList<int> &aRighe)
{
    // Old rows, fields and indexes go before the new layout is defined, since the clipboard takes
    // its columns from the section. The section is looked up afterwards, so an unknown name still
    // discards the old content.
    if (appunti.isActive()) {
        appunti.emptyDataSet();
        appunti.close();
    }
    appunti.clearFields();
    appunti.clearIndexes();
    ClientDataSet *tabella = TabellaSezione(d, cSezione);
    if (!tabella)
        return;
    // The layout needs no null check: TabellaSezione returns a table only after finding it.
    defineFields(appunti, *findLayout(cSezione), TableLayout::Form::Clipboard);
    appunti.createDataSet();
    if (!tabella->isActive())
        return;
    DisableControlsGuard controlli(*tabella);
    // Declared after the controls guard and so destroyed before it: the row is restored while the
    // controls are still disabled.
    RigaCorrenteGuard posizione(*tabella);
    for (int riga : aRighe) {
        if (riga < 0 || riga >= tabella->recordCount())
            continue;
        // Positions count from 0 and record numbers from 1, so position 4 is record 5.
        tabella->setRecNo(riga + 1);
        const qint64 id = tabella->fieldByName(cIdUnico).asLargeInt();
        CopiaCampiRecord(*tabella, appunti, true, true);
        // The copied row is already posted; it is reopened to put the source id back and to add
        // its origin.
        appunti.edit();
        appunti.fieldByName(QStringLiteral("ARCHIVIOPATH")).setAsString(d.cArchivioPath);
        appunti.fieldByName(cIdUnico).setAsInteger(id);
        appunti.fieldByName(QStringLiteral("TIPOORIGINE")).setAsString(cSezione);
        appunti.post();
    }
}

QList<qint64> IncollaSezione(DocumentoPratica &d, ClientDataSet &appunti, const QString &cSezione, int nIdImmobile)
{
    QList<qint64> nuovi;
    if (!appunti.isActive())
        return nuovi;
    appunti.first();
    const Field *origine = appunti.findField(QStringLiteral("TIPOORIGINE"));
    ClientDataSet *tabella = TabellaSezione(d, cSezione);
    // The first row speaks for the whole clipboard, because CopiaSezione fills it from a single
    // section.
    if (appunti.isEmpty() || !origine || origine->asString() != cSezione || !tabella) {
        MessaggioInformazione(QStringLiteral("Attenzione si sta tentando di copiare nella sezione sbagliata"));
        return nuovi;
    }
    const QString codice = CodiceAllegatiTabella(cSezione);
    const bool lFoto = cSezione == QLatin1String("DOCFOTO");
    for (; !appunti.eof(); appunti.next()) {
        // The new row is left open here, so that IDIMMOBILE is set before its first post.
        CopiaCampiRecord(appunti, *tabella, true, false);
        tabella->fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        tabella->post();
        // The id is read once the row is posted, then serves as ORDINE and in the file names: a
        // row with id 31 gets ORDINE 31.
        const qint64 id = tabella->fieldByName(cIdUnico).asLargeInt();
        tabella->edit();
        tabella->fieldByName(QStringLiteral("ORDINE")).setAsInteger(id);
        tabella->post();
        nuovi << id;
        if (!codice.isEmpty())
            copiaFileDellaRiga(appunti.fieldByName(QStringLiteral("ARCHIVIOPATH")).asString(), d.cArchivioPath, codice,
                appunti.fieldByName(cIdUnico).asLargeInt(), id, lFoto);
    }
    return nuovi;
}

void DimenticaCartellaAppunti(ClientDataSet &appunti, const QString &cArchivioPath)
{
    if (cArchivioPath.isEmpty() || !appunti.isActive() || !appunti.findField(QStringLiteral("ARCHIVIOPATH")))
        return;
    ClientDataSet righe;
    // A second cursor on the same rows does the walking, so the clipboard keeps its own position.
    righe.cloneCursor(appunti);
    for (righe.first(); !righe.eof(); righe.next()) {
        Field &cartella = righe.fieldByName(QStringLiteral("ARCHIVIOPATH"));
        if (cartella.asString() != cArchivioPath)
            continue;
        righe.edit();
        cartella.clear();
        righe.post();
    }
}

bool CopiaSoggetti(ClientDataSet &soggetti, ClientDataSet &copia, const QList<int> &aRighe)
{
    // Checked before the clipboard is emptied, so a refused copy leaves the earlier content
    // available for pasting.
    if (!soggetti.isActive() || soggetti.isEmpty())
        return false;
    if (copia.isActive())
        copia.emptyDataSet();
    else
        CreaTabellaSoggetti(&copia, QString());
    DisableControlsGuard controlli(soggetti);
    RigaCorrenteGuard posizione(soggetti);
    for (int riga : aRighe) {
        if (riga < 0 || riga >= soggetti.recordCount())
            continue;
        soggetti.setRecNo(riga + 1);
        CopiaCampiRecord(soggetti, copia, true, true);
    }
    return true;
}

int IncollaSoggetti(ClientDataSet &copia, ClientDataSet &soggetti)
{
    if (!copia.isActive())
        return 0;
    int n = 0;
    for (copia.first(); !copia.eof(); copia.next()) {
        CopiaCampiRecord(copia, soggetti, true, true);
        ++n;
    }
    return n;
}

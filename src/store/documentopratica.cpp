/*
 * Keeps a saved document open as one dataset per table, loaded from the files in cArchivioPath and
 * written back there. ApriTutto updates the files, then loads, binds and prepares each table still
 * closed; SalvaTutto posts pending edits and skips the tables whose rows and file are unchanged
 * since its own last write. Unsaved work shows through a flag, or through table stamps and folder
 * files that differ from the imprint SegnaNonModificata takes. Window and text handlers must be
 * set before loading, because binding reads them then. CongelaTutto and ScongelaTutto work in
 * nested pairs, and only the outermost pair acts.
 */
#include "documentopratica.h"

#include "aggiornapratica.h"
#include "common/dataset_routines.h"
#include "common/testicampo.h"
#include "gestoripratica.h"
#include "tabellelette.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <exception>
#include <sys/stat.h>

namespace {

// Keeps PERIZIA rows from TIPONODO 0 upwards in view and hides those at -1 or below.
const QString cFiltroPerizia = QStringLiteral("TIPONODO>-1");
// Index that caricaFileTabella activates after a load; a layout with a primary index must list it
// under this very name.
const QString cPrimaryIndex = QStringLiteral("PrimaryIndex");
// Bit of DATI.METODOLOGIA that selects the free valuation.
constexpr int nMetodoStimaLibera = 16;

IndexOptions opzioni(const IndexLayout &index)
{
    IndexOptions options;
    if (index.primary)
        options |= IndexOption::Primary;
    if (index.unique)
        options |= IndexOption::Unique;
    return options;
}

// Attaches a handler and returns the action that detaches it again. The event is held by
// reference, so the action must run while its dataset exists.
template <typename... Args> std::function<void()> collega(Event<Args...> &event, typename Event<Args...>::Handler h)
{
    const auto id = event.attach(std::move(h));
    return [&event, id] { event.detach(id); };
}

// Undoes a field's binding while the dataset still holds that very field object: a load of another layout
// replaces the fields, and their handlers go with them.
std::function<void()> sulCampo(ClientDataSet &dataSet, Field &campo, std::function<void(Field &)> scollega)
{
    // The stored address is only compared until findField returns the same one; using it earlier
    // could touch a field that a reload has already destroyed.
    return [&dataSet, nome = campo.name(), originale = &campo, scollega = std::move(scollega)] {
        if (dataSet.findField(nome) == originale)
            scollega(*originale);
    };
}

DataSetError erroreFile(const QString &cFile, const DataSetError &e)
{
    return DataSetError(QStringLiteral("Il file \"%1\" non si può aprire. %2").arg(cFile, e.message()));
}

} // namespace

// m_testi is indexed by the TestoCampo value, so this list has to follow the order of that enum.
// m_scollega and m_scritte are indexed by the DocTable value and have one slot per document
// layout, so each value used must be lower than the number of layouts.
DocumentoPratica::DocumentoPratica(const AmbientePratica &ambiente)
    : m_ambiente(ambiente)
    , m_testi {TestoCampoNumero, TestoCampoNumeroZero, TestoCampoImporto, TestoCampoPercentuale,
          TestoCampoPercentualeNonZero, TestoCampoMemo, TestoCampoDocumento}
    , m_scollega(allDocumentLayouts().size())
    , m_scritte(allDocumentLayouts().size())
{
}

DocumentoPratica::~DocumentoPratica() = default;

// The new handler reaches the fields the next time their table is bound; fields already bound keep
// the old one. An empty handler makes collegaTesti skip this text and gestoriAssenti list it.
void DocumentoPratica::setGestoreTesto(TestoCampo testo, Field::GetTextHandler gestore)
{
    m_testi[size_t(testo)] = std::move(gestore);
}

// The pointer is kept as it is and the field rules are copied at this moment. Tables already bound
// go on calling the earlier window from their scroll handlers until they are unbound, so set the
// window before loading and keep it alive as long as tables are bound to it.
void DocumentoPratica::setGestoriFinestra(GestoriFinestra *finestra)
{
    m_finestra = finestra;
    m_legamiCampi = finestra ? finestra->legamiCampi() : std::vector<LegameCampo>();
}

// Names the handlers not set yet: the scroll handler when there is no window, then each empty text
// slot. A name shared by several texts appears once.
QStringList DocumentoPratica::gestoriAssenti() const
{
    QStringList assenti;
    auto aggiungi = [&assenti](const QString &nome) {
        if (!assenti.contains(nome))
            assenti << nome;
    };
    if (!m_finestra)
        aggiungi(QStringLiteral("TPraticaForm.ClientDataSetAfterScroll"));
    for (int i = 0; i < numeroTestiCampo; ++i) {
        if (!m_testi[size_t(i)])
            aggiungi(QString::fromLatin1(nomeTestoCampo(TestoCampo(i))));
    }
    return assenti;
}

// The one place that joins a table value to its dataset. Loading, saving, stamps and tableOf all
// pass through it, so a new DocTable value needs a case here or they throw.
ClientDataSet &DocumentoPratica::tabella(DocTable tabella)
{
    switch (tabella) {
    case DocTable::DATI:
        return ClientDataSetDATI;
    case DocTable::LOTTI:
        return ClientDataSetLOTTI;
    case DocTable::PROFESSIONISTA:
        return ClientDataSetPROFESSIONISTA;
    case DocTable::IMPOSTAZIONISTAMPA:
        return ClientDataSetIMPOSTAZIONISTAMPA;
    case DocTable::IMMOBILI:
        return ClientDataSetIMMOBILI;
    case DocTable::DATICATASTALI:
        return ClientDataSetDATICATASTALI;
    case DocTable::SOGGETTI:
        return ClientDataSetSOGGETTI;
    case DocTable::STABILI:
        return ClientDataSetSTABILI;
    case DocTable::IPOCATASTALE:
        return ClientDataSetIPOCATASTALE;
    case DocTable::URBANISTICA:
        return ClientDataSetURBANISTICA;
    case DocTable::ATTI:
        return ClientDataSetATTI;
    case DocTable::CERTIFICAZIONI:
        return ClientDataSetCERTIFICAZIONI;
    case DocTable::ALTRO:
        return ClientDataSetALTRO;
    case DocTable::SERVITU:
        return ClientDataSetSERVITU;
    case DocTable::SOPRALLUOGHI:
        return ClientDataSetSOPRALLUOGHI;
    case DocTable::DOCFOTO:
        return ClientDataSetDOCFOTO;
    case DocTable::VINCOLI:
        return ClientDataSetVINCOLI;
    case DocTable::STATOPOSSESSO:
        return ClientDataSetSTATOPOSSESSO;
    case DocTable::FORMALITA:
        return ClientDataSetFORMALITA;
    case DocTable::GIUDIZICONFORMITA:
        return ClientDataSetGIUDIZI;
    case DocTable::ONERIREGOLARIZZAZIONE:
        return ClientDataSetONERIREGOLARIZZAZIONE;
    case DocTable::SPESE:
        return ClientDataSetSPESE;
    case DocTable::SUPERFICI:
        return ClientDataSetSUPERFICI;
    case DocTable::COEFFICIENTI:
        return ClientDataSetCOEFFICIENTI;
    case DocTable::VALORIMEDI:
        return ClientDataSetVALORIMEDI;
    case DocTable::AGGIUSTAMENTISAGGI:
        return ClientDataSetAGGIUSTAMENTISAGGI;
    case DocTable::SPESESAGGI:
        return ClientDataSetSPESESAGGI;
    case DocTable::ADEGUAMENTI:
        return ClientDataSetADEGUAMENTI;
    case DocTable::MIGLIORAMENTI:
        return ClientDataSetMIGLIORAMENTI;
    case DocTable::COSTAPPROACH:
        return ClientDataSetCOSTAPPROACH;
    case DocTable::SALELENCO:
        return ClientDataSetSALELENCO;
    case DocTable::SALVOCI:
        return ClientDataSetSALVOCI;
    case DocTable::MCA:
        return ClientDataSetMCA;
    case DocTable::PERIZIA:
        return ClientDataSetPERIZIA;
    case DocTable::VALORICARATTERISTICHE:
        return ClientDataSetVALORICARATTERISTICHE;
    case DocTable::ALLEGATI:
        return ClientDataSetALLEGATI;
    }
    throw ValtorError(QStringLiteral("Tabella del documento sconosciuta."));
}

// Recognises a dataset by its address, so a clone or a scratch copy gives nullptr. The const_cast
// serves to reach tabella, and only the address is used.
const DocTable *DocumentoPratica::tableOf(const ClientDataSet &dataSet) const
{
    for (const TableLayout &layout : allDocumentLayouts()) {
        if (&const_cast<DocumentoPratica *>(this)->tabella(layout.table) == &dataSet)
            return &layout.table;
    }
    return nullptr;
}

QList<ClientDataSet *> DocumentoPratica::tabelleFinestra()
{
    QList<ClientDataSet *> result;
    for (const TableLayout *layout : windowLayouts())
        result << &tabella(layout->table);
    return result;
}

QString DocumentoPratica::percorsoFile(DocTable tabella) const
{
    return QDir(cArchivioPath).filePath(QString::fromLatin1(layoutOf(tabella).fileName));
}

// ---------------------------------------------------------------- loading

void DocumentoPratica::ApriTutto()
{
    // The steps' reads of the files are the load's too.
    TabelleLette lette;
    AmbienteAggiornamento aggiornamento {m_ambiente.configurazione, m_ambiente.ClientDataSetVALORICARATTERISTICHESYS,
        m_ambiente.righeCostApproach, &lette};
    // Works on the folder's files, so it has to come before the loop that loads them.
    AggiornaPratica(cArchivioPath, aggiornamento);

    for (const TableLayout *layout : windowLayouts()) {
        ClientDataSet &dataSet = tabella(layout->table);
        // Tables already open are left alone, so a further call after a failure takes up just
        // those still closed.
        if (!dataSet.isActive()) {
            caricaTabella(*layout, dataSet, &lette);
            try {
                collegaTabella(layout->table, dataSet);
            } catch (const DataSetError &e) {
                // A file without a field the bindings name: the table is left closed, as one that did not load.
                scollegaTabella(layout->table);
                dataSet.close();
                throw erroreFile(percorsoFile(layout->table), e);
            }
            // Stands outside the try, so an error raised by a window rule is not reported as a
            // file that cannot be opened.
            passiDopoCaricamento(layout->table, dataSet);
        }
        // Applied on each call, also when PERIZIA was open already. The GIURATA rule runs here
        // with PERIZIA open and filtered, apart from the run that follows the load of DATI; if
        // such a rule is bound, DATI must be open by now, since the rule is handed its field.
        if (layout->table == DocTable::PERIZIA) {
            ClientDataSetPERIZIA.setFilter(cFiltroPerizia);
            ClientDataSetPERIZIA.setFiltered(true);
            eseguiRegola(DocTable::DATI, "GIURATA");
        }
    }
}

// Old bindings go first, so the load does not fire the handlers of the previous one and the next
// collegaTabella does not attach them twice.
void DocumentoPratica::caricaTabella(const TableLayout &layout, ClientDataSet &dataSet, TabelleLette *lette)
{
    scollegaTabella(layout.table);
    caricaFileTabella(layout, percorsoFile(layout.table), dataSet, lette);
}

// Loads any dataset from any path and binds nothing, which lets ModificaTabellaLaterale use it for
// a scratch copy.
void DocumentoPratica::caricaFileTabella(
    const TableLayout &layout, const QString &cFile, ClientDataSet &dataSet, TabelleLette *lette)
{
    // Clears the indexes of an earlier load, so the names added below do not meet themselves
    // again.
    if (!layout.indexes.empty())
        dataSet.clearIndexes();
    if (lette)
        lette->apri(cFile, dataSet);
    else
        dataSet.loadFromFile(cFile);
    try {
        // The indexes name fields that come from the file, so they can only be added after the
        // load. A file lacking one of those fields ends in the catch, which closes the dataset
        // rather than leave it open without its indexes.
        for (const IndexLayout &index : layout.indexes)
            dataSet.addIndex(QString::fromLatin1(index.name), QString::fromLatin1(index.fields), opzioni(index));
        if (layout.primaryIndex())
            dataSet.setIndexName(cPrimaryIndex);
        dataSet.setLogChanges(false);
    } catch (const DataSetError &e) {
        dataSet.close();
        throw erroreFile(cFile, e);
    }
}

// Each binding stores its undo action as soon as it is made. If a later field is missing and
// fieldByName throws, scollegaTabella therefore undoes exactly the bindings made up to then.
void DocumentoPratica::collegaTabella(DocTable tabella, ClientDataSet &dataSet)
{
    auto &scollega = m_scollega[size_t(tabella)];
    const LegameTabella &eventi = legameTabella(tabella);
    if (eventi.lAfterPost)
        scollega.push_back(collega(dataSet.afterPost(), [this](ClientDataSet &d) { dopoScrittura(d); }));
    if (eventi.lAfterDelete)
        scollega.push_back(collega(dataSet.afterDelete(), [this](ClientDataSet &d) { dopoScrittura(d); }));
    // The handler copies the window pointer, so a later setGestoriFinestra does not change where
    // this table's scrolls go.
    if (eventi.lAfterScroll && m_finestra) {
        scollega.push_back(
            collega(dataSet.afterScroll(), [f = m_finestra](ClientDataSet &d) { f->ClientDataSetAfterScroll(d); }));
    }

    for (const LegameCampo &legame : m_legamiCampi) {
        if (legame.tabella != tabella)
            continue;
        // One rule may cover several fields: with "A;B" the same handler is attached to A and to
        // B, each with its own id and its own undo action.
        for (const QString &cCampo : QString::fromLatin1(legame.campi).split(';')) {
            Field &campo = dataSet.fieldByName(cCampo); // a missing field is the engine's error
            const auto id = campo.onChange().attach([chiama = legame.chiama](Field &c) { chiama(c); });
            scollega.push_back(sulCampo(dataSet, campo, [id](Field &c) { c.onChange().detach(id); }));
        }
    }

    collegaTesti(tabella, dataSet);
}

void DocumentoPratica::collegaTesti(DocTable tabella, ClientDataSet &dataSet)
{
    auto &scollega = m_scollega[size_t(tabella)];
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field &campo = dataSet.field(i);
        const std::optional<TestoCampo> testo = testoCampo(tabella, campo.name(), campo.dataType());
        if (!testo || !m_testi[size_t(*testo)])
            continue;
        campo.setOnGetText(m_testi[size_t(*testo)]);
        // A field has a single text handler, not a list of them, so undoing means clearing it.
        scollega.push_back(sulCampo(dataSet, campo, [](Field &c) { c.setOnGetText({}); }));
    }
}

void DocumentoPratica::scollegaTabella(DocTable tabella)
{
    auto &scollega = m_scollega[size_t(tabella)];
    for (const auto &s : scollega)
        s();
    scollega.clear();
}

// Runs the change rule of a field as if the field had just changed, without writing to it. Only
// the first matching rule is called; with no match, as when no window is set, nothing happens.
// When a rule matches, the table must be open, because its field is looked up.
void DocumentoPratica::eseguiRegola(DocTable tabella, const char *cCampo)
{
    const QLatin1String nome(cCampo);
    for (const LegameCampo &legame : m_legamiCampi) {
        // The list is split so that whole names are compared; a plain text search would also
        // accept a longer name that contains this one.
        if (legame.tabella == tabella && QString::fromLatin1(legame.campi).split(u';').contains(nome)) {
            legame.chiama(this->tabella(tabella).fieldByName(nome));
            return;
        }
    }
}

void DocumentoPratica::passiDopoCaricamento(DocTable tabella, ClientDataSet &dataSet)
{
    GestoriFinestra *f = m_finestra;
    switch (tabella) {
    case DocTable::DATI:
        eseguiRegola(tabella, "GIURATA");
        break;
    case DocTable::IMPOSTAZIONISTAMPA:
        eseguiRegola(tabella, "STAMPAIDALLEGATO");
        break;
    case DocTable::IMMOBILI:
        // Moving to the first row comes before the rules, so that they work on the first property.
        dataSet.first();
        eseguiRegola(tabella, "QUOTEUNIVOCHE");
        eseguiRegola(tabella, "ATTESTAZIONEURBANISTICA");
        eseguiRegola(tabella, "ATTESTAZIONECATASTALE");
        break;
    case DocTable::SUPERFICI:
        dataSet.first();
        // Until the tree focuses a property, the surfaces show the first property's rows.
        if ((!f || !f->AlberoConNodoFocalizzato()) && ClientDataSetIMMOBILI.isActive()
            && !ClientDataSetIMMOBILI.isEmpty()) {
            const QVariant id = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).value();
            // Equal bounds keep only the rows whose leading index field equals the id: for a
            // property with id 7 the range runs from 7 to 7. This relies on the active index of
            // SUPERFICI beginning with the property's id, and on IMMOBILI being loaded earlier;
            // otherwise no range is set.
            dataSet.setRange({id}, {id});
        }
        break;
    case DocTable::MCA:
    case DocTable::DATICATASTALI:
    case DocTable::COEFFICIENTI:
    case DocTable::PROFESSIONISTA:
    case DocTable::VALORICARATTERISTICHE:
        dataSet.first();
        break;
    default:
        break;
    }
    aggiornaGruppoDettaglio(tabella, dataSet);
}

// Tells the window whether the table has rows, for the tables that have a detail group. It runs
// after loads, posts and deletes, so the group follows the first row added and the last one
// removed.
void DocumentoPratica::aggiornaGruppoDettaglio(DocTable tabella, ClientDataSet &dataSet)
{
    if (m_finestra && haGruppoDettaglio(tabella))
        m_finestra->ImpostaGruppoDettaglio(tabella, !dataSet.isEmpty());
}

// Marks the document as modified unconditionally, whereas dopoScrittura leaves the question to the
// stamps once an imprint exists.
void DocumentoPratica::ClientDataSetAfterPost(ClientDataSet &dataSet)
{
    lPraticaModificata = true;
    if (const DocTable *t = tableOf(dataSet))
        aggiornaGruppoDettaglio(*t, dataSet);
}

void DocumentoPratica::dopoScrittura(ClientDataSet &dataSet)
{
    // Against the saved state the tables' stamps tell what changed, and a post that leaves every value as it
    // was is none; without one every post counts.
    if (!m_lImpronta)
        lPraticaModificata = true;
    if (const DocTable *t = tableOf(dataSet))
        aggiornaGruppoDettaglio(*t, dataSet);
}

// ---------------------------------------------------------------- unsaved work

namespace {

// Files up to this size are compared by content when their times differ.
constexpr qint64 nDigestMassimo = 256 * 1024;

// Gives an empty array when the file cannot be opened. An empty file still has a 20-byte SHA-1, so
// the two cases stay apart.
QByteArray digestFile(const QString &cFile)
{
    QFile f(cFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

} // namespace

// Returns nothing when the file is missing or cannot be examined, so callers must allow for both.
std::optional<DocumentoPratica::ImprontaFile> DocumentoPratica::statoFile(const QString &cFile)
{
    struct stat st;
    if (::stat(QFile::encodeName(cFile).constData(), &st) != 0)
        return std::nullopt;
    ImprontaFile f;
    f.nDimensione = qint64(st.st_size);
    // Seconds and nanoseconds become one number, which tells apart two writes within the same
    // second. The cast precedes the product to keep it in 64 bits: 1,700,000,000 seconds give
    // 1.7e18, below the limit of about 9.2e18.
    f.nModifica = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The status time moves even when a program sets the modification time back, and the inode
    // changes when another file is renamed over this one.
    f.nStato = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    f.nInode = quint64(st.st_ino);
    return f;
}

// Describes the folder's plain files by name. The map keeps the names sorted, which
// cartellaModificata needs to compare two imprints side by side. Digests cost a full read, so only
// the imprint to be kept asks for them.
std::map<QString, DocumentoPratica::ImprontaFile> DocumentoPratica::improntaCartella(bool lDigest) const
{
    std::map<QString, ImprontaFile> impronta;
    if (cArchivioPath.isEmpty())
        return impronta;
    // The files a save packs, less the tables that the save writes from memory (their rows are compared).
    QSet<QString> tabelleScritte;
    // Both sides are put in upper case, so a table file spelled in another case is still left out.
    for (DocTable t : ordineSalvataggio())
        tabelleScritte.insert(QString::fromLatin1(layoutOf(t).fileName).toUpper());
    const QDir cartella(cArchivioPath);
    for (const QString &cNome : cartella.entryList(QDir::Files | QDir::NoSymLinks)) {
        if (tabelleScritte.contains(cNome.toUpper()) || m_usciteStampa.contains(cNome))
            continue;
        std::optional<ImprontaFile> stato = statoFile(cartella.filePath(cNome));
        // A file can vanish between the listing and this call; it is then treated as absent.
        if (!stato)
            continue;
        ImprontaFile &f = *stato;
        // The limit is included: a file of 262144 bytes gets a digest, one of 262145 does not.
        if (lDigest && f.nDimensione <= nDigestMassimo)
            f.digest = digestFile(cartella.filePath(cNome));
        impronta.emplace(cNome, std::move(*stato));
    }
    return impronta;
}

// Compares the folder with the saved imprint, going from cheap tests to costly ones: number of
// files, then names and sizes, then times, and the content last.
bool DocumentoPratica::cartellaModificata() const
{
    const auto ora = improntaCartella(false);
    if (ora.size() != m_cartellaSalvata.size())
        return true;
    // Only the end of the first map is tested; the equal sizes checked above keep b from running
    // past its own end.
    for (auto a = ora.begin(), b = m_cartellaSalvata.begin(); a != ora.end(); ++a, ++b) {
        if (a->first != b->first || a->second.nDimensione != b->second.nDimensione)
            return true;
        if (a->second.stessaScrittura(b->second))
            continue;
        // Here the size is the same but the write is not. A small file rewritten with the same
        // bytes has an equal digest and counts as unchanged; a file over the digest limit has none
        // stored and counts as changed.
        if (b->second.digest.isEmpty() || digestFile(QDir(cArchivioPath).filePath(a->first)) != b->second.digest)
            return true;
    }
    return false;
}

// The tests run from the cheapest to the one that reads the disk, and the first difference found
// ends the search.
bool DocumentoPratica::PraticaModificata() const
{
    if (lPraticaModificata)
        return true;
    if (m_finestra && m_finestra->StimaLiberaModificata())
        return true;
    // Without an imprint there is nothing to compare with, and the flag, which each bound post or
    // delete sets in that state, has already answered.
    if (!m_lImpronta)
        return false;
    auto *self = const_cast<DocumentoPratica *>(this);
    for (const auto &[t, impronta] : m_tabelleSalvate) {
        if (self->tabella(t).changeStamp() != impronta)
            return true;
    }
    return cartellaModificata();
}

// Whatever the tables and the folder hold at this moment becomes the saved state, so call it only
// when the two agree, as after a complete load or save.
void DocumentoPratica::SegnaNonModificata()
{
    lPraticaModificata = false;
    PrendiImpronta();
}

void DocumentoPratica::RegistraUscitaStampa(const QString &cFile)
{
    const QFileInfo uscita(cFile);
    // Outputs outside the document folder, its subfolders included, are ignored, because
    // improntaCartella looks at the files directly in that folder.
    if (cArchivioPath.isEmpty() || uscita.absoluteDir() != QDir(cArchivioPath))
        return;
    // improntaCartella skips the names kept here. The saved imprint must lose the name as well, or
    // the two maps would differ in size and the document would seem modified.
    m_usciteStampa.insert(uscita.fileName());
    // An output written over a file of the saved folder counts no more than a new one.
    m_cartellaSalvata.erase(uscita.fileName());
}

void DocumentoPratica::PrendiImpronta()
{
    m_tabelleSalvate.clear();
    for (DocTable t : ordineSalvataggio())
        m_tabelleSalvate.emplace_back(t, tabella(t).changeStamp());
    m_cartellaSalvata = improntaCartella(true);
    // Set last: until the first imprint is complete, dopoScrittura goes on counting every post as
    // a change.
    m_lImpronta = true;
}

// ---------------------------------------------------------------- saving

void DocumentoPratica::SalvaTutto()
{
    // Pending edits are posted before any stamp is read or file written, so that a row still being
    // edited is part of the save.
    PostTabelleForm(tabelleFinestra());
    for (DocTable t : ordineSalvataggio()) {
        ClientDataSet &dataSet = tabella(t);
        // A table the load never reached keeps its file.
        if (!dataSet.isActive())
            continue;
        // Comes before the stamp is read, so that the stamp compared and the one stored are both
        // taken after the merge.
        dataSet.mergeChangeLog();
        const QString cFile = percorsoFile(t);
        std::optional<TabellaScritta> &scritta = m_scritte[size_t(t)];
        // The write is skipped only when the rows have the stamp of the last write, the path is
        // the same and the file on disk is still the one written then. A file deleted or rewritten
        // by something else is therefore saved again, and so is a table whose document folder has
        // changed.
        if (scritta && scritta->righe == dataSet.changeStamp() && scritta->cFile == cFile) {
            if (const std::optional<ImprontaFile> ora = statoFile(cFile); ora && ora->stessaScrittura(scritta->file))
                continue;
        }
        // The record is dropped before writing, so a save that throws cannot make the next one
        // skip this table.
        scritta.reset();
        dataSet.saveToFile(cFile, layoutOf(t).form);
        // If the file's state cannot be read, the record stays empty and the next save writes the
        // table again.
        if (const std::optional<ImprontaFile> stato = statoFile(cFile))
            scritta = TabellaScritta {dataSet.changeStamp(), cFile, *stato};
    }
    salvaStimaLibera();
}

// Has the window write the free valuation's workbook, and does nothing without a window, without a
// DATI row, or when the method does not include it.
void DocumentoPratica::salvaStimaLibera()
{
    if (!m_finestra || !ClientDataSetDATI.isActive() || ClientDataSetDATI.isEmpty())
        return;
    const Field &metodologia = ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA"));
    // The field may combine several methods: 17 is 16 + 1, so 17 & 16 gives 16 and the workbook is
    // saved, while 1 & 16 gives 0 and the method returns.
    if (metodologia.isNull() || (metodologia.asInteger() & nMetodoStimaLibera) == 0)
        return;
    const QString cHint = m_finestra->HintStimaLibera();
    // The hint becomes part of the file name, \"3\" giving STIMALIBERA3.xlsx; an empty one means
    // there is nothing to write.
    if (cHint.isEmpty())
        return;
    m_finestra->SalvaStimaLibera(QDir(cArchivioPath).filePath(QStringLiteral("STIMALIBERA") + cHint + ".xlsx"));
}

// Changes a table's file through a scratch copy, and an exception in modifica leaves the file as
// it was. The document's own dataset does not see the change: were that table open and among those
// SalvaTutto writes, the next save would find the file altered and put its own rows back over it.
void DocumentoPratica::ModificaTabellaLaterale(DocTable t, const std::function<void(ClientDataSet &)> &modifica)
{
    const TableLayout &layout = layoutOf(t);
    ClientDataSet copia;
    caricaFileTabella(layout, percorsoFile(t), copia);
    modifica(copia);
    // Posts a row the callback may have left in edit, so that it reaches the file.
    PostSeInModifica(copia);
    copia.saveToFile(percorsoFile(t), layout.form);
}

// ---------------------------------------------------------------- freezing

void DocumentoPratica::CongelaTutto(bool lParziale)
{
    // Only the outermost call freezes. Inner calls just raise the count, and their lParziale has
    // no effect.
    if (m_nCongelamenti++ > 0)
        return;
    const auto tabelle = tabelleCongelate();
    for (size_t i = 0; i < tabelle.size(); ++i) {
        // Slots count from 1, so the first table uses slot 1; slotPerizia follows the same
        // numbering.
        const size_t slot = i + 1;
        // Flag and bookmark are cleared before the skip below, so a table left out this time is
        // not moved to a position kept from an earlier freeze.
        m_congelata[slot] = false;
        aTbPos[slot] = Bookmark();
        ClientDataSet &dataSet = tabella(tabelle[i]);
        if ((lParziale && slot == slotPerizia) || !dataSet.isActive())
            continue;
        dataSet.disableControls();
        // Set between disableControls and bookmark: once the controls are off, the thaw knows it
        // has to enable them, even if no position was stored.
        m_congelata[slot] = true;
        aTbPos[slot] = dataSet.bookmark();
    }
}

void DocumentoPratica::ScongelaTutto(bool /*lParziale*/)
{
    // The outermost freeze decides what is restored, so a mismatched flag cannot leave controls disabled.
    if (m_nCongelamenti == 0 || --m_nCongelamenti > 0)
        return;
    // Keeps the first error while the loop goes on, so one table that fails does not leave the
    // others frozen.
    std::exception_ptr errore;
    const auto tabelle = tabelleCongelate();
    for (size_t i = 0; i < tabelle.size(); ++i) {
        const size_t slot = i + 1;
        if (!m_congelata[slot])
            continue;
        m_congelata[slot] = false;
        ClientDataSet &dataSet = tabella(tabelle[i]);
        try {
            // When the marked row no longer exists, the cursor goes to the first one. A table
            // closed in the meantime is not moved, but its controls are still enabled below.
            if (dataSet.isActive() && !aTbPos[slot].isNull() && !dataSet.gotoBookmark(aTbPos[slot]))
                dataSet.first();
        } catch (...) {
            if (!errore)
                errore = std::current_exception();
        }
        // Outside the try, so it also runs after a failed move, and after the cursor is back, so
        // the controls wake up on the restored row.
        dataSet.enableControls();
    }
    if (errore)
        std::rethrow_exception(errore);
}

// Ties the freeze to a scope, so the matching thaw also happens on an early return or an
// exception. The document must outlive the guard, which keeps a reference to it.
CongelamentoGuard::CongelamentoGuard(DocumentoPratica &documento, bool lParziale)
    : m_documento(documento)
    , m_lParziale(lParziale)
{
    m_documento.CongelaTutto(m_lParziale);
}

CongelamentoGuard::~CongelamentoGuard()
{
    try {
        m_documento.ScongelaTutto(m_lParziale);
    } catch (...) {
        // Every table is restored and enabled before an error leaves ScongelaTutto; a destructor cannot report it.
    }
}

// Lists the descriptions in the order the cursor gives them, repeats included; a table that is
// null or closed gives an empty list.
QStringList ElencoQualitaTerreni(const AmbientePratica &ambiente)
{
    QStringList qualita;
    if (ClientDataSet *q = ambiente.ClientDataSetQUALITATERRENI; q && q->isActive()) {
        ClientDataSet elenco;
        // The clone has a cursor of its own, so walking through the rows does not move the shared
        // table's position.
        elenco.cloneCursor(*q);
        for (elenco.first(); !elenco.eof(); elenco.next())
            qualita << elenco.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    }
    return qualita;
}

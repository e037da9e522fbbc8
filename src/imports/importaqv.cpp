/*
 * Copies chosen parts of a sibling document into one property of the open document. The dialog
 * unpacks the sibling into a folder, collects one choice per combo and hands them to
 * CopiaDocumentoQV, which reads the chosen tables before it changes anything. copiaTutto then
 * writes subjects, cadastral rows, property data and sections, while a RipristinoPratica records
 * what is needed to undo them if a step fails. The combos' object names tie the halves together:
 * the dialog stores the choices under them and the copy looks them up by the same text.
 */
#include "imports/importaqv.h"

#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "store/allegatipratica.h"
#include "store/documentopratica.h"
#include "store/finestradocumento.h"
#include "store/ripristinopratica.h"
#include "store/routfile.h"
#include "store/tablelayout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A section table, its combo and the attachment prefix of its files ("" none).
struct SezioneQV {
    // Serves both as the object name of the combo in the dialog and as the key of its choice in
    // ScelteQV, so the two cannot be renamed apart.
    const char *combo;
    // Names the XML file in the sibling's folder and also the layout through which the document's
    // own table is found.
    const char *tabella;
    // With an empty prefix the section copies and deletes rows without looking for files.
    const char *prefisso;
    const char *titoloQV1;
    const char *titoloQV6;
};

// The inspections are stored under the document window's "$SPL$"; the sibling's files are read under both
// prefixes.
const SezioneQV sezioni[] = {
    {"cxComboBoxSOPRALLUOGHI", "SOPRALLUOGHI", "$SPL$", "Sopralluoghi e rilievi:", "Accertamenti effettuati:"},
    {"cxComboBoxSITUAZIONEIPO", "IPOCATASTALE", "$IPO$",
        "Situazione ipo-catastale:", "Analisi catastale e ipotecaria:"},
    {"cxComboBoxATTI", "ATTI", "$ATT$", "Atti di provenienza:", "Analisi legale ed amministrativa:"},
    {"cxComboBoxSITUAZIONEURB", "URBANISTICA", "$URB$", "Situazione urbanistica:", "Analisi urbanistica ed edilizia:"},
    {"cxComboBoxVINCOLI", "VINCOLI", "", "Vincoli:", "Vincoli:"},
    {"cxComboBoxSERVITU", "SERVITU", "", "Servitù:", "Servitù:"},
    {"cxComboBoxCERTIFICAZIONI", "CERTIFICAZIONI", "$CER$", "Certificazioni:", "Analisi impianti e certificazioni:"},
    {"cxComboBoxALTRADOCUMENTAZIONE", "ALTRO", "$ALT$", "Altra documentazione:", "Altra documentazione:"},
    {"cxComboBoxDOCFOTO", "DOCFOTO", "$DOC$", "Documentazione fotografica:", "Documentazione fotografica:"}};

// The fields of the property record the general data never overwrite: its identity and place in the document.
const QStringList campiProtetti {QStringLiteral("IDUNICO"), QStringLiteral("IDLOTTO"), QStringLiteral("ORDINE"),
    QStringLiteral("IDSTABILE"), QStringLiteral("TIPO")};

// A combo that is not in the map counts as "do not copy", so a list that one kind of document does
// not have needs no special case.
SceltaCopiaQV scelta(const ScelteQV &scelte, const char *combo)
{
    const auto it = scelte.find(QString::fromLatin1(combo));
    return it == scelte.end() ? SceltaCopiaQV::NonCopiare : it->second;
}

// A table of the sibling folder; a missing or damaged file throws with the table's name.
std::unique_ptr<ClientDataSet> leggi(const QString &cCartella, const QString &cTabella)
{
    // The messages promise that nothing was copied. That holds because the callers read tables
    // before the first write; a call placed after a write would make the text untrue.
    const QString cFile = QDir(cCartella).filePath(cTabella + QStringLiteral(".XML"));
    if (!QFile::exists(cFile))
        throw ValtorError(
            QStringLiteral("Nel documento da importare manca la tabella \"%1\": nessun dato è stato copiato.")
                .arg(cTabella));
    auto ds = std::make_unique<ClientDataSet>();
    try {
        ds->loadFromFile(cFile);
    } catch (const std::exception &e) {
        throw ValtorError(
            QStringLiteral("La tabella \"%1\" del documento da importare non è leggibile (%2): nessun dato "
                           "è stato copiato.")
                .arg(cTabella, QString::fromUtf8(e.what())));
    }
    return ds;
}

// Every row of the focused property, its files too (moved aside until the import is through).
void eliminaRighe(ClientDataSet &tabella, qint64 nIdImmobile, const QString &cPrefisso, RipristinoPratica &r)
{
    // A cursor without range or filter reaches the property's rows that the page is not showing,
    // and the page's own position is not used for the walk.
    ClientDataSet cursore;
    cursore.cloneCursor(tabella);
    cursore.cancelRange();
    cursore.setFiltered(false);
    for (cursore.first(); !cursore.eof();) {
        if (cursore.fieldByName(QStringLiteral("IDIMMOBILE")).asInteger() != nIdImmobile) {
            cursore.next();
            continue;
        }
        // The row's id names its files, so they must be set aside before the row is removed.
        if (!cPrefisso.isEmpty())
            r.rimuoviRiga(cPrefisso, cursore.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        // No next() here: removal brings the following row under the cursor, and a further step
        // would skip it.
        cursore.remove();
    }
}

// The id after a prefix, up to the first character that is not a digit; -1 when there is none.
qint64 idDopoPrefisso(const QString &cNome, const QString &cPrefisso, qsizetype &nFine)
{
    // For "$ATT$12_a.pdf" and the prefix "$ATT$" the digits start at 5, nFine stops at 7 and the
    // result is 12, leaving "_a.pdf" as the rest. "$ATT$.pdf" has no digits and a number too long
    // for 64 bits does not convert, so both give -1. nFine is left untouched when the prefix does
    // not match.
    if (!cNome.startsWith(cPrefisso, Qt::CaseInsensitive))
        return -1;
    nFine = cPrefisso.size();
    while (nFine < cNome.size() && cNome.at(nFine).isDigit())
        ++nFine;
    bool ok = false;
    const qint64 n = cNome.mid(cPrefisso.size(), nFine - cPrefisso.size()).toLongLong(&ok);
    return ok ? n : -1;
}

void copiaSezione(ClientDataSet &sorgente, ClientDataSet &destinazione, SceltaCopiaQV s, qint64 nIdImmobile,
    const QString &cArchivio, const QString &cArchivioSRC, const QString &cPrefisso, RipristinoPratica &r)
{
    // Overwriting is deletion followed by the same appending loop that the add choice uses.
    if (s == SceltaCopiaQV::Sovrascrivi)
        eliminaRighe(destinazione, nIdImmobile, cPrefisso, r);
    // Maps each row's id in the sibling to its id here. The attachments carry the old id in their
    // names and could not be matched to the copied rows without it.
    std::map<qint64, qint64> nuoviId;
    for (sorgente.first(); !sorgente.eof(); sorgente.next()) {
        const qint64 nVecchio = sorgente.fieldByName(QStringLiteral("IDUNICO")).asInteger();
        CopiaCampiRecord(sorgente, destinazione, true, false);
        // The copy leaves the record open, so it can be tied to the target property before the
        // post; otherwise it would keep the sibling's IDIMMOBILE.
        destinazione.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        destinazione.post();
        // Read after the post, from the stored record, because the files copied below are named
        // after this id.
        nuoviId[nVecchio] = destinazione.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    }
    if (cPrefisso.isEmpty())
        return;
    QStringList prefissi {cPrefisso};
    if (cPrefisso == QLatin1String("$SPL$"))
        prefissi << QStringLiteral("$SOP$");
    const QDir origine(cArchivioSRC);
    const QDir lavoro(cArchivio);
    for (const QString &nome : origine.entryList(QDir::Files, QDir::Name)) {
        for (const QString &p : prefissi) {
            qsizetype nFine = 0;
            const qint64 nId = idDopoPrefisso(nome, p, nFine);
            const auto nuovo = nuoviId.find(nId);
            // Files whose id belongs to no copied row stay behind. Moving on to the next prefix,
            // not the next file, gives a "$SOP$" name its turn after "$SPL$" has failed.
            if (nId < 0 || nuovo == nuoviId.end())
                continue;
            // The new name is built on the section's own prefix, whichever one matched. If row 7
            // became row 31, "$SOP$7_a.jpg" is stored under "$SPL$" with id 31 and keeps its
            // ending "_a.jpg".
            const QString cNuovo = PrefissoAllegati(cPrefisso, nuovo->second) + nome.mid(nFine);
            const QString cDestinazione = lavoro.filePath(cNuovo);
            // A file of that name in the document is never replaced.
            if (QFile::exists(cDestinazione))
                break;
            // The file has not yet been reported to r, so undoing would not know of it; a partial
            // copy is therefore removed here before the error is raised.
            if (!QFile::copy(origine.filePath(nome), cDestinazione)) {
                QFile::remove(cDestinazione);
                throw ValtorError(
                    QStringLiteral("Impossibile copiare il file \"%1\" del documento da importare: nessun dato è "
                                   "stato copiato.")
                        .arg(nome));
            }
            r.scritto(cDestinazione);
            // QFile::copy carries over the permissions of the source, so a read-only original
            // would leave an attachment that cannot be edited.
            QFile::setPermissions(cDestinazione, QFile::ReadOwner | QFile::WriteOwner);
            break;
        }
    }
}

// Makes all the changes of the import and catches nothing: an exception leaves it half done, and
// the caller must then roll back through ripristino. Null soggetti, catasto or entries of tabelle
// mean that the user did not choose them. datiSorgente must already stand on its record.
void copiaTutto(DocumentoPratica &documento, qint64 nIdImmobile, const QString &cArchivioSRC, bool lQV6,
    bool lContratto4, const ScelteQV &scelte, ClientDataSet &datiSorgente, ClientDataSet *soggetti,
    ClientDataSet *catasto, const std::vector<std::unique_ptr<ClientDataSet>> &tabelle,
    const std::function<void()> &avanza, RipristinoPratica &ripristino)
{
    const QString cArchivio = documento.cArchivioPath;
    ClientDataSet *dati = &datiSorgente;
    // In a due diligence document the single list of clients takes the place of the transferors'
    // list.
    const SceltaCopiaQV sDanti = scelta(scelte, lQV6 ? "cxComboBoxCOMMITTENTI" : "cxComboBoxDANTI");
    // A list the dialog hides does not copy.
    const SceltaCopiaQV sAventi = lQV6 || lContratto4 ? SceltaCopiaQV::NonCopiare : scelta(scelte, "cxComboBoxAVENTI");
    const SceltaCopiaQV sImmobile = scelta(scelte, "cxComboBoxIMMOBILI");
    // The general data take no field of the document: the sibling's data go to the property below.
    avanza();

    if (soggetti) {
        ClientDataSet &destinazione = documento.ClientDataSetSOGGETTI;
        // Either overwrite choice clears the document's subjects of whatever type, through a
        // cursor free of range and filter, before the new ones are appended.
        if (sDanti == SceltaCopiaQV::Sovrascrivi || sAventi == SceltaCopiaQV::Sovrascrivi) {
            ClientDataSet cursore;
            cursore.cloneCursor(destinazione);
            cursore.cancelRange();
            cursore.setFiltered(false);
            for (cursore.first(); !cursore.eof();)
                cursore.remove();
        }
        for (soggetti->first(); !soggetti->eof(); soggetti->next()) {
            const qint64 nTipo = soggetti->fieldByName(QStringLiteral("TIPO")).asInteger();
            // A due diligence document gives all its subjects. Otherwise type 1 is copied, type 2
            // joins it when the second list was chosen, and other types are left out.
            if (lQV6 || nTipo == 1 || (nTipo == 2 && sAventi != SceltaCopiaQV::NonCopiare))
                CopiaCampiRecord(*soggetti, destinazione, true, true);
        }
    }
    avanza();

    if (catasto) {
        ClientDataSet &righe = documento.ClientDataSetDATICATASTALI;
        // Cadastral rows have no attachments of their own, hence the empty prefix.
        if (sImmobile == SceltaCopiaQV::Sovrascrivi)
            eliminaRighe(righe, nIdImmobile, QString(), ripristino);
        for (catasto->first(); !catasto->eof(); catasto->next()) {
            CopiaCampiRecord(*catasto, righe, true, false);
            righe.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
            righe.post();
        }
        avanza();
        ClientDataSet &immobile = documento.ClientDataSetIMMOBILI;
        // The locate makes the target property the current record before it is edited. With
        // contract type 4 the property record is left as it is and just the cadastral rows are
        // copied.
        if (!lContratto4 && immobile.locate(QStringLiteral("IDUNICO"), {nIdImmobile})) {
            immobile.edit();
            // Walks the property's fields and takes those the sibling's DATI record also has by
            // name. Automatic ids and the protected fields are passed over, because changing them
            // would detach the property from its lot and its rows.
            for (int i = 0; i < immobile.fieldCount(); ++i) {
                Field &campo = immobile.field(i);
                const Field *sorgente = dati->findField(campo.name());
                if (sorgente && campo.dataType() != ftAutoInc && !campiProtetti.contains(campo.name()))
                    campo.setValue(sorgente->value());
            }
            immobile.post();
        }
        avanza();
    } else {
        // Two steps stand in for those of the skipped branch, so the progress count does not
        // depend on the choices: 1 for the general data, 1 for the subjects, 2 here and 9 for the
        // sections make 13.
        avanza();
        avanza();
    }

    for (size_t i = 0; i < std::size(sezioni); ++i) {
        // tabelle runs parallel to sezioni, so the same index picks the data, the target table,
        // the choice and the file prefix.
        if (tabelle[i])
            copiaSezione(*tabelle[i], documento.tabella(findLayout(QString::fromLatin1(sezioni[i].tabella))->table),
                scelta(scelte, sezioni[i].combo), nIdImmobile, cArchivio, cArchivioSRC,
                QString::fromLatin1(sezioni[i].prefisso), ripristino);
        avanza();
    }
}

} // namespace

void CopiaDocumentoQV(DocumentoPratica &documento, qint64 nIdImmobile, const QString &cArchivioSRC,
    const ScelteQV &scelte, bool lQV6, const std::function<void()> &passo)
{
    // The progress callback may be empty; wrapping it here spares copiaTutto the test at each
    // step.
    const auto avanza = [&] {
        if (passo)
            passo();
    };
    // Every chosen table read first.
    std::unique_ptr<ClientDataSet> dati = leggi(cArchivioSRC, QStringLiteral("DATI"));
    dati->first();
    // The contract type is looked at just for transfer documents, and a DATI table without that
    // column counts as an ordinary contract.
    const bool lContratto4 = !lQV6 && dati->findField(QStringLiteral("TIPOCONTRATTO"))
        && dati->fieldByName(QStringLiteral("TIPOCONTRATTO")).asInteger() == 4;
    std::unique_ptr<ClientDataSet> soggetti;
    if (scelta(scelte, lQV6 ? "cxComboBoxCOMMITTENTI" : "cxComboBoxDANTI") != SceltaCopiaQV::NonCopiare) {
        soggetti = leggi(cArchivioSRC, QStringLiteral("SOGGETTI"));
        // The subjects are appended in the order they are read, so this index decides their order
        // in the document: by type, then by name, with the id to separate equal names.
        soggetti->addIndex(QStringLiteral("Ordine"), QStringLiteral("TIPO;COGNOME-RAGSOC;NOME;IDUNICO"));
        soggetti->setIndexName(QStringLiteral("Ordine"));
    }
    std::unique_ptr<ClientDataSet> catasto;
    if (scelta(scelte, "cxComboBoxIMMOBILI") != SceltaCopiaQV::NonCopiare)
        catasto = leggi(cArchivioSRC, QStringLiteral("IMMOBILI"));
    std::vector<std::unique_ptr<ClientDataSet>> tabelle;
    // A section that was not chosen still gets a null entry; leaving it out would shift the later
    // tables onto the wrong sections.
    for (const SezioneQV &s : sezioni)
        tabelle.push_back(scelta(scelte, s.combo) == SceltaCopiaQV::NonCopiare
                ? nullptr
                : leggi(cArchivioSRC, QString::fromLatin1(s.tabella)));

    // Whole or nothing: a failure puts back every row and file.
    RipristinoPratica ripristino(documento, cArchivioSRC);
    try {
        copiaTutto(documento, nIdImmobile, cArchivioSRC, lQV6, lContratto4, scelte, *dati, soggetti.get(),
            catasto.get(), tabelle, avanza, ripristino);
    } catch (...) {
        // Catches any exception type, undoes the changes and passes the same exception on, so the
        // caller can tell the user why it failed.
        ripristino.annulla();
        throw;
    }
}

// ---------------------------------------------------------------- dialog

namespace {

// Scelte converts the position in these lists straight to SceltaCopiaQV, so the order of the texts
// must follow the values of that enumeration. A reordered or inserted entry would silently change
// what the import does.
const QStringList vociDati {QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI")};
const QStringList vociSoggetti {
    QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI"), QStringLiteral("AGGIUNGI I DATI")};
const QStringList vociImmobile {
    QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI "), QStringLiteral("AGGIUNGI I DATI")};
const QStringList vociSezioni {
    QStringLiteral("NON COPIARE DATI"), QStringLiteral("SOVRASCRIVI DATI"), QStringLiteral("AGGIUNGI DATI")};

} // namespace

// Builds the combos from the same sezioni array that drives the copy, so a section added there
// appears in the dialog too. The kind of document decides the titles and which lists of subjects
// exist.
TImportaQVForm::TImportaQVForm(FinestraDocumento &finestra, bool lQV6, QWidget *parent)
    : QDialog(parent)
    , fPraticaForm(finestra)
    , m_lQV6(lQV6)
{
    setObjectName(lQV6 ? QStringLiteral("TImportaQV6Form") : QStringLiteral("TImportaQV1Form"));
    setWindowTitle(QStringLiteral("Importazione dati da ")
        + (lQV6 ? QStringLiteral("documento di due diligence") : QStringLiteral("documento di trasferimento")));
    resize(729, 393);
    auto *layout = new QVBoxLayout(this);
    // Returns the form layout of a new group box, to which aggiungi then adds its labelled rows.
    const auto gruppo = [&](const QString &cTitolo) {
        auto *g = new QGroupBox(cTitolo, this);
        auto *f = new QFormLayout(g);
        layout->addWidget(g);
        return f;
    };
    const auto aggiungi = [&](QFormLayout *f, const char *nome, const QString &cEtichetta, const QStringList &voci) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(voci);
        // Nothing is copied unless the user asks.
        c->setCurrentIndex(0);
        f->addRow(cEtichetta, c);
        // Filed under the object name, the key by which Scelte stores the choice and combo() finds
        // the widget.
        m_combo[c->objectName()] = c;
    };
    QFormLayout *primo = gruppo(lQV6 ? QStringLiteral("Dati generali") : QStringLiteral("Dettagli trasferimento"));
    aggiungi(primo, "cxComboBoxDATI", QStringLiteral("Dati generali:"), vociDati);
    if (lQV6) {
        aggiungi(primo, "cxComboBoxCOMMITTENTI", QStringLiteral("Committenti:"), vociSoggetti);
    } else {
        aggiungi(primo, "cxComboBoxDANTI", QStringLiteral("Danti causa:"), vociSoggetti);
        aggiungi(primo, "cxComboBoxAVENTI", QStringLiteral("Aventi causa:"), vociSoggetti);
    }
    aggiungi(primo, "cxComboBoxIMMOBILI", QStringLiteral("Immobile:"), vociImmobile);
    QFormLayout *relazione = gruppo(QStringLiteral("Relazione tecnica"));
    for (const SezioneQV &s : sezioni)
        aggiungi(relazione, s.combo, QString::fromUtf8(lQV6 ? s.titoloQV6 : s.titoloQV1), vociSezioni);
    auto *pulsanti = new QDialogButtonBox(this);
    QPushButton *ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cxButtonOK"));
    QPushButton *annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cxButtonANNULLA"));
    // OK goes to the handler instead of straight to accept, so a refused confirmation or a failed
    // copy keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, &TImportaQVForm::cxButtonOKClick);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(pulsanti);
}

// The unpacked folder lives as long as the dialog and is deleted however it was closed. The path
// is still empty when the document could not be unpacked, and then there is nothing to delete.
TImportaQVForm::~TImportaQVForm()
{
    if (!cArchivioSRC.isEmpty())
        EliminaCartella(cArchivioSRC, fPraticaForm.documento().ambiente().configurazione);
}

QComboBox *TImportaQVForm::combo(const QString &cNome) const
{
    const auto it = m_combo.find(cNome);
    return it == m_combo.end() ? nullptr : it->second;
}

// Must succeed before the dialog is shown, because the copy reads from the folder set here. A
// failure is reported to the user at once and returned as false.
bool TImportaQVForm::ApriDocumentoQV(const QString &cFile)
{
    try {
        cArchivioSRC = ApriDocumento(cFile, false, fPraticaForm.documento().ambiente().configurazione);
        if (!m_lQV6) {
            std::unique_ptr<ClientDataSet> dati = leggi(cArchivioSRC, QStringLiteral("DATI"));
            dati->first();
            const Field *tipo = dati->findField(QStringLiteral("TIPOCONTRATTO"));
            // Contract type 4 has a single list of subjects, so the first list is renamed and the
            // second hidden. A missing TIPOCONTRATTO keeps both.
            m_lSoggettiUnici = tipo && tipo->asInteger() == 4;
            if (m_lSoggettiUnici) {
                auto *f
                    = qobject_cast<QFormLayout *>(combo(QStringLiteral("cxComboBoxDANTI"))->parentWidget()->layout());
                if (f) {
                    if (auto *l = qobject_cast<QLabel *>(f->labelForField(combo(QStringLiteral("cxComboBoxDANTI")))))
                        l->setText(QStringLiteral("Soggetti:"));
                    f->setRowVisible(combo(QStringLiteral("cxComboBoxAVENTI")), false);
                }
            }
        }
        return true;
    } catch (const std::exception &e) {
        // If the failure came after unpacking, the folder is already noted in cArchivioSRC and the
        // destructor clears it away.
        MessaggioErrore(QStringLiteral("Il file \"%1\" non è un documento leggibile: %2")
                            .arg(QDir::toNativeSeparators(cFile), QString::fromUtf8(e.what())));
        return false;
    }
}

ScelteQV TImportaQVForm::Scelte() const
{
    ScelteQV scelte;
    for (const auto &[nome, c] : m_combo)
        scelte[nome] = SceltaCopiaQV(c->currentIndex());
    // The hidden list is forced to "do not copy", whatever its combo holds.
    if (m_lSoggettiUnici)
        scelte[QStringLiteral("cxComboBoxAVENTI")] = SceltaCopiaQV::NonCopiare;
    return scelte;
}

void TImportaQVForm::cxButtonOKClick()
{
    const ScelteQV scelte = Scelte();
    // The question is asked when at least one list is set to overwrite; choices that merely add go
    // ahead without it.
    const bool lSovrascrive = std::any_of(
        scelte.cbegin(), scelte.cend(), [](const auto &s) { return s.second == SceltaCopiaQV::Sovrascrivi; });
    if (lSovrascrive
        && !ConfermaSiNo(QStringLiteral("I dati scelti da sovrascrivere saranno sostituiti da quelli del documento "
                                        "importato. Continuare?"),
            MessageButton::No))
        return;
    DocumentoPratica &documento = fPraticaForm.documento();
    // The target is the property that is current at the click. Its id is taken before the copy
    // starts, because the copy itself moves the table's position.
    const qint64 nIdImmobile = documento.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    fPraticaForm.CongelaTutto(false);
    // The guard thaws the window on each way out, the return after an error included, so it cannot
    // stay frozen. Both messages below are shown before that happens.
    const ScopeGuard scongela([this] { fPraticaForm.ScongelaTutto(false); });
    try {
        // Confined to the try block, so the wait cursor is gone before a message asks for the
        // user's attention.
        const HourglassGuard clessidra;
        CopiaDocumentoQV(documento, nIdImmobile, cArchivioSRC, scelte, m_lQV6);
    } catch (const std::exception &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        // Leaves the dialog open with its choices intact, so the user can change them and try
        // again.
        return;
    }
    MessaggioInformazione(QStringLiteral("Operazione completata"));
    accept();
}

namespace {

void importa(FinestraDocumento &finestra, const QString &cFile, bool lQV6)
{
    TImportaQVForm form(finestra, lQV6);
    // exec returns only when the dialog is closed, so form and its unpacked folder last through
    // the whole copy and go when this function ends.
    if (form.ApriDocumentoQV(cFile))
        form.exec();
}

} // namespace

void ImportaDocumentoQV1(FinestraDocumento &finestra, const QString &cFile)
{
    importa(finestra, cFile, false);
}

void ImportaDocumentoQV6(FinestraDocumento &finestra, const QString &cFile)
{
    importa(finestra, cFile, true);
}

/*
 * Start-up helpers that find and check the program's folders, keep the recent-documents list and
 * run the periodic update check. LeggiCartelle fills a Configurazione from the machine-wide and
 * the user's settings; VerificaCartelle then empties relative paths in that same object, so it
 * belongs before CreaCartellaTemporanea, which takes its path as given. The recent list is edited
 * in memory as a QStringList and reaches the user's settings only through ScriviElencoRecenti. The
 * update schedule is loaded from its table file, adjusted and saved within a single call.
 */
#include "avvio.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/numeri_date.h"
#include "platform/core/officeconversion.h"
#include "platform/core/userhomes.h"
#include "platform/dataset/clientdataset.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString cValoreMRU = QStringLiteral("MAIN");

// A key of the machine-wide settings when they have it, else of the user's; none when neither has it.
Registry *apriChiave(Registry &macchina, Registry &utente, const QString &chiave)
{
    if (macchina.openKey(chiave, false))
        return &macchina;
    if (utente.openKey(chiave, false))
        return &utente;
    return nullptr;
}

// Ties a setting's name to the Configurazione field that holds it, through a pointer to member, so
// reading and checking can loop over one table.
struct CartellaImpostata {
    const char *impostazione;
    QString Configurazione::*campo;
    bool obbligatoria; // must be set and exist
};

// Shared by LeggiCartelle and VerificaCartelle: a row added here is both read and checked.
// CommonPath is listed for the check only, since its value sits under cChiaveProduttore and is
// read apart.
const CartellaImpostata cartelle[] = {
    {"BinPath", &Configurazione::cBinPath, true},
    {"TempPath", &Configurazione::cTempPath, false},
    {"TestiPath", &Configurazione::cTestiPath, false},
    {"DataPath", &Configurazione::cDataPath, false},
    {"SystemPath", &Configurazione::cSystemPath, true},
    {"CommonPath", &Configurazione::cCommonPath, false},
};

} // namespace

// The answer depends on the settings file behind the LocalMachine root, not on the user's name or
// group.
bool TestAmministratore()
{
    return IsAmministratore(Registry::filePath(RegistryRoot::LocalMachine));
}

bool LeggiCartelle(Configurazione &configurazione)
{
    return LeggiCartelle(configurazione, OtherUsersHomes());
}

bool LeggiCartelle(Configurazione &configurazione, const QStringList &altreCase)
{
    // Write access to the machine-wide settings is asked for only when lAmministratore is already
    // set, so the caller has to fill that field first.
    Registry macchina(RegistryRoot::LocalMachine,
        configurazione.lAmministratore ? Registry::Access::ReadWrite : Registry::Access::ReadOnly);
    Registry utente(RegistryRoot::CurrentUser, Registry::Access::ReadOnly);

    Registry *prodotto = apriChiave(macchina, utente, cChiaveProdotto);
    // Machine-wide settings come first, but a machine-wide folder in another user's home is not this user's,
    // and the data and temporary folders are read from the user's own settings first.
    const auto cartella = [&](const QString &chiave, const QString &nome, bool lPropria) {
        // A machine-wide path inside another user's home comes back as an empty string, exactly
        // like a missing key, which makes the lookup below fall through to the other store. The
        // user's own values are not filtered.
        const auto leggi = [&](Registry &r) {
            if (!r.openKey(chiave, false))
                return QString();
            const QString valore = r.readString(nome);
            return &r == &macchina && IsInHomeOf(valore, altreCase) ? QString() : valore;
        };
        // lPropria swaps the order of the two stores. With TempPath set in both, the user's value
        // wins; with BinPath set in both, the machine-wide one does. An empty value counts as not
        // set.
        const QString prima = leggi(lPropria ? utente : macchina);
        return prima.isEmpty() ? leggi(lPropria ? macchina : utente) : prima;
    };
    if (prodotto) {
        for (const CartellaImpostata &c : cartelle) {
            if (c.campo != &Configurazione::cCommonPath)
                configurazione.*c.campo = cartella(cChiaveProdotto, QLatin1String(c.impostazione),
                    c.campo == &Configurazione::cTempPath || c.campo == &Configurazione::cDataPath);
        }
        // The folder lookups went through the same two Registry objects, so the product key is
        // selected afresh before the single values are read. These come from one store only,
        // without the folder-by-folder fallback: if the machine-wide key exists, the user's
        // HostServizi is not consulted. A value that is absent leaves the field as it was.
        prodotto = apriChiave(macchina, utente, cChiaveProdotto);
        // The maker's service host and support address.
        if (prodotto->valueExists(QStringLiteral("HostServizi")))
            configurazione.cHostServizi = prodotto->readString(QStringLiteral("HostServizi"));
        if (prodotto->valueExists(QStringLiteral("EmailAssistenza")))
            configurazione.cEmailAssistenza = prodotto->readString(QStringLiteral("EmailAssistenza"));
        if (prodotto->valueExists(QStringLiteral("AssistenzaRemota")))
            configurazione.cAssistenzaRemota = prodotto->readString(QStringLiteral("AssistenzaRemota"));
        if (prodotto->valueExists(QStringLiteral("ServizioOMI")))
            configurazione.cServizioOMI = prodotto->readString(QStringLiteral("ServizioOMI"));
        // The office program that converts DOC and XLS files, when it is not the one on PATH.
        if (prodotto->valueExists(QStringLiteral("LibreOfficePath")))
            OfficeConversion::setProgram(prodotto->readString(QStringLiteral("LibreOfficePath")));
    }
    // Read even when the product key is missing, because it belongs to the parent key; the return
    // value speaks of the product key alone.
    configurazione.cCommonPath = cartella(cChiaveProduttore, QStringLiteral("CommonPath"), false);
    return prodotto != nullptr;
}

QStringList VerificaCartelle(Configurazione &configurazione)
{
    QStringList errori;
    for (const CartellaImpostata &c : cartelle) {
        // A reference into the configuration, so clearing it below changes what the caller goes on
        // to use.
        QString &valore = configurazione.*c.campo;
        const QString nome = QLatin1String(c.impostazione);
        if (valore.isEmpty()) {
            // TempPath may name a folder that does not exist yet, hence it is not marked
            // obbligatoria, but it may not be empty. The other optional folders may be empty
            // without a message.
            if (c.obbligatoria || c.campo == &Configurazione::cTempPath)
                errori << QStringLiteral("L'impostazione %1 è vuota.").arg(nome);
            continue;
        }
        if (!QDir::isAbsolutePath(valore)) {
            errori << QStringLiteral("L'impostazione %1 non indica una cartella con il percorso completo: \"%2\".")
                          .arg(nome, valore);
            valore.clear();
            continue;
        }
        // A required folder that does not exist is reported but its value is kept; only relative
        // paths are emptied. Optional folders are not tested for existence.
        if (c.obbligatoria && !QFileInfo(valore).isDir())
            errori << QStringLiteral("La cartella \"%1\" dell'impostazione %2 non esiste.").arg(valore, nome);
    }
    return errori;
}

void CreaCartellaTemporanea(const QString &cTempPath)
{
    if (cTempPath.isEmpty())
        return;
    if (QFileInfo(cTempPath).isDir()) {
        // Scratch folders of fixed names are made and removed in it: another user must not be able to put a
        // link where one goes.
        struct stat st { };
        // The folder must belong to the effective user and be writable by nobody else: mode 0755
        // passes, 0775 is refused. Read access for others is not an obstacle here.
        if (::stat(QFile::encodeName(cTempPath).constData(), &st) == 0
            && (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0))
            throw ValtorError(QStringLiteral("La cartella temporanea \"%1\" (impostazione TempPath) non è riservata "
                                             "all'utente: altri possono scriverci. Indicare una cartella personale.")
                                  .arg(cTempPath));
        return;
    }
    if (!QDir().mkpath(cTempPath))
        throw ValtorError(
            QStringLiteral("Impossibile creare la cartella temporanea \"%1\" (impostazione TempPath).").arg(cTempPath));
    // Mode 0700, which also meets the ownership and write test applied to an existing folder at
    // the next start. It is set on the last folder of the path, not on parents that mkpath had to
    // make.
    QFile::setPermissions(cTempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList SuddividiElencoRecenti(const QString &cValore)
{
    return cValore.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList LeggiElencoRecenti()
{
    Registry utente(RegistryRoot::CurrentUser);
    try {
        if (!utente.keyExists(cChiaveProdotto)) {
            utente.createKey(cChiaveProdotto);
            utente.createKey(cChiaveMRU);
        } else if (!utente.keyExists(cChiaveMRU)) {
            // Not foreseen by the original layout: the subkey is made too, so the list can be kept.
            utente.createKey(cChiaveMRU);
        }
        // The value is created empty only when absent, so an existing list is not overwritten.
        if (utente.openKey(cChiaveMRU, false) && !utente.valueExists(cValoreMRU))
            utente.writeString(cValoreMRU, QString());
    } catch (const RegistryError &) {
        // A user's settings file that cannot be written: the list is read as it stands.
    }
    // Opened again outside the try block, because an exception above may have come before the key
    // was opened. Without the key the list is empty.
    if (!utente.openKey(cChiaveMRU, false))
        return {};
    return SuddividiElencoRecenti(utente.readString(cValoreMRU));
}

// Removing first is what moves a known path to the top instead of duplicating it, and the spelling
// just given replaces the old one. With A, B, C, D, E in the list, adding "c" gives c, A, B, D, E;
// adding F gives F, A, B, C, D.
void AggiungiAElencoRecenti(QStringList &elenco, const QString &cFile)
{
    RimuoviDaElencoRecenti(elenco, cFile);
    elenco.prepend(cFile);
    while (elenco.size() > nMassimoRecenti)
        elenco.removeLast();
}

void RimuoviDaElencoRecenti(QStringList &elenco, const QString &cFile)
{
    elenco.removeIf([&](const QString &voce) { return voce.compare(cFile, Qt::CaseInsensitive) == 0; });
}

// Does not create the key: that is left to LeggiElencoRecenti, so without an earlier read on a
// fresh profile nothing is stored.
void ScriviElencoRecenti(const QStringList &elenco)
{
    Registry utente(RegistryRoot::CurrentUser);
    try {
        if (!utente.openKey(cChiaveMRU, false))
            return;
        if (!utente.valueExists(cValoreMRU))
            utente.writeString(cValoreMRU, QString());
        utente.writeString(cValoreMRU, elenco.join(QStringLiteral("\r\n")));
    } catch (const RegistryError &) {
        // A user's settings file that cannot be written keeps the list it had.
    }
}

// An empty data folder gives an empty name rather than a file relative to the working directory.
// With two windows open the name ends in "Nuovo documento (2).RI3".
QString NomeNuovoDocumento(const QString &cDataPath, int nMdiChilds)
{
    const QString cNome = nMdiChilds > 0 ? QStringLiteral("Nuovo documento (%1).RI3").arg(nMdiChilds)
                                         : QStringLiteral("Nuovo documento.RI3");
    return cDataPath.isEmpty() ? QString() : QDir(cDataPath).filePath(cNome);
}

bool ConfrontoDiMercatoSelezionato(int nMetodologia)
{
    // The second digit from the right is the one worth 2, so 6 (00110) includes the market
    // comparison and 5 (00101) does not. The size test guards the index.
    const QString cBit = BinarioDaIntero(nMetodologia, 5);
    return cBit.size() >= 2 && cBit.at(cBit.size() - 2) == QLatin1Char('1');
}

bool LeggiUsaSkin(const QString &cSystemPath)
{
    if (cSystemPath.isEmpty())
        return true;
    const QString file = FileInCartella(cSystemPath, QStringLiteral("OPZIONI.CDS"));
    if (!EsisteFileSicuro(file))
        return true;
    ClientDataSet opzioni;
    opzioni.loadFromFile(file);
    const Field *useSkin = opzioni.findField(QStringLiteral("USESKIN"));
    if (!useSkin)
        return true;
    opzioni.first();
    // A table that has the field but no rows gives false, unlike a missing file or field, which
    // give true.
    return !opzioni.isEmpty() && useSkin->asBoolean();
}

QString CartellaDocumenti()
{
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may name a Documents folder that was never created, so its existence is tested
    // before it is preferred to the home folder.
    if (!documenti.isEmpty() && QFileInfo(documenti).isDir())
        return documenti;
    return QDir::homePath();
}

bool ControlloAggiornamentiDovuto(int nFrequenza, const QDate &dUltimoControllo, const QDate &dOggi)
{
    // With a frequency of 30 and a last check on 1 January, the check is due from 31 January on
    // (30 days), not on the 30th (29 days). A last check in the future gives a negative count and
    // is not due.
    return nFrequenza > 0 && dUltimoControllo.isValid() && dUltimoControllo.daysTo(dOggi) >= nFrequenza;
}

bool PreparaAutoUpdate(ClientDataSet &autoUpdate, const QDate &dOggi)
{
    Field &ultimo = autoUpdate.fieldByName(QStringLiteral("LASTUPDATE"));
    Field &frequenza = autoUpdate.fieldByName(QStringLiteral("FREQUENZA"));
    autoUpdate.first();
    // A date of 0 is the zero day of the original platform, 30/12/1899.
    const bool mai = autoUpdate.isEmpty() || ultimo.isNull() || !ultimo.asDate().isValid()
        || ultimo.asDate() <= QDate(1899, 12, 30);
    // A row with a usable date is left alone, so an empty FREQUENZA is filled only together with a
    // first LASTUPDATE.
    if (!mai)
        return false;
    // The fields can be set only while a row is being inserted or edited; post() then stores it.
    if (autoUpdate.isEmpty())
        autoUpdate.append();
    else
        autoUpdate.edit();
    ultimo.setAsDate(dOggi);
    if (frequenza.isNull())
        frequenza.setAsInteger(30);
    autoUpdate.post();
    return true;
}

QString ControlloPeriodicoAggiornamenti(
    const QString &cSystemPath, const QDate &dOggi, const std::function<QString()> &avviaAutoUpdate)
{
    if (cSystemPath.isEmpty())
        return {};
    const QString file = FileInCartella(cSystemPath, QStringLiteral("AUTOUPDATE.CDS"));
    if (!EsisteFileSicuro(file))
        return {};
    ClientDataSet autoUpdate;
    autoUpdate.loadFromFile(file);
    bool modificato = PreparaAutoUpdate(autoUpdate, dOggi);
    QString risultato;
    const Field &frequenza = autoUpdate.fieldByName(QStringLiteral("FREQUENZA"));
    Field &ultimo = autoUpdate.fieldByName(QStringLiteral("LASTUPDATE"));
    // On a first start LASTUPDATE has just become today, so zero days have passed and the routine
    // does not run until a full period is over.
    if (avviaAutoUpdate && ControlloAggiornamentiDovuto(frequenza.asInteger(), ultimo.asDate(), dOggi)) {
        risultato = avviaAutoUpdate();
        // Today is recorded whatever the routine returned, so a cancelled check also waits a whole
        // period before the next. If the routine throws, the date stays as it was and nothing is
        // saved.
        autoUpdate.edit();
        ultimo.setAsDate(dOggi);
        autoUpdate.post();
        modificato = true;
    }
    if (modificato)
        autoUpdate.saveToFile(file, PacketFormat::Binary);
    return risultato;
}

// Compares the start of the hint, with regard to case, so a command followed by parameters is
// recognised too.
bool SuggerimentoNascosto(const QString &cHint)
{
    static const QString comandi[] = {QStringLiteral("CALCOLACF"), QStringLiteral("TROVAPROVINCIA"),
        QStringLiteral("CALCOLAVALOREIMMOBILE"), QStringLiteral("TROVACAP")};
    for (const QString &comando : comandi) {
        if (cHint.startsWith(comando))
            return true;
    }
    return false;
}

/*
 * Copies a user's documents and pictures into the working folder and ties them to dataset rows
 * through the file name alone, so the name must be built and read by the same helpers. An
 * attachment is checked, gets its row if one is asked for, is copied under a key made of section
 * code and row id, and becomes a PDF if it is not one already. Photographs follow the same path
 * but end as JPG files and may be shrunk. Expected failures are shown to the user and give back an
 * empty string, while errors from the shrinking step travel to the caller.
 */
#include "allegatipratica.h"

#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "documentopratica.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/hourglass.h"
#include "righepratica.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace {

QString nativo(const QString &cFile)
{
    return QDir::toNativeSeparators(cFile);
}

// Pads to at least three digits and never cuts: 7 gives "007", 1234 stays "1234".
QString idRiempito(qint64 nId)
{
    return QStringLiteral("%1").arg(nId, 3, 10, QLatin1Char('0'));
}

// Takes only the last suffix, with its dot: "pianta.v2.pdf" gives ".PDF". A name without a suffix
// gives an empty string, which matches none of the types compared here.
QString estensioneMaiuscola(const QString &cFile)
{
    const QString suffisso = QFileInfo(cFile).suffix();
    return suffisso.isEmpty() ? QString() : u'.' + suffisso.toUpper();
}

// Files kept in a document are data: never executable.
void TogliEsecuzione(const QString &cFile)
{
    QFile::setPermissions(cFile,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

bool ChiedeSostituzione(const QString &cNome)
{
    return ConfermaSiNo(
        QStringLiteral("Il file \"%1\" è già presente nella pratica. Sostituirlo?").arg(cNome), MessageButton::No);
}

void ErroreCopia(const QString &cFile)
{
    MessaggioErrore(
        QStringLiteral("Impossibile copiare il file \"%1\" nella cartella della pratica.").arg(nativo(cFile)));
}

// An error about a copy in the working folder names the user's own file, never the copy's internal name.
QString conFileUtente(QString testo, const QString &cFile, const QStringList &copie)
{
    for (const QString &cCopia : copie) {
        // The full path must be replaced before the bare name. The other way round, the name
        // inside the path would already be changed, the path would no longer match, and the
        // message would show the user's file name in the working folder.
        testo.replace(nativo(cCopia), nativo(cFile));
        testo.replace(QFileInfo(cCopia).fileName(), QFileInfo(cFile).fileName());
    }
    return testo;
}

} // namespace

QString PrefissoAllegati(const QString &cCodice, qint64 nId)
{
    return cCodice + idRiempito(nId);
}

// The closing hyphen marks where the id ends. Without it the prefix for id 123 would also match
// the files of id 1234.
QString ChiaveAllegato(const QString &cCodice, qint64 nId)
{
    return PrefissoAllegati(cCodice, nId) + u'-';
}

QString NomeFotografia(qint64 nId)
{
    return QStringLiteral("$DOC$") + idRiempito(nId) + QStringLiteral(".JPG");
}

// A row whose VEDIVOCE is above zero shows the attachments of the row with that id. The field is
// optional: when it is absent, null or zero, the row owns its files under its own IDUNICO.
qint64 IdProprietarioAllegati(const ClientDataSet &sezione)
{
    if (const Field *vedi = sezione.findField(QStringLiteral("VEDIVOCE")); vedi && vedi->asLargeInt() > 0)
        return vedi->asLargeInt();
    return sezione.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
}

bool RigaSpecchio(const ClientDataSet &sezione)
{
    const Field *vedi = sezione.findField(QStringLiteral("VEDIVOCE"));
    return vedi && vedi->asLargeInt() > 0;
}

// Each marker is exactly five characters, a length that the reading functions below rely on when
// they cut with left(5) and mid(5).
QString MarcatorePosizione(PosizioneIdentificativo posizione)
{
    switch (posizione) {
    case PosizioneIdentificativo::AltoSinistra:
        return QStringLiteral("[AS]-");
    case PosizioneIdentificativo::AltoDestra:
        return QStringLiteral("[AD]-");
    case PosizioneIdentificativo::BassoSinistra:
        return QStringLiteral("[BS]-");
    case PosizioneIdentificativo::BassoDestra:
        break;
    }
    return QStringLiteral("[BD]-");
}

namespace {

bool HaMarcatore(const QString &cResto)
{
    static const QStringList marcatori {
        QStringLiteral("[AS]-"), QStringLiteral("[AD]-"), QStringLiteral("[BS]-"), QStringLiteral("[BD]-")};
    return marcatori.contains(cResto.left(5));
}

// A name that does not start with the key comes back whole, so callers can also pass names that
// carry no key.
QString DopoChiave(const QString &cNomeFile, const QString &cChiave)
{
    return cNomeFile.startsWith(cChiave) ? cNomeFile.mid(cChiave.size()) : cNomeFile;
}

} // namespace

// A name without a known marker counts as bottom right, so unmarked files need no renaming to have
// a position.
PosizioneIdentificativo SegnaPosizioneIdentificativo(const QString &cNomeFile, const QString &cChiave)
{
    const QString cMarcatore = DopoChiave(QFileInfo(cNomeFile).completeBaseName(), cChiave).left(5);
    if (cMarcatore == u"[AD]-")
        return PosizioneIdentificativo::AltoDestra;
    if (cMarcatore == u"[AS]-")
        return PosizioneIdentificativo::AltoSinistra;
    if (cMarcatore == u"[BS]-")
        return PosizioneIdentificativo::BassoSinistra;
    return PosizioneIdentificativo::BassoDestra;
}

QString NomeVisualizzatoAllegato(const QString &cNomeFile, const QString &cChiave)
{
    const QString cResto = DopoChiave(QFileInfo(cNomeFile).fileName(), cChiave);
    return HaMarcatore(cResto) ? cResto.mid(5) : cResto;
}

// The old marker is stripped before the new one is added, so markers do not pile up: with key
// "ABC007-", "ABC007-[AS]-pianta.PDF" moved to top right becomes "ABC007-[AD]-pianta.PDF". An
// empty result means that the file lacks the key or that the rename failed, for instance because
// the target name is taken.
QString ImpostaPosizioneIdentificativo(const QString &cFile, const QString &cChiave, PosizioneIdentificativo posizione)
{
    const QFileInfo info(cFile);
    if (!info.fileName().startsWith(cChiave))
        return QString();
    const QString cNuovo = info.dir().filePath(
        cChiave + MarcatorePosizione(posizione) + NomeVisualizzatoAllegato(info.fileName(), cChiave));
    if (cNuovo == info.filePath())
        return cNuovo;
    // QFile::rename never replaces an existing file.
    return QFile::rename(cFile, cNuovo) ? cNuovo : QString();
}

QList<AllegatoRiga> AllegatiRiga(const QString &cArchivioPath, const ClientDataSet &sezione, const QString &cCodice)
{
    QList<AllegatoRiga> righe;
    if (!sezione.isActive() || sezione.isEmpty())
        return righe;
    const qint64 nId = IdProprietarioAllegati(sezione);
    const QString cChiave = ChiaveAllegato(cCodice, nId);
    // The files found for the row are filtered again by the key with its hyphen, so a name that
    // merely begins with the same code and digits is not listed.
    for (const QString &cFile : FileDellaRiga(cArchivioPath, cCodice, nId)) {
        const QString cNome = QFileInfo(cFile).fileName();
        if (cNome.startsWith(cChiave))
            righe.append({NomeVisualizzatoAllegato(cNome, cChiave), cFile});
    }
    return righe;
}

// With a positive id only that row's files go. With zero or a negative id, the files of the whole
// section go, meaning every name that starts with the code.
void EliminaFileAllegati(const QString &cArchivioPath, const QString &cCodice, qint64 nId)
{
    if (nId > 0) {
        EliminaFileDellaRiga(cArchivioPath, cCodice, nId);
        return;
    }
    // An empty code must stop here: every name starts with an empty string, so the loop would
    // delete all the files in the folder.
    if (cArchivioPath.isEmpty() || cCodice.isEmpty())
        return;
    const QDir cartella(cArchivioPath);
    for (const QString &cNome : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (cNome.startsWith(cCodice))
            QFile::remove(cartella.filePath(cNome));
    }
}

bool TipoAllegatoAccettato(const QString &cFile)
{
    static const QStringList tipi {QStringLiteral(".PDF"), QStringLiteral(".JPG"), QStringLiteral(".BMP"),
        QStringLiteral(".JPEG"), QStringLiteral(".PNG"), QStringLiteral(".DXF")};
    return tipi.contains(estensioneMaiuscola(cFile));
}

// cNome is the name of the copy, cNomeFinale the name it will have after a later conversion, empty
// when there is none. The result is the path of the copy. It is empty without a message when the
// name is unusable, the source already is the destination or the user declines, and empty after an
// error message when the copying fails.
QString CopiaInCartellaLavoro(
    const QString &cFile, const QString &cArchivioPath, const QString &cNome, const QString &cNomeFinale)
{
    // The name is the row's key and a file name: it never leaves the working folder.
    if (cArchivioPath.isEmpty() || cNome.isEmpty() || cNome.contains(u'/') || cNome == u"." || cNome == u"..")
        return QString();
    const QFileInfo sorgente(cFile);
    if (!sorgente.isFile()) {
        ErroreCopia(cFile);
        return QString();
    }
    const QDir cartella(cArchivioPath);
    const QString cDestinazione = cartella.filePath(cNome);
    const QString cFinale = cartella.filePath(cNomeFinale.isEmpty() ? cNome : cNomeFinale);
    // A file picked from its own place in the working folder must stop here, because the
    // replacement below would delete and rewrite the very file being read.
    if (QFileInfo(sorgente.absoluteFilePath()) == QFileInfo(cDestinazione))
        return QString();
    // Both names are checked, so that the user is asked once, before the conversion, about a final
    // file that the conversion would replace. The question shows the final name.
    const bool lEsiste = QFileInfo::exists(cDestinazione) || QFileInfo::exists(cFinale);
    if (lEsiste && !ChiedeSostituzione(QFileInfo(cFinale).fileName()))
        return QString();
    // Copied under a temporary name first, so that a failed copy leaves the existing file in place.
    const QString cTemporaneo = cartella.filePath(QStringLiteral("~copia-") + cNome);
    // QFile::copy does not overwrite, so a temporary file left by an interrupted run would make
    // this copy fail.
    QFile::remove(cTemporaneo);
    if (!QFile::copy(sorgente.absoluteFilePath(), cTemporaneo)) {
        QFile::remove(cTemporaneo);
        ErroreCopia(cFile);
        return QString();
    }
    TogliEsecuzione(cTemporaneo);
    // The old files go only after the new content is completely in the folder, and they must go
    // before the rename, which needs a free name.
    if (lEsiste) {
        QFile::remove(cDestinazione);
        if (cFinale != cDestinazione)
            QFile::remove(cFinale);
    }
    if (!QFile::rename(cTemporaneo, cDestinazione)) {
        QFile::remove(cTemporaneo);
        ErroreCopia(cFile);
        return QString();
    }
    return cDestinazione;
}

// Returns the path of the resulting PDF, or an empty string. appendiRiga, when given, must make
// the new row current, because the key is built from the current row's IDUNICO. Without it the
// file is attached to the row already current.
QString NomeFileAllegato(ClientDataSet &sezione, const QString &cArchivioPath, const QString &cFile,
    const QString &cCampo, const QString &cCodice, const std::function<bool()> &appendiRiga)
{
    const QFileInfo info(cFile);
    // The user's file is checked before anything is made of it: a refused file leaves no row and no copy.
    try {
        VerificaImmagine(cFile);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
        return QString();
    }
    if (appendiRiga) {
        if (!appendiRiga())
            return QString();
        if (!cCampo.isEmpty()) {
            // The callback may leave the new row still being inserted or already posted; only a
            // posted one has to be reopened before the field is written.
            if (sezione.state() == DataSetState::Browse)
                sezione.edit();
            sezione.fieldByName(cCampo).setAsString(info.completeBaseName());
            sezione.post();
        }
    }
    // A row that points to another through VEDIVOCE takes no files of its own, since its
    // attachments are looked up under the other row's id.
    if (!sezione.isActive() || sezione.isEmpty() || RigaSpecchio(sezione))
        return QString();
    const QString cChiave = ChiaveAllegato(cCodice, sezione.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    const QString cNome = cChiave + info.fileName();
    const bool lPdf = estensioneMaiuscola(cFile) == u".PDF";
    // For "pianta.jpg" the copy keeps that name after the key, while the final name ends in
    // "pianta.PDF". Passing both lets the copy step ask about an existing PDF.
    const QString cNomePdf = lPdf ? cNome : cChiave + info.completeBaseName() + QStringLiteral(".PDF");
    const QString cCopia = CopiaInCartellaLavoro(cFile, cArchivioPath, cNome, cNomePdf);
    if (cCopia.isEmpty() || lPdf)
        return cCopia;
    try {
        ImmagineInPDF(cCopia);
    } catch (const ValtorError &e) {
        QFile::remove(cCopia);
        MessaggioErrore(conFileUtente(e.message(), cFile, {cCopia, QDir(cArchivioPath).filePath(cNomePdf)}));
        return QString();
    }
    const QString cPdf = QDir(cArchivioPath).filePath(cNomePdf);
    return QFileInfo::exists(cPdf) ? cPdf : QString();
}

// Returns the path of the stored JPG, or an empty string. The name depends only on the row's id,
// so a row has one photograph and a second one replaces it after confirmation.
QString AllegaFoto(ClientDataSet &docFoto, const QString &cArchivioPath, const QString &cFile, bool lAdatta,
    const std::function<bool()> &appendiRiga)
{
    const QFileInfo info(cFile);
    // The user's file is checked before anything is made of it: a refused file leaves no row and no copy.
    try {
        VerificaImmagine(cFile);
    } catch (const ValtorError &e) {
        MessaggioErrore(e.message());
        return QString();
    }
    if (appendiRiga) {
        if (!appendiRiga())
            return QString();
        if (docFoto.state() == DataSetState::Browse)
            docFoto.edit();
        docFoto.fieldByName(QStringLiteral("DATA")).setAsDate(DataScattoFoto(cFile).date());
        docFoto.fieldByName(QStringLiteral("NOTE")).setAsString(info.completeBaseName());
        docFoto.post();
    }
    if (!docFoto.isActive() || docFoto.isEmpty())
        return QString();
    const qint64 nId = docFoto.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    const QString cFoto = QDir(cArchivioPath).filePath(NomeFotografia(nId));
    const QString cEstensione = estensioneMaiuscola(cFile);
    // A photograph is always ".JPG" in capitals: other pictures are converted from a copy of their own type.
    const QString cNomeCopia = cEstensione == u".JPG"
        ? NomeFotografia(nId)
        : QStringLiteral("$DOC$") + idRiempito(nId) + u'.' + info.suffix();
    const QString cCopia = CopiaInCartellaLavoro(cFile, cArchivioPath, cNomeCopia, NomeFotografia(nId));
    if (cCopia.isEmpty())
        return QString();
    // The paths differ only when the source was not a JPG: for id 7, "casa.png" is copied as
    // "$DOC$007.png" and must become "$DOC$007.JPG". The intermediate copy is removed whether the
    // conversion succeeds or not.
    if (cCopia != cFoto) {
        bool lConvertita = false;
        try {
            lConvertita = CaricaImmagineInCampo(cCopia, nullptr);
        } catch (const ValtorError &e) {
            QFile::remove(cCopia);
            MessaggioErrore(conFileUtente(e.message(), cFile, {cCopia, cFoto}));
            return QString();
        }
        if (QFileInfo::exists(cCopia))
            QFile::remove(cCopia);
        if (!lConvertita || !QFileInfo::exists(cFoto))
            return QString();
        TogliEsecuzione(cFoto);
    }
    // PAGINAINTERA is optional here; a missing field counts as false. Full-page photographs keep
    // their size. An error while shrinking is not caught, and by then the photograph is already
    // stored.
    const Field *intera = docFoto.findField(QStringLiteral("PAGINAINTERA"));
    if (lAdatta && !(intera && intera->asBoolean()))
        RiduciFoto(cFoto);
    return cFoto;
}

void RiduciFoto(const QString &cFile)
{
    if (!EsisteFileSicuro(cFile))
        return;
    HourglassGuard clessidra;
    QImageReader lettore(cFile);
    // The pixels are read as stored, without turning them by an orientation tag, so width below
    // means the stored width.
    lettore.setAutoTransform(false);
    const QImage sorgente = lettore.read();
    if (sorgente.isNull())
        throw ValtorError(QStringLiteral("Impossibile leggere l'immagine \"%1\".").arg(nativo(cFile)));
    // f = width in millimetres at 96 dpi / 150 mm; the stored resolution plays no part.
    const double f = (sorgente.width() / 96.0 * 25.4) / 150.0;
    // The width always comes out as 567 pixels, so narrower pictures are enlarged. For 4000 by
    // 3000, f is about 7.056 and the result is 567 by 425. Running it again on that result keeps
    // the size but compresses the JPEG once more.
    const int nLarghezza = int(std::lround(sorgente.width() / f));
    // A very flat picture would round to zero height, which gives an empty image: at 2000 by 1 the
    // quotient is about 0.28, raised here to 1.
    const int nAltezza = std::max(1, int(std::lround(sorgente.height() / f)));
    const QImage ridotta = sorgente.convertToFormat(QImage::Format_RGB32)
                               .scaled(nLarghezza, nAltezza, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The JPEG is encoded in memory first, so a failed encoding leaves the file on disk untouched.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!ridotta.save(&buffer, "JPG"))
        throw ValtorError(QStringLiteral("Impossibile scrivere l'immagine \"%1\".").arg(nativo(cFile)));
    FileReplacement::writeFile(cFile, jpeg);
    TogliEsecuzione(cFile);
}

void RiduciFotoDocumentazione(
    DocumentoPratica &documento, const std::function<void(int nPosizione, int nMassimo)> &avanzamento)
{
    ClientDataSet &foto = documento.ClientDataSetDOCFOTO;
    {
        const Bookmark posizione = foto.bookmark();
        HourglassGuard clessidra;
        // Puts the cursor back and then enables the controls on every way out, including an error
        // from a photograph that cannot be read. It refers to the bookmark, so it must be declared
        // after it. The enclosing block ends before the final message, so the hourglass is gone
        // and the controls are live when the message appears.
        struct Ripristino {
            ClientDataSet &foto;
            const Bookmark &posizione;
            ~Ripristino()
            {
                if (!posizione.isNull())
                    foto.gotoBookmark(posizione);
                foto.enableControls();
            }
        } ripristino {foto, posizione};
        foto.disableControls();
        const int nMassimo = foto.recordCount();
        int nPosizione = 0;
        if (avanzamento)
            avanzamento(nPosizione, nMassimo);
        for (foto.first(); !foto.eof(); foto.next()) {
            // Progress goes from 0 to the record count and advances before each row is handled,
            // also for the full-page rows and those without a file, so it still reaches the
            // maximum.
            if (avanzamento)
                avanzamento(++nPosizione, nMassimo);
            if (foto.fieldByName(QStringLiteral("PAGINAINTERA")).asBoolean())
                continue;
            const QString cFoto
                = QDir(documento.cArchivioPath)
                      .filePath(NomeFotografia(foto.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()));
            if (EsisteFileSicuro(cFoto))
                RiduciFoto(cFoto);
        }
    }
    MessaggioInformazione(QStringLiteral("Operazione completata"));
}

/*
 * Converts a document by running LibreOffice without a window inside a temporary folder that holds
 * its profile, a copy of the source and the output. The program is looked up first, then the
 * profile settings and the copy are put in place before the process starts. The result is checked,
 * read into memory and only then written over the target, so a conversion that fails leaves an
 * existing target as it was. The call blocks until the process ends or its time runs out.
 */
#include "officeconversion.h"

#include "filereplacement.h"
#include "valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString &programSetting()
{
    static QString path;
    return path;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString OfficeConversion::program()
{
    // A path that was set rules out the search: if it is not executable the result is empty, even
    // when LibreOffice could be found on the PATH. An empty setting brings the search back.
    if (!programSetting().isEmpty())
        return QFileInfo(programSetting()).isExecutable() ? programSetting() : QString();
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void OfficeConversion::setProgram(const QString &path)
{
    programSetting() = path;
}

void OfficeConversion::convert(const QString &source, const QString &target, int timeoutSeconds)
{
    const QString soffice = program();
    if (soffice.isEmpty())
        throw ValtorError(QStringLiteral("Per scrivere il file \"%1\" occorre LibreOffice, che non è installato.")
                              .arg(native(target)));
    // The target's suffix serves twice: as the format asked of LibreOffice and as the extension
    // under which the output is looked for.
    const QString format = QFileInfo(target).suffix().toLower();
    // Removed with all its contents when the function is left, by a throw as well, so the result
    // has to be read before returning.
    QTemporaryDir work;
    if (!work.isValid())
        throw ValtorError(QStringLiteral("Impossibile creare una cartella temporanea per la conversione."));
    const QDir dir(work.path());
    // The settings must sit in the user subfolder of the profile folder passed on the command
    // line, and be there before the program starts, because it reads them on loading.
    dir.mkpath(QStringLiteral("profilo/user"));
    // Workbooks are recalculated when loaded, so that what is converted shows the values of its formulas.
    QFile registro(dir.filePath(QStringLiteral("profilo/user/registrymodifications.xcu")));
    if (registro.open(QIODevice::WriteOnly)) {
        registro.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                       "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
                       "oor:op=\"fuse\"><value>0</value></prop></item>\n"
                       "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"ODFRecalcMode\" "
                       "oor:op=\"fuse\"><value>0</value></prop></item>\n"
                       "</oor:items>\n");
        registro.close();
    }
    dir.mkpath(QStringLiteral("uscita"));
    // The source is copied under a plain name: the result is named after it.
    const QString input = dir.filePath(QStringLiteral("documento.") + QFileInfo(source).suffix().toLower());
    if (!QFile::copy(source, input))
        throw ValtorError(QStringLiteral("Impossibile leggere il file \"%1\".").arg(native(source)));

    QProcess process;
    process.setProgram(soffice);
    // A profile of its own keeps this run apart from a LibreOffice the user may have open, which
    // would otherwise hold the lock on the shared profile or take over the request.
    process.setArguments({QStringLiteral("-env:UserInstallation=")
            + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profilo"))).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
        QStringLiteral("--outdir"), dir.filePath(QStringLiteral("uscita")), input});
    // Error output joins standard output, so the readAll() below picks up both for the message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // Starting has its own limit of 30 seconds; timeoutSeconds counts from there, so a value of 60
    // can block for up to about 90 seconds.
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(timeoutSeconds * 1000);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        throw ValtorError(QStringLiteral("LibreOffice non ha convertito il file \"%1\" entro %2 secondi.")
                              .arg(native(target))
                              .arg(timeoutSeconds));
    }
    const QString output = dir.filePath(QStringLiteral("uscita/documento.") + format);
    // A zero exit code alone is not taken as success: the output must also exist and not be empty,
    // otherwise an empty file could replace a good target.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(output).isFile()
        || QFileInfo(output).size() == 0) {
        const QString detail = QString::fromLocal8Bit(process.readAll()).trimmed();
        throw ValtorError(QStringLiteral("LibreOffice non è riuscito a scrivere il file \"%1\"%2.")
                              .arg(native(target), detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    QFile result(output);
    if (!result.open(QIODevice::ReadOnly))
        throw ValtorError(QStringLiteral("Impossibile leggere il file convertito da LibreOffice."));
    FileReplacement::writeFile(target, result.readAll());
}

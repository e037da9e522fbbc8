/*
 * Gives a test its own settings trees and program folders inside radice, and undoes the
 * process-wide changes afterwards. SetUp saves the environment and the working directory, creates
 * the folders and points the two XDG variables at them; scriviCartelle and copiaTabelleSistema
 * come after that, because they write into those places.
 */
#include "ambienteavvio.h"

#include "shell/avvio.h"

#include <QDir>
#include <QFile>

namespace shelltest {

void AmbienteAvvio::SetUp()
{
    m_configDirs = qgetenv("XDG_CONFIG_DIRS");
    m_configHome = qgetenv("XDG_CONFIG_HOME");
    m_cwd = QDir::currentPath();
    for (const char *nome : {"etc", "home", "bin", "Sistema", "Testi", "Documenti", "Comune"})
        QDir().mkpath(cartella(QLatin1String(nome)));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(cartella(QStringLiteral("etc"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cartella(QStringLiteral("home"))));
}

void AmbienteAvvio::TearDown()
{
    QDir::setCurrent(m_cwd);
    auto ripristina = [](const char *nome, const QByteArray &valore) {
        // qgetenv gives a null array for a variable that was unset and an empty one for a variable
        // set to nothing, so the two are restored differently.
        if (valore.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valore);
    };
    ripristina("XDG_CONFIG_DIRS", m_configDirs);
    ripristina("XDG_CONFIG_HOME", m_configHome);
}

void AmbienteAvvio::scriviCartelle(RegistryRoot root, const QString &cTempPath)
{
    Registry registro(root);
    registro.openKey(cChiaveProdotto, true);
    registro.writeString(QStringLiteral("BinPath"), cartella(QStringLiteral("bin")));
    // A null path gets the default; an empty string is written as it is.
    registro.writeString(
        QStringLiteral("TempPath"), cTempPath.isNull() ? cartella(QStringLiteral("temp/valtor")) : cTempPath);
    registro.writeString(QStringLiteral("TestiPath"), cartella(QStringLiteral("Testi")));
    registro.writeString(QStringLiteral("DataPath"), cartella(QStringLiteral("Documenti")));
    registro.writeString(QStringLiteral("SystemPath"), cartella(QStringLiteral("Sistema")));
    registro.openKey(cChiaveProduttore, true);
    registro.writeString(QStringLiteral("CommonPath"), cartella(QStringLiteral("Comune")));
}

void AmbienteAvvio::copiaTabelleSistema()
{
    const QDir spedita(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"));
    for (const char *nome : {"COMUNI.CDS", "UFFICI.CDS", "QUALITATERRENI.CDS", "VALORICARATTERISTICHE.CDS",
             "OPZIONI.CDS", "AUTOUPDATE.CDS"}) {
        const QString file = QLatin1String(nome);
        // QFile::copy does not overwrite, so a second call in the same test fails here.
        ASSERT_TRUE(QFile::copy(spedita.filePath(file), QDir(cartella(QStringLiteral("Sistema"))).filePath(file)))
            << nome;
    }
}

} // namespace shelltest

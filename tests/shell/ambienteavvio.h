#pragma once

#include "platform/registry/registry.h"
#include "testsupport.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace shelltest {

// Settings trees of both roots, and the program's folders, in a temporary folder; the environment, the
// working directory and the prompter are restored afterwards.
class AmbienteAvvio : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString cartella(const QString &nome) const { return radice.filePath(nome); }
    // Writes the product key (with the five folders) and the maker's key (CommonPath) into a root.
    void scriviCartelle(RegistryRoot root, const QString &cTempPath = QString());
    // Copies the lookup and option tables of the shipped system folder into the test's system folder.
    void copiaTabelleSistema();

    TempFolder radice;
    ScriptedPrompter prompter;

private:
    QByteArray m_configDirs;
    QByteArray m_configHome;
    QString m_cwd;
};

} // namespace shelltest

/*
 * Keeps parsed tables by file name with the identity the file had when read, so that later readers
 * share one parse until the file changes. carica leaves its entry in the cache, while apri moves
 * it out.
 */
#include "tabellelette.h"

#include <QFile>
#include <sys/stat.h>

bool TabelleLette::identitaDi(const QString &cFile, Identita &identita)
{
    struct stat st;
    if (::stat(QFile::encodeName(cFile).constData(), &st) != 0)
        return false;
    identita = Identita {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    return true;
}

std::unique_ptr<ClientDataSet> TabelleLette::carica(const QString &cFile)
{
    auto tabella = std::make_unique<ClientDataSet>();
    Identita identita;
    // Taken before the load: if the file is replaced in between, the entry carries the old
    // identity and the next reader parses again.
    const bool nota = identitaDi(cFile, identita);
    const auto it = m_lette.constFind(cFile);
    if (nota && it != m_lette.cend() && it->identita == identita) {
        tabella->openShared(it->tabella);
        return tabella;
    }
    m_lette.remove(cFile);
    tabella->loadFromFile(cFile);
    // Without an identity the table is returned but not kept.
    if (nota)
        m_lette.insert(cFile, {identita, tabella->share()});
    return tabella;
}

void TabelleLette::apri(const QString &cFile, ClientDataSet &dataSet)
{
    Identita identita;
    const auto it = m_lette.find(cFile);
    if (it != m_lette.end() && identitaDi(cFile, identita) && it->identita == identita) {
        SharedTable tabella = std::move(it->tabella);
        m_lette.erase(it);
        dataSet.openShared(std::move(tabella));
        return;
    }
    m_lette.remove(cFile);
    dataSet.loadFromFile(cFile);
}

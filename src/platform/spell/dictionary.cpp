/*
 * Checks the spelling of single words, either with hunspell or against a fixed word list.
 * openItalianDictionary tries folders in order and returns the first dictionary that
 * HunspellDictionary::open accepts. From then on isCorrect converts each word to the dictionary's
 * own encoding before asking hunspell.
 */
#include "dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell.hxx>

struct HunspellDictionary::Impl {
    Impl(const QByteArray &aff, const QByteArray &dic)
        : hunspell(aff.constData(), dic.constData())
    {
        const QString name = QString::fromStdString(hunspell.get_dict_encoding());
        utf8 = name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!utf8)
            encoder = QStringEncoder(name.toLatin1().constData());
    }
    std::string toDictionary(const QString &word)
    {
        // QString's own conversion gives UTF-8, which also serves as the fallback when Qt has no
        // encoder for the encoding named in the .aff file.
        if (utf8 || !encoder.isValid())
            return word.toStdString();
        const QByteArray bytes = encoder.encode(word);
        return bytes.toStdString();
    }

    Hunspell hunspell;
    bool utf8 = true;
    QStringEncoder encoder;
};

// Defined here because unique_ptr needs the complete Impl to delete it.
HunspellDictionary::~HunspellDictionary() = default;

std::unique_ptr<HunspellDictionary> HunspellDictionary::open(const QString &affPath, const QString &dicPath)
{
    const QFileInfo aff(affPath);
    const QFileInfo dic(dicPath);
    if (!aff.isFile() || !aff.isReadable() || !dic.isFile() || !dic.isReadable())
        return nullptr;
    std::unique_ptr<HunspellDictionary> dictionary(new HunspellDictionary);
    dictionary->m_impl = std::make_unique<Impl>(QFile::encodeName(affPath), QFile::encodeName(dicPath));
    return dictionary;
}

bool HunspellDictionary::isCorrect(const QString &word) const
{
    // Empty text counts as correct without asking hunspell; WordListDictionary, in contrast,
    // accepts it only if listed.
    if (word.isEmpty())
        return true;
    return m_impl->hunspell.spell(m_impl->toDictionary(word));
}

WordListDictionary::WordListDictionary(const QStringList &words)
    : m_words(words.cbegin(), words.cend())
{
}

bool WordListDictionary::isCorrect(const QString &word) const
{
    return m_words.contains(word);
}

std::unique_ptr<Dictionary> openItalianDictionary()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("VALTOR_HUNSPELL_PATH");
    if (!own.isEmpty())
        folders << own;
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/local/share/hunspell")
            << QStringLiteral("/usr/share/myspell");
    // Both files must be in the same folder; a folder with just one of them is passed over.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (auto dictionary = HunspellDictionary::open(
                dir.filePath(QStringLiteral("it_IT.aff")), dir.filePath(QStringLiteral("it_IT.dic"))))
            return dictionary;
    }
    return nullptr;
}

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

// A spelling dictionary: the real one is hunspell's, tests use a word list.
class Dictionary {
public:
    virtual ~Dictionary() = default;
    virtual bool isCorrect(const QString &word) const = 0;
};

// A hunspell dictionary (.aff and .dic files).
class HunspellDictionary : public Dictionary {
public:
    ~HunspellDictionary() override;
    // nullptr when either file is missing or unreadable.
    static std::unique_ptr<HunspellDictionary> open(const QString &affPath, const QString &dicPath);
    bool isCorrect(const QString &word) const override;

private:
    HunspellDictionary() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The words given, compared exactly.
class WordListDictionary : public Dictionary {
public:
    explicit WordListDictionary(const QStringList &words);
    bool isCorrect(const QString &word) const override;

private:
    QSet<QString> m_words;
};

// The system's Italian dictionary (it_IT of the hunspell folders, $VALTOR_HUNSPELL_PATH first); nullptr when
// it is not installed.
std::unique_ptr<Dictionary> openItalianDictionary();

#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Words that came out garbled when names were replaced in the texts; a user text never shows them.
// Settings keys and the survey format's element names are not user texts: the stored files keep them.
TEST(TestiUtente, NoUserTextHoldsAGarbledWord)
{
    static const QRegularExpression letterale(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression guasta(
        QStringLiteral("vezor|virurirovor"), QRegularExpression::CaseInsensitiveOption);
    QStringList trovate;
    QDirIterator it(sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n');
        for (int n = 0; n < righe.size(); ++n) {
            if (righe.at(n).trimmed().startsWith(QLatin1String("//")))
                continue;
            auto m = letterale.globalMatch(righe.at(n));
            while (m.hasNext()) {
                const QString testo = m.next().captured(1);
                if (testo.startsWith(QLatin1String("\\\\SOFTWARE")) || testo.startsWith(QLatin1String("GruppoUnita")))
                    continue;
                if (guasta.match(testo).hasMatch())
                    trovate << QStringLiteral("%1:%2: %3").arg(it.fileName()).arg(n + 1).arg(testo);
            }
        }
    }
    EXPECT_TRUE(trovate.isEmpty()) << trovate.join(u'\n').toStdString();
}

} // namespace

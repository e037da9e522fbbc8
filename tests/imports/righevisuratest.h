#pragma once

#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Helpers shared by the survey tests.
namespace visuratest {

// One text piece of a survey page at horizontal position x, as the PDF reader gives it.
inline QString pezzo(double x, const QString &testo, double y = 100)
{
    return QStringLiteral("%1,%2,#000000,8,\"Arial\",\"%3\"").arg(x).arg(y).arg(testo);
}

using Valori = std::vector<std::pair<const char *, QVariant>>;

// Compares the fields of record n (1-based) with the expected values: texts as texts, numbers as numbers,
// flags as flags, an invalid QVariant as a null field.
inline void controllaRiga(ClientDataSet &ds, int n, const Valori &attesi)
{
    ASSERT_LE(n, ds.recordCount());
    ds.setRecNo(n);
    for (const auto &[nome, atteso] : attesi) {
        const Field &f = ds.fieldByName(QString::fromLatin1(nome));
        SCOPED_TRACE(testing::Message() << "riga " << n << " campo " << nome);
        if (!atteso.isValid())
            EXPECT_TRUE(f.isNull()) << f.asString().toStdString();
        else if (atteso.typeId() == QMetaType::Double)
            EXPECT_NEAR(f.asFloat(), atteso.toDouble(), 1e-9);
        else if (atteso.typeId() == QMetaType::Int)
            EXPECT_EQ(f.asInteger(), atteso.toInt());
        else if (atteso.typeId() == QMetaType::QDate)
            EXPECT_EQ(f.asDate(), atteso.toDate());
        else if (atteso.typeId() == QMetaType::Bool)
            EXPECT_EQ(f.asBoolean(), atteso.toBool());
        else
            EXPECT_EQ(f.asString(), atteso.toString());
    }
}

} // namespace visuratest

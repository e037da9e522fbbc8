/*
 * Checks the functions that turn a dataset field into the text a user reads or edits. Each case
 * builds a one-record ClientDataSet, posts a value and calls the function with true for the shown
 * text and false for the edit text. The tables casiTesto and casiDocumento feed the two
 * parameterized suites, and the two separate tests attach a function to a field with setOnGetText
 * and read it back through the field or a bound memo. Number texts depend on the separators in
 * force, so those tests hold a ScopedFormatSettings while they format.
 */
#include "common/testicampo.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/editorbindings.h"
#include "testsupport.h"

#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TestoCampo = QString (*)(const Field &, bool);

// One record per case: the value of a field of that type, the text shown with Italian separators and
// with the English ones, and the edit text (Italian).
struct CasoTesto {
    const char *name;
    TestoCampo funzione;
    FieldType tipo;
    // Number of decimals for the ftBCD rows. With 1, -1500.25 is already "-1500,3" in the edit
    // text, while the ftFloat row with 0 rounds 2.6 to "3" only for display and still edits "2,6".
    int dimensione;
    QVariant valore;
    QString italiano;
    QString inglese;
    // Edit texts carry no grouping, currency sign, percent sign or padding zeros: 1234567.5 is
    // shown as "1.234.567,50" and edited as "1234567,5". A zero that is shown as blank is still
    // edited as "0"; only a null value gives an empty edit text.
    QString modifica;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

const CasoTesto casiTesto[] = {
    {"NumeroRaggruppato", TestoCampoNumero, ftBCD, 2, 1234567.5, "1.234.567,50", "1,234,567.50", "1234567,5"},
    {"NumeroZeroVuoto", TestoCampoNumero, ftBCD, 2, 0, "", "", "0"},
    {"NumeroNulloVuoto", TestoCampoNumero, ftBCD, 2, QVariant(), "", "", ""},
    {"NumeroIntero", TestoCampoNumero, ftInteger, 0, 12345, "12.345", "12,345", "12345"},
    {"NumeroFloatSenzaDecimali", TestoCampoNumero, ftFloat, 0, 2.6, "3", "3", "2,6"},
    {"NumeroNegativo", TestoCampoNumero, ftBCD, 1, -1500.25, "-1.500,3", "-1,500.3", "-1500,3"},
    {"NumeroZeroMostrato", TestoCampoNumeroZero, ftBCD, 2, 0, "0,00", "0.00", "0"},
    {"NumeroZeroValore", TestoCampoNumeroZero, ftBCD, 3, 1.25, "1,250", "1.250", "1,25"},
    {"Importo", TestoCampoImporto, ftBCD, 2, 1234.5, "€ 1.234,50", "€ 1,234.50", "1234,5"},
    {"ImportoZero", TestoCampoImporto, ftBCD, 2, 0, "€ 0,00", "€ 0.00", "0"},
    {"Percentuale", TestoCampoPercentuale, ftBCD, 1, 12.5, "12,5%", "12.5%", "12,5"},
    {"PercentualeZero", TestoCampoPercentuale, ftBCD, 1, 0, "0,0%", "0.0%", "0"},
    {"PercentualeNonZero", TestoCampoPercentualeNonZero, ftBCD, 2, 12.5, "12,50%", "12.50%", "12,5"},
    {"PercentualeNonZeroVuota", TestoCampoPercentualeNonZero, ftBCD, 2, 0, "", "", "0"},
    {"MemoSenzaACapo", TestoCampoMemo, ftWideMemo, 0, "Prima riga\r\nseconda riga\r\n", "Prima rigaseconda riga",
        "Prima rigaseconda riga", "Prima riga\r\nseconda riga\r\n"},
};

class TestoCampoTest : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(TestoCampoTest, UnderBothSeparatorSettings)
{
    const CasoTesto &c = GetParam();
    ClientDataSet ds;
    ds.addField(QStringLiteral("CAMPO"), c.tipo, c.dimensione);
    ds.createDataSet();
    // The reference is taken before any record exists and serves for the whole test, because the
    // field reads whichever record is current.
    Field &campo = ds.field(0);
    {
        // The inner block ends the Italian settings before the English ones start. The record is
        // not written again in between, so the second check proves that the text is composed at
        // each call from the separators in force.
        const ScopedFormatSettings italiano(u',', u'.');
        ds.append();
        // An invalid QVariant, as in NumeroNulloVuoto, leaves the field null, which is a different
        // case from a stored 0.
        campo.setValue(c.valore);
        ds.post();
        EXPECT_EQ(c.funzione(campo, true), c.italiano);
        EXPECT_EQ(c.funzione(campo, false), c.modifica);
    }
    const ScopedFormatSettings inglese(u'.', u',');
    EXPECT_EQ(c.funzione(campo, true), c.inglese);
}

INSTANTIATE_TEST_SUITE_P(Casi, TestoCampoTest, ::testing::ValuesIn(casiTesto),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestoCampoTest, BoundAsTheFieldsDisplayText)
{
    const ScopedFormatSettings italiano(u',', u'.');
    ClientDataSet ds;
    ds.addField(QStringLiteral("VALORE"), ftBCD, 2);
    ds.createDataSet();
    ds.append();
    ds.field(0).setAsFloat(1234.5);
    ds.post();
    // The function is attached after the value is posted, so it affects reading only:
    // displayText() passes true to it and editText() passes false.
    ds.field(0).setOnGetText(TestoCampoImporto);
    EXPECT_EQ(ds.field(0).displayText(), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(ds.field(0).editText(), QStringLiteral("1234,5"));
}

TEST(TestoCampoTest, EditingAMemoKeepsItsLines)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("NOTE"), ftWideMemo);
    ds.createDataSet();
    ds.append();
    ds.field(0).setAsString(QStringLiteral("Prima riga\r\nseconda riga"));
    ds.post();
    ds.field(0).setOnGetText(TestoCampoMemo);
    DataSource source(&ds);
    QPlainTextEdit memo;
    new MemoBinding(&memo, &source, QStringLiteral("NOTE"));
    QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
    // The memo is never shown, so focus events are sent by hand. Focus in has to bring the edit
    // text with its line break into the memo; if the joined display text stayed there, the
    // keystroke below would save the two lines as one.
    QApplication::sendEvent(&memo, &entra);
    // The caret goes to the end so that the typed full stop follows the last word.
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("."));
    QFocusEvent esce(QEvent::FocusOut, Qt::TabFocusReason);
    // Focus out writes the text to the field and puts the display text back, which is why the
    // field and the memo differ in the two checks.
    QApplication::sendEvent(&memo, &esce);
    EXPECT_EQ(ds.field(0).asString(), QStringLiteral("Prima riga\r\nseconda riga."));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Prima rigaseconda riga."));
}

struct CasoDocumento {
    const char *name;
    const char *tipo;
    const char *numero;
    const char *autorita;
    QDate data;
    // Number and type are both required, or the text is empty. Authority and date go together: if
    // one is missing, only "Patente n. U1" remains. The participle follows the type, "rilasciata"
    // for the card and "rilasciato" for the passport.
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(CasoDocumento)

const CasoDocumento casiDocumento[] = {
    {"Completo", "Carta d'identità", "AB123", "Comune di Roma", QDate(2020, 2, 1),
        "Carta d'identità n. AB123 rilasciata da Comune di Roma in data 01/02/2020"},
    {"Passaporto", "Passaporto", "YA000", "Questura di Milano", QDate(2019, 12, 31),
        "Passaporto n. YA000 rilasciato da Questura di Milano in data 31/12/2019"},
    {"SenzaData", "Patente", "U1", "Prefettura", QDate(), "Patente n. U1"},
    {"SenzaAutorita", "Patente", "U1", "", QDate(2020, 1, 1), "Patente n. U1"},
    {"SenzaNumero", "Patente", "", "Prefettura", QDate(2020, 1, 1), ""},
    {"SenzaTipo", "", "U1", "Prefettura", QDate(2020, 1, 1), ""},
};

class TestoCampoDocumentoTest : public ::testing::TestWithParam<CasoDocumento> { };

TEST_P(TestoCampoDocumentoTest, FromTheRecord)
{
    const CasoDocumento &c = GetParam();
    const ScopedFormatSettings italiano(u',', u'.');
    ClientDataSet ds;
    for (const char *nome : {"TIPODOC", "NUMDOC", "AUTDOC"})
        ds.addField(QString::fromLatin1(nome), ftWideString, 50);
    ds.addField(QStringLiteral("DATADOC"), ftDate);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("TIPODOC")).setAsString(QString::fromUtf8(c.tipo));
    ds.fieldByName(QStringLiteral("NUMDOC")).setAsString(QString::fromUtf8(c.numero));
    ds.fieldByName(QStringLiteral("AUTDOC")).setAsString(QString::fromUtf8(c.autorita));
    // An invalid QDate stands for a missing date and leaves DATADOC null.
    if (c.data.isValid())
        ds.fieldByName(QStringLiteral("DATADOC")).setAsDate(c.data);
    ds.post();
    // Only the type field is passed; the function has to find number, authority and date in the
    // same record.
    const Field &tipo = ds.fieldByName(QStringLiteral("TIPODOC"));
    EXPECT_EQ(TestoCampoDocumento(tipo, true), c.atteso);
    // Editing the type never sees the composed text.
    EXPECT_EQ(TestoCampoDocumento(tipo, false), QString::fromUtf8(c.tipo));
}

INSTANTIATE_TEST_SUITE_P(Casi, TestoCampoDocumentoTest, ::testing::ValuesIn(casiDocumento),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

/*
 * Exercises the OMI zones and quotations from their two sources, the agency's semester files and
 * the online service, up to the dialog that picks a property's zone. The import tests write small
 * CSV files into one temporary folder, convert them into tables in another, and load zones first
 * and then the quotations of one zone. The service tests put a real network transport in front of
 * loopback HTTPS servers and check what is cached, told to the user or thrown. The page parsers
 * are tested on plain strings, and the dialog tests act through a handler that plays the user.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/net/httptransport.h"
#include "platform/ui/modalrunner.h"
#include "serverhttps.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "valuation/tselezionezonaomiform.h"
#include "valuation/valoreomi.h"
#include "valuation/zoneomi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves just this function, and the calling test goes on. The data reaches the
// disk when f is destroyed at the end.
void scrivi(const QString &cFile, const QByteArray &dati)
{
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// A semester as the agency delivers it: the zone file in ISO-8859-1 with quoted descriptions, the quotations
// in ASCII, a trailing ";" on every line.
void semestreAgenzia(const QString &cCartella, const QByteArray &cSemestre = "2018/1")
{
    // The file names carry the semester without its slash: "2018/1" gives "2018" + "1" = "20181".
    const QByteArray codice = cSemestre.left(4) + cSemestre.right(1);
    // A title, a column header and three zones, two for H501 and one for D773. The byte C0 is À in
    // ISO-8859-1, and its escape ends there because L is not a hexadecimal digit.
    scrivi(QDir(cCartella).filePath(QStringLiteral("QI_1_1_%1_ZONE.csv").arg(QString::fromLatin1(codice))),
        "Quotazioni Immobiliari : Informazioni di Zona OMI - Semestre " + cSemestre
            + " - elaborazione\r\n"
              "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;Comune_descrizione;Fascia;"
              "Zona_Descr;Zona;LinkZona;Cod_tip_prev;Descr_tip_prev;Stato_prev;Microzona;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;B;'CENTRO STORICO';B1;RM00000001;20;Abitazioni civili;N;1;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;C;'QUARTIERE SAN LORENZO - VIA DEI SABELLI';C2;RM00000002;"
              "20;Abitazioni civili;N;2;\r\n"
              "CENTRO;LAZIO;RM;12058040;D773; ;D773;FRASCATI;B;'CENTRALE/VILLA \xC0LDOBRANDINI';B1;RM00000040;20;"
              "Abitazioni civili;N;1;\r\n");
    scrivi(QDir(cCartella).filePath(QStringLiteral("QI_1_1_%1_VALORI.csv").arg(QString::fromLatin1(codice))),
        "Quotazioni Immobiliari : Valori di Mercato - Semestre " + cSemestre
            + "\r\n"
              "Area_territoriale;Regione;Prov;Comune_ISTAT;Comune_cat;Sez;Comune_amm;Comune_descrizione;Fascia;Zona;"
              "LinkZona;Cod_Tip;Descr_Tipologia;Stato;Stato_prev;Compr_min;Compr_max;Sup_NL_compr;Loc_min;Loc_max;"
              "Sup_NL_loc;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;B;B1;RM00000001;20;Abitazioni civili;NORMALE;P;5000;7400;L;"
              "17,5;25;L;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;B;B1;RM00000001;5;Negozi;OTTIMO;P;4000;8000;L;20;40;L;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;B;B1;RM00000001;13;Box;;P;3100;4600;L;12;17;L;\r\n"
              "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;C;C2;RM00000002;6;Uffici;NORMALE;P;2900;4100;L;11;15;L;\r\n");
}

// The tests put the agency's files into comune and have the converted semester tables written
// under sistema, so each starts from two empty folders.
class ImportazioneOMI : public ::testing::Test {
protected:
    // Loads the zones of one municipality from the first semester of 2018 and returns municipality
    // code, zone code and description for each. The province is fixed to RM and the services are
    // left at their defaults. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    QList<std::tuple<QString, QString, QString>> zone(const QString &cComune)
    {
        ClientDataSet z;
        EXPECT_TRUE(CaricaZoneOMI(z, QDir(sistema.path()).filePath(QStringLiteral("OMI/ZONE2018.01.CDS")), cComune,
            QStringLiteral("RM"), comune.path(), {}));
        QList<std::tuple<QString, QString, QString>> r;
        for (z.first(); !z.eof(); z.next())
            r << std::tuple {z.fieldByName("CODICECOMUNE").asString(), z.fieldByName("CODICE").asString(),
                z.fieldByName("DESCRIZIONE").asString()};
        return r;
    }
    TempFolder comune, sistema;
};

// A damaged row refuses its semester, naming the file and the line, and the other semesters still convert.
struct CasoRigaGuasta {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    const char *riga;
    // Text that the error message must contain, either the reason, the offending value or the
    // column.
    const char *motivo;
};
VALTOR_PRINT_CASE_NAME(CasoRigaGuasta)

class SemestreGuasto : public ImportazioneOMI, public ::testing::WithParamInterface<CasoRigaGuasta> { };

TEST_P(SemestreGuasto, IsRefusedAndTheOthersConvert)
{
    // Two sound semesters are written first, and the damage then goes into 2018/1 alone.
    semestreAgenzia(comune.path(), "2018/1");
    semestreAgenzia(comune.path(), "2018/2");
    const QString cValori = QDir(comune.path()).filePath(QStringLiteral("QI_1_1_20181_VALORI.csv"));
    QFile f(cValori);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(GetParam().riga) + "\r\n");
    // Closed before the import, so that the buffered row is on disk when the file is read.
    f.close();
    try {
        ImportaSemestriOMI(comune.path(), sistema.path());
        FAIL() << "the damaged semester was converted";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QI_1_1_20181_VALORI.csv"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("riga 7"))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().motivo))) << e.what();
    }
    // The semester 2018/2 is converted although the call threw, so one bad file does not cost the
    // user the others.
    EXPECT_EQ(SemestriOMI(sistema.path()), QStringList {QStringLiteral("ZONE2018.02.CDS")});
    // Nothing of the refused semester may stay behind, or its quotations could pass for a
    // converted semester.
    EXPECT_FALSE(QDir(comune.path()).exists(QStringLiteral("OMI/2018/01/OMIVALORI.DAT")));
}

// The first row stops after 13 of the 21 columns. The second has text where the minimum price
// belongs. The third stops after column 18 with column 17 empty, and its message must name that
// column.
INSTANTIATE_TEST_SUITE_P(Righe, SemestreGuasto,
    ::testing::Values(
        CasoRigaGuasta {"cutShort", "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;C;C2;RM00000002;6;Uffici", "incompleta"},
        CasoRigaGuasta {"notAvailable",
            "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;C;C2;RM00000002;6;Uffici;NORMALE;P;n.d.;4100;L;11;15;L;",
            "\"n.d.\""},
        CasoRigaGuasta {"empty",
            "CENTRO;LAZIO;RM;12058091;H501; ;H501;ROMA;C;C2;RM00000002;6;Uffici;NORMALE;P;2900;;L;", "Compr_max"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportazioneOMI, TheAgencyFilesBecomeTheSemesterTablesAndItsCaches)
{
    semestreAgenzia(comune.path());
    const QList<SemestreOMI> importati = ImportaSemestriOMI(comune.path(), sistema.path());
    ASSERT_EQ(importati.size(), 1);
    EXPECT_EQ(importati[0].cSemestre, QStringLiteral("ZONE2018.01.CDS"));
    // Counted over the whole semester: three zones in two municipalities, and four quotations for
    // two of those zones.
    EXPECT_EQ(importati[0].nZone, 3);
    EXPECT_EQ(importati[0].nQuotazioni, 4);
    EXPECT_EQ(SemestriOMI(sistema.path()), QStringList {QStringLiteral("ZONE2018.01.CDS")});
    // Converted once.
    EXPECT_TRUE(ImportaSemestriOMI(comune.path(), sistema.path()).isEmpty());

    // The zone cache grows by municipality from the semester's table; the accent is read right.
    EXPECT_EQ(zone(QStringLiteral("D773")),
        (QList<std::tuple<QString, QString, QString>> {{QStringLiteral("D773"), QStringLiteral("RM00000040"),
            QStringLiteral("B1 - CENTRALE/VILLA ÀLDOBRANDINI")}}));
    // Asking for H501 and then again for D773 must neither mix the two municipalities nor add the
    // Frascati zone a second time.
    EXPECT_EQ(zone(QStringLiteral("H501")).size(), 2);
    EXPECT_EQ(zone(QStringLiteral("D773")).size(), 1);

    // The quotations are loaded against a zone dataset, so the zones of H501 have to be in z
    // before CaricaValoriOMI is called.
    ClientDataSet z;
    CaricaZoneOMI(z, QDir(sistema.path()).filePath(QStringLiteral("OMI/ZONE2018.01.CDS")), QStringLiteral("H501"),
        QStringLiteral("RM"), comune.path(), {});
    ClientDataSet v;
    ServiziZoneOMI senzaRete;
    // Any question to the user would end the test with an exception. The return type has to be
    // written out, because a body that just throws would be deduced as void.
    senzaRete.Conferma = [](const QString &) -> bool { throw std::logic_error("nessuna domanda"); };
    ASSERT_TRUE(CaricaValoriOMI(v, z, sistema.path(), comune.path(), QStringLiteral("ZONE2018.01.CDS"),
        QStringLiteral("RM00000001"), false, senzaRete));
    QStringList righe;
    // Each row becomes one line of text, so a single comparison checks codes, state, prices and
    // order. In the expected list the agency's 20, 5 and 13 appear as 01, 02 and 07, with 2 as the
    // destination of the shops and 1 for the other two.
    for (v.first(); !v.eof(); v.next())
        righe << QStringLiteral("%1 %2 %3 %4-%5")
                     .arg(v.fieldByName("IDTIPOLOGIA").asString(), v.fieldByName("DESTINAZIONE").asString(),
                         v.fieldByName("STATO").asString())
                     .arg(v.fieldByName("MIN").asInteger())
                     .arg(v.fieldByName("MAX").asInteger());
    // The agency's own codes become the tipologia codes; an empty state is normal.
    EXPECT_EQ(righe,
        (QStringList {QStringLiteral("01 1 NORMALE 5000-7400"), QStringLiteral("02 2 OTTIMO 4000-8000"),
            QStringLiteral("07 1 NORMALE 3100-4600")}));
    // Loaded again the zone's rows are replaced, not doubled.
    ASSERT_TRUE(CaricaValoriOMI(v, z, sistema.path(), comune.path(), QStringLiteral("ZONE2018.01.CDS"),
        QStringLiteral("RM00000001"), false, senzaRete));
    // The same dataset was loaded twice, and three rows instead of six show that the second load
    // replaced the first.
    EXPECT_EQ(v.recordCount(), 3);
    // A zone that is not the semester's loads nothing.
    EXPECT_FALSE(CaricaValoriOMI(v, z, sistema.path(), comune.path(), QStringLiteral("ZONE2018.01.CDS"),
        QStringLiteral("XX99999999"), false, senzaRete));
}

TEST_F(ImportazioneOMI, FilesNotOfTheAgencyAreRefusedByName)
{
    // The name fits the agency's pattern but the columns do not, so the refusal has to come from
    // reading the content.
    scrivi(QDir(comune.path()).filePath(QStringLiteral("QI_1_1_20181_ZONE.csv")), "zona;altro\r\n1;2\r\n");
    scrivi(QDir(comune.path()).filePath(QStringLiteral("QI_1_1_20181_VALORI.csv")), "");
    try {
        ImportaSemestriOMI(comune.path(), sistema.path());
        FAIL() << "accepted";
    } catch (const ValtorError &e) {
        // Both files are unusable, and the message is expected to name the zone file.
        EXPECT_TRUE(e.message().contains(QStringLiteral("QI_1_1_20181_ZONE.csv"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QDir(comune.path()).exists(QStringLiteral("OMI.2018.01")));
}

TEST_F(ImportazioneOMI, TheTwoRealSemestersFromTheirArchives)
{
    // The archives lie outside the test's own folders and may be absent, in which case the test is
    // skipped instead of failing.
    const QString cDati = sourcePath(QStringLiteral("../shared/omi"));
    if (!QFileInfo::exists(QDir(cDati).filePath(QStringLiteral("omi-2018-1.zip"))))
        GTEST_SKIP() << "i semestri dell'Agenzia non sono in " << cDati.toStdString();
    // The import works on copies in the temporary folder, so the shared archives stay as they are.
    for (const char *zip : {"omi-2018-1.zip", "omi-2018-2.zip"})
        ASSERT_TRUE(
            QFile::copy(QDir(cDati).filePath(QLatin1String(zip)), QDir(comune.path()).filePath(QLatin1String(zip))));
    const QList<SemestreOMI> importati = ImportaSemestriOMI(comune.path(), sistema.path());
    ASSERT_EQ(importati.size(), 2);
    EXPECT_EQ(SemestriOMI(sistema.path()).size(), 2);
    for (const SemestreOMI &s : importati) {
        // Lower bounds instead of exact counts: they catch an import that stops early or drops
        // many rows without fixing the precise size of each semester.
        EXPECT_GT(s.nZone, 27000) << s.cSemestre.toStdString();
        EXPECT_GT(s.nQuotazioni, 150000) << s.cSemestre.toStdString();
    }
    // Alessandria (A182), zone B1 of the 1st semester 2018: "Abitazioni civili" NORMALE 720-910 as in the file.
    const QList<std::tuple<QString, QString, QString>> z = zone(QStringLiteral("A182"));
    ASSERT_FALSE(z.isEmpty());
    EXPECT_TRUE(std::any_of(z.begin(), z.end(), [](const auto &r) {
        return std::get<1>(r) == QLatin1String("AL00000001") && std::get<2>(r) == QLatin1String("B1 - CENTRO URBANO");
    }));
    ClientDataSet zc;
    CaricaZoneOMI(zc, QDir(sistema.path()).filePath(QStringLiteral("OMI/ZONE2018.01.CDS")), QStringLiteral("A182"),
        QStringLiteral("AL"), comune.path(), {});
    ClientDataSet v;
    ASSERT_TRUE(CaricaValoriOMI(v, zc, sistema.path(), comune.path(), QStringLiteral("ZONE2018.01.CDS"),
        QStringLiteral("AL00000001"), true, {}));
    // The zone's rows are searched instead of indexed, so the check does not depend on their
    // number or order.
    bool lTrovata = false;
    for (v.first(); !v.eof(); v.next())
        lTrovata = lTrovata
            || (v.fieldByName("IDTIPOLOGIA").asString() == QLatin1String("01")
                && v.fieldByName("STATO").asString() == QLatin1String("NORMALE")
                && v.fieldByName("MIN").asInteger() == 720 && v.fieldByName("MAX").asInteger() == 910);
    EXPECT_TRUE(lTrovata);
}

// Loopback HTTPS servers with a private authority; no other host is ever reached.
class ConsultazioneOMI : public ::testing::Test {
protected:
    // Creates the certificates first, since the transport and the servers both need them. A skip
    // here also keeps the test body from running.
    void SetUp() override
    {
        certificati = CertificatiDiProva::crea(cartella.path());
        if (!certificati.valido())
            GTEST_SKIP() << "openssl non è installato.";
        // The test servers' certificates come from an authority created on the spot; without this
        // line the transport would refuse them.
        trasporto.setAutoritaAggiuntive({certificati.autorita});
        // Twenty seconds, well above the five that the test of the stopped request allows, so a
        // timeout cannot pass for a prompt stop.
        trasporto.setTimeout(20000);
        HttpTransport::setCurrent(&trasporto);
    }
    // The current transport points to a member of this fixture, so it is unset before that member
    // is destroyed.
    void TearDown() override { HttpTransport::setCurrent(nullptr); }

    TempFolder cartella, sistema, comune;
    CertificatiDiProva certificati;
    NetworkHttpTransport trasporto;
};

// A page with two zones in the list named linkzona and a second list whose option must not be
// taken for a zone. The entity in the second description shows how the parser treats markup.
const QByteArray kPaginaZone = "<html><body><form><select name=\"linkzona\" id=\"z\">"
                               "<option value=\"PS00000001\">B1 - CENTRO STORICO</option>\r\n"
                               "<option value=\"PS00000002\">D1 - PERIFERIA &amp; MARE</option>"
                               "</select><select name=\"altro\"><option value=\"X\">no</option></select></form></body>";

TEST_F(ConsultazioneOMI, TheZonesOfAMunicipalityFromTheServicePage)
{
    ServerHttpsDiProva server(certificati.server, certificati.chiave);
    server.risposta = [](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, kPaginaZone); };
    ServiziZoneOMI servizi;
    // The service address is replaced by the loopback server's, so the request goes there.
    servizi.cServizio = server.indirizzo();
    ClientDataSet z;
    const QString cFile = QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS"));
    ASSERT_TRUE(CaricaZoneOMI(z, cFile, QStringLiteral("G479"), QStringLiteral("PU"), comune.path(), servizi));
    ASSERT_EQ(server.ricevute.size(), 1);
    // The semester in the query comes from the file name, ZONE2018.02.CDS giving 20182, and the
    // province PU is sent as PS.
    EXPECT_EQ(
        server.ricevute[0].percorso, "/servizi/Consultazione/ricerca.htm?level=2&pr=PS&co=G479&anno_semestre=20182");
    // Two and not three: the option of the other list is left out.
    ASSERT_EQ(z.recordCount(), 2);
    z.first();
    EXPECT_EQ(z.fieldByName("CODICE").asString(), QStringLiteral("PS00000001"));
    // Kept in the cache: a second load does not ask again.
    ASSERT_TRUE(CaricaZoneOMI(z, cFile, QStringLiteral("G479"), QStringLiteral("PU"), comune.path(), servizi));
    EXPECT_EQ(server.ricevute.size(), 1);
}

TEST_F(ConsultazioneOMI, AServerWithoutATrustedCertificateIsRefused)
{
    // This certificate is self-signed, so the authority added in SetUp does not vouch for it.
    ServerHttpsDiProva server(certificati.autofirmato, certificati.chiaveAutofirmato);
    server.risposta = [](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, kPaginaZone); };
    try {
        trasporto.get(QUrl(server.indirizzo() + QStringLiteral("/x")));
        FAIL() << "accepted";
    } catch (const HttpError &e) {
        // The error type is checked too, because a connection that merely failed would also throw.
        EXPECT_EQ(e.tipo(), HttpError::Tipo::Altro) << e.message().toStdString();
    }
    // A plain http address must end in an HttpError as well, even on the local host.
    EXPECT_THROW(trasporto.get(QUrl(QStringLiteral("http://localhost:%1/x").arg(server.porta()))), HttpError);
}

TEST_F(ConsultazioneOMI, NoConnectionIsToldAndRedirectsLeaveNotTheHost)
{
    ServiziZoneOMI servizi;
    QStringList messaggi;
    servizi.Informazione = [&](const QString &m) { messaggi << m; };
    {
        // The server exists just long enough to lend its address. After the closing brace nothing
        // listens there, so the next request finds no connection.
        ServerHttpsDiProva chiuso(certificati.server, certificati.chiave);
        servizi.cServizio = chiuso.indirizzo();
    }
    ClientDataSet z;
    // A missing connection gives false and one message to the user, not an exception.
    EXPECT_FALSE(CaricaZoneOMI(z, QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS")),
        QStringLiteral("G479"), QStringLiteral("PS"), comune.path(), servizi));
    EXPECT_EQ(messaggi,
        QStringList {QStringLiteral("Nessuna connessione ad internet attiva, non è possibile proseguire con la "
                                    "consultazione dei dati")});

    ServerHttpsDiProva server(certificati.server, certificati.chiave);
    server.risposta = [&](const RichiestaRicevuta &r) {
        if (r.percorso.startsWith("/servizi"))
            return ServerHttpsDiProva::Risposta(
                302, {}, "Location: https://127.0.0.1:" + QByteArray::number(server.porta()) + "/altrove\r\n");
        return ServerHttpsDiProva::Risposta(200, kPaginaZone);
    };
    servizi.cServizio = server.indirizzo();
    // Unlike the missing connection above, a refused redirect comes out as an exception that the
    // caller has to catch.
    try {
        CaricaZoneOMI(z, QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS")), QStringLiteral("G479"),
            QStringLiteral("PS"), comune.path(), servizi);
        // ADD_FAILURE does not leave the test, so the checks after the catch still run.
        ADD_FAILURE() << "a refused redirect passed for an answer";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("localhost ha rinviato la richiesta a un indirizzo non ammesso."));
    }
    EXPECT_EQ(server.ricevute.size(), 1) << "the redirect to another host is not followed";
    EXPECT_TRUE(z.isEmpty());
    // A cache file written here would keep later loads from asking the service again.
    EXPECT_FALSE(QFileInfo::exists(QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS"))));
}

// A zone page cut by the connection is a failure the user is told of; nothing of it is kept, so the service is
// asked again next time.
TEST_F(ConsultazioneOMI, ACutZonePageIsToldAndNothingIsCached)
{
    ServerHttpsDiProva server(certificati.server, certificati.chiave);
    // The header announces the full length, but the body stops before the second zone's code. The
    // first option is complete, so a reader that ignored the missing bytes would accept a list of
    // one zone.
    server.risposta = [](const RichiestaRicevuta &) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(kPaginaZone.size())
            + "\r\nConnection: close\r\n\r\n" + kPaginaZone.left(kPaginaZone.indexOf("PS00000002"));
    };
    ServiziZoneOMI servizi;
    servizi.cServizio = server.indirizzo();
    QStringList messaggi;
    servizi.Informazione = [&](const QString &m) { messaggi << m; };
    ClientDataSet z;
    const QString cFile = QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS"));
    EXPECT_FALSE(CaricaZoneOMI(z, cFile, QStringLiteral("G479"), QStringLiteral("PS"), comune.path(), servizi));
    EXPECT_EQ(messaggi,
        QStringList {QStringLiteral("La connessione è stata chiusa per un errore imprevisto, non è possibile "
                                    "proseguire con la consultazione dei dati")});
    EXPECT_FALSE(QFileInfo::exists(cFile));

    // The same server now sends the whole page, and the load must succeed without any clean-up in
    // between.
    server.risposta = [](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, kPaginaZone); };
    ASSERT_TRUE(CaricaZoneOMI(z, cFile, QStringLiteral("G479"), QStringLiteral("PS"), comune.path(), servizi));
    // One request for the cut page and one for this load; a cached remnant would have left the
    // count at 1.
    EXPECT_EQ(server.ricevute.size(), 2) << "asked again";
    EXPECT_EQ(z.recordCount(), 2);
}

// The zones' request shows a wait with "Annulla", which stops it at once: nothing is told and nothing kept.
TEST_F(ConsultazioneOMI, TheZoneRequestCanBeStopped)
{
    ServerHttpsDiProva server(certificati.server, certificati.chiave);
    server.msGoccia = 2000;
    server.risposta = [](const RichiestaRicevuta &) { return ServerHttpsDiProva::Risposta(200, kPaginaZone); };
    ServiziZoneOMI servizi;
    servizi.cServizio = server.indirizzo();
    QStringList messaggi;
    servizi.Informazione = [&](const QString &m) { messaggi << m; };
    bool lVista = false;
    // CaricaZoneOMI does not return until the request ends, so the button has to be pressed from a
    // timer that fires while it waits.
    QTimer cerca;
    QObject::connect(&cerca, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("FinestraAttesa") && w->isVisible()) {
                lVista = true;
                // Stopped before the click, so that a later tick cannot press the button again.
                cerca.stop();
                w->findChild<QPushButton *>()->click();
                // Leaves the loop at once, since the click may close windows that are still in the
                // list.
                return;
            }
        }
    });
    // Started before the blocking call, or there would be no one to press the button. It looks for
    // the window every 50 ms.
    cerca.start(50);
    QElapsedTimer tempo;
    tempo.start();
    ClientDataSet z;
    const QString cFile = QDir(sistema.path()).filePath(QStringLiteral("ZONE2018.02.CDS"));
    EXPECT_FALSE(CaricaZoneOMI(z, cFile, QStringLiteral("G479"), QStringLiteral("PS"), comune.path(), servizi));
    // Without this check, a request that failed for another reason could pass for one that was
    // stopped.
    EXPECT_TRUE(lVista);
    EXPECT_LT(tempo.elapsed(), 5000);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(cFile));
    // The stopped request must also free the transport, not just hide the window.
    EXPECT_FALSE(trasporto.busy());
}

TEST(PagineOMI, ZoneListAndQuotationTable)
{
    const QList<ZonaOMI> zone = ZoneDaPaginaOMI(QString::fromLatin1(kPaginaZone));
    ASSERT_EQ(zone.size(), 2);
    EXPECT_EQ(zone[1].cCodice, QStringLiteral("PS00000002"));
    // The parser hands the entity on unchanged, so &amp; is still encoded in the description.
    EXPECT_EQ(zone[1].cDescrizione, QStringLiteral("D1 - PERIFERIA &amp; MARE"));
    // One heading gives the destination for both rows. The first row marks its price cells with
    // headers attributes and the second has bare cells, so both forms have to be read.
    const QString pagina = QStringLiteral(
        "<p><strong>Destinazione: </strong><span class=\"green\">Commerciale</span><br></p><div>x</div>"
        "<table class=\"t\"><tr><th rowspan=\"2\">Tipologia</th></tr>"
        "<tr><td class=\"sin\">Negozi</td><td class=\"center\">Ottimo</td><td class=\"dx\" headers=\"vm vmmin\">4.000"
        "</td><td class=\"dx\" headers=\"vm vmmax\">8.000</td></tr>\r\n"
        "<tr class=\"even\"><td class=\"sin\">Tipologia sconosciuta</td><td class=\"center\"></td><td>1.100</td><td>"
        "1.500</td></tr></tbody></table>");
    const QList<QuotazioneOMI> q = QuotazioniDaPaginaOMI(pagina);
    ASSERT_EQ(q.size(), 2);
    // Negozi becomes 02, Commerciale 2 and Ottimo OTTIMO; the dot in 4.000 separates thousands,
    // which gives 4000.
    EXPECT_EQ(q[0].cTipologia, QStringLiteral("02"));
    EXPECT_EQ(q[0].nDestinazione, 2);
    EXPECT_EQ(q[0].cStato, QStringLiteral("OTTIMO"));
    EXPECT_EQ(q[0].nMin, 4000);
    EXPECT_EQ(q[0].nMax, 8000);
    // An unknown type falls back to 01 and an empty state to NORMALE, so the row is kept.
    EXPECT_EQ(q[1].cTipologia, QStringLiteral("01"));
    EXPECT_EQ(q[1].cStato, QStringLiteral("NORMALE"));
    // Truncated and hostile pages give nothing or what they hold, never more.
    for (qsizetype n : {0, 10, 60, 120, 200, 300})
        EXPECT_LE(QuotazioniDaPaginaOMI(pagina.left(n)).size(), 2) << n;
    // The value attribute is never closed, so there is no code to take.
    EXPECT_TRUE(ZoneDaPaginaOMI(QStringLiteral("<select name=\"linkzona\"><option value=\"")).isEmpty());
    // Here the option is well formed, but a code of 5000 characters is refused.
    EXPECT_TRUE(ZoneDaPaginaOMI(QStringLiteral("<select name=\"linkzona\"><option value=\"") + QString(5000, u'A')
        + QStringLiteral("\">x</option>"))
                    .isEmpty());
    // A table heading without rows gives an empty list.
    EXPECT_TRUE(QuotazioniDaPaginaOMI(QStringLiteral("<th rowspan=\"2\">Tipologia</th>")).isEmpty());
    // The name is matched in lower case too, and an unknown one falls back to 1.
    EXPECT_EQ(CodiceDestinazioneOMI(QStringLiteral("produttiva")), 4);
    EXPECT_EQ(CodiceDestinazioneOMI(QStringLiteral("?")), 1);
}

// The property's zone chosen in the dialog from a semester converted from the agency's files.
class SceltaZonaOMI : public ::testing::Test {
protected:
    // Writes two semesters in the agency's format and one property in Roma, but converts nothing:
    // that is left to the dialog's opening. The property says "Roma" and the list of
    // municipalities "ROMA", so the lookup has to ignore case.
    void SetUp() override
    {
        semestreAgenzia(comune.path());
        semestreAgenzia(comune.path(), "2018/2");
        defineFields(IMMOBILI, layoutOf(DocTable::IMMOBILI), TableLayout::Form::Loaded);
        IMMOBILI.createDataSet();
        IMMOBILI.append();
        IMMOBILI.fieldByName("COMUNE").setAsString(QStringLiteral("Roma"));
        IMMOBILI.fieldByName("PROVINCIA").setAsString(QStringLiteral("RM"));
        IMMOBILI.post();
        COMUNI.addField("CODICE", ftWideString, 4);
        COMUNI.addField("COMUNE", ftWideString, 60);
        COMUNI.addField("PROVINCIA", ftWideString, 2);
        COMUNI.createDataSet();
        // H501 comes second, so a lookup that simply took the first municipality would show
        // Frascati's zones and fail.
        for (const auto &[codice, nome] : {std::pair {"D773", "FRASCATI"}, std::pair {"H501", "ROMA"}}) {
            COMUNI.append();
            COMUNI.fieldByName("CODICE").setAsString(QLatin1String(codice));
            COMUNI.fieldByName("COMUNE").setAsString(QLatin1String(nome));
            COMUNI.fieldByName("PROVINCIA").setAsString(QStringLiteral("RM"));
            COMUNI.post();
        }
    }
    // The handlers capture local variables of the tests by reference and must not outlive them.
    void TearDown() override { ModalRunner::setHandler({}); }
    QString campo(const char *nome) { return IMMOBILI.fieldByName(QLatin1String(nome)).asString(); }

    TempFolder comune, sistema;
    ClientDataSet IMMOBILI, VALORI, COMUNI;
    // Built from the datasets and folders above, so it has to be declared after them.
    ContestoZonaOMI contesto {IMMOBILI, VALORI, &COMUNI, sistema.path(), comune.path(), {}};
};

TEST_F(SceltaZonaOMI, OkWritesTheZoneAndLoadsItsQuotations)
{
    QStringList semestri;
    // Takes the user's place while the dialog is open. The cast to a reference throws if a
    // different dialog appears.
    ModalRunner::setHandler([&](QDialog &d) {
        auto &form = dynamic_cast<TSelezioneZonaOMIForm &>(d);
        for (int i = 0; i < form.cxDBImageComboBoxSEMESTRE->count(); ++i)
            semestri << form.cxDBImageComboBoxSEMESTRE->itemText(i);
        form.cxDBImageComboBoxSEMESTRE->setCurrentIndex(0);
        // The zones by description.
        ASSERT_EQ(form.cxDBLookupComboBoxOMICODICEZONA->count(), 2);
        // B1 - CENTRO STORICO sorts before the C2 zone, so index 0 is RM00000001.
        form.cxDBLookupComboBoxOMICODICEZONA->setCurrentIndex(0);
        form.cxButtonOK->click();
    });
    ASSERT_TRUE(ApriSelezioneZonaOMI(contesto, false));
    // Both semesters are listed although the fixture wrote just the CSV files, so opening the
    // dialog also converts them.
    EXPECT_EQ(semestri, (QStringList {QStringLiteral("1° semestre 2018"), QStringLiteral("2° semestre 2018")}));
    EXPECT_EQ(campo("OMISEMESTRE"), QStringLiteral("ZONE2018.01.CDS"));
    EXPECT_EQ(campo("OMICODICEZONA"), QStringLiteral("RM00000001"));
    EXPECT_EQ(campo("OMICODICEZONADESC"), QStringLiteral("B1 - CENTRO STORICO"));
    // The three quotations of RM00000001; the one of RM00000002 is left out.
    EXPECT_EQ(VALORI.recordCount(), 3);
}

// With the one semester a new user has put into the shared folder, the preselected semester lists its zones
// at once, before any other semester is chosen.
TEST_F(SceltaZonaOMI, TheOnlySemesterListsItsZonesAtOnce)
{
    // Separate folders, because SetUp has already put two semesters into comune.
    TempFolder unico, sistemaUnico;
    semestreAgenzia(unico.path());
    ContestoZonaOMI solo {IMMOBILI, VALORI, &COMUNI, sistemaUnico.path(), unico.path(), {}};
    // Starts at -1 so that a handler that never ran can be told from an empty list.
    int nZone = -1;
    QString cSemestre;
    ModalRunner::setHandler([&](QDialog &d) {
        auto &form = dynamic_cast<TSelezioneZonaOMIForm &>(d);
        cSemestre = form.cxDBImageComboBoxSEMESTRE->currentText();
        // Read without touching the semester box, so the zones must come from the preselection
        // alone.
        nZone = form.cxDBLookupComboBoxOMICODICEZONA->count();
        form.cxButtonANNULLA->click();
    });
    ApriSelezioneZonaOMI(solo, false);
    EXPECT_EQ(cSemestre, QStringLiteral("1° semestre 2018"));
    EXPECT_EQ(nZone, 2);
}

TEST_F(SceltaZonaOMI, AnnullaPutsBackTheSemesterAndZone)
{
    // The stored choice differs from the first semester picked below, so a missing restore would
    // show.
    IMMOBILI.edit();
    IMMOBILI.fieldByName("OMISEMESTRE").setAsString(QStringLiteral("ZONE2018.02.CDS"));
    IMMOBILI.fieldByName("OMICODICEZONA").setAsString(QStringLiteral("RM00000002"));
    IMMOBILI.post();
    ModalRunner::setHandler([&](QDialog &d) {
        auto &form = dynamic_cast<TSelezioneZonaOMIForm &>(d);
        EXPECT_EQ(form.cxDBLookupComboBoxOMICODICEZONA->currentData().toString(), QStringLiteral("RM00000002"));
        form.cxDBImageComboBoxSEMESTRE->setCurrentIndex(0);
        form.cxDBLookupComboBoxOMICODICEZONA->setCurrentIndex(1);
        // The choice reaches the property's record while the dialog is still open, which is why
        // Annulla has to put the old values back.
        EXPECT_EQ(campo("OMISEMESTRE"), QStringLiteral("ZONE2018.01.CDS"));
        form.cxButtonANNULLA->click();
    });
    EXPECT_FALSE(ApriSelezioneZonaOMI(contesto, false));
    EXPECT_EQ(campo("OMISEMESTRE"), QStringLiteral("ZONE2018.02.CDS"));
    EXPECT_EQ(campo("OMICODICEZONA"), QStringLiteral("RM00000002"));

    // Without a municipality the dialog does not open.
    IMMOBILI.edit();
    // Without a municipality there is no code by which to look up zones, so the user gets a
    // message instead of the dialog.
    IMMOBILI.fieldByName("COMUNE").clear();
    IMMOBILI.post();
    bool lAperto = false;
    // Would set the flag if a dialog opened; it must stay false.
    ModalRunner::setHandler([&](QDialog &) { lAperto = true; });
    ScriptedPrompter prompter;
    EXPECT_FALSE(ApriSelezioneZonaOMI(contesto, false));
    EXPECT_FALSE(lAperto);
    EXPECT_EQ(prompter.messageTexts(),
        QStringList {QStringLiteral("Per proseguire è necessario specificare il comune di ubicazione dell'immobile.")});
}

} // namespace

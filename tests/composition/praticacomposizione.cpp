/*
 * Builds a complete sample case for the tests of document composition: lots, properties,
 * buildings, cadastral data, people, professional, print settings, attachments and costs. The
 * constructor fills the tables in memory, then writes some of them, together with the site visits,
 * to files in the case's own folder, whose path is also put in tabelle. Tables refer to each other
 * by row number, as in IDLOTTO, IDSTABILE and IDIMMOBILE, so the order in which rows are added is
 * part of the data. A test that changes a table kept on file must call SalvaFile again, as
 * UnSoloLotto does. The free functions prepare a report tree and wrap text as RTF.
 */
#include "praticacomposizione.h"

#include "composition/variabili.h"
#include "store/tablelayout.h"

#include <QDir>

namespace provacomposizione {

// Gives the dataset the fields of the PERIZIA table and opens it empty; this has to happen before
// AggiungiNodi can append to it.
void DefinisciPerizia(ClientDataSet &ds)
{
    defineFields(ds, layoutOf(DocTable::PERIZIA), TableLayout::Form::Loaded);
    ds.createDataSet();
}

// Appends the nodes in the order given and leaves the last one current. PADRE is stored as
// received, without checking that such a parent exists, so the caller must number parents to match
// the tree it wants.
void AggiungiNodi(ClientDataSet &ds, const std::vector<NodoPerizia> &nodi)
{
    for (const NodoPerizia &n : nodi) {
        ds.append();
        ds.fieldByName(QStringLiteral("PADRE")).setAsInteger(n.padre);
        ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(n.ordine);
        ds.fieldByName(QStringLiteral("TIPONODO")).setAsInteger(n.tipo);
        ds.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(n.titolo));
        // The text is wrapped by Rtf, so it can contain RTF commands, whereas the title is stored
        // as plain text.
        ds.fieldByName(QStringLiteral("TESTO")).setAsString(Rtf(QString::fromUtf8(n.testo)));
        ds.fieldByName(QStringLiteral("DASTAMPARE")).setAsBoolean(n.stampa);
        ds.post();
    }
}

namespace {

// Opens an empty table with the fields of its real layout, so a field name missing from the layout
// cannot be used by riga.
void apri(ClientDataSet &ds, DocTable tabella)
{
    defineFields(ds, layoutOf(tabella), TableLayout::Form::Loaded);
    ds.createDataSet();
}

// One row: pairs of field name and value (a QDate, bool, number or text).
void riga(ClientDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> valori)
{
    ds.append();
    for (const auto &[nome, valore] : valori)
        ds.fieldByName(QString::fromLatin1(nome)).setValue(valore);
    ds.post();
}

// The name comes from the layout, so the files are saved under the names the application uses for
// those tables.
QString file(DocTable tabella)
{
    return QString::fromLatin1(layoutOf(tabella).fileName);
}

} // namespace

// The body goes in as it is: backslashes and braces act as RTF, and characters are not escaped.
// The result ends with a paragraph mark, so text taken from it has a final paragraph to deal with.
QString Rtf(const QString &corpo)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs22 ") + corpo
        + QStringLiteral("\\par\r\n}");
}

QString CartellaSistema()
{
    return QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema");
}

PraticaComposizione::PraticaComposizione()
    : tabelle {DATI, LOTTI, IMMOBILI, SOGGETTI, PROFESSIONISTA, IMPOSTAZIONISTAMPA, QString(), {}}
{
    tabelle.cArchivioPath = cartella.path();
    // The three properties in print order, as text. They are the numbers that the cadastral data
    // and the costs use in IDIMMOBILE.
    tabelle.aImmobiliOrdinati = QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

    apri(DATI, DocTable::DATI);
    // The question contains the marker $TRIBUNALE$ and a line break. The court is "Velletri" here
    // but "Tribunale di Velletri" in the print settings, so a composed text reveals which of the
    // two was used.
    riga(DATI,
        {{"TIPOSTIMA", 3}, {"GIURATA", true}, {"METODOLOGIASTIMA", QStringLiteral("Stima per confronto diretto.")},
            {"CONFORMEUNI11612", true}, {"CONFORMEUNI11612DESC", QStringLiteral("Conforme alla norma UNI 11612.")},
            {"DIVIETOTRATTAMENTODATI", false}, {"TRIBUNALE", QStringLiteral("Velletri")},
            {"NUMEROANNOPROCEDURA", QStringLiteral("123/2025")},
            {"QUESITOCTU", QStringLiteral("Il Giudice del $TRIBUNALE$ chiede la stima.\r\nSi proceda.")},
            {"DATAINCARICO", QDate(2025, 3, 1)}});

    apri(LOTTI, DocTable::LOTTI);
    // Properties 1 and 2 belong to the first lot and property 3 to the second.
    riga(LOTTI, {{"ORDINE", 1}, {"DESCRIZIONE", QStringLiteral("Lotto 1")}});
    riga(LOTTI, {{"ORDINE", 2}, {"DESCRIZIONE", QStringLiteral("Lotto 2")}});

    apri(IMMOBILI, DocTable::IMMOBILI);
    // The rounded value is switched on here, so 123000 and 123456.78 can be told apart in the
    // output. The town is in capitals, while the next property in the same town has it in mixed
    // case.
    riga(IMMOBILI,
        {{"IDLOTTO", 1}, {"ORDINE", 1}, {"TIPO", 1}, {"COMUNE", QStringLiteral("ROMA")},
            {"PROVINCIA", QStringLiteral("RM")}, {"INDIRIZZO", QStringLiteral("Via Appia")},
            {"NCIVICO", QStringLiteral("12")}, {"PIANO", QStringLiteral("2")}, {"INTERNO", QStringLiteral("5")},
            {"VALORESTIMATOTOT", 123456.78}, {"VALORESTIMATOTOTROUND", 123000.0}, {"VALORESTIMATOROUNDED", true},
            {"IDSTABILE", 1}});
    // A rounded value of 79000 is present but switched off, so a text that shows it instead of
    // 80000 has ignored the flag.
    riga(IMMOBILI,
        {{"IDLOTTO", 1}, {"ORDINE", 2}, {"TIPO", 1}, {"COMUNE", QStringLiteral("Roma")},
            {"PROVINCIA", QStringLiteral("RM")}, {"INDIRIZZO", QStringLiteral("Via Appia")},
            {"NCIVICO", QStringLiteral("14")}, {"SCALA", QStringLiteral("B")}, {"VALORESTIMATOTOT", 80000.0},
            {"VALORESTIMATOTOTROUND", 79000.0}, {"VALORESTIMATOROUNDED", false}, {"IDSTABILE", 1}});
    // The town already carries its province in brackets, and PROVINCIA repeats it. There is no
    // rounded value, and the property points to the second building.
    riga(IMMOBILI,
        {{"IDLOTTO", 2}, {"ORDINE", 3}, {"TIPO", 2}, {"COMUNE", QStringLiteral("FRASCATI (RM)")},
            {"PROVINCIA", QStringLiteral("RM")}, {"FRAZIONE", QStringLiteral("VERMICINO")},
            {"INDIRIZZO", QStringLiteral("Via Tuscolana")}, {"NCIVICO", QStringLiteral("3")},
            {"VALORESTIMATOTOT", 50000.5}, {"VALORESTIMATOROUNDED", false}, {"IDSTABILE", 2}});

    // The two flats of Via Appia are in a building of a complex; the land's farmhouse stands alone.
    apri(STABILI, DocTable::STABILI);
    riga(STABILI,
        {{"COMPLESSOIMMOBILIARE", true}, {"COMPLESSODESCRIZIONE", QStringLiteral("Complesso residenziale Appia")},
            {"COMPLESSOFINITURE", QStringLiteral("Finiture civili")}, {"DESCRIZIONE", QStringLiteral("Palazzina A")},
            {"ZONA", QStringLiteral("Semicentrale")}});
    // The complex description is filled in although the building is in no complex, so its text
    // gives away any output that skips the flag.
    riga(STABILI,
        {{"COMPLESSOIMMOBILIARE", false}, {"COMPLESSODESCRIZIONE", QStringLiteral("non stampata")},
            {"DESCRIZIONE", QStringLiteral("Casale in pietra")}, {"PARTICOMUNI", QStringLiteral("Aia")}});

    apri(DATICATASTALI, DocTable::DATICATASTALI);
    // Property 1 has two cadastral rows, property 2 has one without a SUB, and property 3 has
    // none.
    riga(DATICATASTALI,
        {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"FOGLIO", QStringLiteral("12")}, {"MAPPALE", QStringLiteral("345")},
            {"SUB", QStringLiteral("6")}});
    riga(DATICATASTALI,
        {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"FOGLIO", QStringLiteral("12")}, {"MAPPALE", QStringLiteral("346")},
            {"SUB", QStringLiteral("2")}, {"GRAFFATITESTO", QStringLiteral("graffata alla particella 347")}});
    riga(DATICATASTALI,
        {{"IDIMMOBILE", 2}, {"ORDINE", 1}, {"FOGLIO", QStringLiteral("13")}, {"MAPPALE", QStringLiteral("100")}});

    apri(SOGGETTI, DocTable::SOGGETTI);
    // Five people follow: the first three are clients, namely a man, a woman and a company, and
    // the last two are not. Different gender, marital status, document and birthplace give the
    // composed sentences something to agree with.
    riga(SOGGETTI,
        {{"NATURA", QStringLiteral("PERSONA FISICA")}, {"COGNOME-RAGSOC", QStringLiteral("ROSSI")},
            {"NOME", QStringLiteral("MARIO")}, {"SESSO", QStringLiteral("MASCHILE")},
            {"LDINAS", QStringLiteral("ROMA")}, {"PDINAS", QStringLiteral("RM")}, {"DDINAS", QDate(1960, 5, 1)},
            {"LDIRES", QStringLiteral("ROMA")}, {"PDIRES", QStringLiteral("RM")},
            {"IDIRES", QStringLiteral("Via Roma")}, {"NCIVICODIRES", QStringLiteral("1")},
            {"CODFIS", QStringLiteral("RSSMRA60E01H501W")}, {"SCIVILE", QStringLiteral("CONIUGATO/A SEPARAZIONE BENI")},
            {"TIPODOC", QStringLiteral("CARTA D'IDENTITÀ")}, {"NUMDOC", QStringLiteral("CA12345AB")},
            {"AUTDOC", QStringLiteral("Comune di Roma")}, {"DATADOC", QDate(2020, 1, 10)}, {"COMMITTENTE", true},
            {"TIPOSOGGETTOESECUZIONE", 2}});
    // The woman's residence has no street or number, and her province of birth is "EE" with a
    // foreign city.
    riga(SOGGETTI,
        {{"NATURA", QStringLiteral("PERSONA FISICA")}, {"COGNOME-RAGSOC", QStringLiteral("BIANCHI")},
            {"NOME", QStringLiteral("ANNA")}, {"SESSO", QStringLiteral("FEMMINILE")},
            {"LDINAS", QStringLiteral("BUCAREST")}, {"PDINAS", QStringLiteral("EE")}, {"DDINAS", QDate(1975, 11, 23)},
            {"LDIRES", QStringLiteral("FRASCATI")}, {"PDIRES", QStringLiteral("RM")},
            {"CODFIS", QStringLiteral("BNCNNA75S63Z129K")}, {"SCIVILE", QStringLiteral("VEDOVO/A")},
            {"TIPODOC", QStringLiteral("PASSAPORTO")}, {"NUMDOC", QStringLiteral("YA1234567")},
            {"AUTDOC", QStringLiteral("Questura di Roma")}, {"DATADOC", QDate(2019, 6, 3)}, {"COMMITTENTE", true},
            {"TIPOSOGGETTOESECUZIONE", 3}});
    // The company fills the registered office, registers and legal representative instead of the
    // birth, residence and document fields.
    riga(SOGGETTI,
        {{"NATURA", QStringLiteral("PERSONA GIURIDICA")}, {"COGNOME-RAGSOC", QStringLiteral("IMMOBILIARE ALFA S.R.L.")},
            {"LSEDELEG", QStringLiteral("MILANO")}, {"PSEDELEG", QStringLiteral("MI")},
            {"ISEDELEG", QStringLiteral("Via Dante")}, {"NCIVICOSEDELEG", QStringLiteral("5")},
            {"TRIBUNALE", QStringLiteral("Milano")}, {"REGIMP", QStringLiteral("MI-123456")},
            {"REA", QStringLiteral("1234567")}, {"CODFIS", QStringLiteral("01234567890")},
            {"PIVA", QStringLiteral("01234567890")}, {"LEGALI", QStringLiteral("Luca Verdi")}, {"COMMITTENTE", true},
            {"TIPOSOGGETTOESECUZIONE", 3}});
    // The last two people have only a name, a gender and a role, with COMMITTENTE false, so they
    // must stay out of texts about the clients.
    riga(SOGGETTI,
        {{"NATURA", QStringLiteral("PERSONA FISICA")}, {"COGNOME-RAGSOC", QStringLiteral("NERI")},
            {"NOME", QStringLiteral("PAOLO")}, {"SESSO", QStringLiteral("MASCHILE")}, {"COMMITTENTE", false},
            {"TIPOSOGGETTOESECUZIONE", 1}});
    riga(SOGGETTI,
        {{"NATURA", QStringLiteral("PERSONA FISICA")}, {"COGNOME-RAGSOC", QStringLiteral("GIALLI")},
            {"NOME", QStringLiteral("FRANCA")}, {"SESSO", QStringLiteral("FEMMINILE")}, {"COMMITTENTE", false},
            {"TIPOSOGGETTOESECUZIONE", 4}});
    // After the appends the last person would be current; tests start from the first client.
    SOGGETTI.first();

    apri(PROFESSIONISTA, DocTable::PROFESSIONISTA);
    riga(PROFESSIONISTA,
        {{"TITOLOPROFESSIONALE", QStringLiteral("Geom.")}, {"NOME", QStringLiteral("Luigi")},
            {"COGNOME-RAGSOC", QStringLiteral("Verdi")}, {"SESSO", QStringLiteral("MASCHILE")},
            {"LDINAS", QStringLiteral("TIVOLI")}, {"PDINAS", QStringLiteral("RM")}, {"DDINAS", QDate(1970, 2, 14)},
            {"LDIRES", QStringLiteral("ROMA")}, {"PDIRES", QStringLiteral("RM")},
            {"IDIRES", QStringLiteral("Via Flaminia")}, {"NCIVICODIRES", QStringLiteral("20")},
            {"CODFIS", QStringLiteral("VRDLGU70B14L182X")}, {"PIVA", QStringLiteral("09876543210")},
            {"LSEDELEG", QStringLiteral("ROMA")}, {"PSEDELEG", QStringLiteral("RM")},
            {"ISEDELEG", QStringLiteral("Via Nazionale")}, {"NCIVICOSEDELEG", QStringLiteral("10")},
            {"ALBO", QStringLiteral("Albo dei Geometri di Roma")}, {"NUMEROALBO", QStringLiteral("1234")},
            {"ASSICURAZIONEPRESSO", QStringLiteral("Assicurazioni Beta")},
            {"ASSICURAZIONENUMERO", QStringLiteral("P-998")}, {"ASSICURAZIONEDATA", QDate(2026, 12, 31)},
            {"TIPODOC", QStringLiteral("Carta d'identità")}, {"NUMDOC", QStringLiteral("CB7654321")},
            {"AUTDOC", QStringLiteral("Comune di Roma")}, {"DATADOC", QDate(2021, 9, 1)}});

    apri(IMPOSTAZIONISTAMPA, DocTable::IMPOSTAZIONISTAMPA);
    riga(IMPOSTAZIONISTAMPA,
        {{"TITOLOSTAMPA", QStringLiteral("PERIZIA DI STIMA ANALITICA")},
            {"TRIBUNALE", QStringLiteral("Tribunale di Velletri")}, {"DATAGIURAMENTO", QDate(2025, 3, 12)},
            {"DATASTAMPA", QDate(2025, 4, 15)}, {"DETTAGLIODOCFOTO", false}, {"STAMPADATICONPRIVACY", false}});

    // The attachment fields are declared by hand, not taken from a layout. IDUNICO is an
    // auto-increment field, which is why the rows below do not set it.
    ALLEGATI.addField(QStringLiteral("CAPITOLO"), ftWideString, 1);
    ALLEGATI.addField(QStringLiteral("PARAGRAFO"), ftInteger);
    ALLEGATI.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ALLEGATI.addField(QStringLiteral("TIPO"), ftWideString, 5);
    ALLEGATI.addField(QStringLiteral("DESCRIZIONE"), ftWideMemo);
    ALLEGATI.createDataSet();
    // All four attachments are in chapter 9, numbered 1 to 4. The two in the middle share the type
    // $DOC$, so grouping or counting by type gives a different result from counting rows.
    riga(ALLEGATI,
        {{"CAPITOLO", QStringLiteral("9")}, {"PARAGRAFO", 1}, {"TIPO", QStringLiteral("$IPO$")},
            {"DESCRIZIONE", QStringLiteral("Estratto di mappa")}});
    riga(ALLEGATI,
        {{"CAPITOLO", QStringLiteral("9")}, {"PARAGRAFO", 2}, {"TIPO", QStringLiteral("$DOC$")},
            {"DESCRIZIONE", QStringLiteral("Prospetto principale")}});
    riga(ALLEGATI,
        {{"CAPITOLO", QStringLiteral("9")}, {"PARAGRAFO", 3}, {"TIPO", QStringLiteral("$DOC$")},
            {"DESCRIZIONE", QStringLiteral("Soggiorno")}});
    riga(ALLEGATI,
        {{"CAPITOLO", QStringLiteral("9")}, {"PARAGRAFO", 4}, {"TIPO", QStringLiteral("$ATT$")},
            {"DESCRIZIONE", QStringLiteral("Atto di provenienza")}});

    apri(ONERI, DocTable::ONERIREGOLARIZZAZIONE);
    // Property 1 costs 1500 + 250 = 1750 and property 3 costs 2000, for a total of 3750. Property
    // 2 has no row, the case without costs.
    riga(ONERI, {{"IDIMMOBILE", 1}, {"ORDINE", 1}, {"COSTO", 1500.0}});
    riga(ONERI, {{"IDIMMOBILE", 1}, {"ORDINE", 2}, {"COSTO", 250.0}});
    riga(ONERI, {{"IDIMMOBILE", 3}, {"ORDINE", 1}, {"COSTO", 2000.0}});

    // The conjugations come from the shipped system folder and are not made up here, so the
    // sentences are composed with the real data.
    ApriConiugazioni(CONIUGAZIONI, CartellaSistema());

    // Comes after the tables are filled, because the files are copies of their content at this
    // moment.
    SalvaFile();
    // Two visits fall on the same day, so three rows give only two different dates.
    ScriviSopralluoghi({QDate(2025, 3, 20), QDate(2025, 3, 20), QDate(2025, 3, 27)});
}

// Writes the tables that are also kept on file. DATI, SOGGETTI, PROFESSIONISTA and
// IMPOSTAZIONISTAMPA are not among them, so a change to those needs no saving.
void PraticaComposizione::SalvaFile()
{
    const QDir dir(cartella.path());
    LOTTI.saveToFile(dir.filePath(file(DocTable::LOTTI)));
    IMMOBILI.saveToFile(dir.filePath(file(DocTable::IMMOBILI)));
    STABILI.saveToFile(dir.filePath(file(DocTable::STABILI)));
    DATICATASTALI.saveToFile(dir.filePath(file(DocTable::DATICATASTALI)));
    ONERI.saveToFile(dir.filePath(file(DocTable::ONERIREGOLARIZZAZIONE)));
    ALLEGATI.saveToFile(dir.filePath(QString::fromLatin1(FileAllegati)));
}

// Builds the table anew from the given dates and saves it, without keeping it as a member. A test
// can call it again with other dates, and an empty list gives a table without rows.
void PraticaComposizione::ScriviSopralluoghi(const QList<QDate> &date)
{
    ClientDataSet sopralluoghi;
    apri(sopralluoghi, DocTable::SOPRALLUOGHI);
    int idImmobile = 0;
    // Each date goes to the next property, starting from 1, so the third date belongs to property
    // 3. ORDINE is always 1, one visit per property.
    for (const QDate &data : date)
        riga(sopralluoghi, {{"IDIMMOBILE", ++idImmobile}, {"ORDINE", 1}, {"DATA", data}});
    sopralluoghi.saveToFile(QDir(cartella.path()).filePath(file(DocTable::SOPRALLUOGHI)));
}

// Makes the person with this surname or company name the current record of SOGGETTI; the text must
// be one of those entered by the constructor.
void PraticaComposizione::VaiASoggetto(const QString &cognome)
{
    SOGGETTI.locate(QStringLiteral("COGNOME-RAGSOC"), {cognome});
}

// Turns the case into one with a single lot. The properties are kept and moved, so that none is
// left pointing to the removed lot.
void PraticaComposizione::UnSoloLotto()
{
    // The constructor adds the lots in order, so the last row is the second lot.
    LOTTI.last();
    LOTTI.remove();
    for (IMMOBILI.first(); !IMMOBILI.eof(); IMMOBILI.next()) {
        IMMOBILI.edit();
        // Only property 3 really changes, from lot 2 to lot 1; the other two already have this
        // value.
        IMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).setAsInteger(1);
        IMMOBILI.post();
    }
    // The loop ends past the last row, so the cursor is brought back to a real record.
    IMMOBILI.first();
    // Lots and properties are also on file, and without this the files would still describe two
    // lots.
    SalvaFile();
}

} // namespace provacomposizione

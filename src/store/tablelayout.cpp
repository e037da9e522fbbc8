/*
 * Describes the document's 36 tables as compile-time data: fields, indexes, file names, packet
 * form and the order in which the window loads them. The field and index arrays are gathered in
 * one array, layouts, where a table's position equals its DocTable value; layoutOf relies on that
 * position, while the other lookups scan the array. Each field carries a place that decides in
 * which forms of the table it exists; fieldsOf applies that choice and defineFields turns the
 * result into dataset fields. The layouts are constant, so pointers and references to them stay
 * valid while the program runs.
 */
#include "tablelayout.h"

#include "platform/dataset/clientdataset.h"

#include <algorithm>
#include <array>

namespace {

// Fields with this place are part of every form that fieldsOf builds.
constexpr FieldPlace S = FieldPlace::Stored;
// Present only in Form::Clipboard. A single field of this kind makes hasClipboardForm answer true
// for its table.
constexpr FieldPlace C = FieldPlace::ClipboardOnly;
// Present only in Form::Loaded; a dataset defined in another form does not have these fields, so
// code must not expect them there.
constexpr FieldPlace U = FieldPlace::AddedByUpgrade;

namespace fields {

// The order of the rows is the order of the dataset's fields, because fieldsOf keeps it and
// defineFields adds the fields one by one. The number after the type is the field's size: the
// longest text in characters for strings, the digits after the decimal point for ftBCD, and 0 for
// types that need none. SAGGIOVARIAZIONESEMESTRALE, for example, keeps two decimals. This table
// has neither an IDUNICO nor an ORDINE column and is given no index.
constexpr FieldLayout DATI[] = {
    {"TIPOSTIMA", ftInteger, 0, S},
    {"GIURATA", ftBoolean, 0, S},
    {"METODOLOGIA", ftInteger, 0, S},
    {"DATAINCARICO", ftDate, 0, S},
    {"METODOLOGIASTIMA", ftWideMemo, 0, S},
    {"NOTE", ftWideMemo, 0, S},
    {"SAGGIOVARIAZIONESEMESTRALE", ftBCD, 2, S},
    {"FINALITA", ftMemo, 0, S},
    {"DATAVALOREMERCATO", ftDate, 0, S},
    {"DIVIETOTRATTAMENTODATI", ftBoolean, 0, S},
    {"CONFORMEUNI11612", ftBoolean, 0, S},
    {"CONFORMEUNI11612DESC", ftMemo, 0, S},
    {"TRIBUNALE", ftWideString, 80, S},
    {"NUMEROANNOPROCEDURA", ftWideString, 20, S},
    {"QUESITOCTU", ftWideMemo, 0, S},
    {"PRATICAESECUZIONEIMMOBILIARE", ftBoolean, 0, S},
    {"CALCOLAVALORIOMI", ftBoolean, 0, S},
};

// ORDINE gives the place in the list and IDUNICO, numbered by the dataset, the identity. The order
// can change or repeat, so references to a lot need the id; IMMOBILI has an IDLOTTO column with an
// index of its own.
constexpr FieldLayout LOTTI[] = {
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 70, S},
    {"GIUDIZIODIVISIBILITA", ftMemo, 0, S},
    {"PERCRIDUZIONEOCCUPAZIONE", ftBCD, 2, S},
    {"PERCRIDUZIONEVALORE", ftBCD, 2, S},
    {"RIDUZIONEVALORE", ftBCD, 2, S},
    {"ONERINOTARILI", ftBCD, 2, S},
    {"CANCELLAZIONETRASCRIZIONI", ftBCD, 2, S},
    {"VALORESTIMATO", ftBCD, 2, S},
    {"APPLICAOFFERTAMINIMA", ftBoolean, 0, S},
    {"VALOREOFFERTAMINIMA", ftBCD, 2, S},
};

// There is no id column and no index, so the rows come in the order in which they are stored. The
// hyphen in COGNOME-RAGSOC belongs to the field's name and must be written wherever the field is
// looked up. FIRMA is a picture kept inside the table, not a path to a file.
constexpr FieldLayout PROFESSIONISTA[] = {
    {"COGNOME-RAGSOC", ftWideString, 60, S},
    {"NOME", ftWideString, 60, S},
    {"TITOLOPROFESSIONALE", ftWideString, 20, S},
    {"LDINAS", ftWideString, 80, S},
    {"PDINAS", ftWideString, 2, S},
    {"DDINAS", ftDate, 0, S},
    {"SESSO", ftWideString, 9, S},
    {"CALCCODICE", ftBoolean, 0, S},
    {"CODFIS", ftWideString, 16, S},
    {"PIVA", ftWideString, 11, S},
    {"LDIRES", ftWideString, 80, S},
    {"PDIRES", ftWideString, 2, S},
    {"CAPDIRES", ftWideString, 5, S},
    {"IDIRES", ftWideString, 80, S},
    {"NCIVICODIRES", ftWideString, 10, S},
    {"LSEDELEG", ftWideString, 80, S},
    {"PSEDELEG", ftWideString, 2, S},
    {"CAPSEDELEG", ftWideString, 5, S},
    {"ISEDELEG", ftWideString, 80, S},
    {"NCIVICOSEDELEG", ftWideString, 10, S},
    {"ALBO", ftWideString, 150, S},
    {"NUMEROALBO", ftWideString, 10, S},
    {"DATAALBO", ftDate, 0, S},
    {"TIPODOC", ftWideString, 30, S},
    {"NUMDOC", ftWideString, 20, S},
    {"AUTDOC", ftWideString, 35, S},
    {"DATADOC", ftDate, 0, S},
    {"TELEFONO", ftWideString, 20, S},
    {"FAX", ftWideString, 20, S},
    {"EMAIL", ftWideString, 100, S},
    {"SITOWEB", ftWideString, 100, S},
    {"ASSICURAZIONEPRESSO", ftWideString, 100, S},
    {"ASSICURAZIONENUMERO", ftWideString, 20, S},
    {"ASSICURAZIONEMASSIMALE", ftBCD, 2, S},
    {"ASSICURAZIONEDATA", ftDate, 0, S},
    {"FIRMA", ftGraphic, 0, S},
    {"PEC", ftWideString, 100, S},
};

// The last four fields exist only in the loaded form: Form::Loaded has 30 fields here, the other
// forms 26. Since they stand at the end, the positions of the first 26 are the same in every form.
// ROUNDMETODO holds 4 characters here but 6 in IMMOBILI, so a value that fits there may be too
// long here.
constexpr FieldLayout IMPOSTAZIONISTAMPA[] = {
    {"IDUNICO", ftAutoInc, 0, S},
    {"SCHEDEALLBORDERS", ftBoolean, 0, S},
    {"RELAZIONEALLBORDERS", ftBoolean, 0, S},
    {"VALORESTIMATOROUNDED", ftBoolean, 0, S},
    {"ROUNDMETODO", ftWideString, 4, S},
    {"STAMPANUMEROPAGINE", ftBoolean, 0, S},
    {"FONTNAME", ftWideString, 50, S},
    {"DATASTAMPA", ftDate, 0, S},
    {"IMMAGINEFSPZ", ftGraphic, 0, S},
    {"TITOLO1", ftWideString, 150, S},
    {"SOTTOTITOLO1", ftWideString, 150, S},
    {"TITOLO2", ftWideString, 150, S},
    {"TITOLO3", ftWideString, 150, S},
    {"PAGINARIEPILOGATIVA", ftBoolean, 0, S},
    {"STAMPAFIRMAVALUTAZIONE", ftBoolean, 0, S},
    {"SHADECAPITOLI", ftBoolean, 0, S},
    {"DATAGIURAMENTO", ftDate, 0, S},
    {"TRIBUNALE", ftWideString, 100, S},
    {"STAMPAFIRMA", ftBoolean, 0, S},
    {"DETTAGLIODOCFOTO", ftBoolean, 0, S},
    {"TITOLOSTAMPA", ftWideString, 150, S},
    {"STAMPAIDALLEGATO", ftBoolean, 0, S},
    {"STAMPAIDALLEGATOEVERYPAGE", ftBoolean, 0, S},
    {"STAMPAFIRMAALLEGATI", ftBoolean, 0, S},
    {"STAMPADIVERGENZA", ftBoolean, 0, S},
    {"STAMPADATICONPRIVACY", ftBoolean, 0, S},
    {"STAMPAFORMULESUP", ftBoolean, 0, U},
    {"STAMPAVALORECAT", ftBoolean, 0, U},
    {"STAMPAVALOREOMI", ftBoolean, 0, U},
    {"STAMPAVALOREVAM", ftBoolean, 0, U},
};

// The table the others hang on: their IDIMMOBILE columns refer to a row here, while IDSTABILE and
// IDLOTTO point from here to a building and a lot. Most amounts have two decimals, but
// SAGGIOMUTUORIF and CTSUPEXT have four; at two, 0.0375 could not be kept. The columns numbered 1
// to 5 are repeated sets, so a change to one number usually concerns the other four as well.
// TIPOCALCOLOSUP and MODALITAVERIFICAMCA are ftString, unlike the ftWideString columns around
// them. INPUTPERC is the one field that only the loaded form has.
constexpr FieldLayout IMMOBILI[] = {
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"COMUNE", ftWideString, 40, S},
    {"PROVINCIA", ftWideString, 2, S},
    {"CAP", ftWideString, 5, S},
    {"FRAZIONE", ftWideString, 80, S},
    {"INDIRIZZO", ftWideString, 80, S},
    {"NCIVICO", ftWideString, 10, S},
    {"PIANO", ftWideString, 60, S},
    {"SCALA", ftWideString, 5, S},
    {"INTERNO", ftWideString, 5, S},
    {"DESCRIZIONE", ftWideMemo, 0, S},
    {"IMPIANTITECNOLOGICI", ftWideMemo, 0, S},
    {"FINITURE", ftWideMemo, 0, S},
    {"NORMEPRGPUC", ftWideMemo, 0, S},
    {"NOTEIPOCATASTALI1", ftWideMemo, 0, S},
    {"NOTEIPOCATASTALI2", ftWideMemo, 0, S},
    {"NOTEIPOCATASTALI3", ftWideMemo, 0, S},
    {"NOTEIPOCATASTALI4", ftWideMemo, 0, S},
    {"NOTEIPOCATASTALI5", ftWideMemo, 0, S},
    {"IMMOBILELOCATO", ftBoolean, 0, S},
    {"DATASCADENZALOCAZIONE", ftDate, 0, S},
    {"QUOTEUNIVOCHE", ftBoolean, 0, S},
    {"QUOTE", ftWideMemo, 0, S},
    {"QUOTETESTO", ftWideMemo, 0, S},
    {"OMISEMESTRE", ftWideString, 15, S},
    {"OMICODICEZONA", ftWideString, 10, S},
    {"OMICODICEZONADESC", ftWideString, 200, S},
    {"COEFFGLOBALE", ftBCD, 2, S},
    {"SUPCOMM", ftBCD, 2, S},
    {"VALORESTIMATOUNI", ftBCD, 2, S},
    {"VALORESTIMATOUNICOEFF", ftBCD, 2, S},
    {"VALORESTIMATOTOT", ftBCD, 2, S},
    {"VALORESTIMATOTOTROUND", ftBCD, 2, S},
    {"VALOREMEDIOUNI", ftBCD, 2, S},
    {"VALOREMEDIOUNICOEFF", ftBCD, 2, S},
    {"VALOREMEDIOTOT", ftBCD, 2, S},
    {"VALORECATASTALETOT", ftBCD, 2, S},
    {"VALOREOMITOT", ftBCD, 2, S},
    {"VALORESTIMATORED", ftBCD, 2, S},
    {"REDDITONETTOANNUALE", ftBCD, 2, S},
    {"SAGGIOCAPITALIZZAZIONE", ftBCD, 2, S},
    {"VALOREAREAUNI", ftBCD, 2, S},
    {"SUPERFICIEAREA", ftBCD, 2, S},
    {"VALOREAREATOT", ftBCD, 2, S},
    {"COSTOCOSTRUZIONEUNI", ftBCD, 2, S},
    {"COSTOCOSTRUZIONETOT", ftBCD, 2, S},
    {"VALORESTIMATOCOS", ftBCD, 2, S},
    {"USASUPREALI", ftBoolean, 0, S},
    {"IDSTABILE", ftInteger, 0, S},
    {"STATOCONSERVAZIONE", ftWideMemo, 0, S},
    {"QUOTASTIMATADIVENDO", ftInteger, 0, S},
    {"QUOTASTIMATADIVORE", ftInteger, 0, S},
    {"VALORESTIMATOROUNDED", ftBoolean, 0, S},
    {"ROUNDMETODO", ftWideString, 6, S},
    {"TIPOLOGIAIMMOBILEMCA", ftWideString, 1, S},
    {"TIPOCALCOLOPIANO", ftWideString, 1, S},
    {"TIPOCALCOLOMAN", ftWideString, 1, S},
    {"TIPOCALCOLOORI", ftWideString, 1, S},
    {"TIPOCALCOLOAFF", ftWideString, 1, S},
    {"TIPOCALCOLOPAN", ftWideString, 1, S},
    {"TIPOCALCOLOLIB1", ftWideString, 1, S},
    {"TIPOCALCOLOLIB2", ftWideString, 1, S},
    {"TIPOCALCOLOLIB3", ftWideString, 1, S},
    {"TIPOCALCOLOLIB4", ftWideString, 1, S},
    {"TIPOCALCOLOLIB5", ftWideString, 1, S},
    {"ETICHETTALIB1", ftWideString, 25, S},
    {"ETICHETTALIB2", ftWideString, 25, S},
    {"ETICHETTALIB3", ftWideString, 25, S},
    {"ETICHETTALIB4", ftWideString, 25, S},
    {"ETICHETTALIB5", ftWideString, 25, S},
    {"NOTEURBANISTICA", ftWideMemo, 0, S},
    {"VALOREUNISINGOLAPARTICELLA", ftBoolean, 0, S},
    {"IMPORTOADEGUAMENTI", ftBCD, 2, S},
    {"IMPORTOMIGLIORAMENTI", ftBCD, 2, S},
    {"TIPOCALCOLOSUP", ftString, 1, S},
    {"MATRIX1", ftBlob, 0, S},
    {"MATRIX2", ftBlob, 0, S},
    {"ATTESTAZIONEURBANISTICA", ftBoolean, 0, S},
    {"ATTESTAZIONEURBANISTICATESTO", ftWideMemo, 0, S},
    {"ATTESTAZIONECATASTALE", ftBoolean, 0, S},
    {"ATTESTAZIONECATASTALETESTO", ftWideMemo, 0, S},
    {"VALOREMONOPARAMETRICO", ftBCD, 2, S},
    {"VALOREVAMTOT", ftBCD, 2, S},
    {"VALORIVAMTESTO", ftWideMemo, 0, S},
    {"NONINSERIREVALORIOMI", ftBoolean, 0, S},
    {"REDDITOLORDOANNUALE", ftBCD, 2, S},
    {"COEFFCOSTOCOSTRUZIONE", ftBoolean, 0, S},
    {"CA_SPESETECNICHE", ftBCD, 2, S},
    {"CA_ONERI", ftBCD, 2, S},
    {"CA_SOMMACOSTO", ftBCD, 2, S},
    {"CA_TIPOVALOREAREA", ftInteger, 0, S},
    {"CA_PERCVALOREAREA", ftBCD, 2, S},
    {"CA_UTILEPROMOTORE", ftBCD, 2, S},
    {"CA_VALORENUOVO", ftBCD, 2, S},
    {"CA_DEPREZZAMENTO", ftBCD, 2, S},
    {"CA_TIPODEPREZZAMENTO", ftInteger, 0, S},
    {"CA_COSTOCOSTRUZIONE_PERC", ftBCD, 2, S},
    {"CA_SPESETECNICHE_PERC", ftBCD, 2, S},
    {"CA_ONERI_PERC", ftBCD, 2, S},
    {"CA_VALOREAREA_PERC", ftBCD, 2, S},
    {"CA_COSTOCOSTRUZIONE_PARZ", ftBCD, 2, S},
    {"CA_SPESETECNICHE_PARZ", ftBCD, 2, S},
    {"CA_ONERI_PARZ", ftBCD, 2, S},
    {"CA_VALOREAREA_PARZ", ftBCD, 2, S},
    {"CA_USASUPCOMM", ftBoolean, 0, S},
    {"CA_TIPOCALCOLO", ftInteger, 0, S},
    {"CA_MANUALINPUT", ftBoolean, 0, S},
    {"CA_TOTALESAL", ftBCD, 2, S},
    {"CA_LAVORIMANCANTI", ftBCD, 2, S},
    {"CA_VALORECOMMFINALE", ftBCD, 2, S},
    {"CA_UTILI", ftBCD, 2, S},
    {"DIFFERENZIASUPERFICI", ftBoolean, 0, S},
    {"MODALITAVERIFICAMCA", ftString, 1, S},
    {"IDENTIFICAZIONECATASTALE", ftBoolean, 0, S},
    {"IDLOTTO", ftInteger, 0, S},
    {"TIPOCALCOLOSUPSEC1", ftWideString, 1, S},
    {"TIPOCALCOLOSUPSEC2", ftWideString, 1, S},
    {"TIPOCALCOLOSUPSEC3", ftWideString, 1, S},
    {"TIPOCALCOLOSUPSEC4", ftWideString, 1, S},
    {"TIPOCALCOLOSUPSEC5", ftWideString, 1, S},
    {"ETICHETTASUPSEC1", ftWideString, 25, S},
    {"ETICHETTASUPSEC2", ftWideString, 25, S},
    {"ETICHETTASUPSEC3", ftWideString, 25, S},
    {"ETICHETTASUPSEC4", ftWideString, 25, S},
    {"ETICHETTASUPSEC5", ftWideString, 25, S},
    {"GRUPPOSUPSEC1", ftMemo, 0, S},
    {"GRUPPOSUPSEC2", ftMemo, 0, S},
    {"GRUPPOSUPSEC3", ftMemo, 0, S},
    {"GRUPPOSUPSEC4", ftMemo, 0, S},
    {"GRUPPOSUPSEC5", ftMemo, 0, S},
    {"TIPOLOGIAIMMOBILE", ftWideString, 25, S},
    {"DEFAULTFOGLIO", ftInteger, 0, S},
    {"DEFAULTCOLONNA", ftInteger, 0, S},
    {"DEFAULTRIGA", ftInteger, 0, S},
    {"ORDINECALCOLOPIANO", ftInteger, 0, S},
    {"ORDINECALCOLOMAN", ftInteger, 0, S},
    {"ORDINECALCOLOORI", ftInteger, 0, S},
    {"ORDINECALCOLOAFF", ftInteger, 0, S},
    {"ORDINECALCOLOPAN", ftInteger, 0, S},
    {"ORDINECALCOLOLIB1", ftInteger, 0, S},
    {"ORDINECALCOLOLIB2", ftInteger, 0, S},
    {"ORDINECALCOLOLIB3", ftInteger, 0, S},
    {"ORDINECALCOLOLIB4", ftInteger, 0, S},
    {"ORDINECALCOLOLIB5", ftInteger, 0, S},
    {"CALCOLOSAGGIO", ftInteger, 0, S},
    {"REDDITORIF", ftBCD, 2, S},
    {"PREZZORIF", ftBCD, 2, S},
    {"IMPORTOMUTUORIF", ftBCD, 2, S},
    {"SAGGIOMUTUORIF", ftBCD, 4, S},
    {"ANNIMUTUORIF", ftInteger, 0, S},
    {"PERCAMMRIF", ftBCD, 2, S},
    {"RAPPORTOTERRENORIF", ftBCD, 2, S},
    {"REDDITIANNUICOMPG", ftBCD, 2, S},
    {"SUPCOMMCOMPG", ftBCD, 2, S},
    {"PREZZIMERCATOCOMPH", ftBCD, 2, S},
    {"SUPCOMMCOMPH", ftBCD, 2, S},
    {"CA_PERCUTILE4AREA", ftBCD, 2, S},
    {"TIPOCALCOLOSUPEXT", ftWideString, 1, S},
    {"ETICHETTASUPEXT", ftWideString, 25, S},
    {"GRUPPOSUPEXT", ftMemo, 0, S},
    {"CTSUPEXT", ftBCD, 4, S},
    {"PREZZOMQSUPEXT", ftBCD, 2, S},
    {"TIPODETRAZIONESUPEXT", ftInteger, 0, S},
    {"TIPOCALCOLOSER", ftWideString, 1, S},
    {"ORDINECALCOLOSER", ftInteger, 0, S},
    {"TIPOCALCOLOIMP", ftWideString, 1, S},
    {"ORDINECALCOLOIMP", ftInteger, 0, S},
    {"INPUTPERC", ftBoolean, 0, U},
};

// Rows belong to a property through IDIMMOBILE and are sorted by perImmobileUnivoco. FOGLIO,
// MAPPALE and SUB are text, so leading zeros and letters survive; comparing or sorting them as
// numbers needs a conversion. OMICOEFFCORRETTIVO is a binary floating-point number, whereas the
// amounts are ftBCD with two decimals and OMIFATTOREK has four, so a product of these columns has
// to be rounded before it is stored in an amount.
constexpr FieldLayout DATICATASTALI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"CATASTO", ftWideString, 4, S},
    {"SEZIONE", ftWideString, 8, S},
    {"FOGLIO", ftWideString, 7, S},
    {"MAPPALE", ftWideString, 8, S},
    {"SUB", ftWideString, 5, S},
    {"UBICAZIONE", ftWideString, 80, S},
    {"NCIVICO", ftWideString, 10, S},
    {"ZONA", ftWideString, 7, S},
    {"CATEGORIA", ftWideString, 5, S},
    {"CLASSE", ftWideString, 4, S},
    {"CONSISTENZA", ftWideString, 9, S},
    {"SUPCAT", ftBCD, 2, S},
    {"RENDITA", ftBCD, 2, S},
    {"RAL", ftBCD, 2, S},
    {"DIVENDO", ftInteger, 0, S},
    {"DIVORE", ftInteger, 0, S},
    {"DIRITTO", ftWideString, 50, S},
    {"ETA", ftInteger, 0, S},
    {"VALORECATASTALE", ftBCD, 2, S},
    {"GRAFFATI", ftWideMemo, 0, S},
    {"GRAFFATITESTO", ftWideMemo, 0, S},
    {"QUOTE", ftWideMemo, 0, S},
    {"QUOTETESTO", ftWideMemo, 0, S},
    {"IDZONA", ftInteger, 0, S},
    {"ZONATESTO", ftWideMemo, 0, S},
    {"OMITIPOLOGIA", ftWideString, 41, S},
    {"OMINUOVACOSTRUZIONE", ftBoolean, 0, S},
    {"OMISTATO", ftWideString, 8, S},
    {"OMIVALMIN", ftBCD, 2, S},
    {"OMIVALMAX", ftBCD, 2, S},
    {"OMISUPMQ", ftBCD, 2, S},
    {"OMIPIANO", ftWideString, 1, S},
    {"OMIVALORE", ftBCD, 2, S},
    {"OMIFATTOREK", ftBCD, 4, S},
    {"OMICOEFFCORRETTIVO", ftFloat, 0, S},
    {"VALORESTIMATOUNITERRENO", ftBCD, 2, S},
    {"CATEGORIADIVERSAPEROMI", ftBoolean, 0, S},
    {"CATEGORIAPEROMI", ftWideString, 5, S},
    {"VAMVALORE", ftBCD, 2, S},
    {"VALORESTIMATOTOTTERRENO", ftBCD, 2, S},
    {"CALVALORECATASTALE", ftBoolean, 0, S},
};

// Has no ORDINE column: the primary index sorts the rows by COGNOME-RAGSOC and NOME, and IDUNICO
// separates people with the same name. COGNOME-RAGSOC holds 100 characters here and 60 in
// PROFESSIONISTA, so the two are not interchangeable. There is no IDIMMOBILE either; a row does
// not belong to one property.
constexpr FieldLayout SOGGETTI[] = {
    {"COGNOME-RAGSOC", ftWideString, 100, S},
    {"NOME", ftWideString, 60, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"NATURA", ftWideString, 17, S},
    {"LDINAS", ftWideString, 80, S},
    {"PDINAS", ftWideString, 2, S},
    {"DDINAS", ftDate, 0, S},
    {"SESSO", ftWideString, 9, S},
    {"CALCCODICE", ftBoolean, 0, S},
    {"CODFIS", ftWideString, 16, S},
    {"PIVA", ftWideString, 11, S},
    {"SCIVILE", ftWideString, 30, S},
    {"LDIRES", ftWideString, 80, S},
    {"PDIRES", ftWideString, 2, S},
    {"CAPDIRES", ftWideString, 5, S},
    {"IDIRES", ftWideString, 80, S},
    {"NCIVICODIRES", ftWideString, 10, S},
    {"NAZIONEDIRES", ftWideString, 50, S},
    {"LSEDELEG", ftWideString, 80, S},
    {"PSEDELEG", ftWideString, 2, S},
    {"CAPSEDELEG", ftWideString, 5, S},
    {"ISEDELEG", ftWideString, 80, S},
    {"NCIVICOSEDELEG", ftWideString, 10, S},
    {"NAZIONESEDELEG", ftWideString, 50, S},
    {"TRIBUNALE", ftWideString, 80, S},
    {"REGIMP", ftWideString, 15, S},
    {"REA", ftWideString, 10, S},
    {"CAPSOC", ftBCD, 2, S},
    {"CAPSOCINTVERS", ftBoolean, 0, S},
    {"TELEFONO", ftWideString, 20, S},
    {"EMAIL", ftWideString, 100, S},
    {"COMMITTENTE", ftBoolean, 0, S},
    {"LEGALI", ftWideMemo, 0, S},
    {"TIPODOC", ftWideString, 30, S},
    {"NUMDOC", ftWideString, 20, S},
    {"AUTDOC", ftWideString, 35, S},
    {"DATADOC", ftDate, 0, S},
    {"TIPOSOGGETTOESECUZIONE", ftInteger, 0, S},
};

// IDIMMOBILI is the tagged list read by ImmobiliDelloStabile; as a memo it can grow with the
// number of properties, with no fixed width to overrun. The layout lists no index because
// ApriStabili adds its own PrimaryIndex on IDUNICO after loading. The COMPLESSO columns repeat
// several of the building's text columns under a prefix, so the two sets have to be told apart by
// their full names.
constexpr FieldLayout STABILI[] = {
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideMemo, 0, S},
    {"ZONA", ftWideMemo, 0, S},
    {"IMPIANTITECNOLOGICI", ftWideMemo, 0, S},
    {"FINITURE", ftWideMemo, 0, S},
    {"STATOCONSERVAZIONE", ftWideMemo, 0, S},
    {"PARTICOMUNI", ftWideMemo, 0, S},
    {"COMPLESSODESCRIZIONE", ftWideMemo, 0, S},
    {"COMPLESSOIMMOBILIARE", ftBoolean, 0, S},
    {"COMPLESSOIMPIANTITECNOLOGICI", ftWideMemo, 0, S},
    {"COMPLESSOFINITURE", ftWideMemo, 0, S},
    {"COMPLESSOSTATOCONSERVAZIONE", ftWideMemo, 0, S},
    {"COMPLESSOPARTICOMUNI", ftWideMemo, 0, S},
    {"IDIMMOBILI", ftWideMemo, 0, S},
};

// TIPO takes part in the sort order here, through perImmobileETipo, so ORDINE only ranks rows of
// the same property and type. The last two fields exist only on the clipboard: 14 fields in
// Form::Clipboard, 12 in the others.
constexpr FieldLayout IPOCATASTALE[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATA", ftDate, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"NOTE", ftWideMemo, 0, S},
    {"IPOTECAATTIVA", ftBoolean, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// The file and document numbers are text of at most 15 characters, so forms such as "0012/A" are
// kept as typed. The two clipboard fields come last, which leaves the first 16 fields at the same
// positions in every form.
constexpr FieldLayout URBANISTICA[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"TIPOPRATICAEDILIZIA", ftWideString, 50, S},
    {"NUMEROPRATICAEDILIZIA", ftWideString, 15, S},
    {"DATAPRATICAEDILIZIA", ftDate, 0, S},
    {"NUMERODOCAUTORIZZATIVO", ftWideString, 15, S},
    {"DATADOCAUTORIZZATIVO", ftDate, 0, S},
    {"INTESTATARIO", ftWideString, 100, S},
    {"PROGETTISTA", ftWideString, 100, S},
    {"ESECUTORE", ftWideString, 100, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// NOTE is a string of 200 characters here, while in the neighbouring tables the field of that name
// is a memo without a fixed length; longer text fits only in NOTE2. Code that treats NOTE alike
// for several tables has to allow for this limit. The registration, transcription and notary
// numbers are text too.
constexpr FieldLayout ATTI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"TIPOLOGIA", ftWideString, 50, S},
    {"REGISTRATOPRESSO", ftWideString, 40, S},
    {"REGISTRATODATA", ftDate, 0, S},
    {"REGISTRATONUM", ftWideString, 10, S},
    {"REGISTRATOVOLUME", ftWideString, 10, S},
    {"TRASCRITTOPRESSO", ftWideString, 40, S},
    {"TRASCRITTODATA", ftDate, 0, S},
    {"TRASCRITTONUM", ftWideString, 20, S},
    {"NOTAIONOME", ftWideString, 40, S},
    {"NOTAIOCOMUNE", ftWideString, 40, S},
    {"NOTAIODATA", ftDate, 0, S},
    {"NOTAIOREP", ftWideString, 20, S},
    {"NOTAIORAC", ftWideString, 20, S},
    {"DIVENDO", ftInteger, 0, S},
    {"DIVORE", ftInteger, 0, S},
    {"DIRITTO", ftWideString, 50, S},
    {"NOTE", ftWideString, 200, S},
    {"NOTE2", ftWideMemo, 0, S},
    {"DESCRIZIONE", ftWideString, 50, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// CLASSEENERGETICA holds two characters, enough for "A4" but not for a longer label. EPGLNREN is a
// decimal number with two places and not text, so it can be empty or a number but cannot carry a
// unit.
constexpr FieldLayout CERTIFICAZIONI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"TIPOLOGIA", ftWideString, 75, S},
    {"REDATTORE", ftWideString, 100, S},
    {"DATA", ftDate, 0, S},
    {"NOTE", ftWideMemo, 0, S},
    {"CLASSEENERGETICA", ftWideString, 2, S},
    {"EPGLNREN", ftBCD, 2, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// Holds little beyond the columns shared with the other document tables: property, order, id,
// description, notes and the print settings. DESCRIZIONE is limited to 100 characters, so longer
// text belongs in the NOTE memo.
constexpr FieldLayout ALTRO[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// Unlike the tables above, this one has no STAMPAALLEGATI, CODICEALLEGATO or VEDIVOCE, although it
// does have the clipboard fields. Code that goes over several document tables must therefore check
// that a field exists, for instance with findField, which gives null here for VEDIVOCE. TIPOLOGIA
// is ftString, where ATTI and CERTIFICAZIONI use ftWideString.
constexpr FieldLayout SERVITU[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideMemo, 0, S},
    {"TIPOLOGIA", ftString, 20, S},
    {"MANUTENZIONE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// There is no description column: a row is told apart by DATA and NOTE. The date takes no part in
// the index, so the rows follow ORDINE even when their dates run otherwise.
constexpr FieldLayout SOPRALLUOGHI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATA", ftDate, 0, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// PAGINAINTERA is a boolean here but a one-character string in ALLEGATI, so a value passed from
// one to the other has to be converted. The table has no STAMPASCHEDAIMMOBILE and no VEDIVOCE.
constexpr FieldLayout DOCFOTO[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATA", ftDate, 0, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"PAGINAINTERA", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// No field is reserved for the clipboard, so hasClipboardForm is false and Form::Clipboard gives
// the same six fields as the stored form.
constexpr FieldLayout VINCOLI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 50, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
};

// STATO and QUALITA are numbers, each with a text column of 100 characters beside it whose name
// adds ALTRO. The notary, registration and transcription columns have the names they have in ATTI,
// with REGISTRATOSERIE in addition, so code that copies between the two tables by name must not
// assume that the sets are equal. DATASTIPULA, INIZIOLOCAZIONE and FINELOCAZIONE are separate
// dates, and nothing in the layout ties their order.
constexpr FieldLayout STATOPOSSESSO[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"STATO", ftInteger, 0, S},
    {"STATOALTRO", ftWideString, 100, S},
    {"NOMEOCCUPANTE", ftWideString, 100, S},
    {"QUALITA", ftInteger, 0, S},
    {"QUALITAALTRO", ftWideString, 100, S},
    {"CODICEIDENTIFICATIVOCONTRATTO", ftWideString, 100, S},
    {"TIPOCONTRATTOLOCAZIONE", ftString, 10, S},
    {"IMPORTODICHIARATO", ftBCD, 2, S},
    {"NOTAIONOME", ftWideString, 40, S},
    {"NOTAIOCOMUNE", ftWideString, 40, S},
    {"NOTAIODATA", ftDate, 0, S},
    {"NOTAIOREP", ftWideString, 20, S},
    {"NOTAIORAC", ftWideString, 20, S},
    {"DATASTIPULA", ftDate, 0, S},
    {"INIZIOLOCAZIONE", ftDate, 0, S},
    {"FINELOCAZIONE", ftDate, 0, S},
    {"RIFERITOA", ftWideMemo, 0, S},
    {"ANTECEDENTEPIGNORAMENTO", ftBoolean, 0, S},
    {"REGISTRATOPRESSO", ftWideString, 40, S},
    {"REGISTRATODATA", ftDate, 0, S},
    {"REGISTRATOSERIE", ftWideString, 10, S},
    {"REGISTRATONUM", ftWideString, 10, S},
    {"REGISTRATOVOLUME", ftWideString, 10, S},
    {"TRASCRITTOPRESSO", ftWideString, 40, S},
    {"TRASCRITTODATA", ftDate, 0, S},
    {"TRASCRITTONUM", ftWideString, 20, S},
    {"NOTE", ftWideMemo, 0, S},
    {"DESCRIZIONE", ftWideString, 50, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"VEDIVOCE", ftInteger, 0, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// VEDIVOCE stands after the clipboard fields, so its position depends on the form: it is field 37
// in Form::Clipboard and field 35 in the others. Fields should be reached by name and not by
// number. There is a TIPO column, but the table uses perImmobile, so the type does not influence
// the order of the rows, unlike in IPOCATASTALE and SPESE.
constexpr FieldLayout FORMALITA[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATA", ftDate, 0, S},
    {"TIPOALTRO", ftWideString, 100, S},
    {"RIFERITOA", ftMemo, 0, S},
    {"DERIVANTEDA", ftWideString, 100, S},
    {"AFAVORE", ftWideString, 100, S},
    {"CONTRO", ftWideString, 100, S},
    {"ACARICOACQUIRENTE", ftBoolean, 0, S},
    {"TIPOIPOTECA", ftInteger, 0, S},
    {"STATOIPOTECA", ftInteger, 0, S},
    {"IMPORTOIPOTECA", ftBCD, 2, S},
    {"IMPORTOCAPITALE", ftBCD, 2, S},
    {"DURATAIPOTECA", ftInteger, 0, S},
    {"DESCRIZIONEFORMALITA", ftMemo, 0, S},
    {"REGISTRATOPRESSO", ftWideString, 40, S},
    {"REGISTRATODATA", ftDate, 0, S},
    {"REGISTRATONUM", ftWideString, 10, S},
    {"REGISTRATOVOLUME", ftWideString, 10, S},
    {"TRASCRITTOPRESSO", ftWideString, 40, S},
    {"TRASCRITTODATA", ftDate, 0, S},
    {"TRASCRITTONUM", ftWideString, 20, S},
    {"FORMALITAPRESSO", ftInteger, 0, S},
    {"NOTAIONOME", ftWideString, 40, S},
    {"NOTAIOCOMUNE", ftWideString, 40, S},
    {"NOTAIODATA", ftDate, 0, S},
    {"NOTAIOREP", ftWideString, 20, S},
    {"NOTAIORAC", ftWideString, 20, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
    {"VEDIVOCE", ftInteger, 0, S},
};

// The costs in ONERIREGOLARIZZAZIONE carry an IDGIUDIZIO beside their IDIMMOBILE, so removing or
// copying a row here has to take its cost rows into account. RIFERITOA, STATODIFATTO and
// STATOAUTORIZZATO are ftMemo while NOTE is ftWideMemo; the two are distinct field types although
// both hold long text.
constexpr FieldLayout GIUDIZICONFORMITA[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATA", ftDate, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"GIUDIZIO", ftInteger, 0, S},
    {"RIFERITOA", ftMemo, 0, S},
    {"STATODIFATTO", ftMemo, 0, S},
    {"STATOAUTORIZZATO", ftMemo, 0, S},
    {"TEMPIREGOLARIZZAZIONE", ftWideString, 100, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
};

// A row names both its property and its IDGIUDIZIO. The index begins with these two columns, so
// the costs of one assessment lie next to each other and ORDINE starts anew for each.
constexpr FieldLayout ONERIREGOLARIZZAZIONE[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"IDGIUDIZIO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 200, S},
    {"COSTO", ftBCD, 2, S},
};

// As in FORMALITA, VEDIVOCE follows the clipboard fields and changes its position: 15 in
// Form::Clipboard, 13 in the others. TIPO is part of the index, so the expenses of one property
// are grouped by type before ORDINE counts. DESCRIZIONE and VALOREINFORMAZIONE are memos, without
// a length to respect.
constexpr FieldLayout SPESE[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftMemo, 0, S},
    {"IMPORTOSPESA", ftBCD, 2, S},
    {"VALOREINFORMAZIONE", ftMemo, 0, S},
    {"SCADUTA", ftBoolean, 0, S},
    {"NOTE", ftWideMemo, 0, S},
    {"STAMPASCHEDAIMMOBILE", ftBoolean, 0, S},
    {"STAMPAALLEGATI", ftBoolean, 0, S},
    {"CODICEALLEGATO", ftWideString, 10, S},
    {"ARCHIVIOPATH", ftWideString, 255, C},
    {"TIPOORIGINE", ftWideString, 20, C},
    {"VEDIVOCE", ftInteger, 0, S},
};

// Three areas are stored, SUPLORDA, SUPCATASTALE and SUPREALE, each with a formula column beside
// it that holds text. Number and text are separate fields, so whoever changes one must write the
// other as well. The areas, COEFFICIENTE and SUPCOMM have two decimals: 80.55 times 0.35 is
// 28.1925 and can only be kept as 28.19.
constexpr FieldLayout SUPERFICI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"SUPLORDA", ftBCD, 2, S},
    {"FORMULASUPLORDA", ftWideMemo, 0, S},
    {"SUPCATASTALE", ftBCD, 2, S},
    {"FORMULASUPCATASTALE", ftWideMemo, 0, S},
    {"SUPREALE", ftBCD, 2, S},
    {"FORMULASUPREALE", ftWideMemo, 0, S},
    {"COEFFICIENTE", ftBCD, 2, S},
    {"NOTEDESCRIZIONE", ftWideMemo, 0, S},
    {"NOTECOEFFICIENTE", ftWideString, 100, S},
    {"SUPCOMM", ftBCD, 2, S},
    {"IDPARTICELLA", ftInteger, 0, S},
};

// COEFFICIENTE has two decimals, so 1.05 is kept exactly but 1.125 is not. A product of several
// coefficients therefore starts from the rounded values in these rows.
constexpr FieldLayout COEFFICIENTI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"COEFFICIENTE", ftBCD, 2, S},
};

// Has an ORDINE column but no index in the layout, so nothing sorts the rows by it: a reader that
// needs the order has to add an index or sort by itself.
constexpr FieldLayout VALORIMEDI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"VALORE", ftBCD, 2, S},
    {"TIPO", ftInteger, 0, S},
};

// The same six columns as SPESESAGGI, in the same order. VALOREMIN and VALOREMAX are stored with
// each row next to VALORE, but the layout does not hold the value between them; that is left to
// the code that writes it.
constexpr FieldLayout AGGIUSTAMENTISAGGI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 150, S},
    {"VALOREMIN", ftBCD, 2, S},
    {"VALOREMAX", ftBCD, 2, S},
    {"VALORE", ftBCD, 2, S},
};

// Like AGGIUSTAMENTISAGGI it lacks ORDINE, so the index perImmobile, which names that column,
// could not be used for either table.
constexpr FieldLayout SPESESAGGI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 150, S},
    {"VALOREMIN", ftBCD, 2, S},
    {"VALOREMAX", ftBCD, 2, S},
    {"VALORE", ftBCD, 2, S},
};

// Each row is one amount of a property. IMMOBILI has a separate IMPORTOADEGUAMENTI column, and
// nothing in the layouts ties the two together.
constexpr FieldLayout ADEGUAMENTI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 200, S},
    {"IMPORTO", ftBCD, 2, S},
};

// TOTALE is stored beside UNITARIO and QUANTITA and is not a calculated field, so it has to be
// written again when either changes: 12.50 by 4.00 needs 50.00 in the row.
constexpr FieldLayout MIGLIORAMENTI[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 200, S},
    {"UNITARIO", ftBCD, 2, S},
    {"QUANTITA", ftBCD, 2, S},
    {"TOTALE", ftBCD, 2, S},
};

// One table serves rows of several kinds, told apart by TIPO. With no index in the layout, rows of
// different types and properties may be mixed, and a reader has to filter on both columns. The
// figures, VITAUTILE and VETUSTA included, have two decimals, while IDSYNC is a plain integer and
// not an id assigned by the dataset.
constexpr FieldLayout COSTAPPROACH[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"TIPO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"SUP", ftBCD, 2, S},
    {"COSTO", ftBCD, 2, S},
    {"INCIDENZA", ftBCD, 2, S},
    {"VITAUTILE", ftBCD, 2, S},
    {"VETUSTA", ftBCD, 2, S},
    {"PARZIALE", ftBCD, 2, S},
    {"IDSYNC", ftInteger, 0, S},
};

// DATASAL and NUMEROSAL are independent columns and no index sorts by either, so the latest row
// cannot be taken to be the last one.
constexpr FieldLayout SALELENCO[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DATASAL", ftDate, 0, S},
    {"NUMEROSAL", ftInteger, 0, S},
    {"IMPORTO", ftBCD, 2, S},
    {"SPESETECNICHE", ftBCD, 2, S},
    {"ONERICOMUNALI", ftBCD, 2, S},
    {"UTILI", ftBCD, 2, S},
};

// Has PADRE and no IDIMMOBILE, so rows cannot be selected by property directly and code that goes
// through the tables by IDIMMOBILE has to treat this one apart. IDUNICO is the row's own number,
// and PADRE and IDCOSTO are plain integers, so copied rows keep their old references until these
// are rewritten.
constexpr FieldLayout SALVOCI[] = {
    {"PADRE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"IDCOSTO", ftInteger, 0, S},
    {"DESCRIZIONE", ftWideString, 100, S},
    {"CONTRATTO", ftBCD, 2, S},
    {"PERCENTUALE", ftBCD, 2, S},
    {"IMPORTO", ftBCD, 2, S},
};

// Each characteristic has a group of columns with common prefixes, such as VALORE, DIFFERENZIALE,
// PERCENTUALE and PREZZOMARGINALE, but the names are not fully regular: PIANO has LIVELLODIPIANO
// for its label, and maintenance uses PREZZOSTATOMANUTENZIONE beside PERCENTUALEMANUTENZIONE. A
// name built from prefix and group must be checked. VALORE is an integer for AFFACCI, has one
// decimal for PIANO and two for LIBERO1. The prices in the groups have no decimals,
// RAPPORTOMERCANTILE is floating point. LIBERO, SERVIZI and IMPIANTI also have PREZZONUOVO,
// VETUSTA and VITA, which SUPSEC lacks.
constexpr FieldLayout MCA[] = {
    {"IDIMMOBILE", ftInteger, 0, S},
    {"DESCRIZIONE", ftWideString, 20, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"SUBJECT", ftInteger, 0, S},
    {"PREZZO", ftBCD, 0, S},
    {"INCLUDI", ftBoolean, 0, S},
    {"DATA", ftDate, 0, S},
    {"DIFFERENZIALEDATA", ftInteger, 0, S},
    {"PREZZOMARGINALEDATA", ftBCD, 0, S},
    {"PREZZODATA", ftBCD, 0, S},
    {"SUPERFICIE", ftBCD, 2, S},
    {"PREZZOUNITARIO", ftBCD, 0, S},
    {"PREZZOMARGINALESUPERFICIE", ftBCD, 0, S},
    {"DIFFERENZIALESUPERFICIE", ftBCD, 2, S},
    {"PREZZOSUPERFICIE", ftBCD, 0, S},
    {"ASCENSORE", ftBoolean, 0, S},
    {"LIVELLODIPIANO", ftWideString, 5, S},
    {"ULTIMOPIANO", ftBoolean, 0, S},
    {"ATTICO", ftBoolean, 0, S},
    {"VALOREPIANO", ftBCD, 1, S},
    {"DIFFERENZIALEPIANO", ftBCD, 1, S},
    {"RAPPORTOMERCANTILEPIANO", ftFloat, 0, S},
    {"PERCENTUALEPIANO", ftBCD, 2, S},
    {"PREZZOMARGINALEUNIPIANO", ftBCD, 0, S},
    {"PREZZOMARGINALEPIANO", ftBCD, 0, S},
    {"PREZZOPIANO", ftBCD, 0, S},
    {"CALCOLORMPIANO", ftWideMemo, 0, S},
    {"STATOMANUTENZIONE", ftWideString, 5, S},
    {"VALORESTATOMANUTENZIONE", ftInteger, 0, S},
    {"DIFFERENZIALEMANUTENZIONE", ftInteger, 0, S},
    {"RAPPORTOMERCANTILEMANUTENZIONE", ftFloat, 0, S},
    {"PERCENTUALEMANUTENZIONE", ftBCD, 2, S},
    {"PREZZOMARGINALEUNIMANUTENZIONE", ftBCD, 0, S},
    {"PREZZOMARGINALEMANUTENZIONE", ftBCD, 0, S},
    {"PREZZOSTATOMANUTENZIONE", ftBCD, 0, S},
    {"CALCOLORMMANUTENZIONE", ftWideMemo, 0, S},
    {"ORIENTAMENTO", ftWideString, 5, S},
    {"VALOREORIENTAMENTO", ftInteger, 0, S},
    {"DIFFERENZIALEORIENTAMENTO", ftInteger, 0, S},
    {"RAPPORTOMERCANTILEORIENTAMENTO", ftFloat, 0, S},
    {"PERCENTUALEORIENTAMENTO", ftBCD, 2, S},
    {"PREZZOMARGINALEUNIORIENTAMENTO", ftBCD, 0, S},
    {"PREZZOMARGINALEORIENTAMENTO", ftBCD, 0, S},
    {"PREZZOORIENTAMENTO", ftBCD, 0, S},
    {"CALCOLORMORIENTAMENTO", ftWideMemo, 0, S},
    {"AFFACCI", ftWideString, 5, S},
    {"VALOREAFFACCI", ftInteger, 0, S},
    {"DIFFERENZIALEAFFACCI", ftInteger, 0, S},
    {"RAPPORTOMERCANTILEAFFACCI", ftFloat, 0, S},
    {"PERCENTUALEAFFACCI", ftBCD, 2, S},
    {"PREZZOMARGINALEUNIAFFACCI", ftBCD, 0, S},
    {"PREZZOMARGINALEAFFACCI", ftBCD, 0, S},
    {"PREZZOAFFACCI", ftBCD, 0, S},
    {"CALCOLORMAFFACCI", ftWideMemo, 0, S},
    {"PANORAMA", ftWideString, 5, S},
    {"VALOREPANORAMA", ftInteger, 0, S},
    {"DIFFERENZIALEPANORAMA", ftInteger, 0, S},
    {"RAPPORTOMERCANTILEPANORAMA", ftFloat, 0, S},
    {"PERCENTUALEPANORAMA", ftBCD, 2, S},
    {"PREZZOMARGINALEUNIPANORAMA", ftBCD, 0, S},
    {"PREZZOMARGINALEPANORAMA", ftBCD, 0, S},
    {"PREZZOPANORAMA", ftBCD, 0, S},
    {"CALCOLORMPANORAMA", ftWideMemo, 0, S},
    {"LIBERO1", ftWideString, 5, S},
    {"VALORELIBERO1", ftBCD, 2, S},
    {"DIFFERENZIALELIBERO1", ftBCD, 2, S},
    {"RAPPORTOMERCANTILELIBERO1", ftFloat, 0, S},
    {"PERCENTUALELIBERO1", ftBCD, 2, S},
    {"PREZZONUOVOLIBERO1", ftBCD, 0, S},
    {"VETUSTALIBERO1", ftInteger, 0, S},
    {"VITALIBERO1", ftInteger, 0, S},
    {"PREZZOMARGINALEUNILIBERO1", ftBCD, 0, S},
    {"PREZZOMARGINALELIBERO1", ftBCD, 0, S},
    {"PREZZOLIBERO1", ftBCD, 0, S},
    {"CALCOLORMLIBERO1", ftWideMemo, 0, S},
    {"LIBERO2", ftWideString, 5, S},
    {"VALORELIBERO2", ftBCD, 2, S},
    {"DIFFERENZIALELIBERO2", ftBCD, 2, S},
    {"RAPPORTOMERCANTILELIBERO2", ftFloat, 0, S},
    {"PERCENTUALELIBERO2", ftBCD, 2, S},
    {"PREZZONUOVOLIBERO2", ftBCD, 0, S},
    {"VETUSTALIBERO2", ftInteger, 0, S},
    {"VITALIBERO2", ftInteger, 0, S},
    {"PREZZOMARGINALEUNILIBERO2", ftBCD, 0, S},
    {"PREZZOMARGINALELIBERO2", ftBCD, 0, S},
    {"PREZZOLIBERO2", ftBCD, 0, S},
    {"CALCOLORMLIBERO2", ftWideMemo, 0, S},
    {"LIBERO3", ftWideString, 5, S},
    {"VALORELIBERO3", ftBCD, 2, S},
    {"DIFFERENZIALELIBERO3", ftBCD, 2, S},
    {"RAPPORTOMERCANTILELIBERO3", ftFloat, 0, S},
    {"PERCENTUALELIBERO3", ftBCD, 2, S},
    {"PREZZONUOVOLIBERO3", ftBCD, 0, S},
    {"VETUSTALIBERO3", ftInteger, 0, S},
    {"VITALIBERO3", ftInteger, 0, S},
    {"PREZZOMARGINALEUNILIBERO3", ftBCD, 0, S},
    {"PREZZOMARGINALELIBERO3", ftBCD, 0, S},
    {"PREZZOLIBERO3", ftBCD, 0, S},
    {"CALCOLORMLIBERO3", ftWideMemo, 0, S},
    {"LIBERO4", ftWideString, 5, S},
    {"VALORELIBERO4", ftBCD, 2, S},
    {"DIFFERENZIALELIBERO4", ftBCD, 2, S},
    {"RAPPORTOMERCANTILELIBERO4", ftFloat, 0, S},
    {"PERCENTUALELIBERO4", ftBCD, 2, S},
    {"PREZZONUOVOLIBERO4", ftBCD, 0, S},
    {"VETUSTALIBERO4", ftInteger, 0, S},
    {"VITALIBERO4", ftInteger, 0, S},
    {"PREZZOMARGINALEUNILIBERO4", ftBCD, 0, S},
    {"PREZZOMARGINALELIBERO4", ftBCD, 0, S},
    {"PREZZOLIBERO4", ftBCD, 0, S},
    {"CALCOLORMLIBERO4", ftWideMemo, 0, S},
    {"LIBERO5", ftWideString, 5, S},
    {"VALORELIBERO5", ftBCD, 2, S},
    {"DIFFERENZIALELIBERO5", ftBCD, 2, S},
    {"RAPPORTOMERCANTILELIBERO5", ftFloat, 0, S},
    {"PERCENTUALELIBERO5", ftBCD, 2, S},
    {"PREZZONUOVOLIBERO5", ftBCD, 0, S},
    {"VETUSTALIBERO5", ftInteger, 0, S},
    {"VITALIBERO5", ftInteger, 0, S},
    {"PREZZOMARGINALEUNILIBERO5", ftBCD, 0, S},
    {"PREZZOMARGINALELIBERO5", ftBCD, 0, S},
    {"PREZZOLIBERO5", ftBCD, 0, S},
    {"CALCOLORMLIBERO5", ftWideMemo, 0, S},
    {"SUPSEC1", ftWideString, 5, S},
    {"VALORESUPSEC1", ftBCD, 2, S},
    {"DIFFERENZIALESUPSEC1", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPSEC1", ftFloat, 0, S},
    {"PERCENTUALESUPSEC1", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPSEC1", ftBCD, 0, S},
    {"PREZZOMARGINALESUPSEC1", ftBCD, 0, S},
    {"PREZZOSUPSEC1", ftBCD, 0, S},
    {"CALCOLORMSUPSEC1", ftWideMemo, 0, S},
    {"SUPSEC2", ftWideString, 5, S},
    {"VALORESUPSEC2", ftBCD, 2, S},
    {"DIFFERENZIALESUPSEC2", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPSEC2", ftFloat, 0, S},
    {"PERCENTUALESUPSEC2", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPSEC2", ftBCD, 0, S},
    {"PREZZOMARGINALESUPSEC2", ftBCD, 0, S},
    {"PREZZOSUPSEC2", ftBCD, 0, S},
    {"CALCOLORMSUPSEC2", ftWideMemo, 0, S},
    {"SUPSEC3", ftWideString, 5, S},
    {"VALORESUPSEC3", ftBCD, 2, S},
    {"DIFFERENZIALESUPSEC3", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPSEC3", ftFloat, 0, S},
    {"PERCENTUALESUPSEC3", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPSEC3", ftBCD, 0, S},
    {"PREZZOMARGINALESUPSEC3", ftBCD, 0, S},
    {"PREZZOSUPSEC3", ftBCD, 0, S},
    {"CALCOLORMSUPSEC3", ftWideMemo, 0, S},
    {"SUPSEC4", ftWideString, 5, S},
    {"VALORESUPSEC4", ftBCD, 2, S},
    {"DIFFERENZIALESUPSEC4", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPSEC4", ftFloat, 0, S},
    {"PERCENTUALESUPSEC4", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPSEC4", ftBCD, 0, S},
    {"PREZZOMARGINALESUPSEC4", ftBCD, 0, S},
    {"PREZZOSUPSEC4", ftBCD, 0, S},
    {"CALCOLORMSUPSEC4", ftWideMemo, 0, S},
    {"SUPSEC5", ftWideString, 5, S},
    {"VALORESUPSEC5", ftBCD, 2, S},
    {"DIFFERENZIALESUPSEC5", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPSEC5", ftFloat, 0, S},
    {"PERCENTUALESUPSEC5", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPSEC5", ftBCD, 0, S},
    {"PREZZOMARGINALESUPSEC5", ftBCD, 0, S},
    {"PREZZOSUPSEC5", ftBCD, 0, S},
    {"CALCOLORMSUPSEC5", ftWideMemo, 0, S},
    {"PREZZOCORRETTO", ftBCD, 0, S},
    {"PREZZOCORRETTOUNITARIO", ftBCD, 0, S},
    {"PREZZOCORRETTOMEDIO", ftBCD, 0, S},
    {"PREZZOCORRETTOMEDIOUNITARIO", ftBCD, 0, S},
    {"SCARTOASSOLUTO", ftBCD, 0, S},
    {"SCARTOPERCENTUALE", ftBCD, 2, S},
    {"ORDINE", ftInteger, 0, S},
    {"INDICEINCLUSI", ftInteger, 0, S},
    {"DESCRIZIONEESTESA", ftWideMemo, 0, S},
    {"VALOREIMMOBILESISTEMASTIMA", ftBCD, 0, S},
    {"FORMULASUPERFICIE", ftWideMemo, 0, S},
    {"ALLEGATI", ftWideMemo, 0, S},
    {"SUPERFICIEPRINCIPALE", ftBCD, 2, S},
    {"PREZZOOFFERTA", ftBCD, 2, S},
    {"RAPPORTOSTRUMENTALE", ftBCD, 4, S},
    {"SUPEXT", ftWideString, 5, S},
    {"VALORESUPEXT", ftBCD, 2, S},
    {"DIFFERENZIALESUPEXT", ftBCD, 2, S},
    {"RAPPORTOMERCANTILESUPEXT", ftFloat, 0, S},
    {"PERCENTUALESUPEXT", ftBCD, 2, S},
    {"PREZZOMARGINALEUNISUPEXT", ftBCD, 0, S},
    {"PREZZOMARGINALESUPEXT", ftBCD, 0, S},
    {"PREZZOSUPEXT", ftBCD, 0, S},
    {"CALCOLORMSUPEXT", ftWideMemo, 0, S},
    {"SERVIZI", ftWideString, 5, S},
    {"VALORESERVIZI", ftInteger, 0, S},
    {"DIFFERENZIALESERVIZI", ftInteger, 0, S},
    {"RAPPORTOMERCANTILESERVIZI", ftFloat, 0, S},
    {"PERCENTUALESERVIZI", ftBCD, 2, S},
    {"PREZZONUOVOSERVIZI", ftBCD, 0, S},
    {"VETUSTASERVIZI", ftInteger, 0, S},
    {"VITASERVIZI", ftInteger, 0, S},
    {"PREZZOMARGINALEUNISERVIZI", ftBCD, 0, S},
    {"PREZZOMARGINALESERVIZI", ftBCD, 0, S},
    {"PREZZOSERVIZI", ftBCD, 0, S},
    {"CALCOLORMSERVIZI", ftWideMemo, 0, S},
    {"IMPIANTI", ftWideString, 5, S},
    {"VALOREIMPIANTI", ftInteger, 0, S},
    {"DIFFERENZIALEIMPIANTI", ftInteger, 0, S},
    {"RAPPORTOMERCANTILEIMPIANTI", ftFloat, 0, S},
    {"PERCENTUALEIMPIANTI", ftBCD, 2, S},
    {"PREZZONUOVOIMPIANTI", ftBCD, 0, S},
    {"VETUSTAIMPIANTI", ftInteger, 0, S},
    {"VITAIMPIANTI", ftInteger, 0, S},
    {"PREZZOMARGINALEUNIIMPIANTI", ftBCD, 0, S},
    {"PREZZOMARGINALEIMPIANTI", ftBCD, 0, S},
    {"PREZZOIMPIANTI", ftBCD, 0, S},
    {"CALCOLORMIMPIANTI", ftWideMemo, 0, S},
};
// The rows form a tree: PADRE refers to the parent and ORDINE ranks the children of one parent. A
// moved or copied branch needs its PADRE values kept in step with the ids. TESTO is a memo, so the
// text of a node has no fixed length.
constexpr FieldLayout PERIZIA[] = {
    {"IDUNICO", ftAutoInc, 0, S},
    {"PADRE", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"TIPONODO", ftInteger, 0, S},
    {"DESCRIZIONE", ftWideString, 150, S},
    {"TESTO", ftMemo, 0, S},
    {"DASTAMPARE", ftBoolean, 0, S},
    {"CODARTICOLO", ftInteger, 0, S},
};

// ORDINE exists, but the index uses TIPO and IDUNICO, so within a type the rows follow the order
// of their ids and changing ORDINE does not move them.
constexpr FieldLayout VALORICARATTERISTICHE[] = {
    {"TIPO", ftInteger, 0, S},
    {"ORDINE", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"DESCRIZIONE", ftWideString, 60, S},
    {"VALORE", ftBCD, 2, S},
};

// CAPITOLO is one character and PARAGRAFO a number, so paragraph 10 sorts after 9, which as text
// it would not. PAGINAINTERA is text here, unlike the boolean in DOCFOTO.
constexpr FieldLayout ALLEGATI[] = {
    {"CAPITOLO", ftWideString, 1, S},
    {"PARAGRAFO", ftInteger, 0, S},
    {"IDUNICO", ftAutoInc, 0, S},
    {"TIPO", ftWideString, 5, S},
    {"TIPODESCRIZIONE", ftWideString, 30, S},
    {"DESCRIZIONE", ftWideMemo, 0, S},
    {"PAGINAINTERA", ftWideString, 1, S},
    {"ID", ftInteger, 0, S},
};
} // namespace fields

namespace indexes {

// The fields of a key are separated by semicolons and compared from left to right. With ORDINE 3
// in two lots with the ids 7 and 9, the id decides and 7 comes first, so the order is definite
// even when ORDINE repeats. CodIndex serves lookups by id and has the name that IndicizzaPerId
// uses.
constexpr IndexLayout LOTTI[] = {
    {"PrimaryIndex", "ORDINE;IDUNICO", true, true},
    {"CodIndex", "IDUNICO", false, false},
};
// LottoIndex starts with IDLOTTO, so the properties of one lot form a single run, in their ORDINE.
// Properties that share the same empty or zero lot come together in the same way.
constexpr IndexLayout IMMOBILI[] = {
    {"PrimaryIndex", "ORDINE;IDUNICO", true, true},
    {"CodIndex", "IDUNICO", false, false},
    {"LottoIndex", "IDLOTTO;ORDINE;IDUNICO", false, false},
};
// Sorted by name for display. A changed name moves the row, so code that edits while it walks
// through the table is better off with CodIndex.
constexpr IndexLayout SOGGETTI[] = {
    {"PrimaryIndex", "COGNOME-RAGSOC;NOME;IDUNICO", true, true},
    {"CodIndex", "IDUNICO", false, false},
};
// PADRE comes first, so the children of a node lie together in their order, and CodIndex finds the
// node itself from an id.
constexpr IndexLayout PERIZIA[] = {
    {"PrimaryIndex", "PADRE;ORDINE;IDUNICO", false, true},
    {"CodIndex", "IDUNICO", false, true},
};
// Rows of a property in their order.
constexpr IndexLayout perImmobile[] = {{"PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", true, true}};
// The same key as perImmobile, differing only in the first flag; the two must not be merged, since
// the flag belongs to the table's definition.
constexpr IndexLayout perImmobileUnivoco[] = {{"PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", false, true}};
// TIPO stands before ORDINE: for one property, type 1 with ORDINE 8 comes before type 2 with
// ORDINE 1.
constexpr IndexLayout perImmobileETipo[] = {{"PrimaryIndex", "IDIMMOBILE;TIPO;ORDINE;IDUNICO", true, true}};
// The full key names property and assessment before the order, so a search on the first two
// columns reaches all costs of one assessment.
constexpr IndexLayout ONERIREGOLARIZZAZIONE[] = {
    {"PrimaryIndex", "IDIMMOBILE;IDGIUDIZIO;ORDINE;IDUNICO", true, true},
};
// ORDINE is left out of the key although the table has it.
constexpr IndexLayout VALORICARATTERISTICHE[] = {{"PrimaryIndex", "TIPO;IDUNICO", true, true}};
// Follows chapter and paragraph, with the id to keep several attachments of one paragraph in the
// order of their ids.
constexpr IndexLayout ALLEGATI[] = {{"PrimaryIndex", "CAPITOLO;PARAGRAFO;IDUNICO", true, true}};

} // namespace indexes

// An empty list instead of a null pointer, so loops over a table's indexes need no special case;
// primaryIndex returns null for such a table.
constexpr std::span<const IndexLayout> noIndexes {};

// One word supplies the enumerator, the table's name, the file name and the field array: LOTTI
// gives DocTable::LOTTI, "LOTTI", "LOTTI.XML" and fields::LOTTI. All of them must be spelled
// alike, and a table whose file is named otherwise has to be written out in full, as the last
// three are. The number is the place in the window's load sequence: 1 to 26 are each used once,
// and the remaining ten tables have 0.
#define VALTOR_LAYOUT(table, order, indexList, packetForm)                                                             \
    {                                                                                                                  \
        DocTable::table, #table, #table ".XML", fields::table, order, indexList, PacketFormat::packetForm              \
    }

// The window's tables are loaded in their order column and written in the engine's default form: XML for the
// files named .XML, binary for the level table.
constexpr std::array<TableLayout, 36> layouts {{
    VALTOR_LAYOUT(DATI, 1, noIndexes, Default),
    VALTOR_LAYOUT(LOTTI, 3, indexes::LOTTI, Default),
    VALTOR_LAYOUT(PROFESSIONISTA, 19, noIndexes, Default),
    VALTOR_LAYOUT(IMPOSTAZIONISTAMPA, 2, noIndexes, Default),
    VALTOR_LAYOUT(IMMOBILI, 4, indexes::IMMOBILI, Default),
    VALTOR_LAYOUT(DATICATASTALI, 5, indexes::perImmobileUnivoco, Default),
    VALTOR_LAYOUT(SOGGETTI, 6, indexes::SOGGETTI, Default),
    VALTOR_LAYOUT(STABILI, 0, noIndexes, Default),
    VALTOR_LAYOUT(IPOCATASTALE, 8, indexes::perImmobileETipo, Default),
    VALTOR_LAYOUT(URBANISTICA, 9, indexes::perImmobile, Default),
    VALTOR_LAYOUT(ATTI, 10, indexes::perImmobile, Default),
    VALTOR_LAYOUT(CERTIFICAZIONI, 11, indexes::perImmobile, Default),
    VALTOR_LAYOUT(ALTRO, 12, indexes::perImmobile, Default),
    VALTOR_LAYOUT(SERVITU, 13, indexes::perImmobile, Default),
    VALTOR_LAYOUT(SOPRALLUOGHI, 14, indexes::perImmobileUnivoco, Default),
    VALTOR_LAYOUT(DOCFOTO, 17, indexes::perImmobile, Default),
    VALTOR_LAYOUT(VINCOLI, 18, indexes::perImmobile, Default),
    VALTOR_LAYOUT(STATOPOSSESSO, 22, indexes::perImmobile, Default),
    VALTOR_LAYOUT(FORMALITA, 23, indexes::perImmobile, Default),
    VALTOR_LAYOUT(GIUDIZICONFORMITA, 24, indexes::perImmobile, Default),
    VALTOR_LAYOUT(ONERIREGOLARIZZAZIONE, 25, indexes::ONERIREGOLARIZZAZIONE, Default),
    VALTOR_LAYOUT(SPESE, 26, indexes::perImmobileETipo, Default),
    VALTOR_LAYOUT(SUPERFICI, 15, indexes::perImmobileUnivoco, Default),
    VALTOR_LAYOUT(COEFFICIENTI, 16, indexes::perImmobileUnivoco, Default),
    VALTOR_LAYOUT(VALORIMEDI, 0, noIndexes, Default),
    VALTOR_LAYOUT(AGGIUSTAMENTISAGGI, 0, noIndexes, Default),
    VALTOR_LAYOUT(SPESESAGGI, 0, noIndexes, Default),
    VALTOR_LAYOUT(ADEGUAMENTI, 0, noIndexes, Default),
    VALTOR_LAYOUT(MIGLIORAMENTI, 0, noIndexes, Default),
    VALTOR_LAYOUT(COSTAPPROACH, 0, noIndexes, Default),
    VALTOR_LAYOUT(SALELENCO, 0, noIndexes, Default),
    VALTOR_LAYOUT(SALVOCI, 0, noIndexes, Default),
    VALTOR_LAYOUT(MCA, 20, indexes::perImmobile, Default),
    {DocTable::PERIZIA, "PERIZIA", FileRelazioneStandard, fields::PERIZIA, 7, indexes::PERIZIA, PacketFormat::Default},
    {DocTable::VALORICARATTERISTICHE, "VALORICARATTERISTICHE", FileValoriCaratteristiche, fields::VALORICARATTERISTICHE,
        21, indexes::VALORICARATTERISTICHE, PacketFormat::Default},
    // Rebuilt before each print that needs it, in the form of the creators.
    {DocTable::ALLEGATI, "ALLEGATI", FileAllegati, fields::ALLEGATI, 0, indexes::ALLEGATI, PacketFormat::XmlUtf8},
}};

#undef VALTOR_LAYOUT

// The tables the creators write come first.
constexpr size_t createdCount = size_t(DocTable::MCA) + 1;

// Compares each entry's enumerator with its position. The loop runs over the array and not over
// the enumeration, so an enumerator added at the end is noticed only once the array gets its entry
// and its size is raised.
constexpr bool layoutsInEnumOrder()
{
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (size_t(layouts[i].table) != i)
            return false;
    }
    return true;
}
// Checked while compiling: two swapped entries stop the build, where layoutOf would otherwise hand
// out the description of the wrong table.
static_assert(layoutsInEnumOrder());

} // namespace

// Returns the index named "PrimaryIndex", or null when the table has none, as with DATI or
// STABILI; callers have to check. The pointer refers to the constant arrays above and need not be
// freed.
const IndexLayout *TableLayout::primaryIndex() const
{
    // Inside the member function this is the layout's own list, which hides the namespace of the
    // same name.
    for (const IndexLayout &index : indexes) {
        // Compares the text and not the addresses, since equal literals need not share one
        // address.
        if (qstrcmp(index.name, "PrimaryIndex") == 0)
            return &index;
    }
    return nullptr;
}

// True as soon as one field is reserved for the clipboard: IPOCATASTALE answers true, VINCOLI
// false. For a table that answers false, Form::Clipboard has the same fields as the stored form.
bool TableLayout::hasClipboardForm() const
{
    for (const FieldLayout &f : fields) {
        if (f.place == FieldPlace::ClipboardOnly)
            return true;
    }
    return false;
}

// Selects the fields of one form and keeps their order. The result is a new vector of copies, so
// the caller may change it without touching the layout.
std::vector<FieldLayout> TableLayout::fieldsOf(Form form) const
{
    std::vector<FieldLayout> result;
    // The whole list is the upper limit, so the vector is allocated once even if some fields are
    // left out.
    result.reserve(fields.size());
    for (const FieldLayout &f : fields) {
        // Stored fields pass in every form, the other two places only in their own. For
        // IMPOSTAZIONISTAMPA, STAMPAFORMULESUP passes with Form::Loaded and is dropped with
        // Form::Clipboard; for ATTI, ARCHIVIOPATH does the opposite. No form contains both special
        // kinds.
        const bool wanted = f.place == FieldPlace::Stored
            || (f.place == FieldPlace::ClipboardOnly && form == Form::Clipboard)
            || (f.place == FieldPlace::AddedByUpgrade && form == Form::Loaded);
        if (wanted)
            result.push_back(f);
    }
    return result;
}

// Searches the full list whatever the form, so a field found here may still be absent from a
// dataset: ARCHIVIOPATH is found for ATTI although only the clipboard form has it. The caller
// checks place when that matters. Null means that the table has no such field.
const FieldLayout *TableLayout::findField(const QString &fieldName) const
{
    for (const FieldLayout &f : fields) {
        // Upper and lower case count as equal, so "foglio" finds FOGLIO; the comparison is
        // otherwise exact, hyphen included.
        if (fieldName.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const TableLayout &layoutOf(DocTable table)
{
    // Direct access without a search or a range check: the value must be a real enumerator, and
    // the assertion above guarantees that position and enumerator agree.
    return layouts[size_t(table)];
}

std::span<const TableLayout> documentLayouts()
{
    // The first 33 entries, DATI to MCA. PERIZIA, VALORICARATTERISTICHE and ALLEGATI follow MCA
    // and are left out, so a table that belongs to this group has to be inserted before MCA or
    // createdCount has to change with it.
    return std::span<const TableLayout>(layouts).first(createdCount);
}

std::span<const TableLayout> allDocumentLayouts()
{
    // All 36 entries, in enumeration order and not in the order of loading.
    return layouts;
}

// Collects the tables that the window loads, in load sequence. The vector is built anew on each
// call, but its pointers lead to the constant layouts and outlive it.
std::vector<const TableLayout *> windowLayouts()
{
    std::vector<const TableLayout *> result;
    for (const TableLayout &layout : layouts) {
        if (layout.loadedByWindow())
            result.push_back(&layout);
    }
    // The array follows the enumeration, so the sequence has to be sorted: PROFESSIONISTA is third
    // in the array but has 19 and comes after VINCOLI with 18. The numbers above 0 are all
    // different, so it does not matter that std::sort leaves the order of equal elements open.
    std::sort(result.begin(), result.end(),
        [](const TableLayout *a, const TableLayout *b) { return a->windowOrder < b->windowOrder; });
    return result;
}

// Looks for the table's name and not for its file: "lotti" finds LOTTI, while "LOTTI.XML" gives
// null. The caller has to handle null for names that are no table of the document.
const TableLayout *findLayout(const QString &tableName)
{
    for (const TableLayout &layout : layouts) {
        if (tableName.compare(QLatin1String(layout.name), Qt::CaseInsensitive) == 0)
            return &layout;
    }
    return nullptr;
}

// Covers all 36 tables, also the ones outside documentLayouts, so ALLEGATI is included although it
// is rebuilt for printing.
QStringList documentTableFileNames()
{
    QStringList names;
    for (const TableLayout &layout : layouts)
        names << QString::fromLatin1(layout.fileName);
    return names;
}

bool isDocumentTableFile(const QString &fileName)
{
    // Built at the first call and kept, which is possible because the layouts never change; the
    // language makes the initialisation of a local static happen once even with several threads.
    static const QStringList names = documentTableFileNames();
    // The whole text is compared, without regard to case: "lotti.xml" matches, but a path with a
    // folder in front does not, so callers pass the bare file name.
    return names.contains(fileName, Qt::CaseInsensitive);
}

// Gives the dataset the columns of one form of the table. Only fields are defined here; the
// layout's indexes are not added, so a caller that needs a sort order has to create them
// separately.
void defineFields(ClientDataSet &dataSet, const TableLayout &layout, TableLayout::Form form)
{
    // Earlier definitions are removed first, so that using a dataset again for another table or
    // form does not mix the two sets.
    dataSet.clearFields();
    // The vector returned by fieldsOf lives until the loop ends. The order of the calls fixes the
    // field positions, so the array's order is also the dataset's.
    for (const FieldLayout &f : layout.fieldsOf(form))
        dataSet.addField(QString::fromLatin1(f.name), f.type, f.size);
}

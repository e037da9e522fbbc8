#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;

struct TabelleComposizione;

// The sentences of the report about its people, places and dates. Stateless: each reads the document's
// datasets (and returns them to their current record) or table files of the working folder, and writes
// nothing. With lRTF the result is an RTF fragment ("\b ", "\par " ...), otherwise plain text with CR LF
// breaks. Personal values of subjects pass through OscuraDati; the professional's and the judge's never do.

// Description of the current SOGGETTI row.
QString TestoSoggetto(const TabelleComposizione &t, bool lRTF, bool lStatoCivile, bool lFotocopia, bool lDocumento);
// Description of the professional: name only, or brief (office, register, insurance), or full.
QString TestoProfessionista(const TabelleComposizione &t, bool lRTF, bool lBreve, bool lSoloNome);
// "Dott. " + name of the first judge of the execution; empty when there is none. SOGGETTI stays on that row.
QString TestoGiudiceEsecutivo(const TabelleComposizione &t, bool lRTF);
// One line per subject (or client): "- " + description + ";", " e" before the last, "." at the end.
QString ElencoSoggetti(const TabelleComposizione &t, bool lRTF, bool lDocumento, bool lSoloCommittenti);
QString NomiSoggetti(const TabelleComposizione &t, bool lMaiuscole, bool lSoloCommittenti, bool lTitolo);
int ContaSoggetti(const TabelleComposizione &t, bool lSoloCommittenti);
QString TestoQuesitoCTU(const TabelleComposizione &t, bool lRTF);
// The distinct locations of the properties, joined; with nIdImmobile > 0 that of the current property alone.
QString ElencoUbicazioniImmobili(
    const TabelleComposizione &t, bool lIndirizzo, qint64 nIdImmobile, bool lSoloComune, bool lDettaglio);
// Numbered list of the properties with their cadastral identifiers, with lot headings when there are lots.
QString ElencoImmobili(const TabelleComposizione &t, bool lRTF);
// One line per row of the attachments index; with lRaggruppaFoto the photographs make one line.
QString ElencoAllegati(const TabelleComposizione &t, bool lRTF, bool lRaggruppaFoto);
// The distinct inspection dates as long dates, joined; nDate receives their number.
QString DateSopralluoghi(const TabelleComposizione &t, int &nDate);
QString TestoDataIncarico(const TabelleComposizione &t);
// The print date, or today when the document has none.
QString TestoDataStampa(const TabelleComposizione &t);
QString TestoLuogoFirma(const TabelleComposizione &t);
// The two address lines of the letterhead (street and number; postal code, town and province), without the
// separators of what it leaves empty.
QStringList IndirizzoIntestazione(const ClientDataSet &intestazione);
// "place, date" before a signature; the date alone when no place is known.
QString TestoLuogoEData(const TabelleComposizione &t);
// The studio's town of the letterhead in the system folder; empty without one.
QString SedeStudioIntestazione(const QString &cSystemPath);
// The total estimated value: in words, per lot with the total, or as the bare amount.
QString TestoImportoStimaTotale(const TabelleComposizione &t, bool lRTF, bool lInLettere, bool lPerLotto);
// Judge and custodian, or promoter and debtor, in two groups.
QString TestoPartiProcedura(const TabelleComposizione &t, bool lMaiuscole, bool lPromotoreDebitore, bool lRTF);
// Promoter, debtor, judge and custodian, one line each, every line opened by a break.
QString TestoSoggettiEsecuzione(const TabelleComposizione &t, bool lMaiuscole, bool lRTF);
// The lot's description when the document has two lots or more; empty otherwise.
QString DescrizioneLotto(const TabelleComposizione &t, qint64 nIdLotto);
// The estimated value of the lot's properties (rounded when asked) and the sum of their regularisation costs.
void TotaliLotto(const TabelleComposizione &t, qint64 nIdLotto, double &nValore, double &nOneri);

QString AcapoTesto(bool lRTF, int n);
QString TestoParagrafiRTF(const QString &cTesto, bool lRTF);
// "Joined": " e " before the last item, ", " before the others.
QString UnisciElenco(const QStringList &aVoci);
// A 16-character fiscal code in groups of 3, 3, 5 and 5; any other as it is.
QString CodiceFiscaleRaggruppato(const QString &cCodice);

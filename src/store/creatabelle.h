#pragma once

#include "platform/ui/fontinstalled.h"

#include <QString>
#include <functional>

class ClientDataSet;
struct Configurazione;

// Whether a font family is installed (the print settings' default font); fontFamilyInstalled by default.
using FontInstallato = std::function<bool(const QString &family)>;

// Creation of a new document's tables. The two-form creators, given a dataset, define the table's fields on
// it and open it empty in memory (with no folder, the section tables get the clipboard fields ARCHIVIOPATH
// and TIPOORIGINE); given none, they write the table file into the folder as XML in UTF-8, with its default
// row where it has one. Failures to write raise the table engine's error.

// Writes every table of a new document into the (empty) folder; nRelazione 1 also copies the reference
// report tree. A missing or unreadable professionals archive stops it at PROFESSIONISTA.
void CreaTabelleDocumento(const QString &folder, int nRelazione, const Configurazione &configurazione,
    const FontInstallato &fontInstallato = fontFamilyInstalled);

void CreaTabellaDati(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaSoggetti(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaImmobili(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaDatiCatastali(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaIpocatastale(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaUrbanistica(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaAtti(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaCertificazioni(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaAltro(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaServitu(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaSopralluoghi(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaDocFoto(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaVincoli(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaCostApproach(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaSalElenco(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaSalVoci(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaStatoPossesso(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaFormalita(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaGiudiziConformita(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaSpese(ClientDataSet *dataSet, const QString &folder);
void CreaTabellaLotti(ClientDataSet *dataSet, const QString &folder);

// Folder-only creators: always the file form.
void CreaTabellaSuperfici(const QString &folder);
void CreaTabellaCoefficienti(const QString &folder);
void CreaTabellaValoriMedi(const QString &folder);
// The default row copies the only professional of the professionals archive of the system folder; with
// none or several it is an empty row with CALCCODICE true and SESSO "MASCHILE".
void CreaTabellaProfessionista(const QString &folder, const Configurazione &configurazione);
void CreaTabellaAggiustamentiSaggi(const QString &folder);
void CreaTabellaSpeseSaggi(const QString &folder);
void CreaTabellaStabili(const QString &folder);
// FONTNAME is "Calibri" when fontInstallato says that family is installed, "Arial" otherwise.
void CreaTabellaImpostazioniStampa(const QString &folder, const FontInstallato &fontInstallato = fontFamilyInstalled);
// The same with the answer already known.
void CreaTabellaImpostazioniStampa(const QString &folder, bool lCalibriInstallato);
void CreaTabellaMCA(const QString &folder);
void CreaTabellaAdeguamenti(const QString &folder);
void CreaTabellaMiglioramenti(const QString &folder);
void CreaTabellaOneriRegolarizzazione(const QString &folder);

// Copies the reference report tree of the system folder into the document when nRelazione is 1; an existing
// copy is kept and a failed copy is not reported.
void CopiaRelazioneStandard(const QString &folder, int nRelazione, const Configurazione &configurazione);
// Copies the system level table into the document when the document has none; a failed copy is not reported.
void CopiaValoriCaratteristiche(const QString &folder, const Configurazione &configurazione);

#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <functional>

class ClientDataSet;
class ModelloAlberoImmobili;
class RegistroElementi;

// What the layout rules of a document window work on.
struct ContestoLayout {
    RegistroElementi &elementi;
    ModelloAlberoImmobili &albero;
    ClientDataSet &DATI;
    ClientDataSet &IMMOBILI;
    ClientDataSet &DATICATASTALI;
    ClientDataSet &IMPOSTAZIONISTAMPA;
    ClientDataSet &STATOPOSSESSO;
    ClientDataSet &FORMALITA;
    ClientDataSet &ATTI;
    ClientDataSet &CERTIFICAZIONI;
    ClientDataSet *PERIZIA = nullptr;
    int nAltezzaSchermo = 1080;
    bool lPraticaEsecuzioneImmobiliare = false;
    // The focused node of the navigation tree.
    QModelIndex nodoFocalizzato;
    // The default question of the court questions archive (empty when there is none).
    std::function<QString()> quesitoPredefinito;
};

// Screens up to this height hide the article texts of the court layout.
inline constexpr int nAltezzaSchermoRidotta = 768;

// Applies the court or ordinary layout; returns lPraticaEsecuzioneImmobiliare. A court document's tree must then
// be rebuilt with the court section list.
bool SettaPratica(ContestoLayout &contesto);

// The layout field handlers.
void FieldTIPOSTIMAChange(ContestoLayout &contesto);
void FieldCATASTOChange(ContestoLayout &contesto, const QString &cCampo);
void FieldCOMUNEChange(ContestoLayout &contesto);
void FieldGIURATAChange(ContestoLayout &contesto);
void FieldSTAMPAIDALLEGATOChange(ContestoLayout &contesto);
void FieldSTATOChange(ContestoLayout &contesto);
void FieldTIPOFORMALITAChange(ContestoLayout &contesto);
void FieldQUOTEUNIVOCHEChange(ContestoLayout &contesto);
void FieldTIPOLOGIAChange(ContestoLayout &contesto);
void FieldUSASUPREALIChange(ContestoLayout &contesto);
void FieldTIPOLOGIACERTIFICAZIONIChange(ContestoLayout &contesto);
void FieldATTESTAZIONEURBANISTICAChange(ContestoLayout &contesto, const QString &cCampo);

// Every element name the layout rules address, for the pages that must declare them.
QStringList ElementiLayoutPratica();
// True for the items of the notes that a court document edits as rich text.
bool NotaRiccaInEsecuzione(const QString &cElemento);

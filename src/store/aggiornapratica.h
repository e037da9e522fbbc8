#pragma once

#include <QString>

class ClientDataSet;
class RigheCostApproach;
class TabelleLette;
struct Configurazione;

// What the schema upgrades use beyond the working folder.
struct AmbienteAggiornamento {
    const Configurazione &configurazione;
    // The main window's level table of the market-comparison characteristics: loaded from the system
    // folder when it is not open, and left open.
    ClientDataSet &ClientDataSetVALORICARATTERISTICHESYS;
    // The valuation methods' row builders; without them the cost-approach conversion adds its fields and
    // first values but writes no cost rows.
    RigheCostApproach *righeCostApproach = nullptr;
    // Tables read by the steps, kept for the load that follows; without it they are dropped at the end.
    TabelleLette *tabelleLette = nullptr;
};

// Brings the tables of a working folder to the current layout: 31 steps, always all of them and in their
// order, each recognising by the files whether its change is still missing. An up-to-date folder is left
// untouched; an engine or file error stops the steps and reaches the caller. A step writes each table only
// once it is complete, and the file by which it recognises itself last, so an interrupted run is completed
// by the next one.
void AggiornaPratica(const QString &cCartella, AmbienteAggiornamento &ambiente);

// The court-execution tables, the lot table and the field additions that go with them (step 24).
void AggiornaTabelleEsecuzione(const QString &cCartella);

#pragma once

#include "platform/dataset/clientdataset.h"

#include <QString>

// The main window's shared datasets: the lookup tables of the system folder, loaded once at start-up and
// kept open for the program's lifetime, and the clipboards that carry records between documents. Document
// windows and editors borrow them.
struct TabelleRicerca {
    ClientDataSet ClientDataSetCOMUNI; // index "COMUNE"
    ClientDataSet ClientDataSetCOMUNIFORLOOKUP; // a second copy for the lookup combo boxes, index "COMUNE"
    ClientDataSet ClientDataSetUFFICI; // index "CITTA"
    ClientDataSet ClientDataSetQUALITATERRENI; // index "DESCRIZIONE;IDUNICO"
    // Levels of the market-comparison characteristics, unique index "TIPO;VALORE;IDUNICO".
    ClientDataSet ClientDataSetVALORICARATTERISTICHESYS;
    ClientDataSet ClientDataSetSOGGETTICOPIA; // clipboard of subjects
    ClientDataSet ClientDataSetALLEGATIAPPOGGIO; // clipboard of section records
};

// Loads the lookup tables from the system folder, each with its index set right after loading. A missing or
// damaged file raises the engine's error.
void CaricaTabelleRicerca(TabelleRicerca &tabelle, const QString &cSystemPath);

#pragma once

#include "cornicestampa.h"

// The inspection questionnaire: a blank form printed for the inspection of a building (kind of building, size,
// rooms, location, and a tick box for every differentiation coefficient of the system's table, under its
// group). It holds no data of the document except the studio's name in the footer.
class TStampaSchedaSopralluogoForm : public CorniceStampa {
public:
    TStampaSchedaSopralluogoForm(const Configurazione &configurazione, const QString &cArchivioPath, int nTipo);
    // Prints it as "SCHEDA SOPRALLUOGO.PDF" in the temporary folder and opens it; the file written.
    QString StampaScheda();

protected:
    void RvSystem1BeforePrint(Report &report) override;
    void RvSystem1Print(Report &report) override;

private:
    int nTipoStampa;
};

// The document window's command: kind 1 is the building questionnaire. The file written.
QString EseguiStampaSchedaSopralluogo(const Configurazione &configurazione, const QString &cArchivioPath, int nTipo);

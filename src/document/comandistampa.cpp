#include "document/comandistampa.h"

#include "common/configurazione.h"
#include "document/finestraprincipale.h"
#include "document/tpraticaform.h"
#include "sheets/stampaschedasopralluogo.h"

void RegistraComandiStampa(TPraticaForm &f)
{
    // The questionnaire reads the print settings from the files: the window's tables are saved first.
    f.ImpostaGestore(21, [&f](AzionePratica &) {
        f.SalvaTutto();
        EseguiStampaSchedaSopralluogo(f.principale().configurazione(), f.documento().cArchivioPath, 1);
    });
}

#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "common/tprogressbarform.h"
#include "composition/modulipdf.h"
#include "document/twizardpraticaform.h"
#include "imports/importazioni.h"
#include "platform/core/heap.h"
#include "platform/ui/valtorapplication.h"
#include "shell/autoupdate.h"
#include "shell/splash.h"
#include "shell/tmainform.h"
#include "store/aggiornamentisistema.h"
#include "valuation/browser/twebbrowserqelform.h"
#include "valuation/zoneomi.h"

#include <QPointer>
#include <QSplashScreen>

int main(int argc, char **argv)
{
    keepFreedHeapForReuse();
    // The embedded browser shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ValtorApplication app(argc, argv);
    ValtorApplication::setApplicationName(QStringLiteral("Valtor"));
    ValtorApplication::setOrganizationName(QStringLiteral("Valtor"));
    ValtorApplication::setErrorReporter([](const QString &text) { MessaggioErrore(text); });

    // The picture fields take pictures from PDF files and drawings through the imports.
    ImportatoriImmagine::current().EstraiImmaginiDaPDF
        = [](Field *campo, const QString &cFile) { return Importazioni().EstraiImmaginiDaPDF(campo, cFile); };
    ImportatoriImmagine::current().ImportaDisegnoCAD
        = [](Field *campo, const QString &cFile) { return Importazioni().ImportaDisegnoCAD(campo, cFile); };

    // The land agency's OMI quotation page, where the user types the security code.
    NavigatorePaginaOMI() = &ApriPaginaWeb;

    QPointer<QSplashScreen> splash = MostraSplash();
    TMainForm mainForm;
    mainForm.setParametri(ValtorApplication::arguments().mid(1));
    // The system tables are brought up to date before the main window loads them.
    mainForm.setAggiornamentiAvvio(
        [](const Configurazione &configurazione) { AggiornaTabelleSistema(configurazione); });
    // The periodic update check shows the update wizard.
    mainForm.setAvviaAutoUpdate([&mainForm] { return AvviaAutoUpdate(mainForm.configurazione(), true); });
    // An empty new document is set up by the wizard.
    mainForm.setWizardPratica(
        [&mainForm](const QString &cDir) { return EseguiWizardPratica(cDir, mainForm.ambienteArchivi()); });
    // The shared progress window exists hidden from the start; the main window owns it.
    ProgressBarForm = new TProgressBarForm(&mainForm);

    mainForm.show();
    // Kept above the main window where no window manager does it.
    if (splash)
        splash->raise();
    const int code = ValtorApplication::exec();
    // The filled PDF models of this run go with it.
    EliminaModuliCompilati(mainForm.configurazione().cartellaScratch());
    ProgressBarForm = nullptr;
    return code;
}

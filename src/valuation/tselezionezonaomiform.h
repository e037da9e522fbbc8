#pragma once

#include "platform/dataset/clientdataset.h"
#include "zoneomi.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

// What choosing the OMI zone of a property works on: the property (current record of IMMOBILI), the window's
// quotation dataset, the municipalities table of the main window, the folders and the window's services.
struct ContestoZonaOMI {
    ClientDataSet &IMMOBILI;
    ClientDataSet &VALORI;
    ClientDataSet *COMUNI = nullptr;
    QString cSystemPath;
    QString cCommonPath;
    ServiziZoneOMI servizi;
};

// "Selezione zona OMI": the semester and the zone of the property. The property's fields change while it is
// open; "Annulla" puts back the semester and zone it had.
class TSelezioneZonaOMIForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelezioneZonaOMIForm(ContestoZonaOMI &contesto, QWidget *parent = nullptr);

    // Checks the location and lists the semesters (the last one becomes the property's when it had none); false
    // when the property cannot be placed or its semester's zones cannot be loaded.
    bool PreparaSelezioneZonaOMI();
    // The zones of the property's municipality from a semester's zone cache.
    bool CaricaZoneOMI(const QString &cFile);
    // The quotations of the property's zone into the window's dataset.
    bool CaricaValoriOMI(bool lSenzaDomanda);

    QComboBox *cxDBImageComboBoxSEMESTRE = nullptr;
    QComboBox *cxDBLookupComboBoxOMICODICEZONA = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;
    ClientDataSet ClientDataSetZONE;
    QString cSemestre;
    QString cCodice;
    bool lResult = false;

private:
    void semestreScelto();
    void zonaScelta();
    void cxButtonOKClick();
    void cxButtonANNULLAClick();
    void scriviCampo(const char *nome, const QString &valore);
    QString codiceComune() const;

    ContestoZonaOMI &m_contesto;
    bool m_lCarica = false;
};

// The zone field's dialog (lSilenzioso false: true after OK), or, silently, the property's quotations loaded at
// once (true when the zone has quotations). The semesters of agency files put into the shared folder are
// converted first.
bool ApriSelezioneZonaOMI(ContestoZonaOMI &contesto, bool lSilenzioso);

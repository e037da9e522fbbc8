#pragma once

class TPraticaForm;

// The document window's print commands built so far: the report as PDF and the inspection questionnaire.
void RegistraComandiStampa(TPraticaForm &finestra);
